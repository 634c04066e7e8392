/*
 * Runs the main scene: one layer that holds the HUD root, one screen layer per state and the
 * shared main bar, and switches between them. The constructor records the scene in file-level
 * globals, so sharedSceneMain and the hooks installed by init can reach it. SceneMain::scene
 * pauses the message dispatcher while the scene is built, and onEnter registers the handlers and
 * resumes it. ChangeState builds the next screen before it tears down the current one, then moves
 * the main bar onto the new layer. update drives the fight-message pump and, once a second, the
 * player tick, the floating texts, the roll messages and the experience bar.
 */
#include "Classes/scene/main/SceneMain.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "Classes/DPlayerData.h"
#include "Classes/GameDataServices.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/CPActions.h"
#include "Classes/CPSprite.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/gdefine.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/scene/battle/DlgBattleField.h"
#include "Classes/scene/battle/DlgEliteFbMap.h"
#include "Classes/scene/social/LayerArena.h"
#include "Classes/scene/items/LayerBag.h"
#include "Classes/scene/battle/LayerBattle.h"
#include "Classes/scene/items/LayerEquip.h"
#include "Classes/scene/social/LayerFaction.h"
#include "Classes/scene/social/LayerFactionList.h"
#include "Classes/scene/social/LayerPet.h"
#include "Classes/scene/battle/BattleMap.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/NewBadge.h"
#include "Classes/scene/battle/LayerSkill.h"
#include "Classes/scene/social/LayerMall.h"
#include "Classes/scene/social/LayerMallBuyCoin.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/AudioPlayer.h"
#include "Classes/utility/TextFormat.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionAnimate.h"
#include "engine/CCDirector.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// Scene-wide values kept outside the scene object, so the static accessors still answer when no
// scene exists.
struct SceneMainGlobals {
    SceneMain* scene;
    float fadeDuration;
    float tickAccumulator;
    bool loginTip;
    unsigned int syncFlags;
    unsigned int nextServerOpenDay;
};

SceneMainGlobals& sceneMainGlobals()
{
    // The fade lasts 0.25 s by default; the flags and the day count start at 0.
    static SceneMainGlobals g{nullptr, 0.25f, 0.f, false, 0u, 0u};
    return g;
}

MsgDispatcher* dispatcher()
{
    return GetMsgDispatcher();
}

// Points the framework's and the game data's hooks at the main scene; each
// asks for the live scene when it is called, so they stay valid when the
// scene goes (and answer as if there were none).
void installHooks()
{
    MainSceneHooks& h = mainSceneHooks();
    GameDataServices& g = gameDataServices();
    h.sceneMainExists = [] { return SceneMain::sharedSceneMain() != nullptr; };
    h.currentStateLayer = []() -> UILayerEx* {
        SceneMain* s = SceneMain::sharedSceneMain();
        return s ? s->GetCurrentLayer() : nullptr;
    };
    h.pushFloatInfo = [](const std::string& t) {
        if (SceneMain* s = SceneMain::sharedSceneMain()) s->pushFloatInfo(t.c_str());
    };
    h.itemImageViewClicked = [] {
        SceneMain* s = SceneMain::sharedSceneMain();
        return s ? mainscene::TouchHandler{s, toucheventselector(SceneMain::OnItemImageViewClicked)}
                 : mainscene::TouchHandler();
    };
    h.btnEquipClick = [] {
        SceneMain* s = SceneMain::sharedSceneMain();
        return s ? mainscene::TouchHandler{s, toucheventselector(SceneMain::OnBtnEquipClick)} : mainscene::TouchHandler();
    };
    h.chkEquipClick = [] {
        SceneMain* s = SceneMain::sharedSceneMain();
        return s ? mainscene::CheckHandler{s, checkboxselectedeventselector(SceneMain::OnChkEquipClick)}
                 : mainscene::CheckHandler();
    };
    g.mainSceneExists = [] { return SceneMain::sharedSceneMain() != nullptr; };
    g.updateBetterEquipState = [](bool on) {
        if (SceneMain* s = SceneMain::sharedSceneMain()) s->updateBetterEquipState(on);
    };
    g.updateBetterMercenaryEquipState = [](bool on) {
        if (SceneMain* s = SceneMain::sharedSceneMain()) s->updateBetterMercenaryEquipState(on);
    };
}

} // namespace

FloatLayer* FloatLayer::create()
{
    FloatLayer* layer = new FloatLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

SceneMain::SceneMain()
{
    // The newest scene to be built becomes the shared one.
    sceneMainGlobals().scene = this;
}

SceneMain::~SceneMain()
{
    // An older scene destroyed after a newer one was built leaves the newer pointer in place.
    if (sceneMainGlobals().scene == this) sceneMainGlobals().scene = nullptr;
    // The main bar was retained in init because it is moved between layers, so it is released
    // here.
    if (m_mainBar) m_mainBar->release();
    if (m_rollLabels) m_rollLabels->release();
    LayerMall::ClearsharedLayerMall();
}

CCScene* SceneMain::scene()
{
    // The dispatcher stays paused until onEnter has registered the handlers, so no message reaches
    // a half-built scene. A failed build resumes it right here.
    if (MsgDispatcher* d = dispatcher()) d->Pause();
    CCScene* scene = CCScene::create();
    SceneMain* layer = scene ? SceneMain::create() : nullptr;
    if (!layer) {
        CCLog("SceneMain: the main scene could not be built; messages are dispatched again");
        if (MsgDispatcher* d = dispatcher()) d->Resume();
        return nullptr;
    }
    scene->addChild(layer);
    return scene;
}

SceneMain* SceneMain::create()
{
    SceneMain* layer = new SceneMain();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

SceneMain* SceneMain::sharedSceneMain()
{
    return sceneMainGlobals().scene;
}

unsigned int SceneMain::getSyncFlags()
{
    return sceneMainGlobals().syncFlags;
}

void SceneMain::setSyncFlags(unsigned int flags)
{
    sceneMainGlobals().syncFlags = flags;
}

unsigned int SceneMain::GetNextServerOpenDay()
{
    return sceneMainGlobals().nextServerOpenDay;
}

void SceneMain::setNextServerOpenDay(unsigned int days)
{
    sceneMainGlobals().nextServerOpenDay = days;
}

void SceneMain::ShowLoginTip()
{
    sceneMainGlobals().loginTip = true;
}

bool SceneMain::GetLoginTip()
{
    return sceneMainGlobals().loginTip;
}

float SceneMain::GetFadeDuration()
{
    return sceneMainGlobals().fadeDuration;
}

void SceneMain::SetFadeDuration(float seconds)
{
    sceneMainGlobals().fadeDuration = seconds;
}

bool SceneMain::init()
{
    if (!ExVersion<CCLayer>::init()) return false;
    m_curState = MSS_NONE;
    m_curLayer = nullptr;
    // The hooks are installed before any screen is built, so the screens created below already
    // reach this scene through them.
    installHooks();
    initChat();

    // The float layer is optional. Its z-order of 100 keeps the floating texts above every screen.
    m_floatLayer = FloatLayer::create();
    if (m_floatLayer) addChild(m_floatLayer, 100);

    m_layerRoot = LayerRoot::create();
    // The scene cannot run without the HUD root, so init fails here.
    if (!m_layerRoot) {
        CCLog("SceneMain: the HUD could not be built");
        return false;
    }
    addChild(m_layerRoot, 0);

    m_mainBar = FuncAssemble::singleton()->LoadWidgetFromJsonFile("main_btn.json");
    if (m_mainBar) {
        // The bar is retained because ChangeState detaches it without cleanup and then adds it to
        // each new layer.
        m_mainBar->retain();
        m_mainBar->setZOrder(10);
        // Every button in the bar reports to OnButtonClick.
        TraverseAll(m_mainBar, BindButtons(this, static_cast<FuncAssemble::SEL_Touch>(&SceneMain::OnButtonClick), true));
        // The new-equipment and full-bag markers start hidden.
        if (gui::Widget* w = mainBarButton("img_new_equip")) w->setVisible(false);
        if (gui::Widget* w = mainBarButton("img_max_bag")) w->setVisible(false);
    } else {
        CCLog("SceneMain: the main bar layout \"main_btn.json\" is missing; the screens have no navigation");
    }

    DPlayerData::GetInstance()->updateBetterEquipState();
    DPlayerData::GetInstance()->updateBetterMercenaryEquipState();
    // m_curState was set to MSS_NONE above, so this switch passes the same-state check and shows
    // the root screen.
    ChangeState(MSS_ROOT);
    scheduleUpdate();
    g_PlayBGM("EnterCity", nullptr);
    // Marks the home button as the highlighted one.
    ShowMainBtnEffect("btn_main");
    return true;
}

void SceneMain::onEnter()
{
    ExVersion<CCLayer>::onEnter();
    if (MsgDispatcher* d = dispatcher()) {
        // Each message id is tied to one handler. Resume runs only after all of them are
        // registered, which ends the pause that scene() began.
        d->RegMsgDelegate(13, this, msgdispatch_selector(SceneMain::OnSyncPlayerStatus));
        d->RegMsgDelegate(42, this, msgdispatch_selector(SceneMain::OnRecvSyncFightData));
        d->RegMsgDelegate(69, this, msgdispatch_selector(SceneMain::OnRecvSyncInitFightData));
        d->RegMsgDelegate(49, this, msgdispatch_selector(SceneMain::OnRecvMsgFactionExit));
        d->RegMsgDelegate(44, this, msgdispatch_selector(SceneMain::OnRecvMsgCreateFaction));
        regDataSyncHandlers(d);
        d->RegMsgDelegate(68, this, msgdispatch_selector(SceneMain::OnRecvMsgChatInfo));
        d->Resume();
    }
}

void SceneMain::onExit()
{
    // The handlers are removed before the base onExit runs.
    if (MsgDispatcher* d = dispatcher()) d->UnregAllMsgDelegate(this);
    ClearHandleMap();
    ExVersion<CCLayer>::onExit();
}

void SceneMain::OnChangeDeviceOrientation(ScreenOrientation)
{
    // Resizes the scene to the visible size after the device turns.
    setContentSize(CCDirector::sharedDirector()->getVisibleSize());
}

gui::Widget* SceneMain::mainBarButton(const char* name) const
{
    if (!m_mainBar || !name) return nullptr;
    // A missing button is logged, and null is returned.
    gui::Widget* w = m_mainBar->getChildByName(name);
    if (!w) UIHelperOverlayer::logMissingWidget(m_mainBar, name);
    return w;
}

UILayerEx** SceneMain::stateSlot(int state)
{
    // Only the states from MSS_EQUIP to MSS_ELITE_BATTLE_FIELD own a slot, indexed by the state
    // value. The root and every other value give null.
    return state >= MSS_EQUIP && state <= MSS_ELITE_BATTLE_FIELD ? &m_stateLayers[state] : nullptr;
}

UILayerEx* SceneMain::GetStateLayer(int state) const
{
    // The root layer counts only while it is the current state, because it stays a child of the
    // scene while hidden.
    if (state == MSS_ROOT) return m_curState == MSS_ROOT ? m_layerRoot : nullptr;
    return state >= MSS_EQUIP && state <= MSS_ELITE_BATTLE_FIELD ? m_stateLayers[state] : nullptr;
}

UILayerEx* SceneMain::makeStateLayer(int state)
{
    switch (state) {
    case MSS_EQUIP: return LayerEquip::create();
    case MSS_BAG: return LayerBag::create();
    case MSS_BATTLE: return LayerBattle::create();
    case MSS_SKILL: return LayerSkill::create();
    case MSS_PET: return LayerPet::create();
    case MSS_FACTION: return LayerFaction::create();
    case MSS_FACTION_LIST: return LayerFactionList::create();
    case MSS_ARENA: return LayerArena::create();
    // The mall is taken from a shared instance instead of being built anew.
    case MSS_MALL: return LayerMall::sharedLayerMall();
    case MSS_MALL_BUY_COIN: return LayerMallBuyCoin::create();
    case MSS_BATTLE_FIELD: return DlgBattleField::create();
    case MSS_ELITE_BATTLE_FIELD: return DlgEliteBattleField::create();
    default: return nullptr;
    }
}

bool SceneMain::CheckStateVisit(int state)
{
    DPlayerData* p = DPlayerData::GetInstance();
    // Only the pet and arena screens have entry conditions; every other state passes.
    if (state == MSS_PET) {
        const unsigned int need = SMercenaryManager::GetMercenaryOpenLv();
        // For example, with an open level of 20, a level-19 player sees the level message and the
        // state stays as it is.
        if (p->m_PlayerData.playerFullData.playerBaseData.level >= need) return true;
        ShowMessage(safeFormat(StringTableText("GF_LEVEL_NEED"), {need}).c_str());
        return false;
    }
    if (state == MSS_ARENA) {
        // The arena needs a battle power of at least 1000.
        if (p->m_PlayerData.playerStatus.abilityData[pgs::ABILITY_TYPE_BATTLE_POWER] >= 1000u) return true;
        ShowMessage(safeFormat(StringTableText("GF_BATTLEPOWER_NEED"), {1000}).c_str());
        return false;
    }
    return true;
}

void SceneMain::ChangeState(int state)
{
    // Asking for the current state does nothing at all: no fade and no rebuild.
    if (state == m_curState) return;
    if (state < MSS_ROOT || state > MSS_ELITE_BATTLE_FIELD) {
        CCLog("SceneMain: there is no screen state %d; the screen stays as it is", state);
        return;
    }
    if (!CheckStateVisit(state)) return;

    // Build the new layer before anything is torn down, so a screen that
    // cannot be built leaves the old one in place.
    UILayerEx* next = state == MSS_ROOT ? nullptr : makeStateLayer(state);
    if (state != MSS_ROOT && !next) {
        CCLog("SceneMain: the screen of state %d could not be built; staying in state %d", state, m_curState);
        return;
    }

    // A fade length set through SetFadeDuration lasts for one switch, then goes back to 0.25 s.
    UIHelperOverlayer::CaptureAndFadeOut(sceneMainGlobals().fadeDuration);
    sceneMainGlobals().fadeDuration = 0.25f;

    // The bar is detached without cleanup, so it keeps its children and running actions for the
    // next layer.
    if (m_mainBar && m_mainBar->getParent()) m_mainBar->removeFromParentAndCleanup(false);

    // The root is hidden and stops taking touches, but it is not removed. Any other screen is
    // removed with cleanup, and its slot is emptied.
    if (m_curState == MSS_ROOT) {
        m_layerRoot->setVisible(false);
        m_layerRoot->setTouchEnabled(false);
    } else if (UILayerEx** slot = stateSlot(m_curState)) {
        *slot = nullptr;
        if (m_curLayer) m_curLayer->removeFromParentAndCleanup(true);
    }

    m_curLayer = nullptr;
    m_curState = state;

    if (state == MSS_ROOT) {
        m_layerRoot->setVisible(true);
        m_layerRoot->setTouchEnabled(true);
        m_curLayer = m_layerRoot;
    } else {
        *stateSlot(state) = next;
        m_curLayer = next;
        // A screen layer sits at z-order 0, beside the root.
        addChild(next, 0);
    }

    // m_curLayer is never null at this point: it is either the root or the layer that was just
    // built.
    if (m_mainBar) m_curLayer->addWidget(m_mainBar);

    // The markers are refreshed for the new screen. The bag marker comes from the free backpack
    // space, and the equipment markers from the player data.
    updateBagFullState(ItemManager::GetInstance()->GetBackpackSpace() == 0);
    DPlayerData::GetInstance()->updateBetterEquipState();
    DPlayerData::GetInstance()->updateBetterMercenaryEquipState();

    // The bar has just been added again, so the highlighted button's effect is restarted.
    if (!m_highlighted.empty()) {
        if (gui::Widget* button = mainBarButton(m_highlighted.c_str())) ShowMainBtnEffects(button, true, true);
    }
    m_layerRoot->ShowNewIconTips();
    CCLog("ChangeState");
}

void SceneMain::OnButtonClick(CCObject* sender, gui::TouchEventType type)
{
    // Only a finished touch counts; the begin, move and cancel events are ignored.
    if (type != gui::TOUCH_EVENT_ENDED) return;
    gui::Button* button = dynamic_cast<gui::Button*>(sender);
    if (!button) return;
    // Any tap removes the guide hand from the tapped button.
    tagged::remove(button, SceneMain::kTagGuideHand);
    const std::string name = button->getName();
    if (name == "btn_main") {
        ChangeState(MSS_ROOT);
    } else if (name == "btn_battle") {
        ChangeState(MSS_BATTLE);
        // Entering a screen clears its notice: the battle or skill badge, or the better-equipment
        // state together with the new-item marker.
        HaveBattleEvent(false);
    } else if (name == "btn_equip") {
        ChangeState(MSS_EQUIP);
        updateBetterEquipState(false);
        tagged::remove(mainBarButton("img_new_equip"), SceneMain::kTagNewMark);
    } else if (name == "btn_bag") {
        ChangeState(MSS_BAG);
        tagged::remove(mainBarButton("img_max_bag"), SceneMain::kTagNewMark);
    } else if (name == "btn_skill") {
        ChangeState(MSS_SKILL);
        HaveNewSkill(false);
    } else if (name == "btn_hire") {
        ChangeState(MSS_PET);
        tagged::remove(button, SceneMain::kTagGuideHand);
    }
    // The tapped button takes the highlight whether or not the state changed.
    ShowMainBtnEffect(button);
}

void SceneMain::HaveNewSkill(bool on)
{
    ShowWidgetNewIcon(mainBarButton("btn_skill"), on);
}

void SceneMain::HaveBattleEvent(bool on)
{
    // The battle slot is filled only while the battle screen is current, so a new event shows no
    // badge while the player is already there.
    if (on && m_stateLayers[MSS_BATTLE]) return;
    ShowWidgetNewIcon(mainBarButton("btn_battle"), on);
}

void SceneMain::ShowMainBtnEffect(gui::Widget* button)
{
    if (button) ShowMainBtnEffect(button->getName());
}

void SceneMain::ShowMainBtnEffect(const char* name)
{
    if (!name || !m_mainBar) return;
    // Tapping the highlighted button again only makes sure its effect is running. Any other button
    // takes the highlight from the old one.
    if (!m_highlighted.empty()) {
        if (m_highlighted == name) {
            if (gui::Widget* b = mainBarButton(name)) ShowMainBtnEffects(b, true, false);
            return;
        }
        if (gui::Widget* old = mainBarButton(m_highlighted.c_str())) ShowMainBtnEffects(old, false, false);
    }
    if (gui::Widget* b = mainBarButton(name)) ShowMainBtnEffects(b, true, false);
    m_highlighted = name;
}

void SceneMain::ShowMainBtnEffects(gui::Widget* button, bool on, bool restart)
{
    if (!button) return;
    gui::Widget* image = button->getChildByName("Image_BG");
    if (!image) return;
    // An existing effect is removed when the effect is turned off or restarted. An effect left in
    // place ends the call, so repeated calls do not stack effects.
    if (tagged::find(image, SceneMain::kTagEffect) && (restart || !on)) tagged::remove(image, SceneMain::kTagEffect);
    if (!on || tagged::find(image, SceneMain::kTagEffect)) return;
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("main_effect_0.plist");
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("main_effect_1.plist");
    // The frame pattern follows the button's name. For example, btn_bag gives
    // main_btn_bag_effect_%02u.png, with 20 frames at 0.1 s each.
    const std::string format = std::string("main_") + button->getName() + "_effect_%02u.png";
    CCAnimation* animation = CreateAnimationOnly(format.c_str(), nullptr, 0.1f, 20);
    CPSprite* sprite = CPSprite::create();
    if (!sprite) return;
    // Without frames the empty sprite is still added under the tag, so the button still counts as
    // highlighted.
    if (animation) {
        sprite->runAction(CCRepeatForever::create(static_cast<CCActionInterval*>(CCSequence::create(
            CCShow::create(), CCAnimate::create(animation), CCHide::create(), CCDelayTime::create(0), nullptr))));
    }
    sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
    tagged::add(image, sprite, 999, SceneMain::kTagEffect);
}

void SceneMain::ShowWidgetNewIcon(gui::Widget* widget, bool on)
{
    if (!widget) return;
    // The badge uses the same tag as the highlight effect, but it hangs on the widget itself, not
    // on its Image_BG child.
    tagged::remove(widget, SceneMain::kTagEffect);
    if (!on) return;
    CCNode* badge = makeNewBadge();
    if (!badge) return;
    // On the button's top right corner, lifted above the caption where the
    // caption reaches that high, so that the badge never covers a word.
    const CCSize w = widget->getSize();
    const CCPoint anchor = widget->getAnchorPoint();
    const CCSize b = badge->getContentSize();
    // Take a 100 by 40 button anchored at (0.5, 0.5): the badge goes at x 50 and y 20. If the
    // caption's box reaches 25 and the badge is 16 high, y rises to 25 + 8 + 2 = 35.
    float y = w.height * (1 - anchor.y);
    if (auto* button = dynamic_cast<gui::Button*>(widget)) {
        CCLabelTTF* title = button->getTitleRenderer();
        if (title && title->isVisible() && title->getString() && *title->getString())
            y = std::max(y, title->boundingBox().getMaxY() + b.height / 2 + 2);
    }
    badge->setPosition(CCPoint(w.width * (1 - anchor.x), y));
    tagged::add(widget, badge, 10, SceneMain::kTagEffect);
}

void SceneMain::pushFloatInfo(const char* t)
{
    // Null texts are dropped. The queue is shown and cleared on the next once-a-second tick.
    if (t) m_floatTexts.push_back(t);
}

void SceneMain::update(float dt)
{
    // While the display stats are shown, the once-a-second tick shows no fight message. FastTicks
    // receives the same flag and returns how many messages to show this frame.
    const bool stats = CCDirector::sharedDirector()->isDisplayStats();
    if (m_fightPump.SecondTick(dt)) {
        DPlayerData::GetInstance()->Tick();
        if (!stats) ShowFightMsg();
        updateFloatInfo();
        updateRollMsg();
    }
    for (unsigned int n = m_fightPump.FastTicks(dt, stats); n > 0; --n) ShowFightMsg();
    CCLayer::update(dt);
}

void SceneMain::ShowFightMsg()
{
    m_fightPump.ShowFightMsg();
}

void SceneMain::OnRecvSyncFightData(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    // Fight data is queued here and shown later by update, not when it arrives.
    pgs::S2C_SyncFightData fight;
    msg.GetMsg(fight);
    m_fightPump.Enqueue(fight);
}

void SceneMain::OnRecvSyncInitFightData(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_SyncInitFightData fight;
    msg.GetMsg(fight);
    // The initial fight data goes to the pump as a whole.
    m_fightPump.LoadUnderWay(fight);
}

namespace {
// Where the next floating text lands, in the float layer's space; it moves
// down with every text until the layer is empty again.
CCPoint& floatTarget()
{
    static CCPoint target(0, 0);
    return target;
}
} // namespace

void SceneMain::updateFloatInfo()
{
    if (m_floatLayer) {
        // An empty layer starts over at (320, 480) with the target at its origin, so a new burst
        // does not continue below the last one.
        if (m_floatLayer->getChildrenCount() == 0) {
            m_floatLayer->setPosition(CCPoint(320, 480));
            floatTarget() = CCPoint(0, 0);
        }
        float delay = 0;
        int nearCount = 0, farCount = 0;
        for (const std::string& line : m_floatTexts) {
            CCStaticRichText* text = CCStaticRichText::createWithString(line, "smihei", 25);
            if (!text) continue;
            text->setPosition(m_floatLayer->convertToNodeSpace(CCPoint(320, 480)));
            text->setOpacity(0);
            text->setScaleX(2.5f);
            // Each text fades in over 0.5 s, stays for 2 s, fades out and removes itself. Its
            // start is delayed by 0.1 s more than the text before it.
            text->runAction(CPSequence::create(CPDelayTime::create(delay), CPFadeIn::create(0.5f),
                                               CPDelayTime::create(2.0f), CPFadeOut::create(0.5f),
                                               CPRemoveSelf::create(true), nullptr));
            text->runAction(CPSequence::create(CPDelayTime::create(delay),
                                               CPJumpTo::create(0.5f, floatTarget(), -100, 1), nullptr));
            text->runAction(CPSequence::create(CPDelayTime::create(delay), CPScaleTo::create(0.5f, 1.3f), nullptr));
            // Deeper texts get higher z-orders: targets at 0, -40 and -80 give z-orders 0, 40 and
            // 80.
            m_floatLayer->addChild(text, static_cast<int>(-floatTarget().y));
            // Texts that land at y -480 or above count as near, and deeper ones as far. Three
            // texts on an empty layer land at 0, -40 and -80, so all three are near.
            if (floatTarget().y >= -480) ++nearCount;
            else ++farCount;
            floatTarget().y -= 40;
            delay += 0.1f;
        }
        CCArray* steps = CCArray::create();
        if (nearCount > 0 || farCount > 0) steps->addObject(CPDelayTime::create(0.5f));
        // After a half-second wait the layer rises 20 points for each near text, then 40 points
        // for each far one, taking 0.1 s per text. Three near texts raise it 60 points over 0.3 s.
        // The sequence runs only when it holds at least one move.
        if (nearCount > 0) steps->addObject(CPMoveBy::create(0.1f * nearCount, CCPoint(0, 20.f * nearCount)));
        if (farCount > 0) steps->addObject(CPMoveBy::create(0.1f * farCount, CCPoint(0, 40.f * farCount)));
        if (steps->count() > 1) m_floatLayer->runAction(CPSequence::create(steps));
    }
    // The experience bar is refreshed on every tick, whether or not there were texts.
    UpDateExp();
    m_floatTexts.clear();
}

void SceneMain::UpDateExp()
{
    const pgs::SPlayerBaseData& b = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData;
    // The row for the player's race and level gives the experience that level needs.
    const auto* row = TemplateData::Instance()->GetLevelData(b.race, b.level);
    if (!row || !m_mainBar) return;
    gui::LoadingBar* bar = dynamic_cast<gui::LoadingBar*>(m_mainBar->getChildByName("exp_bar"));
    if (!bar) return;
    // A level that needs no experience shows an empty bar; a ratio past
    // what the bar's int holds stops there.
    const float ratio = std::min(SafeRatio(static_cast<double>(b.exp), row->needExpPoints), 1.0e6f);
    // For example, 250 of 1000 experience gives a ratio of 0.25, and the bar is set to 25 percent.
    bar->setPercent(static_cast<int>(ratio * 100));
    // The previous glint is removed first, so repeated calls leave only one glint.
    tagged::remove(bar, -9527);
    if (CPSprite* glint = CreateAnimation("e_main_bar_%02u.png", "e_mainben.plist", 0.1f, 10)) {
        const float width = bar->getSize().width;
        glint->setAnchorPoint(CCPoint(0.5f, 0.5f));
        // The glint is placed at the end of the fill, measured from the bar's center and moved 3
        // points left. On a 400-wide bar at 0.25 it lands at 100 - 200 - 3 = -103.
        glint->setPositionX(static_cast<float>(static_cast<int>(ratio * width)) - width * 0.5f - 3);
        glint->setScale(2.0f);
        tagged::add(bar, glint, 999, -9527);
    }
}

bool SceneMain::LoadNewWidgetByScreenOrientation(gui::Widget*& widget, const char* name)
{
    // Without an overlayer the orientation counts as SCREENT_INIT. That matches neither case
    // below, so nothing loads.
    const ScreenOrientation o = UIHelperOverlayer::sharedOverlayer()
                                    ? UIHelperOverlayer::sharedOverlayer()->GetCurDeviceOrientation()
                                    : SCREENT_INIT;
    std::string file;
    // A portrait device loads the .json layout, and a landscape device loads the _H.json one.
    if (o == SCREEN_PORTRAITOP || o == SCREEN_PORTRAIDOWN) file = std::string(name) + ".json";
    else if (o == SCREEN_TWITTERLATORLEFT || o == SCREEN_TWITTERLATORRIGHT) file = std::string(name) + "_H.json";
    gui::Widget* old = widget;
    gui::Widget* loaded = file.empty() ? nullptr : FuncAssemble::singleton()->LoadWidgetFromJsonFile(file.c_str());
    // Returns false when the loader gives back the widget already held. A failed load with no
    // widget held also returns false, since both pointers are null. A failed load while a widget
    // is held sets the reference to null and returns true.
    if (loaded == old) return false;
    widget = loaded;
    // The replaced widget is only tagged for release here; this function does not free it.
    if (old && loaded) old->setTag(FuncAssemble::kTagToRelease);
    if (loaded) loaded->setPosition(CCPoint(0, 0));
    return true;
}
