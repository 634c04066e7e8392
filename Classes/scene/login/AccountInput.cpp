/*
 * Runs the login screen's three dialogs. The account dialog passes the typed name and password to
 * SceneLogin::doLogin and opens the registration dialog. Registration checks each field when its
 * keyboard detaches, colours that field's verdict label green or red, keeps accepted values in
 * m_account, m_password and m_contact, and registers only when all three are set; its login button
 * stays disabled until the agree box is ticked. The rename dialog sends the typed name as a
 * C2S_JsonMsg built by buildRenameJson.
 */
#include "Classes/scene/login/AccountInput.h"

#include "Classes/TemplateData.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/login/LoginData.h"
#include "Classes/scene/login/SceneLogin.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "proj.linux/PlatformBridge.h"

using engine::gui::Widget;

namespace {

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
    dialog->release();
}

bool AccountInput::init(const std::string& account)
{
    // Fails when the base layer or the layout cannot be set up, and Show then deletes the dialog.
    if (!UIPopupLayer::init() || !initRootWidget("login-account.json", false)) return false;
    if (auto* name = dynamic_cast<engine::gui::TextField*>(seekWidgetByName("txt_username").get()))
        name->setText(account);
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&AccountInput::Onbtn_close));
    addButtonHandler("btn_login", static_cast<SEL_WidgetHandler>(&AccountInput::Onbtn_login));
    addButtonHandler("btn_reg", static_cast<SEL_WidgetHandler>(&AccountInput::Onbtn_reg));
    addButtonHandler("pnl_username", static_cast<SEL_WidgetHandler>(&AccountInput::OnTouchTextPanel));
    addButtonHandler("pnl_password", static_cast<SEL_WidgetHandler>(&AccountInput::OnTouchTextPanel));
    OutClickClose();
    return true;
}

void AccountInput::OnSelfClicked(engine::CCObject*, engine::gui::TouchEventType event)
{
    if (event == engine::gui::TOUCH_EVENT_ENDED) close(false, false);
}

void AccountInput::Onbtn_close(Widget*)
{
    close(false, false);
}

void AccountInput::Onbtn_login(Widget*)
{
    // Login only happens when the dialog sits on a SceneLogin; anywhere else the tap does nothing.
    if (auto* scene = dynamic_cast<SceneLogin*>(GetRootLayer()))
        scene->doLogin(fieldText(seekWidgetByName("txt_username").get()),
                       fieldText(seekWidgetByName("txt_password").get()));
}

void AccountInput::Onbtn_reg(Widget*)
{
    AccountRegInput::Show(GetRootLayer());
}

void AccountInput::OnTouchTextPanel(Widget* panel)
{
    // A tap on a field's panel opens the keyboard for that field, but only when the panel holds
    // exactly one child and it is a TextField.
    if (!panel || !panel->getChildren() || panel->getChildren()->count() != 1) return;
    if (auto* field = dynamic_cast<engine::gui::TextField*>(panel->getChildren()->objectAtIndex(0)))
        field->attachWithIME();
}

// --- Registration ------------------------------------------------------------------------

namespace {

// The page of the maker's privacy policy, opened by the registration dialog.
const char* const kPrivacyPage = "https://example.org/privacy";

void colourLabel(UILayerEx::UIPopupLayer* dialog, const char* name, unsigned char r, unsigned char g, unsigned char b)
{
    if (Widget* label = dialog->seekWidgetByName(name).get()) label->setColor(engine::ccc3(r, g, b));
}

// A pass colours the label pure green, a fail pure red.
void verdict(UILayerEx::UIPopupLayer* dialog, const char* label, bool passed)
{
    if (passed)
        colourLabel(dialog, label, 0, 255, 0);
    else
        colourLabel(dialog, label, 255, 0, 0);
}

} // namespace

void AccountRegInput::Show(UILayerEx* owner)
{
    auto* dialog = new AccountRegInput();
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

bool AccountRegInput::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("login-account-reg.json", true)) return false;
    // Every field reports to OnTFEvent, which acts only when the keyboard detaches.
    for (const char* path : {"pnl_username:txt_username", "pnl_contact:txt_contact", "pnl_password:txt_password",
                             "pnl_password_1:txt_password_1"})
        if (auto* field = dynamic_cast<engine::gui::TextField*>(seekWidgetByName(path).get()))
            field->addEventListenerTextField(this, textfieldeventselector(AccountRegInput::OnTFEvent));
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&AccountRegInput::Onbtn_close));
    addButtonHandler("btn_login", static_cast<SEL_WidgetHandler>(&AccountRegInput::Onbtn_login));
    for (const char* panel : {"pnl_username", "pnl_contact", "pnl_password", "pnl_password_1"})
        addButtonHandler(panel, static_cast<SEL_WidgetHandler>(&AccountRegInput::OnTouchTextPanel));
    OutClickClose();
    return true;
}

void AccountRegInput::onShow()
{
    // Each show unticks the agree box, so registration always starts disabled.
    if (auto* agree = dynamic_cast<engine::gui::CheckBox*>(seekWidgetByName("chk_agree").get())) {
        agree->setSelectedState(false);
        agree->addEventListenerCheckBox(this, checkboxselectedeventselector(AccountRegInput::OnChkClick));
    }
    setLoginEnabled(false);
}

void AccountRegInput::setLoginEnabled(bool enabled)
{
    if (Widget* login = seekWidgetByName("btn_login").get()) {
        // A disabled button shows at opacity 64 and ignores touches.
        login->setOpacity(enabled ? 255 : 64);
        login->setTouchEnabled(enabled);
    }
}

void AccountRegInput::OnChkClick(engine::CCObject*, engine::gui::CheckBoxEventType event)
{
    // Unticking the box disables the button again.
    setLoginEnabled(event == engine::gui::CHECKBOX_STATE_EVENT_SELECTED);
}

void AccountRegInput::OnSelfClicked(engine::CCObject*, engine::gui::TouchEventType event)
{
    if (event == engine::gui::TOUCH_EVENT_ENDED) close(false, false);
}

void AccountRegInput::OnTouchTextPanel(Widget* panel)
{
    if (!panel || !panel->getChildren() || panel->getChildren()->count() != 1) return;
    if (auto* field = dynamic_cast<engine::gui::TextField*>(panel->getChildren()->objectAtIndex(0)))
        field->attachWithIME();
}

void AccountRegInput::OnTFEvent(engine::CCObject* sender, engine::gui::TextFiledEventType event)
{
    if (event != engine::gui::TEXTFIELD_EVENT_DETACH_WITH_IME) return;
    auto* field = dynamic_cast<engine::gui::TextField*>(sender);
    if (!field) return;
    const std::string name = field->getName();
    std::string value = fieldText(field);
    // Lengths count the bytes of the text: the account needs at least 4 and must pass
    // CheckAccountValidate, so "abc" fails on length alone.
    if (name == "txt_username") {
        const bool ok = value.size() >= 4 && CheckAccountValidate(value);
        verdict(this, "Label_24_0", ok);
        if (ok) m_account = value;
    } else if (name == "txt_password") {
        verdict(this, "Label_24_0_0_1", value.size() >= 6);
        // A changed password must be repeated again.
        if (auto* again = dynamic_cast<engine::gui::TextField*>(seekWidgetByName("pnl_password_1:txt_password_1").get()))
            again->setText("");
        // The repeat's label goes back to the neutral colour and m_password is cleared, so the
        // first field alone never sets a password.
        colourLabel(this, "Label_24", 242, 179, 88);
        m_password.clear();
    } else if (name == "txt_password_1") {
        const std::string first = fieldText(seekWidgetByName("pnl_password:txt_password").get());
        // The repeat must be at least 6 bytes and equal the first field before it becomes
        // m_password: "secret1" typed twice passes, while "secret1" then "secret2" turns the label
        // red.
        const bool ok = value.size() >= 6 && value == first;
        verdict(this, "Label_24", ok);
        if (ok) m_password = value;
    } else if (name == "txt_contact") {
        // '&' separates the parts of the sign string.
        const bool ok = !value.empty() && value.find('&') == std::string::npos;
        verdict(this, "Label_24_0_0", ok);
        if (ok) m_contact = value;
    }
}

void AccountRegInput::Onbtn_login(Widget*)
{
    // The field still being typed in is checked before the form is judged:
    // its keyboard closes now, and the check that would follow on the next
    // frame runs at once.
    for (const char* path : {"pnl_username:txt_username", "pnl_contact:txt_contact", "pnl_password:txt_password",
                             "pnl_password_1:txt_password_1"}) {
        auto* field = dynamic_cast<engine::gui::TextField*>(seekWidgetByName(path).get());
        if (!field) continue;
        // A field whose renderer is the active text field is deselected first.
        if (g_activeTextField && g_activeTextField == field->getVirtualRenderer()) field->didNotSelectSelf();
        // A pending detach flag is cleared and its check runs here, so the flag cannot run the
        // same check again later.
        if (field->getDetachWithIME()) {
            field->setDetachWithIME(false);
            OnTFEvent(field, engine::gui::TEXTFIELD_EVENT_DETACH_WITH_IME);
        }
    }
    // Any missing value shows BADREGINFO, or the key itself when the string table lacks it.
    if (m_account.empty() || m_password.empty() || m_contact.empty()) {
        engine::CCString* text = TemplateData::Instance()->GetString("BADREGINFO");
        ShowMessage(text ? text->getCString() : "BADREGINFO");
        return;
    }
    // The three accepted values, not the raw field texts, go to doRegAndLogin.
    if (auto* scene = dynamic_cast<SceneLogin*>(GetRootLayer()))
        scene->doRegAndLogin(m_account.c_str(), m_password.c_str(), m_contact.c_str());
}

void AccountRegInput::Onbtn_close(Widget*)
{
    showUrl(kPrivacyPage);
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
    // Kept for the rename JSON built on each tap of btn_create.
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
    // Drops every message handler registered for this dialog before the layer leaves, so no
    // message reaches it afterwards.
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
        ShowMessage(text ? text->getCString() : "SD_INVALID_NAME");
        return;
    }
    // On success the whole JSON is sent as one C2S_JsonMsg, and the dialog does nothing more.
    protocol::game_server::C2S_JsonMsg msg;
    msg.json = json;
    g_SendMsg(&msg);
}
