#pragma once

// The battleground's read-only dialogs: the result (which camp won), the
// player's own battleground statistics, and the ranking by points or by
// kills with the player's own rank and earnings. Each asks the server once
// when it opens and fills its widgets from the reply.
//
// Camps: 100 the union, 101 the tribe.
//
// Main thread only.
#include "Classes/scene/battle/BattleJsonDialog.h"
#include "engine/base/CCArray.h"

class DlgBattleEnd : public BattleJsonDialog {
public:
    static DlgBattleEnd* Show(UILayerEx* owner);

    bool init() override;
    void onEnter() override;

    void JsonHandle_bf_whowin(const rapidjson::Value& data);
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_myinfo(engine::gui::Widget* widget);
    void Onbtn_onaranking(engine::gui::Widget* widget);
};

class DlgBattleStatistics : public BattleJsonDialog {
public:
    static DlgBattleStatistics* Show(UILayerEx* owner);

    bool init() override;
    void onEnter() override;

    void JsonHandle_bf_statis(const rapidjson::Value& data);
};

class DlgBattleRank : public BattleJsonDialog {
public:
    ~DlgBattleRank() override;
    static DlgBattleRank* Show(UILayerEx* owner);

    bool init() override;
    void onEnter() override;
    void onClose() override;

    void JsonHandle_bf_rank(const rapidjson::Value& data);
    void JsonHandle_bf_krank(const rapidjson::Value& data);
    void JsonHandle_bf_myinfo(const rapidjson::Value& data);
    // Rebuilds the rows of a ranking from the reply's array.
    static void JsonHandle_rank(const rapidjson::Value& data, engine::CCArray* rows);
    // The list shows these rows, in order.
    void ShowRank(engine::CCArray* rows);
    void OnButtonClick(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);

    // 0 while the points ranking is shown, 1 for the kills ranking.
    int GetTab() const { return m_tab; }
    engine::CCArray* GetPointRows() const { return m_pointRows; }
    engine::CCArray* GetKillRows() const { return m_killRows; }

private:
    void releaseRows();

    engine::CCArray* m_pointRows = nullptr;
    engine::CCArray* m_killRows = nullptr;
    unsigned char m_tab = 0;
};
