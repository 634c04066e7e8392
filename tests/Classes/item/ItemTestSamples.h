#pragma once

// One equipment record with a value in both versioned parts (jewels, random
// properties, star attributes), and the bytes it packs to. Shared by the item
// record tests and the message table that carries it inside character data.

#include <boost/shared_ptr.hpp>

#include "Classes/item/ItemBase.h"

namespace prototest {

inline constexpr const char* kSampleEquipmentHex =
    "05 CC C8 CD E8 03 CF 00 00 00 00 01 00 00 00 01 03 " // base: count 5 and five fields
    "08 04 00 05 00 07 04 0B 00 00 0C 15 16 17 02 03 CD 10 27";

inline boost::shared_ptr<protocol::game_server::ItemEquipment> sampleEquipment()
{
    boost::shared_ptr<protocol::game_server::ItemEquipment> e(new protocol::game_server::ItemEquipment);
    e->ownerId = 200;
    e->templateId = 1000;
    e->uniqueId = 1ull << 32;
    e->stackCount = 1;
    e->baseFlag = 3;
    e->m_jewelProperty[1] = 5;
    e->m_jewelProperty[3] = 7;
    e->m_randomProperty[0] = 11;
    e->m_randomProperty[3] = 12;
    e->m_specialProperty = 21;
    e->m_enhancedLevel = 22;
    e->m_2specialProperty = 23;
    e->m_starNum = 2;
    e->m_starAttrType = 3;
    e->m_starAttrValue = 10000;
    return e;
}

} // namespace prototest
