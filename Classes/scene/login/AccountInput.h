/*
 * Declares the login screen's dialogs. Each is made by its static Show, which calls init, deletes
 * the dialog when init fails and otherwise shows it modally. The private using declarations keep
 * the base class init out of the public interface. AccountInput opens AccountRegInput, and both
 * hand their results to SceneLogin.
 */
#pragma once

// Account entry on the login screen: the dialog where the player types an
// account name and a password, the registration of a new account (only a
// sign string derived from the password is kept), and the rename dialog
// the server can ask for during login.
#include <cstdint>
#include <string>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"

// Only pointers to the login scene are needed here.
class SceneLogin;

class AccountInput : public UILayerEx::UIPopupLayer {
public:
    ~AccountInput() override = default;
    static void Show(UILayerEx* owner, const std::string& account);
    bool init(const std::string& account);
    void onShow() override {}
    void onClose() override {}
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;

    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_login(engine::gui::Widget* widget);
    void Onbtn_reg(engine::gui::Widget* widget);
    void OnTouchTextPanel(engine::gui::Widget* panel);

private:
    using UILayerEx::UIPopupLayer::init;
};

// Holds the only field state among these dialogs: the accepted account, password and contact.
class AccountRegInput : public UILayerEx::UIPopupLayer {
public:
    ~AccountRegInput() override = default;
    static void Show(UILayerEx* owner);
    bool init() override;
    void onShow() override;
    void onClose() override {}
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;

    void OnTFEvent(engine::CCObject* sender, engine::gui::TextFiledEventType event);
    void OnChkClick(engine::CCObject* sender, engine::gui::CheckBoxEventType event);
    void Onbtn_login(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);
    void OnTouchTextPanel(engine::gui::Widget* panel);

    // Read-only views of the accepted values; each stays empty until its field passes its check.
    const std::string& account() const { return m_account; }
    const std::string& password() const { return m_password; }
    const std::string& contact() const { return m_contact; }

private:
    // Sets opacity and touch together, so a dimmed button never responds.
    void setLoginEnabled(bool enabled);
    std::string m_account;
    std::string m_password;
    std::string m_contact;
};

// Also a message delegate, so that onExit can unregister it from the dispatcher.
class PopupPlayerChangeName : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    ~PopupPlayerChangeName() override = default;
    static void ShowPopupPlayerChangeName(SceneLogin* scene, unsigned long long playerId);
    bool init(unsigned long long playerId);
    void onEnter() override;
    void onExit() override;
    void onShow() override {}
    void onClose() override {}
    void OnbtnOK(engine::gui::Widget* widget);

private:
    using UILayerEx::UIPopupLayer::init;
    // Stays 0 until init stores the id.
    unsigned long long m_playerId = 0;
};
