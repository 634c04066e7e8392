/*
 * Implements two full-screen team fight views on a shared base layer. The base loads a layout,
 * takes over the fighter bars of its named panels, and binds those panels to the fight the main
 * scene's fight pump holds for its view type. Raw server JSON messages come in through the link's
 * delegate and go to HandleJsonMsg, while the shared fight drawing calls FightBegin,
 * UpdateFightInnerFrame and UpdateBattleLog on the attached view. Setup runs in initField,
 * subscription and attachment in onEnter, and onExit undoes them. Subclasses supply the panel
 * binding, and the battleground adds a countdown clock and camp points.
 */
#include "Classes/scene/battle/DlgBattleField.h"

#include <cstdio>

#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/scene/WidgetShown.h"
#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/scene/battle/FightDrawing.h"
#include "Classes/scene/battle/LayerBattle.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// Writes to either label type; any other widget, or null, is left unchanged.
void setText(gui::Widget* w, const char* text)
{
    if (gui::Label* l = dynamic_cast<gui::Label*>(w)) l->setText(text);
    else if (gui::LabelBMFont* b = dynamic_cast<gui::LabelBMFont*>(w)) b->setText(text);
}

// An integer member of a notice; absent or not an integer reads as 0.
int noticeInt(const rapidjson::Value& data, const char* key)
{
    if (!data.IsObject()) return 0;
    auto it = data.FindMember(key);
    if (it == data.MemberEnd()) return 0;
    // Only a present member of another type is logged; an absent key returns 0 silently.
    if (it->value.IsInt()) return it->value.GetInt();
    CCLog("battleground: \"%s\" of the notice is not an integer; read as 0", key);
    return 0;
}

// On failure the object is deleted and null is returned. On success it is autoreleased, so it
// lives past this frame only if something retains it.
template <class T>
T* createView()
{
    T* view = new T();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

} // namespace

// ---- Shared ------------------------------------------------------------------------------

FightFieldLayer::FightFieldLayer(int viewType, const char* layoutFile, const char* const* panels, size_t panelCount,
                                 size_t ownPanels, int chatMode)
    : m_viewType(viewType), m_layoutFile(layoutFile), m_panelNames(panels), m_panelCount(panelCount),
      m_ownPanels(ownPanels), m_chatMode(chatMode)
{
}

FightFieldLayer::~FightFieldLayer()
{
    // Only the hit animation is released here; the panels, the root and the subscriptions are
    // undone in onExit.
    if (m_hitAnimation) m_hitAnimation->release();
}

gui::Widget* FightFieldLayer::find(const char* path) const
{
    return m_root ? UIHelperOverlayer::seekWidgetByName(m_root, path).get() : nullptr;
}

bool FightFieldLayer::initField()
{
    if (!UILayerEx::init()) return false;
    m_root = FuncAssemble::singleton()->LoadWidgetFromJsonFile(m_layoutFile);
    // A missing layout fails the whole init, and everything below assumes m_root exists.
    if (!m_root) {
        CCLog("fight view: the layout \"%s\" could not be loaded", m_layoutFile);
        return false;
    }
    m_root->setPosition(CCPoint(0, 0));
    addWidget(m_root);
    UIHelperOverlayer::TraverseRestore(m_root);
    // Retained because every inner-frame update reuses it until the destructor runs.
    m_hitAnimation = CreateFightHitAnimation();
    if (m_hitAnimation) m_hitAnimation->retain();
    // The first m_ownPanels indices count as the player's side; e.g. 3 of 6 panels for the
    // battleground and 6 of 7 for the elite view.
    for (size_t i = 0; i < m_panelCount; ++i) TakeOverFightBars(find(m_panelNames[i]), i < m_ownPanels, false);
    // Draws the fight already under way for this view type at once, rather than waiting for the
    // next fight message.
    if (SceneMain* scene = SceneMain::sharedSceneMain()) FightBegin(&scene->GetFightPump().fight(m_viewType));
    // The chat hook is optional; when it is set, this layer hosts the lent chat panel in
    // m_chatMode.
    if (battleScreenLinks().setChatWidgetFather) battleScreenLinks().setChatWidgetFather(this, m_chatMode);
    SetChatMode(false);
    return true;
}

void FightFieldLayer::onEnter()
{
    // Subscribes to the raw JSON message before attaching as the fight view.
    if (MsgDispatcher* d = ServerLink::instance())
        d->RegMsgDelegate(pgs::S2C_JsonMsg::kMsgId, this, msgdispatch_selector(FightFieldLayer::OnRecvMsgJsonMsg));
    AttachFightView(m_viewType, this);
    UILayerEx::onEnter();
}

void FightFieldLayer::onExit()
{
    // Detached first, so no fight update reaches the view while its panels and root are being
    // cleared.
    DetachFightView(m_viewType, this);
    m_panels.release();
    ClearFightView(m_root, m_panelNames, m_panelCount);
    if (m_root) m_root->removeFromParentAndCleanup(true);
    ClearHandleMap();
    if (MsgDispatcher* d = ServerLink::instance()) d->UnregAllMsgDelegate(this);
    // Hands the lent chat panel back by giving the hook a null host.
    if (battleScreenLinks().setChatWidgetFather) battleScreenLinks().setChatWidgetFather(nullptr, 0);
    UILayerEx::onExit();
}

void FightFieldLayer::OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    HandleJsonMsg(json);
}

FightDatStruct::FightObjData* FightFieldLayer::fighterOf(FightDatStruct* fight, const pgs::SFightObjData& entry)
{
    // A missing fighter gets a new entry with only objId set, so every panel entry yields a
    // non-null fighter pointer.
    auto it = fight->fighters.find(entry.objId);
    if (it == fight->fighters.end()) {
        FightDatStruct::FightObjData empty;
        empty.objId = entry.objId;
        it = fight->fighters.emplace(entry.objId, std::move(empty)).first;
    }
    return &it->second;
}

void FightFieldLayer::InitFightObjectDetails(gui::Widget* root, const char* name, FightDatStruct::FightObjData* fighter)
{
    InitFightObjectDetailsFun(root, FindFightPanel(root, name), fighter, false, m_panels);
}

void FightFieldLayer::FightBegin(FightDatStruct* fight)
{
    if (!fight || !m_root) return;
    // Uses the message currently being replayed if there is one, otherwise the fight's starting
    // message.
    const pgs::S2C_SyncFightData& msg = fight->curMsg ? *fight->curMsg : fight->fightMsg;
    // With no own-side entries nothing is bound, and the previous bindings stay in place.
    if (msg.ownSide.empty()) return;
    // Old bindings are dropped before the subclass binds the panels again.
    m_panels.release();
    bindPanels(fight, msg);
    UpdateBattleLog(fight);
}

void FightFieldLayer::UpdateFightInnerFrame(const FightDatStruct* fight, const FightDatStruct::InnerFrameData* step)
{
    if (!m_root || !fight) return;
    UpdateFightInnerFrameFun(kFightNodeTag, FindRoundLabel(m_root), m_hitAnimation, fight, step);
    UpdateBattleLog(fight);
}

void FightFieldLayer::UpdateFightObjectBuffDetails(const FightDatStruct::FightObjData* fighter)
{
    ::UpdateFightObjectBuffDetails(fighter);
}

void FightFieldLayer::UpdateBattleLog(const FightDatStruct* fight)
{
    UpdateBattleLogFun(fight, dynamic_cast<gui::ScrollView*>(find("battle_log")));
}

void FightFieldLayer::SetChatMode(bool chat)
{
    showTouchable(find("pan_fight"), !chat);
    if (battleScreenLinks().setChatWidgetChatMode) battleScreenLinks().setChatWidgetChatMode(chat);
}

// ---- Battleground ---------------------------------------------------------------------------

const char* const DlgBattleField::batPanelName[6] = {"pnl_self1",  "pnl_self2",  "pnl_self3",
                                                     "pnl_enemy1", "pnl_enemy2", "pnl_enemy3"};

// View type 1, six panels of which the first three are own, chat host mode 12.
DlgBattleField::DlgBattleField() : FightFieldLayer(1, "battleground_battle.json", batPanelName, 6, 3, 12) {}

DlgBattleField* DlgBattleField::create()
{
    return createView<DlgBattleField>();
}

bool DlgBattleField::init()
{
    if (!initField()) return false;
    showTouchable(find("txt_time"), false);
    const FuncAssemble::SEL_Touch handler = static_cast<FuncAssemble::SEL_Touch>(&DlgBattleField::Onbtn_click);
    // Every button under the root gets Onbtn_click, which does nothing.
    TraverseAll(m_root, BindButtons(this, handler, true));
    pgs::C2S_JsonMsg ask;
    // The reply arrives as a bfopen_bat notice carrying the time and the points.
    ask.json = "{\"ptype\":\"bfopen_bat\"}";
    g_SendMsg(&ask);
    return true;
}

void DlgBattleField::onEnter()
{
    FightFieldLayer::onEnter();
    // JSON handlers are registered after the base onEnter has subscribed to the raw message that
    // feeds them.
    RegJsonMsgHander("bfopen_bat", this, jsonmsg_selector(DlgBattleField::JsonHandle_bfopen_bat));
    RegJsonMsgHander("bfpoint_up", this, jsonmsg_selector(DlgBattleField::JsonHandle_bf_point));
    scheduleUpdate();
}

void DlgBattleField::onExit()
{
    unscheduleUpdate();
    FightFieldLayer::onExit();
}

void DlgBattleField::bindPanels(FightDatStruct* fight, const pgs::S2C_SyncFightData& msg)
{
    for (size_t i = 0; i < 3; ++i) {
        // Panels 0 to 2 take own-side entries and 3 to 5 the enemy entry at the same index; a side
        // with fewer than three entries leaves null for its remaining panels.
        InitFightObjectDetails(m_root, batPanelName[i], i < msg.ownSide.size() ? fighterOf(fight, msg.ownSide[i]) : nullptr);
        InitFightObjectDetails(m_root, batPanelName[3 + i],
                               i < msg.enemySide.size() ? fighterOf(fight, msg.enemySide[i]) : nullptr);
    }
}

void DlgBattleField::JsonHandle_bfopen_bat(const rapidjson::Value& data)
{
    const int time = noticeInt(data, "time");
    if (time < 0) CCLog("battleground: a remaining time of %d seconds is taken as none", time);
    // Negative and zero times both stop the clock; e.g. -5 is logged and becomes 0.
    m_timeLeft = time > 0 ? time : 0;
    // Cleared so a leftover fraction from an earlier run does not cut the first second short.
    m_tickAccumulator = 0;
    showTouchable(find("txt_time"), true);
    // The opening notice also carries both camps' points.
    JsonHandle_bf_point(data);
}

void DlgBattleField::JsonHandle_bf_point(const rapidjson::Value& data)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", noticeInt(data, "unpoint"));
    setText(find("blal_lab_allianceintegral"), text);
    std::snprintf(text, sizeof text, "%d", noticeInt(data, "hdpoint"));
    setText(find("blab_tribeintegral"), text);
}

void DlgBattleField::update(float dt)
{
    // A time of 0 means no clock runs, so the update returns at once.
    if (m_timeLeft <= 0) return;
    // The fraction over a second is kept, so the clock does not fall
    // behind by a frame's worth every second.
    m_tickAccumulator += dt;
    // A tick fires only once more than one second has built up; at 60 frames a second that is
    // about every sixtieth frame.
    if (m_tickAccumulator <= 1.0f) return;
    m_tickAccumulator -= 1.0f;
    --m_timeLeft;
    char text[32];
    const unsigned int left = static_cast<unsigned int>(m_timeLeft);
    // Hours, minutes and seconds; e.g. 3725 seconds shows 01:02:05.
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", left / 3600, left / 60 % 60, left % 60);
    setText(find("txt_time"), text);
    if (m_timeLeft == 0) {
        // The switch destroys this layer; keep it alive to the frame's end.
        retain();
        autorelease();
        if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->ChangeState(MSS_ROOT);
    }
}

void DlgBattleField::Onbtn_click(CCObject*, gui::TouchEventType) {}

// ---- Elite team ------------------------------------------------------------------------------

const char* const DlgEliteBattleField::batPanelName[7] = {"pnl_hire_0", "pnl_hire_1", "pnl_hire_2", "pnl_hire_3",
                                                          "pnl_hire_4", "pnl_hire_5", "pnl_enemy1"};

// View type 2, seven panels of which the first six are own, chat host mode 13.
DlgEliteBattleField::DlgEliteBattleField() : FightFieldLayer(2, "team_battle.json", batPanelName, 7, 6, 13) {}

DlgEliteBattleField* DlgEliteBattleField::create()
{
    return createView<DlgEliteBattleField>();
}

bool DlgEliteBattleField::init()
{
    // No JSON handlers or clock are set up; only the shared field setup runs.
    m_returnToBattle = false;
    return initField();
}

void DlgEliteBattleField::bindPanels(FightDatStruct* fight, const pgs::S2C_SyncFightData& msg)
{
    for (size_t i = 0; i < 6; ++i)
        InitFightObjectDetails(m_root, batPanelName[i], i < msg.ownSide.size() ? fighterOf(fight, msg.ownSide[i]) : nullptr);
    // Only the first enemy entry is bound, to the last panel.
    InitFightObjectDetails(m_root, batPanelName[6], msg.enemySide.empty() ? nullptr : fighterOf(fight, msg.enemySide[0]));
}

void DlgEliteBattleField::UpdateBattleLog(const FightDatStruct* fight)
{
    FightFieldLayer::UpdateBattleLog(fight);
    if (!fight) return;
    // The flag is set while a result is being replayed. The switch itself waits for a later log
    // update with no current message and waitSeconds at 0.
    if (fight->curMsg && static_cast<int32_t>(fight->curMsg->fightResult.resultCode) > 200) m_returnToBattle = true;
    if (!fight->curMsg && m_returnToBattle && fight->waitSeconds == 0) {
        // Cleared before the switch, so another log update cannot trigger it twice.
        m_returnToBattle = false;
        // The switch destroys this layer; keep it alive to the frame's end.
        retain();
        autorelease();
        if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->ChangeState(MSS_BATTLE);
    }
}

void DlgEliteBattleField::SetMapName(const char* name)
{
    // A null name leaves the label unchanged.
    if (name) setText(find("lbl_map"), name);
}
