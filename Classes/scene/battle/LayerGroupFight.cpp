/*
 * Runs the group-fight lobby popup and the member-list popup it opens. The lobby sends
 * C2S_OpenGroupFight on enter, listens for message 85 and keeps the whole reply in m_state. It
 * then shows either the fight-round label or the countdown with the team-state panel, and its
 * update counts the seconds down locally until the next reply overwrites them. The check, manage
 * and boss buttons open GroupTeamDetail with the lobby's current seconds left. The detail popup
 * asks for the member list on enter and rebuilds one row per member on each message 91. It records
 * in m_rowRoles which role each row tag stands for, and OnKick and ConfirmKick read that map.
 */
#include "Classes/scene/battle/LayerGroupFight.h"

#include <algorithm>

#include "Classes/CPSprite.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/scene/WidgetShown.h"
#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/TaggedNodes.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

} // namespace

// --- Lobby -----------------------------------------------------------------------------------

LayerGroupFight* LayerGroupFight::Show(UILayerEx* owner)
{
    return battleui::showDialog<LayerGroupFight>(owner);
}

bool LayerGroupFight::init()
{
    // Either failure makes init report false, so nothing below runs on a layout that did not load.
    if (!UIPopupLayer::init() || !initRootWidget("gvg.json", false)) return false;
    // The not-joined panel is taken out of the tree rather than hidden, so no state update below
    // can show it again.
    if (gui::Widget* notJoined = seekWidgetByName("Panel_nojoinin").get()) notJoined->removeFromParent();
    if (gui::Widget* help = seekWidgetByName("btn_help").get()) help->setTag(1);
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&LayerGroupFight::Onbtn_close));
    // These six share one handler, which tells them apart by widget name; btn_cancel, btn_joinin
    // and btn_build talk to the server, the other three open the member list.
    for (const char* name : {"btn_cancel", "btn_check", "btn_joinin", "btn_build", "btn_manage", "btn_bossin"})
        addButtonHandler(name, static_cast<SEL_WidgetHandler>(&LayerGroupFight::OnButtonClick));
    addButtonHandler("btn_help", static_cast<SEL_WidgetHandler>(&LayerGroupFight::Onbtn_help));
    OutClickClose();
    // Until the first lobby state arrives, update does nothing; a layer without a dispatcher
    // therefore never starts its clock.
    m_received = false;
    m_tick = 0;
    return true;
}

void LayerGroupFight::onEnter()
{
    pgs::C2S_OpenGroupFight open;
    g_SendMsg(&open);
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(85, this, msgdispatch_selector(LayerGroupFight::OnSyncOpenGroupFight));
    scheduleUpdate();
    UIPopupLayer::onEnter();
}

void LayerGroupFight::onExit()
{
    // Drops every delegate this layer registered, which matches the single registration made in
    // onEnter.
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    unscheduleUpdate();
    UIPopupLayer::onExit();
}

void LayerGroupFight::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void LayerGroupFight::Onbtn_help(gui::Widget*)
{
    // Never reached in play: the touch hub answers "btn_help" with help
    // page 1 and keeps the touch's end to itself.
    close(false, false);
}

void LayerGroupFight::OnSyncOpenGroupFight(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_OpenGroupFight state;
    msg.GetMsg(state);
    // The whole state is replaced, including secondsLeft, so a reply resets any drift of the local
    // countdown.
    m_state = state;
    m_received = true;
    const bool fighting = m_state.inFight != 0;
    // The countdown widgets show only while no fight runs, and the round label only while one
    // does.
    for (const char* name : {"Image_9", "Panel_22", "txt_time"})
        showTouchable(seekWidgetByName(name).get(), !fighting);
    gui::Widget* round = seekWidgetByName("lbl_gameNum").get();
    showTouchable(round, fighting);
    if (fighting) {
        // While fighting, the early return leaves the four team panels exactly as the last
        // non-fighting state set them.
        battleui::setText(round, battleui::keyText("GF_TEAM_FIGHTAROUND", m_state.teamState));
        return;
    }
    const char* const panels[4] = {"Panel_joinin", "Panel_cancel", "Panel_players", "Panel_leader"};
    // Panel i is shown only when teamState equals i; teamState 2 shows Panel_players alone, and a
    // teamState of 4 or more hides all four.
    for (uint32_t i = 0; i < 4; ++i) showTouchable(seekWidgetByName(panels[i]).get(), m_state.teamState == i);
}

void LayerGroupFight::update(float dt)
{
    // Idle before the first state and during fights, so the countdown text freezes while a fight
    // runs.
    if (!m_received || m_state.inFight != 0) return;
    // The part of a second past the tick is kept: dropping it would run
    // the clock slow by a frame every second.
    m_tick += dt;
    // At 60 frames a second, dt is about 0.0167; after 61 frames m_tick is about 1.017, one second
    // is taken off and about 0.017 carries into the next second.
    if (m_tick <= 1.0f) return;
    m_tick -= 1.0f;
    // The count stops at zero, and the text is rewritten only on whole-second ticks.
    if (m_state.secondsLeft > 0) --m_state.secondsLeft;
    battleui::setText(seekWidgetByName("txt_time").get(), m_state.countdownText());
}

void LayerGroupFight::OnButtonClick(gui::Widget* widget)
{
    if (!widget) return;
    const std::string name = widget->getName();
    if (name == "btn_cancel") {
        pgs::C2S_QuitGroupTeam quit;
        g_SendMsg(&quit);
    } else if (name == "btn_joinin") {
        pgs::C2S_JionGroupTeam join;
        g_SendMsg(&join);
    } else if (name == "btn_build") {
        // Creating a team goes through an OK/Cancel box whose callback is ConfirmCreate; nothing
        // is sent when the click happens.
        ShowMessage(battleui::textOf("GF_TEAM_CREATETIP").c_str(), this,
                    static_cast<SEL_CallFunc>(&LayerGroupFight::ConfirmCreate), MBT_OKCANCEL);
    } else if (name == "btn_check" || name == "btn_manage" || name == "btn_bossin") {
        // The list opens on the root layer, not on this popup, and its clock starts from the
        // lobby's current count.
        GroupTeamDetail::Show(GetRootLayer(), m_state.secondsLeft);
    }
}

void LayerGroupFight::ConfirmCreate()
{
    pgs::C2S_CreateGroupTeam create;
    g_SendMsg(&create);
}

// --- Members ---------------------------------------------------------------------------------

GroupTeamDetail* GroupTeamDetail::Show(UILayerEx* owner, uint32_t secondsLeft)
{
    return battleui::showDialog<GroupTeamDetail>(owner, secondsLeft);
}

bool GroupTeamDetail::init(uint32_t secondsLeft)
{
    if (!UIPopupLayer::init() || !initRootWidget("gvg-detail.json", true)) return false;
    m_kickRow = 0;
    m_secondsLeft = secondsLeft;
    m_tick = 0;
    // Hidden until the member list arrives.
    GetRootWidget()->setEnabled(false);
    // Removes any rows the layout file itself contains before the first list arrives.
    ClearList();
    // The time label shows the starting value at once instead of waiting for the first one-second
    // tick.
    UpdateTime();
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&GroupTeamDetail::Onbtn_close));
    addButtonHandler("btn_fresh", static_cast<SEL_WidgetHandler>(&GroupTeamDetail::Onbtn_fresh));
    // With the root widget not taking touches, the layer's own touch handler OnSelfClicked
    // receives them and closes the popup when a touch ends.
    GetRootWidget()->setTouchEnabled(false);
    setTouchEnabled(true);
    FuncAssemble::singleton()->RegTouchEvent(this, this,
                                             static_cast<FuncAssemble::SEL_Touch>(&GroupTeamDetail::OnSelfClicked));
    return true;
}

void GroupTeamDetail::onEnter()
{
    pgs::C2S_RequestGroupTeamer ask;
    g_SendMsg(&ask);
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(91, this, msgdispatch_selector(GroupTeamDetail::OnRecvMsgGroupTeame));
    // This clock runs from the moment the popup enters, whether or not a member list has arrived.
    scheduleUpdate();
    UIPopupLayer::onEnter();
}

void GroupTeamDetail::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    ClearList();
    unscheduleUpdate();
    UIPopupLayer::onExit();
}

void GroupTeamDetail::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}

void GroupTeamDetail::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void GroupTeamDetail::ClearList()
{
    if (gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("ListPlayer").get())) list->removeAllItems();
}

void GroupTeamDetail::UpdateTime()
{
    battleui::setText(seekWidgetByName("lbl_lefttime").get(),
                      battleui::keyText("GF_TEAM_TIMELEFT", battleui::clockText(m_secondsLeft).c_str()));
}

void GroupTeamDetail::update(float dt)
{
    // The part of a second past the tick is kept: dropping it would run
    // the clock slow by a frame every second.
    m_tick += dt;
    // The same carry-over rule as the lobby clock: a second is counted only once m_tick passes
    // 1.0, and the remainder is kept.
    if (m_tick <= 1.0f) return;
    m_tick -= 1.0f;
    if (m_secondsLeft > 0) --m_secondsLeft;
    UpdateTime();
}

void GroupTeamDetail::OnRecvMsgGroupTeame(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_RequestGroupTeamer team;
    msg.GetMsg(team);
    // The first list shows the root that init disabled; later lists leave it enabled.
    GetRootWidget()->setEnabled(true);
    ClearList();
    // Row tags are rebuilt from zero below, so old tag-to-role pairs must go together with the old
    // rows.
    m_rowRoles.clear();
    const uint64_t self = playerBaseData().roleId;
    // The first member counts as the leader; an empty list makes the player a plain member.
    m_leader = !team.members.empty() && team.members.front().roleId == self;
    showTouchable(seekWidgetByName("Panel_player").get(), !m_leader);
    showTouchable(seekWidgetByName("Panel_leader").get(), m_leader);
    battleui::setText(seekWidgetByName("lbl_strength").get(),
                      battleui::keyText("GF_TEAM_PRE", static_cast<unsigned int>(team.members.size())));
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("ListPlayer").get());
    if (!list) return;
    // The row layout is loaded once per message and each member gets a clone of it.
    gui::Widget* model = FuncAssemble::singleton()->LoadWidgetFromJsonFile("gvg-item.json");
    if (!model) {
        CCLog("group fight: the row layout \"gvg-item.json\" cannot be loaded; the member list stays empty");
        return;
    }
    for (size_t i = 0; i < team.members.size(); ++i) {
        const pgs::GroupTeamerInfo& m = team.members[i];
        gui::Widget* row = model->clone();
        // A failed clone skips that member without a row or map entry, and the other rows keep
        // their own indices, so tags can have gaps.
        if (!row) continue;
        const int index = static_cast<int>(i);
        // Row and kick button share the member's index as tag, and m_rowRoles maps that tag to the
        // role id.
        row->setTag(index);
        list->pushBackCustomItem(row);
        m_rowRoles[index] = m.roleId;

        if (gui::Widget* header = battleui::child(row, "header_img")) {
            if (CPSprite* frame = CPSprite::createWithSpriteFrameName("equip_frame_01.png")) {
                const std::string picture = battleui::format("hero_%u.jpg", m.headPictureIndex());
                if (CPSprite* hero = CPSprite::create(picture.c_str())) {
                    const CCSize s = frame->getContentSize();
                    hero->setPosition(CCPoint(s.width / 2, s.height / 2));
                    hero->setScale(1.35f);
                    frame->addChild(hero);
                }
                tagged::add(header, frame, 0, -1);
            }
        }
        battleui::setText(battleui::child(row, "lbl_name"),
                          battleui::keyText("MER_NAME_TIP2", m.level, m.name.c_str()));
        battleui::setText(battleui::child(row, "lbl_power"), mainscene::getRaceStr(static_cast<int>(m.race())));
        battleui::setText(battleui::child(row, "lbl_rank"),
                          battleui::format("%s%u", StringTableText("ABILITY_TYPE_BATTLE_POWER"), m.battlePower));
        // The leader badge goes on row 0, matching the first-member rule above.
        showTouchable(battleui::child(row, "img_leader"), i == 0);
        if (gui::Widget* out = battleui::child(row, "btn_out")) {
            out->setTag(index);
            // A kick button works only for a leader and never on the leader's own row.
            const bool kick = m_leader && m.roleId != self;
            showTouchable(out, kick);
            if (kick)
                FuncAssemble::singleton()->RegTouchEvent(out, this,
                                                         static_cast<FuncAssemble::SEL_Touch>(&GroupTeamDetail::OnKick));
        }
        // Skills the table knows, in order; the images left over are hidden.
        int image = 1;
        // At most four icons are filled; an id without a table entry uses no image, so skills {a,
        // unknown, b} fill img_skill1 and img_skill2 and hide 3 and 4.
        for (uint32_t id : m.skills) {
            if (image > 4) break;
            const SSkillCfg* cfg = SkillAndBuffManager::GetSkillCfg(id);
            if (!cfg) continue;
            const std::string name = battleui::format("img_skill%d", image++);
            if (gui::ImageView* icon = dynamic_cast<gui::ImageView*>(battleui::child(row, name.c_str()))) {
                icon->loadTexture(cfg->icon.c_str(), gui::UI_TEX_TYPE_PLIST);
                icon->setVisible(true);
            }
        }
        for (; image <= 4; ++image) {
            const std::string name = battleui::format("img_skill%d", image);
            if (gui::Widget* icon = battleui::child(row, name.c_str())) icon->setVisible(false);
        }
    }
}

void GroupTeamDetail::Onbtn_fresh(gui::Widget*)
{
    // Refreshing is a leader-only action; for others the button does nothing.
    if (!m_leader) return;
    pgs::C2S_RequestGroupTeamer ask;
    g_SendMsg(&ask);
}

void GroupTeamDetail::OnKick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    // The role is looked up now, at the time of the touch; ConfirmKick works from m_kickRole, not
    // from the row tag.
    m_kickRow = button->getTag();
    auto chosen = m_rowRoles.find(m_kickRow);
    m_kickChosen = chosen != m_rowRoles.end();
    m_kickRole = m_kickChosen ? chosen->second : 0;
    ShowMessage(battleui::textOf("GF_TEAM_KICKTIP").c_str(), this,
                static_cast<SEL_CallFunc>(&GroupTeamDetail::ConfirmKick), MBT_OKCANCEL);
}

void GroupTeamDetail::ConfirmKick()
{
    // The member chosen, wherever the list as it stands now shows him.
    auto it = m_rowRoles.end();
    if (m_kickChosen) {
        // Matching is by role id, so the member is found even if a newer list gave him another
        // tag.
        it = std::find_if(m_rowRoles.begin(), m_rowRoles.end(),
                          [&](const std::pair<const int, uint64_t>& row) { return row.second == m_kickRole; });
    }
    // Cleared before the lookup result is used, so a second confirmation without a new choice
    // removes nobody.
    m_kickChosen = false;
    if (it == m_rowRoles.end()) {
        CCLog("group fight: the member chosen is no longer in the member list; nobody is removed");
        return;
    }
    // The tag is read before erase invalidates the iterator.
    const int rowTag = it->first;
    pgs::C2S_KickGroupTeamer kick;
    kick.roleId = it->second;
    // The local pair goes at once; the next member list from the server replaces the whole map
    // anyway.
    m_rowRoles.erase(it);
    g_SendMsg(&kick);
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("ListPlayer").get());
    CCArray* items = list ? list->getItems() : nullptr;
    // The list is scanned by tag because positions shift after removals: after tag 1 is removed
    // from tags {0, 1, 2}, tag 2 sits at position 1.
    for (unsigned int i = 0; items && i < items->count(); ++i) {
        gui::Widget* row = dynamic_cast<gui::Widget*>(items->objectAtIndex(i));
        if (row && row->getTag() == rowTag) {
            list->removeItem(static_cast<int>(i));
            break;
        }
    }
}
