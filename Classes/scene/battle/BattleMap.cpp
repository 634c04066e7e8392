/*
 * Builds the map popup from the scene table, and the popup of a map's drops. BattleMap::init
 * clones one entry layout per scene, tags each entry with its scene id and binds its buttons. The
 * handlers read that tag back through entrySceneOf and send fight, sweep, change-map or buy
 * requests. The last three wait for a confirmation box, whose callback reads the scene id kept in
 * a member. BattleMap_ItemsPanel sends its drop-list request in init, receives the reply over the
 * JSON channel once onEnter has mapped it, and lays the drop levels' items out in rows of four.
 */
#include "Classes/scene/battle/BattleMap.h"

#include <algorithm>

#include "Classes/TemplateData.h"
#include "Classes/TemplateData/PlayerAndSceneTables.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/scene/WidgetShown.h"
#include "Classes/scene/battle/BattelStatistics.h"
#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/scene/battle/LayerBattle.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// Scene ids count maps from this base: map n has the id base + n.
const int64_t kSceneBase = 1000000;

// The map entry a button of the list sits on, by its tag (the scene id).
unsigned int entrySceneOf(CCObject* sender)
{
    // The tag is read from the button's parent, which is the entry widget that init tags with the
    // scene id. A sender that is no widget, or has no widget parent, gives 0.
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    gui::Widget* entry = button ? dynamic_cast<gui::Widget*>(button->getParent()) : nullptr;
    return entry ? static_cast<unsigned int>(entry->getTag()) : 0;
}

// Null widgets, such as a button missing from a layout, are skipped, so init can bind optional
// parts without checking them.
void bindTouch(gui::Widget* w, CCObject* target, FuncAssemble::SEL_Touch fn)
{
    if (w) FuncAssemble::singleton()->RegTouchEvent(w, target, fn);
}

} // namespace

// --- The map ---------------------------------------------------------------------------------

BattleMap* BattleMap::Show(UILayerEx* owner)
{
    return battleui::showDialog<BattleMap>(owner);
}

bool BattleMap::init()
{
    // The root must load before any lookup below. A failure leaves the dialog unopened, and
    // showDialog deletes it.
    if (!UIPopupLayer::init() || !initRootWidget("map.json", false)) return false;
    // Nothing is picked or swept yet; the confirmation callbacks read these members later.
    m_sweepSceneId = 0;
    m_selectedSceneId = 0;
    // The model is only a template: each scene gets a clone, and the model itself is never added
    // to the list.
    gui::Widget* model = FuncAssemble::singleton()->LoadWidgetFromJsonFile("map_item.json");
    if (!model) {
        CCLog("battle map: the entry layout \"map_item.json\" cannot be loaded; the map cannot open");
        return false;
    }
    // Tinting an entry tints its background only.
    CCObject* object = nullptr;
    CCARRAY_FOREACH(model->getChildren(), object)
    {
        if (CCRGBAProtocol* node = dynamic_cast<CCRGBAProtocol*>(object)) node->setCascadeColorEnabled(false);
    }

    const pgs::SPlayerBaseData& b = playerBaseData();
    // The number of boss challenges left. OnPropUpdate keeps this label current while the map is
    // open.
    battleui::setText(seekWidgetByName("lbl_left").get(), battleui::format("%u", b.bossChallengeTimes));
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("map_list").get());
    if (list) list->setItemsMargin(5);
    if (gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(seekWidgetByName("CBox_Opensweepboss").get())) {
        box->setSelectedState(false);
        // The box starts cleared, which matches the entries' default of boss buttons shown and
        // sweep buttons hidden.
        bindTouch(box, this, static_cast<FuncAssemble::SEL_Touch>(&BattleMap::OnOpenSweepbossCheckClick));
    }

    // The table is a std::map, so entries come out in ascending scene id and the list follows that
    // order.
    const std::map<unsigned int, SceneData>& scenes = TemplateScene::GetSceneMap();
    size_t unlocked = 0;
    for (const auto& entry : scenes) {
        const unsigned int id = entry.first;
        const SceneData& scene = entry.second;
        gui::Widget* item = model->clone();
        // A failed clone skips the scene, so it counts neither as unlocked nor toward the scroll
        // position.
        if (!item) continue;
        if (gui::ImageView* picture = dynamic_cast<gui::ImageView*>(battleui::child(item, "img_map")))
            picture->loadTexture(battleui::format("map/map_%03u.jpg", static_cast<unsigned int>(id - 999999)).c_str());
        battleui::setText(battleui::child(item, "lbl_mapname"), scene.name);
        battleui::setText(battleui::child(item, "lbl_monsterLv"), scene.name + scene.dec);
        // Only the player's current scene gets the tint and the visible mark.
        const bool current = id == b.sceneId;
        if (current) item->setColor(ccc3(255, 0, 255));
        if (gui::Widget* mark = battleui::child(item, "img_cur")) mark->setVisible(current);
        if (gui::Widget* boss = battleui::child(item, "btn_pkBoss")) {
            showTouchable(boss, true);
            boss->setTag(static_cast<int>(id));
            bindTouch(boss, this, static_cast<FuncAssemble::SEL_Touch>(&BattleMap::OnPkBoss));
        }
        if (gui::Widget* sweep = battleui::child(item, "btn_sweepboss")) {
            showTouchable(sweep, false);
            bindTouch(sweep, this, static_cast<FuncAssemble::SEL_Touch>(&BattleMap::OnSweepBoss));
        }
        bindTouch(battleui::child(item, "btn_Lookgive"), this,
                  static_cast<FuncAssemble::SEL_Touch>(&BattleMap::Onbtn_Lookgive));
        item->setTouchEnabled(true);
        // The whole entry takes touches, and OnSelectMap reads the same tag that entrySceneOf
        // reads.
        bindTouch(item, this, static_cast<FuncAssemble::SEL_Touch>(&BattleMap::OnSelectMap));
        item->setTag(static_cast<int>(id));
        if (list) list->pushBackCustomItem(item);
        // Maps beyond the highest one reached are locked.
        const bool locked = static_cast<int64_t>(b.mapLine) < static_cast<int64_t>(id) - kSceneBase;
        // With mapLine 3, scene 1000004 gives 3 < 4 and gets the cover, while 1000003 does not.
        // The signed casts turn an id below the base into a negative number rather than a wrapped
        // one.
        showTouchable(battleui::child(item, "img_disabled"), locked);
        if (!locked) ++unlocked;
    }
    // Scrolls toward the last unlocked map. With 10 scenes and 4 unlocked, (4 - 1) / 10 gives 0.3,
    // and onShow jumps to 30 %. No scenes, or none unlocked, gives the top.
    m_scrollFraction =
        scenes.empty() || unlocked == 0 ? 0.f : static_cast<float>(unlocked - 1) / static_cast<float>(scenes.size());

    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&BattleMap::Onbtn_close));
    addButtonHandler("btn_buy", static_cast<SEL_WidgetHandler>(&BattleMap::Onbtn_buy));
    GetRootWidget()->setTouchEnabled(false);
    // The layer takes touches itself, so a release on it closes the map through OnSelfClicked.
    setTouchEnabled(true);
    bindTouch(this, this, static_cast<FuncAssemble::SEL_Touch>(&BattleMap::OnSelfClicked));
    return true;
}

void BattleMap::onShow()
{
    // The root is bound here, when the dialog is shown. A release on it closes the map, just like
    // a tap on the layer.
    bindTouch(GetRootWidget(), this, static_cast<FuncAssemble::SEL_Touch>(&BattleMap::OnWidgetClick));
    if (gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("map_list").get())) {
        list->sortAllChildren();
        // m_scrollFraction is a fraction while the list takes a percentage, so 0.3 becomes 30.
        list->jumpToPercentVertical(m_scrollFraction * 100.f);
    }
}

void BattleMap::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}

void BattleMap::OnWidgetClick(CCObject*, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}

void BattleMap::OnOpenSweepbossCheckClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(sender);
    if (!box) return;
    // The box still shows its state from before this touch: a ticked box is
    // being cleared, which brings the boss buttons back.
    const bool bossButtons = box->getSelectedState();
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("map_list").get());
    CCArray* items = list ? list->getItems() : nullptr;
    // The boss button and the sweep button of each entry are set to opposite states.
    for (unsigned int i = 0; items && i < items->count(); ++i) {
        gui::Widget* item = dynamic_cast<gui::Widget*>(items->objectAtIndex(i));
        showTouchable(battleui::child(item, "btn_pkBoss"), bossButtons);
        showTouchable(battleui::child(item, "btn_sweepboss"), !bossButtons);
    }
}

void BattleMap::OnSelectMap(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* item = dynamic_cast<gui::Widget*>(sender);
    if (!item) return;
    // The chosen id is kept for OnConfirmChangeMap, which the message box calls later.
    m_selectedSceneId = static_cast<uint32_t>(item->getTag());
    // Tapping the current map asks nothing. Neither does an id missing from the scene table.
    if (m_selectedSceneId == playerBaseData().sceneId) return;
    const SceneData* scene = TemplateScene::GetScene(m_selectedSceneId);
    if (!scene) return;
    // The question names the target scene; only OK runs OnConfirmChangeMap.
    ShowMessage(battleui::keyText("SD_CHANGEMAP_CONF", scene->name.c_str()).c_str(), this,
                static_cast<SEL_CallFunc>(&BattleMap::OnConfirmChangeMap), MBT_OKCANCEL);
}

void BattleMap::OnConfirmChangeMap()
{
    pgs::C2S_ChangeMap change;
    change.mapId = m_selectedSceneId;
    // The change is only requested: the map closes at once, without waiting for the server's
    // answer.
    g_SendMsg(&change);
    close(false, false);
}

void BattleMap::OnPkBoss(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    // The owner is needed to reach its state label; without an owner nothing is sent.
    UILayerEx* owner = GetRootLayer();
    if (!owner) return;
    // This is 0 when the sender cannot be traced to its entry, and the request still goes out with
    // that target.
    const unsigned int sceneId = entrySceneOf(sender);
    pgs::C2S_RequestFight fight;
    fight.fightType = pgs::FIGHT_BATTLE_TYPE_FBT_MONSTERBOSS;
    fight.targetId = sceneId;
    g_SendMsg(&fight);
    // The state label lives in the owner's root, not in the map, so the search starts there. The
    // label may be a rich text or a plain label.
    gui::Widget* state =
        owner->getRootWidget() ? UIHelperOverlayer::seekWidgetByName(owner->getRootWidget(), "lbl_state").get() : nullptr;
    if (state) {
        state->setEnabled(true);
        if (const SceneData* scene = TemplateScene::GetScene(sceneId)) {
            const std::string text = battleui::keyText("SD_NextToCB", scene->name.c_str());
            if (UIStaticRichText* rich = dynamic_cast<UIStaticRichText*>(state)) rich->setText(text.c_str());
            else
                battleui::setText(state, text);
        }
    }
    close(false, false);
}

void BattleMap::OnSweepBoss(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED || !GetRootLayer()) return;
    // The checks run in this order, so a player without a VIP level gets that message even when no
    // challenges remain.
    if (DPlayerData::GetInstance()->getCurrentVipLevel() == 0) {
        ShowMessage(battleui::textOf("SD_BOSS_SWEEP_NOT_VIPLEVEL").c_str());
        return;
    }
    if (playerBaseData().bossChallengeTimes == 0) {
        ShowMessage(battleui::textOf("SD_BOSS_SWEEP_NOT").c_str());
        return;
    }
    // Kept for SweepBoss, which the confirmation box calls on OK.
    m_sweepSceneId = entrySceneOf(sender);
    ShowMessage(battleui::textOf("SD_BOSS_SWEEP").c_str(), this, static_cast<SEL_CallFunc>(&BattleMap::SweepBoss),
                MBT_OKCANCEL);
}

void BattleMap::SweepBoss()
{
    // The sweep goes out as C2S_DropItem with the scene id as its target, and the map stays open.
    pgs::C2S_DropItem sweep;
    sweep.targetId = m_sweepSceneId;
    g_SendMsg(&sweep);
}

void BattleMap::Onbtn_buy(gui::Widget*)
{
    ShowMessage(battleui::textOf("BuyBossTimes").c_str(), this, static_cast<SEL_CallFunc>(&BattleMap::BuyTimes),
                MBT_OKCANCEL);
}

void BattleMap::BuyTimes()
{
    pgs::C2S_BuyTimes buy;
    // The count on the map changes only when the server syncs bossChallengeTimes, which reaches
    // OnPropUpdate.
    buy.buyType = 0;
    g_SendMsg(&buy);
}

void BattleMap::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void BattleMap::Onbtn_Lookgive(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    // The entry's scene id is passed to the drop list as its drop id.
    BattleMap_ItemsPanel::Show(GetRootLayer(), entrySceneOf(sender));
}

void BattleMap::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long newValue)
{
    // Other synced properties leave the map unchanged.
    if (type != pgs::SYNC_PROP_TYPE_bossChallengeTimes) return;
    battleui::setText(seekWidgetByName("lbl_left").get(), battleui::format("%u", static_cast<unsigned int>(newValue)));
}

// --- The drop list ---------------------------------------------------------------------------

BattleMap_ItemsPanel* BattleMap_ItemsPanel::Show(UILayerEx* owner, unsigned int dropId)
{
    return battleui::showDialog<BattleMap_ItemsPanel>(owner, dropId);
}

bool BattleMap_ItemsPanel::init(unsigned int dropId)
{
    if (!UIPopupLayer::init() || !initRootWidget("map_view.json", true)) return false;
    // The id goes as a text of digits.
    const std::string id = std::to_string(dropId);
    // The request reads {"ptype":"droplevellist","dropid":"1000003"} for scene 1000003. Its reply
    // is handled only after onEnter has mapped the ptype.
    battleui::sendJson("droplevellist", [&](battleui::JsonWriter& w) {
        w.Key("dropid");
        w.String(id.c_str());
    });
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&BattleMap_ItemsPanel::Onbtn_close));
    return true;
}

void BattleMap_ItemsPanel::onEnter()
{
    RegJsonMsgHander("droplevellist", this, jsonmsg_selector(BattleMap_ItemsPanel::JsonHandle_droplevellist));
    BattleJsonDialog::onEnter();
}

void BattleMap_ItemsPanel::onClose()
{
    // Closing empties the shown list, while m_dropIds keeps the last reply.
    if (gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("map_list").get())) list->removeAllItems();
}

void BattleMap_ItemsPanel::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void BattleMap_ItemsPanel::JsonHandle_droplevellist(const rapidjson::Value& data)
{
    // A reply of any other shape leaves both the ids and the shown list as they were.
    if (!data.IsArray()) {
        CCLog("drop list: the \"droplevellist\" reply is not an array; the list stays as it was");
        return;
    }
    std::vector<uint32_t> ids;
    for (rapidjson::SizeType i = 0; i < data.Size(); ++i) {
        // All or nothing: a single entry that is not an unsigned integer, such as -1 or "5",
        // rejects the whole reply.
        if (!data[i].IsUint()) {
            CCLog("drop list: the \"droplevellist\" reply holds a value that is no drop level; the list stays as it was");
            return;
        }
        ids.push_back(data[i].GetUint());
    }
    // The ids are replaced only after the whole array has checked out.
    m_dropIds = ids;
    UpdateUI();
}

void BattleMap_ItemsPanel::UpdateUI()
{
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("map_list").get());
    if (!list) return;
    // The list is rebuilt from scratch each time, so a second reply replaces the rows instead of
    // adding to them.
    list->removeAllItems();
    unsigned int n = 0;
    gui::Layout* row = nullptr;
    for (uint32_t id : m_dropIds) {
        const std::vector<unsigned int>* items = TemplateData::Instance()->FindDropLvList(id);
        // A drop level missing from the table adds nothing. n does not advance, so the next icons
        // keep filling the rows.
        if (!items) continue;
        for (unsigned int templateId : *items) {
            UIItemImageView* icon = UIItemImageView::create(templateId, 4, 4, 1);
            if (!icon) continue;
            // Every fourth placed icon starts a new 420 by 125 row, appended to the list.
            if (n % 4 == 0) {
                row = gui::Layout::create();
                // If a row cannot be made, the layout stops there and keeps the rows already
                // added.
                if (!row) return;
                row->setAnchorPoint(CCPoint(0, 0));
                row->setSize(CCSize(420, 125));
                list->pushBackCustomItem(row);
            }
            icon->setAnchorPoint(CCPoint(0, 0));
            // Icon n sits in row n / 4 at x = (n % 4) × 130 + 80, so the sixth icon (n = 5) goes
            // to the second row at x = 210.
            icon->setPosition(CCPoint(static_cast<float>(n % 4 * 130 + 80), 70));
            // Each icon is tagged with its column, from 0 to 3.
            row->addChild(icon, 999, static_cast<int>(n % 4));
            ++n;
        }
    }
}
