/*
 * Keeps the bag on the client in two kinds: items from the package's backpack in the equipment
 * map, and items from its warehouse in the misc map. Each kind has an id list kept in display
 * order. Adds insert into that list with a binary search. Updates replace the pointer in place and
 * set the kind's dirty flag, so the next add re-sorts that whole list. Removes erase from both the
 * map and the list. Queries scan the maps, while the remake and equip candidate lists walk the
 * equipment id list and then sort by their own keys.
 */
#include "Classes/item/ItemManager.h"

#include <algorithm>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/gdefine.h"

using protocol::game_server::ITEM_CLASS_EQUIPMENT;
using protocol::game_server::ITEM_CLASS_MISC;
using protocol::game_server::ITEM_CLASS_SUPPLEMENT;
using protocol::game_server::ItemEquipment;
using protocol::game_server::ItemMisc;
using protocol::game_server::ItemPtr;
using protocol::game_server::ItemSupplement;
using protocol::game_server::SPlayerPackage;

namespace {

gdefine<ItemManager> g_items;
gdefine<CItemPool> g_pool;

// The equipment order: equipment before everything else, then the key
// colour index * 100000 + score, descending (unsigned 32-bit arithmetic).
bool equipBefore(const ItemPtr& a, const ItemPtr& b)
{
    // Two non-equipment items compare equal, and equipment comes before non-equipment.
    ItemEquipment* ea = asEquipment(a);
    ItemEquipment* eb = asEquipment(b);
    if (!ea || !eb) return ea && !eb;
    // The colour index decides the order only while scores stay below 100000. For example, colour
    // 3 with score 1234 gives 301234, which sorts before colour 2 with score 99999 (299999).
    const uint32_t ka = ea->getColorIdx() * 100000u + ea->GetScore();
    const uint32_t kb = eb->getColorIdx() * 100000u + eb->GetScore();
    return ka > kb;
}

bool miscBefore(const ItemPtr& a, const ItemPtr& b)
{
    // A null pointer is never before anything, and nothing is before it.
    return a && b && a->templateId < b->templateId;
}

} // namespace

ItemManager* ItemManager::GetInstance()
{
    return g_items.get();
}

CItemPool* CItemPool::GetSingleton()
{
    return g_pool.get();
}

void ItemManager::reset()
{
    // Both kinds and both dirty flags are cleared together, so a later add does not re-sort
    // because of stale state.
    m_equips.clear();
    m_equipList.clear();
    m_miscs.clear();
    m_miscList.clear();
    m_equipDirty = m_miscDirty = false;
}

bool ItemManager::CompareItemEx(uint64_t a, uint64_t b) const
{
    auto ia = m_equips.find(a), ib = m_equips.find(b);
    // An unknown id on either side yields false, which makes the pair look equal.
    if (ia == m_equips.end() || ib == m_equips.end()) return false;
    return equipBefore(ia->second, ib->second);
}

bool ItemManager::CompareItem(uint64_t a, uint64_t b) const
{
    auto ia = m_miscs.find(a), ib = m_miscs.find(b);
    if (ia == m_miscs.end() || ib == m_miscs.end()) return false;
    return miscBefore(ia->second, ib->second);
}

void ItemManager::sortAll(IdList& list, bool equipment)
{
    auto& map = equipment ? m_equips : m_miscs;
    // Each id is looked up once and paired with its item so the comparator does no map lookups.
    // map.at throws std::out_of_range if a listed id is missing from the map.
    std::vector<std::pair<ItemPtr, uint64_t>> items;
    items.reserve(list.size());
    for (uint64_t id : list) items.emplace_back(map.at(id), id);
    // A stable sort keeps the arrival order of items with equal keys, which is what the
    // incremental insert reproduces.
    std::stable_sort(items.begin(), items.end(), [equipment](const auto& a, const auto& b) {
        return equipment ? equipBefore(a.first, b.first) : miscBefore(a.first, b.first);
    });
    for (size_t i = 0; i < items.size(); ++i) list[i] = items[i].second;
}

void ItemManager::insertSorted(IdList& list, uint64_t id, bool equipment)
{
    bool& dirty = equipment ? m_equipDirty : m_miscDirty;
    // The id is appended first. In the sorted case the searched range excludes this last slot, and
    // the id is then rotated into place.
    list.push_back(id);
    if (dirty) {
        // An updated item may stand out of order: sort everything, as a
        // sort after each add does.
        sortAll(list, equipment);
        dirty = false;
        return;
    }
    // The list is sorted: a stable sort would put the new id after every
    // item that does not come after it.
    auto& map = equipment ? m_equips : m_miscs;
    const ItemPtr& item = map.at(id);
    // upper_bound finds the first listed item that the new one comes before, so the new id lands
    // after every item with an equal key. For example, equipment keys [900, 500, 500, 100] plus a
    // new 500 gives position 3, just ahead of 100.
    auto position = std::upper_bound(list.begin(), list.end() - 1, item, [&](const ItemPtr& x, uint64_t other) {
        const ItemPtr& y = map.at(other);
        return equipment ? equipBefore(x, y) : miscBefore(x, y);
    });
    // Rotating [position, end) by one moves the appended id to position and shifts the rest right
    // by one, keeping their order.
    std::rotate(position, list.end() - 1, list.end());
}

void ItemManager::RecvOnlineData(const SPlayerPackage& package)
{
    // Starts from empty. Null entries are skipped, so neither map ever holds a null pointer; every
    // other insertion path rejects null as well.
    reset();
    for (const ItemPtr& item : package.backpack) {
        if (!item) continue;
        // A repeated unique id is listed only once, and the later item replaces the earlier one in
        // the map.
        if (!m_equips.count(item->uniqueId)) m_equipList.push_back(item->uniqueId);
        m_equips[item->uniqueId] = item;
    }
    for (const ItemPtr& item : package.warehouse) {
        if (!item) continue;
        if (!m_miscs.count(item->uniqueId)) m_miscList.push_back(item->uniqueId);
        m_miscs[item->uniqueId] = item;
    }
    // Both lists are sorted once after the fill, and reset already cleared the dirty flags.
    sortAll(m_equipList, true);
    sortAll(m_miscList, false);
}

bool ItemManager::AddItem(const ItemPtr& item)
{
    // A null item or an already stored id is rejected with false; the stored item is not replaced.
    if (!item || m_equips.count(item->uniqueId)) return false;
    m_equips[item->uniqueId] = item;
    insertSorted(m_equipList, item->uniqueId, true);
    return true;
}

bool ItemManager::AddMiscItem(const ItemPtr& item)
{
    if (!item || m_miscs.count(item->uniqueId)) return false;
    m_miscs[item->uniqueId] = item;
    insertSorted(m_miscList, item->uniqueId, false);
    return true;
}

namespace {

ItemPtr removeFrom(std::map<uint64_t, ItemPtr>& map, std::vector<uint64_t>& list, uint64_t id)
{
    auto it = map.find(id);
    if (it == map.end()) return ItemPtr();
    ItemPtr item = it->second;
    map.erase(it);
    // The list search is linear. Erasing keeps the remaining ids in order, so no re-sort flag is
    // needed.
    auto pos = std::find(list.begin(), list.end(), id);
    if (pos != list.end()) list.erase(pos);
    return item;
}

ItemPtr updateIn(std::map<uint64_t, ItemPtr>& map, const ItemPtr& item, bool& dirty)
{
    // A null item or an unknown id changes nothing and leaves the dirty flag as it was.
    if (!item) return ItemPtr();
    auto it = map.find(item->uniqueId);
    if (it == map.end()) return ItemPtr();
    ItemPtr old = it->second;
    it->second = item;
    // The replacement may have a different sort key, so the list is marked for a full sort on the
    // next add.
    dirty = true;
    return old;
}

ItemPtr find(const std::map<uint64_t, ItemPtr>& map, uint64_t id)
{
    auto it = map.find(id);
    return it == map.end() ? ItemPtr() : it->second;
}

} // namespace

ItemPtr ItemManager::RemoveItem(uint64_t uniqueId) { return removeFrom(m_equips, m_equipList, uniqueId); }
ItemPtr ItemManager::RemoveMiscItem(uint64_t uniqueId) { return removeFrom(m_miscs, m_miscList, uniqueId); }
ItemPtr ItemManager::UpdateItem(const ItemPtr& item) { return updateIn(m_equips, item, m_equipDirty); }
ItemPtr ItemManager::UpdateMiscItem(const ItemPtr& item) { return updateIn(m_miscs, item, m_miscDirty); }
ItemPtr ItemManager::GetItem(uint64_t uniqueId) const { return find(m_equips, uniqueId); }
ItemPtr ItemManager::GetMiscItem(uint64_t uniqueId) const { return find(m_miscs, uniqueId); }

int ItemManager::GetBackpackSpace() const
{
    const uint32_t capacity = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.packageCapacity;
    const size_t used = m_equips.size();
    // Only entries in the equipment map count as used. Capacity 30 with 32 entries gives 0 rather
    // than a negative value.
    return capacity < used ? 0 : static_cast<int>(capacity - used);
}

uint32_t ItemManager::GetItemCountFromBacpackByTemplateId(uint32_t templateId) const
{
    // Ids below 10000 are searched in the misc map, and others in the equipment map. The result is
    // the sum of the stack counts, not the number of entries.
    const auto& map = templateId < 10000 ? m_miscs : m_equips;
    uint32_t count = 0;
    for (const auto& entry : map)
        if (entry.second->templateId == templateId) count += entry.second->stackCount;
    return count;
}

ItemPtr ItemManager::GetItemFromWarehouseByTemplateId(uint32_t templateId) const
{
    // Returns the matching item with the lowest unique id, because the map is ordered by id.
    for (const auto& entry : m_miscs)
        if (entry.second->templateId == templateId) return entry.second;
    return ItemPtr();
}

uint32_t ItemManager::GetEquipCountWithColor(uint32_t color) const
{
    uint32_t count = 0;
    // Compares against the unclamped colour index, so a colour above 5 can match a random property
    // count.
    for (const auto& entry : m_equips)
        if (ItemEquipment* e = asEquipment(entry.second))
            if (e->getColorIdx() == color) ++count;
    return count;
}

uint32_t ItemManager::GetEquipCountWithEquipType(uint32_t type) const
{
    uint32_t count = 0;
    for (const auto& entry : m_equips)
        if (ItemEquipment* e = asEquipment(entry.second))
            if (const ItemDataStruct* row = e->GetConfig())
                if (row->equipType == type) ++count;
    return count;
}

// Only the template id and stack count are set; the item is not stored in either map. A missing
// template row or a class other than misc, supplement or equipment gives an empty pointer.
ItemPtr ItemManager::MakeFakeItem(uint32_t templateId, uint32_t count)
{
    const ItemDataStruct* row = TemplateData::Instance()->GetItemData(templateId);
    if (!row) return ItemPtr();
    ItemPtr item;
    switch (row->itemClass) {
    case ITEM_CLASS_MISC: item.reset(new ItemMisc); break;
    case ITEM_CLASS_SUPPLEMENT: item.reset(new ItemSupplement); break;
    case ITEM_CLASS_EQUIPMENT: item.reset(new ItemEquipment); break;
    default: return ItemPtr();
    }
    item->templateId = templateId;
    item->stackCount = count;
    return item;
}

std::list<ItemPtr> ItemManager::GetAllEquipForRemake() const
{
    std::list<ItemPtr> result;
    for (uint64_t id : m_equipList) {
        ItemPtr item = GetItem(id);
        if (!item) continue;
        if (ItemEquipment* e = asEquipment(item))
            if (e->getColorIdx() == 5 || (e->baseFlag & 1u)) continue;
        result.push_back(item);
    }
    // Weakest first; items that are not equipment (none are expected here)
    // after all equipment.
    result.sort([](const ItemPtr& a, const ItemPtr& b) {
        ItemEquipment* ea = asEquipment(a);
        ItemEquipment* eb = asEquipment(b);
        if (!ea || !eb) return ea && !eb;
        return ea->getColorIdx() * 10000u + ea->GetScore() < eb->getColorIdx() * 10000u + eb->GetScore();
    });
    return result;
}

std::list<ItemPtr> ItemManager::GetAllEquipForEquip(uint32_t type) const
{
    std::list<ItemPtr> result;
    for (uint64_t id : m_equipList) {
        ItemPtr item = GetItem(id);
        if (!item) continue;
        // Only equipment is filtered by slot type; non-equipment items in the map pass the filter.
        if (ItemEquipment* e = asEquipment(item)) {
            const ItemDataStruct* row = e->GetConfig();
            if (!row || row->equipType != type) continue;
        }
        result.push_back(item);
    }
    // Best first.
    result.sort([](const ItemPtr& a, const ItemPtr& b) {
        ItemEquipment* ea = asEquipment(a);
        ItemEquipment* eb = asEquipment(b);
        if (!ea || !eb) return ea && !eb;
        // Here score dominates and colour only breaks near-ties. For example, score 121 with
        // colour 0 (1210) ranks before score 120 with colour 2 (1202).
        return ea->GetScore() * 10u + ea->getColorIdx() > eb->GetScore() * 10u + eb->getColorIdx();
    });
    return result;
}
