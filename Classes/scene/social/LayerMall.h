#pragma once

// The mall (main-scene state 10, layout "shop"): up to six offers the server
// draws, each an item with a count, a price in gold or diamonds and perhaps
// a discount, bought one at a time or all at once, and a paid refresh of
// the offers whose price grows with the refreshes made (the server counts
// them). Its second tab is the coin exchange (state 11); the charge button
// opens the recharge dialog.
//
// One mall serves the whole life of the main scene: the scene takes it from
// sharedLayerMall() on every entry, so its six offer cells (clones of
// "shop_item") and the refresh price rule the server last sent survive
// leaving the state. ClearsharedLayerMall() drops it with the scene.
//
// Main thread only.
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"

namespace engine {
class CCArray;
}
namespace protocol::game_server {
struct SMallItem;
}
struct ItemDataStruct;

class LayerMall : public UILayerEx, public MsgDispatcher::MsgDelegate {
public:
    static constexpr unsigned int kSlots = 6;
    // The refresh rule before the server has sent one.
    static constexpr unsigned int kDefaultRefreshCost = 50;
    static constexpr unsigned int kDefaultRefreshCap = 1000;

    ~LayerMall() override;

    // The shared mall, made and retained on first use; null only when it
    // cannot be made.
    static LayerMall* sharedLayerMall();
    // Releases the shared mall; nothing without one.
    static void ClearsharedLayerMall();
    static LayerMall* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override;
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;

    // The offer cell of a slot (0 to 5), or null.
    engine::gui::Widget* GetItemCellWidget(int index) const;

    void OnButtonClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnClickBuy(engine::CCObject* sender, engine::gui::TouchEventType event);
    void ConfirmBuyAll();
    void ConfirmRefresh();

    void OnRecvMsgMallSyncItemList(MsgData& msg);
    void OnRecvMsgMallBuyItem(MsgData& msg);

    // The price of the next refresh for the player as things stand: the
    // base cost when the price is fixed, else the base cost times the
    // refreshes made (one more at VIP level 0), held to the cap.
    unsigned int RefreshPrice() const;

    unsigned int refreshCost() const { return m_refreshCost; }
    unsigned int refreshCap() const { return m_refreshCap; }
    bool fixedRefreshPrice() const { return m_fixedRefreshPrice; }
    engine::gui::Widget* GetLayout() const { return m_root; }

private:
    LayerMall() = default;

    engine::gui::Widget* find(const char* path) const;
    void showHeader();
    void fillCell(engine::gui::Widget* cell, unsigned int slot, const protocol::game_server::SMallItem& offer,
                  const ItemDataStruct& row);
    void clearList();

    engine::gui::Widget* m_root = nullptr;
    unsigned int m_refreshCost = kDefaultRefreshCost;
    unsigned int m_refreshCap = kDefaultRefreshCap;
    bool m_fixedRefreshPrice = false;
    engine::CCArray* m_cells = nullptr; // retained; kSlots cells
};
