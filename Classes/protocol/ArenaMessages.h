#pragma once

// Arena (opponents, challenges, ranking), honour shop, mall with its coin
// exchange, and viewing another player. The player's base record and the mall
// entry it holds are in PlayerRecords.h, shared with the character data.
//
// The classes are their field lists. The few functions here are the
// computations the screens make from a message's own fields (the shown rank
// and picture, a mall entry's shown price and preview, the mall refresh
// price); they touch no screen and no player data.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/item/ItemBase.h"
#include "Classes/protocol/PlayerRecords.h"
#include "Classes/protocol/ProtocolBase.h"
#include "Classes/protocol/ProtocolEnums.h"

namespace protocol::game_server {

// --- Records ---------------------------------------------------------------------

// One arena entry.
struct SRankPlayerInfo : Record<SRankPlayerInfo> {
    uint32_t rank = 0; // 0-based
    std::string name;
    uint64_t roleId = 0;
    uint32_t battlePower = 0;
    uint32_t level = 0;
    uint32_t mercenaryBattlePower = 0;
    uint32_t headIndex = 0;           // head picture 0 to 5: race * 2 + sex
    uint32_t mercenaryTemplateId = 0; // the active mercenary's picture; 0 none
    PROTOCOL_FIELDS(rank, name, roleId, battlePower, level, mercenaryBattlePower, headIndex,
                    mercenaryTemplateId)

    static constexpr uint32_t kHeadPictures = 6;

    // The rank as shown, and the key of the arena award table.
    uint32_t shownRank() const { return rank + 1; }
    // The head picture shown: an index without a picture shows picture 0.
    uint32_t shownHeadIndex() const { return headIndex < kHeadPictures ? headIndex : 0; }
};

// One honour-shop entry.
struct SHonorShopItem : Record<SHonorShopItem> {
    int32_t exchangeId = 0;      // above 0 can be exchanged; else already exchanged
    uint32_t itemTemplateId = 0;
    uint32_t extraNumber = 0;    // carried, not read
    uint32_t price = 0;          // in honour points
    PROTOCOL_FIELDS(exchangeId, itemTemplateId, extraNumber, price)

    bool canExchange() const { return exchangeId > 0; }
};

// --- Mall entry computations -------------------------------------------------------

// The price a mall entry shows after its discount (integer arithmetic):
// 1 a tenth, 2 half, 3 eight tenths; any other value the full price.
inline uint32_t MallShownPrice(const SMallItem& item)
{
    switch (item.discount) {
    case 1: return item.price / 10;
    case 2: return item.price / 2;
    case 3: return static_cast<uint32_t>(uint64_t(item.price) * 8 / 10);
    default: return item.price;
    }
}

// The equipment preview of a mall entry: level / 100 stars; the quality
// (level mod 100) 1 to 5 gives 0 to 4 random properties, 6 gives four and a
// special property, any other value four.
struct MallEquipPreview {
    uint32_t stars = 0;
    uint32_t randomProperties = 0;
    bool specialProperty = false;
};

inline MallEquipPreview MallPreviewOf(const SMallItem& item)
{
    MallEquipPreview p;
    p.stars = item.level / 100;
    const uint32_t quality = item.level % 100;
    p.randomProperties = (quality >= 1 && quality <= 5) ? quality - 1 : 4;
    p.specialProperty = quality == 6;
    return p;
}

// --- Arena -----------------------------------------------------------------------------

struct C2S_ArenaRefreshRankPlayer : Message<C2S_ArenaRefreshRankPlayer, 76> {
    PROTOCOL_FIELDS()
};

struct S2C_ArenaRankPlayer : Message<S2C_ArenaRankPlayer, 70> {
    static constexpr uint32_t kNotRanked = 0xFFFFFFFFu; // -1 as a signed number

    std::vector<SRankPlayerInfo> opponents; // in display order
    uint32_t myRank = 0;                    // 0-based, or kNotRanked
    PROTOCOL_FIELDS(opponents, myRank)

    bool isRanked() const { return myRank != kNotRanked; }
};

struct C2S_ArenaChallenge : Message<C2S_ArenaChallenge, 78> {
    uint64_t roleId = 0;
    PROTOCOL_FIELDS(roleId)
};

// Also the server's general code-and-text notice: each receiver acts on its
// own codes only.
struct S2C_ArenaChallenge : Message<S2C_ArenaChallenge, 73> {
    static constexpr int32_t kAccepted = 0;             // arena: text names the next challenge
    static constexpr int32_t kNoChallengesLeft = -5;    // arena: offer to buy more
    static constexpr int32_t kViewedGuildName = 128;    // player view: text is the guild name
    static constexpr int32_t kRandomName = 2014;        // character creation: text is a name
    static constexpr int32_t kActivityTip = 2048;       // root layer: text is the day's tip

    int32_t result = 0;
    std::string text;
    PROTOCOL_FIELDS(result, text)
};

struct C2S_ArenaBuyChallengeTimes : Message<C2S_ArenaBuyChallengeTimes, 79> {
    PROTOCOL_FIELDS()
};

// One tab of the arena ranking (asked for with C2S_UseItemByTemplate 3, tab).
struct S2C_ArenaRankList : Message<S2C_ArenaRankList, 75> {
    std::vector<SRankPlayerInfo> players;
    PROTOCOL_FIELDS(players)
};

// --- Honour shop -----------------------------------------------------------------------

struct C2S_HonorShopRequestItemList : Message<C2S_HonorShopRequestItemList, 106> {
    PROTOCOL_FIELDS()
};

struct C2S_HonorShopRefreshItemList : Message<C2S_HonorShopRefreshItemList, 107> {
    PROTOCOL_FIELDS()
};

// The first element is a header whose price is the next refresh's price; the
// entries follow.
struct S2C_HonorShopSyncItemList : Message<S2C_HonorShopSyncItemList, 92> {
    std::vector<SHonorShopItem> items;
    PROTOCOL_FIELDS(items)
};

struct C2S_HonorShopExchange : Message<C2S_HonorShopExchange, 108> {
    uint32_t slot = 0; // 0-based
    PROTOCOL_FIELDS(slot)
};

struct S2C_HonorShopExchange : Message<S2C_HonorShopExchange, 93> {
    uint32_t slot = 0; // 0 to 5; other values are ignored
    PROTOCOL_FIELDS(slot)
};

// --- Mall and coin exchange ---------------------------------------------------------------

struct C2S_MallRequestItemList : Message<C2S_MallRequestItemList, 89> {
    PROTOCOL_FIELDS()
};

// The first element is a header with the refresh price rule; the offer
// follows.
struct S2C_MallSyncItemList : Message<S2C_MallSyncItemList, 80> {
    std::vector<SMallItem> items;
    PROTOCOL_FIELDS(items)

    // The price of the next refresh by the header's rule: template id 1 is a
    // fixed price of `count`; otherwise the smaller of `price` and `count`
    // times the refreshes used (one more at VIP level 0). Computed in 64
    // bits, so a large count cannot wrap round to a small price.
    static uint32_t RefreshPrice(const SMallItem& header, uint32_t mallRefreshTimes, uint32_t vipLevel)
    {
        if (header.itemTemplateId == 1)
            return header.count;
        const uint64_t times = uint64_t(mallRefreshTimes) + (vipLevel == 0 ? 1 : 0);
        return static_cast<uint32_t>(std::min<uint64_t>(header.price, uint64_t(header.count) * times));
    }
    // The same from this list's header; false when the list has none.
    bool refreshPrice(uint32_t mallRefreshTimes, uint32_t vipLevel, uint32_t* price) const
    {
        if (items.empty())
            return false;
        *price = RefreshPrice(items.front(), mallRefreshTimes, vipLevel);
        return true;
    }
};

struct C2S_MallRefreshItemList : Message<C2S_MallRefreshItemList, 90> {
    PROTOCOL_FIELDS()
};

struct C2S_MallBuyItem : Message<C2S_MallBuyItem, 91> {
    uint32_t slot = 0; // 0-based
    PROTOCOL_FIELDS(slot)
};

struct C2S_MallBuyItemAll : Message<C2S_MallBuyItemAll, 92> {
    PROTOCOL_FIELDS()
};

struct S2C_MallBuyItem : Message<S2C_MallBuyItem, 81> {
    uint32_t slot = 0; // 0 to 5; other values are ignored
    PROTOCOL_FIELDS(slot)
};

struct C2S_MallBuyCoin : Message<C2S_MallBuyCoin, 94> {
    PROTOCOL_FIELDS()
};

struct C2S_MallBuyCoinAll : Message<C2S_MallBuyCoinAll, 95> {
    PROTOCOL_FIELDS()
};

// --- Viewing a player ------------------------------------------------------------------------

struct C2S_ViewPlayer : Message<C2S_ViewPlayer, 111> {
    uint64_t roleId = 0;
    PROTOCOL_FIELDS(roleId)
};

struct S2C_ViewPlayer : Message<S2C_ViewPlayer, 94> {
    SPlayerBaseData baseData;
    SPlayerStatus status;
    std::vector<ItemPtr> equipment; // each shown in the slot of its equipment type
    PROTOCOL_FIELDS(baseData, status, equipment)
};

} // namespace protocol::game_server
