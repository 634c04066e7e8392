#pragma once

// The small popups that tell the player why an item action stopped and
// offer a way on, each a text in a rich-text panel above two or three
// buttons that close the popup first and then lead elsewhere:
//
// - BagFullTip: the bag is full; sell several items at once from the bag,
//   or go smelting from the home screen. Only its buttons answer touches.
// - CanNotOpenBox: a box (or an artifact) can not be opened; go to the
//   arena or to the mall.
// - LevelUpGemFailed: a gem level-up failed; go to the arena, the mall, or
//   the guild (its home for a member, the guild list otherwise).
// - ContinueOpenBox: a box was opened; close, or open the next box of the
//   same template when one is left. Its panels grow or shrink with the text.
//
// None of them talks to the server except ContinueOpenBox's second button,
// and none sends anything when it closes. Main thread only.
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class BagFullTip : public UILayerEx::UIPopupLayer {
public:
    static void Show(UILayerEx* owner, const char* text);
    bool init(const char* text);
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override {}

    void Onbtn_mczb(engine::gui::Widget* widget);
    void Onbtn_qwrl(engine::gui::Widget* widget);
    // Any touch event of the close button closes, already when it begins.
    void Onbtn_Close(engine::CCObject* sender, engine::gui::TouchEventType event);

private:
    using UIPopupLayer::init;
};

class CanNotOpenBox : public UILayerEx::UIPopupLayer {
public:
    static void Show(UILayerEx* owner, const char* text);
    bool init(const char* text);
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override {}

    void Onbtn_jxkq(engine::gui::Widget* widget);
    void Onbtn_qbkq(engine::gui::Widget* widget);

private:
    using UIPopupLayer::init;
};

class LevelUpGemFailed : public UILayerEx::UIPopupLayer {
public:
    static void Show(UILayerEx* owner, const char* text);
    bool init(const char* text);
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override {}

    void Onbtn_jxkq(engine::gui::Widget* widget);
    void Onbtn_qbkq(engine::gui::Widget* widget);
    void Onbtn_ghsd(engine::gui::Widget* widget);

private:
    using UIPopupLayer::init;
};

class ContinueOpenBox : public UILayerEx::UIPopupLayer {
public:
    // boxTemplateId: the template of the box just opened (0: none, and the
    // popup offers only to close).
    static void Show(UILayerEx* owner, const char* text, unsigned int boxTemplateId);
    bool init(const char* text, unsigned int boxTemplateId);
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override {}

    void Onbtn_jxkq(engine::gui::Widget* widget);
    void Onbtn_qbkq(engine::gui::Widget* widget);

    unsigned int getBoxTemplateId() const { return m_boxTemplateId; }

private:
    using UIPopupLayer::init;
    unsigned int m_boxTemplateId = 0;
};
