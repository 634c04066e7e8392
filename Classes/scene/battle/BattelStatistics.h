#pragma once

// Three small popups around the idle fights: the fight statistics turned
// into hourly rates and a level-up estimate, the six battle settings that
// the server keeps as one bit mask, and the become-stronger guide with its
// shortcuts to the equipment and mercenary screens.
//
// The statistics query can be sent without showing the popup: each answer
// (S2C_AnswerStatistics) goes to ShowBattelStatistics, which opens the
// popup only when the query asked for it.
//
// Main thread only.
#include <cstdint>
#include <string>

#include "Classes/protocol/FightMessages.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

// Sends C2S_QueryStatistics; the answer opens the popup when show is true.
void SendQueryStatistics(bool show);
// Called with every statistics answer: opens the popup over the owner when
// the last query asked for it, otherwise drops the answer.
void ShowBattelStatistics(UILayerEx* owner, const protocol::game_server::StatisticInfo& info);

// What the statistics popup shows, from one answer and the player's record.
struct BattleRates {
    uint32_t fightsPerHour = 0;
    uint32_t secondsPerFight = 0;
    double winPercent = 0;
    double dropsPerHour = 0;
    uint32_t expPerHour = 0;
    uint32_t coinsPerHour = 0;
    // Experience still needed for the next level (0 once it is reached or
    // when the level table has no row for the player).
    uint32_t needExp = 0;
    // Minutes to the next level at the hourly experience; false when no
    // experience is gained (no estimate).
    bool hasEstimate = false;
    uint32_t minutesToLevel = 0;

    static BattleRates compute(const protocol::game_server::StatisticInfo& info, uint32_t race, uint32_t level,
                               uint64_t exp);
};

class BattelStatistics : public UILayerEx::UIPopupLayer {
public:
    // Whether the next answer opens the popup.
    static bool NeedShow;

    static BattelStatistics* Show(UILayerEx* owner, const protocol::game_server::StatisticInfo& info);

    bool init(const protocol::game_server::StatisticInfo& info);
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_fightset(engine::gui::Widget* widget);

private:
    using UIPopupLayer::init;
};

class BattleSet : public UILayerEx::UIPopupLayer {
public:
    // The check box of each bit of the settings mask, bit 0 first.
    static const char* const kBoxes[6];

    static BattleSet* Show(UILayerEx* owner);

    bool init() override;
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void Onbtn_save(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);
};

class DlgToBStronger : public UILayerEx::UIPopupLayer {
public:
    static DlgToBStronger* Show(UILayerEx* owner);
    // Whether a guide is open (the battle screen opens one at a time).
    static bool IsOpen();

    bool init() override;
    void onClose() override;

    void Onbtn_Close(engine::gui::Widget* widget);
    void Onbtn_zbxl(engine::gui::Widget* widget);
    void Onbtn_zbqh(engine::gui::Widget* widget);
    void Onbtn_bsxq(engine::gui::Widget* widget);
    void Onbtn_ybpy(engine::gui::Widget* widget);
};
