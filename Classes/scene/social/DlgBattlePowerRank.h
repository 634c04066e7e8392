#pragma once

// The battle-power ranking popup ("fighting.json"), opened from the HUD: the
// player's own line (head, level and name, title, battle power, rank) and
// the ranked players of one race, chosen by three tabs (warrior, mage,
// hunter). The lists come over the JSON side channel ("bpranklist"); a
// listed player's head opens the player view.
//
// Main thread only.
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class DlgBattlePowerRank : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    // The title rich texts (on the root and on each row) and the head
    // pictures, found again by these tags so a reply replaces them.
    static constexpr int kTagTitle = 9561;
    static constexpr int kTagHead = 9562;

    ~DlgBattlePowerRank() override = default;

    static void Show(UILayerEx* owner);
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // The marked tab is set again once the buttons are bound.
    void onShow() override;
    void onClose() override {}

    // Marks tab 1 to 3 (races 0 to 2) as the selected one: untouchable and
    // dimmed; the other two touchable and bright.
    void changeBtnStatus(unsigned int tab);
    unsigned int selectedTab() const { return m_tab; }

    void OnRecvJsonMsg(MsgData& msg);
    // Applies a reply's text; anything but a "bpranklist" reply is ignored.
    void ApplyReply(const std::string& json);

    void Onbtn_close(engine::gui::Widget* button);
    void Onbtn_warrior(engine::gui::Widget* button);
    void Onbtn_mage(engine::gui::Widget* button);
    void Onbtn_hunter(engine::gui::Widget* button);
    void OnClickViewPlayer(engine::CCObject* sender, engine::gui::TouchEventType event);

private:
    DlgBattlePowerRank() = default;

    void selectTab(unsigned int tab);
    static void sendRequest(unsigned int race);

    unsigned int m_tab = 1;
};
