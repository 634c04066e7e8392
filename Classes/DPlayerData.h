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

#include <string>

#include "Classes/item/ItemBase.h"
#include "Classes/network/MsgDispatcher.h"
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
    // The highest VIP level.
    static constexpr unsigned int kTopVipLevel = 15;
    // The equipment type each mercenary slot holds.
    static const unsigned int kMercenarySlotTypes[kMercenarySlotCount];

    DPlayerData();

    static DPlayerData* GetInstance();
    // activeMercenary is the id of the fighting mercenary (the id the
    // server was asked to make current); its place in the mercenary list is
    // found by that id. In the list, ids are 1-based places, one per race.
    //
    // The list position of the record whose id is activeMercenary; 0 when
    // activeMercenary is 0 (the first place stands in), -1 when no record
    // has the id.
    static int GetActiveMercenaryIndex();
    // The race (list place) of the fighting mercenary: its position, or 0
    // when there is none.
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

    // --- Login fill
    // Takes the character-data message: copies it, loads the character's
    // settings (again when the character changed), rebuilds the worn slots,
    // the item store and the better-equipment marks, and asks for the mail
    // list. Decoding errors propagate before anything changes.
    void InitData(MsgDispatcher::MsgDelegate::MsgData& msg);
    // The same from a decoded message.
    void InitData(const protocol::game_server::S2C_CharacterData& data);
    void initEquipManager();

    // --- Bag counts and suit queries
    uint32_t GetItemCountByTemplateId(uint32_t templateId) const;
    uint32_t GetItemCountByUniqueId(uint64_t uniqueId) const;
    bool CheckItem(uint32_t templateId, uint32_t n) const;
    bool IsHaveNShow() const;
    uint32_t getFullEnhancedLevel() const;
    uint32_t GetGemSuitCount() const;
    uint32_t GetGemSuitLevel() const;
    uint32_t GetEquipStarLevel() const;

    // --- Better-equipment marks
    bool IsEquipmentBetter(const ItemPtr& item);
    bool IsMercenaryEquipmentBetter(const ItemPtr& item, unsigned int race);
    uint64_t haveBetterEquip(unsigned int slot) const;
    void setBetterEquip(unsigned int slot, uint64_t uniqueId);
    void updateBetterEquipState();
    uint64_t haveBetterMercenaryEquip(unsigned int type) const;
    void setBetterMercenaryEquip(unsigned int type, uint64_t uniqueId, bool notify);
    void updateBetterMercenaryEquipState();
    void reloadBetterMercenaryEquip(unsigned int race);
    bool IsNeedChangePlayerEquips() const;
    bool IsNeedChangeMercenaryEquips() const;
    void OneKeyChangePlayerEquips();
    void OneKeyChangeMercenaryEquips(unsigned int mercenaryId);

    // --- Settings kept in the user defaults, per character ("<roleId>_<name>")
    void LoadGameSet();
    void LoadSkillSet() {}
    bool GetShowFactionInfo() const { return m_showFactionInfo; }
    bool GetShowRankInfo() const { return m_showRankInfo; }
    int GetPlayerNum() const { return m_playerNum; }
    bool GetPlayMusic() const { return m_playMusic; }
    void SetShowFactionInfo(bool b);
    void SetShowRankInfo(bool b);
    void SetPlayerNum(int n);
    void SetPlayMusic(bool b);
    void SetNewsId(int id);
    int GetNewsId() const;
    void SaveSkillSet();
    bool GetFightZw() const { return m_fightZw; }
    void SetFightZw(bool b) { m_fightZw = b; }
    bool GetGFHH() const { return m_gfhh; }
    void SetGFHH(bool b) { m_gfhh = b; }
    bool GetShowPK() const { return m_showPK; }
    void SetShowPK(bool b) { m_showPK = b; }
    bool GetShowAttMode() const { return m_showAttMode; }
    void SetShowAttMode(bool b) { m_showAttMode = b; }
    void SetSkillNameVisible(bool b) { m_skillNameVisible = b; }
    bool GetSkillNameVisible() const;
    static bool IsValidSkillPos(unsigned int n) { return n < 25; }
    // The skill-set text: one byte of 98 + id per skill.
    static std::string SkillSetText(const std::list<uint32_t>& skills);
    // The user-default key of a per-character setting.
    std::string SettingKey(const char* name) const;

    // --- Item marks, per item (shared by every character of the device)
    bool GetItemIsNew(uint64_t uniqueId);
    void SetItemIsNew(uint64_t uniqueId, bool b);
    bool GetItemIsProtect(uint64_t uniqueId) const;
    void SetItemIsProtect(uint64_t uniqueId, bool b);

    // --- Interface flags
    uint8_t GetAttackType() const { return m_attackType; }
    void SetAttackType(uint8_t n) { m_attackType = n; }
    bool GetRunaway() const { return m_runaway; }
    void SetRunaway(uint8_t n) { m_runaway = n != 0; }
    void MarkShowTaskAward(uint32_t id) { m_taskIdForShowAward = id; }
    uint32_t GetTaskIdForShowAward() const { return m_taskIdForShowAward; }
    void MarkShowNextTaskPath(uint32_t id) { m_monsterPointIdForShowNextTaskPath = id; }
    uint32_t GetMonserPointIdForShowNextTaskPath() const { return m_monsterPointIdForShowNextTaskPath; }
    bool GetBFNew() const { return m_bfnew; }
    void SetBFNew(bool b) { m_bfnew = b; }
    bool GetGFNew() const { return m_gfnew; }
    void SetGFNew(bool b) { m_gfnew = b; }
    bool GetFriendApplyNew() const { return m_friendapplynew; }
    void SetFriendApplyNew(bool b) { m_friendapplynew = b; }
    bool GetPrivateChatNew() const { return m_privateChatnew; }
    void SetPrivateChatNew(bool b) { m_privateChatnew = b; }
    void SysnMallLotterColdTime(uint64_t t) { m_mallLotteryColdTime = t; }
    uint64_t GetMallLotteryColdTime() const { return m_mallLotteryColdTime; }

    // --- Badge counters
    void UpdateFunCounter();
    int UpdateMallCounter();
    int UpdateHarnessCounter() { return 0; }
    int UpdateSkillCounter() { return 0; }
    int UpdateBagCounter() { return 0; }
    int UpdateMBCounter() { return 0; }
    void UpdateNeedSmithyCounter() {}
    void Tick() {}
    void SysnColdTime(int, int, int) {}
    int UpdateBoxCopperCounter(int&) { return 0; }
    int UpdateBoxSilverCounter(int&) { return 0; }
    int UpdateBoxGoldCounter(int&) { return 0; }
    int GetOpenBoxColdTime(int) const { return 0; }
    int GetOpenBoxLeftTime(int) const { return 0; }
    int GetActiveSuitLevel(int) const { return 1; }
    int GetSuitTypeBySlot(int) const { return 0; }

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
    // The character whose settings the fields hold (0: none loaded yet).
    uint64_t m_settingsRoleId;

private:
    // Loads the character's settings and puts its skill sets and fight flags
    // back to their defaults, when the logged-in character is not the one
    // whose settings the fields hold.
    void loadCharacterSettings();
    const protocol::game_server::SPlayerBaseData& base() const { return m_PlayerData.playerFullData.playerBaseData; }
};
