#pragma once

// The two team fight views, full-screen layers built like the idle battle
// screen and drawn through the shared fight drawing:
//
// - DlgBattleField: the battleground (main-scene state 12, fight view type
//   1), three fighters against three, with the battle's remaining time and
//   the two camps' points from the server's "bfopen_bat" and "bfpoint_up"
//   notices; it goes home when its clock runs out.
// - DlgEliteBattleField: the elite team (state 13, view type 2), up to six
//   members against one boss; after a lost or finished run it goes back to
//   the idle battle screen once the countdown after that fight is over.
//
// FightFieldLayer is what both share.
//
// Main thread only.
#include <cstddef>

#include <rapidjson/document.h>

#include "Classes/network/JsonMsgDispatcher.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/battle/BattleStructure.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"

namespace engine {
class CCAnimation;
}

class FightFieldLayer : public UILayerEx, public JsonMsgDispatcher, public MsgDispatcher::MsgDelegate, public FightView {
public:
    ~FightFieldLayer() override;

    void onEnter() override;
    void onExit() override;
    void OnChangeDeviceOrientation(ScreenOrientation) override {}

    // The fight view.
    void FightBegin(FightDatStruct* fight) override;
    void UpdateFightInnerFrame(const FightDatStruct* fight, const FightDatStruct::InnerFrameData* step) override;
    void UpdateFightObjectBuffDetails(const FightDatStruct::FightObjData* fighter) override;
    virtual void UpdateBattleLog(const FightDatStruct* fight);
    void InitFightObjectDetails(engine::gui::Widget* root, const char* name, FightDatStruct::FightObjData* fighter);

    // "pan_fight" off in chat mode; the lent chat panel follows.
    void SetChatMode(bool chat);
    // Hands S2C_JsonMsg (id 99) to the view's JSON handlers.
    void OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg);

    engine::gui::Widget* GetRoot() const { return m_root; }

protected:
    // The view type, its layout file, its panels (the first ownPanels of
    // them the player's side) and the host mode of the lent chat panel.
    FightFieldLayer(int viewType, const char* layoutFile, const char* const* panels, size_t panelCount,
                    size_t ownPanels, int chatMode);
    // Loads the layout, takes over the bars and shows the fight under way.
    bool initField();
    engine::gui::Widget* find(const char* path) const;
    // Binds the panels to the entries of the fight's sides.
    virtual void bindPanels(FightDatStruct* fight, const protocol::game_server::S2C_SyncFightData& msg) = 0;
    FightDatStruct::FightObjData* fighterOf(FightDatStruct* fight, const protocol::game_server::SFightObjData& entry);

    engine::gui::Widget* m_root = nullptr;
    engine::CCAnimation* m_hitAnimation = nullptr;
    FightPanelScope m_panels;
    const int m_viewType;
    const char* const m_layoutFile;
    const char* const* const m_panelNames;
    const size_t m_panelCount;
    const size_t m_ownPanels;
    const int m_chatMode;
};

class DlgBattleField : public FightFieldLayer {
public:
    static const char* const batPanelName[6];

    DlgBattleField();
    static DlgBattleField* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // The battle's clock, once a second.
    void update(float dt) override;
    // {"time", "unpoint", "hdpoint"}: starts the clock and shows the points.
    void JsonHandle_bfopen_bat(const rapidjson::Value& data);
    // {"unpoint", "hdpoint"}: the two camps' points.
    void JsonHandle_bf_point(const rapidjson::Value& data);
    void Onbtn_click(engine::CCObject* sender, engine::gui::TouchEventType type);

    int GetTimeLeft() const { return m_timeLeft; }

protected:
    void bindPanels(FightDatStruct* fight, const protocol::game_server::S2C_SyncFightData& msg) override;

private:
    int m_timeLeft = 0;
    float m_tickAccumulator = 0;
};

class DlgEliteBattleField : public FightFieldLayer {
public:
    static const char* const batPanelName[7];

    DlgEliteBattleField();
    static DlgEliteBattleField* create();
    bool init() override;

    // After a run that ended (a result code above 200), back to the idle
    // battle screen once the countdown is over.
    void UpdateBattleLog(const FightDatStruct* fight) override;
    void SetMapName(const char* name);

protected:
    void bindPanels(FightDatStruct* fight, const protocol::game_server::S2C_SyncFightData& msg) override;

private:
    bool m_returnToBattle = false;
};
