#pragma once

// The elite dungeon's teams of up to three players.
//
// DlgEliteMapTesms lists the teams of one elite map a page at a time,
// finds a team by its number, creates a team and joins one (refused here
// without challenges left, into a full team or below the team's power
// limit). DlgEliteTeamers is the room of the player's own team: its members
// with their power, and for the leader the start, the power limit, the
// auto-start switch and the kick; everyone can leave (the leader's leaving
// dismisses the team). The server's answers to creating and joining come as
// the HUD's "elite_open" notice; the room follows the server's notices of
// members coming and going.
//
// Texts the player types (a team number, a power limit) go into the
// requests through the JSON writer, so quotes and control characters stay
// inside their string.
//
// Main thread only.
#include <cstdint>
#include <string>

#include "Classes/scene/battle/BattleJsonDialog.h"

class DlgEliteMapTesms : public BattleJsonDialog {
public:
    static DlgEliteMapTesms* Show(UILayerEx* owner, int mapId);

    bool init(int mapId);
    void onEnter() override;
    void onClose() override;

    void Onbtn_Click(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);
    void WidgetOnbtn_Click(engine::CCObject* sender, engine::gui::TouchEventType event);
    // Asks for the teams of the page (nothing while an answer is awaited).
    void RefreshTeams();
    void SearchTeamCallBack(std::string text);
    void JsonHandle_elite_teams(const rapidjson::Value& data);

    int GetPageIndex() const { return m_index; }
    int GetMapId() const { return m_mapId; }
    bool IsRequestPending() const { return m_pending; }

private:
    using UIPopupLayer::init;

    int m_index = 0;
    int m_mapId = 0;
    bool m_pending = false;
};

class DlgEliteTeamers : public BattleJsonDialog {
public:
    static DlgEliteTeamers* Show(UILayerEx* owner);

    bool init() override;
    void onEnter() override;
    void onClose() override;

    void Onbtn_Click(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);
    void WidgetOnbtn_Click(engine::CCObject* sender, engine::gui::TouchEventType event);
    void SetPowerLimitCallBack(std::string text);
    void KickCallBack(engine::CCObject* userObject);
    void QuickCallBack();
    void StartCallBack();
    // Fills a member row from a member object of the server and adds it.
    void AddTeamer(const rapidjson::Value& member, engine::gui::Widget* row);
    void JsonHandle_elite_teamers(const rapidjson::Value& data);
    void JsonHandle_elite_power(const rapidjson::Value& data);
    void JsonHandle_elite_teamer_out(const rapidjson::Value& data);
    void JsonHandle_elite_teamer_join(const rapidjson::Value& data);
    void JsonHandle_elite_autostart(const rapidjson::Value& data);

    int GetPowerLimit() const { return m_powerLimit; }
    int GetMemberCount() const { return m_members; }
    uint64_t GetLeaderId() const { return m_leaderId; }
    bool IsLeader() const;

private:
    int m_powerLimit = 0;
    int m_members = 0;
    uint64_t m_leaderId = 0;
};
