#pragma once

// The help of a screen element, looked up by a key in the help-tip table:
// a whole layout, or a picture with a text on it. Without a record for the
// key a plain message box shows the key itself. Main thread only.
#include <string>

#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class CCStaticRichText;
class CPSprite;

class PopupHelpTips : public UILayerEx::UIPopupLayer {
public:
    static void ShowHelpTips(const std::string& key);

    bool init(const std::string& key);
    // Binds the popup's own touch to OnTouchOutSide.
    void onShow() override;
    void onClose() override {}
    void OnTouchOutSide(engine::CCObject* sender, engine::gui::TouchEventType event);

private:
    PopupHelpTips() = default;
    using UIPopupLayer::init;

    CPSprite* m_pPicture = nullptr;
    CCStaticRichText* m_pText = nullptr;
};
