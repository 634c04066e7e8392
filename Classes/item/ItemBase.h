#pragma once

// The item records carried by the protocol: ItemBase and its three classes,
// their versioned wire layout, the item pointer field with its type tags, and
// the weak item reference handed to scripts.
//
// Wire layout. Every item begins with the base record: its field count (5)
// then ownerId, templateId, uniqueId, stackCount, baseFlag. An equipment adds
// a second versioned part (count 8): the four gem slots and the four random
// properties (each a count of 4 and four values), then the special property,
// enhancement level, second special property, star count, star attribute
// type and star attribute value. A reader given fewer fields than it knows
// stops and leaves the rest as they were; more fields are read as unsigned
// integers and dropped.
//
// An item pointer is written as a tag: the item's GetTypeId() (0 equipment,
// 1 supplement, 2 misc) followed by the item, or 127 alone for null. Any other
// tag fails the decode with -1.

#include <string>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "Classes/protocol/ProtocolBase.h"
#include "engine/base/ccTypes.h"

struct ItemDataStruct;

namespace protocol::game_server {

// Quality colours (the colour index of an item).
enum ITEM_QUALITY_COLOR { WHITE = 0, GREEN = 1, BLUE = 2, PURPLE = 3, ORANGE = 4, RED = 5 };
// The kinds of special properties an equipment carries (getSqType).
enum ITEM_SQ_TYPE { EST_SQ_NULL = 0, EST_SQ_NOR = 1, EST_SQ_CRIDET = 2, EST_SQ_GOD = 4 };
constexpr unsigned int RANDOM_PROPERTY_TYPE_MAX = 4;

class ItemBase {
public:
    virtual ~ItemBase() = default;
    // 0 equipment, 1 supplement, 2 misc: the item's wire tag.
    virtual int GetTypeId() const = 0;
    // The script type under which the item is handed to scripts.
    virtual const char* GetLuaName() const = 0;
    // Writes the item's records. Never clears the packer, whatever the flag.
    virtual void Pack(mp_packer* packer, bool clearFirst);
    virtual int Unpack(void* buffer, unsigned long length, unsigned long* position);
    // The name shown for the item; "null" when the item table lacks it.
    virtual std::string getColorName();

    // The item's template row, or null.
    const ItemDataStruct* GetConfig() const;
    // Whether the template row exists and has that item class.
    bool IsItemClass(unsigned int itemClass) const;

    uint64_t ownerId = 0;     // the owning character's role id
    uint32_t templateId = 0;  // row key of the item table
    uint64_t uniqueId = 0;    // server-wide unique id
    uint32_t stackCount = 0;  // pieces in the stack
    uint32_t baseFlag = 0;    // bit 0 bound, bit 1 safe from dropping

    bool bind() const { return (baseFlag & 1u) != 0; }
    bool DropSafe() const { return (baseFlag & 2u) != 0; }
    void SetBind(bool on) { baseFlag = on ? (baseFlag | 1u) : (baseFlag & ~1u); }
    void SetDropSafe(bool on) { baseFlag = on ? (baseFlag | 2u) : (baseFlag & ~2u); }

protected:
    int unpackBase(FieldReader& r);
};

class ItemEquipment : public ItemBase {
public:
    int GetTypeId() const override { return 0; }
    const char* GetLuaName() const override { return "ItemEquipLua"; }
    void Pack(mp_packer* packer, bool clearFirst) override;
    int Unpack(void* buffer, unsigned long length, unsigned long* position) override;
    // The name between colour tags of the colour index.
    std::string getColorName() override;

    // The equipment score that decides upgrades and sort orders, cached once
    // it is not 0; 1 (not cached) without a template row.
    uint32_t GetScore();
    // The tint of the quality (random property count), or of quality q; both
    // at most 5.
    engine::ccColor3B getColor() const;
    static engine::ccColor3B getColor(uint32_t quality);
    // 5 with a special property, else the random property count.
    uint32_t getColorIdx() const;
    bool IsSingleSq() const;
    uint32_t getSqType() const;
    // The level reached by the first (second) special property through the
    // player data's amounts per level, and what is left toward the next.
    uint32_t GetSpecialLevel(int& rest) const;
    uint32_t Get2SpecialLevel(int& rest) const;
    // Jewel slots holding a known gem; the lowest gem level (0 when a slot
    // holds no known gem).
    uint32_t GetGemCount() const;
    uint32_t GetGemLv() const;
    void GetPropertyData(int type, int& a, int& b) const;
    uint32_t GetEnhancedLevel() const { return m_enhancedLevel; }
    void SetEnhancedLevel(uint32_t level) { m_enhancedLevel = level; }
    uint32_t GetRandomPropertyCount() const { return m_randomPropertyCount; }
    // The quality colour index, as getColorIdx.
    uint32_t GetColor() const { return getColorIdx(); }
    uint32_t GetJewelSlotCount() const { return m_jewelSlotCount; }
    // The honour points a fusion with this piece costs (the player data's
    // fusion price): 0 for a piece without a special property, which no
    // fusion takes.
    uint32_t Credit() const;
    // The random property at index 0..3; 0 for any other index.
    uint32_t GetRandmProperty(int index) const
    {
        return index >= 0 && index < 4 ? m_randomProperty[index] : 0;
    }
    uint32_t GetStarNum() const { return m_starNum; }
    uint32_t GetStarAttrType() const { return m_starAttrType; }
    uint32_t GetStarAttrValue() const { return m_starAttrValue; }

    uint32_t m_jewelProperty[4] = {};   // gem slots; 0 = slot not open
    uint32_t m_randomProperty[4] = {};  // random properties; 0 = none
    uint32_t m_specialProperty = 0;
    uint32_t m_enhancedLevel = 0;
    uint32_t m_2specialProperty = 0;
    uint16_t m_starNum = 0;
    uint16_t m_starAttrType = 0;
    uint32_t m_starAttrValue = 0;
    // Not on the wire: set by the reader to the non-zero entries it read.
    uint32_t m_randomPropertyCount = 0;
    uint32_t m_jewelSlotCount = 0;
    // Not on the wire: cached score kept by the item logic.
    uint32_t m_score = 0;
};

class ItemSupplement : public ItemBase {
public:
    int GetTypeId() const override { return 1; }
    const char* GetLuaName() const override { return "ItemSuppleLua"; }
};

class ItemMisc : public ItemBase {
public:
    int GetTypeId() const override { return 2; }
    const char* GetLuaName() const override { return "ItemMiscLua"; }
    // The name, followed by "*" and the count when more than one.
    std::string getColorName() override;
};

using ItemPtr = boost::shared_ptr<ItemBase>;

// The tag of a null item pointer.
constexpr uint64_t kNullItemTag = 127;

// A new item of the class a wire tag names (all fields zero), or null for a
// tag that names none.
ItemPtr CreateItemForTag(uint64_t tag);

// A weak reference to an item, the form in which scripts hold items. Both
// operators return the raw item, or null once the item is gone; the pointer
// stays valid only while another owner keeps the item.
template <class T>
class LuaVersion {
public:
    LuaVersion() = default;
    LuaVersion(const boost::shared_ptr<T>& item) : m_item(item) {}

    operator T*() const { return m_item.lock().get(); }
    // The item, kept alive by the returned pointer; empty once it is gone.
    boost::shared_ptr<T> lock() const { return m_item.lock(); }
    T* operator->() const { return m_item.lock().get(); }

private:
    boost::weak_ptr<T> m_item;
};

} // namespace protocol::game_server

namespace protocol {

// Item pointer field: the tag, then the item unless it is null.
template <>
struct FieldCodec<game_server::ItemPtr> {
    static void write(mp_packer* p, const game_server::ItemPtr& item)
    {
        if (!item) {
            mp_pack_uint64(p, game_server::kNullItemTag);
            return;
        }
        mp_pack_uint64(p, static_cast<uint64_t>(item->GetTypeId()));
        item->Pack(p, false);
    }
    static int read(FieldReader& r, game_server::ItemPtr& item);
};

} // namespace protocol

// The item as equipment, or null for another kind of item or none.
inline protocol::game_server::ItemEquipment* asEquipment(const protocol::game_server::ItemPtr& item)
{
    return item && item->GetTypeId() == 0 ? static_cast<protocol::game_server::ItemEquipment*>(item.get()) : nullptr;
}
