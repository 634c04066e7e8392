#pragma once

// The one implementation of the overlay: a layer above every scene (z-order
// 1000) that lives for the whole run and is the default owner of message
// boxes. Main thread only.
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"

class ImplHelperOverlayer : public UILayerEx, public UIHelperOverlayer {
public:
    ImplHelperOverlayer() = default;
    // Forgets itself in the global state.
    ~ImplHelperOverlayer() override;

    // The overlay or null, without creating it.
    static ImplHelperOverlayer* sharedImplOverlayer();
    static bool TutorialIsRunning() { return false; }

    bool init() override;

    virtual void OnChangeDeviceOrientation(ScreenOrientation orientation) override;
    ScreenOrientation GetCurDeviceOrientation() override;
    void OnUIActiveNotify(engine::CCNode* node, bool active) override;
    void OnUISpecialNotify(const std::string& key, const std::string& value) override;
};
