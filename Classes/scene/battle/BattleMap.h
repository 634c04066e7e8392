#pragma once

// The battle map and the drop list of a map.
//
// BattleMap lists every scene of the scene table: the player's current map
// tinted, the maps beyond the player's progress under a lock cover, and on
// each entry the buttons to challenge the map's boss (or, with the check
// box ticked, to sweep a boss already beaten) and to see the map's drops.
// Picking another map asks and then sends C2S_ChangeMap. Boss challenges
// can be bought. BattleMap_ItemsPanel asks the server for the drop levels
// of a map and shows their items, four to a row.
//
// Main thread only.
#include <cstdint>
#include <vector>

#include "Classes/scene/battle/BattleJsonDialog.h"

class BattleMap : public UILayerEx::UIPopupLayer {
public:
    static BattleMap* Show(UILayerEx* owner);

    bool init() override;
    void onShow() override;
    void onClose() override {}
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;

    void OnWidgetClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnOpenSweepbossCheckClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnSelectMap(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnConfirmChangeMap();
    void OnPkBoss(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnSweepBoss(engine::CCObject* sender, engine::gui::TouchEventType event);
    void SweepBoss();
    void Onbtn_buy(engine::gui::Widget* widget);
    void BuyTimes();
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_Lookgive(engine::CCObject* sender, engine::gui::TouchEventType event);

    float GetScrollFraction() const { return m_scrollFraction; }

private:
    uint64_t m_sweepSceneId = 0;
    uint32_t m_selectedSceneId = 0;
    float m_scrollFraction = 0;
};

class BattleMap_ItemsPanel : public BattleJsonDialog {
public:
    static BattleMap_ItemsPanel* Show(UILayerEx* owner, unsigned int dropId);

    bool init(unsigned int dropId);
    void onEnter() override;
    void onClose() override;

    void JsonHandle_droplevellist(const rapidjson::Value& data);
    void UpdateUI();
    void Onbtn_close(engine::gui::Widget* widget);

    const std::vector<uint32_t>& GetDropIds() const { return m_dropIds; }

private:
    using UIPopupLayer::init;

    std::vector<uint32_t> m_dropIds;
};
