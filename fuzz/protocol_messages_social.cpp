// Feeds random bodies to every server-to-client message class of the guild;
// arena, honour shop, mall and player view; and mercenary, achievement, group
// fight, news and equipment building families. The first input byte picks
// the class (modulo the number of classes), the rest is the body.
//
// Every decode must stay inside the body. A body that decodes must pack into
// bytes that decode again and pack to the same bytes, and the values the
// screens compute from the fields must stay in their ranges.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Classes/protocol/ArenaMessages.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/protocol/MercenaryMessages.h"

using namespace protocol::game_server;

namespace {

template <class... Ts>
struct MessageList {};

using ServerMessages = MessageList<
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

void require(bool condition)
{
    if (!condition)
        std::abort();
}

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

// Packs the message and returns its body (the bytes after the id).
template <class T>
std::vector<char> bodyOf(T& msg, mp_packer* packer)
{
    msg.Pack(packer);
    const char* data = nullptr;
    uint32_t len = 0;
    mp_get_buffer(packer, &data, &len);
    uint32_t pos = 0;
    uint64_t id = 0;
    require(mp_unpack_uint64(data, len, &pos, &id) == 0 && id == T::kMsgId);
    return std::vector<char>(data + pos, data + len);
}

template <class T>
void fuzzOne(const uint8_t* body, size_t size)
{
    // An exactly sized copy, so any read past the end is caught.
    char* copy = static_cast<char*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(copy, body, size);
    T first;
    unsigned long pos = 0;
    int rc = first.Unpack(copy, size, &pos);
    require(pos <= size);
    std::free(copy);
    if (rc != 0)
        return;
    checkComputations(first);

    mp_packer* packer = mp_init();
    std::vector<char> once = bodyOf(first, packer);
    // One spare byte keeps the pointer valid for a body of no bytes.
    std::vector<char> spare(once);
    spare.push_back(0);
    T second;
    unsigned long pos2 = 0;
    require(second.Unpack(spare.data(), once.size(), &pos2) == 0 && pos2 == once.size());
    require(bodyOf(second, packer) == once);
    mp_free(&packer);
}

template <class... Ts>
void dispatch(MessageList<Ts...>, unsigned index, const uint8_t* body, size_t size)
{
    using Fn = void (*)(const uint8_t*, size_t);
    static const Fn table[] = {&fuzzOne<Ts>...};
    table[index % sizeof...(Ts)](body, size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0xFFFFFF)
        return 0;
    dispatch(ServerMessages{}, data[0], data + 1, size - 1);
    return 0;
}
