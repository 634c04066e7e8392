/*
 * Two modal popups of the login scene. One takes an account name and password and passes them to
 * SceneLogin::doLogin; the other sends a player's new name as a JSON request. Each is opened by a
 * static function that creates it, runs init, shows it modally over its owner and then releases
 * the reference from new; it deletes the popup directly if init fails. Button handlers are bound
 * by widget name in init, so those names must match the layout files.
 */
#include "Classes/scene/AccountInput.h"

#include "Classes/TemplateData.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/LoginData.h"
#include "Classes/scene/SceneLogin.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"

using engine::gui::Widget;

namespace {

// Returns "" rather than null when the widget is missing, is not a TextField or has no value, so
// callers can pass the result straight on.
const char* fieldText(Widget* widget)
{
    auto* field = dynamic_cast<engine::gui::TextField*>(widget);
    return field && field->getStringValue() ? field->getStringValue() : "";
}

} // namespace

// --- Account entry ---------------------------------------------------------------------

void AccountInput::Show(UILayerEx* owner, const std::string& account)
{
    auto* dialog = new AccountInput();
    if (!dialog->init(account)) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    // The reference taken by new is dropped only after doModle has placed the dialog over the
    // owner.
    dialog->release();
}

bool AccountInput::init(const std::string& account)
{
    if (!UIPopupLayer::init() || !initRootWidget("login-account.json", false)) return false;
    // Prefills the username from the passed account; if the layout has no TextField named
    // txt_username, nothing is prefilled.
    if (auto* name = dynamic_cast<engine::gui::TextField*>(seekWidgetByName("txt_username").get()))
        name->setText(account);
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&AccountInput::Onbtn_close));
    addButtonHandler("btn_login", static_cast<SEL_WidgetHandler>(&AccountInput::Onbtn_login));
    addButtonHandler("btn_reg", static_cast<SEL_WidgetHandler>(&AccountInput::Onbtn_reg));
    // Both panels share one handler, which looks for the text field inside whichever panel was
    // tapped.
    addButtonHandler("pnl_username", static_cast<SEL_WidgetHandler>(&AccountInput::OnTouchTextPanel));
    addButtonHandler("pnl_password", static_cast<SEL_WidgetHandler>(&AccountInput::OnTouchTextPanel));
    OutClickClose();
    return true;
}

void AccountInput::OnSelfClicked(engine::CCObject*, engine::gui::TouchEventType event)
{
    // Only a touch that ends closes the dialog; other touch events are ignored.
    if (event == engine::gui::TOUCH_EVENT_ENDED) close(false, false);
}

void AccountInput::Onbtn_close(Widget*)
{
    close(false, false);
}

void AccountInput::Onbtn_login(Widget*)
{
    // Nothing happens unless the root layer is a SceneLogin; a missing field is sent as an empty
    // string.
    if (auto* scene = dynamic_cast<SceneLogin*>(GetRootLayer()))
        scene->doLogin(fieldText(seekWidgetByName("txt_username").get()),
                       fieldText(seekWidgetByName("txt_password").get()));
}

void AccountInput::Onbtn_reg(Widget*)
{
    // The register button only logs; no request is sent.
    engine::CCLog("AccountInput: registration is not part of this client yet; log in with an existing account");
}

void AccountInput::OnTouchTextPanel(Widget* panel)
{
    // Acts only when the panel has exactly one child and that child is a TextField; it then
    // attaches that field to the keyboard.
    if (!panel || !panel->getChildren() || panel->getChildren()->count() != 1) return;
    if (auto* field = dynamic_cast<engine::gui::TextField*>(panel->getChildren()->objectAtIndex(0)))
        field->attachWithIME();
}

// --- Rename ------------------------------------------------------------------------------

void PopupPlayerChangeName::ShowPopupPlayerChangeName(SceneLogin* scene, unsigned long long playerId)
{
    auto* dialog = new PopupPlayerChangeName();
    if (!dialog->init(playerId)) {
        delete dialog;
        return;
    }
    dialog->doModle(scene);
    dialog->release();
}

bool PopupPlayerChangeName::init(unsigned long long playerId)
{
    if (!UIPopupLayer::init() || !initRootWidget("player-change-name.json", false)) return false;
    m_playerId = playerId;
    addButtonHandler("btn_create", static_cast<SEL_WidgetHandler>(&PopupPlayerChangeName::OnbtnOK));
    return true;
}

void PopupPlayerChangeName::onEnter()
{
    UIPopupLayer::onEnter();
}

void PopupPlayerChangeName::onExit()
{
    // Drops every dispatcher delegate of this popup before the base exit, so no message reaches it
    // after it has left the stage.
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void PopupPlayerChangeName::OnbtnOK(Widget*)
{
    Widget* field = seekWidgetByName("textFactionName").get();
    if (!field) return;
    std::string json;
    if (!buildRenameJson(m_playerId, fieldText(field), json)) {
        // Too long (or not text) to send whole: refused, never cut.
        engine::CCString* text = TemplateData::Instance()->GetString("SD_INVALID_NAME");
        // Falls back to showing the key itself when the string table lacks it.
        ShowMessage(text ? text->getCString() : "SD_INVALID_NAME");
        return;
    }
    protocol::game_server::C2S_JsonMsg msg;
    msg.json = json;
    // Sending does not close the popup.
    g_SendMsg(&msg);
}
