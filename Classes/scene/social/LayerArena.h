#pragma once

// The arena screen (main-scene state 9, layout "pvp"): the player's own
// standing with its reward, the remaining challenge times, and the list of
// ranked players the server offers as opponents, each with a challenge
// button and a head that opens the player's view. Refresh, buying
// challenge times, the ranking and the honour shop are one button each.
// The server decides fights and purchases; the screen sends the requests
// and redraws from the answers.
//
// Main thread only.
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"

namespace protocol::game_server {
struct SRankPlayerInfo;
}

class LayerArena : public UILayerEx, public MsgDispatcher::MsgDelegate {
public:
    // The rich texts of a standing, found again by tag.
    static constexpr int kTagInfoText = 9527;
    static constexpr int kTagRewardText = 9528;
    // The price in the buy-times texts.
    static constexpr int kBuyTimesPrice = 50;

    LayerArena() = default;
    ~LayerArena() override = default;

    static LayerArena* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override;
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;

    void OnButtonClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnClickHead(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnClickChallenge(engine::CCObject* sender, engine::gui::TouchEventType event);
    void ConfirmBuyChallengeTimes();

    void OnRecvMsgArenaRankPlayer(MsgData& msg);
    void OnRecvMsgArenaChallenge(MsgData& msg);

    engine::gui::Widget* GetLayout() const { return m_root; }

private:
    engine::gui::Widget* find(const char* path) const;
    void fillRow(engine::gui::Widget* row, const protocol::game_server::SRankPlayerInfo& player);

    engine::gui::Widget* m_root = nullptr;
};
