// The login fill of the player data, the better-equipment marks with the
// one-step equipment change, and the queries over worn and stored items.
#include "Classes/DPlayerData.h"
#include "Classes/GameDataServices.h"
#include "Classes/TemplateData.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "engine/platform/CCCommon.h"

using protocol::game_server::C2S_MercenaryPutOnEquip;
using protocol::game_server::C2S_PutOnEquipment;
using protocol::game_server::C2S_RequestMailList;
using protocol::game_server::ITEM_CLASS_EQUIPMENT;
using protocol::game_server::ItemEquipment;
using protocol::game_server::ItemPtr;
using protocol::game_server::S2C_CharacterData;
using protocol::game_server::SPlayerBaseData;

namespace {

// The equipment template of an item, or null.
const ItemDataStruct* equipmentRow(const ItemPtr& item)
{
    // A null item and a template that is missing or not of the equipment class both give null, so
    // callers can treat null as "not comparable equipment".
    if (!item) return nullptr;
    const ItemDataStruct* row = TemplateData::Instance()->GetItemData(item->templateId);
    return row && row->itemClass == ITEM_CLASS_EQUIPMENT ? row : nullptr;
}

// The score of an item that is equipment by its template; items whose record
// is not equipment score nothing.
uint32_t scoreOf(const ItemPtr& item)
{
    ItemEquipment* e = asEquipment(item);
    return e ? e->GetScore() : 0;
}

// The mercenary slot holding an equipment type, or -1.
int mercenarySlotOf(unsigned int type)
{
    // Linear search over the four kMercenarySlotTypes entries; if a type appeared twice, the first
    // slot would win.
    for (unsigned int d = 0; d < DPlayerData::kMercenarySlotCount; ++d)
        if (DPlayerData::kMercenarySlotTypes[d] == type) return static_cast<int>(d);
    return -1;
}

} // namespace

// --- Login ----------------------------------------------------------------------------

void DPlayerData::InitData(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    S2C_CharacterData data;
    msg.GetMsg(data);  // throws before anything changes
    InitData(data);
}

void DPlayerData::InitData(const S2C_CharacterData& data)
{
    // The copy is taken first because the steps below read the new character through base() and
    // the package lists of this copy, not the message.
    m_PlayerData = data;
    loadCharacterSettings();
    // The player marks are cleared before initEquipManager, which skips any slot whose mark is
    // nonzero; ids left over from a previous character would otherwise block new marks.
    for (uint64_t& mark : m_betterEquips) mark = 0;

    const SPlayerBaseData& b = base();
    // The new character's level, race, server and identity go to the platform reporting calls
    // before the item store is rebuilt; level and race are narrowed to int for them.
    engine::CCLog("reporting the character to analytics");
    gamedata::reportAnalytics(static_cast<int>(b.level));
    engine::CCLog("reported the character to analytics");
    gamedata::submitGameInfo(1, gamedata::curServerId(), gamedata::curServerName(), b.roleId, b.name,
                             static_cast<int>(b.level));
    gamedata::setServerPlayerInfo(static_cast<int>(b.level), static_cast<int>(b.race));

    ItemManager* store = ItemManager::GetInstance();
    // Both the store and the item pool are emptied so nothing from a previous fill survives;
    // backpack items then go in as regular items and warehouse items as misc items.
    store->reset();
    CItemPool::GetSingleton()->reset();
    for (const ItemPtr& item : m_PlayerData.playerPackage.backpack) store->AddItem(item);
    for (const ItemPtr& item : m_PlayerData.playerPackage.warehouse) store->AddMiscItem(item);
    // initEquipManager needs the store already filled, since it scans its equipment list; the
    // mercenary marks are then rebuilt for the fighting mercenary's race, which is 0 when there is
    // none.
    initEquipManager();
    reloadBetterMercenaryEquip(GetactiveMercenaryRaceType());

    // Sent once per fill, after all local state has been rebuilt.
    C2S_RequestMailList mail;
    g_SendMsg(&mail);
}

void DPlayerData::initEquipManager()
{
    auto& worn = m_PlayerData.playerPackage.inventory;
    const uint64_t* wornIds = m_PlayerData.playerFullData.packageData.equipment;
    // Each slot scans every worn item for the id the server lists for that slot; an item found
    // there loses its new mark, and if two items shared an id the last match would stay.
    for (unsigned int slot = 0; slot < kSlotCount; ++slot) {
        m_equipments[slot].reset();
        for (const ItemPtr& item : worn) {
            if (item && item->uniqueId == wornIds[slot]) {
                m_equipments[slot] = item;
                SetItemIsNew(item->uniqueId, false);
            }
        }
    }
    ItemManager* store = ItemManager::GetInstance();
    for (uint64_t id : store->GetEquipList()) {
        ItemPtr item = store->GetItem(id);
        const ItemDataStruct* row = item ? item->GetConfig() : nullptr;
        if (!row) continue;
        const unsigned int type = row->equipType;
        // Once a slot is marked, later items of that type are not compared, so the mark names the
        // first better item in GetEquipList order, not the best one; the state notification fires
        // on each new mark.
        if (type < kSlotCount && m_betterEquips[type] != 0) continue;
        if (IsEquipmentBetter(item)) {
            if (type < kSlotCount) m_betterEquips[type] = item->uniqueId;
            updateBetterEquipState();
        }
    }
    // The worn list is emptied after the slots take their items, so a second call without a new
    // InitData resets every slot and finds nothing to put back.
    worn.clear();
}

// --- Better-equipment marks -----------------------------------------------------------

bool DPlayerData::IsEquipmentBetter(const ItemPtr& item)
{
    const ItemDataStruct* row = equipmentRow(item);
    if (!row) return false;
    // requireRace 3 passes for every race; any other value must equal the character's race.
    if (row->requireRace != 3 && row->requireRace != base().race) return false;
    // Items up to five levels above the character pass: at level 20 a level-25 template is
    // accepted and a level-26 one is not.
    if (row->level > base().level + 5) return false;
    const unsigned int type = row->equipType;
    if (type >= kSlotCount) return false;
    ItemPtr worn = GetEquipmentData(type);
    // An empty slot makes any passing item better; a worn item without an equipment template
    // blocks the mark, and equal scores do not count as better.
    if (!worn) return true;
    if (!equipmentRow(worn)) return false;
    return scoreOf(worn) < scoreOf(item);
}

bool DPlayerData::IsMercenaryEquipmentBetter(const ItemPtr& item, unsigned int race)
{
    const ItemDataStruct* row = equipmentRow(item);
    if (!row) return false;
    // Only requireRace 0 to 2 can pass, and it must equal race, which also serves as the index
    // into the mercenary list below.
    if (row->requireRace > 2 || row->requireRace != race) return false;
    const auto& mercenaries = m_PlayerData.mercenaryList.mercenaries;
    // Bounds check before race indexes the mercenary list.
    if (race >= mercenaries.size()) return false;
    if (row->level > base().level + 5) return false;
    const int slot = mercenarySlotOf(row->equipType);
    if (slot < 0) return false;
    // inventory[slot] holds the unique id worn in that mercenary slot; when it resolves to no
    // item, the slot counts as empty and the new item as better.
    ItemPtr worn = GetMercenaryEquipment(mercenaries[race].baseData.inventory[slot]);
    if (!worn) return true;
    if (!equipmentRow(worn)) return false;
    return scoreOf(worn) < scoreOf(item);
}

uint64_t DPlayerData::haveBetterEquip(unsigned int slot) const
{
    // An out-of-range slot reads as unmarked.
    return slot < kSlotCount ? m_betterEquips[slot] : 0;
}

void DPlayerData::setBetterEquip(unsigned int slot, uint64_t uniqueId)
{
    // An out-of-range slot stores nothing, but the state is still re-sent.
    if (slot < kSlotCount) m_betterEquips[slot] = uniqueId;
    updateBetterEquipState();
}

void DPlayerData::updateBetterEquipState()
{
    // Without the main scene nothing is sent; the marks stay and the next update reports them.
    if (!gamedata::mainSceneExists()) return;
    gamedata::updateBetterEquipState(IsNeedChangePlayerEquips());
}

uint64_t DPlayerData::haveBetterMercenaryEquip(unsigned int type) const
{
    const int slot = mercenarySlotOf(type);
    return slot < 0 ? 0 : m_betterMercenaryEquips[slot];
}

void DPlayerData::setBetterMercenaryEquip(unsigned int type, uint64_t uniqueId, bool notify)
{
    const int slot = mercenarySlotOf(type);
    // An unknown type stores nothing; notify false lets a caller set several marks and send one
    // update.
    if (slot >= 0) m_betterMercenaryEquips[slot] = uniqueId;
    if (notify) updateBetterMercenaryEquipState();
}

void DPlayerData::updateBetterMercenaryEquipState()
{
    if (!gamedata::mainSceneExists()) return;
    gamedata::updateBetterMercenaryEquipState(IsNeedChangeMercenaryEquips());
}

void DPlayerData::reloadBetterMercenaryEquip(unsigned int race)
{
    // All four marks are cleared, then each slot takes the first better item found, as for the
    // player; a single notification follows the loop.
    for (uint64_t& mark : m_betterMercenaryEquips) mark = 0;
    ItemManager* store = ItemManager::GetInstance();
    for (uint64_t id : store->GetEquipList()) {
        ItemPtr item = store->GetItem(id);
        const ItemDataStruct* row = item ? item->GetConfig() : nullptr;
        if (!row) continue;
        const int slot = mercenarySlotOf(row->equipType);
        if (slot >= 0 && m_betterMercenaryEquips[slot] != 0) continue;
        if (slot >= 0 && IsMercenaryEquipmentBetter(item, race)) m_betterMercenaryEquips[slot] = item->uniqueId;
    }
    updateBetterMercenaryEquipState();
}

bool DPlayerData::IsNeedChangePlayerEquips() const
{
    // A mark of 0 means none, so an item with unique id 0 can never count as a better item.
    for (uint64_t mark : m_betterEquips)
        if (mark) return true;
    return false;
}

bool DPlayerData::IsNeedChangeMercenaryEquips() const
{
    for (uint64_t mark : m_betterMercenaryEquips)
        if (mark) return true;
    return false;
}

void DPlayerData::OneKeyChangePlayerEquips()
{
    // One put-on request per marked slot; the marks themselves are not cleared here.
    for (uint64_t mark : m_betterEquips) {
        if (!mark) continue;
        C2S_PutOnEquipment put;
        put.uniqueId = mark;
        put.firstFlag = true;
        put.secondFlag = false;
        g_SendMsg(&put);
    }
}

void DPlayerData::OneKeyChangeMercenaryEquips(unsigned int mercenaryId)
{
    // Target fallback: the given id, else the fighting mercenary, else 1, the first place; every
    // request goes to that one mercenary, while the marks come from the race last passed to
    // reloadBetterMercenaryEquip.
    unsigned int id = mercenaryId;
    if (id == 0) id = base().activeMercenary;
    if (id == 0) id = 1;
    for (uint64_t mark : m_betterMercenaryEquips) {
        if (!mark) continue;
        C2S_MercenaryPutOnEquip put;
        put.mercenaryId = id;
        put.itemUniqueId = mark;
        g_SendMsg(&put);
    }
}

// --- Counts and suits -----------------------------------------------------------------

uint32_t DPlayerData::GetItemCountByTemplateId(uint32_t templateId) const
{
    // Sums stack counts over store entries of that template: stacks of 3 and 5 give 8.
    uint32_t count = 0;
    for (const auto& entry : ItemManager::GetInstance()->GetEquipMap())
        if (entry.second->templateId == templateId) count += entry.second->stackCount;
    return count;
}

uint32_t DPlayerData::GetItemCountByUniqueId(uint64_t uniqueId) const
{
    // An id the store does not hold counts 0.
    ItemPtr item = ItemManager::GetInstance()->GetItem(uniqueId);
    return item ? item->stackCount : 0;
}

bool DPlayerData::CheckItem(uint32_t templateId, uint32_t n) const
{
    // Stops as soon as the running total reaches n; with n 0 the result is true only when some
    // entry has the template.
    uint32_t count = 0;
    for (const auto& entry : ItemManager::GetInstance()->GetEquipMap()) {
        if (entry.second->templateId != templateId) continue;
        count += entry.second->stackCount;
        if (count >= n) return true;
    }
    return false;
}

bool DPlayerData::IsHaveNShow() const
{
    ItemManager* store = ItemManager::GetInstance();
    return store->GetItemCountFromBacpackByTemplateId(6) > 9 || store->GetItemCountFromBacpackByTemplateId(2) != 0;
}

namespace {

// The smallest value over the ten worn items, from start; 0 as soon as a
// slot is empty or holds no equipment record.
template <class Value>
uint32_t smallestWorn(const DPlayerData& player, uint32_t start, Value value)
{
    // start also caps the result: if all ten slots hold equipment and each value is at least
    // start, start is returned.
    uint32_t lowest = start;
    for (unsigned int slot = 0; slot < DPlayerData::kSlotCount; ++slot) {
        ItemEquipment* e = asEquipment(player.GetEquipmentData(slot));
        if (!e) return 0;
        const uint32_t v = value(*e);
        if (v < lowest) lowest = v;
    }
    return lowest;
}

} // namespace

uint32_t DPlayerData::getFullEnhancedLevel() const
{
    // Enhanced level 3 in one slot and 6 in the other nine gives 3; one empty slot gives 0.
    return smallestWorn(*this, 999, [](const ItemEquipment& e) { return e.m_enhancedLevel; });
}

uint32_t DPlayerData::GetGemSuitCount() const
{
    return smallestWorn(*this, 268435455, [](const ItemEquipment& e) { return e.GetGemCount(); });
}

uint32_t DPlayerData::GetGemSuitLevel() const
{
    return smallestWorn(*this, 268435455, [](const ItemEquipment& e) { return e.GetGemLv(); });
}

uint32_t DPlayerData::GetEquipStarLevel() const
{
    return smallestWorn(*this, 268435455, [](const ItemEquipment& e) { return static_cast<uint32_t>(e.m_starNum); });
}
