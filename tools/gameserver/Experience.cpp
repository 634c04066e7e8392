/*
 * Rebuilds the hero's abilities from nothing each time they are needed. setLevelAbilities writes a
 * base from race and level into a fresh SPlayerStatus, and addWornEquipment adds each package
 * piece whose unique id sits in the slot array. heroAbilities joins the two for a character.
 * refreshHeroAbilities copies into the held status only the abilities that differ, and can list
 * each change. gainExperience spends experience against the sample level table and runs that
 * refresh only when the level moved, so the abilities array in playerStatus is the state these
 * functions share.
 */
#include "tools/gameserver/Experience.h"

#include <algorithm>
#include <iterator>

#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

void setLevelAbilities(uint32_t race, uint32_t level, SPlayerStatus& status)
{
    // A base by race, growing with level.
    uint32_t* a = status.abilityData;
    // A level of 0 counts as 1, so an unset level still gets a real base: a level 1 warrior has
    // power 12 + 2 = 14 and agility 6 + 2 = 8.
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

namespace {

// One worn piece's share of the hero's abilities.
void addWornPiece(const ItemEquipment& e, uint32_t* a)
{
    unsigned int type = 0, race = 0, level = 0;
    // A template id that does not split into type, race and level adds nothing at all, not even to
    // the battle power.
    if (!tables::sample::equipmentParts(e.templateId, &type, &race, &level)) return;
    const tables::sample::EquipmentAttributes t = tables::sample::equipmentAttributes(type, race, level);
    // The same growth the item tip shows: the stars' base attribute, then
    // two percent a level of enhancement for each random property.
    const double stars = 1.0 + tables::sample::starBaseAttribute(std::min<uint32_t>(e.m_starNum, 10)) / 10000.0;
    // Enhancement and the count of random properties multiply: enhanced level 5 with 2 properties
    // gives 1 + 0.02 * 5 * 2 = 1.2. The caps of 100 and 4 hold this factor to at most 9 before
    // stars.
    const double f = stars * (1.0 + 0.02 * std::min<uint32_t>(e.m_enhancedLevel, 100) *
                                        std::min<uint32_t>(e.m_randomPropertyCount, 4));
    // The cast truncates, so a grown value of 7.9 adds 7.
    auto grown = [f](unsigned int v) { return static_cast<uint32_t>(f * v); };
    // Each random property is capped at 100000 before it is added to a primary attribute and to
    // the battle power.
    const uint32_t random[4] = {std::min<uint32_t>(e.m_randomProperty[0], 100000),
                                std::min<uint32_t>(e.m_randomProperty[1], 100000),
                                std::min<uint32_t>(e.m_randomProperty[2], 100000),
                                std::min<uint32_t>(e.m_randomProperty[3], 100000)};
    a[ABILITY_TYPE_POWER] += grown(t.power) + random[0];
    a[ABILITY_TYPE_AGILITY] += grown(t.agile) + random[1];
    a[ABILITY_TYPE_INTELLIGENCE] += grown(t.intelligence) + random[2];
    a[ABILITY_TYPE_ENDURANCE] += grown(t.endurance) + random[3];
    const uint32_t damageMin = grown(t.damageMin), damageMax = grown(t.damageMax), armor = grown(t.armor),
                   accuracy = grown(t.accuracy), dodge = grown(t.dodge), physical = grown(t.physicalResistance),
                   magic = grown(t.magicResistance), critical = grown(t.critical), tenacity = grown(t.decCritical),
                   hp = grown(t.hp), mp = grown(t.mp);
    a[ABILITY_TYPE_DAMAGE_MIN] += damageMin;
    a[ABILITY_TYPE_DAMAGE_MAX] += damageMax;
    a[ABILITY_TYPE_ARMOR] += armor;
    a[ABILITY_TYPE_ACCURACY] += accuracy;
    a[ABILITY_TYPE_DODGE] += dodge;
    a[ABILITY_TYPE_PHYSICS_DEF] += physical;
    a[ABILITY_TYPE_MAGIC_DEF] += magic;
    a[ABILITY_TYPE_CRITICAL] += critical;
    a[ABILITY_TYPE_TENACITY] += tenacity;
    a[ABILITY_TYPE_HP_MAX] += hp;
    a[ABILITY_TYPE_MP_MAX] += mp;
    // The piece's score, as the item tip counts it, is what it adds to the
    // battle power.
    a[ABILITY_TYPE_BATTLE_POWER] += damageMin + damageMax + armor + accuracy + dodge + physical + magic + critical +
                                    tenacity + hp / 10 + mp / 10 + random[0] + random[1] + random[2] + random[3];
}

} // namespace

void addWornEquipment(const std::vector<ItemPtr>& package, const uint64_t* slots, size_t slotCount,
                      uint32_t* abilityData)
{
    for (const ItemPtr& item : package) {
        // Only equipment (type id 0) with a nonzero unique id can match. A slot of 0 means empty,
        // so an item whose id is 0 would otherwise match every empty slot.
        if (!item || item->GetTypeId() != 0 || item->uniqueId == 0) continue;
        // A plain scan of the slots; a piece counts once however many slots hold its id.
        if (std::find(slots, slots + slotCount, item->uniqueId) != slots + slotCount)
            addWornPiece(static_cast<const ItemEquipment&>(*item), abilityData);
    }
}

void heroAbilities(const S2C_CharacterData& character, SPlayerStatus& status)
{
    const SPlayerBaseData& b = character.playerFullData.playerBaseData;
    // The status starts from its defaults, so nothing from an earlier calculation survives into
    // the new one.
    status = SPlayerStatus();
    setLevelAbilities(b.race, b.level, status);
    // What the hero wears: the pieces of the worn package that fill one of
    // the ten slots.
    const auto& slots = character.playerFullData.packageData.equipment;
    // The worn package is the inventory, and the slot array gives the uids of what is actually
    // worn.
    addWornEquipment(character.playerPackage.inventory, slots, std::size(slots), status.abilityData);
}

bool refreshHeroAbilities(S2C_CharacterData& character, std::vector<AbilityModify>* changes)
{
    SPlayerStatus fresh;
    heroAbilities(character, fresh);
    bool changed = false;
    // Every ability is compared, so a value that dropped (a piece taken off) is written back as
    // well as one that rose.
    for (uint32_t type = 0; type < ABILITY_TYPE_ABILITY_COUNT; ++type) {
        uint32_t& held = character.playerStatus.abilityData[type];
        if (held == fresh.abilityData[type]) continue;
        held = fresh.abilityData[type];
        changed = true;
        if (changes) {
            AbilityModify m;
            m.abilityType = type;
            // The change carries the new value, not the difference.
            m.value = held;
            changes->push_back(m);
        }
    }
    return changed;
}

uint32_t gainExperience(S2C_CharacterData& character, uint64_t experience)
{
    SPlayerBaseData& b = character.playerFullData.playerBaseData;
    // As in setLevelAbilities, level 0 becomes 1 before any experience is counted.
    if (b.level == 0) b.level = 1;
    b.exp += experience;
    uint32_t gained = 0;
    // Each pass takes one level's need from the experience. Say the table asks 100 at level 1 and
    // 120 at level 2: 250 experience from 0 gives level 3 with 30 left, and the function answers
    // 2. At the table's last level the loop stops and experience only grows.
    while (b.level < tables::sample::kMaxPlayerLevel) {
        const uint64_t need = tables::sample::levelExperience(b.race, b.level);
        if (b.exp < need) break;
        b.exp -= need;
        ++b.level;
        ++gained;
    }
    // Abilities are refreshed only when a level was gained, so plain experience costs no
    // recalculation.
    if (gained) refreshHeroAbilities(character);
    return gained;
}

} // namespace gameserver
