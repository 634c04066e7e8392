#pragma once

// The recharge dialog: the one screen on which the player picks a paid pack
// (a monthly card or one of eight crystal packs). It shows the player's VIP
// level, the progress to the next level and a badge while a VIP gift waits
// to be claimed. A tap on a pack hands its price and a product text to the
// overlay's pay view, which opens the order with the server; the rest of the
// purchase belongs to the overlay and the platform bridge. While open, the
// dialog follows the charge total and the first-purchase marks through the
// player-data notices. It keeps no state of its own.
//
// Main thread only.
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class Charge : public UILayerEx::UIPopupLayer {
public:
    // Opens the dialog modally over the owner; nothing when init fails.
    static void Show(UILayerEx* owner);

    bool init() override;
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override {}
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;

    // VIP level labels, progress bar and tip.
    void updateDetails();
    // The first-purchase marks of the packs.
    void updateFirstPay();
    // The badge shown while a VIP gift waits to be claimed.
    void updateGiftBen();

    void Onbtn_close(engine::gui::Widget*);
    void Onbtn_charge(engine::gui::Widget*);
    void Onbtn_buy(engine::gui::Widget* button);

    // The VIP display this dialog and the VIP details share: the labels
    // "bmf_vip_now" and "bmf_vip_next", the bar "expbar" and the tip in
    // "pnl_info1", from the player's charge total.
    static void ShowVipStatus(UILayerEx::UIPopupLayer* dialog);

    // The progress bar's percent from the current level's threshold, the
    // next one's and the progress past the current (truncated, at most
    // 100); -1 when the bar is to stay as it is (no next threshold, or one
    // that is not above the current).
    static int VipProgressPercent(unsigned int cur, unsigned int next, unsigned int progress);
    // The pack of a buy button's panel name ("pnl_buy_N"): N - 1, or -1 when
    // the name names no pack.
    static int PackIndex(const std::string& panelName);
    // What a tap on pack `index` (0 to 8) sends to the pay view: the price in
    // the given build and the product text for the given crystal balance.
    static unsigned int PackPrice(int index, bool appStore);
    static std::string PackProduct(int index, unsigned int crystals);
};
