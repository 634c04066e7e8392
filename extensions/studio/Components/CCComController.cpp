#include "extensions/studio/Components/CCComController.h"

namespace engine {
namespace extension {

ObjectFactory::TInfo CCComController::Type("CCComController", &CCComController::createInstance);

CCComController::CCComController()
{
    m_strName = "CCComController";
}

CCComController::~CCComController() {}

CCComController* CCComController::create()
{
    CCComController* controller = new CCComController();
    controller->init();
    controller->autorelease();
    return controller;
}

CCObject* CCComController::createInstance()
{
    return create();
}

bool CCComController::init()
{
    return true;
}

void CCComController::onEnter() {}

void CCComController::onExit()
{
    // Taken off its node, or its node is going: no input may reach it any
    // more, and no dispatcher may keep it alive.
    setTouchEnabled(false);
    setKeypadEnabled(false);
    setAccelerometerEnabled(false);
}

void CCComController::update(float delta)
{
    (void)delta;
}

bool CCComController::isEnabled() const
{
    return m_bEnabled;
}

void CCComController::setEnabled(bool b)
{
    m_bEnabled = b;
}

} // namespace extension
} // namespace engine
