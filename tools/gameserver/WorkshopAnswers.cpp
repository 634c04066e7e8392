/*
 * Carries out the equipment workshop requests of one session's character: rerolling random
 * properties, enhancing, opening gem sockets, embedding or removing gems, and levelling gems up.
 * The two entry points decode a binary message or read a JSON request, then call the helpers to
 * find the item and to count, take and add warehouse stacks. Every request checks all its prices
 * and conditions before it changes anything, so a refusal leaves the character untouched. A
 * success changes the character in place and returns one status sync that lists the new gold or
 * diamond values and every item that changed.
 */
#include "tools/gameserver/WorkshopAnswers.h"
#include "tools/gameserver/Replies.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/items/EnhanceEquip.h"
#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

// A socket value of 0 means the socket was never opened; this marks a socket that is open but
// holds no gem. Opening a socket needs 0, and setting a gem needs this value.
const uint32_t kSocketEmpty = 0xFFFFFFFFu;
// Enhancement is refused once the level is at or above this.
const uint32_t kMaxEnhancement = 20;
// The template of the enhancing essence, as the enhance popup counts it.
const uint32_t kEssenceTemplate = 1;
// The diamond price of a reroll; xilian_ask reports the same figure.
const uint32_t kRerollCristal = 10;

// A piece of equipment of the character (bag, hero, mercenaries).
ItemEquipment* findEquipment(S2C_CharacterData& c, uint64_t uid, uint32_t* package)
{
    // The three packages are searched in this order and the first equipment with the id wins;
    // *package is written only when something is found.
    for (uint32_t type : {PACKAGE_TYPE_BACKPACK, PACKAGE_TYPE_INVENTORY, PACKAGE_TYPE_MERCINVENTORY})
        for (const ItemPtr& item : packageOf(c, type))
            if (item && item->uniqueId == uid)
                if (auto* e = dynamic_cast<ItemEquipment*>(item.get())) {
                    *package = type;
                    // Other item kinds with a matching id are passed over, and the search goes on.
                    return e;
                }
    return nullptr;
}

// Returns the pointer that the package itself holds, so a sync change built from it carries the
// live item; an empty pointer means the id is not in that package.
ItemPtr findShared(S2C_CharacterData& c, uint32_t package, uint64_t uid)
{
    for (const ItemPtr& item : packageOf(c, package))
        if (item && item->uniqueId == uid) return item;
    return ItemPtr();
}

// Gems fill four groups of ten templates above kGemBase, and only offsets 1 to 5 within a group
// count. For example, kGemBase+23 is a gem of type 2 at level 3, while kGemBase+20 and kGemBase+26
// are not gems.
bool isGem(uint32_t templateId)
{
    return templateId >= tables::sample::kGemBase && templateId < tables::sample::kGemBase + 40 &&
           (templateId - tables::sample::kGemBase) % 10 >= 1 && (templateId - tables::sample::kGemBase) % 10 <= 5;
}
uint32_t gemLevel(uint32_t templateId)
{
    return (templateId - tables::sample::kGemBase) % 10;
}
uint32_t gemType(uint32_t templateId)
{
    return (templateId - tables::sample::kGemBase) / 10;
}
// The template level of a sample equipment template.
uint32_t templateLevel(uint32_t templateId)
{
    // The last two decimal digits, so template 1234 has level 34.
    return templateId % 100;
}

// Takes the highest unique id found in every package, with a floor of roleId*100+1000, and adds 1.
// For roleId 5 the floor is 1500; if the largest id held is 1520, the new id is 1521.
uint64_t newUniqueId(S2C_CharacterData& c)
{
    uint64_t top = c.playerFullData.playerBaseData.roleId * 100 + 1000;
    for (uint32_t type = 0; type < PACKAGE_TYPE_MAX_PACKAGE; ++type)
        for (const ItemPtr& item : packageOf(c, type))
            if (item) top = std::max(top, item->uniqueId);
    return top + 1;
}

// One piece of a template into the warehouse (onto its stack when there is
// one); the change goes into the sync.
void addStackPiece(S2C_CharacterData& c, uint32_t templateId, S2C_SyncPlayerStatus& sync)
{
    // Only the first stack of the template grows; a new stack is made only when none exists.
    for (const ItemPtr& item : c.playerPackage.warehouse)
        if (item && item->templateId == templateId) {
            ++item->stackCount;
            sync.items.push_back(change(PACKAGE_TYPE_WAREHOUSE, item->uniqueId, item));
            return;
        }
    ItemPtr piece(new ItemMisc);
    piece->uniqueId = newUniqueId(c);
    piece->templateId = templateId;
    piece->stackCount = 1;
    c.playerPackage.warehouse.push_back(piece);
    sync.items.push_back(change(PACKAGE_TYPE_WAREHOUSE, piece->uniqueId, piece));
}

// Takes count pieces off a warehouse stack (removed when used up).
void takeStack(S2C_CharacterData& c, const ItemPtr& item, uint32_t count, S2C_SyncPlayerStatus& sync)
{
    // The count is clamped, so asking for more than the stack holds leaves 0 instead of wrapping
    // around. The item must be in the warehouse for the removal to find it.
    item->stackCount -= std::min(count, item->stackCount);
    if (item->stackCount == 0) {
        auto& list = c.playerPackage.warehouse;
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
        // An empty item pointer in the change tells the client that the stack is gone.
        sync.items.push_back(change(PACKAGE_TYPE_WAREHOUSE, item->uniqueId, ItemPtr()));
    } else {
        sync.items.push_back(change(PACKAGE_TYPE_WAREHOUSE, item->uniqueId, item));
    }
}

// Adds up every warehouse stack of the template, however many there are.
uint32_t warehouseCount(S2C_CharacterData& c, uint32_t templateId)
{
    uint32_t n = 0;
    for (const ItemPtr& item : c.playerPackage.warehouse)
        if (item && item->templateId == templateId) n += item->stackCount;
    return n;
}

// The gold price of a reroll.
uint32_t rerollMoney(const ItemEquipment& e)
{
    // Rises by 200 for each ten template levels; at template level 34 it is 200*(3+1) = 800 gold.
    return 200 * (templateLevel(e.templateId) / 10 + 1);
}

// New values for the random properties that are set.
void reroll(ItemEquipment& e, uint32_t turn)
{
    // Only properties that are already non-zero get new values, each from 1 to range. At template
    // level 34 the range is 44. The value depends only on the unique id, the turn and the slot, so
    // the same turn always gives the same result.
    const uint32_t range = templateLevel(e.templateId) + 10;
    for (uint32_t i = 0; i < 4; ++i)
        if (e.m_randomProperty[i] != 0)
            e.m_randomProperty[i] = 1 + static_cast<uint32_t>((e.uniqueId * 31 + turn * 17 + i * 7) % range);
}

// Accepts the id as a decimal string or as an unsigned number. It yields 0 when the key is missing
// or has another type, and strtoull also gives 0 for a string with no leading digits.
uint64_t uniqueIdOf(const rapidjson::Value& request)
{
    auto it = request.FindMember("uniqueId");
    if (it == request.MemberEnd()) return 0;
    if (it->value.IsString()) return std::strtoull(it->value.GetString(), nullptr, 10);
    if (it->value.IsUint64()) return it->value.GetUint64();
    return 0;
}

// Reroll of a piece, paid in gold or diamonds.
std::vector<Reply> doReroll(Session& s, uint64_t uid, bool withCristal, Received* received)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    uint32_t package = 0;
    ItemEquipment* e = findEquipment(c, uid, &package);
    // A piece needs at least two random properties to be rerolled.
    if (!e || e->m_randomPropertyCount < 2)
        return {refusal(received, "This equipment cannot be rerolled")};
    const uint32_t price = withCristal ? kRerollCristal : rerollMoney(*e);
    // A reference to the right balance, so the same check and deduction serve both gold and
    // diamonds.
    uint32_t& purse = withCristal ? b.cristal : b.money;
    if (purse < price)
        return {refusal(received, withCristal ? "Not enough diamonds"
                                   : "Not enough gold")};
    purse -= price;
    // The turn counter is raised before each reroll, so repeated rerolls of one piece draw new
    // values.
    reroll(*e, ++s.workshopTurns);
    S2C_SyncPlayerStatus sync;
    sync.props.push_back(prop(withCristal ? SYNC_PROP_TYPE_cristal : SYNC_PROP_TYPE_money, purse));
    sync.items.push_back(change(package, uid, findShared(c, package, uid)));
    received->answer();
    return {syncReply(sync, "item " + std::to_string(uid) + " rerolled for " + std::to_string(price) +
                                (withCristal ? " diamonds" : " gold"))};
}

// A gem level-up: plain (may fail, adding luck) or sure (paid in diamonds).
std::vector<Reply> doGemLevelup(Session& s, uint64_t uid, bool sure, Received* received)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    ItemPtr gem = findShared(c, PACKAGE_TYPE_WAREHOUSE, uid);
    // Level 5 is the top level, so a level-5 gem is refused.
    if (!gem || !isGem(gem->templateId) || gemLevel(gem->templateId) >= 5)
        return {refusal(received, "This gem cannot be levelled up")};
    // The sample gem table's terms.
    const uint32_t level = gemLevel(gem->templateId);
    // All costs grow with the current level. At level 3 the plain path costs 3000 gold and 3 of
    // the material for the gem's type, succeeds only when luck is at least 70, and adds 6 luck
    // when it fails. The sure path costs 15 diamonds.
    const uint32_t money = level * 1000, material = tables::sample::kMiscBase + 1 + gemType(gem->templateId);
    const uint32_t materialCount = level, luckNeeded = 100 - level * 10, luckOnFailure = level * 2;
    const uint32_t diamonds = level * 5;
    S2C_SyncPlayerStatus sync;
    if (sure) {
        if (b.cristal < diamonds) return {refusal(received, "Not enough diamonds")};
        b.cristal -= diamonds;
        sync.props.push_back(prop(SYNC_PROP_TYPE_cristal, b.cristal));
    } else {
        if (b.money < money) return {refusal(received, "Not enough gold")};
        // Both gold and materials are checked before either is taken.
        if (warehouseCount(c, material) < materialCount)
            return {refusal(received, "Not enough materials")};
        b.money -= money;
        sync.props.push_back(prop(SYNC_PROP_TYPE_money, b.money));
        uint32_t left = materialCount;
        // Each pass takes from the last matching stack, because the inner loop keeps overwriting
        // stack, until materialCount pieces are used up across the stacks.
        while (left > 0) {
            ItemPtr stack;
            for (const ItemPtr& item : c.playerPackage.warehouse)
                if (item && item->templateId == material) stack = item;
            const uint32_t take = std::min(left, stack->stackCount);
            takeStack(c, stack, take, sync);
            left -= take;
        }
        // A failure still costs the gold and materials but keeps the gem. It adds luck and sends a
        // notice along with the sync.
        if (b.gemExp < luckNeeded) {
            b.gemExp += luckOnFailure;
            sync.props.push_back(prop(SYNC_PROP_TYPE_gemExp, b.gemExp));
            received->answer();
            return {syncReply(sync, "gem " + std::to_string(uid) + " failed to level up, luck " + std::to_string(b.gemExp)),
                    jsonNotice("leveupgemnot", [](JsonWriter& w) { w.String("The gem failed to level up"); })};
        }
        // Success uses up all the stored luck; the sure path neither reads nor resets it.
        b.gemExp = 0;
        sync.props.push_back(prop(SYNC_PROP_TYPE_gemExp, b.gemExp));
    }
    // The next level is the next template id, taken from the gem before its stack may be removed.
    const uint32_t next = gem->templateId + 1;
    takeStack(c, gem, 1, sync);
    addStackPiece(c, next, sync);
    received->answer();
    return {syncReply(sync, "gem " + std::to_string(uid) + " levelled up to " + std::to_string(next))};
}

} // namespace

// Returns true once the message id is one of these workshop messages and has been dealt with,
// including refusals and bodies that do not decode. False passes the message on with nothing done.
bool answerWorkshop(Session& s, uint64_t id, const std::string& bytes, uint32_t pos, Received* received,
                    std::vector<Reply>* out)
{
    S2C_CharacterData& c = s.character;
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    // Names the message for the record and drops it, and still counts it as handled.
    auto undecodable = [&](const char* name) {
        received->what = std::string(name) + "(" + std::to_string(id) + ")";
        received->drop("its body does not decode");
        return true;
    };
    switch (id) {
    case C2S_RefreshEquipProperty::kMsgId: {
        C2S_RefreshEquipProperty m;
        // Unique id 0 asks for the hero's attributes: not a workshop request.
        if (!decodeBody(bytes, pos, m) || m.uniqueId == 0) return false;
        received->what = "C2S_RefreshEquipProperty(52) item=" + std::to_string(m.uniqueId) + " (reroll)";
        *out = doReroll(s, m.uniqueId, false, received);
        return true;
    }
    case C2S_EnhanceEquip::kMsgId: {
        C2S_EnhanceEquip m;
        if (!decodeBody(bytes, pos, m)) return undecodable("C2S_EnhanceEquip");
        received->what = "C2S_EnhanceEquip(59) item=" + std::to_string(m.uniqueId);
        uint32_t package = 0;
        ItemEquipment* e = findEquipment(c, m.uniqueId, &package);
        // Equipment with no random, special or second special property cannot be enhanced.
        if (!e || (e->m_randomPropertyCount == 0 && e->m_specialProperty == 0 && e->m_2specialProperty == 0)) {
            out->push_back(refusal(received, "This equipment cannot be enhanced"));
            return true;
        }
        if (e->m_enhancedLevel >= kMaxEnhancement) {
            out->push_back(refusal(received, "Already enhanced to the top"));
            return true;
        }
        // The gold and essence price depends on the number of random properties, the template
        // level and the current enhancement level.
        const EnhanceEquip::Price price =
            EnhanceEquip::ComputePrice(e->m_randomPropertyCount, templateLevel(e->templateId), e->m_enhancedLevel);
        if (b.money < price.money) {
            out->push_back(refusal(received, "Not enough gold"));
            return true;
        }
        // The essence the popup names, from the warehouse's stacks of it;
        // nothing is taken unless both the gold and the essence are there.
        if (warehouseCount(c, kEssenceTemplate) < price.essence) {
            out->push_back(refusal(received, "Not enough essence: " + std::to_string(price.essence) + " needed, " +
                                  std::to_string(warehouseCount(c, kEssenceTemplate)) + " held"));
            return true;
        }
        // The gold and the level change only after both checks above have passed.
        b.money -= static_cast<uint32_t>(price.money);
        ++e->m_enhancedLevel;
        S2C_SyncPlayerStatus sync;
        sync.props.push_back(prop(SYNC_PROP_TYPE_money, b.money));
        // Like the gem materials, each pass takes from the last essence stack that still has
        // pieces, until the whole price is paid.
        for (uint64_t left = price.essence; left > 0;) {
            ItemPtr stack;
            for (const ItemPtr& item : c.playerPackage.warehouse)
                if (item && item->templateId == kEssenceTemplate && item->stackCount > 0) stack = item;
            const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(left, stack->stackCount));
            takeStack(c, stack, take, sync);
            left -= take;
        }
        sync.items.push_back(change(package, m.uniqueId, findShared(c, package, m.uniqueId)));
        received->answer();
        out->push_back(syncReply(sync, "item " + std::to_string(m.uniqueId) + " enhanced to +" +
                                           std::to_string(e->m_enhancedLevel)));
        return true;
    }
    case C2S_MakeSlotEquip::kMsgId: {
        C2S_MakeSlotEquip m;
        if (!decodeBody(bytes, pos, m)) return undecodable("C2S_MakeSlotEquip");
        received->what = "C2S_MakeSlotEquip(68) item=" + std::to_string(m.uniqueId) + " socket=" + std::to_string(m.slotIndex);
        uint32_t package = 0;
        ItemEquipment* e = findEquipment(c, m.uniqueId, &package);
        // Sockets open strictly in order: the index must be below 4, the target socket unopened
        // and every earlier socket opened. For example, socket 2 needs sockets 0 and 1 opened and
        // socket 2 still at 0.
        bool inOrder = e && m.slotIndex < 4 && e->m_jewelProperty[m.slotIndex] == 0;
        for (uint32_t k = 0; inOrder && k < m.slotIndex; ++k) inOrder = e->m_jewelProperty[k] != 0;
        if (!inOrder) {
            out->push_back(refusal(received, "This socket cannot be opened"));
            return true;
        }
        const uint32_t price = tables::sample::socketPrice(m.slotIndex);
        if (b.money < price) {
            out->push_back(refusal(received, "Not enough gold"));
            return true;
        }
        b.money -= price;
        // The socket is marked open and empty, ready for a gem.
        e->m_jewelProperty[m.slotIndex] = kSocketEmpty;
        S2C_SyncPlayerStatus sync;
        sync.props.push_back(prop(SYNC_PROP_TYPE_money, b.money));
        sync.items.push_back(change(package, m.uniqueId, findShared(c, package, m.uniqueId)));
        received->answer();
        out->push_back(syncReply(sync, "item " + std::to_string(m.uniqueId) + " socket " + std::to_string(m.slotIndex) +
                                           " made"));
        return true;
    }
    case C2S_GemEmbedEquip::kMsgId: {
        C2S_GemEmbedEquip m;
        if (!decodeBody(bytes, pos, m)) return undecodable("C2S_GemEmbedEquip");
        received->what = "C2S_GemEmbedEquip(69) item=" + std::to_string(m.uniqueId) + " gem=" + std::to_string(m.gemId) +
                         " socket=" + std::to_string(m.slotIndex);
        uint32_t package = 0;
        ItemEquipment* e = findEquipment(c, m.uniqueId, &package);
        if (!e) {
            out->push_back(refusal(received, "No such equipment"));
            return true;
        }
        S2C_SyncPlayerStatus sync;
        // A gem id of all ones asks to take a gem out, 0 asks to embed all, and any other value
        // names one warehouse gem.
        if (m.gemId == ~0ull) {
            // Taking a gem out: it goes back to the warehouse.
            if (m.slotIndex > 3 || !isGem(e->m_jewelProperty[m.slotIndex])) {
                out->push_back(refusal(received, "This socket holds no gem"));
                return true;
            }
            // The gem goes back as one piece onto its template's warehouse stack.
            addStackPiece(c, e->m_jewelProperty[m.slotIndex], sync);
            // The socket stays open and becomes empty again.
            e->m_jewelProperty[m.slotIndex] = kSocketEmpty;
        } else if (m.gemId == 0) {
            // Embedding all: the best gems of the warehouse fill the empty
            // sockets.
            bool any = false;
            // Fills the open, empty sockets in index order. Each one gets the highest-level gem
            // left; on a tie the first one found wins, because the comparison is strict.
            for (uint32_t k = 0; k < 4; ++k) {
                if (e->m_jewelProperty[k] != kSocketEmpty) continue;
                ItemPtr best;
                for (const ItemPtr& item : c.playerPackage.warehouse)
                    if (item && isGem(item->templateId) && item->stackCount > 0 &&
                        (!best || gemLevel(item->templateId) > gemLevel(best->templateId)))
                        best = item;
                // Once the warehouse runs out of gems, the remaining sockets stay empty.
                if (!best) break;
                e->m_jewelProperty[k] = best->templateId;
                takeStack(c, best, 1, sync);
                any = true;
            }
            // Also refused when no socket was open and empty.
            if (!any) {
                out->push_back(refusal(received, "No gem to set"));
                return true;
            }
        } else {
            ItemPtr gem = findShared(c, PACKAGE_TYPE_WAREHOUSE, m.gemId);
            // The socket must be open and empty, and the id must name a gem in the warehouse.
            if (m.slotIndex > 3 || e->m_jewelProperty[m.slotIndex] != kSocketEmpty || !gem || !isGem(gem->templateId)) {
                out->push_back(refusal(received, "Cannot be set"));
                return true;
            }
            e->m_jewelProperty[m.slotIndex] = gem->templateId;
            takeStack(c, gem, 1, sync);
        }
        sync.items.push_back(change(package, m.uniqueId, findShared(c, package, m.uniqueId)));
        received->answer();
        // The reply lists the four socket values after the change.
        out->push_back(syncReply(sync, "item " + std::to_string(m.uniqueId) + " sockets " +
                                           std::to_string(e->m_jewelProperty[0]) + "," +
                                           std::to_string(e->m_jewelProperty[1]) + "," +
                                           std::to_string(e->m_jewelProperty[2]) + "," +
                                           std::to_string(e->m_jewelProperty[3])));
        return true;
    }
    case C2S_GemLevelup::kMsgId: {
        C2S_GemLevelup m;
        if (!decodeBody(bytes, pos, m)) return undecodable("C2S_GemLevelup");
        received->what = "C2S_GemLevelup(70) gem=" + std::to_string(m.uniqueId);
        *out = doGemLevelup(s, m.uniqueId, false, received);
        return true;
    }
    default:
        return false;
    }
}

// Dispatches on ptype and returns false for any other ptype. A missing or unreadable uniqueId
// becomes 0.
bool answerWorkshopJson(Session& s, const rapidjson::Value& request, Received* received, std::vector<Reply>* out)
{
    const std::string ptype = request["ptype"].GetString();
    const uint64_t uid = uniqueIdOf(request);
    // Only reports the two reroll prices and changes nothing.
    if (ptype == "xilian_ask") {
        uint32_t package = 0;
        ItemEquipment* e = findEquipment(s.character, uid, &package);
        if (!e) {
            out->push_back(refusal(received, "No such equipment"));
            return true;
        }
        const uint32_t money = rerollMoney(*e);
        out->push_back(jsonNotice("xilian_ask", [&](JsonWriter& w) {
            w.StartObject();
            w.Key("needmoney");
            w.Uint(money);
            w.Key("needcristal");
            w.Uint(kRerollCristal);
            w.EndObject();
        }));
        received->answer();
        return true;
    }
    if (ptype == "xilian_cristal") {
        *out = doReroll(s, uid, true, received);
        return true;
    }
    if (ptype == "gem_crilv") {
        *out = doGemLevelup(s, uid, true, received);
        return true;
    }
    return false;
}

} // namespace gameserver
