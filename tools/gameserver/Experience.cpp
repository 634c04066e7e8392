#include "tools/gameserver/Experience.h"

#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

void setLevelAbilities(uint32_t race, uint32_t level, SPlayerStatus& status)
{
    // A base by race, growing with level.
    uint32_t* a = status.abilityData;
    if (level == 0) level = 1;
    a[ABILITY_TYPE_POWER] = (race == RACE_TYPE_WARRIOR ? 12 : 6) + level * 2;
    a[ABILITY_TYPE_AGILITY] = (race == RACE_TYPE_HUNTER ? 12 : 6) + level * 2;
    a[ABILITY_TYPE_INTELLIGENCE] = (race == RACE_TYPE_MAGE ? 12 : 6) + level * 2;
    a[ABILITY_TYPE_ENDURANCE] = 8 + level * 2;
    a[ABILITY_TYPE_ARMOR] = 5 + level;
    a[ABILITY_TYPE_HP_MAX] = 100 + level * 20;
    a[ABILITY_TYPE_MP_MAX] = 50 + level * 10;
    a[ABILITY_TYPE_DAMAGE_MIN] = 3 + level * 3;
    a[ABILITY_TYPE_DAMAGE_MAX] = 5 + level * 5;
    a[ABILITY_TYPE_ACCURACY] = level;
    a[ABILITY_TYPE_DODGE] = level / 2;
    a[ABILITY_TYPE_BATTLE_POWER] = 100 + level * 50;
}

uint32_t gainExperience(S2C_CharacterData& character, uint64_t experience)
{
    SPlayerBaseData& b = character.playerFullData.playerBaseData;
    if (b.level == 0) b.level = 1;
    b.exp += experience;
    uint32_t gained = 0;
    while (b.level < tables::sample::kMaxPlayerLevel) {
        const uint64_t need = tables::sample::levelExperience(b.race, b.level);
        if (b.exp < need) break;
        b.exp -= need;
        ++b.level;
        ++gained;
    }
    if (gained) setLevelAbilities(b.race, b.level, character.playerStatus);
    return gained;
}

} // namespace gameserver
