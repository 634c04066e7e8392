#pragma once

// The client's record of the logged-in character: a copy of the character
// data the server sent at login, the ten worn items, the better-equipment
// marks, the VIP level and VIP-gift state derived from the total charge, and
// values that the interface, the scripts and the server's configuration
// messages read and write. Main thread only.
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "Classes/item/ItemBase.h"
#include "Classes/protocol/AccountMessages.h"

class ItemWrapper {
public:
    virtual ~ItemWrapper() = default;
    // The item with that unique id: from the item store's equipment, then
    // the worn items, then the mercenaries' equipment; empty when none.
    protocol::game_server::ItemPtr GetItem(uint64_t uniqueId) const;
};

class DPlayerData : public ItemWrapper {
public:
    using ItemPtr = protocol::game_server::ItemPtr;
    static constexpr unsigned int kSlotCount = 10;
    static constexpr unsigned int kMercenarySlotCount = 4;
    // The equipment type each mercenary slot holds.
    static const unsigned int kMercenarySlotTypes[kMercenarySlotCount];

    DPlayerData();

    static DPlayerData* GetInstance();
    // activeMercenary - 1, or 0 when no mercenary is active.
    static unsigned GetactiveMercenaryRaceType();

    uint64_t GetLocalPlayerid() const;
    unsigned int GetLevel() const;

    // --- Currencies
    unsigned int GetGold() const;
    unsigned int GetCristal() const;
    bool CheckHaveGold(unsigned int n) const;
    bool CheckHaveCristal(unsigned int n) const;

    // --- Worn items (slot = equipment type 0..9)
    ItemPtr GetEquipmentData(unsigned int type) const;
    ItemPtr GetEquipmentItemData(unsigned int type) const { return GetEquipmentData(type); }
    ItemPtr GetEquipment(uint64_t uniqueId) const;
    bool SetEquipmnetData(const ItemPtr& item, unsigned int type);
    bool ClearEquipmnetData(unsigned int type, ItemPtr& item);
    unsigned int ClearEquipmnetDataId(uint64_t uniqueId, ItemPtr& item);
    ItemPtr UpdateEquipItem(const ItemPtr& item, unsigned int& type);
    unsigned int GetSlotByEquipType(unsigned int type, bool flag) const;

    // --- Mercenary equipment
    ItemPtr GetMercenaryEquipment(uint64_t uniqueId) const;
    ItemPtr UpdateMercenaryItem(const ItemPtr& item);
    bool AddItemFromMercenary(const ItemPtr& item);
    bool RemoveItemFromMercenary(uint64_t uniqueId);
    // The id of the first mercenary wearing that unique id; 0 for none and
    // for unique id 0 (items made locally carry 0).
    unsigned int getMercIDbyEquipID(uint64_t uniqueId) const;

    // --- VIP
    unsigned int getCurrentVipLevel(unsigned int& current, unsigned int& next, unsigned int& progress) const;
    unsigned int getCurrentVipLevel() const;
    unsigned int getVipLevelByCharge(unsigned int charge) const;
    bool isVipGiftStateAllGetd() const;
    bool isCanGetVipGift(unsigned int n) const;
    unsigned int getVipGiftCurrState() const;
    unsigned int getVipGiftState() const { return m_vipGiftState; }
    void setVipGiftState(unsigned int mask) { m_vipGiftState = mask; }
    bool isVipGiftStateGetd(unsigned int n) const;

    void CacQuickFightTip();
    unsigned int GetLeftInventoryLoad() const { return 0; }
    unsigned int GetCurrentInventoryLoad() const { return 0; }

    bool GetIsReconnect() const { return m_isReconnect; }
    void SetIsReconnect(bool reconnect) { m_isReconnect = reconnect; }

    protocol::game_server::S2C_CharacterData m_PlayerData;
    uint32_t m_ability4Fix[4];
    uint32_t NeedRedemptCount;
    bool ForceShowRedemptBtn;
    std::list<uint32_t> m_activeSkills;
    std::list<uint32_t> m_assistSkills;
    uint32_t m_PetID;
    uint32_t AwardExpXYFM;
    bool OpenSkyGateAgain;
    uint32_t m_vipGiftState;
    uint32_t m_quickBattleCost;
    uint32_t m_labaCity, m_labaHero, m_labaMan;
    uint32_t m_winRate;
    bool m_quickFightTip;
    bool m_newbilityTip;
    bool m_showFactionInfo, m_showRankInfo, m_playMusic;
    int32_t m_playerNum;
    bool m_isReconnect;
    bool m_gameSetLoaded;
    ItemPtr m_equipments[kSlotCount];
    uint32_t m_taskIdForShowAward;
    uint32_t m_monsterPointIdForShowNextTaskPath;
    std::map<uint64_t, bool> m_itemNewMarks;
    uint8_t m_attackType;
    bool m_runaway;
    bool m_skillNameVisible, m_gfhh, m_fightZw, m_showPK, m_showAttMode;
    uint64_t m_mallLotteryColdTime;
    uint64_t m_betterEquips[kSlotCount];
    uint64_t m_betterMercenaryEquips[kMercenarySlotCount];
    uint32_t bfenmax, bfenffhp, bfenffdam, bfencost, bfplimit, bfsignpower;
    uint32_t buildEquipCost0, buildEquipCost1, buildEquipCost2, refreshEquip;
    float CristalScaling;
    bool m_bNewsCheck;
    std::vector<uint32_t> m_sqExp;
    uint32_t sqeat, sqinherit;
    std::vector<uint32_t> m_sq2Exp;
    uint32_t sq2eat, sq2inherit;
    std::vector<uint32_t> m_sq2evalue;
    uint32_t sq2AbilityValues[10];
    uint32_t sqrhsw, sqrhmoney;
    uint32_t credit, elitbuycost, elitkickcost, elitasvip, elitenum, elitebuynum;
    bool bVipRemark;
    bool m_bfnew, m_gfnew, m_friendapplynew, m_privateChatnew;

private:
    const protocol::game_server::SPlayerBaseData& base() const { return m_PlayerData.playerFullData.playerBaseData; }
};
