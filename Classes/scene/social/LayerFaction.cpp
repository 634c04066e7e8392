/*
 * Runs the guild home screen and the process-wide GuildBlock record. OnChangeDeviceOrientation
 * loads "club-member", binds the buttons to OnButtonClick and requests the base data; the five
 * registered messages store their data into GuildBlock and redraw the screen when a layout is
 * loaded. The boss countdown lives in GuildBlock, is set from the boss info and ticked down each
 * frame by update, which redraws the timer only when the whole second changes.
 * SetBattleEventNofity stores the battle-event flag and refreshes the HUD's marker and, through
 * the live pointer kept from onEnter to onExit, this screen's.
 */
#include "Classes/scene/social/LayerFaction.h"

#include <algorithm>
#include <cmath>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/gdefine.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/scene/social/DlgFactionBattle.h"
#include "Classes/scene/social/DlgFactionManage.h"
#include "Classes/scene/social/DlgFactionMember.h"
#include "Classes/scene/social/DlgFactionRank.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/NewBadge.h"
#include "Classes/scene/social/SocialScreenUtil.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {
// Holder of the shared GuildBlock that guildBlock dereferences.
gdefine<GuildBlock> g_guild;

// Tag of the marker badge on "btn_bossin", looked up so it is never added twice.
const int kTagMarker = -100;
// The longest guild-boss countdown shown, in seconds.
const uint32_t kMaxBossCountdown = 24 * 3600;

// Fills a loading bar with the percent; 0 hides it.
void setBar(gui::Widget* widget, uint32_t percent)
{
    gui::LoadingBar* bar = dynamic_cast<gui::LoadingBar*>(widget);
    if (!bar) return;
    if (percent == 0) {
        bar->setVisible(false);
        return;
    }
    // Values above 100 are held to 100, e.g. 150 shows a full bar.
    bar->setPercent(static_cast<int>(percent > 100 ? 100 : percent));
    bar->setVisible(true);
}
} // namespace

GuildBlock& guildBlock()
{
    return *g_guild.get();
}

void UpdateBossBattleTimer(gui::Widget* root, int seconds)
{
    if (seconds < 0) seconds = 0;
    // Example: 3725 seconds gives 3725 / 3600 = 1, 125 / 60 = 2 and 125 % 60 = 5, shown "1:2:5".
    social::setText(social::find(root, "text_time"),
                    social::format("%d:%d:%d", seconds / 3600, seconds % 3600 / 60, seconds % 3600 % 60));
}

LayerFaction* LayerFaction::create()
{
    LayerFaction* layer = new LayerFaction();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerFaction* LayerFaction::sharedInstance()
{
    // Set only while a screen is on stage, so callers must handle null.
    return guildBlock().live;
}

bool LayerFaction::GetBattleEventNotify()
{
    return guildBlock().battleEvent;
}

void LayerFaction::SetBattleEventNofity(bool on)
{
    guildBlock().battleEvent = on;
    // The HUD and the live screen are both optional; each present one redraws its marker from the
    // stored flag.
    if (LayerRoot* hud = LayerRoot::sharedLayerRoot()) hud->UpdateFactionBattleNotify();
    if (LayerFaction* screen = sharedInstance()) screen->UpdateFactionBattleNotify();
}

bool LayerFaction::init()
{
    if (!UILayerEx::init()) return false;
    m_root = nullptr;
    // Per-frame updates drive the boss countdown.
    scheduleUpdate();
    return true;
}

void LayerFaction::onEnter()
{
    UILayerEx::onEnter();
    // Publishes this screen so SetBattleEventNofity can reach it.
    guildBlock().live = this;
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        // Each message id maps to the handler that decodes it.
        d->RegMsgDelegate(46, this, msgdispatch_selector(LayerFaction::OnRecvMsgFactionDataBase));
        d->RegMsgDelegate(62, this, msgdispatch_selector(LayerFaction::OnRecvMsgFactionBossBattleInfo));
        d->RegMsgDelegate(57, this, msgdispatch_selector(LayerFaction::OnRecvMsgFactionSetJoinCondition));
        d->RegMsgDelegate(48, this, msgdispatch_selector(LayerFaction::OnRecvMsgFactionChangeAnnouncement));
        d->RegMsgDelegate(67, this, msgdispatch_selector(LayerFaction::OnRecvMsgFactionOpenBossTimesLimit));
    }
}

void LayerFaction::onExit()
{
    // Cleared only when it still points here, so a newer screen's entry is kept.
    if (guildBlock().live == this) guildBlock().live = nullptr;
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UILayerEx::onExit();
}

void LayerFaction::OnChangeDeviceOrientation(ScreenOrientation)
{
    gui::Widget* layout = m_root;
    // On a failed load the old root stays and nothing is requested.
    if (!SceneMain::LoadNewWidgetByScreenOrientation(layout, "club-member") || !layout) return;
    if (m_root) removeWidget(m_root);
    m_root = layout;
    addWidget(m_root);
    UIHelperOverlayer::TraverseRestore(m_root);
    TraverseAll(m_root, BindButtons(this, static_cast<FuncAssemble::SEL_Touch>(&LayerFaction::OnButtonClick), true));
    // The marker is redrawn because the old one went away with the old root.
    UpdateFactionBattleNotify();
    if (gui::Widget* help = social::find(m_root, "btn_help")) help->setTag(3);
    pgs::C2S_RequestFactionBaseData ask;
    // Each new layout asks the server for the base data to fill it.
    social::send(ask);
}

void LayerFaction::update(float dt)
{
    float& countdown = guildBlock().bossCountdown;
    if (countdown <= 0) return;
    const int before = static_cast<int>(countdown);
    countdown -= dt;
    const int after = static_cast<int>(countdown);
    // Only a change in the whole second redraws, e.g. 5.3 minus 0.4 gives 4.9 and draws 4; once at
    // or below zero the ticking stops.
    if (before != after) UpdateBossBattleTimer(m_root, after);
}

void LayerFaction::OnButtonClick(CCObject* sender, gui::TouchEventType type)
{
    if (type != gui::TOUCH_EVENT_ENDED) return;
    gui::Button* button = dynamic_cast<gui::Button*>(sender);
    if (!button) return;
    const std::string name = button->getName();
    if (name == "btn_sign") {
        pgs::C2S_FactionSign sign;
        social::send(sign);
    } else if (name == "btn_member") {
        DlgFactionMemeber::Show(this);
    } else if (name == "btn_manage") {
        DlgFactionManage::Show(this);
    } else if (name == "btn_rank") {
        DlgFactionRank::Show(this);
    } else if (name == "btn_shop") {
        DlgFactionShop::Show(this);
    } else if (name == "btn_openboss") {
        pgs::C2S_FactionOpenBossBattle open;
        // The first request never spends crystal; the server may answer with message 67, which
        // offers the crystal opening.
        open.useCrystal = false;
        social::send(open);
    } else if (name == "btn_joinboss") {
        pgs::C2S_FactionJoinBossBattle join;
        social::send(join);
    } else if (name == "btn_view") {
        DlgFactionBossDamageRank::Show(this);
    } else if (name == "btn_addatk") {
        pgs::C2S_FactionBossBattleEncourage encourage;
        social::send(encourage);
    } else if (name == "btn_bossin") {
        DlgFactionBattle::Show(this);
    } else if (name == "btn_close") {
        if (SceneMain* s = SceneMain::sharedSceneMain()) s->ChangeState(MSS_ROOT);
    }
}

void LayerFaction::OnRecvMsgFactionDataBase(MsgData& msg)
{
    pgs::S2C_FactionDataBase data;
    msg.GetMsg(data);
    const pgs::SFactionInfoClient& info = data.info;
    GuildBlock& b = guildBlock();
    // Stored before the root check, so the shared record stays current even without a layout.
    b.factionId = info.factionId;
    b.name = info.name;
    b.level = info.level;
    b.notice = info.announcement;
    b.exp = info.exp;
    b.memberCount = info.memberCount;
    b.extraNumber = info.extraNumber;
    b.joinCondition = info.joinCondition;
    b.leaderName = info.leaderName;
    if (!m_root) return;

    social::setText(social::find(m_root, "lbl_id"),
                    social::keyText("SD02_FACTION_ID", info.factionIdHigh(), info.factionIdLow()));
    social::setText(social::find(m_root, "lbl_lv"), social::format("%d", static_cast<int>(info.level)));
    social::setText(social::find(m_root, "lbl_name"), info.name);
    // Without a config row for the level, the count, score and bar keep what they showed.
    if (const SFactionLevelConfig* row = SFactionLevelConfig::GetConfig(info.level)) {
        social::setText(social::find(m_root, "lbl_count"),
                        social::keyText("SD02_FACTION_MEMBER_NUM", info.memberCount, row->memberCount));
        gui::Widget* bar = social::find(m_root, "expbar");
        if (info.level < SFactionLevelConfig::GetMaxLevel()) {
            social::setText(social::find(m_root, "lbl_score"), social::keyText("SD02_FACTION_EXP", info.exp, row->exp));
            // 64-bit product; a row without experience counts as an empty bar.
            const uint64_t percent = row->exp == 0 ? 0 : uint64_t(info.exp) * 100u / row->exp;
            setBar(bar, static_cast<uint32_t>(percent > 100 ? 100 : percent));
        } else {
            social::setText(social::find(m_root, "lbl_score"), "MAX");
            if (gui::LoadingBar* full = dynamic_cast<gui::LoadingBar*>(bar)) {
                full->setVisible(false);
                full->setPercent(0);
            }
        }
    }
    social::setText(social::find(m_root, "lbl_note"), info.announcement);
}

void LayerFaction::OnRecvMsgFactionChangeAnnouncement(MsgData& msg)
{
    pgs::S2C_FactionChangeAnnouncement notice;
    msg.GetMsg(notice);
    guildBlock().notice = notice.announcement;
    social::setText(social::find(m_root, "lbl_note"), notice.announcement);
}

void LayerFaction::OnRecvMsgFactionSetJoinCondition(MsgData& msg)
{
    pgs::S2C_FactionSetJoinCondition condition;
    msg.GetMsg(condition);
    guildBlock().joinCondition = condition.minBattlePower;
}

void LayerFaction::OnRecvMsgFactionBossBattleInfo(MsgData& msg)
{
    pgs::S2C_FactionBossBattleInfo info;
    msg.GetMsg(info);
    GuildBlock& b = guildBlock();
    // Held to a day: the countdown runs in a float and shows as an int.
    if (info.timeLeft > kMaxBossCountdown)
        CCLog("guild boss: %u seconds left is more than a day; the countdown shows a day", info.timeLeft);
    // e.g. 90000 seconds left is held to 86400.
    b.bossCountdown = static_cast<float>(std::min(info.timeLeft, kMaxBossCountdown));
    UpdateBossBattleTimer(m_root, static_cast<int>(b.bossCountdown));
    if (!m_root) return;

    gui::Widget* open = social::find(m_root, "pnl_openboss");
    gui::Widget* join = social::find(m_root, "pnl_joinboss");
    gui::Widget* view = social::find(m_root, "pnl_view");
    if (!open || !join || !view) return;
    // All three panels are shown but disabled; the state below enables at most one.
    for (gui::Widget* panel : {open, join, view}) {
        panel->setVisible(true);
        panel->setEnabled(false);
    }
    social::setText(social::find(m_root, "lbl_boss"), social::keyText("SD02_FACTION_BOSS_LEVEL", info.bossLevel));
    const uint32_t points = info.contributionPoints();
    const uint32_t rate = info.contributionRate();
    if (rate == 100) {
        social::setText(social::find(m_root, "lbl_bossexp"), social::keyText("SD02_FACTION_BOSS_CONTRIBUTION", points));
    } else {
        // Any rate other than 100 shows a factor, e.g. rate 150 shows 1.5.
        const float factor = static_cast<float>(rate) / 100.0f;
        social::setText(social::find(m_root, "lbl_bossexp"),
                        social::keyText("SD02_FACTION_BOSS_CONTRIBUTIONVIP", points, static_cast<double>(factor)));
    }
    social::setText(social::find(view, "lbl_hp"), social::keyText("SD02_FACTION_BOSS_HP", info.bossHp, info.bossHpMax));
    setBar(social::find(m_root, "bar_bosshp"), info.bossHpPercent());
    social::setText(social::find(view, "Label_70"),
                    social::keyText("SD02_FACTION_BOSS_BATTLE_ENCOURAGE", info.encourageCount));
    switch (info.state) {
    case 0:
        open->setEnabled(true);
        // State 0 means the boss can be opened, so the countdown is zeroed and update stops
        // ticking it.
        b.bossCountdown = 0;
        break;
    case 1: join->setEnabled(true); break;
    case 2: view->setEnabled(true); break;
    default: break;
    }
}

void LayerFaction::OnRecvMsgFactionOpenBossTimesLimit(MsgData& msg)
{
    pgs::S2C_FactionOpenBossTimesLimit limit;
    msg.GetMsg(limit);
    const std::string text = social::keyText("SD02_FACTION_USE_CRYSTAL_OPEN_BOSS", limit.crystalCost);
    // Choosing OK repeats the open request with crystal through ConfirmUseCrystalOpenBossBattle.
    ShowMessage(text.c_str(), this, static_cast<SEL_CallFunc>(&LayerFaction::ConfirmUseCrystalOpenBossBattle),
                MBT_OKCANCEL);
}

void LayerFaction::ConfirmUseCrystalOpenBossBattle()
{
    pgs::C2S_FactionOpenBossBattle open;
    open.useCrystal = true;
    social::send(open);
}

void LayerFaction::UpdateFactionBattleNotify()
{
    gui::Widget* button = social::find(m_root, "btn_bossin");
    if (!button) return;
    CCNode* marker = tagged::find(button, kTagMarker);
    // The badge is added only when the flag is set and none exists and removed only when the flag
    // is clear, so repeated calls neither stack nor flicker it.
    if (guildBlock().battleEvent && !marker) {
        replaceNewBadgeAtCentre(button, kTagMarker, 10, true);
    } else if (!guildBlock().battleEvent && marker) {
        tagged::remove(button, kTagMarker);
    }
}
