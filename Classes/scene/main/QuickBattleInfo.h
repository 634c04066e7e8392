#pragma once

// Two small popups of the main scene:
//
// - QuickBattleInfo reports a quick battle or the offline battles: a title,
//   a message in rich-text markup that may be long (the box grows with it,
//   up to 600 points, and scrolls the rest), and three ways out for a full
//   bag: sell items, change equipment, or go smelting.
// - ChargeWaitPopup shows a waiting text while a store purchase is in
//   progress; _showChargeWaitPopup opens, updates and closes it.
//
// Main thread only.
#include <string>

#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class CCStaticRichText;

class QuickBattleInfo : public UILayerEx::UIPopupLayer {
    // The popup is set up only with its texts.
    using UILayerEx::UIPopupLayer::init;

public:
    static void Show(UILayerEx* owner, const char* title, const char* message);
    bool init(const char* title, const char* message);
    void OnSelfClicked(engine::CCObject*, engine::gui::TouchEventType) override {}
    void onShow() override {}
    void onClose() override {}

    void Onbtn_Close(engine::CCObject* sender, engine::gui::TouchEventType event);
    void Onbtnmczb(engine::gui::Widget*);
    void Onbtnghzb(engine::gui::Widget*);
    void Onbtnqwrl(engine::gui::Widget*);

private:
    void layoutMessage(const char* message, float* dw, float* dh);
};

class ChargeWaitPopup : public UILayerEx::UIPopupLayer {
    // The popup is set up only with its text.
    using UILayerEx::UIPopupLayer::init;

public:
    // Opens on the main scene's current layer.
    static void Show(const std::string& text);
    bool init(const std::string& text);
    void onShow() override {}
    void onClose() override {}
    void updateInfo(const char* text);

private:
    CCStaticRichText* m_text = nullptr;
};

// The purchase's wait text: opens the wait popup, updates the one on top,
// or with a null text closes it.
extern "C" void _showChargeWaitPopup(const char* text);
