// The main scene's data-sync hub: the server's small notices about the
// character (status sync, skills, mercenaries, guild, news, introduction,
// achievements, store receipts) written into the player data and handed on
// as SyncCallback notices. Every handler leaves its message unhandled, so
// the HUD and the scripts see it too.
#include "Classes/scene/main/SceneMain.h"

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/battle/BattelStatistics.h"
#include "Classes/scene/social/LayerPet.h"
#include "Classes/scene/main/SyncFunctors.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "Classes/utility/TextFormat.h"
#include "engine/platform/CCCommon.h"
#include "proj.linux/PlatformBridge.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// An item change names its package and source as numbers; one outside the
// kinds the client knows is refused before it is taken as a kind.
bool itemModifyNamesKnownKinds(const pgs::ItemModify& m)
{
    // Both fields are unsigned, so only the upper bounds are checked. The package bound is
    // exclusive and the source bound inclusive: with PACKAGE_TYPE_MAX_PACKAGE equal to 4, package
    // 3 passes and package 4 fails.
    if (m.packageType < static_cast<uint32_t>(pgs::PACKAGE_TYPE_MAX_PACKAGE) &&
        m.source <= static_cast<uint32_t>(pgs::ITEM_SOURCE_USE_FEEDBACK))
        return true;
    CCLog("SceneMain: the change of item %llu names package %u (0 to %d) and source %u (0 to %d); ignored",
          static_cast<unsigned long long>(m.uniqueId), m.packageType, pgs::PACKAGE_TYPE_MAX_PACKAGE - 1, m.source,
          pgs::ITEM_SOURCE_USE_FEEDBACK);
    return false;
}

// The u32 field a property type writes (exp, the one u64 field, apart);
// null for the types that have none.
uint32_t* propField(pgs::SPlayerBaseData& b, int type)
{
    // Each case maps a property type to its member of the base data. Any type not listed returns
    // null, which makes OnPropUpdate ignore the change.
    switch (type) {
    case pgs::SYNC_PROP_TYPE_level: return &b.level;
    case pgs::SYNC_PROP_TYPE_sceneId: return &b.sceneId;
    case pgs::SYNC_PROP_TYPE_cristal: return &b.cristal;
    case pgs::SYNC_PROP_TYPE_money: return &b.money;
    case pgs::SYNC_PROP_TYPE_mapLine: return &b.mapLine;
    case pgs::SYNC_PROP_TYPE_lastOlDay: return &b.lastOlDay;
    case pgs::SYNC_PROP_TYPE_packageCapacity: return &b.packageCapacity;
    case pgs::SYNC_PROP_TYPE_remakeValue: return &b.remakeValue;
    case pgs::SYNC_PROP_TYPE_gemExp: return &b.gemExp;
    case pgs::SYNC_PROP_TYPE_battleSet: return &b.battleSet;
    case pgs::SYNC_PROP_TYPE_totalCharge: return &b.totalCharge;
    case pgs::SYNC_PROP_TYPE_quickFightTimes: return &b.quickFightTimes;
    case pgs::SYNC_PROP_TYPE_activeMercenary: return &b.activeMercenary;
    case pgs::SYNC_PROP_TYPE_arenaChallengeTimes: return &b.arenaChallengeTimes;
    case pgs::SYNC_PROP_TYPE_honor: return &b.honor;
    case pgs::SYNC_PROP_TYPE_remakeRefreshTimes: return &b.remakeRefreshTimes;
    case pgs::SYNC_PROP_TYPE_mallBuyCoinTimes: return &b.mallBuyCoinTimes;
    case pgs::SYNC_PROP_TYPE_bossChallengeTimes: return &b.bossChallengeTimes;
    case pgs::SYNC_PROP_TYPE_mallRefreshTimes: return &b.mallRefreshTimes;
    case pgs::SYNC_PROP_TYPE_mCardLimitDay: return &b.mCardLimitDay;
    case pgs::SYNC_PROP_TYPE_mCardGet: return &b.mCardGet;
    default: return nullptr;
    }
}

// The first mercenary of the list with that id, or null.
pgs::SMercenaryData* findMercenary(unsigned int id)
{
    // A linear scan over the player's mercenary list. Each caller uses the returned pointer at
    // once and does not keep it.
    for (pgs::SMercenaryData& m : DPlayerData::GetInstance()->m_PlayerData.mercenaryList.mercenaries)
        if (m.baseData.id == id) return &m;
    return nullptr;
}

// Clears the sync flags when the status message is done, whichever way it
// leaves (a notice may throw).
struct SyncFlagsScope {
    // The constructor sets the flags and the destructor sets 0, so the flags are cleared even when
    // a notice throws out of the block.
    explicit SyncFlagsScope(void (*set)(unsigned int), unsigned int flags) : set(set) { set(flags); }
    ~SyncFlagsScope() { set(0); }
    // A plain function pointer; &SceneMain::setSyncFlags converts to it, so setSyncFlags must be a
    // static member.
    void (*set)(unsigned int);
};

} // namespace

// Each server message id maps to one handler. The JSON notice handlers are bound last, after
// message 99, which carries them.
void SceneMain::regDataSyncHandlers(MsgDispatcher* d)
{
    d->RegMsgDelegate(65, this, msgdispatch_selector(SceneMain::OnSyncSetSkillMsg));
    d->RegMsgDelegate(71, this, msgdispatch_selector(SceneMain::OnSyncMercenaryAbilityChange));
    d->RegMsgDelegate(72, this, msgdispatch_selector(SceneMain::OnSyncMercenaryAdd));
    d->RegMsgDelegate(77, this, msgdispatch_selector(SceneMain::OnSyncUpdateMercenaryEquip));
    d->RegMsgDelegate(79, this, msgdispatch_selector(SceneMain::OnSyncMercenaryUpdateProp4));
    d->RegMsgDelegate(96, this, msgdispatch_selector(SceneMain::OnSyncMercenarySetSkill));
    d->RegMsgDelegate(50, this, msgdispatch_selector(SceneMain::OnRecvMsgFactionAppoint));
    d->RegMsgDelegate(59, this, msgdispatch_selector(SceneMain::OnRecvMsgAnswerStatistics));
    d->RegMsgDelegate(39, this, msgdispatch_selector(SceneMain::OnRecvMsgNewsUpdate));
    d->RegMsgDelegate(83, this, msgdispatch_selector(SceneMain::OnUpdateSelfIntroduce));
    d->RegMsgDelegate(86, this, msgdispatch_selector(SceneMain::OnRecvMsgSyncAchievementCounter));
    d->RegMsgDelegate(87, this, msgdispatch_selector(SceneMain::OnRecvMsgSyncAchievementFlag));
    d->RegMsgDelegate(88, this, msgdispatch_selector(SceneMain::OnRecvMsgSyncAchievementAward));
    d->RegMsgDelegate(89, this, msgdispatch_selector(SceneMain::OnRecvMsgAchievementNextServerOpenDay));
    d->RegMsgDelegate(9, this, msgdispatch_selector(SceneMain::OnRecvVerifyIOSReceipt));
    d->RegMsgDelegate(99, this, msgdispatch_selector(SceneMain::OnRecvMsgJsonMsg));
    RegJsonMsgHander();
}

// ---- Status sync --------------------------------------------------------------------

void SceneMain::OnSyncPlayerStatus(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_SyncPlayerStatus status;
    msg.GetMsg(status);
    {
        // The flags hold during the item, property and ability updates and the completion notice.
        // They are back to 0 before updateFloatInfo runs.
        SyncFlagsScope flags(&SceneMain::setSyncFlags, status.syncFlags);
        // Removals first, so a message that takes an item out and puts one
        // with the same id back ends with the new one stored.
        for (const pgs::ItemModify& m : status.items)
            if (!m.item && itemModifyNamesKnownKinds(m))
                OnItemUpdate(static_cast<pgs::PACKAGE_TYPE>(m.packageType), m.uniqueId, m.item,
                             static_cast<pgs::ITEM_SOURCE>(m.source));
        for (const pgs::ItemModify& m : status.items)
            if (m.item && itemModifyNamesKnownKinds(m))
                OnItemUpdate(static_cast<pgs::PACKAGE_TYPE>(m.packageType), m.uniqueId, m.item,
                             static_cast<pgs::ITEM_SOURCE>(m.source));
        // Properties follow items, and abilities follow properties. Each change sends its own
        // notice before the completion notice goes out.
        for (const pgs::PropModify& p : status.props) OnPropUpdate(static_cast<int>(p.propType), p.value);
        for (const pgs::AbilityModify& a : status.abilities) OnAbilityUpdate(static_cast<int>(a.abilityType), a.value);
        // Relation changes are only counted.
        SyncCompleteFunctor done(static_cast<unsigned int>(status.props.size()),
                                 static_cast<unsigned int>(status.items.size()),
                                 static_cast<unsigned int>(status.relations.size()),
                                 static_cast<unsigned int>(status.abilities.size()));
        // The completion traversal starts from the parent when the scene has one, otherwise from
        // the scene itself.
        TraverseAll(getParent() ? getParent() : this, done);
    }
    updateFloatInfo();
}

// Stores the new value in the base data and sends every SyncCallback the old and new values. A
// type that is neither exp nor known to propField changes nothing and sends nothing.
void SceneMain::OnPropUpdate(int type, long long value)
{
    pgs::SPlayerBaseData& b = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData;
    long long oldValue = 0;
    if (type == pgs::SYNC_PROP_TYPE_exp) {
        // exp is the only 64-bit property, so it is handled here rather than through propField.
        oldValue = static_cast<long long>(b.exp);
        b.exp = static_cast<uint64_t>(value);
    } else if (uint32_t* field = propField(b, type)) {
        oldValue = *field;
        *field = static_cast<uint32_t>(value);
        // value is read back from the field, so the notice carries what was actually stored after
        // the 32-bit cast: 4294967297 is stored and reported as 1.
        value = *field;
    } else {
        return;
    }
    PropUpdateFunctor notice(static_cast<pgs::SYNC_PROP_TYPE>(type), oldValue, value);
    SyncCallback::TraverseAllSync(notice);
}

void SceneMain::OnAbilityUpdate(int type, unsigned int value)
{
    // A type outside the range is dropped silently, before it can index abilityData.
    if (type < 0 || type >= pgs::ABILITY_TYPE_ABILITY_COUNT) return;
    uint32_t& slot = DPlayerData::GetInstance()->m_PlayerData.playerStatus.abilityData[type];
    const unsigned int oldValue = slot;
    slot = value;
    AbilityUpdateFunctor notice(static_cast<pgs::ABILITY_TYPE>(type), oldValue, value);
    SyncCallback::TraverseAllSync(notice);
}

// ---- Skills and mercenaries ---------------------------------------------------------

void SceneMain::OnSyncSetSkillMsg(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_SetSkill m;
    msg.GetMsg(m);
    // skillSet has 4 slots, and the server's list is cut to fit them.
    uint32_t (&skills)[4] = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.skillSet;
    const size_t count = std::min(m.skillIds.size(), sizeof skills / sizeof skills[0]);
    if (m.skillIds.size() > count)
        CCLog("SceneMain: the server set %zu skills; the skill set keeps the first %zu", m.skillIds.size(), count);
    // Slots past the end of the list keep their old ids: a list of 2 rewrites only slots 0 and 1.
    for (size_t i = 0; i < count; ++i) skills[i] = m.skillIds[i];
}

void SceneMain::OnSyncMercenarySetSkill(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_MercenarySetSkill m;
    msg.GetMsg(m);
    // An unknown mercenary id is ignored without a log.
    if (pgs::SMercenaryData* merc = findMercenary(m.mercenaryId)) merc->baseData.skillid = m.skillId;
}

void SceneMain::OnSyncMercenaryUpdateProp4(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_MercenaryUpdateProp4 m;
    msg.GetMsg(m);
    pgs::SMercenaryData* merc = findMercenary(m.mercenaryId);
    if (!merc) return;
    // An unknown mercenary leaves this handler early; otherwise all four values replace the old
    // ones.
    for (int i = 0; i < 4; ++i) merc->baseData.property4[i] = m.property4[i];
}

void SceneMain::OnSyncUpdateMercenaryEquip(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_UpdateMercenaryEquip m;
    msg.GetMsg(m);
    pgs::SMercenaryData* merc = findMercenary(m.mercenaryId);
    if (!merc) return;
    // hasValidSlot guards the inventory index; the log gives the range as slots 0 to 3.
    if (!m.hasValidSlot()) {
        CCLog("SceneMain: mercenary %u equipment slot %u does not exist (0 to 3); ignored", m.mercenaryId, m.slot);
        return;
    }
    merc->baseData.inventory[m.slot] = m.itemUniqueId;
    // Only the pet screen is refreshed, and only when the current layer is a LayerPet.
    if (m_curState == MSS_PET) {
        if (LayerPet* pet = dynamic_cast<LayerPet*>(m_curLayer)) pet->UpdateEquip(false);
    }
}

void SceneMain::OnSyncMercenaryAbilityChange(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_MercenaryAbilityChange m;
    msg.GetMsg(m);
    if (pgs::SMercenaryData* merc = findMercenary(m.mercenaryId)) {
        for (const pgs::AbilityModify& a : m.changes) {
            // Each change is checked on its own, so an unknown ability skips only itself and the
            // rest still apply.
            if (a.abilityType >= static_cast<uint32_t>(pgs::ABILITY_TYPE_ABILITY_COUNT)) {
                CCLog("SceneMain: mercenary %u ability %u does not exist (0 to %d); ignored", m.mercenaryId,
                      a.abilityType, pgs::ABILITY_TYPE_ABILITY_COUNT - 1);
                continue;
            }
            uint32_t& slot = merc->statusData.abilityData[a.abilityType];
            // The root layer receives the old value before the slot is overwritten, and only while
            // the pet screen is up.
            if (m_curState == MSS_PET && m_layerRoot)
                m_layerRoot->OnAbilityUpdate(static_cast<pgs::ABILITY_TYPE>(a.abilityType), slot, a.value);
            slot = a.value;
        }
    }
    // The detail refresh runs on the pet screen even when the mercenary was not found.
    if (m_curState == MSS_PET) {
        if (LayerPet* pet = dynamic_cast<LayerPet*>(m_curLayer)) pet->UpdateDetail();
    }
}

void SceneMain::OnSyncMercenaryAdd(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_MercenaryAdd m;
    msg.GetMsg(m);
    auto& list = DPlayerData::GetInstance()->m_PlayerData.mercenaryList.mercenaries;
    // New mercenaries are appended as given, with no check for ids already listed. If an id
    // repeats, findMercenary returns the earlier entry.
    list.insert(list.end(), m.mercenaries.mercenaries.begin(), m.mercenaries.mercenaries.end());
}

// ---- Guild --------------------------------------------------------------------------

void SceneMain::OnRecvMsgFactionAppoint(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_FactionAppoint m;
    msg.GetMsg(m);
    DPlayerData* p = DPlayerData::GetInstance();
    // The post is stored only when it names the local player; other players' appointments are
    // ignored here.
    if (m.roleId == p->GetLocalPlayerid()) p->m_PlayerData.factionCareer = m.post;
}

// ---- Statistics, news, introduction, achievements, receipts -------------------------

void SceneMain::OnRecvMsgAnswerStatistics(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_AnswerStatistics m;
    msg.GetMsg(m);
    ShowBattelStatistics(m_curLayer, m.statistics);
}

void SceneMain::OnRecvMsgNewsUpdate(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_UpdateNews m;
    msg.GetMsg(m);
    DPlayerData* p = DPlayerData::GetInstance();
    const int kept = p->GetNewsId();
    // showing works out, from the check flag and the kept id, whether to show this news and what
    // to keep. Both results are written back, and the id only when it changed.
    const pgs::S2C_UpdateNews::Showing show = m.showing(p->m_bNewsCheck, static_cast<uint32_t>(kept));
    p->m_bNewsCheck = show.newsCheck;
    if (static_cast<uint32_t>(kept) != show.keptId) p->SetNewsId(static_cast<int>(show.keptId));
    if (!show.show) return;
    // The post date is formatted from the string table with year, month and day and placed before
    // the news text. The box has only OK and no callbacks.
    std::string text = safeFormat(StringTableText("SD_NewsPostDate"), {m.postYear(), m.postMonth(), m.postDay()});
    text += m.text;
    ShowMessage(StringTableText("SD_NEWS_TITLE"), text.c_str(), nullptr, static_cast<SEL_CallFunc>(nullptr), MBT_OK,
                static_cast<SEL_CallFunc>(nullptr));
}

void SceneMain::OnUpdateSelfIntroduce(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_UpdateSelfIntroduce m;
    msg.GetMsg(m);
    DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.selfIntroduce = m.text;
}

void SceneMain::OnRecvMsgAchievementNextServerOpenDay(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_AchievementNextServerOpenDay m;
    msg.GetMsg(m);
    setNextServerOpenDay(m.day);
}

void SceneMain::OnRecvVerifyIOSReceipt(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_VerifyIOSReceipt m;
    msg.GetMsg(m);
    // The receipt answer ends the store transaction named by the id the server returns.
    endTransaction(m.transactionId.c_str());
}
