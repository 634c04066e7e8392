/*
 * Runs the artifact devour popup and its material picker. init finds the main item in the bag or
 * on the hero and draws its special-property levels and experience bars; from those levels
 * updateEatType derives which special kind materials may still bring. Six material slots are
 * filled by auto-select or by SelectEquipmentForSQEat, whose handOver returns its ticks through
 * the free AssignEatItems, and each fill recomputes the gold price from the materials' special
 * properties. Onbtn_do sends the main uid with the slot uids. OnItemUpdate redraws the main item
 * when it changes, closes the popup when it is removed, and empties slots whose material is
 * removed.
 */
#include "Classes/scene/items/SQEatEquip.h"

#include <cstdio>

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
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"

using namespace engine;
namespace pgs = protocol::game_server;
using pgs::ItemPtr;

namespace {

const char* const kSQEatEquipLayout = "equip-tunshi.json";
const char* const kSQEatEquipMainSlot = "item_img_main:item";
const int kSQEatEquipHelpPage = 6;

// The combined name of material slot k (1 to 6).
std::string materialSlot(int k)
{
    char name[32];
    std::snprintf(name, sizeof name, "item_img_%d:item", k);
    return name;
}

} // namespace

void ShowSQEatEquip(UILayerEx* owner, unsigned long long uniqueId)
{
    SQEatEquip::Show(owner, uniqueId);
}

void AssignEatItems(UILayerEx::UIPopupLayer* popup, unsigned long long* uniqueIds)
{
    if (SQEatEquip* devour = dynamic_cast<SQEatEquip*>(popup)) devour->AssignEatItems(uniqueIds);
}

void SQEatEquip::Show(UILayerEx* owner, unsigned long long uid)
{
    SQEatEquip* popup = new SQEatEquip();
    if (!popup->init(uid)) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

bool SQEatEquip::init(unsigned long long uid)
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kSQEatEquipLayout, true)) {
        CCLog("devour popup not shown: the layout \"%s\" could not be loaded", kSQEatEquipLayout);
        return false;
    }
    setHelpPage(kSQEatEquipHelpPage);
    // changed records a server update to the main item. heroWorn records where the item was found,
    // for onClose.
    changed = false;
    heroWorn = false;
    mainUid = uid;
    workshop::Place place = workshop::kInBag;
    ItemPtr item = workshop::findOwnedItem(uid, &place);
    if (!item) {
        CCLog("devour popup not shown: item %llu is neither in the bag nor worn", uid);
        return false;
    }
    heroWorn = place == workshop::kWornByHero;
    if (!artifact::asEquipment(item) || !item->GetConfig()) {
        CCLog("devour popup not shown: item %llu is not equipment the item table knows", uid);
        return false;
    }
    updateMainDetail(item);
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&SQEatEquip::Onbtn_close));
    addButtonHandler("btn_do", static_cast<SEL_WidgetHandler>(&SQEatEquip::Onbtn_do));
    addButtonHandler("btn_auto_select", static_cast<SEL_WidgetHandler>(&SQEatEquip::Onbtn_auto_select));
    // These are the names materialSlot builds for 1 to 6. The array is sized by kMaterialSlots, so
    // the list must match that count.
    static const char* const kSlots[artifact::kMaterialSlots] = {"item_img_1:item", "item_img_2:item",
                                                                 "item_img_3:item", "item_img_4:item",
                                                                 "item_img_5:item", "item_img_6:item"};
    for (const char* slot : kSlots) addButtonHandler(slot, static_cast<SEL_WidgetHandler>(&SQEatEquip::OnSlotClicked));
    // The root widget stops taking touches and the layer takes them instead; OnSelfClicked closes
    // the popup when a touch ends.
    if (GetRootWidget()) GetRootWidget()->setTouchEnabled(false);
    setTouchEnabled(true);
    FuncAssemble::singleton()->RegTouchEvent(this, this,
                                             static_cast<FuncAssemble::SEL_Touch>(&SQEatEquip::OnSelfClicked));
    return true;
}

void SQEatEquip::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}

void SQEatEquip::onClose()
{
    // The hero's attributes are refreshed only when the hero wears the item and the server changed
    // it while the popup was open.
    if (heroWorn && changed) workshop::sendRefreshHeroAttributes();
}

void SQEatEquip::updateMainDetail(const ItemPtr& item)
{
    pgs::ItemEquipment* e = artifact::asEquipment(item);
    const ItemDataStruct* row = item ? item->GetConfig() : nullptr;
    if (!e || !row) return;
    // eatSqType starts as the item's own kind and is narrowed by updateEatType, which runs through
    // updateDetail at the end.
    sqType = eatSqType = e->getSqType();
    int rest = 0;
    sqLevel = e->GetSpecialLevel(rest);
    sq2Level = e->Get2SpecialLevel(rest);
    itemLevel = row->level;
    const unsigned int type = row->equipType;
    // The second property goes to lbl_adv when there is no first property, and to lbl_adv_sw when
    // there is one.
    const char* next = "lbl_adv";
    if (sqLevel != 0) {
        workshop::setLabel(seekWidgetByName("lbl_adv").get(), BuildSpecailDesc(nullptr, type, static_cast<int>(sqLevel)));
        next = "lbl_adv_sw";
    }
    if (sq2Level != 0) {
        // Level times the per-type value, e.g. level 4 at 25 gives 100.
        const uint64_t value = artifact::mulSat(sq2Level, artifact::secondSpecialValue(row->equipType));
        workshop::setLabel(seekWidgetByName(next).get(),
                           Build2SpecailDescWithValue(type, artifact::shownPrice(value)));
    }
    // The gold line is reset to the tip text on each redraw of the main item.
    workshop::setLabel(seekWidgetByName("lbl_coin").get(), StringTableText("SD_EatTips"));
    updateDetail(kSQEatEquipMainSlot, item);
}

void SQEatEquip::updateDetail(const char* widgetName, const ItemPtr& item)
{
    artifact::fillSlot(this, widgetName, item);
    pgs::ItemEquipment* e = artifact::asEquipment(item);
    // Levels and bars belong only to the main item. Each level call writes rest, which showLevel
    // displays as experience.
    if (e && item->uniqueId == mainUid) {
        const DPlayerData* player = DPlayerData::GetInstance();
        int rest = 0;
        sqLevel = e->GetSpecialLevel(rest);
        showLevel(sqLevel, static_cast<uint32_t>(rest), player->m_sqExp, "SYNC_SQ_LV_NOR", "lbl_lv", "expbar",
                  "lbl_exp");
        sq2Level = e->Get2SpecialLevel(rest);
        showLevel(sq2Level, static_cast<uint32_t>(rest), player->m_sq2Exp, "SYNC_SQ_LV_CRI", "lab_creditLv",
                  "credit_expbar", "lab_creditexp");
    }
    updateEatType();
}

void SQEatEquip::showLevel(uint32_t level, uint32_t rest, const std::vector<uint32_t>& perLevel, const char* format,
                           const char* levelLabel, const char* barName, const char* expLabel)
{
    workshop::setLabel(seekWidgetByName(levelLabel).get(), workshop::format(format, {level}));
    gui::LoadingBar* bar = dynamic_cast<gui::LoadingBar*>(seekWidgetByName(barName).get());
    gui::Widget* exp = seekWidgetByName(expLabel).get();
    int percent = 100;
    // Below the highest level, the rest value and levelPercent are shown, and the bar is hidden at
    // 0%. At or above it, the line reads "EXP : MAX" and the bar is set to 100%.
    if (level < artifact::highestLevel(perLevel)) {
        workshop::setLabel(exp, workshop::format("SYNC_SQ_LV_EXP", {rest}));
        percent = artifact::levelPercent(perLevel, level, rest);
        if (bar) bar->setVisible(percent != 0);
    } else {
        workshop::setLabel(exp, "EXP : MAX");
    }
    if (bar) bar->setPercent(percent);
}

void SQEatEquip::updateEatType()
{
    const DPlayerData* player = DPlayerData::GetInstance();
    const bool firstFull = sqLevel >= artifact::highestLevel(player->m_sqExp);
    const bool secondFull = sq2Level >= artifact::highestLevel(player->m_sq2Exp);
    // EST_SQ_GOD narrows as its levels fill: with the first level at its maximum and the second
    // not, only EST_SQ_CRIDET materials remain. Single kinds depend on their own level alone, and
    // EST_SQ_NULL means nothing can be gained.
    switch (sqType) {
    case pgs::EST_SQ_GOD:
        eatSqType = firstFull && secondFull ? pgs::EST_SQ_NULL
                    : firstFull             ? pgs::EST_SQ_CRIDET
                    : secondFull            ? pgs::EST_SQ_NOR
                                            : pgs::EST_SQ_GOD;
        break;
    case pgs::EST_SQ_NOR: eatSqType = firstFull ? pgs::EST_SQ_NULL : pgs::EST_SQ_NOR; break;
    case pgs::EST_SQ_CRIDET: eatSqType = secondFull ? pgs::EST_SQ_NULL : pgs::EST_SQ_CRIDET; break;
    default: eatSqType = pgs::EST_SQ_NULL; break;
    }
}

bool SQEatEquip::isMaterial(const ItemPtr& item, unsigned long long mainUid, uint32_t eatSqType)
{
    pgs::ItemEquipment* e = artifact::asEquipment(item);
    if (!e || item->uniqueId == mainUid || item->bind() || eatSqType == pgs::EST_SQ_NULL) return false;
    const uint32_t kind = e->getSqType();
    if (kind == pgs::EST_SQ_NULL) return false;
    // An EST_SQ_GOD main item accepts any material with a special property; otherwise the kinds
    // must match exactly, so an EST_SQ_GOD material is rejected when eatSqType is EST_SQ_NOR.
    return eatSqType == pgs::EST_SQ_GOD || kind == eatSqType;
}

std::vector<uint64_t> SQEatEquip::materialIds()
{
    std::vector<uint64_t> ids;
    for (int k = 1; k <= artifact::kMaterialSlots; ++k)
        if (UIItemImageView* icon = artifact::slotIcon(this, materialSlot(k).c_str())) ids.push_back(icon->getUniqueId());
    return ids;
}

uint64_t SQEatEquip::price()
{
    uint64_t first = 0, second = 0;
    for (int k = 1; k <= artifact::kMaterialSlots; ++k) {
        UIItemImageView* icon = artifact::slotIcon(this, materialSlot(k).c_str());
        pgs::ItemEquipment* e = icon ? artifact::asEquipment(icon->getItem()) : nullptr;
        if (!e) continue;
        // The raw property values of all filled slots are summed per kind, then priced as sqeat
        // times the first sum plus sq2eat times the second. For example, two materials of 10 and 0
        // with sqeat 50 cost 1000.
        first += e->m_specialProperty;
        second += e->m_2specialProperty;
    }
    const DPlayerData* player = DPlayerData::GetInstance();
    return artifact::addSat(artifact::mulSat(player->sqeat, first), artifact::mulSat(player->sq2eat, second));
}

void SQEatEquip::updatePrice()
{
    const uint64_t cost = price();
    gui::Widget* label = seekWidgetByName("lbl_coin").get();
    // A cost of 0, meaning no materials or no property values, shows the tip instead of a price.
    if (cost == 0)
        workshop::setLabel(label, StringTableText("SD_EatTips"));
    else
        workshop::setLabel(label, workshop::format("SD_MONEY_NEED", {artifact::shownPrice(cost), playerBaseData().money}));
}

void SQEatEquip::Onbtn_auto_select(gui::Widget*)
{
    // Every slot is emptied first. Bag pieces then fill slots in bag order under the current
    // eatSqType, stopping after six.
    for (int k = 1; k <= artifact::kMaterialSlots; ++k) artifact::emptySlot(this, materialSlot(k).c_str());
    ItemManager* store = ItemManager::GetInstance();
    int k = 1;
    for (uint64_t uid : store->GetEquipList()) {
        if (k > artifact::kMaterialSlots) break;
        ItemPtr item = store->GetItem(uid);
        if (!isMaterial(item, mainUid, eatSqType)) continue;
        artifact::fillSlot(this, materialSlot(k++).c_str(), item);
    }
    updatePrice();
}

void SQEatEquip::OnSlotClicked(gui::Widget*)
{
    // Zeroed so that unused positions read as empty. materialIds yields at most kMaterialSlots
    // ids, so n stays in range.
    unsigned long long ids[artifact::kMaterialSlots] = {};
    int n = 0;
    for (uint64_t uid : materialIds()) ids[n++] = uid;
    SelectEquipmentForSQEat::Show(GetRootLayer(), mainUid, ids, eatSqType);
}

void SQEatEquip::AssignEatItems(unsigned long long* slotUids)
{
    if (!slotUids) return;
    // Six entries are read. Only the bag is searched, so a uid that is not found empties its slot
    // just as 0 does.
    for (int k = 1; k <= artifact::kMaterialSlots; ++k) {
        const std::string slot = materialSlot(k);
        ItemPtr item = slotUids[k - 1] != 0 ? ItemManager::GetInstance()->GetItem(slotUids[k - 1]) : ItemPtr();
        if (item)
            artifact::fillSlot(this, slot.c_str(), item);
        else
            artifact::emptySlot(this, slot.c_str());
    }
    updatePrice();
}

void SQEatEquip::Onbtn_do(gui::Widget*)
{
    if (mainUid == 0) return;
    pgs::C2S_SQEatEquip devour;
    devour.uniqueId = mainUid;
    devour.eatenIds = materialIds();
    // No request is sent without at least one material.
    if (devour.eatenIds.empty()) return;
    g_SendMsg(&devour);
}

void SQEatEquip::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void SQEatEquip::OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, pgs::PACKAGE_TYPE, unsigned long long uid, ItemPtr& item,
                              ItemPtr&)
{
    // Notices that arrive while there is no root layer are ignored.
    if (!GetRootLayer()) return;
    if (uid == mainUid) {
        if (event == SUET_UPDATE) {
            changed = true;
            updateMainDetail(item);
        } else if (event == SUET_REMOVE) {
            close(false, false);
        }
        return;
    }
    // For other items, only removals matter: a devoured material's slot is emptied and its image
    // hidden.
    if (event != SUET_REMOVE) return;
    for (int k = 1; k <= artifact::kMaterialSlots; ++k) {
        const std::string slot = materialSlot(k);
        UIItemImageView* icon = artifact::slotIcon(this, slot.c_str());
        if (!icon || icon->getUniqueId() != uid) continue;
        artifact::emptySlot(this, slot.c_str());
        if (gui::Widget* image = artifact::slotImage(this, slot.c_str())) image->setVisible(false);
    }
}

// --- Material picker ------------------------------------------------------------------------

void SelectEquipmentForSQEat::Show(UILayerEx* owner, unsigned long long mainUid, unsigned long long* slotUids,
                                   E_SQ_TYPE eatSqType)
{
    SelectEquipmentForSQEat* picker = new SelectEquipmentForSQEat();
    if (!picker->init(mainUid, slotUids, eatSqType)) {
        delete picker;
        return;
    }
    picker->doModle(owner);
    picker->release();
}

bool SelectEquipmentForSQEat::init(unsigned long long mainUid, unsigned long long* slotUids, E_SQ_TYPE kind)
{
    if (!initPicker()) return false;
    eatSqType = kind;
    dropHeader();
    unsigned long long given[artifact::kMaterialSlots] = {};
    if (slotUids)
        for (int k = 0; k < artifact::kMaterialSlots; ++k) given[k] = slotUids[k];
    // Because the given ids are packed, an empty last position means at least one slot is free.
    const bool room = given[artifact::kMaterialSlots - 1] == 0;
    ItemManager* store = ItemManager::GetInstance();
    for (uint64_t uid : store->GetEquipList()) {
        ItemPtr item = store->GetItem(uid);
        if (!SQEatEquip::isMaterial(item, mainUid, eatSqType)) continue;
        gui::CheckBox* box = addCell(item, workshop::kTltRemakeSelect);
        if (!box) continue;
        bool ticked = false;
        // The scan stops at the first 0, since the ids are packed.
        for (int k = 0; k < artifact::kMaterialSlots && given[k] != 0 && !ticked; ++k) ticked = given[k] == uid;
        box->setSelectedState(ticked);
        // Ticked cells stay enabled so they can be unticked. When all six slots are full, every
        // other cell is disabled.
        box->setEnabled(ticked || room);
    }
    if (gui::Widget* empty = seekWidgetByName("lbl_message").get()) empty->setVisible(false);
    return true;
}

void SelectEquipmentForSQEat::handOver(const std::vector<uint64_t>& ticked)
{
    unsigned long long ids[artifact::kMaterialSlots] = {};
    // At most six ticks are passed on; the remaining positions stay 0, so AssignEatItems empties
    // those slots.
    for (size_t k = 0; k < ticked.size() && k < artifact::kMaterialSlots; ++k) ids[k] = ticked[k];
    AssignEatItems(GetParent(), ids);
}
