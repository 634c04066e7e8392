/*
 * Builds in memory a map from file name to file text, covering every configuration table and the
 * string-definition plist, and can write that map to a folder. The sample namespace holds the id
 * scheme and small formulas: equipment ids and attributes, gem ids, level experience, VIP
 * thresholds and allowances, socket and bag prices. The rows and any outside check compute from
 * these same formulas, so a cell can be recomputed rather than copied. detail::Table renders one
 * tab-separated table. sampleTables fills one Table per file and stores its text, and
 * writeSampleTables adds the byte-order mark to .txt files and optionally packs them.
 */
#pragma once

// One complete, consistent set of the game's configuration tables, made up
// here: every table the full load reads, with every column its loader
// names, ids that refer to each other (prompts and gems name items, skills
// and mercenaries name each other, guides name their buttons), Chinese and
// Latin texts, some written in the language-pack form "#{id}".
//
// Header-only: the generator tool (tools/gen_sample_tables.cpp), the tests
// and the benchmarks use the same set. Scale it with itemRows for load
// benchmarks.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/tables/TpkWriter.h"

namespace tables {

// extraItems appends that many equipment rows after the base set, with ids from kExtraBase up. At
// 0 the item table keeps its base size: 150 equipment rows, 10 supplements, 10 materials, 13
// usable items and 20 gems.
struct SampleOptions {
    // Extra equipment rows beyond the base set (for load benchmarks).
    unsigned int extraItems = 0;
};

// Ids the set uses, for tests that check lookups against it.
namespace sample {
// The client counts what the player holds of a template among the stacked
// items when its id is below 10000 and among the equipment otherwise: every
// item that is not equipment has an id below 10000.
constexpr unsigned int kEquipmentBase = 100000; // + type * 1000 + race * 100 + level
// One past the last id the base formula can give (type 9, race 9, level 99 gives 109999), so every
// equipmentId with its parts in range stays below this. equipmentParts checks against the same
// bound.
constexpr unsigned int kEquipmentEnd = kEquipmentBase + 10000;
constexpr unsigned int kSupplementBase = 2000;  // + 1..10
constexpr unsigned int kMiscBase = 3000;        // + 1..10
constexpr unsigned int kGemBase = 4000;         // + gem type * 10 + gem level (1..5)
// Extra benchmark rows take kExtraBase + i, far above kEquipmentEnd. equipmentParts therefore
// returns false for them, and they never collide with a base equipment id.
constexpr unsigned int kExtraBase = 1000000;
// The five level bands each slot and race gets a template for. Each fits in the two decimal digits
// that equipmentId leaves for the level.
constexpr unsigned int kEquipLevels[] = {1, 10, 20, 30, 40};
// VIP levels run from 0 to kVipLevels inclusive, so every per-VIP table has sixteen rows.
constexpr unsigned int kVipLevels = 15;
// level.txt has one row per level 1..60 for each race, and extra equipment rows cycle their level
// through 1..60.
constexpr unsigned int kMaxPlayerLevel = 60;

// Packs the parts into decimal digits: type 2, race 1, level 30 gives 100000 + 2000 + 100 + 30 =
// 102130. Type and race must stay below 10 and level below 100, or the digits overlap.
// equipmentParts undoes this packing.
inline unsigned int equipmentId(unsigned int type, unsigned int race, unsigned int level)
{
    return kEquipmentBase + type * 1000 + race * 100 + level;
}
// Type 3, level 5 gives 4035. The set uses types 0..3 and levels 1..5, so gem ids run from 4001 to
// 4035.
inline unsigned int gemId(unsigned int type, unsigned int level)
{
    return kGemBase + type * 10 + level;
}
// The experience a hero of the race needs at a level to reach the next: a
// hundred a level, so that an hour of fights takes a new hero past level 15.
inline unsigned int levelExperience(unsigned int race, unsigned int level)
{
    // Race 2 at level 15 needs 1500 + 20 = 1520. The race term shifts each race's column by 10 a
    // race, so the three races never share a value.
    return level * 100 + race * 10;
}
// The attribute columns of a sample equipment template of a slot type, race
// and level: the bundle's item table and the local server's hero abilities
// read the same values.
struct EquipmentAttributes {
    // The fields are filled by aggregate initialisation in declaration order, so reordering a
    // field here silently moves every value equipmentAttributes returns.
    unsigned int power, agile, intelligence, endurance, damageMin, damageMax, armor, accuracy, dodge,
        physicalResistance, magicResistance, hp, mp, critical, decCritical;
};
inline EquipmentAttributes equipmentAttributes(unsigned int type, unsigned int race, unsigned int level)
{
    // k grows with both level and slot. For type 0 (Blade), race 1 (Mage), level 10: k = 10,
    // giving power 20, agile 11, intelligence 30 (tripled for race 1), endurance 10, damage 30 to
    // 50, armour 0 (only types 2 and up get armour), accuracy 10, dodge 5, both resistances 10, hp
    // 100, mp 40, critical 2 and decCritical 1, after integer division.
    const unsigned int k = level + type;
    return {k * 2,          k + race,  k * (race == 1 ? 3 : 1),    k,         type == 0 ? level * 3 : 0,
            type == 0 ? level * 5 : 0, type >= 2 ? level * 2 : 0, level,     level / 2,
            level,          level,     level * 10,                  level * 4, level / 5,
            level / 6};
}
// The base attribute of the star table at a number of stars, in hundredths
// of a percent.
inline unsigned int starBaseAttribute(unsigned int stars)
{
    // Ten stars give 15000, that is 150.00 percent in hundredths; the star table lists 0 to 10
    // stars.
    return stars * 1500;
}
// The parts of a base equipment template id (type, race, level); false for
// any other id.
inline bool equipmentParts(unsigned int templateId, unsigned int* type, unsigned int* race, unsigned int* level)
{
    // The range check rejects extra rows and every non-equipment id. For 102130, rest is 2130:
    // type 2130 / 1000 = 2, race 2130 / 100 % 10 = 1, level 2130 % 100 = 30. The out-parameters
    // are written only when it returns true.
    if (templateId < kEquipmentBase || templateId >= kEquipmentBase + 10000) return false;
    const unsigned int rest = templateId - kEquipmentBase;
    *type = rest / 1000;
    *race = rest / 100 % 10;
    *level = rest % 100;
    return true;
}
// Bag room as the local server sells it: this many slots for this many
// diamonds; and the gold price of making a gem socket (0 to 3), which the
// texts of the confirmations name.
constexpr unsigned int kCapacityStep = 5;
// These two values and socketPrice are spliced into the plist texts SD_BuyBagCapacity and
// SD_EMBED_TIP_0..3, so changing one here changes those confirmations as well.
constexpr unsigned int kCapacityPrice = 20;
inline unsigned int socketPrice(unsigned int socket)
{
    // Sockets 0, 1, 2 and 3 cost 500, 1000, 1500 and 2000 gold.
    return 500 * (socket + 1);
}
// The VIP charge threshold of a level, in the diamonds the charges bring
// (the charge total counts them): the smallest recharge pack, 100 diamonds,
// reaches VIP 1.
inline unsigned int vipCharge(unsigned int level)
{
    // Grows with the square of the level: VIP 1 at 100, 2 at 400, 3 at 900, up to 22500 at VIP 15.
    // Level 0 needs nothing.
    return level == 0 ? 0 : 100 * level * level;
}

// A VIP level's allowances, which the VIP table lists and the local server
// counts, both from here: the gold purchases a day (the coin exchange's
// terms name them too), the quick fights a day and the elite challenges
// that can be bought.
inline unsigned int goldPurchasesADay(unsigned int vipLevel)
{
    // VIP 0 gets 2 purchases and VIP 15 gets 17. vipset's buyGold column and mall_buy_coin's
    // buyTimes column both come from here.
    return 2 + vipLevel;
}
inline unsigned int quickFightsADay(unsigned int vipLevel)
{
    // Ranges from 3 at VIP 0 to 18 at VIP 15.
    return 3 + vipLevel;
}
inline unsigned int eliteChallengesToBuy(unsigned int vipLevel)
{
    // Integer halving: VIP 0 and 1 buy none, VIP 2 and 3 buy one, and VIP 15 buys seven.
    return vipLevel / 2;
}

// The VIP level a total charge reaches in the sample table.
inline unsigned int vipLevelFor(unsigned int totalCharge)
{
    // Climbs while the next level's threshold is within the total, and stops at kVipLevels. A
    // total of 450 passes 100 and 400 but not 900, giving 2. A total of 0 gives 0, and any total
    // from 22500 up gives 15.
    unsigned int level = 0;
    while (level < kVipLevels && vipCharge(level + 1) <= totalCharge) ++level;
    return level;
}
} // namespace sample

namespace detail {

// A table: a "$" header and TAB-separated rows.
class Table {
public:
    // fields become the "$" header line. Callers must give each row one cell per field, in header
    // order, with no tab or newline inside a cell, because cells are joined exactly as they are.
    explicit Table(std::vector<std::string> fields) : m_fields(std::move(fields)) {}
    void row(const std::vector<std::string>& cells)
    {
        std::string line;
        // Cells are joined by tabs with none before the first, so {"1", "", "x"} becomes "1\t\tx"
        // and an empty cell still keeps its column. A single empty cell yields a blank line.
        for (size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
        m_rows += line + "\n";
    }
    // Comment rows start with "# " and sit among the data rows in the order they were added.
    void comment(const std::string& text) { m_rows += "# " + text + "\n"; }
    std::string text() const
    {
        // The header is "$" followed directly by the first field, as in "$id\ttext", then every
        // row in the order it was added.
        std::string head = "$";
        for (size_t i = 0; i < m_fields.size(); ++i) head += (i ? "\t" : "") + m_fields[i];
        return head + "\n" + m_rows;
    }

private:
    std::vector<std::string> m_fields;
    std::string m_rows;
};

// Shorthand for std::to_string in the rows. The unsigned long long parameter accepts any unsigned
// product without a cast.
inline std::string n(unsigned long long v) { return std::to_string(v); }

// Indexed by race 0..2. Race 3 in the item rows means any class and has no entry here, so race 3
// must never be used as an index into this array.
const char* const kRaceNames[3] = {"Warrior", "Mage", "Priest"};
// The four skills of each race, by name.
const char* const kSkillNames[3][4] = {{"Strike", "Shield Bash", "Cleave", "Iron Wall"},
                                       {"Fire Bolt", "Frost", "Firestorm", "Mana Spring"},
                                       {"Smite", "Curse", "Sanctuary", "Holy Nova"}};
// What each race's four skills do, as the skill rows and the mercenary panel
// show it under the skill's name (the table's "effect" is shown as it is).
// The first skill is also the mercenaries' and fits their narrower panel.
const char* const kSkillEffects[3][4] = {
    {"Strikes a foe for 150%", "Stuns the foe ahead for a round", "Hits every foe in a row for 80%",
     "Defence +30% for three rounds"},
    {"Fire bolt: 160% to a foe", "Freezes a foe for a round", "Firestorm burns all foes for 3 rounds",
     "Restores 20% MP to the team"},
    {"Smite: 170% to a foe", "Curses a foe for three rounds", "Shelters from attacks for a round",
     "Holy nova: 60% to every foe"}};
// Indexed by equipment type 0..9. It supplies the equipment names and descriptions and the names
// of the extra rows.
const char* const kSlotNames[10] = {"Blade", "Shield", "Helm", "Mail", "Greaves",
                                    "Gloves", "Ring", "Amulet", "Belt", "Boots"};

} // namespace detail

// File name -> file text (without the byte-order mark).
inline std::map<std::string, std::string> sampleTables(const SampleOptions& options = SampleOptions())
{
    using detail::n;
    using detail::Table;
    using namespace sample;
    // A std::map, so the files come out sorted by name whatever order the tables are built in.
    std::map<std::string, std::string> files;

    // --- String table: ids used by the other tables' language-pack cells.
    Table strings({"id", "text"});
    // Ids race_0 to race_2 hold the names from kRaceNames, so this table and the item descriptions
    // agree.
    strings.row({"race_0", detail::kRaceNames[0]});
    strings.row({"race_1", detail::kRaceNames[1]});
    strings.row({"race_2", detail::kRaceNames[2]});
    strings.row({"item_potion", "Health Potion"});
    // A string that itself holds a language-pack reference: its text names race_0.
    strings.row({"item_potion_desc", "Restores #{race_0} health"});
    strings.row({"gem_power", "Power Gem"});
    strings.row({"guide_bag", "Open your bag to see what you found."});
    // An alias whose whole text is another id. The guide row btn_bag names guide_bag_alias, so
    // resolving it takes two steps to reach guide_bag's sentence.
    strings.row({"guide_bag_alias", "#{guide_bag}"});
    strings.row({"manor_farm", "Farm"});
    strings.row({"vip_remark", "VIP perks"});
    strings.row({"arena_top", "Champion's award"});
    // Uses a printf-style %d placeholder, unlike the "{0}" form of the prompt messages.
    strings.row({"prompt_gold", "You received %d gold"});
    // The chat's private bar before a partner is picked.
    strings.row({"chat_private_pick", "Touch the chat log to pick a player"});
    // The plist text that follows is one long concatenation of key and string pairs.
    // socketPrice(0..3) is spliced in, so the socket confirmations read 500, 1000, 1500 and 2000
    // gold; kCapacityStep and kCapacityPrice make the bag offer read 5 slots for 20 diamonds. Its
    // markup is XML-escaped, so the battle log's colour tags appear as &lt; and &gt;. The name has
    // no ".txt" suffix, so writeSampleTables writes it without the byte-order mark and never packs
    // it.
    files["string_table.txt"] = strings.text();

    // --- String definitions.
    files["stringdefine.plist"] =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "\t<key>GUIDE_TITLE</key>\n\t<string>Guide</string>\n"
        // The login screen's refusals.
        "\t<key>SD_Acount_Null</key>\n\t<string>Enter your account name first</string>\n"
        "\t<key>SD_Acount_Invalid</key>\n\t<string>An account name may hold only letters, digits, '.', '@' and '_'</string>\n"
        "\t<key>SD_Login_Refused</key>\n\t<string>The account name or the password is wrong</string>\n"
        "\t<key>SD_ServerMaintain</key>\n\t<string>This server is under maintenance. Please choose another one</string>\n"
        "\t<key>NeedFullUpdate</key>\n\t<string>This version is too old. Please install the new version of the game</string>\n"
        "\t<key>BADREGINFO</key>\n\t<string>Fill in every field: an account name of at least 4 characters, a contact, and a password of at least 6 characters typed twice</string>\n"
        "\t<key>SD_Input_Character_Tip</key>\n\t<string>Enter a name for your character</string>\n"
        // The connection's texts.
        "\t<key>SD_ConnectToServer_Error</key>\n\t<string>Cannot connect to the server</string>\n"
        "\t<key>SD_Disconnected</key>\n\t<string>The connection to the server was lost</string>\n"
        "\t<key>SD_NetError00</key>\n\t<string>%s. Reconnecting...</string>\n"
        "\t<key>SD_NetError01</key>\n\t<string>Could not reconnect to the server. Try again?</string>\n"
        "\t<key>SD_NetError03</key>\n\t<string>Reconnecting... %d s left</string>\n"
        "\t<key>SD_NetError04</key>\n\t<string>Reconnected. Logging in again...</string>\n"
        "\t<key>ROOT_NOT_OPEN</key>\n\t<string>Friends open at level 12</string>\n"
        "\t<key>VIP_TIP</key>\n\t<string>%u more diamonds for VIP %u</string>\n"
        "\t<key>VIP_TIP_MAX</key>\n\t<string>You are at the top VIP level</string>\n"
        "\t<key>VIP_TITLE</key>\n\t<string>VIP %u privileges</string>\n"
        "\t<key>VIP_STRINGS</key>\n\t<string>Reached with %u diamonds charged (VIP %d)\\nGift: %s\\nElite challenges: %u\\n"
        "Quick battles: %u\\nBoss challenges: %u\\nGold purchases: %u\\nBoss award: %s\\nTraining: %s\\n%s\\n"
        "Ten trainings at once: %s\\n%s\\n%s\\n%s\\nLoudspeakers: %u, %u, %u</string>\n"
        "\t<key>PLAYER_HAVE_FUNCTION</key>\n\t<string>yes</string>\n"
        "\t<key>PLAYER_NO_FUNCTION</key>\n\t<string>no</string>\n"
        "\t<key>SD2_CREATE_FACTION_NOT_ENOUGH_LEVEL</key>\n\t<string>A guild needs level %d</string>\n"
        "\t<key>SD2_CREATE_FACTION_NOT_ENOUGH_MONEY</key>\n\t<string>A guild costs %d diamonds</string>\n"
        "\t<key>SD2_CREATE_FACTION_NAME_DUPLICATE</key>\n\t<string>That name is taken</string>\n"
        "\t<key>OK</key>\n\t<string>OK</string>\n"
        "\t<key>SD02_MAIL_AWARD</key>\n\t<string>Reward:</string>\n"
        "\t<key>SD02_MAIL_AWARD_MONEY</key>\n\t<string> gold %d</string>\n"
        "\t<key>SD02_MAIL_AWARD_CRYSTAL</key>\n\t<string> diamonds %d</string>\n"
        "\t<key>SD02_MAIL_AWARD_HONOR</key>\n\t<string> honour %d</string>\n"
        "\t<key>SD02_MAIL_AWARD_CRIDET</key>\n\t<string> credit %d</string>\n"
        "\t<key>SD02_MAIL_AWARD_ITEM</key>\n\t<string> %s x%d</string>\n"
        // the equipment workshop popups
        "\t<key>XILIAN_NEED_ASK</key>\n\t<string>Asking the server for the price...</string>\n"
        "\t<key>XILIAN_ALL_NEED</key>\n\t<string>Gold %d (you have %d), diamonds %d (you have %d)</string>\n"
        "\t<key>SD_ENHANCE_TIP_0</key>\n\t<string>Each level adds %d%% to the attributes</string>\n"
        "\t<key>SD_ENHANCE_TIP_1</key>\n\t<string>Essence %u (you have %u)</string>\n"
        "\t<key>SD_MONEY_NEED</key>\n\t<string>Gold %u (you have %u)</string>\n"
        "\t<key>SD_EMBED_TIP</key>\n\t<string>Touch to make a socket</string>\n"
        "\t<key>SD_EMBED_TIP_0</key>\n\t<string>Make the first socket for " +
        std::to_string(sample::socketPrice(0)) + " gold?</string>\n"
        "\t<key>SD_EMBED_TIP_1</key>\n\t<string>Make the second socket for " +
        std::to_string(sample::socketPrice(1)) + " gold?</string>\n"
        "\t<key>SD_EMBED_TIP_2</key>\n\t<string>Make the third socket for " +
        std::to_string(sample::socketPrice(2)) + " gold?</string>\n"
        "\t<key>SD_EMBED_TIP_3</key>\n\t<string>Make the fourth socket for " +
        std::to_string(sample::socketPrice(3)) + " gold?</string>\n"
        "\t<key>SD_SPLIT_POINT</key>\n\t<string>,;\xEF\xBC\x8C</string>\n"
        "\t<key>SD_UNEMBED</key>\n\t<string>Take out</string>\n"
        "\t<key>SD_GEM_EQUIP</key>\n\t<string>Set bonus: %s</string>\n"
        "\t<key>SD_GEM_EQUIPNEXT1</key>\n\t<string>Next bonus: %s (all gems level %u)</string>\n"
        "\t<key>SD_GEM_EQUIPNEXT2</key>\n\t<string>Fill every socket with gems of level %u or more</string>\n"
        "\t<key>SD02_GEM_NOW_HAVE</key>\n\t<string>You have %u</string>\n"
        "\t<key>SD_GEM_LUCKLVUP</key>\n\t<string>Sure level-up for %u diamonds</string>\n"
        "\t<key>SD_GEM_LUCKLVUPFAIL</key>\n\t<string>A failure adds %u luck</string>\n"
        "\t<key>SD_GEM_TOP</key>\n\t<string>This gem is at the top level</string>\n"
        "\t<key>SD_GEM_NEED</key>\n\t<string>Needs %s x%u (you have %u)</string>\n"
        "\t<key>SD_GEM_LUCKLVUPCOM</key>\n\t<string>Spend %u diamonds on a sure level-up? (a failure adds %u luck)</string>\n"
        "\t<key>SD02_ROOT_RONGLIAN_INFO</key>\n\t<string>%sTo smelt: %s%u%sPer hour: %d%s</string>\n"
        "\t<key>CLINT_CREDIT_MAKE_VIP_MEG</key>\n\t<string>VIP %u: %s</string>\n"
        "\t<key>RONGLIAN_STAR_TIPS</key>\n\t<string>A piece with stars is among them. Smelt it anyway?</string>\n"
        "\t<key>SD_Remake_Build</key>\n\t<string>Building costs %u points (you have %u)</string>\n"
        "\t<key>SD_MAKEEQUIP_REFRESH</key>\n\t<string>Refresh for %u diamonds?</string>\n"
        "\t<key>SD_Remake_Build_cristal</key>\n\t<string>Pay the missing points with %u diamonds?</string>\n"
        "\t<key>SD_EQUIP_SCORE</key>\n\t<string>Score </string>\n"
        // The mercenary and arena screens.
        "\t<key>MER_NAME_TIP</key>\n\t<string>Lv%u %s (%s)</string>\n"
        "\t<key>MER_NAME_TIP2</key>\n\t<string>Lv%u %s</string>\n"
        "\t<key>SD_RACE</key>\n\t<string>Class: %s</string>\n"
        "\t<key>SD_Warrior_MainPro</key>\n\t<string>Main property: power</string>\n"
        "\t<key>SD_Mage_MainPro</key>\n\t<string>Main property: intellect</string>\n"
        "\t<key>SD_Priest_MainPro</key>\n\t<string>Main property: agility</string>\n"
        "\t<key>SKILL_MP_COST</key>\n\t<string>MP %u</string>\n"
        "\t<key>SKILL_LV_REQUIRED</key>\n\t<string>Needs level %u</string>\n"
        "\t<key>SKILL_LV_REQUIRED2</key>\n\t<string>Opens at level %u</string>\n"
        "\t<key>MERC_GOLD_TXT</key>\n\t<string>%u gold</string>\n"
        "\t<key>MERC_CRIS_TXT</key>\n\t<string>%u diamonds</string>\n"
        "\t<key>TEN_TIMES_FREE</key>\n\t<string>%u free</string>\n"
        "\t<key>YBFZ_NAME_ENFORCE_200</key>\n\t<string>200 diamonds</string>\n"
        "\t<key>YBFZ_NAME_ENFORCE_FREE</key>\n\t<string>Free</string>\n"
        "\t<key>SYNC_CREDIT_TEN_MERCENARY_CULTURE</key>\n\t<string>Ten trainings at once need VIP 6</string>\n"
        "\t<key>SD_ACTIVITY_PRI</key>\n\t<string>Until %s</string>\n"
        "\t<key>YBFZ_NAME_0</key>\n\t<string>Normal training: </string>\n"
        "\t<key>YBFZ_NAME_1</key>\n\t<string>Silver training: </string>\n"
        "\t<key>YBFZ_NAME_2</key>\n\t<string>Super training: </string>\n"
        "\t<key>YBFZ_NAME_DES</key>\n\t<string>Rebates %d%% / %d%% / %d%%</string>\n"
        "\t<key>YBFZ_GET_TOTTLE</key>\n\t<string>Rebate to claim: %d</string>\n"
        "\t<key>SD02_ARENA_MY_INFO</key>\n\t<string>Lv%u %s  rank %u  power %u  mercenary %u</string>\n"
        "\t<key>SD02_ARENA_MY_INFO_NO_RANK</key>\n\t<string>Lv%u %s  unranked  power %u  mercenary %u</string>\n"
        "\t<key>SD02_ARENA_REMAIN_CHALLENGE_TIMES</key>\n\t<string>Challenges left: %u</string>\n"
        "\t<key>SD02_ARENA_BUY_CHALLENGE_TIMES</key>\n\t<string>Buy one more challenge for %d diamonds?</string>\n"
        "\t<key>SD02_ARENA_NO_CHALLENGE_TIMES</key>\n\t<string>No challenges left. Buy one for %d diamonds?</string>\n"
        "\t<key>SD02_ARENA_NOTIFY_NEXT_CHALLENGE</key>\n\t<string>Next challenge in %s</string>\n"
        "\t<key>SD02_HONOR_SHOP_HONOR</key>\n\t<string>%u honour</string>\n"
        "\t<key>SD02_HONOR_SHOP_CONFIRM_REFRESH</key>\n\t<string>Refresh the offer for %u diamonds?</string>\n"
        // The login, level, gold-egg, ranking and bet activities.
        "\t<key>SD_LOGINACTIVITY_TCD</key>\n\t<string>Days logged in: %d</string>\n"
        "\t<key>SD_LOGINACTIVITY_CDDESC</key>\n\t<string>Login day %d</string>\n"
        "\t<key>SD_LOGINDATEACTIVITY_CDDESC</key>\n\t<string>Log in on day %d</string>\n"
        "\t<key>LEVEL_ACTIVITY_NEED</key>\n\t<string>Reach level %d</string>\n"
        "\t<key>SD_GOLDEGG_COST</key>\n\t<string>One smash costs %d diamonds</string>\n"
        "\t<key>SD_GOLDEGG_DROP</key>\n\t<string>Smashes left: %d</string>\n"
        "\t<key>SD_GOLDEGG_DROPTIP</key>\n\t<string>No smashes left. Recharge for more.</string>\n"
        "\t<key>SD_HELP_TITLE_2</key>\n\t<string>Gold egg</string>\n"
        "\t<key>SD_HELP_2</key>\n\t<string>Every smash of the golden egg brings a prize.</string>\n"
        "\t<key>CHARGERANK_ACTIVITY_MY</key>\n\t<string>Your rank: %d</string>\n"
        "\t<key>CHARGERANK_ACTIVITY_NULL</key>\n\t<string>You are not ranked yet</string>\n"
        "\t<key>CHARGERANK_ACTIVITY_OTHER_NULL</key>\n\t<string>Place %d: nobody yet</string>\n"
        "\t<key>CHARGERANK_ACTIVITY_OTHER</key>\n\t<string>Place %d: %s, recharged %d</string>\n"
        "\t<key>CHARGERANK_ACTIVITY_OTHER_C</key>\n\t<string>Place %d: %s, spent %d</string>\n"
        "\t<key>CHARGERANK_ACTIVITY_OTHER_BIG</key>\n\t<string>Everyone else who recharged %d</string>\n"
        "\t<key>CHARGERANK_ACTIVITY_OTHER_BIG_C</key>\n\t<string>Everyone else who spent %d</string>\n"
        "\t<key>CHARGERANK_ACTIVITY_EPL</key>\n\t<string>The biggest recharges win; a place needs at least %d.</string>\n"
        "\t<key>CONSUMERANK_ACTIVITY_EPL</key>\n\t<string>The biggest spenders win; a place needs at least %d.</string>\n"
        "\t<key>BETBS_GET_USEDALL</key>\n\t<string>No bets left</string>\n"
        "\t<key>BETBS_GET_LOST</key>\n\t<string>Win %d diamonds or lose %d</string>\n"
        "\t<key>BETBS_CURR_CHARGEVALUE</key>\n\t<string>Recharged: %d</string>\n"
        "\t<key>BETBS_NEED_CHARGEVALUE</key>\n\t<string>A bet needs: %d</string>\n"
        "\t<key>BETBS_SUCC_RATE</key>\n\t<string>Success rate: %d%%</string>\n"
        "\t<key>BETBS_GET_NOTFULL</key>\n\t<string>A bet needs a recharge of %d. Recharge now?</string>\n"
        "\t<key>BETBS_GET_BIG</key>\n\t<string>Bet on big: win %d or lose %d?</string>\n"
        "\t<key>BETBS_GET_SMALL</key>\n\t<string>Bet on small: win %d or lose %d?</string>\n"
        "\t<key>BETBS_GET_SUCC</key>\n\t<string>You won %d diamonds!</string>\n"
        "\t<key>BETBS_GET_FAIL</key>\n\t<string>You lost %d diamonds.</string>\n"
        "\t<key>MALL_CONFIRM_BUY_ALL</key>\n\t<string>Buy every offer left?</string>\n"
        "\t<key>MALL_CONFIRM_REFRESH</key>\n\t<string>Refresh the offers for %u diamonds? (refresh %u today)</string>\n"
        "\t<key>MALL_CONFIRM_REFRESH_VIP</key>\n\t<string>Your VIP refresh is free. Refresh the offers?</string>\n"
        "\t<key>MALL_CONFIRM_BUY_GOLD</key>\n\t<string>Buy gold for %u diamonds?</string>\n"
        "\t<key>MALL_CONFIRM_BUYGOLD_ALL</key>\n\t<string>Use every gold purchase left today?</string>\n"
        "\t<key>SD02_MALL_BUY_COIN_TIMES</key>\n\t<string>Purchases left today: %u</string>\n"
        "\t<key>SD02_MALL_BUY_COIN_VIP_DESC</key>\n\t<string>VIP %u: %u purchases a day</string>\n"
        "\t<key>SD02_MALL_BUY_COIN</key>\n\t<string>%u gold</string>\n"
        "\t<key>SD02_MALL_BUY_COIN_COST</key>\n\t<string>for %u diamonds</string>\n"
        "\t<key>SD2_MercBattlePower</key>\n\t<string>Mercenary %d</string>\n"
        "\t<key>SD2_RankIdx</key>\n\t<string>Rank %d</string>\n"
        "\t<key>SD2_RankNoIdx</key>\n\t<string>Not ranked</string>\n"
        "\t<key>PLAYER_BUFF_INFO</key>\n\t<string>%s %s</string>\n"
        "\t<key>PLAYER_BUFF_MESSAGE</key>\n\t<string>No buff</string>\n"
        "\t<key>buff_exp</key>\n\t<string>Double experience</string>\n"
        // the artifact popups, honour-point forging and the item popups
        "\t<key>SD02_BAG_BAGFULL</key>\n\t<string>The bag is full</string>\n"
        "\t<key>SD_EatTips</key>\n\t<string>Choose artifacts to devour</string>\n"
        "\t<key>SD_InheritTips</key>\n\t<string>Choose the piece that inherits</string>\n"
        "\t<key>SYNC_SQ_LV_NOR</key>\n\t<string>Artifact Lv%u</string>\n"
        "\t<key>SYNC_SQ_LV_CRI</key>\n\t<string>Divine Lv%u</string>\n"
        "\t<key>SYNC_SQ_LV_EXP</key>\n\t<string>EXP : %u</string>\n"
        "\t<key>SD_CREDIT_NEED</key>\n\t<string>Honour %u (you have %u)</string>\n"
        "\t<key>SYNC_SQ_COMBIN_MONEY</key>\n\t<string>Not enough gold to fuse</string>\n"
        "\t<key>SYNC_SQ_COMBIN_CREDIT</key>\n\t<string>Not enough honour to fuse</string>\n"
        "\t<key>SYNC_SQ_COMBIN_TIP</key>\n\t<string>Fuse for %u gold and %u honour?</string>\n"
        "\t<key>SYNC_CREDIT_MAKE_TIP</key>\n\t<string>Forge for %u honour and %u smelting points?</string>\n"
        "\t<key>SYNC_CREDIT_MAKE_CTIP</key>\n\t<string>Not enough honour</string>\n"
        "\t<key>SYNC_CREDIT_MAKE_RTIP</key>\n\t<string>Not enough smelting points</string>\n"
        "\t<key>SD_DAMAGE</key>\n\t<string>Damage</string>\n"
        "\t<key>SD_EQUIP_armor</key>\n\t<string>Armour</string>\n"
        "\t<key>SD_EQUIP_accuracy</key>\n\t<string>Accuracy</string>\n"
        "\t<key>SD_EQUIP_dodge</key>\n\t<string>Dodge</string>\n"
        "\t<key>SD_EQUIP_critical</key>\n\t<string>Critical</string>\n"
        "\t<key>SD_EQUIP_hp</key>\n\t<string>HP</string>\n"
        "\t<key>SD_EQUIP_mp</key>\n\t<string>MP</string>\n"
        "\t<key>SD_EQUIP_decCritical</key>\n\t<string>Critical resistance</string>\n"
        "\t<key>SD_EQUIP_physicalResistance</key>\n\t<string>Physical resistance</string>\n"
        "\t<key>SD_EQUIP_magicResistance</key>\n\t<string>Magic resistance</string>\n"
        // the artifact texts of the item tip, the devour and fusion screens and the forge
        "\t<key>ST_SPECIAL_MAIN_WEAPON</key>\n\t<string>Damage +%.1f%%</string>\n"
        "\t<key>ST_SPECIAL_SUB_WEAPON</key>\n\t<string>Armour break +%.1f%%</string>\n"
        "\t<key>ST_SPECIAL_HEAD</key>\n\t<string>Life steal +%.1f%%</string>\n"
        "\t<key>ST_SPECIAL_BODY</key>\n\t<string>Damage taken +%.1f%%</string>\n"
        "\t<key>ST_SPECIAL_LEG</key>\n\t<string>Dodge +%.1f%%</string>\n"
        "\t<key>ST_SPECIAL_GLOVE</key>\n\t<string>Critical +%.1f%%</string>\n"
        "\t<key>ST_SPECIAL_RING</key>\n\t<string>Accuracy +%.1f%%</string>\n"
        "\t<key>ST_SPECIAL_NECKLACE</key>\n\t<string>HP +%.1f%%</string>\n"
        "\t<key>ST_SPECIAL_WAIST</key>\n\t<string>Armour +%.1f%%</string>\n"
        "\t<key>ST_SPECIAL_BOOTS</key>\n\t<string>Speed +%.1f%%</string>\n"
        "\t<key>SYNC_PROP_SQ2_0</key>\n\t<string>Main-hand damage</string>\n"
        "\t<key>SYNC_PROP_SQ2_1</key>\n\t<string>Off-hand block</string>\n"
        "\t<key>SYNC_PROP_SQ2_2</key>\n\t<string>Helm resistance</string>\n"
        "\t<key>SYNC_PROP_SQ2_3</key>\n\t<string>Body armour</string>\n"
        "\t<key>SYNC_PROP_SQ2_4</key>\n\t<string>Leg dodge</string>\n"
        "\t<key>SYNC_PROP_SQ2_5</key>\n\t<string>Glove critical</string>\n"
        "\t<key>SYNC_PROP_SQ2_6</key>\n\t<string>Ring accuracy</string>\n"
        "\t<key>SYNC_PROP_SQ2_7</key>\n\t<string>Necklace HP</string>\n"
        "\t<key>SYNC_PROP_SQ2_8</key>\n\t<string>Belt armour</string>\n"
        "\t<key>SYNC_PROP_SQ2_9</key>\n\t<string>Boot speed</string>\n"
        "\t<key>ST_SPECIAL_NAME</key>\n\t<string>Artifact Lv%u (experience %d)</string>\n"
        "\t<key>ST_SPECIAL2_NAME</key>\n\t<string>Divine Lv%u (experience %d)</string>\n"
        "\t<key>SQ_ACTIVATED</key>\n\t<string> (active)</string>\n"
        "\t<key>SQ_NOT_ACTIVATED_0</key>\n\t<string> (needs every piece enhanced to %u)</string>\n"
        "\t<key>SQ_NOT_ACTIVATED_1</key>\n\t<string> (at artifact level %u)</string>\n"
        "\t<key>SQ_NOT_ACTIVATED_2</key>\n\t<string> (at divine level %u)</string>\n"
        "\t<key>SYNC_PROP_TYPE_CREDIT</key>\n\t<string>Honour</string>\n"
        "\t<key>SD_ArtifactFragment</key>\n\t<string>Join ten artifact fragments into an artifact?</string>\n"
        "\t<key>SD_Boss_Card</key>\n\t<string>Call the boss now?</string>\n"
        "\t<key>SD_SQBOX_TIP</key>\n\t<string>Open the artifact box?</string>\n"
        "\t<key>SD_BOX_OEPN_C</key>\n\t<string>Open the copper box?</string>\n"
        "\t<key>SD_BOX_OEPN_S</key>\n\t<string>Open the silver box?</string>\n"
        "\t<key>SD_BOX_OEPN_G</key>\n\t<string>Open the gold box?</string>\n"
        "\t<key>SD_QUICKBATTLE_TITLE</key>\n\t<string>Quick battle report</string>\n"
        "\t<key>SD_OFFLINE_TITLE</key>\n\t<string>Offline battle report</string>\n"
        // The elite dungeon.
        "\t<key>SD02_BATTLE_MAP_CHALLENGE_TIMES</key>\n\t<string>Challenges left: %u</string>\n"
        "\t<key>SD_ELITE_MAP_LV</key>\n\t<string>Level %d, %s</string>\n"
        "\t<key>SD_ELITE_MAP_TEAMNUM</key>\n\t<string>Teams of %d</string>\n"
        "\t<key>SD_ELITE_MAP_LVLIMIT</key>\n\t<string>This map needs level %d</string>\n"
        "\t<key>SD_ELITE_MAP_STARLIMIT</key>\n\t<string>This map needs equipment of %d stars</string>\n"
        "\t<key>SD_ELITE_KICK_COST</key>\n\t<string>That costs %u diamonds</string>\n"
        "\t<key>BAT_ELITE_BUY_CHALLENGE_TIMES</key>\n\t<string>Buy a challenge for %u diamonds? (%u more today)</string>\n"
        "\t<key>BAT_ELITE_BUY_NOTIMES</key>\n\t<string>Your VIP level buys no more challenges today</string>\n"
        "\t<key>SD_ELITE_LEADER_NAME</key>\n\t<string>Leader: %s</string>\n"
        "\t<key>SD_ELITE_POWER_LIMIT</key>\n\t<string>Power from %d</string>\n"
        "\t<key>SD_ELITE_LEADER_LV</key>\n\t<string>Level %d</string>\n"
        "\t<key>SD_ELITE_TEAMER_NUM</key>\n\t<string>Members %d/3</string>\n"
        "\t<key>SD_ELITE_NONUM</key>\n\t<string>No elite challenges left today</string>\n"
        "\t<key>SD_ELITE_JOIN_FULL</key>\n\t<string>That team is full</string>\n"
        "\t<key>SD_ELITE_JOIN_POWER</key>\n\t<string>That team wants a battle power of %d</string>\n"
        "\t<key>SD_ELITE_SECH_SET_TITLE</key>\n\t<string>Find a team</string>\n"
        "\t<key>SD_ELITE_SECH_SET_TIP</key>\n\t<string>Enter the team number</string>\n"
        "\t<key>SD_ELITE_TEAM_SET_TITLE</key>\n\t<string>Power limit</string>\n"
        "\t<key>SD_ELITE_TEAM_SET_TIP</key>\n\t<string>The lowest battle power a member needs</string>\n"
        "\t<key>BAT_ELITE_TEAM_ID</key>\n\t<string>Team %d</string>\n"
        "\t<key>SD2_BattlePower</key>\n\t<string>Power %d</string>\n"
        "\t<key>SD_ELITE_START</key>\n\t<string>Start the run with %d members?</string>\n"
        "\t<key>SD_ELITE_DISMIS</key>\n\t<string>Leaving dismisses the team. Leave?</string>\n"
        "\t<key>SD_ELITE_QUIT</key>\n\t<string>Leave the team?</string>\n"
        "\t<key>SD_ELITE_KICK</key>\n\t<string>Remove this member for %u diamonds?</string>\n"
        "\t<key>BAT_ELITE_VIP_NO</key>\n\t<string>Auto-start needs VIP %u</string>\n"
        // The guild and friend screens.
        "\t<key>SD02_FACTION_ID</key>\n\t<string>Guild %u-%u</string>\n"
        "\t<key>SD02_FACTION_MEMBER_NUM</key>\n\t<string>Members %u/%u</string>\n"
        "\t<key>SD02_FACTION_EXP</key>\n\t<string>%u/%u</string>\n"
        "\t<key>SD02_FACTION_LEVEL</key>\n\t<string>Level %u</string>\n"
        "\t<key>SD02_FACTION_BOSS_LEVEL</key>\n\t<string>Boss level %u</string>\n"
        "\t<key>SD02_FACTION_BOSS_CONTRIBUTION</key>\n\t<string>Your contribution: %u</string>\n"
        "\t<key>SD02_FACTION_BOSS_CONTRIBUTIONVIP</key>\n\t<string>Your contribution: %u (x%.2f)</string>\n"
        "\t<key>SD02_FACTION_BOSS_HP</key>\n\t<string>Boss %u/%u</string>\n"
        "\t<key>SD02_FACTION_BOSS_BATTLE_ENCOURAGE</key>\n\t<string>Cheered %u times</string>\n"
        "\t<key>SD02_FACTION_USE_CRYSTAL_OPEN_BOSS</key>\n\t<string>The free openings are used up. Open the boss for %u crystals?</string>\n"
        "\t<key>SD_HELP_TITLE_3</key>\n\t<string>Guild</string>\n"
        "\t<key>SD_HELP_3</key>\n\t<string>Sign in every day, open the guild boss together and spend your contribution in the guild shop.</string>\n"
        "\t<key>SD_FACTION_JION_OK</key>\n\t<string>Ask to join this guild?</string>\n"
        "\t<key>SD_INVALID_NAME</key>\n\t<string>That name cannot be used</string>\n"
        "\t<key>SD02_FACTION_BAD_FACTION_ID</key>\n\t<string>Type a guild id as two numbers joined by -, such as 1-2</string>\n"
        "\t<key>SD02_FACTION_CAREER_0</key>\n\t<string>Member</string>\n"
        "\t<key>SD02_FACTION_CAREER_1</key>\n\t<string>Vice-leader</string>\n"
        "\t<key>SD02_FACTION_CAREER_2</key>\n\t<string>Leader</string>\n"
        "\t<key>SD_QUIT_CLUB</key>\n\t<string>Leave the guild?</string>\n"
        "\t<key>SD_KICK_CLUB</key>\n\t<string>Remove %s from the guild?</string>\n"
        "\t<key>SD_APPOINT_VP</key>\n\t<string>Make %s vice-leader?</string>\n"
        "\t<key>SD_APPOINT_RVP</key>\n\t<string>Take the vice-leadership from %s?</string>\n"
        "\t<key>SD_APPOINT_CP</key>\n\t<string>Hand the leadership to %s?</string>\n"
        "\t<key>SD_KICK_CLUB_TIP</key>\n\t<string>You were removed from the guild</string>\n"
        "\t<key>SD_DISMISS_CLUB_TIP1</key>\n\t<string>Your guild was dismissed</string>\n"
        "\t<key>SD_DISMISS_CLUB_TIP2</key>\n\t<string>You dismissed the guild</string>\n"
        "\t<key>SD02_FACTION_JOIN_CONDITION</key>\n\t<string>Joins from battle power %u</string>\n"
        "\t<key>SD_DISMISS_CLUB_TIP</key>\n\t<string>Dismiss the guild? Every member leaves it.</string>\n"
        "\t<key>SD02_FACTION_NO_RANK</key>\n\t<string>Your guild is not ranked</string>\n"
        "\t<key>SD02_FACTION_MY_RANK</key>\n\t<string>Your guild ranks %d</string>\n"
        "\t<key>SD02_FACTION_LEADER_NAME</key>\n\t<string>Leader: %s</string>\n"
        "\t<key>SD02_FACTION_SHOP_ITEM_LIMIT</key>\n\t<string>x%u</string>\n"
        "\t<key>SD02_FACTION_SHOP_ITEM_PRICE</key>\n\t<string>%u contribution</string>\n"
        "\t<key>SD02_FACTION_SHOP_BUY_ITEM_OK</key>\n\t<string>Bought</string>\n"
        "\t<key>SD02_FACTION_SHOP_BUY_ITEM_NOT_EXISTS</key>\n\t<string>The shop no longer offers that</string>\n"
        "\t<key>SD02_FACTION_SHOP_BUY_ITEM_NOT_ENOUGH_CONTRIBUTION</key>\n\t<string>Not enough contribution</string>\n"
        "\t<key>SD02_FACTION_SHOP_BUY_ITEM_LIMITED</key>\n\t<string>You bought as many as you may</string>\n"
        "\t<key>SD02_FACTION_SHOP_BUY_ITEM_BACKPACK_FULL</key>\n\t<string>Your bag is full</string>\n"
        "\t<key>SD02_FACTION_BATTLE_ENCOURAGE</key>\n\t<string>Cheered %u times</string>\n"
        "\t<key>SD02_FACTION_BATTLE_NONE</key>\n\t<string>No manor battle</string>\n"
        "\t<key>SD02_FACTION_BATTLE_SEARCH</key>\n\t<string>Opponent: %s (level %u, %u members)</string>\n"
        "\t<key>SD02_FACTION_BATTLE_CHALLENGE</key>\n\t<string>Battle against %s (level %u, %u members)</string>\n"
        "\t<key>SD02_FACTION_BATTLE_PREPARE</key>\n\t<string>Get ready against %s (level %u, %u members)</string>\n"
        "\t<key>FRIENDS_IN_RANK</key>\n\t<string>You rank %d among your friends</string>\n"
        "\t<key>FRIENDS_IN_NORANK</key>\n\t<string>You are not ranked</string>\n"
        "\t<key>FRIENDS_COUNT_LIMIT</key>\n\t<string>Friends %d/%d</string>\n"
        "\t<key>FRIENDS_MYID</key>\n\t<string>My id: %s</string>\n"
        "\t<key>FRIENDS_RET_0</key>\n\t<string>Done</string>\n"
        "\t<key>FRIENDS_RET_1</key>\n\t<string>That request is no longer open</string>\n"
        "\t<key>FRIENDS_RET_2</key>\n\t<string>That player cannot be added</string>\n"
        "\t<key>FRIENDS_RET_3</key>\n\t<string>You are friends already</string>\n"
        "\t<key>FRIENDS_RET_4</key>\n\t<string>No player has that id</string>\n"
        "\t<key>SD_Warrior</key>\n\t<string>Warrior</string>\n"
        "\t<key>SD_Mage</key>\n\t<string>Mage</string>\n"
        "\t<key>SD_Priest</key>\n\t<string>Priest</string>\n"
        "\t<key>SD_MODEL_NOOPEN</key>\n\t<string>Not open yet</string>\n"
        // The fights: the battle log, the quick fight and the boss map.
        "\t<key>ST_BATTLE_BEGIN</key>\n\t<string>The fight begins</string>\n"
        "\t<key>ST_FIND_TARGET</key>\n\t<string>Found %s (Lv%u, HP %u)</string>\n"
        "\t<key>FIGHT_ROUNT</key>\n\t<string>%u rounds left</string>\n"
        "\t<key>BAT_NORMALSKILL_NAME</key>\n\t<string>Attack</string>\n"
        "\t<key>BAT_NORMAL_ATT</key>\n\t<string>%s: %s on %s, &lt;c=ff4040&gt;%u damage&lt;/&gt;</string>\n"
        "\t<key>BAT_NORMAL_MISS</key>\n\t<string>%s: %s on %s, missed</string>\n"
        "\t<key>BAT_CRIT_ATT</key>\n\t<string>%s: %s on %s, &lt;c=ff4040&gt;critical %u damage&lt;/&gt;</string>\n"
        "\t<key>BAT_SELF_ADDHP</key>\n\t<string>%s: %s, &lt;c=40ff40&gt;+%u HP&lt;/&gt;</string>\n"
        "\t<key>BAT_OTHER_ADDHP</key>\n\t<string>%s: %s on %s, &lt;c=40ff40&gt;+%u HP&lt;/&gt;</string>\n"
        "\t<key>BAT_SELF_ADDMP</key>\n\t<string>%s: %s, &lt;c=4080ff&gt;+%u MP&lt;/&gt;</string>\n"
        "\t<key>BAT_OTHER_ADDMP</key>\n\t<string>%s: %s on %s, &lt;c=4080ff&gt;+%u MP&lt;/&gt;</string>\n"
        "\t<key>BAT_NORMAL_DECMP</key>\n\t<string>%s: %s on %s, &lt;c=4080ff&gt;-%u MP&lt;/&gt;</string>\n"
        "\t<key>BAT_NORMAL_DECMP_CRIT</key>\n\t<string>%s: %s on %s, &lt;c=4080ff&gt;critical -%u MP&lt;/&gt;</string>\n"
        "\t<key>BAT_SKILL_FROZEN</key>\n\t<string>%s is frozen</string>\n"
        "\t<key>BAT_SKILL_HIDE</key>\n\t<string>%s hides</string>\n"
        "\t<key>BAT_SKILL_VERTIGO</key>\n\t<string>%s is stunned</string>\n"
        "\t<key>BAT_SKILL_FIRESTORM</key>\n\t<string>%s burns for %u</string>\n"
        "\t<key>BAT_SKILL_POISON</key>\n\t<string>%s takes %u poison damage</string>\n"
        "\t<key>BAT_RESULT_WIN</key>\n\t<string>&lt;c=40ff40&gt;Victory!&lt;/&gt;</string>\n"
        "\t<key>BAT_RESULT_LOSE</key>\n\t<string>&lt;c=ff4040&gt;Defeat&lt;/&gt;</string>\n"
        "\t<key>BAT_RESULT_AWAY</key>\n\t<string>The enemy fled</string>\n"
        "\t<key>BAT_GET_EXP</key>\n\t<string>Gained %u experience</string>\n"
        "\t<key>BAT_GET_MONEY</key>\n\t<string>Gained %u gold</string>\n"
        "\t<key>BAT_GET_ITEM</key>\n\t<string>Found %s x%u</string>\n"
        "\t<key>BAT_GET_EQUIP</key>\n\t<string>Found %s</string>\n"
        "\t<key>BAT_GET_EQUIP_BUT_SOLD</key>\n\t<string>Found %s, sold at once (bag full)</string>\n"
        "\t<key>BAT_FINDBOX_OPEN</key>\n\t<string>Opened %s</string>\n"
        "\t<key>BAT_WAIT_FIND</key>\n\t<string>Next fight in %u s</string>\n"
        "\t<key>BAT_BATFIELD_FIND</key>\n\t<string>Next battle in %u s</string>\n"
        "\t<key>BAT_BATFIELD_HDWIN</key>\n\t<string>The tribe wins the battle</string>\n"
        "\t<key>BAT_BATFIELD_UNWIN</key>\n\t<string>The union wins the battle</string>\n"
        "\t<key>BAT_BATFIELD_HDUN</key>\n\t<string>The battle is drawn</string>\n"
        "\t<key>BAT_ELITE_WAIT</key>\n\t<string>Next stage in %u s</string>\n"
        "\t<key>BAT_ELITE_WIN</key>\n\t<string>&lt;c=40ff40&gt;Stage cleared&lt;/&gt;</string>\n"
        "\t<key>BAT_ELITE_FAIL</key>\n\t<string>&lt;c=ff4040&gt;The team fell&lt;/&gt;</string>\n"
        "\t<key>BAT_ELITE_NOROUND</key>\n\t<string>Out of rounds</string>\n"
        "\t<key>BAT_ELITE_PASS</key>\n\t<string>The dungeon is passed</string>\n"
        "\t<key>QUICK_FIGHT_TIP_0</key>\n\t<string>A quick fight gives an hour of fighting at once. The first one today is free, then %u diamonds each. Fight now?</string>\n"
        "\t<key>QUICK_FIGHT_TIP_1</key>\n\t<string>A quick fight costs %u diamonds. VIP %u: %u left today. Fight now?</string>\n"
        "\t<key>QUICK_FIGHT_TIP_2</key>\n\t<string>No quick fights left today</string>\n"
        "\t<key>SD_BATTLE_WIMRATE_TIP</key>\n\t<string>You win %u%% of the fights here. Pick an easier map?</string>\n"
        "\t<key>SD_NextToCB</key>\n\t<string>Next: the boss of %s</string>\n"
        "\t<key>SD_CHANGEMAP_CONF</key>\n\t<string>Fight in %s from now on?</string>\n"
        "\t<key>SD_BOSS_SWEEP</key>\n\t<string>Sweep this boss?</string>\n"
        "\t<key>SD_BOSS_SWEEP_NOT</key>\n\t<string>No challenges left</string>\n"
        "\t<key>SD_BOSS_SWEEP_NOT_VIPLEVEL</key>\n\t<string>Sweeping needs VIP</string>\n"
        "\t<key>BuyBossTimes</key>\n\t<string>Buy one more boss challenge for 20 diamonds?</string>\n"
        "\t<key>SD_NEWS_TITLE</key>\n\t<string>Latest news</string>\n"
        "\t<key>SD_NewsPostDate</key>\n\t<string>%d-%02d-%02d\n</string>\n"
        "\t<key>ABILITY_TYPE_BATTLE_POWER</key>\n\t<string>Battle power</string>\n"
        "\t<key>GF_BATTLEPOWER_NEED</key>\n\t<string>Opens at battle power %d</string>\n"
        "\t<key>GF_LEVEL_NEED</key>\n\t<string>Not open yet: it opens at level %d</string>\n"
        "\t<key>SD_BackToLogin</key>\n\t<string>Leave the game and go back to the login?</string>\n"
        "\t<key>SD_BtnGiveup</key>\n\t<string>Give up</string>\n"
        "\t<key>SD_BtnRecheck</key>\n\t<string>Check again</string>\n"
        "\t<key>SD_CheckingUpgrade</key>\n\t<string>Checking for updates...</string>\n"
        "\t<key>SD_UpdateCompleted</key>\n\t<string>The game data is up to date.</string>\n"
        "\t<key>SD_CheckingPkgVersion</key>\n\t<string>Getting data version %d (you have %d)...</string>\n"
        "\t<key>SD_UpgradeNotify</key>\n\t<string>%d of %d KB, %d KB/s, %d:%02d left</string>\n"
        "\t<key>SD_UpgradeRestart</key>\n\t<string>The update is in. The game starts again to use it.</string>\n"
        "\t<key>SD_UpdateFailed</key>\n\t<string>The update could not be fetched. Try again?</string>\n"
        "\t<key>SD_UpdateDiskFull</key>\n\t<string>The disk is full. The update needs %d MB free (%d MB free now). Free some space, then try again.</string>\n"
        "\t<key>SD_UpgradeWithoutWIFI</key>\n\t<string>The update is %d files, %d KB, and you are not on Wi-Fi. Fetch it now?</string>\n"
        "\t<key>SD_CheckingUpdateListFail</key>\n\t<string>The list of updates could not be read from %s</string>\n"
        "\t<key>SD_BuyBagCapacity</key>\n\t<string>Buy " + std::to_string(sample::kCapacityStep) +
        " more bag slots for " + std::to_string(sample::kCapacityPrice) + " diamonds?</string>\n"
        "\t<key>SD_CHAT_CLUB_ERR</key>\n\t<string>Join a guild to talk in the guild channel</string>\n"
        "\t<key>SD_Barrage_Msg_Null</key>\n\t<string>Write what the horn should call out first</string>\n"
        "\t<key>SD_DAMAGE_VALUE</key>\n\t<string>damage %s, hit %s</string>\n"
        "\t<key>SD_EQUIP_STR</key>\n\t<string>Strength</string>\n"
        "\t<key>SD_EQUIP_DEX</key>\n\t<string>Dexterity</string>\n"
        "\t<key>SD_EQUIP_INT</key>\n\t<string>Intelligence</string>\n"
        "\t<key>SD_EQUIP_STA</key>\n\t<string>Stamina</string>\n"
        "\t<key>SD_GEM_EQUIPNEXT</key>\n\t<string>Next set: %s (gems of level %u)</string>\n"
        "\t<key>SD_GEM_NOSUIT</key>\n\t<string>No gem set yet</string>\n"
        "\t<key>SD_HELP_TITLE</key>\n\t<string>Help</string>\n"
        "\t<key>SD_HELP</key>\n\t<string>Fight to earn gold and items, wear better equipment, learn skills and join a guild.</string>\n"
        "\t<key>SD_HELP_TITLE_1</key>\n\t<string>Playing</string>\n"
        "\t<key>SD_HELP_1</key>\n\t<string>Your hero fights by itself on the battle map. Change the map for better drops, and use a quick fight for an hour of rewards at once.</string>\n"
        "\t<key>SD_HELP_TITLE_11</key>\n\t<string>Smelting</string>\n"
        "\t<key>SD_HELP_11</key>\n\t<string>Smelt the equipment you do not need into smelting points. Auto fills the six slots with the weakest pieces of your bag; touch a slot to empty it or to choose a piece. The forge builds new equipment from the points.</string>\n"
        "\t<key>SD_HELP_TITLE_12</key>\n\t<string>Forging</string>\n"
        "\t<key>SD_HELP_12</key>\n\t<string>The forge offers one piece built from smelting points. Build it, or refresh for another offer: a few refreshes a day are free, then they cost diamonds.</string>\n"
        "\t<key>SD_HELP_TITLE_4</key>\n\t<string>Honour shop</string>\n"
        "\t<key>SD_HELP_4</key>\n\t<string>Exchange the honour points won in battlegrounds and guild fights for goods. Each good names its price in honour points.</string>\n"
        "\t<key>SD_HELP_TITLE_5</key>\n\t<string>Gems</string>\n"
        "\t<key>SD_HELP_5</key>\n\t<string>Set gems into the sockets of a piece of equipment; each gem adds its attribute. Gems of the same kind on all your pieces make a set with a bonus.</string>\n"
        "\t<key>SD_HELP_TITLE_6</key>\n\t<string>Devour</string>\n"
        "\t<key>SD_HELP_6</key>\n\t<string>Feed other artifacts to a piece: their experience raises the levels of the piece's special properties. Devouring costs gold.</string>\n"
        "\t<key>SD_HELP_TITLE_7</key>\n\t<string>Inherit</string>\n"
        "\t<key>SD_HELP_7</key>\n\t<string>Pass the special properties of an artifact to another piece of the same type. The price in gold grows with the properties' levels.</string>\n"
        "\t<key>SD_HELP_TITLE_8</key>\n\t<string>Refresh</string>\n"
        "\t<key>SD_HELP_8</key>\n\t<string>Reroll the random properties of a piece of equipment, plainly or for diamonds.</string>\n"
        "\t<key>SD_HELP_TITLE_9</key>\n\t<string>Enhance</string>\n"
        "\t<key>SD_HELP_9</key>\n\t<string>Enhancing raises a piece's base attributes one level at a time, for gold.</string>\n"
        "\t<key>SD_HELP_TITLE_10</key>\n\t<string>Gem upgrade</string>\n"
        "\t<key>SD_HELP_10</key>\n\t<string>Combine gems of one level into a gem of the next level.</string>\n"
        "\t<key>SD_HELP_TITLE_13</key>\n\t<string>Artifact forge</string>\n"
        "\t<key>SD_HELP_13</key>\n\t<string>Forge artifacts with honour points and smelting points. Each offer names the points it needs.</string>\n"
        "\t<key>SD_HELP_TITLE_14</key>\n\t<string>Artifact fusion</string>\n"
        "\t<key>SD_HELP_14</key>\n\t<string>Fuse two artifacts of the same equipment type, each with one special property of a different kind, into one piece that carries both. Fusion costs gold and honour points.</string>\n"
        "\t<key>SD_HELP_TITLE_15</key>\n\t<string>Battleground sign-up</string>\n"
        "\t<key>SD_HELP_15</key>\n\t<string>Sign up before the battleground opens. The fight starts when the timer runs out.</string>\n"
        "\t<key>SD_HELP_TITLE_16</key>\n\t<string>Battleground</string>\n"
        "\t<key>SD_HELP_16</key>\n\t<string>Wait here for the battleground to start. Inspiring raises your health and damage in the fight.</string>\n"
        "\t<key>SD_HELP_TITLE_18</key>\n\t<string>Elite dungeons</string>\n"
        "\t<key>SD_HELP_18</key>\n\t<string>Elite dungeons are harder maps with better drops. Each map opens after the one before it.</string>\n"
        "\t<key>SD_HELP_TITLE_17</key>\n\t<string>PvP</string>\n"
        "\t<key>SD_HELP_17</key>\n\t<string>Challenge other players. A win raises your rank; the ranks give rewards every day.</string>\n"
        "\t<key>SD_RACE_REQUER</key>\n\t<string>For the %s</string>\n"
        "\t<key>ST_STAR_ATTR_NAME</key>\n\t<string>Star bonus: %s</string>\n"
        "\t<key>ST_STAR_ATTR_DAMAGE</key>\n\t<string>damage +%.2f%%</string>\n"
        "\t<key>ST_STAR_ATTR_CRITICAL</key>\n\t<string>critical hits +%.2f%%</string>\n"
        "\t<key>SD_LevelDetail_0</key>\n\t<string>Level %u in %u exp: %u min and some seconds</string>\n"
        "\t<key>SD_LevelDetail_1</key>\n\t<string>Level %u in %u exp: %u h and some minutes</string>\n"
        "\t<key>SYNC_PROP_TYPE_CRISTAL</key>\n\t<string>Diamonds</string>\n"
        "\t<key>SYNC_PROP_TYPE_MONEY</key>\n\t<string>Gold</string>\n"
        "\t<key>SYNC_PROP_TYPE_REMAKEVALUE</key>\n\t<string>Refining points</string>\n"
        "\t<key>SD_MORE_DETAILS</key>\n\t<string>Level %u  %s  (%s)\nBattle power: %u\nStrength %u: attack +%u, armour +%u %s\nDexterity %u: accuracy +%u, dodge +%u %s\nIntelligence %u: magic +%u, mana +%u %s\nStamina %u: health +%u, resistance +%u\nHealth %u  Mana %u  Damage %u-%u\nArmour %u (%.1f%%)\nPhysical defence %u (%.1f%%)\nMagic defence %u (%.1f%%)\nCritical %u (%.1f%%, damage %.0f%%)\nAccuracy %u  Dodge %u  Tenacity %u\n%s</string>\n"
        // The main scene's notices of a status sync: the level, the bag, honour and boss challenges, and each ability's name.
        "\t<key>SYNC_PROP_TYPE_LEVEL</key>\n\t<string>Level up! You are now level %d</string>\n"
        "\t<key>SYNC_PROP_TYPE_PACKAGECAPACITY</key>\n\t<string>Bag room +%d</string>\n"
        "\t<key>SYNC_PROP_TYPE_HONOR</key>\n\t<string>Honour</string>\n"
        "\t<key>SYNC_PROP_TYPE_bossChallengeTimes</key>\n\t<string>Boss challenges</string>\n"
        "\t<key>ABILITY_TYPE_POWER</key>\n\t<string>Power</string>\n"
        "\t<key>ABILITY_TYPE_AGILITY</key>\n\t<string>Agility</string>\n"
        "\t<key>ABILITY_TYPE_INTELLIGENCE</key>\n\t<string>Intelligence</string>\n"
        "\t<key>ABILITY_TYPE_ENDURANCE</key>\n\t<string>Endurance</string>\n"
        "\t<key>ABILITY_TYPE_ARMOR</key>\n\t<string>Armour</string>\n"
        "\t<key>ABILITY_TYPE_HP_MAX</key>\n\t<string>Max health</string>\n"
        "\t<key>ABILITY_TYPE_MP_MAX</key>\n\t<string>Max mana</string>\n"
        "\t<key>ABILITY_TYPE_DAMAGE_MIN</key>\n\t<string>Min damage</string>\n"
        "\t<key>ABILITY_TYPE_DAMAGE_MAX</key>\n\t<string>Max damage</string>\n"
        "\t<key>ABILITY_TYPE_PHYSICS_DEF</key>\n\t<string>Physical defence</string>\n"
        "\t<key>ABILITY_TYPE_MAGIC_DEF</key>\n\t<string>Magic defence</string>\n"
        "\t<key>ABILITY_TYPE_CRITICAL</key>\n\t<string>Critical</string>\n"
        "\t<key>ABILITY_TYPE_TENACITY</key>\n\t<string>Tenacity</string>\n"
        "\t<key>ABILITY_TYPE_ACCURACY</key>\n\t<string>Accuracy</string>\n"
        "\t<key>ABILITY_TYPE_DODGE</key>\n\t<string>Dodge</string>\n"
        "\t<key>ABILITY_TYPE_MP_RECOVER</key>\n\t<string>Mana recovery</string>\n"
        "\t<key>ABILITY_TYPE_S_HPRECOVER</key>\n\t<string>Health recovery</string>\n"
        "\t<key>ABILITY_TYPE_S_DROPEQUIP</key>\n\t<string>Equipment drops</string>\n"
        "\t<key>ABILITY_TYPE_S_GLOD</key>\n\t<string>Gold found</string>\n"
        "\t<key>ABILITY_TYPE_S_CRITICAL</key>\n\t<string>Critical damage</string>\n"
        "\t<key>ABILITY_TYPE_S_HP_MAX</key>\n\t<string>Health bonus</string>\n"
        "\t<key>ABILITY_TYPE_S_EXP</key>\n\t<string>Experience bonus</string>\n"
        "\t<key>ABILITY_TYPE_S_RESIST_DB</key>\n\t<string>Resistance</string>\n"
        "\t<key>ABILITY_TYPE_S_DRINK_HP</key>\n\t<string>Life drain</string>\n"
        "\t<key>ABILITY_TYPE_S_SKIP_ARMOR</key>\n\t<string>Armour piercing</string>\n"
        "\t<key>ABILITY_TYPE_S_DAMAGE_APP</key>\n\t<string>Damage bonus</string>\n"
        // Battleground: sign-up, cheering, stakes and results.
        "\t<key>BF_SIGN_TITLE</key>\n\t<string>Battleground sign-up</string>\n"
        "\t<key>BF_CLOSE_TITLE</key>\n\t<string>The battleground is closed</string>\n"
        "\t<key>BF_SIGN_BATTLEPOWE</key>\n\t<string>Signing up needs a battle power of %d</string>\n"
        "\t<key>BF_SIGN_NUM</key>\n\t<string>Signed up: %d</string>\n"
        "\t<key>BF_VALID_LIMIT</key>\n\t<string>Opens with %d players</string>\n"
        "\t<key>BF_ENCO_HP</key>\n\t<string>Health +%d%%</string>\n"
        "\t<key>BF_ENCO_DAM</key>\n\t<string>Damage +%d%%</string>\n"
        "\t<key>BF_ENCO_TIMES</key>\n\t<string>Cheers: %d / %d</string>\n"
        "\t<key>BF_DO_ENCO_CFM</key>\n\t<string>Cheer your side on for %d diamonds?</string>\n"
        "\t<key>BF_DO_ENCO_MAX</key>\n\t<string>You have cheered as often as you can</string>\n"
        "\t<key>BF_BET_ENC_LIMIT</key>\n\t<string>Cheering costs %d diamonds, more than you have</string>\n"
        "\t<key>BF_BET_VALUE0</key>\n\t<string>Choose a stake first</string>\n"
        "\t<key>BF_BET_VIP_LIMIT</key>\n\t<string>A stake of %d needs VIP %d</string>\n"
        "\t<key>BF_BET_YB_LIMIT</key>\n\t<string>You do not have the %d diamonds to stake</string>\n"
        "\t<key>BF_BET_VALUE_UN</key>\n\t<string>Stake %d diamonds on the Union?</string>\n"
        "\t<key>BF_BET_VALUE_HD</key>\n\t<string>Stake %d diamonds on the Tribe?</string>\n"
        "\t<key>BF_BET_WIN_UN</key>\n\t<string>Staked %d on the Union</string>\n"
        "\t<key>BF_BET_WIN_HD</key>\n\t<string>Staked %d on the Tribe</string>\n"
        "\t<key>BF_SIDE_UN</key>\n\t<string>Union</string>\n"
        "\t<key>BF_SIDE_HD</key>\n\t<string>Tribe</string>\n"
        "\t<key>BF_SIDE_BAN</key>\n\t<string>Neither side</string>\n"
        "\t<key>BF_RANK_NO</key>\n\t<string>Not ranked</string>\n"
        "\t<key>BF_CREDIT_TIP</key>\n\t<string>Credit +%d</string>\n"
        "\t<key>BF_GOLD_TIP</key>\n\t<string>Gold +%d</string>\n"
        // The group fight's team.
        "\t<key>GF_TEAM_CREATETIP</key>\n\t<string>Found a team for the group fight?</string>\n"
        "\t<key>GF_TEAM_KICKTIP</key>\n\t<string>Remove this member from the team?</string>\n"
        "\t<key>GF_TEAM_PRE</key>\n\t<string>Members: %d</string>\n"
        "\t<key>GF_TEAM_FIGHTAROUND</key>\n\t<string>Round %d</string>\n"
        "\t<key>GF_TEAM_TIMELEFT</key>\n\t<string>Starts in %s</string>\n"
        // Chat, the loudspeaker and the player view.
        "\t<key>VIP_CHAT_MESSAGE</key>\n\t<string>&lt;s=%d&gt;%s%s: %s&lt;/&gt;</string>\n"
        "\t<key>SD_CHAT_CLUB_BX</key>\n\t<string>[Guild] </string>\n"
        "\t<key>SD_CHAT_TOO_LONG</key>\n\t<string>The message is too long</string>\n"
        "\t<key>FRIENDS_SAY_NAME</key>\n\t<string> (whisper)</string>\n"
        "\t<key>FRIENDS_BTN_APPLY</key>\n\t<string>Add friend</string>\n"
        "\t<key>SD_FACTION_NAME_VIEWP</key>\n\t<string>Guild: %s</string>\n"
        "\t<key>SD_LABA_FREE_TIEM</key>\n\t<string>Free today: %d</string>\n"
        "\t<key>CRISTAL_NOT</key>\n\t<string>You need %d diamonds</string>\n"
        // Award captions, items, equipment and the bag.
        "\t<key>MERC_GOLD_W_TXT</key>\n\t<string>%d0k gold</string>\n"
        "\t<key>MERC_GOLD_W_TXT_EX</key>\n\t<string>Gold %d0k / %d0k</string>\n"
        "\t<key>MERC_CRIS_W_TXT_EX</key>\n\t<string>Diamonds %d / %d</string>\n"
        "\t<key>SD_GetItem</key>\n\t<string>Gained %s</string>\n"
        "\t<key>SD_GetEquip</key>\n\t<string>Gained %s</string>\n"
        "\t<key>REMAKE_SUCC</key>\n\t<string>%s reworked</string>\n"
        "\t<key>SD_LOCK_TEXT</key>\n\t<string>Locked</string>\n"
        "\t<key>SD_SELLLOCK_EQUIP</key>\n\t<string>Locked equipment cannot be sold. Unlock it first</string>\n"
        "\t<key>SD_EquipBuyInfo</key>\n\t<string>Comes with %d random properties</string>\n"
        "\t<key>ST_STAR_ATTR_UNKNOWN</key>\n\t<string>Star property: unknown until bought</string>\n"
        "\t<key>SD_Quick_BuyBagCapacity</key>\n\t<string>Your bag is full. Spend %d diamonds on %d more slots?</string>\n"
        // The tiered activities: the summary line and each tier's title.
        "\t<key>SD_PAYACTIVITY_TCD</key>\n\t<string>Recharged so far: %d</string>\n"
        "\t<key>SD_PAYACTIVITY_CDDESC</key>\n\t<string>Recharge %d</string>\n"
        "\t<key>SD_PAYACTIVITYEX_TCD</key>\n\t<string>Goal %d, day %d, recharged %d</string>\n"
        "\t<key>SD_CHARGEACTIVITY_TCD</key>\n\t<string>Recharged in total: %d</string>\n"
        "\t<key>SD_CHARGEACTIVITY_CDDESC</key>\n\t<string>Recharge %d in total</string>\n"
        "\t<key>SD_CONSUMEACTIVITY_TCD</key>\n\t<string>Spent in total: %d</string>\n"
        "\t<key>SD_CONSUMEACTIVITY_CDDESC</key>\n\t<string>Spend %d in total</string>\n"
        // The guild's founding refusals.
        "\t<key>SD2_CREATE_FACTION_MEMBER_OF_ANOTHER_FACTION</key>\n\t<string>You already belong to a guild</string>\n"
        "\t<key>SD2_CREATE_FACTION_DATABASE_ERROR</key>\n\t<string>The guild could not be founded. Try again later</string>\n"
        "\t<key>SD2_CREATE_FACTION_TOO_MANY_FACTION</key>\n\t<string>No more guilds can be founded on this server</string>\n"
        "\t<key>SD2_FACTION_NameTooLong</key>\n\t<string>That guild name is too long</string>\n"
        // The version check, and leaving the game.
        "\t<key>SD_CHECK_VERSION_FAILED</key>\n\t<string>The version check failed</string>\n"
        "\t<key>SD_BtnBeginUpdate</key>\n\t<string>Try again</string>\n"
        "\t<key>SD_BtnCheckUrl</key>\n\t<string>Download page</string>\n"
        "\t<key>SD_NeedDownloadApk</key>\n\t<string>This client is too old for the server. Download the new one from the download page</string>\n"
        "\t<key>SD_QuitTips</key>\n\t<string>Quit the game?</string>\n"
        "</dict>\n</plist>\n";

    // --- Items.
    Table items({"templateId", "name", "itemDescription", "textureImage", "itemClass", "equipType", "level",
                 "requireRace", "power", "agile", "intelligence", "endurance", "damageMin", "damageMax", "armor",
                 "accuracy", "dodge", "physicalResistance", "magicResistance", "hp", "mp", "mpRestore", "critical",
                 "decCritical", "price"});
    // Writes one equipment row in the items column order. The description is "A <slot> for <race>"
    // and the texture "equip_<type>_<race>.png"; itemClass is 0, mpRestore is fixed at 1.5 and
    // price is level * 20. race must be 0..2 here, because it indexes kRaceNames.
    auto equipmentRow = [&](unsigned int id, unsigned int type, unsigned int race, unsigned int level,
                            const std::string& name) {
        // The attribute cells come from sample::equipmentAttributes, so any row's numbers can be
        // recomputed from its type, race and level.
        const sample::EquipmentAttributes a = sample::equipmentAttributes(type, race, level);
        items.row({n(id), name, "A " + std::string(detail::kSlotNames[type]) + " for " + detail::kRaceNames[race],
                   "equip_" + n(type) + "_" + n(race) + ".png", "0", n(type), n(level), n(race), n(a.power),
                   n(a.agile), n(a.intelligence), n(a.endurance), n(a.damageMin), n(a.damageMax), n(a.armor),
                   n(a.accuracy), n(a.dodge), n(a.physicalResistance), n(a.magicResistance), n(a.hp), n(a.mp),
                   "1.5", n(a.critical), n(a.decCritical), n(level * 20)});
    };
    // Comment rows like this one land in item.txt as "# ..." lines among the data. The loop below
    // writes 10 slots x 3 races x 5 levels = 150 rows; for example, type 2, race 1, level 30 gets
    // id 102130 and the name "Mage Helm 30".
    items.comment("equipment: every slot, race and level band");
    for (unsigned int type = 0; type < 10; ++type)
        for (unsigned int race = 0; race < 3; ++race)
            for (unsigned int level : kEquipLevels)
                equipmentRow(equipmentId(type, race, level), type, race, level,
                             std::string(detail::kRaceNames[race]) + " " + detail::kSlotNames[type] + " " + n(level));
    items.comment("supplements and materials, for any class (race 3)");
    // Each pass writes one supplement (2001 to 2010, itemClass 1) and then one material (3001 to
    // 3010, itemClass 2), so the two kinds interleave in the file. Both use race 3 and level i *
    // 5.
    for (unsigned int i = 1; i <= 10; ++i) {
        // Only supplement 2001 uses language-pack cells (#{item_potion} and #{item_potion_desc}).
        // The others read "Potion i" and "Heals i * 50", for example "Heals 150" for 2003, and
        // fill the hp column with the same i * 50 and the price with i * 3.
        items.row({n(kSupplementBase + i), i == 1 ? "#{item_potion}" : "Potion " + n(i),
                   i == 1 ? "#{item_potion_desc}" : "Heals " + n(i * 50), "potion.png", "1", "0", n(i * 5), "3",
                   "", "", "", "", "", "", "", "", "", "", "", n(i * 50), "", "", "", "", n(i * 3)});
        // Materials carry only level, race and a price of i. Gem upgrades in gem.txt use 3001 to
        // 3004 as their cost item, and guild founding uses 3003.
        items.row({n(kMiscBase + i), "Material " + n(i), "Material", "misc.png", "2", "0",
                   n(i * 5), "3", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", n(i)});
    }
    items.comment("usable items: the special templates the item icons treat apart");
    // Each entry is id, name, description and itemClass. The row adds level 1, race 3, the texture
    // misc.png and price 1, and leaves every attribute empty. Ids 901 and 902 are also the two
    // extra rows of gem.txt.
    const std::vector<std::vector<std::string>> usable = {
        {"1", "Essence", "Enhances equipment", "2"},        {"2", "Rename scroll", "Renames the hero", "2"},     {"6", "Artifact fragment", "Ten make an artifact", "2"},
        {"50", "Copper box", "A copper box", "2"},           {"51", "Silver box", "A silver box", "2"},
        {"52", "Gold box", "A gold box", "2"},               {"58", "Boss card", "Calls a boss", "2"},
        {"59", "Artifact box", "Holds an artifact", "2"},    {"60", "Experience scroll", "Gives experience", "1"},
        {"501", "Luck charm", "More drops for an hour", "1"}, {"530", "War charm", "More damage for an hour", "1"},
        {"901", "Small ruby", "A small gem", "2"},           {"902", "Ruby", "A gem", "2"},
    };
    for (const std::vector<std::string>& u : usable)
        items.row({u[0], u[1], u[2], "misc.png", u[3], "0", "1", "3", "", "", "", "", "", "", "", "", "", "", "",
                   "", "", "", "", "", "1"});
    items.comment("gems: four kinds, five levels");
    // Writes gemId(type, level) for 4 types x 5 levels = 20 rows, ids 4001 to 4035. Only type 0,
    // level 1 uses the language-pack name; price is level * 100.
    for (unsigned int type = 0; type < 4; ++type)
        for (unsigned int level = 1; level <= 5; ++level)
            items.row({n(gemId(type, level)), type == 0 && level == 1 ? "#{gem_power}" : "Gem " + n(type) + "." + n(level),
                       "A gem", "item_gem.png", "2", "0", n(level), "3", "", "", "", "", "", "", "", "", "", "", "", "",
                       "", "", "", "", n(level * 100)});
    // Extra row i cycles its type by i % 10, its race by (i / 10) % 3 and its level by 1 + (i /
    // 30) % 60. For i = 47 that gives type 7, race 1, level 2, id 1000047 and the name "Extra
    // Amulet47", with no space before the number.
    for (unsigned int i = 0; i < options.extraItems; ++i) {
        const unsigned int type = i % 10, race = (i / 10) % 3, level = 1 + (i / 30) % kMaxPlayerLevel;
        equipmentRow(kExtraBase + i, type, race, level, "Extra " + std::string(detail::kSlotNames[type]) + n(i));
    }
    // Rendered after every row is added, so extra rows sit at the end of item.txt, after the gems.
    files["item.txt"] = items.text();

    Table stars({"star", "BASE_ATTR"});
    // Writes rows for 0 to 10 stars, with base attributes from 0 to 15000.
    for (unsigned int s = 0; s <= 10; ++s) stars.row({n(s), n(sample::starBaseAttribute(s))});
    files["equip_star_config.txt"] = stars.text();

    Table prompts({"id", "key", "message", "showMode", "itemId", "aeffect"});
    prompts.row({"1", "ECHO", "{0}", "0", "", ""});
    prompts.row({"2", "GOLD", "#{prompt_gold}", "1", "", "coin"});
    // Row 3's itemId is a comma-joined list of one equipment, one supplement and one gem id:
    // 100001,2001,4001.
    prompts.row({"3", "DROP", "Gained {0}", "2",
                 n(equipmentId(0, 0, 1)) + "," + n(kSupplementBase + 1) + "," + n(gemId(0, 1)), "sparkle"});
    // Id 101 uses showMode 101 and has no item or effect.
    prompts.row({"101", "SYSTEM", "Server notice", "101", "", ""});
    files["prompt_message.txt"] = prompts.text();

    // --- Guild.
    Table create({"level", "diamond", "itemId", "itemCount"});
    // Founding a guild takes level 20, 500 diamonds and two of material 3003.
    create.row({"20", "500", n(kMiscBase + 3), "2"});
    files["faction_create.txt"] = create.text();
    Table flevels({"level", "exp", "memberCount"});
    // exp is l * l * 1000, so 1000 at level 1 and 100000 at level 10. memberCount grows by five a
    // level, from 15 to 60.
    for (unsigned int l = 1; l <= 10; ++l) flevels.row({n(l), n(l * l * 1000), n(10 + l * 5)});
    files["faction_level.txt"] = flevels.text();
    Table manor({"type", "name", "money", "money_rate", "cristal", "cristal_rate", "en_ess", "en_ess_rate",
                 "back_path"});
    // Rates are written as decimal text. Only the first manor's name is a language-pack reference.
    manor.row({"1", "#{manor_farm}", "1000", "1.5", "10", "0.5", "5", "0.25", "manor/farm.png"});
    manor.row({"2", "Mine", "2000", "2", "20", "1", "10", "0.5", "manor/mine.png"});
    manor.row({"3", "Forge", "3000", "2.5", "30", "1.5", "15", "0.75", "manor/forge.png"});
    files["faction_manor.txt"] = manor.text();

    // --- Skills, buffs, slots, mercenaries.
    Table skills({"id", "race", "name", "icon", "effect", "costMp", "skillsLv", "mecuse"});
    // Skill ids are 1000 + race * 100 + k: race 2's third skill is 1203, which costs 30 MP and
    // needs level 15. mecuse is "true" for odd k, so skills 1 and 3 of each race.
    for (unsigned int race = 0; race < 3; ++race)
        for (unsigned int k = 1; k <= 4; ++k)
            skills.row({n(1000 + race * 100 + k), n(race), detail::kSkillNames[race][k - 1],
                        "skill_" + n(race) + "_" + n(k) + ".png", detail::kSkillEffects[race][k - 1], n(k * 10), n(k * 5),
                        k % 2 ? "true" : "false"});
    files["skills.txt"] = skills.text();
    Table buffs({"id", "name"});
    // Buff 1 is named "Stun"; the others are "Buff 2" to "Buff 6".
    for (unsigned int b = 1; b <= 6; ++b) buffs.row({n(b), b == 1 ? "Stun" : "Buff " + n(b)});
    files["buff.txt"] = buffs.text();
    Table cells({"lv", "cellNum"});
    // Skill slots open at levels 1, 10, 20 and 35, giving one to four cells.
    cells.row({"1", "1"});
    cells.row({"10", "2"});
    cells.row({"20", "3"});
    cells.row({"35", "4"});
    files["skill_cell_num.txt"] = cells.text();
    Table mercs({"id", "race", "name", "openLv", "skill"});
    // Mercenary ids 1 to 3 follow race + 1. They open at levels 15, 20 and 25 and use their race's
    // first skill (1001, 1101 or 1201), which the skills table marks "true" in mecuse.
    for (unsigned int race = 0; race < 3; ++race)
        mercs.row({n(race + 1), n(race), std::string(detail::kRaceNames[race]) + " companion", n(15 + race * 5),
                   n(1000 + race * 100 + 1)});
    files["mercenary.txt"] = mercs.text();
    Table force({"type", "vip", "cost", "moneytype", "name"});
    const char* const forceNames[4] = {"Basic", "Advanced", "Elite", "Master"};
    // Training types 0 to 3 need VIP 0, 2, 4 and 6 and cost 1000 to 4000. moneytype is 0 for the
    // first two types and 1 for the others; forceNames is indexed by t.
    for (unsigned int t = 0; t < 4; ++t)
        force.row({n(t), n(t * 2), n(1000 * (t + 1)), t < 2 ? "0" : "1", forceNames[t]});
    files["merforce_cfg.txt"] = force.text();

    // --- VIP.
    Table vipset({"lv", "diamond", "quickBattle", "bossChallenge", "buyGold", "advancedInventory", "laba",
                  "eliteChallenge", "additionalBossAward", "mercenaryCulture", "remark", "tenmercenaryCulture",
                  "remark_essence", "function_boss", "vipgift", "arena_award", "shop_refresh"});
    // Sixteen rows, VIP 0 to 15. The diamond column is vipCharge, and quickBattle, buyGold and
    // eliteChallenge come from the allowance functions, so these rows agree with vipLevelFor. VIP
    // 4 reads diamond 1600, quickBattle 7, bossChallenge 2, buyGold 6, advancedInventory 0, laba
    // "4,8,12" and eliteChallenge 2. tenmercenaryCulture turns to 1 at VIP 6, as the plist text
    // SYNC_CREDIT_TEN_MERCENARY_CULTURE says.
    for (unsigned int l = 0; l <= kVipLevels; ++l)
        vipset.row({n(l), n(vipCharge(l)), n(quickFightsADay(l)), n(1 + l / 3), n(goldPurchasesADay(l)),
                    l >= 5 ? "1" : "0", n(l) + "," + n(l * 2) + "," + n(l * 3), n(eliteChallengesToBuy(l)),
                    "Boss award +" + n(l * 5) + "%", l >= 3 ? "Training" : "", l == 1 ? "#{vip_remark}" : "VIP " + n(l), l >= 6 ? "1" : "0",
                    "Essence " + n(l), "Boss " + n(l), "Gift " + n(l), "Arena " + n(l), "Refresh " + n(l)});
    files["vipset.txt"] = vipset.text();
    Table remark({"viplv", "value", "tip"});
    // Writes five rows, for VIP 1, 3, 6, 10 and 15, each with the same language-pack value and a
    // tip of twice the level; VIP 6 reads +12%.
    for (unsigned int l : {1u, 3u, 6u, 10u, 15u}) remark.row({n(l), "#{vip_remark}", "Smelting points +" + n(l * 2) + "%"});
    files["remark_vip.txt"] = remark.text();
    Table award({"lv", "list_rate", "list_count", "essence_tip", "arena_times", "battle_contribute",
                 "chatinfo_size"});
    // Several columns step every three VIP levels through l / 3: VIP 0 to 2 share "rate0", while
    // VIP 15 reads "rate5" and "Rare essence x6". arena_times is 5 + l and chatinfo_size is 20 +
    // l.
    for (unsigned int l = 0; l <= kVipLevels; ++l)
        award.row({n(l), "rate" + n(l / 3), "count" + n(l / 3), "Rare essence x" + n(1 + l / 3), n(5 + l), n(l * 10),
                   n(20 + l)});
    files["vipaward.txt"] = award.text();
    Table coin({"vip", "buyTimes", "coin", "crystal"});
    // buyTimes repeats goldPurchasesADay, so the coin exchange and vipset agree. Each purchase
    // gives 10000 + 1000 * l gold for 10 + l diamonds.
    for (unsigned int l = 0; l <= kVipLevels; ++l) coin.row({n(l), n(goldPurchasesADay(l)), n(10000 + l * 1000), n(10 + l)});
    files["mall_buy_coin.txt"] = coin.text();

    // --- Gems.
    Table gems({"id", "nextid", "costid", "costnum", "costmoney", "cricost", "mluck", "power", "agile",
                "intelligence", "endurance", "level", "type", "fluck", "fluck2"});
    // Each gem names the next level as nextid (0 at level 5) and costs material 3001 + type. Type
    // 1, level 3 (4013) gives nextid 4014, costid 3002, costnum 3, costmoney 3000, cricost 15,
    // mluck 70, agile 30 with the other three attributes 0, fluck 3 and fluck2 6.
    for (unsigned int type = 0; type < 4; ++type)
        for (unsigned int level = 1; level <= 5; ++level)
            gems.row({n(gemId(type, level)), level < 5 ? n(gemId(type, level + 1)) : "0", n(kMiscBase + 1 + type),
                      n(level), n(level * 1000), n(level * 5), n(100 - level * 10), type == 0 ? n(level * 10) : "0",
                      type == 1 ? n(level * 10) : "0", type == 2 ? n(level * 10) : "0", type == 3 ? n(level * 10) : "0",
                      n(level), n(type), n(level), n(level * 2)});
    // The two usable rubies: 901 upgrades to 902, and 902 is the top level (nextid 0). Both add
    // power.
    gems.row({"901", "902", n(kMiscBase + 1), "1", "500", "5", "90", "5", "0", "0", "0", "1", "0", "1", "2"});
    gems.row({"902", "0", n(kMiscBase + 1), "1", "1000", "10", "80", "10", "0", "0", "0", "2", "0", "2", "4"});
    files["gem.txt"] = gems.text();
    Table gemLv({"tip", "level", "name"});
    // Set thresholds at gem levels 3, 6 and 9.
    for (unsigned int l : {3u, 6u, 9u}) gemLv.row({"All gems level " + n(l), n(l), "Set " + n(l)});
    files["gem_lv.txt"] = gemLv.text();
    Table gemCount({"tip", "num", "name"});
    // Inlay thresholds at 4, 8 and 12 gems.
    for (unsigned int c : {4u, 8u, 12u}) gemCount.row({n(c) + " gems", n(c), "Inlay " + n(c)});
    files["gem_count.txt"] = gemCount.text();
    Table gemEquip({"tip", "level", "ratio"});
    // Equipment levels 10, 20 and 30, each with a ratio of twice the level.
    for (unsigned int l : {10u, 20u, 30u}) gemEquip.row({"Equipment level " + n(l), n(l), n(l * 2)});
    files["gem_equip.txt"] = gemEquip.text();

    // --- Names and forbidden words. A name is put together from a first
    // syllable and two more (the male or the female ones), as "Karan" or
    // "Belmawen", within the ten characters that creation's name field takes.
    const char* const nameFiles[5] = {"surname.txt", "male1.txt", "male2.txt", "female1.txt", "female2.txt"};
    // Row f of nameSets fills nameFiles[f]. The longest pick is a three-letter syllable, a
    // two-letter one and another three-letter one ("Bel" + "ma" + "wen" = 8 characters), inside
    // the ten-character limit.
    const char* const nameSets[5][3] = {{"Ka", "Bel", "Tor"},
                                        {"ra", "do", "ve"},
                                        {"n", "ric", "th"},
                                        {"li", "ma", "se"},
                                        {"a", "wen", "ra"}};
    for (int f = 0; f < 5; ++f) {
        // Each name file is a one-column table under the header "$name" with three rows.
        Table names({"name"});
        for (const char* name : nameSets[f]) names.row({name});
        files[nameFiles[f]] = names.text();
    }
    Table bad({"badwords"});
    // Each forbidden word or phrase is one row; "gm admin" keeps its space.
    bad.row({"cheat"});
    bad.row({"wallhack"});
    bad.row({"gm admin"});
    // A single empty cell, which Table writes as a blank line between the other rows.
    bad.row({""});
    bad.row({"free gold"});
    files["badwords.txt"] = bad.text();

    // --- Player levels, arena, friends, scenes, guides.
    Table levels({"race", "level", "needExpPoints"});
    // Writes 3 races x 60 levels = 180 rows, each from levelExperience.
    for (unsigned int race = 0; race < 3; ++race)
        for (unsigned int l = 1; l <= kMaxPlayerLevel; ++l) levels.row({n(race), n(l), n(levelExperience(race, l))});
    files["level.txt"] = levels.text();
    Table arena({"rank", "tip"});
    // Ranks 1, 10, 100 and 1000 mark the award bands; only the top one is a language-pack
    // reference.
    arena.row({"1", "#{arena_top}"});
    arena.row({"10", "Top ten: 500 gold"});
    arena.row({"100", "Top hundred: 100 gold"});
    arena.row({"1000", "Taking part: 10 gold"});
    files["areanaward.txt"] = arena.text();
    Table friends({"level", "addtimes", "apply"});
    friends.row({"12", "20", "30"}); // the level that the text ROOT_NOT_OPEN names
    files["friendlimit.txt"] = friends.text();
    Table scenes({"id", "name", "dec"});
    // Map n has the scene id 1000000 + n.
    // The battle map writes a map's name and then its "dec" on one line.
    scenes.row({"1000001", "Starter Village", ": where every journey begins"});
    scenes.row({"1000002", "Dark Forest", ": dim and quiet woods"});
    scenes.row({"1000003", "Fire Keep", ": a black fortress over embers"});
    files["scene.txt"] = scenes.text();
    Table guides({"name", "type", "level", "fight", "needact", "nextactname", "bora", "describe", "btn_name1",
                  "pos1", "btn_name2", "pos2", "btn_name3", "pos3"});
    // The first row is a type 1 guide gated at level 5 and fight 100, and its text is the two-step
    // alias. The rows after it are type 2.
    guides.row({"btn_bag", "1", "5", "100", "0", "", "0", "#{guide_bag_alias}", "", "", "", "", "", ""});
    // panel_equip names panel_skill, the next row, as its nextactname, and it is the only row that
    // fills all three buttons. Its first button cell reads "btn_weapon:7", and its pos cells are
    // "x,y" pairs, one negative and the last left empty.
    guides.row({"panel_equip", "2", "0", "0", "2", "panel_skill", "1", "Equip your first weapon", "btn_weapon:7",
                "10,20", "btn_wear", "30,-5", "btn_close", ""});
    guides.row({"panel_skill", "2", "0", "0", "0", "", "1", "Learn a skill", "btn_learn", "0,0", "", "", "", ""});
    guides.row({"equip", "2", "0", "0", "0", "", "1", "Put on your new equipment", "btn_equip", "0,0", "", "", "", ""});
    guides.row({"equip-ronglian", "2", "0", "0", "0", "", "1", "Smelt what you do not need", "btn_ronglian", "0,0",
                "", "", "", ""});
    guides.row({"battle", "2", "0", "0", "0", "", "1", "Back to the fight", "btn_battle", "0,0", "", "", "", ""});
    files["guide.txt"] = guides.text();
    // Returns thirty-two files: the plist and thirty-one .txt tables.
    return files;
}

// Writes the set into folder, each table with its byte-order mark, packed in
// the "tpk" container when packed is set (the plist stays plain).
inline void writeSampleTables(const std::string& folder, const SampleOptions& options, bool packed)
{
    // Also creates any missing parent folders and does nothing when the folder already exists.
    std::filesystem::create_directories(folder);
    // sampleTables is built afresh on each call, so options.extraItems shapes this write alone.
    for (const auto& [name, text] : sampleTables(options)) {
        std::vector<unsigned char> bytes;
        // Only names ending in ".txt" count as tables: they get the byte-order mark and, when
        // packed is set, the packing, while stringdefine.plist is written as its text alone. The
        // size check keeps compare in range for names shorter than four characters.
        const bool isTable = name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0;
        if (isTable) bytes = {0xEF, 0xBB, 0xBF};
        bytes.insert(bytes.end(), text.begin(), text.end());
        // The mark is added before packing, so tpkPack receives it as part of the table's bytes.
        if (packed && isTable) bytes = tpkPack(bytes);
        // Binary mode writes the text's "\n" line ends unchanged on every platform, and trunc
        // replaces any earlier file of the same name.
        std::ofstream out(std::filesystem::path(folder) / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

} // namespace tables
