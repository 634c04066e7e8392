#pragma once

// A component that can take touches, acceleration and keys (through its input
// delegate side); its own enter, exit and update do nothing. A scene file's
// controller entry always adds one named "CCComController".

#include "engine/support/component/CCComponent.h"
#include "extensions/studio/Components/CCInputDelegate.h"
#include "extensions/studio/Trigger/ObjectFactory.h"

namespace engine {
namespace extension {

class CCComController : public CCComponent, public CCInputDelegate {
public:
    CCComController();
    ~CCComController() override;

    static CCComController* create();
    static CCObject* createInstance();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float delta) override;
    bool isEnabled() const override;
    void setEnabled(bool b) override;

    static ObjectFactory::TInfo Type;
};

} // namespace extension
} // namespace engine
