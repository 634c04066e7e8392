/*
 * Guild management popup and its two editors. The main popup fills its join-condition and notice
 * labels from guildBlock(). It enables the dismiss button only for the president. Its set buttons
 * open an editor on the root layer. Each editor sends its change to the server and closes at once,
 * and the main popup rewrites the matching label when the server's reply message arrives.
 * Dismissing passes through an OK/Cancel box before anything is sent.
 */
#include "Classes/scene/social/DlgFactionManage.h"

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/scene/social/LayerFaction.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/social/SocialScreenUtil.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// Reads a text field's current text as a string; a null field and a null text both give "".
std::string typedText(gui::TextField* field)
{
    const char* text = field ? field->getStringValue() : nullptr;
    return text ? text : "";
}
} // namespace

void DlgFactionManage::Show(UILayerEx* owner)
{
    social::showDialog<DlgFactionManage>(owner);
}

bool DlgFactionManage::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("club-manage.json", true)) return false;
    gui::Widget* root = GetRootWidget();
    gui::Label* zhanli = dynamic_cast<gui::Label*>(social::find(root, "lbl_zhanli"));
    gui::Label* note = dynamic_cast<gui::Label*>(social::find(root, "lbl_note"));
    // Both labels are required; a layout lacking either makes init log and return false.
    if (!zhanli || !note) {
        CCLog("DlgFactionManage: \"club-manage.json\" lacks the labels \"lbl_zhanli\" and \"lbl_note\"; not opened");
        return false;
    }
    const GuildBlock& b = guildBlock();
    zhanli->setText(social::keyText("SD02_FACTION_JOIN_CONDITION", b.joinCondition));
    note->setText(b.notice);
    // The dismiss button is optional in the layout. When present, it is enabled and its handler
    // bound only if the player's own career is president, so for anyone else a press does nothing.
    if (gui::Widget* dismiss = social::find(root, "btn_dismiss")) {
        const bool leader = DPlayerData::GetInstance()->m_PlayerData.factionCareer == pgs::FACTION_CAREER_PRESIDENT;
        dismiss->setEnabled(leader);
        if (leader) addButtonHandler("btn_dismiss", static_cast<SEL_WidgetHandler>(&DlgFactionManage::Onbtn_dismiss));
    }
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgFactionManage::Onbtn_close));
    addButtonHandler("btn_setzhanli", static_cast<SEL_WidgetHandler>(&DlgFactionManage::Onbtn_setzhanli));
    addButtonHandler("btn_setnote", static_cast<SEL_WidgetHandler>(&DlgFactionManage::Onbtn_setnote));
    return true;
}

void DlgFactionManage::onEnter()
{
    UIPopupLayer::onEnter();
    // Registered on each enter; these handlers rewrite this popup's labels when the editors'
    // changes come back as messages 57 and 48.
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        d->RegMsgDelegate(57, this, msgdispatch_selector(DlgFactionManage::OnRecvMsgFactionSetJoinCondition));
        d->RegMsgDelegate(48, this, msgdispatch_selector(DlgFactionManage::OnRecvMsgFactionChangeAnnouncement));
    }
}

void DlgFactionManage::onExit()
{
    // Unregistering before the base onExit stops the dispatcher from calling into the popup once
    // it has left.
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void DlgFactionManage::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgFactionManage::Onbtn_setzhanli(gui::Widget*)
{
    // This popup is not closed, so its handlers are still registered when the editor's change
    // comes back.
    DlgFactionSetJoinCondition::Show(GetRootLayer());
}

void DlgFactionManage::Onbtn_setnote(gui::Widget*)
{
    DlgFactionSetAnnouncement::Show(GetRootLayer());
}

void DlgFactionManage::Onbtn_dismiss(gui::Widget*)
{
    // Nothing is sent here; RealDisMiss runs only when the player chooses OK in the box.
    ShowMessage(StringTableText("SD_DISMISS_CLUB_TIP"), this, static_cast<SEL_CallFunc>(&DlgFactionManage::RealDisMiss),
                MBT_OKCANCEL);
}

void DlgFactionManage::RealDisMiss()
{
    // Closes the popup first, then asks the main scene, when one exists, to send its special
    // message with the arguments 2 and 0.
    close(false, false);
    if (SceneMain* s = SceneMain::sharedSceneMain()) s->SendSpeiclMsg(2, 0);
}

void DlgFactionManage::OnRecvMsgFactionSetJoinCondition(MsgData& msg)
{
    pgs::S2C_FactionSetJoinCondition condition;
    msg.GetMsg(condition);
    // Uses the same key and format as init, so the label reads as it would on reopening the popup.
    social::setText(social::find(GetRootWidget(), "lbl_zhanli"),
                    social::keyText("SD02_FACTION_JOIN_CONDITION", condition.minBattlePower));
}

void DlgFactionManage::OnRecvMsgFactionChangeAnnouncement(MsgData& msg)
{
    pgs::S2C_FactionChangeAnnouncement notice;
    msg.GetMsg(notice);
    social::setText(social::find(GetRootWidget(), "lbl_note"), notice.announcement);
}

// --- Notice editor ------------------------------------------------------------------

void DlgFactionSetAnnouncement::Show(UILayerEx* owner)
{
    social::showDialog<DlgFactionSetAnnouncement>(owner);
}

bool DlgFactionSetAnnouncement::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("club-set-announcement.json", true)) return false;
    // The length cap applies only when the field is found; without "textAnnouncement" input is
    // unlimited, and Onbtn_set then sends nothing and leaves the editor open.
    if (gui::TextField* field = dynamic_cast<gui::TextField*>(social::find(GetRootWidget(), "textAnnouncement"))) {
        field->setMaxLengthEnabled(true);
        field->setMaxLength(kMaxNoticeLength);
    }
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgFactionSetAnnouncement::Onbtn_close));
    addButtonHandler("btn_set", static_cast<SEL_WidgetHandler>(&DlgFactionSetAnnouncement::Onbtn_set));
    return true;
}

void DlgFactionSetAnnouncement::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgFactionSetAnnouncement::Onbtn_set(gui::Widget*)
{
    gui::TextField* field = dynamic_cast<gui::TextField*>(social::find(GetRootWidget(), "textAnnouncement"));
    if (!field) return;
    pgs::C2S_FactionChangeAnnouncement change;
    change.announcement = typedText(field);
    // The editor closes right after sending, without waiting for a reply; DlgFactionManage shows
    // the result if it is open when the server's message arrives.
    social::send(change);
    close(false, false);
}

// --- Join-condition editor ----------------------------------------------------------

void DlgFactionSetJoinCondition::Show(UILayerEx* owner)
{
    social::showDialog<DlgFactionSetJoinCondition>(owner);
}

bool DlgFactionSetJoinCondition::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("club-set-join.json", true)) return false;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgFactionSetJoinCondition::Onbtn_close));
    addButtonHandler("btn_set", static_cast<SEL_WidgetHandler>(&DlgFactionSetJoinCondition::Onbtn_set));
    return true;
}

void DlgFactionSetJoinCondition::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgFactionSetJoinCondition::Onbtn_set(gui::Widget*)
{
    gui::TextField* field = dynamic_cast<gui::TextField*>(social::find(GetRootWidget(), "textBattlePower"));
    // Without the field the press sends nothing and the editor stays open.
    if (!field) return;
    const std::string text = typedText(field);
    pgs::C2S_FactionSetJoinCondition condition;
    // A negative number or one too large for the server's field is held to
    // the field's range rather than wrapped round.
    condition.minBattlePower = social::typedU32Held(text);
    social::send(condition);
    close(false, false);
}
