// Feeds random bodies to every server-to-client message class of the guild;
// arena, honour shop, mall and player view; and mercenary, achievement, group
// fight, news and equipment building families (see ProtocolFuzzSupport.h for
// the round trip). The values the screens compute from the decoded fields
// must also stay in their ranges.
#include <cstddef>
#include <cstdint>

#include "Classes/protocol/ArenaMessages.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "fuzz/ProtocolFuzzSupport.h"

using namespace protocol::game_server;

namespace {

using protofuzz::require;

using ServerMessages = protofuzz::MessageList<
    // guild
    S2C_CreateFaction, S2C_FactionInfoList, S2C_RequestJoinFaction, S2C_FactionDataBase,
    S2C_FactionChangeAnnouncement, S2C_FactionSetJoinCondition, S2C_FactionMemberList, S2C_FactionAppoint,
    S2C_FactionKickOut, S2C_FactionExit, S2C_FactionShopItems, S2C_BuyFactionShopItem, S2C_FactionShopItem,
    S2C_FactionRankList, S2C_FactionBossBattleInfo, S2C_FactionOpenBossTimesLimit, S2C_FactionBossDamageRank,
    S2C_SyncFactionBattleHome, S2C_FactionBattleEventNotify,
    // arena, honour shop, mall and player view
    S2C_ArenaRankPlayer, S2C_ArenaChallenge, S2C_ArenaRankList, S2C_HonorShopSyncItemList, S2C_HonorShopExchange,
    S2C_MallSyncItemList, S2C_MallBuyItem, S2C_ViewPlayer,
    // mercenaries, achievements, group fight, news and equipment building
    S2C_MercenaryAdd, S2C_UpdateMercenaryEquip, S2C_MercenaryAbilityChange, S2C_MercenaryUpdateProp4,
    S2C_MercenarySetSkill, S2C_MercenaryEnforce, S2C_SyncSAchievementItem, S2C_SyncAchievementAward,
    S2C_SyncAchievementCounter, S2C_AchievementNextServerOpenDay, S2C_OpenGroupFight, S2C_RequestGroupTeamer,
    S2C_UpdateNews, S2C_UpdateSelfIntroduce, S2C_RefreshWaitBuildEquip>;

// The computations on decoded fields, run on whatever the server may send.
template <class T>
void checkComputations(const T&) {}

void checkComputations(const S2C_FactionBossBattleInfo& m)
{
    require(m.bossHpPercent() <= 100);
    require(m.contributionRate() < 4096 && m.contributionPoints() <= 0xFFFFF);
}

void checkComputations(const S2C_CreateFaction& m)
{
    require(!m.succeeded() || m.failureTextKey() == nullptr);
}

void checkComputations(const S2C_FactionMemberList& m)
{
    for (std::size_t i : m.displayOrder())
        require(i < m.members.size());
    for (const auto& member : m.members)
        require(member.displayName().size() <= member.name.size());
}

void checkComputations(const S2C_FactionShopItems& m)
{
    require(m.shownCount() <= S2C_FactionShopItems::kShownSlots && m.shownCount() <= m.items.size());
}

void checkComputations(const S2C_MallSyncItemList& m)
{
    uint32_t price = 0;
    for (uint32_t times : {0u, 1u, 0xFFFFFFFFu}) {
        if (m.refreshPrice(times, 0, &price) && m.items.front().itemTemplateId != 1)
            require(price <= m.items.front().price);
    }
    for (const auto& item : m.items) {
        require(MallShownPrice(item) <= item.price);
        require(MallPreviewOf(item).randomProperties <= 4);
    }
}

void checkComputations(const S2C_RequestGroupTeamer& m)
{
    for (const auto& member : m.members)
        (void)member.headPictureIndex();
}

void checkComputations(const S2C_OpenGroupFight& m)
{
    require(m.countdownText().size() >= 8);
}

void checkComputations(const S2C_UpdateNews& m)
{
    require(m.postMonth() < 100 && m.postDay() < 100);
}

// Runs the computations above on each decoded message.
struct Computations {
    template <class T>
    void operator()(const T& m) const { checkComputations(m); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return protofuzz::fuzzMessages<Computations>(ServerMessages{}, data, size);
}
