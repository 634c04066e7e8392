/*
 * Runs one player's session on the local game server: logins, character creation, the entry into
 * the game, and every later message. handle() sends each message through dispatch(), which takes
 * logins and creation first and pings and name draws next. Everything else needs a character in
 * the game and is offered in turn to the registered rules, the mercenary arena, activities,
 * social, workshop, charge, smelting, artifact, mall and JSON handlers, and finally this file's
 * own switch. After each request the hero's and mercenaries' abilities are refreshed and keep()
 * writes any change to the account store; when that write fails, setBack() restores the last kept
 * state and the player is told. Paid orders reach reportPayment() from elsewhere, wait in a
 * mutex-guarded queue, and are credited by tick() to the in-game session whose role they name.
 */
#include "tools/gameserver/GameWorld.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/protocol/ArenaMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "tools/gameserver/JsonFields.h"
#include "tools/gameserver/BattleAnswers.h"
#include "tools/gameserver/ChargeVipAnswers.h"
#include "tools/gameserver/CharacterState.h"
#include "tools/gameserver/Experience.h"
#include "tools/gameserver/ProfileAnswers.h"
#include "tools/gameserver/ServerLog.h"
#include "tools/gameserver/WorkshopAnswers.h"
#include "tools/gameserver/Replies.h"
#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

// The word every sign string begins with; the second part names the
// platform, the third is the account's secret, a fourth (the contact) marks
// a registration.
const char* const kSignWord = "vexal";
// Longest character name, in bytes (ten CJK characters).
const size_t kMaxNameBytes = 30;
// The largest paid order, in currency units, and the most orders that may
// wait for their characters.
const uint64_t kMaxPayment = 100000;
// Caps the queue in reportPayment, so reports for characters that never log in cannot grow it
// without end.
const size_t kMaxWaitingPayments = 1000;
// What a player is told when the server cannot keep what was asked.
const char* const kNotKept = "The server could not save this; nothing has changed. Try again later.";
// Longest self-introduction, in bytes (a hundred CJK characters).
const size_t kMaxIntroduceBytes = 300;

// A text from a client as the log shows it: its first 64 bytes, anything
// but printable ASCII as "?".
std::string shownText(const std::string& text)
{
    // substr takes the whole text when it is shorter than 64 bytes. A 100-byte text shows its
    // first 64 bytes, then "... (100 bytes)".
    std::string shown = text.substr(0, 64);
    for (char& ch : shown)
        if (static_cast<unsigned char>(ch) < 0x20 || static_cast<unsigned char>(ch) > 0x7e)
            ch = '?';
    if (text.size() > shown.size())
        shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}

// A message whose body does not decode is logged and left unanswered.
std::vector<Reply> undecodable(const char* name, uint64_t id, Received* received)
{
    // The name and numeric id go to the log, and the empty reply list means nothing is sent back.
    received->what = std::string(name) + "(" + std::to_string(id) + ")";
    received->drop("its body does not decode");
    return {};
}

// getline drops a trailing empty field, so it is added back here: "a&b&" gives "a", "b" and "". An
// empty text gives no parts, and "a&&b" keeps the empty middle field.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.emplace_back();
    return parts;
}

// The cells of a one-column sample table.
std::vector<std::string> columnOf(const std::map<std::string, std::string>& tables, const std::string& file)
{
    std::vector<std::string> out;
    auto it = tables.find(file);
    // A missing table gives an empty column; suggestName then falls back to the "Hero" names.
    if (it == tables.end())
        return out;
    for (const std::string& line : split(it->second, '\n'))
        if (!line.empty() && line[0] != '$' && line[0] != '#')
            out.push_back(line);
    return out;
}

boost::shared_ptr<ItemEquipment> equipment(uint64_t uid, uint32_t templateId)
{
    // Built with a stack of one; the caller chooses the unique id and the template.
    auto e = boost::shared_ptr<ItemEquipment>(new ItemEquipment);
    e->uniqueId = uid;
    e->templateId = templateId;
    e->stackCount = 1;
    return e;
}

ItemPtr stack(uint64_t uid, uint32_t templateId, uint32_t count, bool misc)
{
    // The flag picks the item class: misc items or supplements, both held through the same
    // ItemPtr.
    ItemPtr s(misc ? static_cast<ItemBase*>(new ItemMisc) : new ItemSupplement);
    s->uniqueId = uid;
    s->templateId = templateId;
    s->stackCount = count;
    return s;
}

// The slot a sample equipment template is worn in, or -1.
int slotOf(uint32_t templateId)
{
    using namespace tables::sample;
    // In the main range the thousands of the offset name the slot: an offset of 3123 is slot 3.
    // Extra templates take their slot from the last digit of the offset.
    if (templateId >= kEquipmentBase && templateId < kEquipmentEnd)
        return static_cast<int>((templateId - kEquipmentBase) / 1000);
    if (templateId >= kExtraBase)
        return static_cast<int>((templateId - kExtraBase) % 10);
    return -1;
}

// Finds an item by unique id: its package and position.
bool findItem(S2C_CharacterData& c, uint64_t uid, uint32_t* package, size_t* index)
{
    // Every package is searched in order, and the first item with the uid wins.
    for (uint32_t type = 0; type < PACKAGE_TYPE_MAX_PACKAGE; ++type) {
        std::vector<ItemPtr>& list = packageOf(c, type);
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] && list[i]->uniqueId == uid) {
                *package = type;
                *index = i;
                return true;
            }
    }
    return false;
}


// What the shop pays for a piece of equipment: ten gold a level of its
// template (sample equipment ids end in the level).
uint32_t sellPrice(const ItemPtr& item)
{
    // The template's last two digits plus one, times ten: a template ending in 10 sells for 10 *
    // 11 = 110 gold.
    return 10 * (item->templateId % 100 + 1);
}

// The slots of a mercenary's equipment: the equipment types each takes.
const int kMercenarySlotTypes[S2C_UpdateMercenaryEquip::kSlots] = {0, 1, 3, 4};

// The class a sample equipment template is made for.
uint32_t raceOf(uint32_t templateId)
{
    using namespace tables::sample;
    // Extra templates carry the class in the tens digit of the offset, taken modulo 3. Main-range
    // templates carry it in the hundreds within each thousand: an offset of 3123 gives 123 / 100 =
    // 1.
    if (templateId >= kExtraBase)
        return (templateId - kExtraBase) / 10 % 3;
    return (templateId - kEquipmentBase) % 1000 / 100;
}

// A piece of the bag put on a mercenary of the character (the piece it
// wore in that slot goes to the bag), or a worn piece taken off into the
// bag: the item moves and the mercenary's slot, or the refusal the game
// gives.
std::vector<Reply> mercenaryEquip(S2C_CharacterData& c, bool putOn, uint32_t mercenaryId, uint64_t uid,
                                  Received* received)
{
    // The mercenary is found by its id; if two share an id, the last one in the list is used.
    SMercenaryData* mercenary = nullptr;
    for (SMercenaryData& m : c.mercenaryList.mercenaries)
        if (m.baseData.id == mercenaryId)
            mercenary = &m;
    if (!mercenary)
        return {refusal(received, "No such mercenary")};
    uint64_t* slots = mercenary->baseData.inventory;
    auto& bag = c.playerPackage.backpack;
    auto& worn = c.playerPackage.mercenaryEuqip;
    S2C_SyncPlayerStatus sync;
    S2C_UpdateMercenaryEquip update;
    update.mercenaryId = mercenaryId;
    if (putOn) {
        uint32_t package = 0;
        size_t index = 0;
        // Only equipment lying in the bag can be put on; worn pieces and stacks are refused here.
        if (!findItem(c, uid, &package, &index) || package != PACKAGE_TYPE_BACKPACK || bag[index]->GetTypeId() != 0)
            return {refusal(received, "This cannot be equipped")};
        const int type = slotOf(bag[index]->templateId);
        const int* slot = std::find(std::begin(kMercenarySlotTypes), std::end(kMercenarySlotTypes), type);
        // The mercenary's slot is the position of the equipment type in kMercenarySlotTypes. A
        // type that is not in that table, such as 2, has no mercenary slot.
        if (type < 0 || slot == std::end(kMercenarySlotTypes))
            return {refusal(received, "A mercenary cannot wear this")};
        // The mercenary's id minus one must equal the piece's class, so mercenary 1 wears class 0
        // pieces and mercenary 2 wears class 1 pieces.
        if (raceOf(bag[index]->templateId) != mercenaryId - 1)
            return {refusal(received, "This is made for another class")};
        // For example, a type 3 piece goes into slot 2, its position in the table.
        update.slot = static_cast<uint32_t>(slot - kMercenarySlotTypes);
        ItemPtr item = bag[index];
        // The new piece leaves the bag before the old one enters it, so a swap never grows the bag
        // and no capacity check is needed.
        bag.erase(bag.begin() + static_cast<long>(index));
        sync.items.push_back(change(PACKAGE_TYPE_BACKPACK, uid, ItemPtr()));
        // The loop runs only when the slot holds a piece; the first worn entry with that uid goes
        // back to the bag.
        for (size_t i = 0; slots[update.slot] && i < worn.size(); ++i) {
            if (!worn[i] || worn[i]->uniqueId != slots[update.slot])
                continue;
            ItemPtr old = worn[i];
            worn.erase(worn.begin() + static_cast<long>(i));
            bag.push_back(old);
            sync.items.push_back(change(PACKAGE_TYPE_MERCINVENTORY, old->uniqueId, ItemPtr()));
            sync.items.push_back(change(PACKAGE_TYPE_BACKPACK, old->uniqueId, old));
            break;
        }
        worn.push_back(item);
        sync.items.push_back(change(PACKAGE_TYPE_MERCINVENTORY, uid, item));
        update.itemUniqueId = uid;
    } else {
        // Taking off needs the uid both in one of the mercenary's slots and in the mercenary
        // equipment package; uid 0 is refused because it marks an empty slot.
        uint64_t* slot = std::find(slots, slots + S2C_UpdateMercenaryEquip::kSlots, uid);
        auto piece = std::find_if(worn.begin(), worn.end(), [&](const ItemPtr& i) { return i && i->uniqueId == uid; });
        if (uid == 0 || slot == slots + S2C_UpdateMercenaryEquip::kSlots || piece == worn.end())
            return {refusal(received, "This equipment is not worn")};
        // The bag is checked before anything moves, so a refusal leaves both packages as they
        // were.
        if (bag.size() >= c.playerFullData.playerBaseData.packageCapacity)
            return {refusal(received, "The bag is full")};
        ItemPtr item = *piece;
        worn.erase(piece);
        bag.push_back(item);
        *slot = 0;
        update.slot = static_cast<uint32_t>(slot - slots);
        sync.items.push_back(change(PACKAGE_TYPE_MERCINVENTORY, uid, ItemPtr()));
        sync.items.push_back(change(PACKAGE_TYPE_BACKPACK, uid, item));
    }
    // After a put-on this records the new piece's uid in the chosen slot.
    slots[update.slot] = update.itemUniqueId;
    received->answer();
    // Two answers go out: the item moves first, then the mercenary's slot.
    return {reply(sync, "S2C_SyncPlayerStatus(13) item " + std::to_string(uid) +
                            (putOn ? " on mercenary " : " off mercenary ") + std::to_string(mercenaryId)),
            reply(update, "S2C_UpdateMercenaryEquip(77) mercenary=" + std::to_string(mercenaryId) +
                              " slot=" + std::to_string(update.slot) + " item=" + std::to_string(update.itemUniqueId))};
}

// Bag slots bought by one capacity purchase, and their price in crystals.
const uint32_t kCapacityStep = tables::sample::kCapacityStep;
const uint32_t kCapacityPrice = tables::sample::kCapacityPrice;

// The mails of a new character: the first has a nonzero attachment that can be fetched, the second
// has none and can only be deleted.
std::vector<MailEntry> welcomeMails()
{
    return {
        {1, "Welcome to the local server! Here is a welcome gift.",
         500, 20},
        {2, "The local server is for development and testing only.",
         0, 0},
    };
}

std::string mailListJson(const std::vector<MailEntry>& mails)
{
    // The attachment, honor and credit fields are always written as 0; only money and crystal come
    // from the mail.
    return ptypeJson("jsonmail", [&](JsonWriter& w) {
        w.StartArray();
        for (const MailEntry& m : mails) {
            w.StartObject();
            w.Key("id");
            w.Uint(m.id);
            w.Key("text");
            w.String(m.text.c_str(), static_cast<rapidjson::SizeType>(m.text.size()));
            w.Key("attachment");
            w.Uint(0);
            w.Key("money");
            w.Uint(m.money);
            w.Key("crystal");
            w.Uint(m.crystal);
            w.Key("honor");
            w.Uint(0);
            w.Key("credit");
            w.Uint(0);
            w.EndObject();
        }
        w.EndArray();
    });
}

// The answer to a "UserBuffItem" request, an item asking whether to use a
// buff item the character holds: the item's own description (result 1), or
// a refusal with its reason when the character does not hold it. False for
// any other text.
bool buffItemAnswer(const S2C_CharacterData& c, const std::string& json, std::string* answer)
{
    rapidjson::Document d;
    // Text that does not parse, or carries another ptype, returns false so dispatch offers the
    // request to its other handlers.
    parseBounded(d, json);
    if (d.HasParseError() || !d.IsObject() || !d.HasMember("ptype") || !d["ptype"].IsString() ||
        std::string(d["ptype"].GetString()) != "UserBuffItem")
        return false;
    const auto text = [&](const char* key) {
        return d.HasMember(key) && d[key].IsString() ? std::string(d[key].GetString()) : std::string();
    };
    // strtoul and strtoull read only a leading decimal number; text that has none gives 0.
    const uint32_t templateId = static_cast<uint32_t>(std::strtoul(text("item").c_str(), nullptr, 10));
    const uint64_t uid = std::strtoull(text("id").c_str(), nullptr, 10);
    bool held = false;
    // Only the warehouse is searched, and the uid and the template must both match.
    for (const ItemPtr& item : c.playerPackage.warehouse)
        if (item && item->uniqueId == uid && item->templateId == templateId) held = true;
    *answer = ptypeJson("UserBuffItemResult", [&](JsonWriter& w) {
        w.StartObject();
        w.Key("item");
        w.Uint(templateId);
        w.Key("id");
        w.Uint64(uid);
        w.Key("result");
        w.Int(held ? 1 : 0);
        w.Key("retain");
        // The reason in "retain" is empty when the item is held and names the refusal otherwise.
        w.String(held ? "" : "You do not have this item");
        w.EndObject();
    });
    return true;
}

} // namespace

GameWorld::GameWorld(AccountStore& store, GameConfig config) : m_store(store), m_config(std::move(config))
{
    // Given names join the male and female files, so one draw can mix either.
    const auto tables = tables::sampleTables();
    m_surnames = columnOf(tables, "surname.txt");
    for (const char* f : {"male1.txt", "female1.txt"})
        for (const std::string& n : columnOf(tables, f))
            m_given1.push_back(n);
    for (const char* f : {"male2.txt", "female2.txt"})
        for (const std::string& n : columnOf(tables, f))
            m_given2.push_back(n);
    // Empty words are skipped because find with an empty word matches every name, and no name
    // would pass.
    for (const std::string& w : columnOf(tables, "badwords.txt"))
        if (!w.empty())
            m_badWords.push_back(w);
    std::string error;
    // A world state that does not restore is logged and construction goes on.
    if (!m_store.worldState().empty() && !m_social.restore(m_store.worldState(), &error))
        logLine("gameserver: " + error + " in " + m_store.path() + "; the sample guilds start over");
}

std::string GameWorld::suggestName(int32_t serverId, unsigned draw) const
{
    // Any empty column means no name can be built, so the name is numbered instead: draw 0 gives
    // "Hero1".
    if (m_surnames.empty() || m_given1.empty() || m_given2.empty())
        return "Hero" + std::to_string(draw + 1);
    const size_t combinations = m_surnames.size() * m_given1.size() * m_given2.size();
    // At most one try per combination; the first name not taken on this server is returned.
    for (size_t k = 0; k < combinations; ++k) {
        // A fixed walk through the combinations, so each draw differs from
        // the last and a run can be repeated.
        const size_t n = (draw + k) * 7 % combinations;
        // The index n is read in mixed radix. With 10 surnames, 20 first parts and 30 second
        // parts, n = 7 gives surname 7 and first entries of both given-name columns, and n = 25
        // gives surname 5 with first part 2.
        std::string name = m_surnames[n % m_surnames.size()] + m_given1[(n / m_surnames.size()) % m_given1.size()] +
                           m_given2[(n / (m_surnames.size() * m_given1.size())) % m_given2.size()];
        if (!m_store.nameTaken(serverId, name))
            return name;
    }
    // Reached only when every name tried is taken.
    return "Hero" + std::to_string(draw + 1);
}

S2C_CharacterData GameWorld::buildCharacter(const CharacterRecord& r)
{
    using tables::sample::equipmentId;
    using tables::sample::kMiscBase;
    using tables::sample::kSupplementBase;
    S2C_CharacterData c;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    b.roleId = r.roleId;
    b.name = r.name;
    b.level = r.level;
    b.race = r.race;
    b.sex = r.sex;
    b.sceneId = 1000001; // the first map
    b.mapLine = 1;
    b.cristal = r.cristal;
    b.money = r.money;
    // For example, race 1 starts with skill 1000 + 100 + 1 = 1101.
    b.skillSet[0] = 1000 + r.race * 100 + 1; // the race's first skill of the sample skill table
    b.packageCapacity = 60;
    b.quickFightTimes = 1; // quick fights used today: two of the three of VIP 0 are left
    b.arenaChallengeTimes = 5;
    b.bossChallengeTimes = 3; // boss challenges left today
    b.selfIntroduce = "";
    const uint32_t mallGoods[6] = {kSupplementBase + 1, kSupplementBase + 2, kSupplementBase + 3,
                                   kMiscBase + 1,       kMiscBase + 2,       equipmentId(0, r.race, 10)};
    // Six mall goods: the first five stocked at 5 and the equipment at 1, priced 10 to 60, with
    // only the first three marked as paid in coin.
    for (int i = 0; i < 6; ++i) {
        b.mallItems[i].itemTemplateId = mallGoods[i];
        b.mallItems[i].count = i < 5 ? 5 : 1;
        b.mallItems[i].price = 10 * (i + 1);
        b.mallItems[i].useCoin = i < 3 ? 1 : 0;
    }

    // The starter kit, from the sample item table: a weapon and a body
    // armour of the race worn, a helm, boots and a better weapon in the bag,
    // potions, a material, a buff item and a box in the warehouse.
    const uint64_t base = r.roleId * 100;
    auto& worn = c.playerPackage.inventory;
    worn.push_back(equipment(base + 1, equipmentId(EQUIPMENT_TYPE_MAIN_WEAPON, r.race, 1)));
    worn.push_back(equipment(base + 2, equipmentId(EQUIPMENT_TYPE_BODY, r.race, 1)));
    // The slot array holds the worn pieces' uids; addWornEquipment matches pieces through it.
    c.playerFullData.packageData.equipment[EQUIPMENT_TYPE_MAIN_WEAPON] = base + 1;
    c.playerFullData.packageData.equipment[EQUIPMENT_TYPE_BODY] = base + 2;
    auto& bag = c.playerPackage.backpack;
    bag.push_back(equipment(base + 3, equipmentId(EQUIPMENT_TYPE_HEAD, r.race, 1)));
    bag.push_back(equipment(base + 4, equipmentId(EQUIPMENT_TYPE_BOOTS, r.race, 1)));
    bag.push_back(equipment(base + 5, equipmentId(EQUIPMENT_TYPE_MAIN_WEAPON, r.race, 10)));
    c.playerPackage.warehouse.push_back(stack(base + 6, kSupplementBase + 1, 5, false));
    c.playerPackage.warehouse.push_back(stack(base + 7, kMiscBase + 1, 3, true));
    // A buff item and a silver box, whose icons ask before they are used.
    c.playerPackage.warehouse.push_back(stack(base + 8, 530, 2, false));
    c.playerPackage.warehouse.push_back(stack(base + 9, 51, 1, true));
    c.hasNewMail = true;
    // Mercenaries are given before both refreshes, so their abilities include what they are given
    // to wear.
    giveMercenaries(c);
    // Abilities of a fresh character and its mercenaries: a base by race
    // and level, and what each wears.
    refreshHeroAbilities(c);
    refreshMercenaryAbilities(c);
    return c;
}

std::vector<Reply> GameWorld::enterGame(Session& s, const CharacterRecord& record)
{
    std::string error;
    // keptState is set only when the kept state restores. A new or unreadable character leaves it
    // empty, so keep() writes it at the next check.
    if (!record.state.empty() && restoreCharacterState(record.state, s, &error)) {
        s.keptState = record.state;
    } else {
        if (!record.state.empty())
            logLine("gameserver: " + error + " (role " + std::to_string(record.roleId) + " in " + m_store.path() +
                    "); it starts as a new character");
        s.character = buildCharacter(record);
        s.mails = welcomeMails();
    }
    // Social data goes into the character before the abilities are worked out and before the
    // character data is sent.
    m_social.fillCharacter(s.character);
    // A kept character's abilities are those of its level and equipment
    // now, whatever the account file holds; so are its mercenaries'.
    refreshHeroAbilities(s.character);
    refreshMercenaryAbilities(s.character);
    // From here on dispatch passes game messages on instead of dropping them.
    s.inGame = true;
    std::vector<Reply> out{reply(s.character, "S2C_CharacterData(7) role=" + std::to_string(record.roleId) + " name=" +
                                                  record.name + " race=" + std::to_string(record.race) +
                                                  " sex=" + std::to_string(record.sex) + " level=" + std::to_string(record.level))};
    // The workshop's prices and the honour points, which the client keeps
    // from these notices, and the elite dungeon's prices and challenges
    // left, which the dungeon choice and the HUD's new-dungeon mark show
    // before the elite map list is ever opened.
    for (Reply& r : artifactNotices(s)) out.push_back(std::move(r));
    for (Reply& r : eliteNotices(s)) out.push_back(std::move(r));
    return out;
}

std::vector<Reply> GameWorld::onLogin(Session& s, const std::string& bytes, Received* received)
{
    C2S_Login m;
    uint32_t pos = 0;
    uint64_t id = 0;
    // The id is read again only to find where the body starts; dispatch has already checked that
    // it can be read.
    mp_unpack_uint64(bytes.data(), static_cast<uint32_t>(bytes.size()), &pos, &id);
    if (!decodeBody(bytes, pos, m)) {
        received->what = "C2S_Login(2)";
        received->drop("its body does not decode");
        return {};
    }
    received->what = "C2S_Login(2) account=" + shownText(m.account) + " server=" + std::to_string(m.serverId) +
                     " pkg=" + std::to_string(m.pkgVersion) + " net=" + std::to_string(m.netVersion);
    // A new login on a connection starts the session over.
    const int sessionId = s.id;
    // The whole session starts over, name draws and game state included; only the connection's id
    // survives.
    s = Session();
    s.id = sessionId;

    S2C_Login result;
    result.pkgVerServer = m_config.pkgVersion;
    result.updateUrl = m_config.httpBase;
    // Every refusal answers result 1 and records the reason.
    auto refuse = [&](const std::string& why) {
        received->refuse(why);
        result.result = LOGIN_RESULT_AUTHORIZE_FAILED;
        return std::vector<Reply>{reply(result, "S2C_Login(2) result=1 (" + why + ")")};
    };

    // The password field carries the sign string: "vexal&pc&abc" has three parts, and
    // "vexal&pc&abc&x" has four, which marks a registration.
    const std::vector<std::string> sign = split(m.password, '&');
    if (m.account.empty())
        return refuse("no account name");
    if (!AccountStore::validAccountName(m.account))
        return refuse("an account name is 1 to " + std::to_string(AccountStore::kMaxAccountBytes) +
                      " lower-case letters, digits, \".\", \"@\" and \"_\", as the client writes it");
    if (m.clientStamp.size() != 16)
        return refuse("a client stamp of " + std::to_string(m.clientStamp.size()) + " bytes, not 16");
    if (sign.size() < 3 || sign.size() > 4 || sign[0] != kSignWord || sign[2].empty())
        return refuse("a sign string not of the form vexal&platform&digest[&contact]");
    const std::string& secret = sign[2];
    const bool registering = sign.size() == 4;

    // A known account must match the secret. An unknown one is created whether or not the sign
    // asked to register, and the log notes which.
    if (const AccountRecord* known = m_store.find(m.account)) {
        if (known->secret != secret)
            return refuse(registering ? "the account exists with another password" : "wrong password");
    } else {
        std::string error;
        if (!m_store.addAccount(m.account, secret, &error))
            return refuse("the account could not be kept: " + error);
        received->what += registering ? " (registered a new account)" : " (a new account)";
    }

    // The version is checked after the account is verified or created, so an outdated client still
    // gets its account stored.
    if (m.pkgVersion < m_config.pkgVersion) {
        result.result = LOGIN_RESULT_REQUIRE_UPGRADE;
        received->refuse("the client's data is older than version " + std::to_string(m_config.pkgVersion));
        return {reply(result, "S2C_Login(2) result=2 version=" + std::to_string(m_config.pkgVersion) +
                                  " url=" + result.updateUrl + " (the client's data is older)")};
    }

    s.account = m.account;
    // This process is one server: a login naming another id (a client that
    // connected through its fallback address sends 0) plays on this one.
    s.serverId = m_config.serverId;
    if (m.serverId != m_config.serverId)
        received->what += " (played on this server, id " + std::to_string(m_config.serverId) + ")";
    s.loggedIn = true;
    result.result = LOGIN_RESULT_SUCCEED;
    received->answer();
    std::vector<Reply> out{reply(result, "S2C_Login(2) result=0 version=" + std::to_string(m_config.pkgVersion))};
    if (const CharacterRecord* c = m_store.character(s.account, s.serverId)) {
        // A copy is passed, so enterGame does not work through a pointer into the store.
        const CharacterRecord record = *c;
        for (Reply& r : enterGame(s, record))
            out.push_back(std::move(r));
    } else {
        S2C_CreateChar create;
        // The draw count moves on, so a later request for another name gets a different
        // suggestion.
        create.suggestedName = suggestName(s.serverId, s.nameDraws++);
        out.push_back(reply(create, "S2C_CreateChar(5) suggested=" + create.suggestedName));
    }
    return out;
}

std::vector<Reply> GameWorld::onCreateChar(Session& s, const std::string& bytes, Received* received)
{
    C2S_CreateChar m;
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(bytes.data(), static_cast<uint32_t>(bytes.size()), &pos, &id);
    if (!decodeBody(bytes, pos, m)) {
        received->what = "C2S_CreateChar(3)";
        received->drop("its body does not decode");
        return {};
    }
    received->what = "C2S_CreateChar(3) name=" + m.name + " sex=" + std::to_string(m.sex) + " race=" + std::to_string(m.race);
    // Creation is taken only after a login has set the account.
    if (!s.loggedIn) {
        received->drop("it came before a login");
        return {};
    }
    // Each account has at most one character on a server.
    if (m_store.character(s.account, s.serverId))
        return {refusal(received, "This account already has a character")};
    if (m.race >= RACE_TYPE_MAX || m.sex > SEX_TYPE_FEMALE)
        return {refusal(received, "No such class")};
    // Names are judged by bytes: empty, over 30 bytes, any control character or any bad word as a
    // substring is refused. Bytes above 0x7f pass, so UTF-8 names can be used.
    bool badName = m.name.empty() || m.name.size() > kMaxNameBytes;
    for (unsigned char ch : m.name)
        badName = badName || ch < 0x20 || ch == 0x7f;
    for (const std::string& w : m_badWords)
        badName = badName || m.name.find(w) != std::string::npos;
    if (badName)
        return {refusal(received, "This name cannot be used")};
    if (m_store.nameTaken(s.serverId, m.name))
        return {refusal(received, "This name is taken")};

    CharacterRecord record;
    record.serverId = s.serverId;
    record.name = m.name;
    record.sex = m.sex;
    record.race = m.race;
    record.level = 1;
    record.money = 1000;
    record.cristal = 100;
    std::string error;
    if (!m_store.addCharacter(s.account, &record, &error)) {
        received->refuse("the character could not be kept: " + error);
        return {prompt("The server could not keep the character")};
    }
    received->answer();
    // The new character enters the game at once, built from the record just stored.
    return enterGame(s, record);
}

Reply GameWorld::Prompt(const std::string& text)
{
    return prompt(text);
}

// Reads "key=value" pairs joined by "&". The role fills the low 32 bits of the role id and the
// zone the high 32, so role=5&zone=2 gives 5 + 2 * 2^32. Numbers are at most 19 digits, which
// keeps stoull in range, and a repeated role or zone is ORed in.
bool GameWorld::reportPayment(const std::string& query, std::string* answer)
{
    Payment p;
    bool amountSeen = false;
    for (const std::string& pair : split(query, '&')) {
        const size_t eq = pair.find('=');
        const std::string key = pair.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
        const bool digits = !value.empty() && value.size() <= 19 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        if (key == "order" && !value.empty() && value.size() <= 64 &&
            value.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-") ==
                std::string::npos)
            p.orderId = value;
        else if (key == "role" && digits && std::stoull(value) <= UINT32_MAX)
            p.roleId |= std::stoull(value);
        else if (key == "zone" && digits && std::stoull(value) <= UINT32_MAX)
            p.roleId |= std::stoull(value) << 32;
        else if (key == "amount" && digits && std::stoull(value) >= 1 && std::stoull(value) <= kMaxPayment) {
            p.amount = static_cast<uint32_t>(std::stoull(value));
            amountSeen = true;
        }
    }
    // The order, a nonzero role and an amount from 1 to kMaxPayment are all required; the answer
    // line says why a report failed.
    if (p.orderId.empty() || p.roleId == 0 || !amountSeen) {
        *answer = "refused: a report needs order (letters, digits, - and _), role and amount (1 to " +
                  std::to_string(kMaxPayment) + ")\n";
        logLine("gameserver: payment report \"" + query.substr(0, 200) + "\" refused");
        return false;
    }
    // The queue is shared with tick on the sessions, so it is changed only under the mutex.
    std::lock_guard<std::mutex> lock(m_paymentsMutex);
    if (m_payments.size() >= kMaxWaitingPayments) {
        *answer = "refused: too many payments wait for their characters\n";
        logLine("gameserver: payment report of order " + p.orderId + " refused; " +
                std::to_string(m_payments.size()) + " wait already");
        return false;
    }
    logLine("gameserver: payment of " + std::to_string(p.amount) + " for role " + std::to_string(p.roleId) +
            " (order " + p.orderId + ") waits for the character");
    m_payments.push_back(std::move(p));
    *answer = "ok\n";
    return true;
}

std::vector<Reply> GameWorld::creditPayments(Session& s, std::vector<Payment>* taken)
{
    std::vector<Payment>& mine = *taken;
    {
        std::lock_guard<std::mutex> lock(m_paymentsMutex);
        const uint64_t role = s.character.playerFullData.playerBaseData.roleId;
        // Every payment for this role leaves the queue under the lock, and is credited after the
        // lock is released.
        for (size_t i = 0; i < m_payments.size();) {
            if (m_payments[i].roleId == role) {
                mine.push_back(std::move(m_payments[i]));
                m_payments.erase(m_payments.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
    std::vector<Reply> out;
    SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    for (const Payment& p : mine) {
        // An order id credited earlier in this session is skipped, so a report repeated for the
        // same order pays once.
        if (!s.chargeVip.creditedTransactions.insert(p.orderId).second) {
            logLine("gameserver: order " + p.orderId + " was credited before; not again");
            continue;
        }
        // Each currency unit is 10 crystals: an amount of 6 adds 60 crystals to both the balance
        // and the total charged.
        const uint32_t crystals = p.amount * 10;
        b.cristal += crystals;
        b.totalCharge += crystals;
        S2C_SyncPlayerStatus sync;
        sync.props.push_back(prop(SYNC_PROP_TYPE_totalCharge, b.totalCharge));
        sync.props.push_back(prop(SYNC_PROP_TYPE_cristal, b.cristal));
        out.push_back(reply(sync, "S2C_SyncPlayerStatus(13) paid order " + p.orderId + ": cristal=" +
                                      std::to_string(b.cristal) + " totalCharge=" + std::to_string(b.totalCharge)));
        out.push_back(jsonNotice("ChargeNotify", [&](JsonWriter& w) {
            w.StartObject();
            w.Key("amount");
            w.Uint(crystals);
            w.Key("realAmount");
            w.Uint(p.amount);
            w.Key("orderId");
            w.String(p.orderId.c_str(), static_cast<rapidjson::SizeType>(p.orderId.size()));
            w.EndObject();
        }));
    }
    return out;
}

// Runs the idle fight when it is due and credits waiting payments. Only when something was given
// is the session kept, and a tick that gave nothing returns without a write.
std::vector<Reply> GameWorld::tick(Session& s, std::chrono::steady_clock::time_point now)
{
    std::vector<Reply> out = idleFightIfDue(s, now);
    std::vector<Payment> credited;
    if (s.inGame)
        for (Reply& r : creditPayments(s, &credited))
            out.push_back(std::move(r));
    if (out.empty())
        return out;
    std::string note;
    // A successful write ends the failing streak, so a later failure is reported again.
    if (keep(s, &note)) {
        s.keepFailing = false;
        return out;
    }
    // What the account file cannot take is not given: the fight's gains
    // are gone, the paid orders wait for the next tick, and the player is
    // told once until a change is kept again.
    setBack(s);
    {
        std::lock_guard<std::mutex> lock(m_paymentsMutex);
        for (Payment& p : credited)
            m_payments.push_back(std::move(p));
    }
    out.clear();
    // The prompt goes out once per failing streak, and later failing ticks stay silent.
    if (!s.keepFailing) {
        logLine("gameserver: session " + std::to_string(s.id) + note + "; what the session was given is taken back");
        out.push_back(prompt(kNotKept));
    }
    s.keepFailing = true;
    return out;
}

// Answers true when nothing needs writing: no character in the game, no stored record for the
// role, or a state and world equal to the last kept ones. Otherwise the record's level, money,
// crystals and state are written together with the social world, and keptState moves only when the
// write succeeded.
bool GameWorld::keep(Session& s, std::string* note)
{
    if (!s.inGame)
        return true;
    const CharacterRecord* kept = m_store.characterByRole(s.character.playerFullData.playerBaseData.roleId);
    if (!kept)
        return true;
    std::string state = characterState(s);
    std::string world = m_social.state();
    if (state == s.keptState && world == m_store.worldState())
        return true;
    CharacterRecord record = *kept;
    const SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    record.level = b.level;
    record.money = b.money;
    record.cristal = b.cristal;
    record.state = state;
    std::string error;
    if (!m_store.keepState(record, world, &error)) {
        *note += " (the change is not kept: " + error + ")";
        return false;
    }
    s.keptState = std::move(state);
    return true;
}

// The session goes back to its last kept state. With nothing kept, or a kept state that no longer
// restores, the character is rebuilt as new from its stored record. The social world is reloaded
// from the store, or reset when the store holds none.
void GameWorld::setBack(Session& s)
{
    std::string error;
    const CharacterRecord* record = m_store.characterByRole(s.character.playerFullData.playerBaseData.roleId);
    if (s.keptState.empty() || !restoreCharacterState(s.keptState, s, &error)) {
        // Nothing of the character was kept yet: it is as it started.
        if (record) {
            s.character = buildCharacter(*record);
            s.mails = welcomeMails();
        }
    }
    m_social.fillCharacter(s.character);
    if (m_store.worldState().empty())
        m_social = SocialWorld();
    else if (!m_social.restore(m_store.worldState(), &error))
        logLine("gameserver: " + error + " in " + m_store.path() + "; the guilds and friends stay as they were");
}

std::vector<Reply> GameWorld::handle(Session& s, const std::string& bytes, Received* received)
{
    // Taken before dispatch, so a request that brings the character into the game is not set back
    // when keeping it fails.
    const bool wasInGame = s.inGame;
    std::vector<Reply> out = dispatch(s, bytes, received);
    // Whatever the request changed of the worn equipment (putting on,
    // taking off, enhancing, gems, rerolls) or the level, the hero's
    // abilities follow it in a status of their own after the request's
    // answers, and each mercenary's in a change notice of its own.
    if (s.inGame) {
        S2C_SyncPlayerStatus sync;
        // A status goes out only when some ability really changed, listing just those abilities.
        if (refreshHeroAbilities(s.character, &sync.abilities))
            out.push_back(syncReply(sync, std::to_string(sync.abilities.size()) + " abilities follow the worn "
                                          "equipment, battle power " +
                                          std::to_string(s.character.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER])));
        for (S2C_MercenaryAbilityChange& change : refreshMercenaryAbilities(s.character))
            out.push_back(reply(change, "S2C_MercenaryAbilityChange(71) mercenary=" +
                                            std::to_string(change.mercenaryId) + ": " +
                                            std::to_string(change.changes.size()) + " abilities follow its equipment"));
    }
    // A character that has just come into the game is kept again at its
    // next change; one in the game gets nothing the account file cannot
    // take: the change is refused and the player told.
    if (keep(s, &received->what)) {
        s.keepFailing = false;
        return out;
    }
    // A request that only entered the game keeps its answers; the character is kept again at its
    // next change.
    if (!wasInGame)
        return out;
    setBack(s);
    received->refuse("the change could not be kept");
    return {prompt(kNotKept)};
}

std::vector<Reply> GameWorld::dispatch(Session& s, const std::string& bytes, Received* received)
{
    uint32_t pos = 0;
    uint64_t id = 0;
    // A nonzero result means the id could not be read, and the message is dropped unanswered.
    if (mp_unpack_uint64(bytes.data(), static_cast<uint32_t>(bytes.size()), &pos, &id) != 0) {
        received->what = "a message of " + std::to_string(bytes.size()) + " bytes";
        received->drop("its id cannot be read");
        return {};
    }
    // Login and creation are handled before any check of the session, since they are what sets it
    // up.
    if (id == C2S_Login::kMsgId)
        return onLogin(s, bytes, received);
    if (id == C2S_CreateChar::kMsgId)
        return onCreateChar(s, bytes, received);

    S2C_CharacterData& c = s.character;
    switch (id) {
    case C2S_Ping::kMsgId: {
        C2S_Ping m;
        if (!decodeBody(bytes, pos, m))
            return undecodable("C2S_Ping", id, received);
        received->what = "C2S_Ping(1) counter=" + std::to_string(m.counter);
        // The keepalive's answer, whenever it comes (the client pings from
        // its first frame, before any login): a quiet status update that
        // changes nothing; before a character nothing on the client takes it.
        S2C_SyncPlayerStatus sync;
        sync.syncFlags = 1;
        received->answer();
        return {reply(sync, "S2C_SyncPlayerStatus(13) quiet, no change (keepalive answer)")};
    }
    case C2S_DeleteCharacter::kMsgId: {
        received->what = "C2S_DeleteCharacter(4)";
        // Only a logged-in account without a character gets a new name; any other delete request
        // is dropped.
        if (!s.loggedIn || m_store.character(s.account, s.serverId)) {
            received->drop("characters are not deleted here");
            return {};
        }
        // During character creation this asks for another suggested name.
        S2C_ArenaChallenge name;
        // The new name travels in an arena answer whose result code marks it as a random name.
        name.result = S2C_ArenaChallenge::kRandomName;
        name.text = suggestName(s.serverId, s.nameDraws++);
        received->answer();
        return {reply(name, "S2C_ArenaChallenge(73) code=2014 name=" + name.text)};
    }
    default:
        break;
    }

    // Every message from here on needs the character data to have been sent.
    if (!s.inGame) {
        received->what = "id " + std::to_string(id);
        received->drop("it came before the character data");
        return {};
    }
    // Registered rules come first, and the first that takes the message answers it.
    for (const Rule& rule : m_rules) {
        std::vector<Reply> out;
        if (rule(s, id, bytes, received, &out)) return out;
    }
    std::vector<Reply> answers;
    if (handleMercenaryArena(s.mercenaryArena, c, id, bytes, pos, received, &answers))
        return answers;
    {
        // The spending activity counts what the session spent on training.
        const uint32_t* spent = s.mercenaryArena.spent;
        // The three training spends of the mercenary arena are added together for the spending
        // activity.
        if (handleActivities(s.activities, c, spent[0] + spent[1] + spent[2], id, bytes, pos, received, &answers))
            return answers;
    }
    {
        std::vector<Reply> out;
        if (m_social.handle(s, id, bytes, pos, &out, received))
            return out;
    }
    {
        std::vector<Reply> out;
        if (answerWorkshop(s, id, bytes, pos, received, &out)) return out;
        if (answerChargeVip(s, id, bytes, pos, m_config.httpBase + "/charge", received, &out)) return out;
    }
    {
        std::vector<Reply> out;
        if (answerSmelting(s, id, bytes, pos, received, &out)) return out;
        if (answerArtifact(s, id, bytes, pos, received, &out)) return out;
        if (answerMall(s, id, bytes, pos, received, &out)) return out;
    }
    switch (id) {
    case C2S_Chat::kMsgId:
        return onChat(s, bytes, pos, received);
    case C2S_ViewPlayer::kMsgId:
        return onViewPlayer(s, bytes, pos, received);
    case C2S_UseItem::kMsgId: {
        C2S_UseItem m;
        if (!decodeBody(bytes, pos, m))
            return undecodable("C2S_UseItem", id, received);
        received->what = "C2S_UseItem(15) item=" + std::to_string(m.uniqueId) + (m.useAll ? " all" : " one");
        uint32_t package = 0;
        size_t index = 0;
        // Equipment (type id 0) cannot be used.
        if (!findItem(c, m.uniqueId, &package, &index) || packageOf(c, package)[index]->GetTypeId() == 0)
            return {refusal(received, "This item cannot be used")};
        std::vector<ItemPtr>& list = packageOf(c, package);
        ItemPtr item = list[index];
        // "All" uses the whole stack, and the min keeps a count from wrapping below 0.
        const uint32_t used = m.useAll ? item->stackCount : 1;
        item->stackCount -= std::min(used, item->stackCount);
        S2C_SyncPlayerStatus sync;
        // An emptied stack leaves its package, and the change carries no item.
        if (item->stackCount == 0) {
            list.erase(list.begin() + static_cast<long>(index));
            sync.items.push_back(change(package, m.uniqueId, ItemPtr()));
        } else {
            sync.items.push_back(change(package, m.uniqueId, item));
        }
        received->answer();
        // The local ItemPtr keeps the item alive after the erase, so its count of 0 can still be
        // read.
        return {reply(sync, "S2C_SyncPlayerStatus(13) item " + std::to_string(m.uniqueId) + " now " +
                                std::to_string(item->stackCount))};
    }
    case C2S_PutOnEquipment::kMsgId: {
        C2S_PutOnEquipment m;
        if (!decodeBody(bytes, pos, m))
            return undecodable("C2S_PutOnEquipment", id, received);
        received->what = "C2S_PutOnEquipment(21) item=" + std::to_string(m.uniqueId);
        uint32_t package = 0;
        size_t index = 0;
        // Only equipment in the bag whose template has a slot can be put on.
        if (!findItem(c, m.uniqueId, &package, &index) || package != PACKAGE_TYPE_BACKPACK ||
            c.playerPackage.backpack[index]->GetTypeId() != 0 || slotOf(c.playerPackage.backpack[index]->templateId) < 0)
            return {refusal(received, "This cannot be equipped")};
        ItemPtr item = c.playerPackage.backpack[index];
        const int slot = slotOf(item->templateId);
        c.playerPackage.backpack.erase(c.playerPackage.backpack.begin() + static_cast<long>(index));
        S2C_SyncPlayerStatus sync;
        sync.items.push_back(change(PACKAGE_TYPE_BACKPACK, item->uniqueId, ItemPtr()));
        uint64_t& wornId = c.playerFullData.packageData.equipment[slot];
        auto& worn = c.playerPackage.inventory;
        // When the slot is taken, the old piece goes back to the bag. No capacity check is needed
        // because the new piece has just left it.
        for (size_t i = 0; wornId && i < worn.size(); ++i) {
            if (worn[i]->uniqueId != wornId)
                continue;
            ItemPtr old = worn[i];
            worn.erase(worn.begin() + static_cast<long>(i));
            c.playerPackage.backpack.push_back(old);
            sync.items.push_back(change(PACKAGE_TYPE_INVENTORY, old->uniqueId, ItemPtr()));
            sync.items.push_back(change(PACKAGE_TYPE_BACKPACK, old->uniqueId, old));
            break;
        }
        worn.push_back(item);
        wornId = item->uniqueId;
        sync.items.push_back(change(PACKAGE_TYPE_INVENTORY, item->uniqueId, item));
        received->answer();
        return {reply(sync, "S2C_SyncPlayerStatus(13) item " + std::to_string(item->uniqueId) + " worn in slot " +
                                std::to_string(slot))};
    }
    case C2S_GMMsg::kMsgId: {
        C2S_GMMsg m;
        if (!decodeBody(bytes, pos, m))
            return undecodable("C2S_GMMsg", id, received);
        received->what = "C2S_GMMsg(113) type=" + std::to_string(m.gmType) + " " + m.command.substr(0, 80);
        // The message is read for the log but always refused.
        return {refusal(received, "You may not use game master commands")};
    }
    case C2S_UseItemByTemplate::kMsgId: {
        // The kinds the guild and arena rules do not take: 1 is the closing
        // of the workshop's refresh for a mercenary's item, whose values the
        // item changes already carried; the answer is a quiet status.
        C2S_UseItemByTemplate m;
        if (!decodeBody(bytes, pos, m))
            return undecodable("C2S_UseItemByTemplate", id, received);
        received->what = "C2S_UseItemByTemplate(18) " + std::to_string(m.firstValue) + "," + std::to_string(m.secondValue);
        // Only kind 1 is answered; any other value is refused.
        if (m.firstValue != 1) {
            return {refusal(received, "This request cannot be handled")};
        }
        S2C_SyncPlayerStatus sync;
        sync.syncFlags = 1;
        received->answer();
        return {reply(sync, "S2C_SyncPlayerStatus(13) quiet (the mercenary's refresh is closed)")};
    }
    case C2S_UpdateSelfIntroduce::kMsgId: {
        C2S_UpdateSelfIntroduce m;
        if (!decodeBody(bytes, pos, m))
            return undecodable("C2S_UpdateSelfIntroduce", id, received);
        received->what = "C2S_UpdateSelfIntroduce(93) " + std::to_string(m.text.size()) + " bytes";
        // Up to 300 bytes with no control characters; an empty introduction is accepted and clears
        // the old one.
        bool bad = m.text.size() > kMaxIntroduceBytes;
        for (unsigned char ch : m.text)
            bad = bad || ch < 0x20 || ch == 0x7f;
        if (bad) {
            return {refusal(received, "This introduction cannot be used")};
        }
        c.playerFullData.playerBaseData.selfIntroduce = m.text;
        S2C_UpdateSelfIntroduce r;
        r.text = m.text;
        received->answer();
        return {reply(r, "S2C_UpdateSelfIntroduce(83) " + std::to_string(r.text.size()) + " bytes")};
    }
    case C2S_RequestShowNews::kMsgId: {
        received->what = "C2S_RequestShowNews(96)";
        // The server's one news item, posted on the first of December.
        S2C_UpdateNews news;
        news.newsId = 2026120101;
        news.text = "The server is open: log in every day for a reward.";
        received->answer();
        return {reply(news, "S2C_UpdateNews(39) news=" + std::to_string(news.newsId))};
    }
    case C2S_RequestMailList::kMsgId: {
        received->what = "C2S_RequestMailList(24)";
        received->answer();
        // The list shows the session's mails as they stand, welcome mails included.
        return {jsonReply(mailListJson(s.mails), "jsonmail with " + std::to_string(s.mails.size()) + " mails")};
    }
    case C2S_DeleteMail::kMsgId:
    case C2S_FetchAttachment::kMsgId: {
        const bool fetch = id == C2S_FetchAttachment::kMsgId;
        uint32_t mailId = 0;
        if (fetch) {
            C2S_FetchAttachment m;
            if (!decodeBody(bytes, pos, m))
                return undecodable("C2S_FetchAttachment", id, received);
            mailId = m.mailId;
        } else {
            C2S_DeleteMail m;
            if (!decodeBody(bytes, pos, m))
                return undecodable("C2S_DeleteMail", id, received);
            mailId = m.mailId;
        }
        received->what = std::string(fetch ? "C2S_FetchAttachment(82)" : "C2S_DeleteMail(26)") + " mail=" + std::to_string(mailId);
        auto mail = std::find_if(s.mails.begin(), s.mails.end(), [&](const MailEntry& e) { return e.id == mailId; });
        // A mail has an attachment when it carries money or crystals.
        const bool hasAttachment = mail != s.mails.end() && (mail->money || mail->crystal);
        // An attachment is taken from a mail that has one; only a mail
        // without one can be deleted. Either way the mail is gone after.
        const bool done = mail != s.mails.end() && hasAttachment == fetch;
        std::vector<Reply> out;
        if (done && fetch) {
            SPlayerBaseData& b = c.playerFullData.playerBaseData;
            // The money is read before the erase, while the iterator is still valid.
            b.money += mail->money;
            b.cristal += mail->crystal;
            S2C_SyncPlayerStatus sync;
            sync.props.push_back(PropModify{});
            sync.props.back().propType = SYNC_PROP_TYPE_money;
            sync.props.back().value = b.money;
            sync.props.push_back(PropModify{});
            sync.props.back().propType = SYNC_PROP_TYPE_cristal;
            sync.props.back().value = b.cristal;
            out.push_back(reply(sync, "S2C_SyncPlayerStatus(13) money=" + std::to_string(b.money) +
                                          " cristal=" + std::to_string(b.cristal)));
        }
        if (done)
            s.mails.erase(mail);
        if (fetch) {
            S2C_FetchAttachment r;
            r.result = done ? 0 : 1;
            r.mailId = mailId;
            out.push_back(reply(r, "S2C_FetchAttachment(76) mail=" + std::to_string(mailId) +
                                       " result=" + std::to_string(r.result)));
        } else {
            S2C_DeleteMail r;
            r.mailId = mailId;
            r.deleted = done;
            out.push_back(reply(r, "S2C_DeleteMail(28) mail=" + std::to_string(mailId) +
                                       (done ? " deleted" : " not deleted")));
        }
        received->answer();
        return out;
    }
    case C2S_ShopSellItem::kMsgId: {
        C2S_ShopSellItem m;
        if (!decodeBody(bytes, pos, m))
            return undecodable("C2S_ShopSellItem", id, received);
        received->what = "C2S_ShopSellItem(49) item=" + std::to_string(m.uniqueId) + " mode=" + std::to_string(m.sellMode);
        // One piece of the bag, or (unique id 0) every unlocked piece of the
        // colour the mode names.
        auto& bag = c.playerPackage.backpack;
        S2C_SyncPlayerStatus sync;
        uint32_t earned = 0;
        // The index moves on only past pieces that stay, since an erase shifts the next piece into
        // place.
        for (size_t i = 0; i < bag.size();) {
            ItemEquipment* e = dynamic_cast<ItemEquipment*>(bag[i].get());
            // A nonzero uid names one piece. Uid 0 takes every unlocked piece of the colour the
            // mode gives.
            const bool chosen = e && (m.uniqueId ? e->uniqueId == m.uniqueId
                                                 : (e->baseFlag & 1u) == 0 && e->getColorIdx() == m.sellMode);
            if (!chosen) {
                ++i;
                continue;
            }
            // Only a piece named by uid can reach this refusal, since the colour mode skips locked
            // pieces.
            if (e->baseFlag & 1u)
                return {refusal(received, "Locked equipment cannot be sold")};
            earned += sellPrice(bag[i]);
            sync.items.push_back(change(PACKAGE_TYPE_BACKPACK, e->uniqueId, ItemPtr()));
            bag.erase(bag.begin() + static_cast<long>(i));
        }
        // Nothing matched, so no gold is given and nothing changes.
        if (sync.items.empty())
            return {refusal(received, "No equipment to sell")};
        SPlayerBaseData& b = c.playerFullData.playerBaseData;
        b.money += earned;
        sync.props.push_back(prop(SYNC_PROP_TYPE_money, b.money));
        received->answer();
        return {reply(sync, "S2C_SyncPlayerStatus(13) " + std::to_string(sync.items.size()) + " sold for " +
                                std::to_string(earned) + " gold")};
    }
    case C2S_UseLuckItem::kMsgId: {
        C2S_UseLuckItem m;
        if (!decodeBody(bytes, pos, m))
            return undecodable("C2S_UseLuckItem", id, received);
        received->what = "C2S_UseLuckItem(17) item=" + std::to_string(m.uniqueId) + (m.firstFlag ? " lock" : " unlock");
        uint32_t package = 0;
        size_t index = 0;
        if (!findItem(c, m.uniqueId, &package, &index) || packageOf(c, package)[index]->GetTypeId() != 0)
            return {refusal(received, "This cannot be locked")};
        // The lock toggles: the flag the client sends is what it shows.
        ItemPtr item = packageOf(c, package)[index];
        // Any piece of equipment in any package can be toggled; the flag in the request does not
        // decide the result.
        item->baseFlag ^= 1u;
        S2C_SyncPlayerStatus sync;
        sync.items.push_back(change(package, item->uniqueId, item));
        received->answer();
        return {reply(sync, "S2C_SyncPlayerStatus(13) item " + std::to_string(item->uniqueId) +
                                ((item->baseFlag & 1u) ? " locked" : " unlocked"))};
    }
    case C2S_TakeOffEquipment::kMsgId: {
        C2S_TakeOffEquipment m;
        if (!decodeBody(bytes, pos, m))
            return undecodable("C2S_TakeOffEquipment", id, received);
        received->what = "C2S_TakeOffEquipment(22) item=" + std::to_string(m.uniqueId);
        uint32_t package = 0;
        size_t index = 0;
        // Only pieces in the worn package can be taken off.
        if (!findItem(c, m.uniqueId, &package, &index) || package != PACKAGE_TYPE_INVENTORY)
            return {refusal(received, "This equipment is not worn")};
        // Refused with a full bag before anything moves.
        if (c.playerPackage.backpack.size() >= c.playerFullData.playerBaseData.packageCapacity)
            return {refusal(received, "The bag is full")};
        auto& worn = c.playerPackage.inventory;
        ItemPtr item = worn[index];
        worn.erase(worn.begin() + static_cast<long>(index));
        // Every slot holding the uid is cleared, so no slot keeps pointing at a piece in the bag.
        for (uint64_t& slot : c.playerFullData.packageData.equipment)
            if (slot == item->uniqueId)
                slot = 0;
        c.playerPackage.backpack.push_back(item);
        S2C_SyncPlayerStatus sync;
        sync.items.push_back(change(PACKAGE_TYPE_INVENTORY, item->uniqueId, ItemPtr()));
        sync.items.push_back(change(PACKAGE_TYPE_BACKPACK, item->uniqueId, item));
        received->answer();
        return {reply(sync, "S2C_SyncPlayerStatus(13) item " + std::to_string(item->uniqueId) + " back in the bag")};
    }
    case C2S_BuyPackageCapacity::kMsgId: {
        received->what = "C2S_BuyPackageCapacity(53)";
        SPlayerBaseData& b = c.playerFullData.playerBaseData;
        // Refused before anything is charged when the crystals fall short.
        if (b.cristal < kCapacityPrice)
            return {refusal(received, "Not enough diamonds")};
        b.cristal -= kCapacityPrice;
        b.packageCapacity += kCapacityStep;
        S2C_SyncPlayerStatus sync;
        sync.props.push_back(prop(SYNC_PROP_TYPE_cristal, b.cristal));
        sync.props.push_back(prop(SYNC_PROP_TYPE_packageCapacity, b.packageCapacity));
        received->answer();
        return {reply(sync, "S2C_SyncPlayerStatus(13) capacity " + std::to_string(b.packageCapacity) + " for " +
                                std::to_string(kCapacityPrice) + " crystals")};
    }
    case C2S_RefreshEquipProperty::kMsgId: {
        C2S_RefreshEquipProperty m;
        if (!decodeBody(bytes, pos, m))
            return undecodable("C2S_RefreshEquipProperty", id, received);
        received->what = "C2S_RefreshEquipProperty(52) item=" + std::to_string(m.uniqueId);
        // Only uid 0 gets an answer, which lists three of the hero's current abilities; a request
        // naming any piece is refused.
        if (m.uniqueId != 0)
            return {refusal(received, "This cannot be rerolled")};
        // The hero's attributes as they stand, as the answer to a change of
        // worn equipment.
        S2C_SyncPlayerStatus sync;
        for (uint32_t a : {ABILITY_TYPE_POWER, ABILITY_TYPE_ARMOR, ABILITY_TYPE_BATTLE_POWER}) {
            AbilityModify m2;
            m2.abilityType = a;
            m2.value = c.playerStatus.abilityData[a];
            sync.abilities.push_back(m2);
        }
        received->answer();
        return {reply(sync, "S2C_SyncPlayerStatus(13) attributes of the worn equipment")};
    }
    case C2S_MercenaryPutOnEquip::kMsgId:
    case C2S_MercenaryTakeEquip::kMsgId: {
        const bool putOn = id == C2S_MercenaryPutOnEquip::kMsgId;
        uint32_t mercenaryId = 0;
        uint64_t uid = 0;
        if (putOn) {
            C2S_MercenaryPutOnEquip m;
            if (!decodeBody(bytes, pos, m))
                return undecodable("C2S_MercenaryPutOnEquip", id, received);
            mercenaryId = m.mercenaryId;
            uid = m.itemUniqueId;
        } else {
            C2S_MercenaryTakeEquip m;
            if (!decodeBody(bytes, pos, m))
                return undecodable("C2S_MercenaryTakeEquip", id, received);
            mercenaryId = m.mercenaryId;
            uid = m.itemUniqueId;
        }
        received->what = std::string(putOn ? "C2S_MercenaryPutOnEquip(84)" : "C2S_MercenaryTakeEquip(85)") +
                         " mercenary=" + std::to_string(mercenaryId) + " item=" + std::to_string(uid);
        return mercenaryEquip(c, putOn, mercenaryId, uid, received);
    }
    case C2S_JsonMsg::kMsgId: {
        C2S_JsonMsg m;
        if (!decodeBody(bytes, pos, m))
            return undecodable("C2S_JsonMsg", id, received);
        rapidjson::Document request;
        bool tooDeep = false;
        // Only text that nests too deep is dropped here. Other parse errors go on, so the drop
        // below can name them.
        if (!parseBounded(request, m.json, &tooDeep) && tooDeep) {
            received->what = "C2S_JsonMsg(116) of " + std::to_string(m.json.size()) + " bytes that nests deeper than " +
                             std::to_string(engine::extension::kJsonMaxDepth) + " levels";
            received->drop("it nests too deep to be read");
            return {};
        }
        std::string answer;
        // The buff item check parses the raw text itself and is tried before any ptype handler.
        if (buffItemAnswer(c, m.json, &answer)) {
            received->what = "C2S_JsonMsg(116) " + m.json;
            received->answer();
            return {jsonReply(answer, answer)};
        }
        if (!request.HasParseError() && request.IsObject() && request.HasMember("ptype") && request["ptype"].IsString()) {
            std::vector<Reply> out;
            received->what = "C2S_JsonMsg(116) " + m.json;
            // The handlers are tried in this order, and the first one that takes the ptype answers
            // it.
            if (answerBattleJson(s, request["ptype"].GetString(), received, &out) ||
                answerWorkshopJson(s, request, received, &out) || answerChargeVipJson(s, request, received, &out) ||
                answerArtifactJson(s, request, received, &out) ||
                answerActivityPageJson(s.activityPages, c, request, received, &out) ||
                answerMallJson(s, request, received, &out) || answerProfileJson(s, request, received, &out))
                return out;
        }
        received->what = "C2S_JsonMsg(116) " + m.json;
        // The drop is recorded first. The battle and elite handlers then get a last try, and their
        // replies are returned if either takes the ptype.
        received->drop(request.HasParseError() || !request.IsObject() ? "it is not a JSON object"
                                                                       : "no rule answers its ptype");
        std::vector<Reply> out;
        if (!request.HasParseError() && request.IsObject() && request.HasMember("ptype") && request["ptype"].IsString() &&
            (handleBattleJson(s, request["ptype"].GetString(), request, received, out) ||
             handleEliteJson(s, request["ptype"].GetString(), request, received, out)))
            return out;
        return {};
    }
    case C2S_RequestFight::kMsgId: {
        C2S_RequestFight m;
        if (!decodeBody(bytes, pos, m))
            return undecodable("C2S_RequestFight", id, received);
        // Boss fights go to the battle handler, whose replies are returned whether or not it
        // reports handling them; other fights are answered here.
        if (m.fightType == FIGHT_BATTLE_TYPE_FBT_MONSTERBOSS) {
            std::vector<Reply> out;
            handleBattleMessage(s, id, bytes, pos, received, out);
            return out;
        }
        return answerRequestFight(s, m, received);
    }
    default: {
        std::vector<Reply> out;
        // Any other id is offered to the battle handler last, and dropped when it does not take
        // it.
        if (handleBattleMessage(s, id, bytes, pos, received, out))
            return out;
        received->what = "id " + std::to_string(id) + " (" + std::to_string(bytes.size()) + " bytes)";
        received->drop("no rule of the local server takes this message");
        return {};
    }
    }
}

} // namespace gameserver
