/*
 * Builds a sample S2C_CharacterData with base fields, worn, backpack, warehouse and mercenary
 * items, and three mercenaries, and sends any message through the packer and decoder so tests read
 * it as the login does. equipment and stack make items with a unique id, template id and stack
 * count. sampleCharacter ties worn items to equipment slots, and mercenary items to a mercenary's
 * inventory, by those unique ids. throughTheWire packs, copies the bytes, frees the packer, reads
 * the leading message id and decodes from just after it.
 */
#pragma once

// A character-data message built with the message classes, sent through the
// packer and decoded again as the login receives it. Its items name
// templates of the sample tables (tools/tables/SampleTables.h).
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Classes/protocol/AccountMessages.h"
#include "libmp/mp_packer.h"
#include "tools/tables/SampleTables.h"

namespace chartest {

using namespace protocol::game_server;

inline boost::shared_ptr<ItemEquipment> equipment(uint64_t uid, uint32_t templateId, uint32_t enhanced = 0)
{
    // An equipment item always has a stack of 1. The enhanced level defaults to 0.
    auto e = boost::shared_ptr<ItemEquipment>(new ItemEquipment);
    e->uniqueId = uid;
    e->templateId = templateId;
    e->stackCount = 1;
    e->m_enhancedLevel = enhanced;
    return e;
}

inline ItemPtr stack(uint64_t uid, uint32_t templateId, uint32_t count, bool misc)
{
    // misc picks an ItemMisc, otherwise an ItemSupplement. Either is held through an ItemBase
    // pointer.
    ItemPtr s(misc ? static_cast<ItemBase*>(new ItemMisc) : new ItemSupplement);
    s->uniqueId = uid;
    s->templateId = templateId;
    s->stackCount = count;
    return s;
}

// Unique ids of the sample character's items.
constexpr uint64_t kWornWeapon = 5001, kWornBody = 5003, kWornRing = 5006;
// Lookups go by unique id, so every id here is distinct.
constexpr uint64_t kBagWeapon = 6001, kBagBody = 6003, kBagHelm = 6002, kBagMageWeapon = 6004;
constexpr uint64_t kMercWeapon = 7001, kMercLeg = 7004;
constexpr uint64_t kPotions = 8001, kMaterial = 8002;

inline S2C_CharacterData sampleCharacter()
{
    using tables::sample::equipmentId;
    S2C_CharacterData c;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    b.roleId = 0x1000000000000042ull;
    b.name = "\xE6\xB5\x8B\xE8\xAF\x95";  // 测试
    b.level = 25;
    b.race = 0;
    b.cristal = 300;
    b.money = 5000;
    b.packageCapacity = 60;
    // Seven over the VIP 5 threshold, so the VIP queries report level 5 with a progress of 7.
    b.totalCharge = tables::sample::vipCharge(5) + 7;
    b.quickFightTimes = 2;
    // Names the mercenary whose id is 2, which is index 1 in the list built below.
    b.activeMercenary = 2;
    c.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER] = 1234;

    auto& worn = c.playerPackage.inventory;
    worn.push_back(equipment(kWornWeapon, equipmentId(0, 0, 10), 2));
    worn.push_back(equipment(kWornBody, equipmentId(3, 0, 10)));
    worn.push_back(equipment(kWornRing, equipmentId(6, 0, 1)));
    // Each worn item's slot number matches the first argument of its equipmentId: 0, 3 and 6.
    c.playerFullData.packageData.equipment[0] = kWornWeapon;
    c.playerFullData.packageData.equipment[3] = kWornBody;
    c.playerFullData.packageData.equipment[6] = kWornRing;

    auto& bag = c.playerPackage.backpack;
    bag.push_back(equipment(kBagWeapon, equipmentId(0, 0, 20)));
    bag.push_back(equipment(kBagHelm, equipmentId(2, 0, 1)));
    bag.push_back(equipment(kBagBody, equipmentId(3, 0, 1)));
    bag.push_back(equipment(kBagMageWeapon, equipmentId(0, 1, 20)));
    c.playerPackage.warehouse.push_back(stack(kPotions, tables::sample::kSupplementBase + 1, 12, false));
    c.playerPackage.warehouse.push_back(stack(kMaterial, tables::sample::kMiscBase + 2, 3, true));
    c.playerPackage.mercenaryEuqip.push_back(equipment(kMercWeapon, equipmentId(0, 1, 10)));
    c.playerPackage.mercenaryEuqip.push_back(equipment(kMercLeg, equipmentId(4, 1, 10)));

    for (uint32_t race = 0; race < 3; ++race) {
        SMercenaryData m;
        m.baseData.id = race + 1;
        // Ids are 1, 2 and 3, and skill ids are 1001, 1101 and 1201.
        m.baseData.skillid = 1000 + race * 100 + 1;
        c.mercenaryList.mercenaries.push_back(m);
    }
    // The mercenary with id 2 holds both mercenary items, so a lookup of either id finds mercenary
    // 2.
    c.mercenaryList.mercenaries[1].baseData.inventory[0] = kMercWeapon;
    c.mercenaryList.mercenaries[1].baseData.inventory[3] = kMercLeg;
    c.factionId = 77;
    c.factionName = "Guild";
    return c;
}

// Packs a message and decodes it again from the packed bytes, as the
// dispatcher hands it to a handler.
template <class T>
T throughTheWire(T& msg)
{
    mp_packer* packer = mp_init();
    msg.Pack(packer);
    const char* data = nullptr;
    uint32_t length = 0;
    mp_get_buffer(packer, &data, &length);
    // data points into the packer's buffer, so the bytes are copied before mp_free releases it.
    std::vector<unsigned char> bytes(data, data + length);
    mp_free(&packer);
    uint32_t pos = 0;
    uint64_t id = 0;
    // Reads the message id and advances pos past it. DecodeMessage continues from that position.
    mp_unpack_uint64(bytes.data(), length, &pos, &id);
    T decoded;
    protocol::DecodeMessage(decoded, static_cast<uint32_t>(id), bytes.data(), length, pos);
    return decoded;
}

} // namespace chartest
