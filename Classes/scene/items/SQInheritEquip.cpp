/*
 * Shows an artifact whose special levels can pass to another piece, lets the player pick the
 * receiving piece in a second popup, prices the pair and sends the inherit request. init reads the
 * main item's two special levels and template level, which Price later combines with the target's
 * level. The picker's handOver calls back through SelectInheritEquip, which stores targetUid and
 * redraws the target slot and the price. OnItemUpdate redraws either slot from item notices, sets
 * targetHasSq to block re-picking, and sets changed so that onClose asks for a hero attribute
 * refresh.
 */
#include "Classes/scene/items/SQInheritEquip.h"

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "engine/platform/CCCommon.h"

using namespace engine;
namespace pgs = protocol::game_server;
using pgs::ItemPtr;

namespace {

const char* const kSQInheritEquipLayout = "equip-chuancheng.json";
// The artifact that gives, and the piece that receives.
const char* const kSQInheritEquipMainSlot = "item_img_0:item";
// Its button handler opens the picker, so this slot both shows the target and starts its choice.
const char* const kTargetSlot = "item_img_main:item";
const int kSQInheritEquipHelpPage = 7;
// init demands this colour index of the main item; the picker only offers equipment with a smaller
// index.
const uint32_t kArtifactColour = 5;

} // namespace

void ShowSQInheritEquip(UILayerEx* owner, unsigned long long uniqueId)
{
    SQInheritEquip::Show(owner, uniqueId);
}

void SelectInheritEquip(UILayerEx::UIPopupLayer* popup, unsigned long long uniqueId)
{
    // Popups of any other class are ignored, so a picker under a different parent hands over
    // nothing.
    if (SQInheritEquip* inherit = dynamic_cast<SQInheritEquip*>(popup)) inherit->SelectInheritEquip(uniqueId);
}

void SQInheritEquip::Show(UILayerEx* owner, unsigned long long uid)
{
    SQInheritEquip* popup = new SQInheritEquip();
    // A failed init deletes the popup directly; on success it is shown modally over owner and the
    // reference taken by new is released.
    if (!popup->init(uid)) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

bool SQInheritEquip::init(unsigned long long uid)
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kSQInheritEquipLayout, true)) {
        CCLog("inherit popup not shown: the layout \"%s\" could not be loaded", kSQInheritEquipLayout);
        return false;
    }
    setHelpPage(kSQInheritEquipHelpPage);
    changed = false;
    targetHasSq = false;
    mainUid = uid;
    workshop::Place place = workshop::kInBag;
    ItemPtr item = workshop::findOwnedItem(uid, &place);
    pgs::ItemEquipment* e = artifact::asEquipment(item);
    const ItemDataStruct* row = item ? item->GetConfig() : nullptr;
    // Refuses anything that is not equipment, has no item-table row, or has a colour index other
    // than kArtifactColour; returning false makes Show discard the popup.
    if (!e || !row || e->getColorIdx() != kArtifactColour) {
        CCLog("inherit popup not shown: item %llu is not an owned artifact the item table knows", uid);
        return false;
    }
    int rest = 0;
    // Both getters write to the same rest out value; only the returned levels are kept.
    sqLevel = e->GetSpecialLevel(rest);
    sq2Level = e->Get2SpecialLevel(rest);
    itemLevel = row->level;
    const unsigned int type = row->equipType;
    std::string text;
    // Each nonzero level adds its description, so both at zero leave lbl_adv empty; the second is
    // shown with sq2Level times the type's second special value, multiplied with saturation.
    if (sqLevel != 0) text += BuildSpecailDesc(nullptr, type, static_cast<int>(sqLevel));
    if (sq2Level != 0)
        text += Build2SpecailDescWithValue(
            type, artifact::shownPrice(artifact::mulSat(sq2Level, artifact::secondSpecialValue(row->equipType))));
    workshop::setLabel(seekWidgetByName("lbl_adv").get(), text);
    workshop::setLabel(seekWidgetByName("lbl_coin").get(), StringTableText("SD_InheritTips"));
    updateDetail(kSQInheritEquipMainSlot, item);
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&SQInheritEquip::Onbtn_close));
    addButtonHandler("btn_do", static_cast<SEL_WidgetHandler>(&SQInheritEquip::Onbtn_do));
    addButtonHandler(kTargetSlot, static_cast<SEL_WidgetHandler>(&SQInheritEquip::OnSlotClicked));
    // The root widget stops taking touches while the layer takes them, and a finished touch routed
    // to OnSelfClicked closes the popup.
    if (GetRootWidget()) GetRootWidget()->setTouchEnabled(false);
    setTouchEnabled(true);
    FuncAssemble::singleton()->RegTouchEvent(this, this,
                                             static_cast<FuncAssemble::SEL_Touch>(&SQInheritEquip::OnSelfClicked));
    return true;
}

void SQInheritEquip::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}

void SQInheritEquip::onClose()
{
    // Only a change flagged by OnItemUpdate sends the refresh request, once per close.
    if (changed) workshop::sendRefreshHeroAttributes();
}

void SQInheritEquip::updateDetail(const char* widgetName, const ItemPtr& item)
{
    artifact::fillSlot(this, widgetName, item);
}

uint64_t SQInheritEquip::Price(uint32_t sqLevel, uint32_t sq2Level, uint32_t itemLevel, uint32_t targetLevel)
{
    const DPlayerData* player = DPlayerData::GetInstance();
    // Only the levels the target has above the artifact count: item 40 and target 30 give 0, not a
    // wrapped unsigned value.
    const uint64_t above = targetLevel > itemLevel ? targetLevel - itemLevel : 0;
    uint64_t price = 0;
    // Each nonzero level adds its own term: timesPowerOfTwo of the player's rate and the level,
    // plus the rate times above, all added with saturation; both levels at 0 give price 0.
    if (sqLevel != 0)
        price = artifact::addSat(artifact::timesPowerOfTwo(player->sqinherit, sqLevel),
                                 artifact::mulSat(player->sqinherit, above));
    if (sq2Level != 0)
        price = artifact::addSat(price, artifact::addSat(artifact::timesPowerOfTwo(player->sq2inherit, sq2Level),
                                                         artifact::mulSat(player->sq2inherit, above)));
    return price;
}

void SQInheritEquip::SelectInheritEquip(unsigned long long uid)
{
    targetUid = uid;
    // uid 0 (nothing ticked) clears the slot; a uid the player data does not know also gives an
    // empty item and price 0.
    ItemPtr item = uid != 0 ? DPlayerData::GetInstance()->GetItem(uid) : ItemPtr();
    updateDetail(kTargetSlot, item);
    uint64_t price = 0;
    if (item) {
        const ItemDataStruct* row = item->GetConfig();
        // A target without a row counts as level 0, so above is 0.
        targetLevel = row ? row->level : 0;
        price = Price(sqLevel, sq2Level, itemLevel, targetLevel);
    }
    gui::Widget* label = seekWidgetByName("lbl_coin").get();
    // Price 0 shows the tips text instead of an amount; otherwise the price and the player's money
    // fill the SD_MONEY_NEED format.
    if (price == 0)
        workshop::setLabel(label, StringTableText("SD_InheritTips"));
    else
        workshop::setLabel(label,
                           workshop::format("SD_MONEY_NEED", {artifact::shownPrice(price), playerBaseData().money}));
}

void SQInheritEquip::OnSlotClicked(gui::Widget*)
{
    // Once the target carries a special property, the slot no longer opens the picker.
    if (targetHasSq) return;
    SelectEquipmentForInherit::Show(GetRootLayer(), mainUid);
}

void SQInheritEquip::Onbtn_do(gui::Widget*)
{
    // Nothing is sent until a target is chosen; the result arrives as item notices handled by
    // OnItemUpdate.
    if (mainUid == 0 || targetUid == 0) return;
    pgs::C2S_SQInheritEquip inherit;
    inherit.uniqueId = mainUid;
    inherit.otherUniqueId = targetUid;
    g_SendMsg(&inherit);
}

void SQInheritEquip::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void SQInheritEquip::OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, pgs::PACKAGE_TYPE package, unsigned long long uid,
                                  ItemPtr& item, ItemPtr&)
{
    // Notices that arrive after the popup has left the scene are ignored.
    if (!GetRootLayer()) return;
    if (event == SUET_REMOVE) {
        // Whatever left, the pair the popup shows may be gone.
        close(false, false);
        return;
    }
    if (event != SUET_UPDATE) return;
    // Only updates of the main item or of the chosen target matter; targetUid 0 never matches.
    const bool mine = uid == mainUid || (targetUid != 0 && uid == targetUid);
    if (!mine) return;
    if (uid == mainUid) updateDetail(kSQInheritEquipMainSlot, item);
    if (targetUid != 0 && uid == targetUid) {
        updateDetail(kTargetSlot, item);
        // targetHasSq follows the target's sq type on each update and is true when that type is
        // not EST_SQ_NULL.
        if (pgs::ItemEquipment* e = artifact::asEquipment(item)) targetHasSq = e->getSqType() != pgs::EST_SQ_NULL;
    }
    // Only updates in PACKAGE_TYPE_INVENTORY mark the popup as changed.
    if (package == pgs::PACKAGE_TYPE_INVENTORY) changed = true;
}

// --- Receiving-piece picker -------------------------------------------------------------------

void SelectEquipmentForInherit::Show(UILayerEx* owner, unsigned long long mainUid)
{
    // Uses the same create, init, show and release pattern as SQInheritEquip::Show.
    SelectEquipmentForInherit* picker = new SelectEquipmentForInherit();
    if (!picker->init(mainUid)) {
        delete picker;
        return;
    }
    picker->doModle(owner);
    picker->release();
}

void SelectEquipmentForInherit::showMainItem(const ItemPtr& item)
{
    gui::Widget* head = seekWidgetByName("pnl_head").get();
    if (!head) return;
    // Old header contents are removed so that repeated calls never stack cells.
    head->removeAllChildren();
    gui::Widget* cell = UIItemImageView::createDetail(item, workshop::kTltNull, 1);
    if (!cell) return;
    cell->setPosition(CCPoint(7, 7));
    head->addChild(cell);
    const CCSize size = head->getSize();
    const float cellHeight = cell->getSize().height;
    // A taller cell makes the header grow to the cell height plus 16 and move down by the growth,
    // while the body and the list shrink by it: header 100 and cell 120 give d = 36, a header of
    // 136, and both others 36 shorter.
    if (cellHeight <= size.height) return;
    const float d = cellHeight + 16 - size.height;
    head->setSize(CCSize(size.width, cellHeight + 16));
    head->setPositionY(head->getPositionY() - d);
    for (const char* name : {"pnl_body", "equip_list"})
        if (gui::Widget* w = seekWidgetByName(name).get()) w->setSize(CCSize(w->getSize().width, w->getSize().height - d));
}

bool SelectEquipmentForInherit::init(unsigned long long mainUid)
{
    if (!initPicker()) return false;
    workshop::Place place = workshop::kInBag;
    // The main item is searched in the bag, on the hero and on the mercenaries; uid 0 or an
    // unknown uid fails init, and Show then discards the picker.
    ItemPtr main = mainUid != 0 ? workshop::findOwnedItem(mainUid, &place) : ItemPtr();
    if (!main) {
        CCLog("inherit picker not shown: the artifact %llu is neither in the bag nor worn", mainUid);
        return false;
    }
    showMainItem(main);
    const ItemDataStruct* mainRow = main->GetConfig();
    const uint32_t type = mainRow ? mainRow->equipType : 0;
    pgs::ItemEquipment* mainEquipment = artifact::asEquipment(main);
    const uint32_t colour = mainEquipment ? mainEquipment->getColorIdx() : 0;
    // A candidate fits when it is not the main item, its row (if any) has the main type, and, if
    // it is equipment, its colour index is below the main item's. A main item without a row
    // rejects every candidate that has a row; a main item that is not equipment leaves colour at
    // 0, so no equipment fits.
    auto fits = [&](const ItemPtr& item) {
        if (!item || item->uniqueId == mainUid) return false;
        const ItemDataStruct* row = item->GetConfig();
        if (row && (!mainRow || row->equipType != type)) return false;
        if (pgs::ItemEquipment* e = artifact::asEquipment(item)) return e->getColorIdx() < colour;
        return true;
    };
    DPlayerData* player = DPlayerData::GetInstance();
    std::vector<ItemPtr> candidates;
    // Candidates are the hero's worn piece of that type (when type is a valid slot index), the
    // bag's equipment, then every mercenary's inventory with zero uids skipped.
    if (mainRow && type < DPlayerData::kSlotCount) candidates.push_back(player->GetEquipmentData(type));
    ItemManager* store = ItemManager::GetInstance();
    for (uint64_t uid : store->GetEquipList()) candidates.push_back(store->GetItem(uid));
    for (const pgs::SMercenaryData& m : player->m_PlayerData.mercenaryList.mercenaries)
        for (uint64_t uid : m.baseData.inventory)
            if (uid != 0) candidates.push_back(player->GetMercenaryEquipment(uid));
    for (const ItemPtr& item : candidates) {
        if (!fits(item)) continue;
        // Cells start unticked and enabled; a null cell is skipped.
        if (gui::CheckBox* box = addCell(item, workshop::kTltInheritSelect)) {
            box->setSelectedState(false);
            box->setEnabled(true);
        }
    }
    // lbl_message shows when the list is missing or holds no items.
    if (gui::Widget* empty = seekWidgetByName("lbl_message").get())
        empty->setVisible(!list() || !list()->getItems() || list()->getItems()->count() == 0);
    return true;
}

void SelectEquipmentForInherit::handOver(const std::vector<uint64_t>& ticked)
{
    // Only the first ticked uid is used; if none is ticked, 0 is passed, which clears the target
    // slot.
    SelectInheritEquip(GetParent(), ticked.empty() ? 0 : ticked.front());
}
