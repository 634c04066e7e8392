#pragma once

// The message box: one dialog class, loaded from "alert-yesnook.json", with
// a title bar, a rich-text message area that grows with its text (beyond
// 600 points of growth the text scrolls) and a fixed set of buttons of
// which the MessageBoxType selects the visible ones. Every box is shown on
// the overlay's layer, so it sits above the current screen.
//
// A button first closes the box (0.3 s fade) and then calls its handler on
// the target; the box holds the target and the user object until it is
// gone. A touch that ends on the box outside its buttons acts as cancel.
//
// Main thread only.
#include <string>

#include "Classes/scene/hoverlayer/UIPopupLayer.h"

enum MessageBoxType {
    MBT_OK = 0,
    MBT_OKCANCEL = 1,
    MBT_LOGINOUTLV = 2,
    MBT_LOGINOUTNOM = 3,
    MBT_LOGINOUTNOTIME = 4,
    MBT_LOGINOUT = 5,
    MBT_CUSTOM = 6,
    MBT_BOX = 7,
    MBT_CHARGE_GIFT = 8,
    MBT_USEALL = 9,
    MBT_GEMLVUP = 10,
    MBT_CANCELCUSTOM = 11,
};

// A handler of the box's target: without an argument, or with the box's
// user object. At most one of the two is set.
struct MessageBoxHandler {
    engine::SEL_CallFunc plain = nullptr;
    engine::SEL_CallFuncO withObject = nullptr;
    MessageBoxHandler() = default;
    MessageBoxHandler(engine::SEL_CallFunc fn) : plain(fn) {}
    MessageBoxHandler(engine::SEL_CallFuncO fn) : withObject(fn) {}
    explicit operator bool() const { return plain || withObject; }
};

class PopupMessageBox : public UILayerEx::UIPopupLayer {
public:
    // The layout of every message box.
    static const char* const kLayoutFile;

    ~PopupMessageBox() override;

    // Builds a box and opens it on the owner; nothing is shown (and nothing
    // kept) when it can not be built.
    static void Show(UILayerEx* owner, const char* title, const char* text, const char* customCaption,
                     engine::CCObject* target, MessageBoxHandler ok, MessageBoxHandler cancel,
                     MessageBoxHandler custom, MessageBoxType type, engine::CCObject* userObject);

    bool init(const char* title, const char* text, const char* customCaption, engine::CCObject* target,
              MessageBoxHandler ok, MessageBoxHandler cancel, MessageBoxHandler custom, MessageBoxType type,
              engine::CCObject* userObject);

    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override {}

    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_cancel(engine::gui::Widget* widget);
    void Onbtn_custom(engine::gui::Widget* widget);
    void Onbtn_xx(engine::gui::Widget* widget);
    void Onbtn_gift(engine::gui::Widget* widget);
    void Onbtn_charge(engine::gui::Widget* widget);

    MessageBoxType getType() const { return m_type; }

private:
    PopupMessageBox() = default;
    using UIPopupLayer::init;
    void call(const MessageBoxHandler& handler);
    // Starts closing the box for the answer of a button; false when it is
    // closing already (a box answers once).
    bool closeToAnswer();
    void setUpTitle(const char* title, int& titleShrink);
    void setUpMessage(const char* text, int& widthGrowth, int& heightGrowth);
    void setUpButtons(const char* customCaption);

    engine::CCObject* m_pTarget = nullptr;
    MessageBoxHandler m_ok, m_cancel, m_custom;
    MessageBoxType m_type = MBT_OK;
    engine::CCObject* m_pUserObject = nullptr;
};

// The target of every box a script opens: three script-handler ids (0 =
// none), run without arguments; they leave the script engine with the
// binder.
class PopupMessageBoxBinder : public engine::CCObject {
public:
    static PopupMessageBoxBinder* create(int ok, int cancel, int custom);
    ~PopupMessageBoxBinder() override;

    void okHandler();
    void cancelHandler();
    void customHandler();

private:
    PopupMessageBoxBinder(int ok, int cancel, int custom) : m_ok(ok), m_cancel(cancel), m_custom(custom) {}
    static void run(int handler);

    int m_ok, m_cancel, m_custom;
};

// The forms of ShowMessage. The owner is always the overlay's layer.
// A: text with OK and cancel handlers.
void ShowMessage(const char* text, engine::CCObject* target = nullptr, engine::SEL_CallFunc ok = nullptr,
                 MessageBoxType type = MBT_OK, engine::SEL_CallFunc cancel = nullptr);
// B: the same with a title.
void ShowMessage(const char* title, const char* text, engine::CCObject* target, engine::SEL_CallFunc ok,
                 MessageBoxType type, engine::SEL_CallFunc cancel);
// C: handlers taking the user object; nothing is shown without one.
void ShowMessage(const char* text, engine::CCObject* target, engine::SEL_CallFuncO ok, MessageBoxType type,
                 engine::SEL_CallFuncO cancel, engine::CCObject* userObject);
// D: a custom button with that caption and handler.
void ShowMessage(const char* text, const char* customCaption, engine::CCObject* target, engine::SEL_CallFuncO custom,
                 MessageBoxType type, engine::CCObject* userObject);
// E: OK and custom handlers taking the user object; nothing is shown
// without one.
void ShowMessage(const char* text, engine::CCObject* target, engine::SEL_CallFuncO ok, engine::SEL_CallFuncO custom,
                 MessageBoxType type, engine::CCObject* userObject);
// Form A with the string table's text of the key and no handlers.
void ShowKeyMessage(const char* key);

// The script entry: title and caption may be null; the handlers are
// script-handler ids (0 = none).
void LShowMessage(const char* text, const char* title, const char* customCaption, int type, int okHandler,
                  int cancelHandler, int customHandler);
