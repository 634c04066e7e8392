/*
 * Builds and drives the arena screen. OnChangeDeviceOrientation loads the "pvp" layout, binds its
 * buttons to OnButtonClick and asks the server for the rank list. OnRecvMsgArenaRankPlayer then
 * redraws the player's own standing from DPlayerData and rebuilds the opponent list, one cloned
 * "pvp_item" row per opponent, filled by fillRow. Each row's head and attack button carry the
 * opponent's role id as a CCUint64 user object, which OnClickHead and OnClickChallenge read back.
 * Message handlers are registered only between onEnter and onExit, and rich texts are kept under
 * tags so a redraw reuses or replaces them instead of stacking new ones.
 */
#include "Classes/scene/social/LayerArena.h"

#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/PlayerAndSceneTables.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/scene/social/DlgArenaRank.h"
#include "Classes/scene/social/DlgHonorExchange.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/social/MercenaryArenaHelpers.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// Font and size of every rich text this screen makes.
const char* const kRichFont = "arial";
const unsigned int kRichSize = 24;

// Casts a LayerArena member to the engine's generic touch selector, so buttons, heads and attack
// buttons all register handlers the same way.
FuncAssemble::SEL_Touch touch(void (LayerArena::*fn)(CCObject*, gui::TouchEventType))
{
    return static_cast<FuncAssemble::SEL_Touch>(fn);
}

// The rich text of that tag under the parent; made (empty, anchored at its
// corner, above the layout) when there is none.
CCStaticRichText* richText(gui::Widget* parent, int tag, const CCPoint& position, bool fresh)
{
    if (!parent) return nullptr;
    // With fresh false, an existing text under the tag is returned as it is and the position
    // argument is ignored. With fresh true, any old node of that tag is removed first, so a new
    // text is always made in its place.
    if (!fresh) {
        if (CCStaticRichText* text = dynamic_cast<CCStaticRichText*>(tagged::find(parent, tag))) return text;
    } else {
        tagged::remove(parent, tag);
    }
    CCStaticRichText* text = CCStaticRichText::createWithString("", kRichFont, kRichSize);
    // A failed creation returns null; every caller checks the result before using it.
    if (!text) return nullptr;
    text->setAnchorPoint(CCPoint(0, 0));
    text->setPosition(position);
    // Z order 999 keeps the text above the widgets of the layout.
    tagged::add(parent, text, 999, tag);
    return text;
}

// The head picture of an index on an image, scaled 1.35.
void showHead(gui::Widget* image, uint32_t index)
{
    if (!image) return;
    // Both child widgets and plain nodes are cleared so a previous head sprite does not stay under
    // the new one on a redraw.
    image->removeAllChildren();
    image->removeAllNodes();
    image->setVisible(true);
    // If the sprite cannot be made, the image is left visible and empty.
    if (CPSprite* head = CPSprite::createWithSpriteFrameName(petarena::heroHeadImage(index))) {
        const CCSize size = image->getSize();
        head->setPosition(CCPoint(size.width / 2, size.height / 2));
        head->setScale(1.35f);
        image->addNode(head);
    }
}

} // namespace

LayerArena* LayerArena::create()
{
    LayerArena* layer = new LayerArena();
    // A failed init deletes the layer and returns null; a successful one hands it to the
    // autorelease pool.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerArena::init()
{
    if (!UILayerEx::init()) return false;
    setInitialized();
    // The layout is only loaded by OnChangeDeviceOrientation; until then m_root is null and the
    // rank handler returns early.
    m_root = nullptr;
    return true;
}

void LayerArena::update(float dt)
{
    UILayerEx::update(dt);
}

void LayerArena::onEnter()
{
    UILayerEx::onEnter();
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        // Message 70 carries the rank list and 73 the challenge answer, as the two handlers decode
        // them.
        d->RegMsgDelegate(70, this, msgdispatch_selector(LayerArena::OnRecvMsgArenaRankPlayer));
        d->RegMsgDelegate(73, this, msgdispatch_selector(LayerArena::OnRecvMsgArenaChallenge));
    }
}

void LayerArena::onExit()
{
    // Unregistered before the base exit so no server answer reaches the layer once it is off
    // stage.
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UILayerEx::onExit();
}

gui::Widget* LayerArena::find(const char* path) const
{
    return petarena::find(m_root, path);
}

void LayerArena::OnChangeDeviceOrientation(ScreenOrientation)
{
    gui::Widget* layout = m_root;
    // The loader fills layout for the current orientation; on failure or a null result the old
    // root stays in place and nothing is sent.
    if (!SceneMain::LoadNewWidgetByScreenOrientation(layout, "pvp") || !layout) return;
    // The old root is detached before the new one is added, so only one layout is on screen.
    if (m_root) m_root->removeFromParentAndCleanup(false);
    m_root = layout;
    addWidget(m_root);
    UIHelperOverlayer::TraverseRestore(m_root);
    const FuncAssemble::SEL_Touch handler = touch(&LayerArena::OnButtonClick);
    // Every button found under the root and the root itself share OnButtonClick; touches from
    // anything that is not a Button are ignored there.
    TraverseAll(m_root, BindButtons(this, handler, true));
    FuncAssemble::singleton()->RegTouchEvent(m_root, this, handler);
    // A freshly loaded layout has no rows, so each load asks for the rank list again.
    pgs::C2S_ArenaRefreshRankPlayer refresh;
    g_SendMsg(&refresh);
}

void LayerArena::OnButtonClick(CCObject* sender, gui::TouchEventType event)
{
    // Only the end of a touch acts.
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Button* button = dynamic_cast<gui::Button*>(sender);
    if (!button) return;
    const std::string name = button->getName();
    if (name == "Button_60_0") {
        if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->ChangeState(MSS_ROOT);
    } else if (name == "btn_refresh") {
        pgs::C2S_ArenaRefreshRankPlayer refresh;
        g_SendMsg(&refresh);
    } else if (name == "btn_buy") {
        // Buying asks for confirmation first; kBuyTimesPrice only fills the text, and OK sends the
        // request through ConfirmBuyChallengeTimes, leaving the outcome to the server.
        ShowMessage(petarena::format("SD02_ARENA_BUY_CHALLENGE_TIMES", kBuyTimesPrice).c_str(), this,
                    static_cast<SEL_CallFunc>(&LayerArena::ConfirmBuyChallengeTimes), MBT_OKCANCEL);
    } else if (name == "btn_rank") {
        DlgArenaRank::Show(this);
    } else if (name == "btn_rank_0") {
        DlgHonorExchange::Show(this);
    }
}

void LayerArena::ConfirmBuyChallengeTimes()
{
    pgs::C2S_ArenaBuyChallengeTimes buy;
    g_SendMsg(&buy);
}

void LayerArena::OnRecvMsgArenaRankPlayer(MsgData& msg)
{
    pgs::S2C_ArenaRankPlayer rank;
    msg.GetMsg(rank);
    // The message is decoded even when no layout is loaded and then dropped.
    if (!m_root) return;
    DPlayerData* player = DPlayerData::GetInstance();
    const pgs::SPlayerBaseData& b = player->m_PlayerData.playerFullData.playerBaseData;
    const uint32_t power = player->m_PlayerData.playerStatus.abilityData[pgs::ABILITY_TYPE_BATTLE_POWER];

    gui::Widget* info = find("pnl_info");
    CCStaticRichText* infoText = richText(info, kTagInfoText, CCPoint(0, 0), false);
    CCStaticRichText* rewardText = nullptr;
    if (info) {
        // The reward text is looked up on its own so that one made here starts hidden until a
        // ranked answer fills it.
        rewardText = dynamic_cast<CCStaticRichText*>(tagged::find(info, kTagRewardText));
        if (!rewardText) {
            rewardText = richText(info, kTagRewardText, CCPoint(0, 60), false);
            if (rewardText) rewardText->setVisible(false);
        }
    }

    // The fighting mercenary's battle power; none without one.
    const std::vector<pgs::SMercenaryData>& list = player->m_PlayerData.mercenaryList.mercenaries;
    const int index = DPlayerData::GetActiveMercenaryIndex();
    // A negative or out-of-range index, meaning no fighting mercenary, gives 0.
    const uint32_t mercenaryPower = index >= 0 && static_cast<size_t>(index) < list.size()
                                        ? list[static_cast<size_t>(index)].statusData.abilityData[pgs::ABILITY_TYPE_BATTLE_POWER]
                                        : 0;

    if (!rank.isRanked()) {
        if (infoText)
            infoText->setString(
                petarena::format("SD02_ARENA_MY_INFO_NO_RANK", b.level, b.name.c_str(), power, mercenaryPower));
        if (rewardText) rewardText->setVisible(false);
    } else {
        if (infoText)
            infoText->setString(petarena::format("SD02_ARENA_MY_INFO", b.level, b.name.c_str(), rank.myRank + 1, power,
                                                 mercenaryPower));
        if (const AreanAward* award = SAreanAwardConfig::GetConfig(rank.myRank + 1)) {
            if (rewardText) {
                rewardText->setString(award->tip.c_str());
                rewardText->setVisible(true);
            }
        }
    }
    petarena::setText(find("lbl_times"), petarena::format("SD02_ARENA_REMAIN_CHALLENGE_TIMES", b.arenaChallengeTimes));
    // Head index is sex + race * 2, e.g. race 1 and sex 1 give 3.
    showHead(find("img_player"), b.sex + b.race * 2);

    gui::ListView* rows = dynamic_cast<gui::ListView*>(find("pvp_list"));
    if (!rows) return;
    while (rows->getItems() && rows->getItems()->count() > 0) rows->removeLastItem();
    gui::Widget* model = nullptr;
    // The row model is loaded once per answer and cloned per opponent; a failed clone skips only
    // that opponent.
    SceneMain::LoadNewWidgetByScreenOrientation(model, "pvp_item");
    if (!model) {
        CCLog("LayerArena: the row layout \"pvp_item\" cannot be loaded; the opponents are not listed");
        return;
    }
    for (const pgs::SRankPlayerInfo& opponent : rank.opponents) {
        gui::Widget* row = model->clone();
        if (!row) continue;
        fillRow(row, opponent);
        rows->pushBackCustomItem(row);
    }
}

void LayerArena::fillRow(gui::Widget* row, const pgs::SRankPlayerInfo& player)
{
    // All three medal images are hidden on every row.
    for (const char* medal : {"img_mingci", "Image_yin", "Image_tong"})
        if (gui::Widget* w = petarena::find(row, medal)) w->setVisible(false);
    gui::Widget* panel = petarena::find(row, "pnl_info1");
    // fresh true replaces the texts on each fill; opponents' ranks come already one-based from
    // shownRank, unlike the player's own.
    if (CCStaticRichText* text = richText(panel, kTagInfoText, CCPoint(0, 0), true))
        text->setString(petarena::format("SD02_ARENA_MY_INFO", player.level, player.name.c_str(), player.shownRank(),
                                         player.battlePower, player.mercenaryBattlePower));
    if (const AreanAward* award = SAreanAwardConfig::GetConfig(player.shownRank())) {
        if (CCStaticRichText* text = richText(panel, kTagRewardText, CCPoint(55, 60), true))
            text->setString(award->tip.c_str());
    }
    if (gui::Widget* icon = petarena::find(row, "img_icon")) {
        showHead(icon, player.shownHeadIndex());
        // The role id stored on the head is read back by OnClickHead.
        icon->setUserObject(CCUint64::create(player.roleId));
        icon->setTouchEnabled(true);
        FuncAssemble::singleton()->RegTouchEvent(icon, this, touch(&LayerArena::OnClickHead));
    }
    // Template id 0 means no mercenary, leaving img_merc as the layout has it.
    if (player.mercenaryTemplateId != 0) {
        if (gui::Widget* merc = petarena::find(row, "img_merc")) {
            // Any earlier frame is removed by tag before the new one is added.
            tagged::remove(merc, petarena::kTagMercenaryFrame);
            if (CPSprite* frame = petarena::framedMercenary(player.mercenaryTemplateId, 0.5f, 1.25f)) {
                const CCSize size = merc->getSize();
                frame->setPosition(CCPoint(size.width / 2, size.height / 2));
                tagged::add(merc, frame, 1, petarena::kTagMercenaryFrame);
            }
            merc->setVisible(true);
        }
    }
    if (gui::Widget* attack = petarena::find(row, "btn_attack")) {
        attack->setVisible(true);
        attack->setEnabled(true);
        // The role id stored on the button is the opponent OnClickChallenge sends.
        attack->setUserObject(CCUint64::create(player.roleId));
        FuncAssemble::singleton()->RegTouchEvent(attack, this, touch(&LayerArena::OnClickChallenge));
    }
}

void LayerArena::OnClickHead(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* head = dynamic_cast<gui::Widget*>(sender);
    CCUint64* id = head ? dynamic_cast<CCUint64*>(head->getUserObject()) : nullptr;
    if (id) petarena::ShowPlayerView(this, id->getValue());
}

void LayerArena::OnClickChallenge(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    CCUint64* id = button ? dynamic_cast<CCUint64*>(button->getUserObject()) : nullptr;
    // Without an id on the sender nothing is sent.
    if (!id) return;
    pgs::C2S_ArenaChallenge challenge;
    challenge.roleId = id->getValue();
    g_SendMsg(&challenge);
}

void LayerArena::OnRecvMsgArenaChallenge(MsgData& msg)
{
    pgs::S2C_ArenaChallenge answer;
    msg.GetMsg(answer);
    // Having no challenges left offers the same purchase as the buy button.
    if (answer.result == pgs::S2C_ArenaChallenge::kNoChallengesLeft) {
        ShowMessage(petarena::format("SD02_ARENA_NO_CHALLENGE_TIMES", kBuyTimesPrice).c_str(), this,
                    static_cast<SEL_CallFunc>(&LayerArena::ConfirmBuyChallengeTimes), MBT_OKCANCEL);
    } else if (answer.result == pgs::S2C_ArenaChallenge::kAccepted) {
        // The switch takes this screen off the stage; only the scene and
        // the HUD are used after it.
        SceneMain* scene = SceneMain::sharedSceneMain();
        if (!scene) return;
        scene->ChangeState(MSS_BATTLE);
        LayerRoot* hud = scene->GetLayerRoot();
        // After the state change the HUD's "lbl_state" is enabled and shows the next-challenge
        // text from the answer; results other than these two are ignored.
        gui::Widget* state = hud ? petarena::find(hud->GetLayout(), "lbl_state") : nullptr;
        if (state) {
            state->setEnabled(true);
            petarena::setText(state, petarena::format("SD02_ARENA_NOTIFY_NEXT_CHALLENGE", answer.text.c_str()));
        }
    }
}

void LayerArena::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long newValue)
{
    // Only changes to the challenge times redraw anything; the new value is narrowed to unsigned
    // int for the format.
    if (type != pgs::SYNC_PROP_TYPE_arenaChallengeTimes) return;
    petarena::setText(find("lbl_times"),
                      petarena::format("SD02_ARENA_REMAIN_CHALLENGE_TIMES", static_cast<unsigned int>(newValue)));
}
