/*
 * Answers the artifact requests against the session's character and its ArtifactState: devour,
 * inherit and warehouse box use come in as binary messages through answerArtifact, while fusion
 * and the honour forge come as JSON "ptype" requests through answerArtifactJson. Each handler
 * finds the equipment by unique id with findEquipment, makes every check and refuses with a prompt
 * before changing anything. Only then does it change gold, smelting points, honour points and
 * items, and it returns a status sync plus any notices. Items made here, both forged pieces and
 * box contents, take ids from kMadeIdBase plus the session's running made counter. artifactNotices
 * sends the prices and the starting honour points.
 */
#include "tools/gameserver/ArtifactAnswers.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <set>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/protocol/ItemMessages.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/Replies.h"
#include "tools/gameserver/SmeltingAnswers.h"
#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

// Items this file makes take their unique ids from here up, apart from the
// character's own (which grow from its role id times 100), the activity
// rewards' and the forge's.
const uint64_t kMadeIdBase = 0x7B00000000ull;

// The usable templates of the sample item table this file answers.
const uint32_t kFragment = 6;
const uint32_t kFragmentsPerArtifact = 10;
const uint32_t kCopperBox = 50, kSilverBox = 51, kGoldBox = 52, kArtifactBox = 59;

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

// Builds the "pointex" notice with the current honour points; fuse and forge send it after
// spending credit, because the status sync carries no honour field.
Reply creditNotice(uint32_t credit)
{
    return jsonNotice("pointex", [&](Writer& w) {
        w.StartObject();
        w.Key("type");
        w.String("credit");
        w.Key("value");
        w.Uint(credit);
        w.EndObject();
    });
}

// The slot and level of a sample equipment template.
struct Template {
    // type is the equipment slot (0 to 9 for the ids built here) and level the template level;
    // valid is false for ids outside both sample ranges.
    uint32_t type = 0, level = 0;
    bool valid = false;
};
// A main-range id of kEquipmentBase + 3010 gives slot 3 and level 10. An extra-range index of 45
// gives slot 5 and level 1 + 1 % kMaxPlayerLevel. Any other id stays invalid, and findEquipment
// then treats the item as absent.
Template templateOf(uint32_t id)
{
    using namespace tables::sample;
    Template t;
    if (id >= kEquipmentBase && id < kEquipmentBase + 10000) {
        t.type = (id - kEquipmentBase) / 1000;
        t.level = (id - kEquipmentBase) % 100;
        t.valid = true;
    } else if (id >= kExtraBase) {
        const uint32_t i = id - kExtraBase;
        t.type = i % 10;
        t.level = 1 + (i / 30) % kMaxPlayerLevel;
        t.valid = true;
    }
    return t;
}

// The experience that fills every level of a kind.
uint32_t fullExperience()
{
    uint32_t sum = 0;
    // Sums every step but the never-filled last one: 1+1+3+5+10+20 = 40, so 40 experience is the
    // top of a kind.
    for (size_t i = 0; i + 1 < std::size(ArtifactPrices::kExp); ++i) sum += ArtifactPrices::kExp[i];
    return sum;
}

// Where an item of the character is: its package and position.
struct ItemPlace {
    uint32_t package = 0;
    size_t index = 0;
    ItemPtr item;
};

// Equipment by unique id in the bag, the hero's worn pieces or the
// mercenaries' (where the workshop screens find it); null otherwise.
ItemEquipment* findEquipment(S2C_CharacterData& c, uint64_t uid, ItemPlace* where)
{
    // Zero never names an item, so a missing or unparsable id from idField ends here.
    if (uid == 0) return nullptr;
    for (uint32_t package : {PACKAGE_TYPE_BACKPACK, PACKAGE_TYPE_INVENTORY, PACKAGE_TYPE_MERCINVENTORY}) {
        std::vector<ItemPtr>& list = packageOf(c, package);
        for (size_t i = 0; i < list.size(); ++i) {
            // The search stops at the first item with this id; if that item is not equipment, or
            // has an invalid template, the result is null rather than a later match.
            if (!list[i] || list[i]->uniqueId != uid) continue;
            auto* e = dynamic_cast<ItemEquipment*>(list[i].get());
            if (!e || !templateOf(e->templateId).valid) return nullptr;
            *where = ItemPlace{package, i, list[i]};
            return e;
        }
    }
    return nullptr;
}

// Takes an item out of its package, and out of the slot that wore it.
void removeItem(S2C_CharacterData& c, const ItemPlace& p, S2C_SyncPlayerStatus& sync)
{
    std::vector<ItemPtr>& list = packageOf(c, p.package);
    const uint64_t uid = p.item->uniqueId;
    // Erases by pointer, not by the saved index, so removing several materials in turn stays
    // correct while the list shrinks.
    list.erase(std::remove(list.begin(), list.end(), p.item), list.end());
    // Clears any hero or mercenary slot that held this id, so no worn slot points at an item that
    // is gone.
    for (uint64_t& slot : c.playerFullData.packageData.equipment)
        if (slot == uid) slot = 0;
    for (SMercenaryData& m : c.mercenaryList.mercenaries)
        for (uint64_t& slot : m.baseData.inventory)
            if (slot == uid) slot = 0;
    // A change with a null item tells the client the item left this package.
    sync.items.push_back(change(p.package, uid, ItemPtr()));
}

// EST_SQ_NULL from this means the piece is not an artifact; the other values name which kinds it
// carries.
uint32_t kindOf(const ItemEquipment& e) { return e.getSqType(); }

// The kinds an artifact can still gain experience in, as the devour
// screen computes them.
uint32_t gainingKinds(const ItemEquipment& e)
{
    const uint32_t full = fullExperience();
    // Zero experience means the piece lacks that kind, and experience below 40 means that kind can
    // still grow. For example, first 12 and second 40 gives EST_SQ_NOR.
    const bool first = e.m_specialProperty != 0 && e.m_specialProperty < full;
    const bool second = e.m_2specialProperty != 0 && e.m_2specialProperty < full;
    if (first && second) return EST_SQ_GOD;
    if (first) return EST_SQ_NOR;
    if (second) return EST_SQ_CRIDET;
    return EST_SQ_NULL;
}

// Spends the steps in turn. With 12 experience, 1, 1, 3 and 5 are taken, leaving 2, which is short
// of 10, so the level is 4; 40 or more gives the highest level, 6.
uint32_t levelOfExperience(uint32_t experience)
{
    uint32_t level = 0;
    while (level + 1 < std::size(ArtifactPrices::kExp) && experience >= ArtifactPrices::kExp[level])
        experience -= ArtifactPrices::kExp[level++];
    return level;
}

std::string uidText(uint64_t uid) { return std::to_string(uid); }

std::vector<Reply> devour(Session& s, uint64_t mainUid, const std::vector<uint64_t>& eaten, Received* received)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    ItemPlace mainPlace;
    ItemEquipment* main = findEquipment(c, mainUid, &mainPlace);
    // The refusals come in a fixed order: a missing piece, a non-artifact, a full artifact, then a
    // bad material list, bad materials and finally gold.
    if (!main) return {refusal(received, "No such equipment")};
    if (kindOf(*main) == EST_SQ_NULL)
        return {refusal(received, "This is not an artifact")};
    const uint32_t gaining = gainingKinds(*main);
    if (gaining == EST_SQ_NULL)
        return {refusal(received, "The artifact is at its top level")};
    // One to six materials, each named only once; a repeated id would otherwise be paid for and
    // removed twice.
    if (eaten.empty() || eaten.size() > 6 || std::set<uint64_t>(eaten.begin(), eaten.end()).size() != eaten.size())
        return {refusal(received, "The artifact to devour is not valid")};
    std::vector<ItemPlace> materials;
    uint64_t first = 0, second = 0;
    for (uint64_t uid : eaten) {
        ItemPlace p;
        // The main piece named among its own materials counts as not found.
        const ItemEquipment* e = uid == mainUid ? nullptr : findEquipment(c, uid, &p);
        // Only unbound bag artifacts of a kind the main piece still gains in.
        if (!e || p.package != PACKAGE_TYPE_BACKPACK || e->bind() || kindOf(*e) == EST_SQ_NULL ||
            (gaining != EST_SQ_GOD && kindOf(*e) != gaining))
            return {refusal(received, "This equipment cannot be devoured")};
        // Both kinds of each material add up whatever the main piece gains in.
        first += e->m_specialProperty;
        second += e->m_2specialProperty;
        materials.push_back(p);
    }
    // For materials holding 5 first-kind and 2 second-kind experience, the cost is 100*5 + 150*2 =
    // 800 gold.
    const uint64_t cost = ArtifactPrices::kEat * first + ArtifactPrices::kEat2 * second;
    if (b.money < cost) return {refusal(received, "Not enough gold")};

    const uint32_t full = fullExperience();
    // Only a kind the main piece already has (nonzero) grows, capped at 40; a zero kind stays zero
    // even though its share was counted in the cost.
    auto grow = [full](uint32_t& experience, uint64_t gained) {
        if (experience != 0) experience = static_cast<uint32_t>(std::min<uint64_t>(full, experience + gained));
    };
    grow(main->m_specialProperty, first);
    grow(main->m_2specialProperty, second);
    // The cast cannot cut the value, since money was checked to be at least the cost.
    b.money -= static_cast<uint32_t>(cost);
    S2C_SyncPlayerStatus sync;
    for (const ItemPlace& p : materials) removeItem(c, p, sync);
    sync.items.push_back(change(mainPlace.package, mainUid, mainPlace.item));
    sync.props.push_back(prop(SYNC_PROP_TYPE_money, b.money));
    received->answer();
    return {syncReply(sync, "item " + uidText(mainUid) + " devoured " + std::to_string(materials.size()) +
                                " pieces for " + std::to_string(cost) + " gold, experience " +
                                std::to_string(main->m_specialProperty) + "/" + std::to_string(main->m_2specialProperty))};
}

// What an inherit costs, as the inherit screen shows it.
uint64_t inheritPrice(uint32_t level, uint32_t level2, uint32_t fromLevel, uint32_t toLevel)
{
    // An inherit from template level 10 to 20 with first-kind level 3 and no second kind costs
    // 100*(2^3 + 10) = 1800 gold; a lower target level adds nothing.
    const uint64_t gained = toLevel > fromLevel ? toLevel - fromLevel : 0;
    uint64_t price = 0;
    if (level) price += ArtifactPrices::kInherit * ((1ull << level) + gained);
    if (level2) price += ArtifactPrices::kInherit2 * ((1ull << level2) + gained);
    return price;
}

std::vector<Reply> inherit(Session& s, uint64_t mainUid, uint64_t targetUid, Received* received)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    ItemPlace from, to;
    ItemEquipment* main = findEquipment(c, mainUid, &from);
    // Naming the same piece twice leaves target null, so it is refused as missing.
    ItemEquipment* target = targetUid == mainUid ? nullptr : findEquipment(c, targetUid, &to);
    if (!main || !target) return {refusal(received, "No such equipment")};
    if (kindOf(*main) == EST_SQ_NULL)
        return {refusal(received, "This is not an artifact")};
    const Template mainRow = templateOf(main->templateId), targetRow = templateOf(target->templateId);
    // The target must fit the same slot and have a lower colour index than the artifact it
    // inherits from.
    if (mainRow.type != targetRow.type || target->getColorIdx() >= main->getColorIdx())
        return {refusal(received, "This equipment cannot pass on its levels")};
    const uint64_t price = inheritPrice(levelOfExperience(main->m_specialProperty),
                                        levelOfExperience(main->m_2specialProperty), mainRow.level, targetRow.level);
    if (b.money < price) return {refusal(received, "Not enough gold")};

    // Both experiences move whole and the source is left with none of either kind.
    target->m_specialProperty = main->m_specialProperty;
    target->m_2specialProperty = main->m_2specialProperty;
    main->m_specialProperty = 0;
    main->m_2specialProperty = 0;
    b.money -= static_cast<uint32_t>(price);
    S2C_SyncPlayerStatus sync;
    sync.items.push_back(change(from.package, mainUid, from.item));
    sync.items.push_back(change(to.package, targetUid, to.item));
    sync.props.push_back(prop(SYNC_PROP_TYPE_money, b.money));
    received->answer();
    return {syncReply(sync, "item " + uidText(targetUid) + " inherited from " + uidText(mainUid) + " for " +
                                std::to_string(price) + " gold")};
}

// A unique id sent as a decimal text (or a number); 0 for anything else.
uint64_t idField(const rapidjson::Value& request, const char* key)
{
    // Numbers are taken as they are; strings must be 1 to 20 decimal digits, and anything else
    // gives 0.
    if (!request.HasMember(key)) return 0;
    const rapidjson::Value& v = request[key];
    if (v.IsUint64()) return v.GetUint64();
    if (!v.IsString() || v.GetStringLength() == 0 || v.GetStringLength() > 20) return 0;
    const std::string text = v.GetString();
    if (text.find_first_not_of("0123456789") != std::string::npos) return 0;
    // strtoull reports overflow only through errno, so it is cleared first; a 20-digit value above
    // the uint64 range comes back as 0.
    errno = 0;
    const unsigned long long n = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 ? n : 0;
}

std::vector<Reply> fuse(Session& s, uint64_t mainUid, uint64_t partnerUid, Received* received)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    ItemPlace keep, gone;
    ItemEquipment* main = findEquipment(c, mainUid, &keep);
    // Fusing a piece with itself leaves partner null and is refused as missing.
    ItemEquipment* partner = partnerUid == mainUid ? nullptr : findEquipment(c, partnerUid, &gone);
    if (!main || !partner) return {refusal(received, "No such equipment")};
    const Template mainRow = templateOf(main->templateId), partnerRow = templateOf(partner->templateId);
    // One piece of each single kind, for the same slot.
    if (!main->IsSingleSq() || !partner->IsSingleSq() || kindOf(*main) == kindOf(*partner) ||
        mainRow.type != partnerRow.type)
        return {refusal(received, "These two artifacts cannot be fused")};
    // The gold follows the higher template level: levels 10 and 12 cost 100*12 = 1200 gold.
    const uint32_t gold = ArtifactPrices::kFusionGold * std::max(mainRow.level, partnerRow.level);
    if (b.money < gold) return {refusal(received, "Not enough gold")};
    if (s.artifacts.credit < ArtifactPrices::kFusionCredit)
        return {refusal(received, "Not enough honour")};

    // Taking the larger value of each kind copies over the partner's kind, which the main piece
    // held at zero.
    main->m_specialProperty = std::max(main->m_specialProperty, partner->m_specialProperty);
    main->m_2specialProperty = std::max(main->m_2specialProperty, partner->m_2specialProperty);
    b.money -= gold;
    s.artifacts.credit -= ArtifactPrices::kFusionCredit;
    S2C_SyncPlayerStatus sync;
    // The partner goes away; the replies are the sync, then the honour notice, then "sqcombin"
    // with the kept piece's id.
    removeItem(c, gone, sync);
    sync.items.push_back(change(keep.package, mainUid, keep.item));
    sync.props.push_back(prop(SYNC_PROP_TYPE_money, b.money));
    received->answer();
    return {syncReply(sync, "item " + uidText(partnerUid) + " fused into " + uidText(mainUid) + " for " +
                                std::to_string(gold) + " gold"),
            creditNotice(s.artifacts.credit), jsonNotice("sqcombin", [&](Writer& w) {
                w.StartObject();
                w.Key("id");
                w.String(uidText(mainUid).c_str());
                w.EndObject();
            })};
}

// The honour forge's offers for the hero's race: a level-10 piece of every
// slot, dearer by slot.
struct Offer {
    uint32_t templateId, credit, remark;
};
std::vector<Offer> offers(const S2C_CharacterData& c)
{
    // A race outside 0 to 2 gets race 0's templates.
    const uint32_t race = c.playerFullData.playerBaseData.race < 3 ? c.playerFullData.playerBaseData.race : 0;
    std::vector<Offer> out;
    for (uint32_t type = 0; type < 10; ++type)
        out.push_back({tables::sample::equipmentId(type, race, 10), 500 + 100 * type, 10 + 2 * type});
    return out;
}

ItemPtr makeEquipment(Session& s, uint32_t templateId, uint32_t first, uint32_t second)
{
    auto e = boost::shared_ptr<ItemEquipment>(new ItemEquipment);
    // The counter is increased first, so the first made item is kMadeIdBase + 1; forged pieces,
    // box artifacts and new artifact boxes all share it.
    e->uniqueId = kMadeIdBase + ++s.artifacts.made;
    e->templateId = templateId;
    e->stackCount = 1;
    e->m_specialProperty = first;
    e->m_2specialProperty = second;
    return e;
}

bool bagFull(const S2C_CharacterData& c, size_t adding = 1)
{
    // With 39 items and a capacity of 40, one more fits and two do not.
    return c.playerPackage.backpack.size() + adding > c.playerFullData.playerBaseData.packageCapacity;
}

std::vector<Reply> offerList(Session& s)
{
    const std::vector<Offer> list = offers(s.character);
    return {jsonNotice("cremklist", [&](Writer& w) {
        w.StartArray();
        for (const Offer& o : list) {
            w.StartObject();
            w.Key("itemid");
            w.Uint(o.templateId);
            w.Key("credit");
            w.Uint(o.credit);
            w.Key("remark");
            w.Uint(o.remark);
            w.EndObject();
        }
        w.EndArray();
    })};
}

std::vector<Reply> forge(Session& s, const rapidjson::Value& request, Received* received)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    const uint64_t templateId = idField(request, "data");
    const std::vector<Offer> list = offers(c);
    // The requested id must equal one of the race's offers, so 0 or any other template is refused
    // as missing.
    const auto offer = std::find_if(list.begin(), list.end(), [&](const Offer& o) { return o.templateId == templateId; });
    if (offer == list.end())
        return {refusal(received, "No such equipment")};
    if (s.artifacts.credit < offer->credit)
        return {refusal(received, "Not enough honour")};
    if (b.remakeValue < offer->remark)
        return {refusal(received, "Not enough smelting points")};
    // Every check comes before any change, so a refusal leaves honour and points as they were.
    if (bagFull(c)) return {refusal(received, "The bag is full")};

    // A forged piece carries only the second kind, starting at 1 experience.
    const ItemPtr piece = makeEquipment(s, offer->templateId, 0, 1);
    c.playerPackage.backpack.push_back(piece);
    s.artifacts.credit -= offer->credit;
    b.remakeValue -= offer->remark;
    S2C_SyncPlayerStatus sync;
    sync.items.push_back(change(PACKAGE_TYPE_BACKPACK, piece->uniqueId, piece));
    // Honour is not part of the sync; it follows in creditNotice.
    sync.props.push_back(prop(SYNC_PROP_TYPE_remakeValue, b.remakeValue));
    received->answer();
    return {syncReply(sync, "item " + uidText(piece->uniqueId) + " forged for " + std::to_string(offer->credit) +
                                " honour and " + std::to_string(offer->remark) + " points"),
            creditNotice(s.artifacts.credit)};
}

Reply noticeText(const char* ptype, const std::string& text)
{
    return jsonNotice(ptype, [&](Writer& w) { w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size())); });
}

// Opens the boxes (or joins the fragments) of a warehouse stack: one, or
// the whole stack, as far as the bag has room for what comes out.
std::vector<Reply> openBoxes(Session& s, size_t index, bool all, Received* received)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    auto& store = c.playerPackage.warehouse;
    // The caller passes the index of a non-null warehouse item; this local copy keeps the stack
    // alive after it is erased below.
    const ItemPtr stack = store[index];
    const uint32_t box = stack->templateId;
    // Fragments are used ten at a time and boxes one at a time.
    const uint32_t per = box == kFragment ? kFragmentsPerArtifact : 1;
    if (stack->stackCount == 0) return {refusal(received, "This item cannot be used")};
    if (stack->stackCount < per) {
        received->refuse("not enough artifact shards");
        return {noticeText("hcsqspbz", "Not enough artifact shards: " + std::to_string(kFragmentsPerArtifact) +
                                           " make one")};
    }
    const bool givesPiece = box == kFragment || box == kArtifactBox;
    if (givesPiece && bagFull(c)) {
        received->refuse("the bag is full");
        return {noticeText("cannotopenbox", "The bag is full: it cannot be opened")};
    }

    S2C_SyncPlayerStatus sync;
    uint32_t opened = 0, gold = 0, boxes = 0;
    std::vector<ItemPtr> pieces;
    const uint32_t race = b.race < 3 ? b.race : 0;
    // Runs once, or until the stack is short when all is set, and stops early when a piece no
    // longer fits in the bag. For example, 25 fragments with room for 5 items make 2 artifacts and
    // leave 5 fragments.
    while (stack->stackCount >= per && (opened == 0 || all) && !(givesPiece && bagFull(c))) {
        stack->stackCount -= per;
        ++opened;
        if (givesPiece) {
            // An artifact of the first kind, each one for another slot.
            const ItemPtr piece =
                makeEquipment(s, tables::sample::equipmentId(s.artifacts.made % 10, race, 10), 1, 0);
            c.playerPackage.backpack.push_back(piece);
            sync.items.push_back(change(PACKAGE_TYPE_BACKPACK, piece->uniqueId, piece));
            pieces.push_back(piece);
        } else {
            // A copper box gives 100 gold, a silver box 300, and a gold box (the only other box
            // that reaches here) 1000.
            gold += box == kCopperBox ? 100 : box == kSilverBox ? 300 : 1000;
            if (box == kSilverBox) ++boxes;
        }
    }
    // The stack leaves the warehouse when it is used up, and the sync then sends a null item for
    // it.
    if (stack->stackCount == 0) store.erase(store.begin() + static_cast<long>(index));
    sync.items.push_back(change(PACKAGE_TYPE_WAREHOUSE, stack->uniqueId, stack->stackCount ? stack : ItemPtr()));
    if (boxes) {
        // A silver box holds an artifact box, stacked with the ones held.
        ItemPtr held;
        // Silver-box contents join the last artifact box found in the warehouse, or a new stack
        // made with an id from the same counter.
        for (const ItemPtr& item : store)
            if (item && item->templateId == kArtifactBox) held = item;
        if (!held) {
            held.reset(new ItemMisc);
            held->uniqueId = kMadeIdBase + ++s.artifacts.made;
            held->templateId = kArtifactBox;
            store.push_back(held);
        }
        held->stackCount += boxes;
        sync.items.push_back(change(PACKAGE_TYPE_WAREHOUSE, held->uniqueId, held));
    }
    if (gold) {
        b.money += gold;
        sync.props.push_back(prop(SYNC_PROP_TYPE_money, b.money));
    }
    std::string tip = "Gained";
    if (gold) tip += " " + std::to_string(gold) + " gold";
    if (boxes) tip += ", artifact box x" + std::to_string(boxes);
    if (!pieces.empty()) tip += ", artifact x" + std::to_string(pieces.size());
    received->answer();
    std::vector<Reply> out{syncReply(sync, std::to_string(opened) + " of item " + std::to_string(box) + " used; " + tip)};
    // Fragments get no popup notice, only the sync with its text.
    if (box != kFragment) {
        // The box popup offers the next box of the kind while any is left.
        const uint32_t next = stack->stackCount ? box : 0;
        out.push_back(jsonNotice("afteropenbox", [&](Writer& w) {
            w.StartObject();
            w.Key("tip");
            w.String(tip.c_str(), static_cast<rapidjson::SizeType>(tip.size()));
            w.Key("itemId");
            w.Uint(next);
            w.EndObject();
        }));
    }
    return out;
}

} // namespace

// Sends three notices: the configuration (forge prices as well as artifact prices, with one
// experience table for both kinds), the honour points as a one-entry list, and the second-kind
// values per slot.
std::vector<Reply> artifactNotices(const Session& s)
{
    std::vector<Reply> out;
    out.push_back(jsonNotice("EquipRemark_Cfg", [](Writer& w) {
        auto number = [&](const char* key, uint32_t value) {
            w.Key(key);
            w.Uint(value);
        };
        auto list = [&](const char* key, const uint32_t* values, size_t count) {
            w.Key(key);
            w.StartArray();
            for (size_t i = 0; i < count; ++i) w.Uint(values[i]);
            w.EndArray();
        };
        w.StartObject();
        number("buildEquipCost0", ForgePrices::kBuildCost[0]);
        number("buildEquipCost1", ForgePrices::kBuildCost[1]);
        number("buildEquipCost2", ForgePrices::kBuildCost[2]);
        number("refreshEquip", ForgePrices::kRefreshCristal);
        w.Key("CristalScaling");
        w.Double(ForgePrices::kPointsPerCristal);
        number("SqEat", ArtifactPrices::kEat);
        number("SqInherit", ArtifactPrices::kInherit);
        list("SqExp", ArtifactPrices::kExp, std::size(ArtifactPrices::kExp));
        number("Sq2Eat", ArtifactPrices::kEat2);
        number("Sq2Inherit", ArtifactPrices::kInherit2);
        list("Sq2Exp", ArtifactPrices::kExp, std::size(ArtifactPrices::kExp));
        list("Sq2evalue", ArtifactPrices::kSecondValue, std::size(ArtifactPrices::kSecondValue));
        number("Sqrhsw", ArtifactPrices::kFusionCredit);
        number("Sqrhmoney", ArtifactPrices::kFusionGold);
        w.EndObject();
    }));
    out.push_back(jsonNotice("pointexall", [&](Writer& w) {
        w.StartArray();
        w.StartObject();
        w.Key("type");
        w.String("credit");
        w.Key("value");
        w.Uint(s.artifacts.credit);
        w.EndObject();
        w.EndArray();
    }));
    out.push_back(jsonNotice("sq2abiaball", [](Writer& w) {
        w.StartArray();
        for (uint32_t v : ArtifactPrices::kSecondValue) w.Uint(v);
        w.EndArray();
    }));
    return out;
}

bool answerArtifact(Session& s, uint64_t id, const std::string& bytes, uint32_t pos, Received* received,
                    std::vector<Reply>* out)
{
    switch (id) {
    case C2S_SQEatEquip::kMsgId: {
        C2S_SQEatEquip m;
        // A devour or inherit body that does not decode is dropped but still counts as handled.
        if (!decodeBody(bytes, pos, m)) {
            received->what = "C2S_SQEatEquip(67)";
            received->drop("its body does not decode");
            return true;
        }
        received->what = "C2S_SQEatEquip(67) item=" + uidText(m.uniqueId) + " eats " + std::to_string(m.eatenIds.size());
        *out = devour(s, m.uniqueId, m.eatenIds, received);
        return true;
    }
    case C2S_SQInheritEquip::kMsgId: {
        C2S_SQInheritEquip m;
        if (!decodeBody(bytes, pos, m)) {
            received->what = "C2S_SQInheritEquip(66)";
            received->drop("its body does not decode");
            return true;
        }
        received->what = "C2S_SQInheritEquip(66) item=" + uidText(m.uniqueId) + " to=" + uidText(m.otherUniqueId);
        *out = inherit(s, m.uniqueId, m.otherUniqueId, received);
        return true;
    }
    case C2S_UseItem::kMsgId: {
        C2S_UseItem m;
        // A use body that does not decode, an id not in the warehouse, or another template returns
        // false, so other handlers may answer it.
        if (!decodeBody(bytes, pos, m)) return false;
        auto& store = s.character.playerPackage.warehouse;
        for (size_t i = 0; i < store.size(); ++i) {
            const ItemPtr& item = store[i];
            if (!item || item->uniqueId != m.uniqueId) continue;
            const uint32_t t = item->templateId;
            if (t != kFragment && t != kCopperBox && t != kSilverBox && t != kGoldBox && t != kArtifactBox) return false;
            received->what = "C2S_UseItem(15) item=" + uidText(m.uniqueId) + (m.useAll ? " all" : " one") +
                             " (template " + std::to_string(t) + ")";
            *out = openBoxes(s, i, m.useAll, received);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

bool answerArtifactJson(Session& s, const rapidjson::Value& request, Received* received, std::vector<Reply>* out)
{
    // Anything without a string "ptype" is left to other handlers.
    if (!request.IsObject() || !request.HasMember("ptype") || !request["ptype"].IsString()) return false;
    const std::string ptype = request["ptype"].GetString();
    if (ptype == "sqcombin") {
        *out = fuse(s, idField(request, "fid"), idField(request, "toid"), received);
        return true;
    }
    if (ptype == "cremklist") {
        *out = offerList(s);
        // The offer list needs no checks, so it is always answered.
        received->answer();
        return true;
    }
    if (ptype == "cremake") {
        *out = forge(s, request, received);
        return true;
    }
    return false;
}

} // namespace gameserver
