#pragma once

// The coin exchange (main-scene state 11, layout "shop_buycoin"), the mall's
// second tab: gold bought with diamonds, once or as often as the VIP level
// still allows today. The server makes the exchange and refuses what is not
// allowed; the screen sends the requests and shows the counters from the
// player data, kept current by the status notices.
//
// Main thread only.
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"

class LayerMallBuyCoin : public UILayerEx, public MsgDispatcher::MsgDelegate {
public:
    // Diamonds one purchase costs, and gold it gives per player level.
    static constexpr unsigned int kCrystalsPerPurchase = 20;
    static constexpr unsigned int kGoldPerLevel = 4000;

    ~LayerMallBuyCoin() override = default;

    static LayerMallBuyCoin* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override;
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;

    void UpdateUI();
    void OnButtonClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void ConfirmBuy();
    void ConfirmBuyAll();

    // The purchases left: the VIP level's allowance less those made, never
    // below 0; false when the VIP table has no row for the level.
    static bool PurchasesLeft(unsigned int vipLevel, unsigned int made, unsigned int* left);

    engine::gui::Widget* GetLayout() const { return m_root; }

private:
    LayerMallBuyCoin() = default;

    engine::gui::Widget* find(const char* path) const;
    void showPurchasesLeft();

    engine::gui::Widget* m_root = nullptr;
};
