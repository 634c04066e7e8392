#pragma once

// The PvP mode list and the battleground sign-up.
//
// DlgBattleList, opened from the HUD, offers the battleground (row 0: asks
// the server for the event's state with {"ptype":"bfopen"}) and the group
// fight (row 1: opens the group-fight lobby from a battle power of 1500).
// DlgBattleFieldSign, opened by the HUD's notice hub on the "bfopen"
// notice, counts down, signs up or joins, and keeps four battle-skill slots
// that BattleSkillSelect fills one at a time; changed slots go to the
// server ("bfskill") when the sign-up dialog closes.
//
// Main thread only.
#include <cstdint>
#include <vector>

#include "Classes/scene/battle/BattleJsonDialog.h"

class DlgBattleList : public UILayerEx::UIPopupLayer {
public:
    static DlgBattleList* Show(UILayerEx* owner);

    bool init() override;
    void onShow() override;
    void onClose() override;

    void GenList();
    void OnUpdateBattleBtnNew(int row);
    void OnBattleBtnNew(bool show, int row);
    void Onbtn_click(engine::CCObject* sender, engine::gui::TouchEventType event);
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_help(engine::gui::Widget* widget);
};

class DlgBattleFieldSign : public BattleJsonDialog {
public:
    static DlgBattleFieldSign* Show(UILayerEx* owner);

    bool init() override;
    void update(float dt) override;
    void onEnter() override;
    void onClose() override;

    void JsonHandle_bfopen_sign(const rapidjson::Value& data);
    void JsonHandle_bfskill(const rapidjson::Value& data);
    void UpdateSkillDis();
    void OnSlotClicked(engine::gui::Widget* widget);
    void OnSlotTouch(engine::CCObject* sender, engine::gui::TouchEventType event);
    void Onbtn_apply(engine::gui::Widget* widget);
    void Onbtn_Ranking(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_help(engine::gui::Widget* widget);
    // Puts newSkill where oldSkill is (appends it when oldSkill is not
    // chosen; 0 empties a slot); always true.
    bool SetBattleSkill(uint32_t oldSkill, uint32_t newSkill);

    const std::vector<uint32_t>& GetChosenSkills() const { return m_chosen; }
    int GetSignedState() const { return m_signed; }
    int GetTimeLeft() const { return m_timeLeft; }
    bool IsModified() const { return m_modified; }

private:
    uint32_t m_cells = 0;
    float m_tick = 0;
    int m_timeLeft = 0;
    std::vector<uint32_t> m_chosen;
    bool m_modified = false;
    int m_signed = 2;
};

// False for a null dialog or one that is not a DlgBattleFieldSign;
// otherwise its SetBattleSkill.
bool SetBattleSkill(UILayerEx::UIPopupLayer* dialog, uint32_t oldSkill, uint32_t newSkill);

class BattleSkillSelect : public UILayerEx::UIPopupLayer {
public:
    static BattleSkillSelect* Show(UILayerEx* owner, uint32_t skill, std::vector<uint32_t> chosen);

    bool init(uint32_t skill, std::vector<uint32_t> chosen);
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override;

    void UpdateSkillList();
    void ClearSkillList();
    void OnSkillCheckClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void Onbtn_return(engine::gui::Widget* widget);
    void Onbtn_save(engine::gui::Widget* widget);

    uint32_t GetCurrentSkill() const { return m_current; }

private:
    using UIPopupLayer::init;

    uint32_t m_slotSkill = 0;
    uint32_t m_current = 0;
    std::vector<uint32_t> m_others;
};
