#pragma once

// The base of the game's layers: a touch group with the mix-ins of
// ExVersion and a popup chain, the stack of modal dialogs the layer owns.
// The layer points to the head dialog; each dialog points to the one below
// it. Leaving the stage or dying closes the whole chain at once.
//
// Main thread only.
#include "Classes/scene/hoverlayer/ExVersion.h"
#include "extensions/studio/GUI/System/UITouchGroup.h"

class UILayerEx : public ExVersion<engine::gui::TouchGroup> {
public:
    class UIPopupLayer;

    UILayerEx() = default;
    ~UILayerEx() override;

    // Autoreleased; null when init fails.
    static UILayerEx* create();

    // Closes an open chain at once, then leaves the stage.
    void onExit() override;

    // The head of the chain, or null.
    UIPopupLayer* GetPopupStack() const { return m_pPopupStack; }
    // Closes the whole chain at once (nothing without one).
    void ClearPopup();

private:
    friend class UIPopupLayer;
    UIPopupLayer* m_pPopupStack = nullptr;
};
