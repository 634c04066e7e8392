/*
 * Decodes item records. The item pointer field reads a tag, builds the matching class and lets it
 * unpack itself. Equipment reads the base record and then its own versioned part, counting the
 * non-zero gem and random-property entries as it reads them.
 */
#include "Classes/item/ItemBase.h"

namespace protocol::game_server {

namespace {

// An equipment array that counts, while it is read, the entries that are not
// zero. Written like any fixed array with a 64-bit count.
struct CountingArray {
    // References into the equipment, so reading fills its arrays and counters directly.
    uint32_t (&items)[4];
    uint32_t& nonZero;
};

} // namespace

} // namespace protocol::game_server

namespace protocol {

template <>
struct FieldCodec<game_server::CountingArray> {
    static void write(mp_packer* p, const game_server::CountingArray& a)
    {
        // Writing ignores the count and writes the four values as an ordinary fixed array.
        writeField(p, fixedArray<uint64_t>(a.items));
    }
    static int read(FieldReader& r, game_server::CountingArray& a)
    {
        uint64_t count = 0;
        // The count comes from the wire and may exceed four.
        if (int rc = mp_unpack_uint64(r.data, r.size, &r.pos, &count))
            return rc;
        for (uint64_t i = 0; i < count; ++i) {
            uint32_t value = 0;
            if (int rc = readField(r, value))
                return rc;
            // Entries beyond the four slots are read and dropped.
            if (i < 4) {
                a.items[i] = value;
                // Example: entries 5, 0, 9, 0 give items {5,0,9,0} and add 2 to nonZero.
                if (value != 0)
                    ++a.nonZero;
            }
        }
        return 0;
    }
};

int FieldCodec<game_server::ItemPtr>::read(FieldReader& r, game_server::ItemPtr& item)
{
    uint64_t tag = 0;
    if (int rc = mp_unpack_uint64(r.data, r.size, &r.pos, &tag))
        return rc;
    if (tag == game_server::kNullItemTag) {
        item.reset();
        return 0;
    }
    // Only tags 0, 1 and 2 build an item; any other tag fails the field with -1.
    game_server::ItemPtr fresh = game_server::CreateItemForTag(tag);
    if (!fresh)
        return -1;
    // The reader's position is copied into Unpack's unsigned long and back, so reading resumes
    // after the item's bytes.
    unsigned long position = r.pos;
    int rc = fresh->Unpack(const_cast<char*>(r.data), r.size, &position);
    r.pos = static_cast<uint32_t>(position);
    if (rc != 0)
        return rc;
    // The caller's pointer is replaced only after a successful unpack, so a failure leaves it as
    // it was.
    item = fresh;
    return 0;
}

} // namespace protocol

namespace protocol::game_server {

ItemPtr CreateItemForTag(uint64_t tag)
{
    switch (tag) {
    case 0: return ItemPtr(new ItemEquipment);
    case 1: return ItemPtr(new ItemSupplement);
    case 2: return ItemPtr(new ItemMisc);
    default: return ItemPtr();
    }
}

void ItemBase::Pack(mp_packer* packer, bool /*clearFirst: items never clear*/)
{
    packVersioned(packer, ownerId, templateId, uniqueId, stackCount, baseFlag);
}

int ItemBase::unpackBase(FieldReader& r)
{
    return unpackVersioned<ShortRecord::StopReading>(r, ownerId, templateId, uniqueId, stackCount,
                                                     baseFlag);
}

int ItemBase::Unpack(void* buffer, unsigned long length, unsigned long* position)
{
    return unpackAt(buffer, length, position, [this](FieldReader& r) { return unpackBase(r); });
}

void ItemEquipment::Pack(mp_packer* packer, bool clearFirst)
{
    ItemBase::Pack(packer, clearFirst);
    packVersioned(packer, fixedArray<uint64_t>(m_jewelProperty), fixedArray<uint64_t>(m_randomProperty),
                  m_specialProperty, m_enhancedLevel, m_2specialProperty, m_starNum, m_starAttrType,
                  m_starAttrValue);
}

int ItemEquipment::Unpack(void* buffer, unsigned long length, unsigned long* position)
{
    return unpackAt(buffer, length, position, [this](FieldReader& r) {
        if (int rc = unpackBase(r))
            return rc;
        // CountingArray only adds, so both counts are zeroed here to reflect this decode alone.
        m_jewelSlotCount = 0;
        m_randomPropertyCount = 0;
        return unpackVersioned<ShortRecord::StopReading>(
            r, CountingArray{m_jewelProperty, m_jewelSlotCount},
            CountingArray{m_randomProperty, m_randomPropertyCount}, m_specialProperty, m_enhancedLevel,
            m_2specialProperty, m_starNum, m_starAttrType, m_starAttrValue);
    });
}

} // namespace protocol::game_server
