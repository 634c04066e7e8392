/*
 * Answers the two forge messages for one Session. answerSmelting decodes the body, records what
 * arrived and passes the request to smelt or build. Both run every check before their first
 * change, so a refusal leaves the character as it was. State lives in the session's character
 * (bag, remakeValue, cristal, remakeRefreshTimes) and in s.forge. The forge's waiting piece comes
 * from makeWaitingPiece and is replaced after each refresh and each build. Replies are a status
 * sync of what changed. Smelting adds a JSON notice, and forging adds the piece now waiting.
 */
#include "tools/gameserver/SmeltingAnswers.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/protocol/MercenaryMessages.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/Replies.h"
#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

// Waiting pieces take their unique ids downwards from here, far above the
// ids of the character's items, which grow upwards: a piece built into the
// bag never meets an id the server hands out later.
const uint64_t kWaitingIdTop = 1ull << 40;
// The colour index given to any piece with a special property, whatever its random property count;
// such pieces are refused by smelt.
const uint32_t kSpecialColour = 5;

// The parts of a sample equipment template id.
struct EquipmentKind {
    uint32_t type = 0, race = 0, level = 0;
    bool valid = false;
};
// A template id is kEquipmentBase plus type*1000 + race*100 + level, so kEquipmentBase+3205 gives
// type 3, race 2, level 5; ids outside the 10000 above the base come back invalid with every part
// 0.
EquipmentKind kindOf(uint32_t templateId)
{
    EquipmentKind k;
    if (templateId < tables::sample::kEquipmentBase || templateId >= tables::sample::kEquipmentBase + 10000) return k;
    const uint32_t rest = templateId - tables::sample::kEquipmentBase;
    k.type = rest / 1000;
    k.race = rest / 100 % 10;
    k.level = rest % 100;
    k.valid = true;
    return k;
}

// The colour is the number of random properties, unless either special property is set, which
// makes it kSpecialColour.
uint32_t colourIndex(const ItemEquipment& e)
{
    if (e.m_specialProperty != 0 || e.m_2specialProperty != 0) return kSpecialColour;
    return e.m_randomPropertyCount;
}

// The smelting points a piece gives: more for a better colour, a higher
// level and each enhancement.
uint32_t pointsOf(const ItemEquipment& e)
{
    // Example: colour 2, level 20 and 3 enhancements give 10*3 + 20 + 5*3 = 65 points; a template
    // outside the equipment range adds level 0.
    return 10 * (colourIndex(e) + 1) + kindOf(e.templateId).level + 5 * e.m_enhancedLevel;
}

uint32_t buildCost(uint32_t colour)
{
    // Colour 4 costs 1500 points, colour 5 costs 5000, and every other colour costs 500, taken
    // from ForgePrices::kBuildCost.
    return colour == 4 ? ForgePrices::kBuildCost[1] : colour == 5 ? ForgePrices::kBuildCost[2] : ForgePrices::kBuildCost[0];
}

// Whether the bag holds a piece the hero could wear in place of a worn one
// (or in an empty slot): of the hero's race, not above five levels over the
// hero's, and of a higher level than the piece worn there.
bool betterInBag(const S2C_CharacterData& c)
{
    const SPlayerBaseData& b = c.playerFullData.playerBaseData;
    for (const ItemPtr& item : c.playerPackage.backpack) {
        const EquipmentKind k = item ? kindOf(item->templateId) : EquipmentKind();
        if (!k.valid || k.race != b.race || k.level > b.level + 5) continue;
        // The worn slot is indexed by the piece's type; a worn id that matches nothing in the
        // inventory leaves wornLevel at 0, so any bag piece above level 0 then counts as better.
        const uint64_t wornId = c.playerFullData.packageData.equipment[k.type];
        uint32_t wornLevel = 0;
        for (const ItemPtr& worn : c.playerPackage.inventory)
            if (worn && worn->uniqueId == wornId) wornLevel = kindOf(worn->templateId).level;
        if (wornId == 0 || wornLevel < k.level) return true;
    }
    return false;
}

// A new piece for the forge: each draw another slot and quality, of the
// hero's race and the highest level band the hero reaches.
ItemPtr makeWaitingPiece(Session& s)
{
    const SPlayerBaseData& b = s.character.playerFullData.playerBaseData;
    // The draw count sets the unique id (kWaitingIdTop, then one lower per draw) and picks the
    // slot, quality and properties, so the same sequence of draws always yields the same pieces.
    const uint32_t draw = s.forge.draws++;
    uint32_t level = tables::sample::kEquipLevels[0];
    for (uint32_t l : tables::sample::kEquipLevels)
        if (l <= std::max<uint32_t>(b.level, 1)) level = l;
    // A race outside 0 to 2 falls back to race 0.
    const uint32_t race = b.race < 3 ? b.race : 0;
    static const uint32_t qualities[] = {1, 2, 1, 3, 2, 4};
    auto e = boost::shared_ptr<ItemEquipment>(new ItemEquipment);
    e->uniqueId = kWaitingIdTop - draw;
    // draw*3 % 10 steps through the ten types in the order 0, 3, 6, 9, 2, 5, 8, 1, 4, 7 before
    // repeating.
    e->templateId = tables::sample::equipmentId(draw * 3 % 10, race, level);
    e->stackCount = 1;
    // Qualities repeat every six draws and run from 1 to 4, which is also the number of random
    // properties filled below.
    e->m_randomPropertyCount = qualities[draw % 6];
    // Each property value lies in 1 to 20; draw 3 has quality 3 and gets 1+21%20 = 2, 1+26%20 = 7
    // and 1+31%20 = 12.
    for (uint32_t i = 0; i < e->m_randomPropertyCount; ++i) e->m_randomProperty[i] = 1 + (draw * 7 + i * 5) % 20;
    return e;
}

Reply waitingReply(const ItemPtr& item)
{
    S2C_RefreshWaitBuildEquip msg;
    msg.item = item;
    return Reply{packed(msg), "S2C_RefreshWaitBuildEquip(64) item=" + std::to_string(item->uniqueId) + " template=" +
                                  std::to_string(item->templateId)};
}

std::vector<Reply> smelt(Session& s, const std::vector<uint64_t>& ids, Received* received)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    // Every check below comes before the first change, so a refused smelt leaves the bag and the
    // points untouched.
    if (ids.empty()) return {refusal(received, "No equipment to smelt")};
    // A set smaller than the list means some id was sent twice.
    if (std::set<uint64_t>(ids.begin(), ids.end()).size() != ids.size())
        return {refusal(received, "The same equipment twice")};
    std::vector<ItemPtr> pieces;
    for (uint64_t id : ids) {
        ItemPtr found;
        for (const ItemPtr& item : c.playerPackage.backpack)
            if (item && item->uniqueId == id) found = item;
        auto* e = dynamic_cast<ItemEquipment*>(found.get());
        if (!e || e->bind() || colourIndex(*e) == kSpecialColour)
            return {refusal(received, "This equipment cannot be smelted")};
        pieces.push_back(found);
    }
    uint32_t points = 0, maxColour = 0;
    S2C_SyncPlayerStatus sync;
    for (const ItemPtr& item : pieces) {
        const auto& e = static_cast<const ItemEquipment&>(*item);
        points += pointsOf(e);
        maxColour = std::max(maxColour, colourIndex(e));
        auto& bag = c.playerPackage.backpack;
        // The piece is removed by pointer identity, and the sync reports the removal with a null
        // item.
        bag.erase(std::remove(bag.begin(), bag.end(), item), bag.end());
        sync.items.push_back(change(PACKAGE_TYPE_BACKPACK, item->uniqueId, ItemPtr()));
    }
    b.remakeValue += points;
    sync.props.push_back(prop(SYNC_PROP_TYPE_remakeValue, b.remakeValue));
    // Checked after the smelted pieces have left the bag, so none of them can count as the better
    // equipment.
    const bool better = betterInBag(c);
    received->answer();

    // Two replies: the sync of the removals and the new point total, then the remake_changeequips
    // notice with the best colour among the smelted pieces.
    return {syncReply(sync, std::to_string(pieces.size()) + " pieces smelted for " + std::to_string(points) +
                                " points, " + std::to_string(b.remakeValue) + " now"),
            jsonNotice("remake_changeequips", [&](JsonWriter& w) {
                w.StartObject();
                w.Key("maxColor");
                w.Uint(maxColour);
                w.Key("isNeedchangeequips");
                w.Bool(better);
                w.EndObject();
            })};
}

std::vector<Reply> build(Session& s, uint32_t mode, Received* received)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    // Asking creates the first waiting piece when there is none; otherwise it resends the same
    // piece unchanged.
    if (mode == C2S_BuildEquip::kAskWaiting) {
        if (!s.forge.waiting) s.forge.waiting = makeWaitingPiece(s);
        received->answer();
        return {waitingReply(s.forge.waiting)};
    }
    if (!s.forge.waiting)
        return {refusal(received, "No forged equipment waits")};
    S2C_SyncPlayerStatus sync;
    if (mode == C2S_BuildEquip::kRefresh) {
        // The first kFreeRefreshes refreshes cost nothing and each later one costs kRefreshCristal
        // diamonds; remakeRefreshTimes is only ever counted up here.
        if (b.remakeRefreshTimes >= ForgePrices::kFreeRefreshes) {
            if (b.cristal < ForgePrices::kRefreshCristal)
                return {refusal(received, "Not enough diamonds")};
            b.cristal -= ForgePrices::kRefreshCristal;
            sync.props.push_back(prop(SYNC_PROP_TYPE_cristal, b.cristal));
        }
        ++b.remakeRefreshTimes;
        sync.props.push_back(prop(SYNC_PROP_TYPE_remakeRefreshTimes, b.remakeRefreshTimes));
        s.forge.waiting = makeWaitingPiece(s);
        received->answer();
        return {syncReply(sync, "forge refresh " + std::to_string(b.remakeRefreshTimes)), waitingReply(s.forge.waiting)};
    }
    // Any mode other than asking, refreshing and the two build modes is refused.
    if (mode != C2S_BuildEquip::kBuild && mode != C2S_BuildEquip::kBuildCristal)
        return {refusal(received, "Invalid request")};
    const ItemPtr piece = s.forge.waiting;
    const uint32_t cost = buildCost(colourIndex(static_cast<const ItemEquipment&>(*piece)));
    uint32_t cristals = 0;
    // When points fall short, kBuild refuses, while kBuildCristal pays the gap at
    // kPointsPerCristal points per diamond, rounded up. With 1000 points and a cost of 1500,
    // 500/2.5 = 200 diamonds; with 499 points the gap is 1001 and ceil(400.4) = 401.
    if (b.remakeValue < cost) {
        if (mode == C2S_BuildEquip::kBuild)
            return {refusal(received, "Not enough smelting points")};
        cristals = static_cast<uint32_t>(std::ceil(static_cast<double>(cost - b.remakeValue) / ForgePrices::kPointsPerCristal));
        if (b.cristal < cristals) return {refusal(received, "Not enough diamonds")};
    }
    // The bag check comes after the price checks but still before any change is made.
    if (c.playerPackage.backpack.size() >= b.packageCapacity)
        return {refusal(received, "The bag is full")};
    // Clamped, so a build paid partly in diamonds leaves remakeValue at 0 instead of wrapping
    // below it.
    b.remakeValue -= std::min(cost, b.remakeValue);
    sync.props.push_back(prop(SYNC_PROP_TYPE_remakeValue, b.remakeValue));
    if (cristals) {
        b.cristal -= cristals;
        sync.props.push_back(prop(SYNC_PROP_TYPE_cristal, b.cristal));
    }
    // The waiting piece itself goes into the bag, keeping its id from the waiting range, and a
    // fresh piece is drawn for the next build.
    c.playerPackage.backpack.push_back(piece);
    sync.items.push_back(change(PACKAGE_TYPE_BACKPACK, piece->uniqueId, piece));
    s.forge.waiting = makeWaitingPiece(s);
    received->answer();
    return {syncReply(sync, "item " + std::to_string(piece->uniqueId) + " built for " + std::to_string(cost) +
                                " points" + (cristals ? " and " + std::to_string(cristals) + " diamonds" : std::string())),
            waitingReply(s.forge.waiting)};
}

} // namespace

// Returns true for both forge ids even when the body fails to decode; the request is then recorded
// as not served and out is left as it was.
bool answerSmelting(Session& s, uint64_t id, const std::string& bytes, uint32_t pos, Received* received,
                    std::vector<Reply>* out)
{
    switch (id) {
    case C2S_RemakeEquip::kMsgId: {
        C2S_RemakeEquip m;
        if (!decodeBody(bytes, pos, m)) {
            received->what = "C2S_RemakeEquip(64)";
            received->drop("its body does not decode");
            return true;
        }
        // what is set before the handler runs, so a refusal inside smelt or build is recorded
        // against this description.
        received->what = "C2S_RemakeEquip(64) " + std::to_string(m.itemUniqueIds.size()) + " pieces";
        *out = smelt(s, m.itemUniqueIds, received);
        return true;
    }
    case C2S_BuildEquip::kMsgId: {
        C2S_BuildEquip m;
        if (!decodeBody(bytes, pos, m)) {
            received->what = "C2S_BuildEquip(65)";
            received->drop("its body does not decode");
            return true;
        }
        received->what = "C2S_BuildEquip(65) mode=" + std::to_string(m.mode);
        *out = build(s, m.mode, received);
        return true;
    }
    default:
        return false;
    }
}

} // namespace gameserver
