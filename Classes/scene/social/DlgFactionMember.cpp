/*
 * Guild member list popup and the card of a single member. The list popup requests the members in
 * init and keeps them in m_members, ordered by displayOrder. It redraws every row from a template
 * after each list, kick or appointment message. A row's tag is its index in m_members, and a tap
 * on the row opens DlgFactionMemeberOp with a copy of that member. The card chooses which of three
 * panels takes input from the player's career and the member's post. Its confirmed actions close
 * the card and send kick or appointment requests, whose replies reach the list popup while it is
 * open.
 */
#include "Classes/scene/social/DlgFactionMember.h"

#include <cstdlib>

#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/social/LayerFaction.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/social/SocialScreenUtil.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/main/ViewPlayerEntryPoint.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {
// Reads DPlayerData on every call, so an appointment stored by OnRecvMsgFactionAppoint affects
// every card opened afterwards.
uint32_t ownCareer()
{
    return DPlayerData::GetInstance()->m_PlayerData.factionCareer;
}

// The career number picks the string key; for example, career 1 reads "SD02_FACTION_CAREER_1".
std::string careerText(uint32_t career)
{
    return StringTableText(social::format("SD02_FACTION_CAREER_%u", career).c_str());
}
} // namespace

void DlgFactionMemeber::Show(UILayerEx* owner)
{
    // A failed init deletes the dialog directly, because it was never handed on; after doModle,
    // release gives up the reference this function got from new.
    DlgFactionMemeber* dialog = new DlgFactionMemeber();
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

bool DlgFactionMemeber::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("club-member-view.json", true)) return false;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgFactionMemeber::Onbtn_close));
    addButtonHandler("btn_leave", static_cast<SEL_WidgetHandler>(&DlgFactionMemeber::Onbtn_leave));
    // Only the request is sent here; rows appear when OnRecvMsgFactionMemberList handles the reply
    // through the delegate onEnter registers.
    pgs::C2S_RequestMemberList ask;
    social::send(ask);
    const GuildBlock& b = guildBlock();
    social::setText(social::find(GetRootWidget(), "lbl_lv"), social::keyText("SD02_FACTION_LEVEL", b.level));
    // The count label is filled only when the level table has a row for the guild's level. It
    // shows the block's member count beside that row's memberCount.
    if (const SFactionLevelConfig* row = SFactionLevelConfig::GetConfig(b.level)) {
        social::setText(social::find(GetRootWidget(), "lbl_count"),
                        social::keyText("SD02_FACTION_MEMBER_NUM", b.memberCount, row->memberCount));
    }
    return true;
}

void DlgFactionMemeber::onEnter()
{
    UIPopupLayer::onEnter();
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        // Message 47 refills the list, 56 removes a kicked member and 50 applies an appointment;
        // all three handlers end in RefreshMemberList.
        d->RegMsgDelegate(47, this, msgdispatch_selector(DlgFactionMemeber::OnRecvMsgFactionMemberList));
        d->RegMsgDelegate(56, this, msgdispatch_selector(DlgFactionMemeber::OnRecvMsgFactionKickOut));
        d->RegMsgDelegate(50, this, msgdispatch_selector(DlgFactionMemeber::OnRecvMsgFactionAppoint));
    }
    // These two buttons are hidden on every enter, whatever the layout sets.
    for (const char* name : {"btn_zbsbz", "btn_ghgl"}) {
        if (gui::Widget* w = social::find(GetRootWidget(), name)) w->setVisible(false);
    }
}

void DlgFactionMemeber::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void DlgFactionMemeber::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgFactionMemeber::Onbtn_leave(gui::Widget*)
{
    // Only OK reaches RealLeave; cancelling sends nothing.
    ShowMessage(StringTableText("SD_QUIT_CLUB"), this, static_cast<SEL_CallFunc>(&DlgFactionMemeber::RealLeave),
                MBT_OKCANCEL);
}

void DlgFactionMemeber::RealLeave()
{
    close(false, false);
    pgs::C2S_FactionExit leave;
    social::send(leave);
}

void DlgFactionMemeber::OnRecvMsgFactionMemberList(MsgData& msg)
{
    pgs::S2C_FactionMemberList list;
    msg.GetMsg(list);
    // Each list replaces m_members entirely; entries are copied in the order of the indices
    // displayOrder returns. For example, indices {2, 0, 1} put members[2] first.
    m_members.clear();
    for (size_t i : list.displayOrder()) m_members.push_back(list.members[i]);
    RefreshMemberList();
}

void DlgFactionMemeber::OnRecvMsgFactionKickOut(MsgData& msg)
{
    pgs::S2C_FactionKickOut kick;
    msg.GetMsg(kick);
    // Only the first member with the kicked roleId is removed; an unknown roleId removes nothing,
    // yet the list is still redrawn.
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (it->roleId == kick.roleId) {
            m_members.erase(it);
            break;
        }
    }
    RefreshMemberList();
}

void DlgFactionMemeber::OnRecvMsgFactionAppoint(MsgData& msg)
{
    pgs::S2C_FactionAppoint appoint;
    msg.GetMsg(appoint);
    DPlayerData* p = DPlayerData::GetInstance();
    // When the appointment names the player, the stored career changes too. That decides what
    // ownCareer returns for later cards and whether DlgFactionManage enables dismissing on its
    // next init.
    if (appoint.roleId == p->m_PlayerData.playerFullData.playerBaseData.roleId)
        p->m_PlayerData.factionCareer = appoint.post;
    for (pgs::SFactionMemberInfo& m : m_members) {
        if (m.roleId == appoint.roleId) {
            m.post = appoint.post;
            break;
        }
    }
    RefreshMemberList();
}

void DlgFactionMemeber::RefreshMemberList()
{
    gui::ListView* view = dynamic_cast<gui::ListView*>(social::find(GetRootWidget(), "item_list"));
    if (!view) return;
    // The view is emptied before the template loads, so a missing template leaves an empty list
    // rather than stale rows.
    view->removeAllItems();
    gui::Widget* tpl = nullptr;
    SceneMain::LoadNewWidgetByScreenOrientation(tpl, "club-member-view-item");
    if (!tpl) {
        CCLog("DlgFactionMemeber: the row layout \"club-member-view-item\" is missing; the member list stays empty");
        return;
    }
    // Rows are rebuilt from m_members on every call, and each row's tag is its index. For example,
    // the third member gets tag 2, which OnClickMember maps back to m_members[2]. A failed clone
    // skips that member without shifting the other tags.
    for (size_t i = 0; i < m_members.size(); ++i) {
        const pgs::SFactionMemberInfo& m = m_members[i];
        gui::Widget* row = tpl->clone();
        if (!row) continue;
        social::setText(row->getChildByName("lbl_lv"), social::format("Lv.%d", static_cast<int>(m.level)));
        social::setText(row->getChildByName("lbl_name"), m.displayName());
        social::setText(row->getChildByName("lbl_zhanli"), social::format("%d", static_cast<int>(m.battlePower)));
        social::setText(row->getChildByName("lbl_score"), social::format("%d", static_cast<int>(m.score)));
        // Only posts 0 to 2 get a career text; a higher post keeps the template's own label text.
        if (m.post <= 2) social::setText(row->getChildByName("lbl_stat"), careerText(m.post));
        FuncAssemble::singleton()->RegTouchEvent(
            row, this, static_cast<FuncAssemble::SEL_Touch>(&DlgFactionMemeber::OnClickMember));
        row->setTag(static_cast<int>(i));
        view->pushBackCustomItem(row);
    }
}

void DlgFactionMemeber::OnClickMember(CCObject* sender, gui::TouchEventType type)
{
    if (type != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* row = dynamic_cast<gui::Widget*>(sender);
    if (!row) return;
    const int tag = row->getTag();
    // A tag outside m_members opens nothing.
    if (tag < 0 || static_cast<size_t>(tag) >= m_members.size()) return;
    DlgFactionMemeberOp::Show(GetRootLayer(), m_members[static_cast<size_t>(tag)]);
}

// --- Member card --------------------------------------------------------------------

void DlgFactionMemeberOp::Show(UILayerEx* owner, const pgs::SFactionMemberInfo& member)
{
    // Same ownership as DlgFactionMemeber::Show: deleted on a failed init, released after doModle.
    DlgFactionMemeberOp* dialog = new DlgFactionMemeberOp();
    if (!dialog->init(member)) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

std::string DlgFactionMemeberOp::HeadImageOf(const std::string& name)
{
    // For example, "12_abc" gives "hero_12.jpg" and "1_abc" gives "hero_3.jpg". A prefix that atoi
    // cannot read, as in "_abc", gives 0 and so "hero_0.jpg".
    const size_t mark = name.find('_');
    if (mark == std::string::npos) return std::string();
    unsigned int n = static_cast<unsigned int>(std::atoi(name.substr(0, mark).c_str()));
    if (n == 1) n = 3;
    else if (n == 3) n = 1;
    return social::format("hero_%u.jpg", n);
}

bool DlgFactionMemeberOp::init(const pgs::SFactionMemberInfo& member)
{
    if (!UIPopupLayer::init() || !initRootWidget("club-member-detail.json", true)) return false;
    gui::Widget* root = GetRootWidget();
    gui::Widget* pnlClose = social::find(root, "pnl_close");
    gui::Widget* pnlMember = social::find(root, "pnl_member");
    gui::Widget* pnlVice = social::find(root, "pnl_vice");
    // All three panels are required; without one, init fails and Show deletes the card.
    if (!pnlClose || !pnlMember || !pnlVice) return false;
    for (gui::Widget* panel : {pnlClose, pnlMember, pnlVice}) panel->setVisible(true);
    pnlClose->setEnabled(true);
    pnlMember->setEnabled(false);
    pnlVice->setEnabled(false);
    // The member is copied so the confirm and action methods still have the roleId and name after
    // the list changes.
    m_member = member;

    social::setText(social::find(root, "lbl_lv"), social::format("Lv.%d", static_cast<int>(member.level)));
    const std::string head = HeadImageOf(member.name);
    if (!head.empty()) {
        if (gui::Widget* header = social::find(root, "img_header")) {
            CPSprite* frame = CPSprite::createWithSpriteFrameName("equip_frame_01.png");
            CPSprite* face = CPSprite::createWithSpriteFrameName(head.c_str());
            if (!face) CCLog("DlgFactionMemeberOp: no head image \"%s\"; the card shows none", head.c_str());
            // The face is centred on the frame and scaled 1.35. The header is shown and made
            // tappable only when both sprites load.
            if (frame && face) {
                const CCSize s = frame->getContentSize();
                face->setPosition(CCPoint(s.width / 2, s.height / 2));
                face->setScale(1.35f);
                frame->addChild(face);
                header->setVisible(true);
                tagged::add(header, frame, 0, -1);
                FuncAssemble::singleton()->RegTouchEvent(
                    header, this, static_cast<FuncAssemble::SEL_Touch>(&DlgFactionMemeberOp::OnClickMember));
            }
        }
    }
    social::setText(social::find(root, "lbl_name"), member.displayName());
    // Same rule as the list rows: posts above 2 show no career text.
    if (member.post < 3) social::setText(social::find(root, "lbl_state"), careerText(member.post));
    social::setText(social::find(root, "lbl_zhanli"), social::format("%d", static_cast<int>(member.battlePower)));
    social::setText(social::find(root, "lbl_score"), social::format("%d", static_cast<int>(member.score)));

    // Only a president gets an action panel: the member panel when viewing a civilian, the vice
    // panel when viewing a vice president. Any other post, or a viewer who is not president, keeps
    // the close panel enabled.
    if (ownCareer() == pgs::FACTION_CAREER_PRESIDENT) {
        if (member.post == pgs::FACTION_CAREER_CIVILIAN) {
            pnlClose->setEnabled(false);
            pnlMember->setEnabled(true);
        } else if (member.post == pgs::FACTION_CAREER_VICE_PRESIDENT) {
            pnlClose->setEnabled(false);
            pnlMember->setEnabled(false);
            pnlVice->setEnabled(true);
        }
    }
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgFactionMemeberOp::Onbtn_close));
    addButtonHandler("btn_close2", static_cast<SEL_WidgetHandler>(&DlgFactionMemeberOp::Onbtn_close));
    addButtonHandler("btn_out", static_cast<SEL_WidgetHandler>(&DlgFactionMemeberOp::Onbtn_out));
    addButtonHandler("btn_up", static_cast<SEL_WidgetHandler>(&DlgFactionMemeberOp::Onbtn_up));
    addButtonHandler("btn_down", static_cast<SEL_WidgetHandler>(&DlgFactionMemeberOp::Onbtn_down));
    addButtonHandler("btn_give", static_cast<SEL_WidgetHandler>(&DlgFactionMemeberOp::Onbtn_give));
    return true;
}

void DlgFactionMemeberOp::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgFactionMemeberOp::confirm(const char* key, SEL_CallFunc ok)
{
    // The member's display name fills the key's text, so each box names the member the action
    // affects.
    const std::string text = social::keyText(key, m_member.displayName().c_str());
    ShowMessage(text.c_str(), this, ok, MBT_OKCANCEL);
}

void DlgFactionMemeberOp::Onbtn_out(gui::Widget*)
{
    confirm("SD_KICK_CLUB", static_cast<SEL_CallFunc>(&DlgFactionMemeberOp::RealKick));
}

void DlgFactionMemeberOp::Onbtn_up(gui::Widget*)
{
    confirm("SD_APPOINT_VP", static_cast<SEL_CallFunc>(&DlgFactionMemeberOp::RealUp));
}

void DlgFactionMemeberOp::Onbtn_down(gui::Widget*)
{
    confirm("SD_APPOINT_RVP", static_cast<SEL_CallFunc>(&DlgFactionMemeberOp::RealDown));
}

void DlgFactionMemeberOp::Onbtn_give(gui::Widget*)
{
    confirm("SD_APPOINT_CP", static_cast<SEL_CallFunc>(&DlgFactionMemeberOp::RealGive));
}

void DlgFactionMemeberOp::RealKick()
{
    // Closes first, then sends the kick; the list popup drops the member when the server's kick
    // message arrives.
    close(false, false);
    pgs::C2S_FactionKickOut kick;
    kick.roleId = m_member.roleId;
    social::send(kick);
}

void DlgFactionMemeberOp::appoint(uint32_t career)
{
    // Shared by RealUp, RealDown and RealGive, which differ only in the career sent: vice
    // president, civilian and president.
    close(false, false);
    pgs::C2S_FactionAppoint appoint;
    appoint.roleId = m_member.roleId;
    appoint.post = career;
    social::send(appoint);
}

void DlgFactionMemeberOp::RealUp()
{
    appoint(pgs::FACTION_CAREER_VICE_PRESIDENT);
}

void DlgFactionMemeberOp::RealDown()
{
    appoint(pgs::FACTION_CAREER_CIVILIAN);
}

void DlgFactionMemeberOp::RealGive()
{
    appoint(pgs::FACTION_CAREER_PRESIDENT);
}

// A tap on the head image, once the touch ends, opens the player view for this member's roleId.
void DlgFactionMemeberOp::OnClickMember(CCObject*, gui::TouchEventType type)
{
    if (type != gui::TOUCH_EVENT_ENDED) return;
    ShowViewPlayer(GetRootLayer(), m_member.roleId);
}
