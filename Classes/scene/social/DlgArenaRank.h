#pragma once

// The arena ranking popup ("pvp-rank.json"): the ranking in four tabs (all
// players, then one per race), each asked from the server once per opening
// and kept while the popup is open. At most one request is out at a time;
// the tab buttons wait for its answer. Rows are thirty cells prepared when
// the popup opens, reused for every tab.
//
// Main thread only.
#include <map>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class DlgArenaRank : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static constexpr int kTabAll = 3;
    static constexpr unsigned int kCells = 30;
    // The request kind of C2S_UseItemByTemplate that asks for a ranking tab.
    static constexpr unsigned int kRankingRequest = 3;

    ~DlgArenaRank() override;

    static void Show(UILayerEx* owner);
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onShow() override {}
    void onClose() override;

    void SendRequestMsg(int tab);
    void UpdateList(protocol::game_server::S2C_ArenaRankList& list);
    // The prepared cell at the index, or null outside the thirty.
    engine::gui::Widget* GetItemCellWidget(int index);
    void OnClickViewPlayer(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnRecvMsgArenaRankList(MsgData& msg);

    void Onbtn_close(engine::gui::Widget* button);
    void Onbtn_type(engine::gui::Widget* button);

    int currentTab() const { return m_tab; }
    bool requestPending() const { return m_pending; }
    size_t cachedTabs() const { return m_cache.size(); }

private:
    DlgArenaRank() = default;

    void fillCell(engine::gui::Widget* cell, const protocol::game_server::SRankPlayerInfo& player);

    int m_tab = 0;
    std::map<int, protocol::game_server::S2C_ArenaRankList> m_cache;
    engine::CCArray* m_cells = nullptr;
    bool m_pending = false;
};
