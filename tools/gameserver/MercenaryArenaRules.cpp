/*
 * Runs the local server's mercenary, arena, honour-shop and training-rebate rules on a character
 * and a per-session MercenaryArenaState. handleMercenaryArena is the entry point: it first calls
 * startSession to set up the state once (a twenty-rival ladder, the honour shop, the item id
 * counter), then decodes the message by id and fills out with replies while marking received.
 * Training takes two steps: onEnforce rolls new property values into st.rolled for
 * st.rolledMercenary, and a later C2S_MercenaryEnforceOk naming that mercenary copies them in and
 * sends the recomputed abilities. Training costs build up per kind in st.spent, which the rebate
 * JSON requests show and pay out. mercenaryAbilities derives a mercenary's abilities from its four
 * properties, the player's level and its worn equipment; giveMercenaries sets up the starting
 * mercenaries. The entry point returns false for messages it does not take.
 */
#include "tools/gameserver/MercenaryArenaRules.h"

#include <algorithm>
#include <iterator>

#include <rapidjson/document.h>

#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "tools/gameserver/Experience.h"
#include "tools/gameserver/JsonFields.h"
#include "tools/gameserver/GameWorld.h"
#include "tools/gameserver/ServerFrame.h"
#include "tools/gameserver/Replies.h"
#include "tools/tables/SampleTables.h"

namespace gameserver {

using namespace protocol::game_server;

namespace {

// The sample tables' rules (tools/tables/SampleTables.h): three mercenaries,
// id race + 1, opening at 15 + race * 5 with skill 1000 + race * 100 + 1;
// skills 1000 + race * 100 + k (k 1 to 4) at level k * 5, mercenaries use
// the odd ones; training option t costs 1000 * (t + 1), per level in gold
// for t 0 and 1, flat in crystals for 2 and 3; VIP levels from 6 have the
// ten-times privilege.
const uint32_t kMercenaries = 3;
// Race 0 opens at level 15, race 1 at 20 and race 2 at 25.
uint32_t openLevel(uint32_t race) { return 15 + race * 5; }
// Race 1, for example, starts with skill 1101.
uint32_t firstSkill(uint32_t race) { return 1000 + race * 100 + 1; }
// The first three ten-times trainings of a state are free and need no VIP level; after that they
// cost ten single trainings and need VIP 6.
const uint32_t kFreeTenTimes = 3;
// The diamond price of one extra arena challenge.
const uint32_t kBuyTimesPrice = 50;
// The honour granted for each won challenge; a lost one grants none.
const uint32_t kArenaWinHonour = 20;
// The rebate percentages of the kinds normal, silver and super.
const uint32_t kRebatePercent[3] = {10, 15, 20};

void addProp(S2C_SyncPlayerStatus& sync, SYNC_PROP_TYPE type, int64_t value)
{
    PropModify p;
    p.propType = type;
    p.value = value;
    sync.props.push_back(p);
}

// Returns the first mercenary with that id, or null. The pointer points into the vector, so adding
// mercenaries invalidates it.
SMercenaryData* mercenaryById(S2C_CharacterData& c, uint32_t id)
{
    for (SMercenaryData& m : c.mercenaryList.mercenaries)
        if (m.baseData.id == id) return &m;
    return nullptr;
}

// Reports, for each of the three kinds, the amount spent so far and its rebate percentage, in one
// YBFZActivity_List message.
std::string rebateJson(const MercenaryArenaState& st)
{
    const char* const kinds[3] = {"normal", "silver", "super"};
    std::string json = "{\"ptype\":\"YBFZActivity_List\",\"data\":{\"title\":\"2026-12-31\"";
    for (int i = 0; i < 3; ++i) {
        json += std::string(",\"") + kinds[i] + "_value\":" + std::to_string(st.spent[i]);
        json += std::string(",\"") + kinds[i] + "_per\":" + std::to_string(kRebatePercent[i]);
    }
    return json + "}}";
}

// Each kind is rounded down separately before summing, then clamped to 32 bits. For example, 10000
// normal and 3000 silver give 1000 + 450 = 1450.
uint32_t rebateTotal(const MercenaryArenaState& st)
{
    uint64_t total = 0;
    for (int i = 0; i < 3; ++i) total += uint64_t(st.spent[i]) * kRebatePercent[i] / 100;
    return static_cast<uint32_t>(std::min<uint64_t>(total, 0xFFFFFFFFu));
}

// The session's ladder: twenty rivals above an unranked newcomer.
void startSession(MercenaryArenaState& st, const S2C_CharacterData& c)
{
    // Called on every message but builds the state only once per MercenaryArenaState.
    if (st.started) return;
    st.started = true;
    const char* const names[] = {"Ash", "Birch", "Cedar", "Elm", "Fir", "Hazel", "Larch", "Maple", "Oak", "Pine"};
    // Place r is rank r, counted from 0 at the top, with level 60 - 2r and power 6000 - 260r. For
    // example, r = 19 has level 22, power 1060 and mercenary power 353. Every fourth place (r % 4
    // == 3) has mercenary template 0.
    for (uint32_t r = 0; r < 20; ++r) {
        ArenaRival rival;
        rival.race = r % 3;
        SRankPlayerInfo& i = rival.info;
        i.rank = r;
        i.name = std::string(names[r % 10]) + (r >= 10 ? " II" : "");
        i.roleId = 900000 + r;
        i.level = 60 - r * 2;
        i.battlePower = 6000 - r * 260;
        i.mercenaryBattlePower = i.battlePower / 3;
        i.headIndex = rival.race * 2 + r % 2;
        i.mercenaryTemplateId = r % 4 == 3 ? 0 : 1 + r % 3;
        st.ladder.push_back(rival);
    }
    // A rank equal to the ladder size means unranked; rankPlayers reports it as kNotRanked and
    // offers the bottom five.
    st.myRank = static_cast<uint32_t>(st.ladder.size());
    // Items bought in an earlier run keep their ids: numbering goes on after
    // them.
    st.nextUniqueId = std::max<uint64_t>(st.nextUniqueId, c.playerFullData.playerBaseData.roleId * 100 + 5000);
    // The opening shop has three supplements (kSupplementBase + 1 to 3) and three misc items
    // (kMiscBase + 3 to 5), priced 40 to 140 honour in steps of 20.
    for (int i = 0; i < 6; ++i) {
        st.shopTemplates[i] = i < 3 ? tables::sample::kSupplementBase + 1 + i : tables::sample::kMiscBase + i;
        st.shopPrices[i] = 40 + 20 * i;
    }
}

// The opponents offered: the five places just above the player's.
S2C_ArenaRankPlayer rankPlayers(const MercenaryArenaState& st)
{
    S2C_ArenaRankPlayer out;
    out.myRank = st.myRank < st.ladder.size() ? st.myRank : S2C_ArenaRankPlayer::kNotRanked;
    // Offers ladder indices from myRank - 5 (or 0) up to myRank - 1. An unranked player (20) sees
    // places 15 to 19, and rank 3 sees places 0 to 2.
    const uint32_t from = st.myRank > 5 ? st.myRank - 5 : 0;
    for (uint32_t r = from; r < st.myRank && r < st.ladder.size(); ++r) out.opponents.push_back(st.ladder[r].info);
    return out;
}

// The header record's price is the next refresh's diamond cost, the same formula that is charged
// on refresh. It is followed by the six offers, whose exchange ids come from the base data and are
// negative once bought.
S2C_HonorShopSyncItemList shopOffer(const MercenaryArenaState& st, const SPlayerBaseData& b)
{
    S2C_HonorShopSyncItemList offer;
    SHonorShopItem header;
    header.price = 20 + 10 * st.shopRefreshes;
    offer.items.push_back(header);
    for (int i = 0; i < 6; ++i) {
        SHonorShopItem item;
        item.exchangeId = b.honorShopItemIds[i];
        item.itemTemplateId = st.shopTemplates[i];
        item.price = st.shopPrices[i];
        offer.items.push_back(item);
    }
    return offer;
}

// Called before shopRefreshes grows, so the first paid refresh uses 0. Ids become 100 * (refreshes
// + 1) + slot + 1, giving 101 to 106 the first time, which reopens every bought slot with a fresh
// positive id. Misc and supplement templates alternate with the parity of refreshes + slot, and
// prices run from 30 to 90.
void newShopOffer(MercenaryArenaState& st, SPlayerBaseData& b)
{
    for (int i = 0; i < 6; ++i) {
        b.honorShopItemIds[i] = static_cast<int32_t>(100 * (st.shopRefreshes + 1) + i + 1);
        st.shopTemplates[i] = (st.shopRefreshes + static_cast<uint32_t>(i)) % 2
                                  ? tables::sample::kMiscBase + 1 + (st.shopRefreshes + i) % 10
                                  : tables::sample::kSupplementBase + 1 + (st.shopRefreshes + i) % 10;
        st.shopPrices[i] = 30 + 10 * ((st.shopRefreshes + i) % 7);
    }
}

// The caller has already limited ptype to TenTimes_ask and the two YBFZActivity types.
std::vector<Reply> onJson(MercenaryArenaState& st, S2C_CharacterData& c, const std::string& ptype, Received* received)
{
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    S2C_JsonMsg out;
    if (ptype == "TenTimes_ask") {
        out.json = "{\"ptype\":\"TenTimes_result\",\"data\":{\"ten_times\":" + std::to_string(st.tenTimesUsed) + "}}";
        received->answer();
        return {reply(out, "S2C_JsonMsg(99) TenTimes_result ten_times=" + std::to_string(st.tenTimesUsed))};
    }
    if (ptype == "YBFZActivity_List") {
        out.json = rebateJson(st);
        received->answer();
        return {reply(out, "S2C_JsonMsg(99) YBFZActivity_List")};
    }
    // YBFZActivity_Get: the rebate in crystals, and the amounts start over.
    const uint32_t total = rebateTotal(st);
    std::vector<Reply> replies;
    // With nothing to claim, the refusal leaves the spent amounts untouched.
    if (total == 0) return {refusal(received, "No rebate to claim")};
    b.cristal += total;
    // The amounts are cleared once paid, so the same spending cannot be claimed twice.
    std::fill(st.spent, st.spent + 3, 0u);
    S2C_SyncPlayerStatus sync;
    addProp(sync, SYNC_PROP_TYPE_cristal, b.cristal);
    replies.push_back(reply(sync, "S2C_SyncPlayerStatus(13) cristal=" + std::to_string(b.cristal) + " (rebate " +
                                      std::to_string(total) + ")"));
    out.json = rebateJson(st);
    replies.push_back(reply(out, "S2C_JsonMsg(99) YBFZActivity_List"));
    received->answer();
    return replies;
}

// For option 0 the target encodes the count: at least 1000000 means ten trainings of mercenary
// target - 1000000, and at least 100000 means one training of target - 100000. For options 1 to 3
// the target is the id itself. For example, option 0 with target 1000002 trains mercenary 2 ten
// times.
std::vector<Reply> onEnforce(MercenaryArenaState& st, S2C_CharacterData& c, const C2S_MercenaryEnforce& m,
                             Received* received)
{
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    const bool ten = m.option == 0 && m.target >= 1000000;
    const uint32_t id = m.option != 0 ? m.target : m.target - (ten ? 1000000 : 100000);
    // Options 4 and above, and option 0 with a target below 100000, find no mercenary and are
    // refused.
    SMercenaryData* merc = m.option < 4 && (m.option != 0 || m.target >= 100000) ? mercenaryById(c, id) : nullptr;
    S2C_MercenaryEnforce again;
    again.code = S2C_MercenaryEnforce::kMayTrainAgain;
    // Each refusal here is followed by the code 999 reply (kMayTrainAgain).
    if (!merc)
        return {refusal(received, "No such mercenary"),
                reply(again, "S2C_MercenaryEnforce(78) code=999")};
    // VIP 6 is required only after the free ten-times trainings have been used.
    if (ten && st.tenTimesUsed >= kFreeTenTimes && tables::sample::vipLevelFor(b.totalCharge) < 6)
        return {refusal(received, "Training ten times needs VIP 6"),
                reply(again, "S2C_MercenaryEnforce(78) code=999")};
    const bool gold = m.option < 2;
    // Gold options scale with the player's level: option 1 at level 20 costs 40000 gold. Diamond
    // options are flat: option 3 costs 4000.
    const uint32_t single = gold ? 1000 * (m.option + 1) * b.level : 1000 * (m.option + 1);
    const uint32_t cost = ten ? (st.tenTimesUsed < kFreeTenTimes ? 0 : single * 10) : single;
    uint32_t& purse = gold ? b.money : b.cristal;
    if (purse < cost)
        return {refusal(received, gold ? "Not enough gold" : "Not enough diamonds"),
                reply(again, "S2C_MercenaryEnforce(78) code=999")};
    purse -= cost;
    // Options 0 and 1 count as normal training, 2 as silver, 3 as super.
    st.spent[m.option <= 1 ? 0 : m.option - 1] += cost;
    if (ten) ++st.tenTimesUsed;

    // Each value moves by up to (option + 1) * 3 either way, a little more
    // often up; ten trainings keep the best roll of ten.
    const int spread = static_cast<int>(m.option + 1) * 3;
    uint32_t best[4] = {};
    int bestSum = -1;
    for (int roll = 0; roll < (ten ? 10 : 1); ++roll) {
        uint32_t values[4];
        int sum = 0;
        for (int i = 0; i < 4; ++i) {
            // The modulus 2 * spread + 2 yields 0 to 2 * spread + 1, so after subtracting spread
            // the change runs from -spread to spread + 1, one step more up than down. For option 0
            // that is -3 to +4.
            const int change = static_cast<int>(st.random() % static_cast<unsigned>(2 * spread + 2)) - spread;
            // A property never drops below 0.
            values[i] = static_cast<uint32_t>(std::max(0, static_cast<int>(merc->baseData.property4[i]) + change));
            sum += static_cast<int>(values[i]);
        }
        // Strictly greater, so on a tie the earlier roll is kept.
        if (sum > bestSum) {
            bestSum = sum;
            std::copy(values, values + 4, best);
        }
    }
    // Only stored here; the mercenary keeps its old values until C2S_MercenaryEnforceOk with this
    // id accepts the roll.
    st.rolledMercenary = id;
    std::copy(best, best + 4, st.rolled);
    std::vector<Reply> replies;
    S2C_SyncPlayerStatus sync;
    addProp(sync, gold ? SYNC_PROP_TYPE_money : SYNC_PROP_TYPE_cristal, purse);
    replies.push_back(reply(sync, std::string("S2C_SyncPlayerStatus(13) ") + (gold ? "money=" : "cristal=") +
                                      std::to_string(purse)));
    S2C_MercenaryEnforce roll;
    roll.code = id;
    std::copy(best, best + 4, roll.property4);
    replies.push_back(reply(roll, "S2C_MercenaryEnforce(78) code=" + std::to_string(id) + " rolled " +
                                      std::to_string(best[0]) + "," + std::to_string(best[1]) + "," +
                                      std::to_string(best[2]) + "," + std::to_string(best[3])));
    // A ten-times training also sends the updated count of ten-times trainings used.
    if (ten) {
        S2C_JsonMsg state;
        state.json = "{\"ptype\":\"TenTimes_result\",\"data\":{\"ten_times\":" + std::to_string(st.tenTimesUsed) + "}}";
        replies.push_back(reply(state, "S2C_JsonMsg(99) TenTimes_result ten_times=" + std::to_string(st.tenTimesUsed)));
    }
    received->answer();
    return replies;
}

std::vector<Reply> onChallenge(MercenaryArenaState& st, S2C_CharacterData& c, uint64_t roleId, Received* received)
{
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    S2C_ArenaChallenge answer;
    // Having no challenges left gets a result code on S2C_ArenaChallenge rather than a prompt.
    if (b.arenaChallengeTimes == 0) {
        answer.result = S2C_ArenaChallenge::kNoChallengesLeft;
        received->refuse("no challenges left");
        return {reply(answer, "S2C_ArenaChallenge(73) result=-5 (no challenges left)")};
    }
    // A roleId not on the ladder leaves place at the ladder size, which the next test refuses.
    uint32_t place = static_cast<uint32_t>(st.ladder.size());
    for (uint32_t r = 0; r < st.ladder.size(); ++r)
        if (st.ladder[r].info.roleId == roleId) place = r;
    // Only places above the player's own can be chosen. An unranked player's rank is the ladder
    // size, so any rival qualifies.
    if (place >= st.ladder.size() || place >= st.myRank)
        return {refusal(received, "Only players ranked higher can be challenged")};
    // A challenge is used up whether it is won or lost.
    --b.arenaChallengeTimes;
    const uint32_t power = c.playerStatus.abilityData[ABILITY_TYPE_BATTLE_POWER];
    const ArenaRival rival = st.ladder[place];
    // A win needs the player's power plus a roll of 0 to 399 to reach the rival's. With power 5000
    // against place 3 (power 5220), rolls of 220 and above win, which is 180 of the 400.
    const bool won = power + st.random() % 400 >= rival.info.battlePower;
    S2C_SyncPlayerStatus sync;
    addProp(sync, SYNC_PROP_TYPE_arenaChallengeTimes, b.arenaChallengeTimes);
    if (won) {
        // The player takes the rival's place; the rival and those between
        // move one down.
        st.myRank = place;
        // The ladder vector keeps its order; only the rank numbers change, with indices from the
        // new place on shown one lower. Opponents are picked by index below myRank, so the beaten
        // rival is no longer offered.
        for (uint32_t r = 0; r < st.ladder.size(); ++r) st.ladder[r].info.rank = r < st.myRank ? r : r + 1;
        b.honor += kArenaWinHonour;
        addProp(sync, SYNC_PROP_TYPE_honor, b.honor);
    }
    answer.result = S2C_ArenaChallenge::kAccepted;
    answer.text = won ? "5:00" : "10:00";
    received->answer();
    return {reply(sync, "S2C_SyncPlayerStatus(13) arenaChallengeTimes=" + std::to_string(b.arenaChallengeTimes) +
                            (won ? " honor=" + std::to_string(b.honor) : std::string())),
            reply(answer, std::string("S2C_ArenaChallenge(73) result=0 (") + (won ? "won" : "lost") + " against " +
                              rival.info.name + ")")};
}

} // namespace

// Resets the status and then fills it. For example, properties {18,10,10,10} at level 20 give
// power 38, HP 430 and battle power 842. After that, addWornEquipment is applied to the same array
// using the mercenary's inventory slots and the mercenaryEuqip package.
void mercenaryAbilities(const S2C_CharacterData& c, const SMercenaryData& m, SPlayerStatus& status)
{
    const uint32_t level = c.playerFullData.playerBaseData.level;
    const uint32_t* p = m.baseData.property4;
    status = SPlayerStatus();
    uint32_t* a = status.abilityData;
    a[ABILITY_TYPE_POWER] = p[0] + level;
    a[ABILITY_TYPE_AGILITY] = p[1] + level;
    a[ABILITY_TYPE_INTELLIGENCE] = p[2] + level;
    a[ABILITY_TYPE_ENDURANCE] = p[3] + level;
    a[ABILITY_TYPE_ARMOR] = 5 + level;
    a[ABILITY_TYPE_HP_MAX] = 80 + level * 15 + p[3] * 5;
    a[ABILITY_TYPE_MP_MAX] = 40 + level * 8 + p[2] * 3;
    a[ABILITY_TYPE_DAMAGE_MIN] = 2 + level * 2 + p[0] / 2;
    a[ABILITY_TYPE_DAMAGE_MAX] = 4 + level * 4 + p[0];
    a[ABILITY_TYPE_ACCURACY] = level + p[1] / 2;
    a[ABILITY_TYPE_DODGE] = level / 2 + p[1] / 3;
    a[ABILITY_TYPE_CRITICAL] = p[1] / 4;
    a[ABILITY_TYPE_TENACITY] = p[3] / 4;
    a[ABILITY_TYPE_MAGIC_DEF] = level + p[2] / 2;
    a[ABILITY_TYPE_BATTLE_POWER] = 50 + level * 30 + (p[0] + p[1] + p[2] + p[3]) * 4;
    addWornEquipment(c.playerPackage.mercenaryEuqip, m.baseData.inventory, std::size(m.baseData.inventory), a);
}

// Recomputes every mercenary, writes the new values into statusData, and reports only the ability
// types that changed. Mercenaries with no change are left out.
std::vector<S2C_MercenaryAbilityChange> refreshMercenaryAbilities(S2C_CharacterData& c)
{
    std::vector<S2C_MercenaryAbilityChange> out;
    for (SMercenaryData& m : c.mercenaryList.mercenaries) {
        SPlayerStatus fresh;
        mercenaryAbilities(c, m, fresh);
        S2C_MercenaryAbilityChange change;
        change.mercenaryId = m.baseData.id;
        for (uint32_t type = 0; type < ABILITY_TYPE_ABILITY_COUNT; ++type) {
            uint32_t& held = m.statusData.abilityData[type];
            if (held == fresh.abilityData[type]) continue;
            held = fresh.abilityData[type];
            AbilityModify a;
            a.abilityType = type;
            a.value = held;
            change.changes.push_back(a);
        }
        if (!change.changes.empty()) out.push_back(std::move(change));
    }
    return out;
}

// Appends one mercenary for each race whose opening level has been reached, with all properties 10
// except 18 at the race's own index. At level 20 that gives ids 1 and 2, and the first becomes
// active. It also sets honour to 200 and shop ids 1 to 6.
void giveMercenaries(S2C_CharacterData& c)
{
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    for (uint32_t race = 0; race < kMercenaries; ++race) {
        if (b.level < openLevel(race)) continue;
        SMercenaryData m;
        m.baseData.id = race + 1;
        for (uint32_t i = 0; i < 4; ++i) m.baseData.property4[i] = 10 + (i == race ? 8 : 0);
        m.baseData.skillid = firstSkill(race);
        mercenaryAbilities(c, m, m.statusData);
        c.mercenaryList.mercenaries.push_back(m);
    }
    if (!c.mercenaryList.mercenaries.empty()) b.activeMercenary = c.mercenaryList.mercenaries.front().baseData.id;
    b.honor = 200;
    for (int i = 0; i < 6; ++i) b.honorShopItemIds[i] = i + 1;
}

bool handleMercenaryArena(MercenaryArenaState& st, S2C_CharacterData& c, uint64_t id, const std::string& bytes,
                          uint32_t pos, Received* received, std::vector<Reply>* out)
{
    SPlayerBaseData& b = c.playerFullData.playerBaseData;
    // An undecodable body still counts as taken (true), with out emptied and the message dropped.
    auto undecodable = [&](const char* name) {
        received->what = std::string(name) + "(" + std::to_string(id) + ")";
        received->drop("its body does not decode");
        out->clear();
        return true;
    };
    startSession(st, c);
    switch (id) {
    case C2S_SetCurrentMercenary::kMsgId: {
        C2S_SetCurrentMercenary m;
        if (!decodeBody(bytes, pos, m)) return undecodable("C2S_SetCurrentMercenary");
        received->what = "C2S_SetCurrentMercenary(77) mercenary=" + std::to_string(m.mercenaryId);
        if (!mercenaryById(c, m.mercenaryId)) {
            *out = {refusal(received, "No such mercenary")};
            return true;
        }
        b.activeMercenary = m.mercenaryId;
        S2C_SyncPlayerStatus sync;
        addProp(sync, SYNC_PROP_TYPE_activeMercenary, b.activeMercenary);
        received->answer();
        *out = {reply(sync, "S2C_SyncPlayerStatus(13) activeMercenary=" + std::to_string(b.activeMercenary))};
        return true;
    }
    case C2S_MercenaryEnforce::kMsgId: {
        C2S_MercenaryEnforce m;
        if (!decodeBody(bytes, pos, m)) return undecodable("C2S_MercenaryEnforce");
        received->what = "C2S_MercenaryEnforce(86) target=" + std::to_string(m.target) + " option=" + std::to_string(m.option);
        *out = onEnforce(st, c, m, received);
        return true;
    }
    case C2S_MercenaryEnforceOk::kMsgId: {
        C2S_MercenaryEnforceOk m;
        if (!decodeBody(bytes, pos, m)) return undecodable("C2S_MercenaryEnforceOk");
        received->what = "C2S_MercenaryEnforceOk(87) value=" + std::to_string(m.code);
        if (m.code == C2S_MercenaryEnforceOk::kDialogOpened) {
            // A training dialog opened: any roll left from before is dropped.
            st.rolledMercenary = 0;
            S2C_MercenaryEnforce ready;
            ready.code = S2C_MercenaryEnforce::kMayTrainAgain;
            *out = {reply(ready, "S2C_MercenaryEnforce(78) code=999")};
            return true;
        }
        SMercenaryData* merc = mercenaryById(c, m.code);
        // A roll is kept only when the pending one belongs to this mercenary.
        if (!merc || st.rolledMercenary != m.code) {
            *out = {refusal(received, "No training waits to be kept")};
            return true;
        }
        std::copy(st.rolled, st.rolled + 4, merc->baseData.property4);
        // Cleared after use, so the same roll cannot be applied twice.
        st.rolledMercenary = 0;
        S2C_MercenaryUpdateProp4 update;
        update.mercenaryId = m.code;
        std::copy(st.rolled, st.rolled + 4, update.property4);
        S2C_MercenaryAbilityChange abilities;
        abilities.mercenaryId = m.code;
        // All mercenaries are refreshed, but only this one's changes are sent; if none changed, an
        // empty change carrying the id goes out.
        for (S2C_MercenaryAbilityChange& changed : refreshMercenaryAbilities(c))
            if (changed.mercenaryId == m.code) abilities = std::move(changed);
        received->answer();
        *out = {reply(update, "S2C_MercenaryUpdateProp4(79) mercenary=" + std::to_string(m.code)),
                reply(abilities, "S2C_MercenaryAbilityChange(71) mercenary=" + std::to_string(m.code))};
        return true;
    }
    case C2S_MercenarySetSkill::kMsgId: {
        C2S_MercenarySetSkill m;
        if (!decodeBody(bytes, pos, m)) return undecodable("C2S_MercenarySetSkill");
        received->what = "C2S_MercenarySetSkill(112) mercenary=" + std::to_string(m.mercenaryId) +
                         " skill=" + std::to_string(m.skillId);
        SMercenaryData* merc = mercenaryById(c, m.mercenaryId);
        const uint32_t race = merc ? merc->baseData.id - 1 : 0;
        // Unsigned: a skill id below the race's base wraps to a large k and fails the k > 4 test.
        // For example, mercenary 2 (race 1) asking for skill 1103 gives k = 3, which is odd and
        // needs level 15.
        const uint32_t k = m.skillId - (1000 + race * 100);
        if (!merc || k < 1 || k > 4 || k % 2 == 0 || b.level < k * 5) {
            *out = {refusal(received, "The mercenary cannot use this skill")};
            return true;
        }
        merc->baseData.skillid = m.skillId;
        S2C_MercenarySetSkill set;
        set.mercenaryId = m.mercenaryId;
        set.skillId = m.skillId;
        received->answer();
        *out = {reply(set, "S2C_MercenarySetSkill(96) mercenary=" + std::to_string(m.mercenaryId) +
                               " skill=" + std::to_string(m.skillId))};
        return true;
    }
    case C2S_ArenaRefreshRankPlayer::kMsgId: {
        received->what = "C2S_ArenaRefreshRankPlayer(76)";
        S2C_ArenaRankPlayer rank = rankPlayers(st);
        received->answer();
        *out = {reply(rank, "S2C_ArenaRankPlayer(70) " + std::to_string(rank.opponents.size()) + " opponents, rank " +
                                (rank.isRanked() ? std::to_string(rank.myRank + 1) : std::string("none")))};
        return true;
    }
    case C2S_ArenaChallenge::kMsgId: {
        C2S_ArenaChallenge m;
        if (!decodeBody(bytes, pos, m)) return undecodable("C2S_ArenaChallenge");
        received->what = "C2S_ArenaChallenge(78) role=" + std::to_string(m.roleId);
        *out = onChallenge(st, c, m.roleId, received);
        return true;
    }
    case C2S_ArenaBuyChallengeTimes::kMsgId: {
        received->what = "C2S_ArenaBuyChallengeTimes(79)";
        if (b.cristal < kBuyTimesPrice) {
            *out = {refusal(received, "Not enough diamonds")};
            return true;
        }
        b.cristal -= kBuyTimesPrice;
        ++b.arenaChallengeTimes;
        S2C_SyncPlayerStatus sync;
        addProp(sync, SYNC_PROP_TYPE_cristal, b.cristal);
        addProp(sync, SYNC_PROP_TYPE_arenaChallengeTimes, b.arenaChallengeTimes);
        received->answer();
        *out = {reply(sync, "S2C_SyncPlayerStatus(13) cristal=" + std::to_string(b.cristal) +
                                " arenaChallengeTimes=" + std::to_string(b.arenaChallengeTimes))};
        return true;
    }
    case C2S_UseItemByTemplate::kMsgId: {
        C2S_UseItemByTemplate m;
        // Only a firstValue of 3 belongs here; otherwise false leaves the message to another
        // handler. Tab 3 lists every rival, and any other tab only that race.
        if (!decodeBody(bytes, pos, m) || m.firstValue != 3) return false; // another use of the message
        received->what = "C2S_UseItemByTemplate(18) arena ranking tab=" + std::to_string(m.secondValue);
        S2C_ArenaRankList list;
        for (const ArenaRival& r : st.ladder)
            if (m.secondValue == 3 || r.race == m.secondValue) list.players.push_back(r.info);
        received->answer();
        *out = {reply(list, "S2C_ArenaRankList(75) " + std::to_string(list.players.size()) + " players")};
        return true;
    }
    case C2S_HonorShopRequestItemList::kMsgId: {
        received->what = "C2S_HonorShopRequestItemList(106)";
        S2C_HonorShopSyncItemList offer = shopOffer(st, b);
        received->answer();
        *out = {reply(offer, "S2C_HonorShopSyncItemList(92) refresh costs " + std::to_string(offer.items[0].price))};
        return true;
    }
    case C2S_HonorShopRefreshItemList::kMsgId: {
        received->what = "C2S_HonorShopRefreshItemList(107)";
        // The same formula as the header price in shopOffer, so the charged cost matches what was
        // shown.
        const uint32_t cost = 20 + 10 * st.shopRefreshes;
        if (b.cristal < cost) {
            *out = {refusal(received, "Not enough diamonds")};
            return true;
        }
        b.cristal -= cost;
        newShopOffer(st, b);
        ++st.shopRefreshes;
        S2C_SyncPlayerStatus sync;
        addProp(sync, SYNC_PROP_TYPE_cristal, b.cristal);
        S2C_HonorShopSyncItemList offer = shopOffer(st, b);
        received->answer();
        *out = {reply(sync, "S2C_SyncPlayerStatus(13) cristal=" + std::to_string(b.cristal)),
                reply(offer, "S2C_HonorShopSyncItemList(92) refresh costs " + std::to_string(offer.items[0].price))};
        return true;
    }
    case C2S_HonorShopExchange::kMsgId: {
        C2S_HonorShopExchange m;
        if (!decodeBody(bytes, pos, m)) return undecodable("C2S_HonorShopExchange");
        received->what = "C2S_HonorShopExchange(108) slot=" + std::to_string(m.slot);
        // A slot is bought when its id is 0 or negative; it is also refused when honour is short
        // of the slot's price.
        if (m.slot >= 6 || b.honorShopItemIds[m.slot] <= 0 || b.honor < st.shopPrices[m.slot]) {
            *out = {refusal(received, "Cannot be exchanged")};
            return true;
        }
        b.honor -= st.shopPrices[m.slot];
        // Negating the id marks the slot bought; the next refresh assigns a new positive id.
        b.honorShopItemIds[m.slot] = -b.honorShopItemIds[m.slot];
        const uint32_t templateId = st.shopTemplates[m.slot];
        const bool misc = templateId >= tables::sample::kMiscBase;
        ItemPtr item(misc ? static_cast<ItemBase*>(new ItemMisc) : new ItemSupplement);
        // Pre-increment, so the counter always holds the last id handed out.
        item->uniqueId = ++st.nextUniqueId;
        item->templateId = templateId;
        item->stackCount = 1;
        c.playerPackage.warehouse.push_back(item);
        S2C_SyncPlayerStatus sync;
        addProp(sync, SYNC_PROP_TYPE_honor, b.honor);
        ItemModify add;
        add.packageType = PACKAGE_TYPE_WAREHOUSE;
        add.uniqueId = item->uniqueId;
        add.item = item;
        add.source = ITEM_SOURCE_NOT_CARE;
        sync.items.push_back(add);
        S2C_HonorShopExchange done;
        done.slot = m.slot;
        received->answer();
        *out = {reply(sync, "S2C_SyncPlayerStatus(13) honor=" + std::to_string(b.honor) + " item " +
                                std::to_string(templateId) + " added"),
                reply(done, "S2C_HonorShopExchange(93) slot=" + std::to_string(m.slot))};
        return true;
    }
    case C2S_JsonMsg::kMsgId: {
        C2S_JsonMsg m;
        if (!decodeBody(bytes, pos, m)) return false;
        rapidjson::Document doc;
        // The result is read from the document: text refused by parseBounded leaves it not an
        // object, and the next test returns false on it.
        parseBounded(doc, m.json);
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("ptype") || !doc["ptype"].IsString()) return false;
        const std::string ptype = doc["ptype"].GetString();
        // Other ptypes return false, so another handler may answer them.
        if (ptype != "TenTimes_ask" && ptype != "YBFZActivity_List" && ptype != "YBFZActivity_Get") return false;
        received->what = "C2S_JsonMsg(116) " + m.json;
        *out = onJson(st, c, ptype, received);
        return true;
    }
    default:
        return false;
    }
}

} // namespace gameserver
