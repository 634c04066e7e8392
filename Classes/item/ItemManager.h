#pragma once

// The client-side store of the character's bag: equipment and other items
// by unique id, each kind with an id list in the order the bag shows it.
// Equipment is listed by colour index, then score, both descending (other
// items in the equipment map after all equipment); other items by template
// id ascending. Items of equal keys keep their order of arrival.
//
// Adding an item inserts its id where a stable sort would put it, so a fill
// of n items costs n binary searches instead of n sorts. An updated item
// keeps its position until the next add, which then sorts the whole list
// again, as a sort after every add would.
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "Classes/item/ItemBase.h"
#include "Classes/protocol/AccountMessages.h"

class ItemManager {
public:
    using ItemPtr = protocol::game_server::ItemPtr;
    using IdList = std::vector<uint64_t>;

    static ItemManager* GetInstance();

    void reset();
    // Refills both kinds from the login package; an id that occurs twice
    // keeps the later item and is listed once.
    void RecvOnlineData(const protocol::game_server::SPlayerPackage& package);

    bool AddItem(const ItemPtr& item);
    bool AddMiscItem(const ItemPtr& item);
    ItemPtr RemoveItem(uint64_t uniqueId);
    ItemPtr RemoveMiscItem(uint64_t uniqueId);
    // Replaces a stored item, keeping its list position; the old item, or
    // empty (nothing stored) when the id is unknown.
    ItemPtr UpdateItem(const ItemPtr& item);
    ItemPtr UpdateMiscItem(const ItemPtr& item);
    ItemPtr GetItem(uint64_t uniqueId) const;
    ItemPtr GetMiscItem(uint64_t uniqueId) const;

    const std::map<uint64_t, ItemPtr>& GetEquipMap() const { return m_equips; }
    const IdList& GetEquipList() const { return m_equipList; }
    const std::map<uint64_t, ItemPtr>& GetMiscMap() const { return m_miscs; }
    const IdList& GetMiscList() const { return m_miscList; }

    int GetBackpackSpace() const;
    // Stack counts of a template: other items below 10000, equipment from it.
    uint32_t GetItemCountFromBacpackByTemplateId(uint32_t templateId) const;
    ItemPtr GetItemFromWarehouseByTemplateId(uint32_t templateId) const;
    uint32_t GetEquipCountWithColor(uint32_t color) const;
    uint32_t GetEquipCountWithEquipType(uint32_t type) const;
    // A new unowned item of the template's class, or empty.
    static ItemPtr MakeFakeItem(uint32_t templateId, uint32_t count);

    // Remake material: weakest first, red and safe items left out.
    std::list<ItemPtr> GetAllEquipForRemake() const;
    // Candidates for a worn slot: best first.
    std::list<ItemPtr> GetAllEquipForEquip(uint32_t type) const;

    // The orders, on unique ids (true: a before b).
    bool CompareItemEx(uint64_t a, uint64_t b) const;
    bool CompareItem(uint64_t a, uint64_t b) const;

private:
    struct Side;
    void insertSorted(IdList& list, uint64_t id, bool equipment);
    void sortAll(IdList& list, bool equipment);

    std::map<uint64_t, ItemPtr> m_equips;
    IdList m_equipList;
    std::map<uint64_t, ItemPtr> m_miscs;
    IdList m_miscList;
    // An update may have changed a listed item's key: the next add sorts.
    bool m_equipDirty = false;
    bool m_miscDirty = false;
};

// A resettable map of raw item pointers that nothing fills.
class CItemPool {
public:
    static CItemPool* GetSingleton();
    void reset() { m_items.clear(); }
    const std::map<uint64_t, protocol::game_server::ItemBase*>& items() const { return m_items; }

private:
    std::map<uint64_t, protocol::game_server::ItemBase*> m_items;
};
