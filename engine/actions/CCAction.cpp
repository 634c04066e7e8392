#include "engine/actions/CCAction.h"

namespace engine {

CCAction::CCAction()
    : m_pOriginalTarget(nullptr)
    , m_pTarget(nullptr)
    , m_nTag(kCCActionTagInvalid)
{
}

CCAction::~CCAction() {}

CCAction* CCAction::create()
{
    CCAction* pRet = new CCAction();
    pRet->autorelease();
    return pRet;
}

bool CCAction::isDone(void)
{
    return true;
}

void CCAction::startWithTarget(CCNode* pTarget)
{
    m_pOriginalTarget = m_pTarget = pTarget;
}

void CCAction::stop(void)
{
    m_pTarget = nullptr;
}

void CCAction::step(float dt)
{
    (void)dt;
}

void CCAction::update(float time)
{
    (void)time;
}

} // namespace engine
