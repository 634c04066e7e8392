#pragma once

// The skill choice of a mercenary ("skill_select.json"): the skills of the
// mercenary's race that mercenaries may use, those above the player's level
// locked with their required level; at most one box can be ticked, and
// saving sends the choice when it differs from the mercenary's skill. The
// server's answer (id 96) is the mercenary screen's to handle.
//
// The popup is opened for a position in the player's mercenary list; a
// position outside the list opens nothing (logged).
//
// Main thread only.
#include "Classes/protocol/PlayerRecords.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class PetSkillSelect : public UILayerEx::UIPopupLayer {
public:
    ~PetSkillSelect() override = default;

    static void Show(UILayerEx* owner, int mercenaryIndex);
    bool init(int mercenaryIndex);

    void onShow() override {}
    void onClose() override;

    void UpdateSkillList();
    void ClearSkillList();
    void OnSkillCheckClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void Onbtn_save(engine::gui::Widget* button);
    void Onbtn_return(engine::gui::Widget* button);

    // The skill ticked now; 0 when none.
    unsigned int chosenSkill() const { return m_chosen; }

private:
    PetSkillSelect() = default;
    using UIPopupLayer::init;

    // The mercenary, or null when the position has left the list.
    protocol::game_server::SMercenaryData* mercenary() const;

    int m_index = 0;
    unsigned int m_chosen = 0;
};
