#pragma once

// The skill screen (main-scene state 5) and its active-skill picker.
//
// The screen lists the hero's active skills in their order, each but the
// first with a button that asks the server to move it one place up, then
// one empty row per further open skill cell and one row per cell still
// locked, showing the level that opens it. An empty row or "btn_change"
// opens the picker, which lists every skill of the player's race and sends
// the chosen set (C2S_SetSkill). The screen changes only on the server's
// S2C_SetSkill, which rewrites the player's skill set.
//
// Main thread only.
#include <vector>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class LayerSkill : public UILayerEx, public MsgDispatcher::MsgDelegate {
public:
    static LayerSkill* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override;

    void UpdateSkillList();
    void ClearSkillList();
    void OnSkillOrderClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnSkillSetClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnButtonClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    // S2C_SetSkill (id 65).
    void OnSyncSetSkillMsg(MsgDispatcher::MsgDelegate::MsgData& msg);

    engine::gui::Widget* GetRoot() const { return m_root; }
    const std::vector<unsigned int>& GetShownSkills() const { return m_shown; }

private:
    engine::gui::Widget* m_root = nullptr;
    std::vector<unsigned int> m_shown;
};

// The picker: every skill of the race with a check box; as many boxes can be
// ticked as the player has open cells. Saving sends the ticked skills, the
// ones that were active first in their order, then the new ones in the
// order they were ticked.
class SkillSelect : public UILayerEx::UIPopupLayer {
public:
    static SkillSelect* Show(UILayerEx* owner);

    bool init() override;
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override;

    void UpdateSkillList();
    void ClearSkillList();
    void OnSkillCheckClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void Onbtn_save(engine::gui::Widget* widget);
    void Onbtn_return(engine::gui::Widget* widget);

    const std::vector<unsigned int>& GetSelected() const { return m_selected; }
    bool IsModified() const { return m_modified; }

private:
    // The ticked boxes are touchable while open cells remain; the others
    // only to untick.
    void updateBoxes();

    std::vector<unsigned int> m_selected;
    bool m_modified = false;
};
