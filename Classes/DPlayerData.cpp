/*
 * Implements the player data singleton: a process-wide block with non-zero defaults, accessors
 * over the server's base data, and the worn equipment slots with the mercenary equipment list,
 * both searched linearly by unique id. VIP level, next threshold and gift state are derived from
 * the VIP template rows and the total charge; gift claims are bits of m_vipGiftState. ItemWrapper
 * finds an item by looking in the item manager first, then in the worn items, then in the
 * mercenary equipment.
 */
#include "Classes/DPlayerData.h"

#include "Classes/TemplateData/TemplateVIPSet.h"
#include "Classes/gdefine.h"
#include "Classes/item/ItemManager.h"

using protocol::game_server::ItemPtr;

const unsigned int DPlayerData::kMercenarySlotTypes[kMercenarySlotCount] = {0, 1, 3, 4};

namespace {

gdefine<DPlayerData> g_player;

// Bit n-1 of a mask; positions of 32 and above (n = 0 wraps there too)
// count as clear.
bool giftBit(uint32_t mask, unsigned int n)
{
    // n = 0 wraps to the largest unsigned value and fails the range test. For n = 3 the function
    // tests bit 2, i.e. mask & 0b100.
    const unsigned int position = n - 1;
    return position < 32 && ((mask >> position) & 1u) != 0;
}

} // namespace

DPlayerData::DPlayerData()
{
    // The block is zero-filled before construction; these are the values
    // that differ from zero.
    m_playMusic = true;
    m_skillNameVisible = true;
    bfenmax = 10;
    bfenffhp = 2;
    bfenffdam = 2;
    bfencost = 50;
    bfplimit = 30;
    bfsignpower = 2000;
    buildEquipCost0 = 500;
    buildEquipCost1 = 1500;
    buildEquipCost2 = 5000;
    refreshEquip = 20;
    CristalScaling = 2.5f;
    m_bNewsCheck = true;
    m_sqExp = {1, 1, 3, 5, 10, 20, 999};
    sqeat = 100000;
    sqinherit = 10000;
    m_sq2Exp = {1, 1, 3, 5, 10, 20, 999};
    sq2eat = 100000;
    sq2inherit = 10000;
    sqrhsw = 2000;
    sqrhmoney = 100000;
    bVipRemark = true;
}

DPlayerData* DPlayerData::GetInstance()
{
    return g_player.get();
}

int DPlayerData::GetActiveMercenaryIndex()
{
    const DPlayerData* p = GetInstance();
    const unsigned int active = p->base().activeMercenary;
    // An active id of 0 returns index 0. An id that is not in the list returns -1.
    if (active == 0) return 0;
    const std::vector<protocol::game_server::SMercenaryData>& list = p->m_PlayerData.mercenaryList.mercenaries;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].baseData.id == active) return static_cast<int>(i);
    return -1;
}

unsigned DPlayerData::GetactiveMercenaryRaceType()
{
    const int index = GetActiveMercenaryIndex();
    // -1 (not found) is mapped to 0, the same value as the first list entry.
    return index < 0 ? 0 : static_cast<unsigned>(index);
}

uint64_t DPlayerData::GetLocalPlayerid() const { return base().roleId; }
unsigned int DPlayerData::GetLevel() const { return base().level; }
unsigned int DPlayerData::GetGold() const { return base().money; }
unsigned int DPlayerData::GetCristal() const { return base().cristal; }
bool DPlayerData::CheckHaveGold(unsigned int n) const { return base().money >= n; }
bool DPlayerData::CheckHaveCristal(unsigned int n) const { return base().cristal >= n; }

// --- Worn items -----------------------------------------------------------------------

ItemPtr DPlayerData::GetEquipmentData(unsigned int type) const
{
    // The type is used directly as the slot index. An item whose unique id is 0 counts as an empty
    // slot.
    if (type >= kSlotCount) return ItemPtr();
    const ItemPtr& item = m_equipments[type];
    if (!item || item->uniqueId == 0) return ItemPtr();
    return item;
}

ItemPtr DPlayerData::GetEquipment(uint64_t uniqueId) const
{
    for (const ItemPtr& item : m_equipments)
        if (item && item->uniqueId == uniqueId) return item;
    return ItemPtr();
}

bool DPlayerData::SetEquipmnetData(const ItemPtr& item, unsigned int type)
{
    if (type >= kSlotCount) return false;
    // A null item empties the slot; nothing checks whether the same item already sits in another
    // slot.
    m_equipments[type] = item;
    return true;
}

bool DPlayerData::ClearEquipmnetData(unsigned int type, ItemPtr& item)
{
    if (type >= kSlotCount) return false;
    // The caller receives the old content, which may be null, before the slot is cleared.
    item = m_equipments[type];
    m_equipments[type].reset();
    return true;
}

unsigned int DPlayerData::ClearEquipmnetDataId(uint64_t uniqueId, ItemPtr& item)
{
    // Only the first matching slot is cleared. kSlotCount means no match, and in that case item is
    // left untouched.
    for (unsigned int slot = 0; slot < kSlotCount; ++slot) {
        if (m_equipments[slot] && m_equipments[slot]->uniqueId == uniqueId) {
            ClearEquipmnetData(slot, item);
            return slot;
        }
    }
    return kSlotCount;
}

ItemPtr DPlayerData::UpdateEquipItem(const ItemPtr& item, unsigned int& type)
{
    // The slot is found by the new item's unique id. On a match the old item is returned and type
    // is set; otherwise null is returned and type is left unchanged.
    if (!item) return ItemPtr();
    for (unsigned int slot = 0; slot < kSlotCount; ++slot) {
        if (m_equipments[slot] && m_equipments[slot]->uniqueId == item->uniqueId) {
            ItemPtr old = m_equipments[slot];
            m_equipments[slot] = item;
            type = slot;
            return old;
        }
    }
    return ItemPtr();
}

// The flag is ignored and the type is returned as the slot.
unsigned int DPlayerData::GetSlotByEquipType(unsigned int type, bool) const
{
    return type;
}

// --- Mercenary equipment --------------------------------------------------------------

ItemPtr DPlayerData::GetMercenaryEquipment(uint64_t uniqueId) const
{
    for (const ItemPtr& item : m_PlayerData.playerPackage.mercenaryEuqip)
        if (item && item->uniqueId == uniqueId) return item;
    return ItemPtr();
}

ItemPtr DPlayerData::UpdateMercenaryItem(const ItemPtr& item)
{
    if (!item) return ItemPtr();
    for (ItemPtr& entry : m_PlayerData.playerPackage.mercenaryEuqip) {
        if (entry && entry->uniqueId == item->uniqueId) {
            ItemPtr old = entry;
            entry = item;
            return old;
        }
    }
    return ItemPtr();
}

bool DPlayerData::AddItemFromMercenary(const ItemPtr& item)
{
    // A null item or a duplicate unique id is refused.
    if (!item || GetMercenaryEquipment(item->uniqueId)) return false;
    m_PlayerData.playerPackage.mercenaryEuqip.push_back(item);
    return true;
}

bool DPlayerData::RemoveItemFromMercenary(uint64_t uniqueId)
{
    auto& list = m_PlayerData.playerPackage.mercenaryEuqip;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it && (*it)->uniqueId == uniqueId) {
            // The loop returns right after erase, which invalidates the iterator; only the first
            // match is removed.
            list.erase(it);
            return true;
        }
    }
    return false;
}

unsigned int DPlayerData::getMercIDbyEquipID(uint64_t uniqueId) const
{
    // 0 is returned both for id 0 and when no mercenary wears the item.
    if (uniqueId == 0) return 0;
    for (const auto& merc : m_PlayerData.mercenaryList.mercenaries)
        for (uint64_t worn : merc.baseData.inventory)
            if (worn == uniqueId) return merc.baseData.id;
    return 0;
}

// --- VIP ------------------------------------------------------------------------------

unsigned int DPlayerData::getVipLevelByCharge(unsigned int charge) const
{
    // The first present row whose diamond threshold is above the charge gives level lv − 1;
    // missing rows are skipped, and a charge at or above every threshold gives the last row's lv.
    // With thresholds 100 (lv 1) and 500 (lv 2), a charge of 300 gives 1 and a charge of 50 gives
    // 0.
    unsigned int level = 0;
    for (unsigned int i = 1; i <= kTopVipLevel; ++i) {
        const VIPSet* row = TemplateVIPSet::GetVIPSet(i);
        if (!row) continue;
        if (charge < row->diamond) return row->lv == 0 ? 0 : row->lv - 1;
        level = row->lv;
    }
    return level;
}

// Same walk as getVipLevelByCharge, but it also records the threshold reached (current) and the
// next one (next). With thresholds 100 and 500 and a charge of 300: current 100, next 500,
// progress 200.
unsigned int DPlayerData::getCurrentVipLevel(unsigned int& current, unsigned int& next, unsigned int& progress) const
{
    current = 0;
    next = 0;
    const unsigned int charge = base().totalCharge;
    unsigned int level = 0;
    for (unsigned int i = 1; i <= kTopVipLevel; ++i) {
        const VIPSet* row = TemplateVIPSet::GetVIPSet(i);
        if (!row) continue;
        if (charge < row->diamond) {
            next = row->diamond;
            level = row->lv == 0 ? 0 : row->lv - 1;
            break;
        }
        current = row->diamond;
        level = row->lv;
    }
    // At the top level there is no next threshold, so next and progress are both set to 1.
    if (level == kTopVipLevel) {
        next = 1;
        progress = 1;
    } else {
        progress = charge - current;
    }
    return level;
}

unsigned int DPlayerData::getCurrentVipLevel() const
{
    unsigned int current, next, progress;
    return getCurrentVipLevel(current, next, progress);
}

bool DPlayerData::isVipGiftStateGetd(unsigned int n) const
{
    // Only n from 1 to 32 can be claimed.
    return n != 0 && n <= 32 && giftBit(m_vipGiftState, n);
}

bool DPlayerData::isVipGiftStateAllGetd() const
{
    // Only the levels reached by the charge are checked; at level 0 the loop is empty and the
    // answer is true.
    const unsigned int level = getVipLevelByCharge(base().totalCharge);
    for (unsigned int n = 1; n <= level; ++n)
        if (!giftBit(m_vipGiftState, n)) return false;
    return true;
}

unsigned int DPlayerData::getVipGiftCurrState() const
{
    // Returns the lowest reached level whose gift is unclaimed, or 0 when there is none.
    const unsigned int level = getVipLevelByCharge(base().totalCharge);
    for (unsigned int n = 1; n <= level; ++n)
        if (!giftBit(m_vipGiftState, n)) return n;
    return 0;
}

bool DPlayerData::isCanGetVipGift(unsigned int n) const
{
    // n = 0 passes the level check, and giftBit counts it clear, so it yields true.
    if (getVipLevelByCharge(base().totalCharge) < n) return false;
    return !giftBit(m_vipGiftState, n);
}

void DPlayerData::CacQuickFightTip()
{
    m_quickFightTip = false;
    // The row is looked up by the current level; when no row is found, the tip stays off.
    const VIPSet* row = TemplateVIPSet::GetVIPSet(getCurrentVipLevel());
    if (!row) return;
    // The tip needs both quick fights left under the VIP row's limit and enough cristal for
    // m_quickBattleCost.
    m_quickFightTip = base().quickFightTimes < row->quickBattle && base().cristal >= m_quickBattleCost;
}

// --- Item lookup ----------------------------------------------------------------------

ItemPtr ItemWrapper::GetItem(uint64_t uniqueId) const
{
    // The first place that has the id wins: the item manager, then worn items, then mercenary
    // equipment; null when none has it.
    if (ItemPtr stored = ItemManager::GetInstance()->GetItem(uniqueId)) return stored;
    DPlayerData* player = DPlayerData::GetInstance();
    if (ItemPtr worn = player->GetEquipment(uniqueId)) return worn;
    return player->GetMercenaryEquipment(uniqueId);
}
