/*
 * Runs the idle battle screen, a fight view for fight 0 of the main scene's fight pump. init loads
 * the "battle" layout, swaps in energy bars, binds the buttons to onClickBtn and draws the current
 * fight. onEnter attaches the screen as a view and onExit detaches it before tearing down the
 * drawn nodes and the layout. Between them, FightBegin binds the five panels for each fight and
 * UpdateFightInnerFrame draws each step through the shared drawing functions with kFightNodeTag.
 * The live instance sits in one static pointer, and the chat hooks in battleScreenLinks are called
 * only when set.
 */
#include "Classes/scene/battle/LayerBattle.h"

#include <cstdio>

#include "Classes/CPActions.h"
#include "Classes/DPlayerData.h"
#include "Classes/TemplateData/PlayerAndSceneTables.h"
#include "Classes/TemplateData/TemplateVIPSet.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/battle/BattelStatistics.h"
#include "Classes/scene/battle/BattleMap.h"
#include "Classes/scene/battle/DlgEliteFbMap.h"
#include "Classes/scene/battle/FightDrawing.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/actions/CCActionEase.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

LayerBattle*& battleInstance()
{
    // Set by the constructor. The destructor clears it only while it still names the layer being
    // destroyed, so a newer screen's registration survives an older one's teardown.
    static LayerBattle* layer = nullptr;
    return layer;
}

// Scene ids of the maps start above this number; the map pictures count
// from 1.
const unsigned int kFirstSceneId = 999999;

// A disabled widget is neither drawn nor touched; enabling it again shows
// it, so whoever enables one later (the boss line from the map) needs no
// knowledge of this screen.
void enableOnly(gui::Widget* w, bool on)
{
    if (w) w->setEnabled(on);
}

} // namespace

BattleScreenLinks& battleScreenLinks()
{
    // Each hook may be unset and is checked before every call.
    static BattleScreenLinks links;
    return links;
}

// Order matters: indexes 0 and 1 are the own side (TakeOverFightBars flips their bars, and only
// index 0 gets MP). Indexes 2 to 4 take the first three enemies.
const char* const LayerBattle::panelName[5] = {"pnl_player", "pnl_hire", "pnl_enemy1", "pnl_enemy2", "pnl_enemy3"};

LayerBattle::LayerBattle()
{
    battleInstance() = this;
}

LayerBattle::~LayerBattle()
{
    if (battleInstance() == this) battleInstance() = nullptr;
    // Releases the retain taken in init; this also runs when create deletes a layer whose init
    // failed.
    if (m_hitAnimation) m_hitAnimation->release();
}

LayerBattle* LayerBattle::create()
{
    LayerBattle* layer = new LayerBattle();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Deleting runs the destructor, which unregisters the instance the constructor just
    // registered.
    delete layer;
    return nullptr;
}

LayerBattle* LayerBattle::sharedLayerBattle()
{
    return battleInstance();
}

gui::Widget* LayerBattle::find(const char* path) const
{
    // Accepts "parent:child" paths; returns null while no layout is loaded.
    return m_root ? UIHelperOverlayer::seekWidgetByName(m_root, path).get() : nullptr;
}

void LayerBattle::showMap(unsigned int sceneId, float scaleX, float scaleY)
{
    if (gui::ImageView* map = dynamic_cast<gui::ImageView*>(find("Image_79"))) {
        // Scene 1000012 loads "map/map_012.jpg".
        if (sceneId > kFirstSceneId) {
            char file[48];
            std::snprintf(file, sizeof file, "map/map_%03u.jpg", sceneId - kFirstSceneId);
            map->loadTexture(file);
            map->setScaleX(scaleX);
            map->setScaleY(scaleY);
        } else {
            CCLog("battle screen: scene id %u is not a map's (they start at %u); the map picture stays", sceneId,
                  kFirstSceneId + 1);
        }
    }
    if (gui::Label* name = dynamic_cast<gui::Label*>(find("lbl_map"))) {
        // The name comes from the scene table for any id, even one without a picture; an unknown
        // scene leaves the label as it was.
        if (const SceneData* scene = TemplateScene::GetScene(sceneId)) name->setText(scene->name.c_str());
    }
}

bool LayerBattle::init()
{
    if (!UILayerEx::init()) return false;
    m_hitAnimation = CreateFightHitAnimation();
    if (m_hitAnimation) m_hitAnimation->retain();
    SceneMain::LoadNewWidgetByScreenOrientation(m_root, "battle");
    if (!m_root) {
        CCLog("battle screen: the layout \"battle\" could not be loaded");
        return false;
    }
    addWidget(m_root);
    UIHelperOverlayer::TraverseRestore(m_root);

    // Scaled 1.45 by 2.4 on opening, while OnPropUpdate draws a changed map at 2.4 by 2.4.
    showMap(playerBaseData().sceneId, 1.45f, 2.4f);
    if (battleScreenLinks().setChatWidgetFather) battleScreenLinks().setChatWidgetFather(this, 4);
    // Starts in fight mode, which enables the field and the win-rate tip.
    SetChatMode(false);

    for (int i = 0; i < 5; ++i) TakeOverFightBars(find(panelName[i]), i < 2, i == 0);
    const FuncAssemble::SEL_Touch handler = static_cast<FuncAssemble::SEL_Touch>(&LayerBattle::onClickBtn);
    TraverseAll(m_root, BindButtons(this, handler, true));
    ChangeTimes();

    // The state line is rich text in the label's place (once: the layout
    // tree is cached between visits).
    if (gui::Label* label = dynamic_cast<gui::Label*>(find("lbl_state"))) {
        if (UIStaticRichText* state = UIStaticRichText::createWithString("", 0, 0)) {
            gui::Widget* parent = dynamic_cast<gui::Widget*>(label->getParent());
            state->setName("lbl_state");
            state->setPosition(label->getPosition());
            parent->removeChild(label, true);
            parent->addChild(state);
        }
    }
    enableOnly(find("lbl_state"), false);

    // Draws the pump's current fight at once. Without the main scene the panels stay as the layout
    // left them.
    if (SceneMain* scene = SceneMain::sharedSceneMain()) FightBegin(&scene->GetFightPump().fight(0));
    ShowQuickFightTip();
    return true;
}

void LayerBattle::onEnter()
{
    // Attached before the base onEnter, so steps reach this screen as soon as it enters the scene.
    AttachFightView(0, this);
    UILayerEx::onEnter();
}

void LayerBattle::onExit()
{
    // Detached first, so no step arrives while panels and nodes are torn down.
    DetachFightView(0, this);
    // Drops the panel bindings before their panels are cleared and removed.
    m_panels.release();
    ClearFightView(m_root, panelName, 5);
    // A countdown number still popping would stay behind with its action
    // stopped.
    if (gui::Widget* holder = m_root ? gui::UIHelper::seekWidgetByName(m_root, "Panel_20") : nullptr) {
        while (CCNode* number = holder->getChildByTag(kFightNodeTag)) holder->removeChild(number, true);
    }
    if (m_root) m_root->removeFromParentAndCleanup(true);
    if (battleScreenLinks().setChatWidgetFather) battleScreenLinks().setChatWidgetFather(nullptr, 0);
    UILayerEx::onExit();
}

void LayerBattle::InitFightObjectDetails(gui::Widget* root, const char* name, FightDatStruct::FightObjData* fighter)
{
    // Only enemies with a look above 10000 get the boss clone: look 10003 does, look 10000 does
    // not.
    const bool boss = fighter && !fighter->ownSide && fighter->look > 10000;
    InitFightObjectDetailsFun(root, FindFightPanel(root, name), fighter, boss, m_panels);
}

void LayerBattle::FightBegin(FightDatStruct* fight)
{
    if (!fight || !m_root) return;
    // The message being played wins over the stored one; a message with no own side draws nothing.
    const pgs::S2C_SyncFightData& msg = fight->curMsg ? *fight->curMsg : fight->fightMsg;
    if (msg.ownSide.empty()) return;

    // Removes the previous fight's boss clones. The parent check stops the loop on a clone found
    // without a parent, which removal could not detach.
    while (gui::Widget* boss = gui::UIHelper::seekWidgetByName(m_root, "pnl_boss")) {
        if (!boss->getParent()) break;
        boss->removeFromParentAndCleanup(true);
    }
    m_panels.release();
    // The fighter of an entry, from the model's table (an empty record
    // when the model did not add that entry).
    auto fighterOf = [fight](const pgs::SFightObjData& entry) {
        // Inserting an empty record keyed by objId gives every listed fighter a record to bind, so
        // its panel is drawn rather than hidden.
        auto it = fight->fighters.find(entry.objId);
        if (it == fight->fighters.end()) {
            FightDatStruct::FightObjData empty;
            empty.objId = entry.objId;
            it = fight->fighters.emplace(entry.objId, std::move(empty)).first;
        }
        return &it->second;
    };
    InitFightObjectDetails(m_root, panelName[0], fighterOf(msg.ownSide[0]));
    // The hire panel is drawn only when the own side lists two fighters. Enemies past the third
    // are not drawn, and missing ones hide their panels.
    InitFightObjectDetails(m_root, panelName[1], msg.ownSide.size() >= 2 ? fighterOf(msg.ownSide[1]) : nullptr);
    for (size_t i = 0; i < 3; ++i)
        InitFightObjectDetails(m_root, panelName[2 + i], i < msg.enemySide.size() ? fighterOf(msg.enemySide[i]) : nullptr);

    if (gui::Widget* badge = find("img_type")) {
        badge->stopAllActions();
        badge->setVisible(false);
        // The badge animates only while the layer is in a scene and the fight is at its first
        // frame; otherwise it stays hidden.
        if (getParent() && fight->frameIndex == 0) {
            badge->setVisible(true);
            badge->setOpacity(255);
            badge->setScale(0);
            badge->runAction(CPSequence::create(CCEaseBackOut::create(CPScaleTo::create(0.5f, 1)),
                                                CPFadeOut::create(1), CPHide::create(), nullptr));
        }
    }
    enableOnly(find("img_stat"), false);
    enableOnly(find("lbl_state"), false);
    UpdateBattleLog(fight);
}

void LayerBattle::UpdateFightInnerFrame(const FightDatStruct* fight, const FightDatStruct::InnerFrameData* step)
{
    UpdateFightInnerFrame(fight, step, false);
}

void LayerBattle::UpdateFightInnerFrame(const FightDatStruct* fight, const FightDatStruct::InnerFrameData* step, bool)
{
    if (!m_root || !fight) return;
    enableOnly(find("lbl_time"), false);
    UpdateFightInnerFrameFun(kFightNodeTag, FindRoundLabel(m_root), m_hitAnimation, fight, step);
    // A null step draws the wait before the next fight: the round label hides and the countdown
    // pops up.
    if (!step) {
        // The seconds to the next fight pop up over the field.
        char text[32];
        std::snprintf(text, sizeof text, "<c=ff8800>%u", fight->waitSeconds);
        gui::Widget* holder = find("Panel_20");
        UIStaticRichText* number = holder ? UIStaticRichText::createWithString(text, 0, 0) : nullptr;
        if (number) {
            // Near the top middle of the field, in either orientation; in
            // landscape above the chat log that may lie over the field.
            const engine::CCSize field = holder->getSize();
            // Example: a 960 by 640 field is landscape, so the number sits at (480, 555); a 640 by
            // 960 field puts it at (320, 810).
            number->setPosition(CCPoint(field.width / 2, field.height - (field.width > field.height ? 85 : 150)));
            // Tagged kFightNodeTag so onExit removes one still on screen.
            holder->addChild(number, 10, kFightNodeTag);
            number->runAction(CPSequence::create(CPScaleTo::create(0.25f, 2), CPScaleTo::create(0.25f, 1.5f),
                                                 CPDelayTime::create(0.5f), CPRemoveSelf::create(true), nullptr));
        }
        enableOnly(find("img_stat"), true);
    }
    UpdateBattleLog(fight);
}

void LayerBattle::UpdateFightObjectBuffDetails(const FightDatStruct::FightObjData* fighter)
{
    ::UpdateFightObjectBuffDetails(fighter);
}

void LayerBattle::UpdateBattleLog(const FightDatStruct* fight)
{
    UpdateBattleLogFun(fight, dynamic_cast<gui::ScrollView*>(find("battle_log")));
}

void LayerBattle::onClickBtn(CCObject* sender, gui::TouchEventType type)
{
    // Only the end of a touch acts, so a press, move or cancel does nothing.
    if (type != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    const std::string name = button->getName();
    DPlayerData* player = DPlayerData::GetInstance();
    if (name == "button_changemap") {
        DlgFbSelect::Show(this);
    } else if (name == "button_quick_battle") {
        const unsigned int used = playerBaseData().quickFightTimes;
        // With no quick fight used yet, only the cost is shown and the VIP table is not consulted.
        if (used == 0) {
            const std::string text = FightTableText("QUICK_FIGHT_TIP_0", {player->m_quickBattleCost});
            ShowMessage(text.c_str(), this, callfunc_selector(LayerBattle::OnConfirmQuickBattle), MBT_OKCANCEL);
            return;
        }
        const unsigned int vip = player->getCurrentVipLevel();
        const VIPSet* row = TemplateVIPSet::GetVIPSet(vip);
        if (!row) {
            CCLog("battle screen: VIP level %u has no row in the VIP table; no quick fight", vip);
            return;
        }
        // Remaining fights clamp at 0: an allowance of 5 with 3 used leaves 2, and 5 or more used
        // shows the message without a confirmation.
        const unsigned int left = row->quickBattle > used ? row->quickBattle - used : 0;
        if (left < 1) {
            ShowMessage(FightTableText("QUICK_FIGHT_TIP_2").c_str());
            return;
        }
        const std::string text = FightTableText("QUICK_FIGHT_TIP_1", {player->m_quickBattleCost, vip, left});
        ShowMessage(text.c_str(), this, callfunc_selector(LayerBattle::OnConfirmQuickBattle), MBT_OKCANCEL);
    } else if (name == "btn_tips") {
        if (player->m_winRate == 0) return;
        const std::string text = FightTableText("SD_BATTLE_WIMRATE_TIP", {player->m_winRate});
        ShowMessage(text.c_str(), this, callfunc_selector(LayerBattle::GoBossMap), MBT_OKCANCEL);
    }
}

void LayerBattle::OnConfirmQuickBattle()
{
    pgs::C2S_RequestFight request;
    request.fightType = pgs::FIGHT_BATTLE_TYPE_FBT_QUICKFIGHT;
    request.targetId = 0;
    g_SendMsg(&request);
}

void LayerBattle::GoBossMap()
{
    BattleMapNFBSelectShow(this);
}

void BattleMapNFBSelectShow(UILayerEx* owner)
{
    BattleMap::Show(owner);
}

void LayerBattle::SetChatMode(bool chat)
{
    // Chat mode disables the field, hiding it and ignoring its touches. Leaving chat enables the
    // field and shows the win-rate tip again.
    enableOnly(find("pan_fight"), !chat);
    if (!chat) ShowBattleWinRateTip();
    if (battleScreenLinks().setChatWidgetChatMode) battleScreenLinks().setChatWidgetChatMode(chat);
}

void LayerBattle::ChangeTimes()
{
    if (gui::Widget* mark = find("button_changemap:img_changetimes"))
        mark->setVisible(playerBaseData().bossChallengeTimes != 0);
}

void LayerBattle::ShowQuickFightTip()
{
    if (gui::Widget* mark = find("button_quick_battle:img_new_chat"))
        mark->setVisible(DPlayerData::GetInstance()->m_quickFightTip);
    UpdateFbBtnNew();
}

void LayerBattle::UpdateFbBtnNew()
{
    DPlayerData* p = DPlayerData::GetInstance();
    // The mark shows while either bossChallengeTimes or elitenum is nonzero.
    if (gui::Widget* mark = find("img_new_fb"))
        mark->setVisible(playerBaseData().bossChallengeTimes != 0 || p->elitenum != 0);
}

void LayerBattle::ShowToBeStrong()
{
    if (!DlgToBStronger::IsOpen()) DlgToBStronger::Show(this);
}

void LayerBattle::ShowBattleWinRateTip()
{
    if (!m_root) return;
    gui::Widget* tips = find("btn_tips");
    if (!tips) return;
    const bool on = DPlayerData::GetInstance()->m_winRate != 0;
    enableOnly(tips, on);
    // Stopped before restarting so repeated calls never stack pulses; the pulse shrinks to 0.8 and
    // back every 1.6 s.
    tips->stopAllActions();
    if (on) {
        tips->runAction(CPRepeatForever::create(
            CPSequence::create(CPScaleTo::create(0.8f, 0.8f), CPScaleTo::create(0.8f, 1), nullptr)));
    }
}

void LayerBattle::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long newValue)
{
    // Only a scene change redraws the map; every other property is ignored here.
    if (type != pgs::SYNC_PROP_TYPE_sceneId) return;
    showMap(static_cast<unsigned int>(newValue), 2.4f, 2.4f);
}
