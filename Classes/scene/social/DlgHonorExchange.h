#pragma once

// The honour shop popup ("honor-shop.json"): up to six items offered for
// honour, each with its buy button, a paid refresh of the offer and the way
// to the honour-point forge. The server owns the offer and the balance; the
// popup asks for the offer, shows it, and sends exchanges and refreshes.
//
// The offer message starts with a header record whose price is the cost of
// the next refresh; the offers follow it.
//
// Main thread only.
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class DlgHonorExchange : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static constexpr unsigned int kSlots = 6;
    static constexpr unsigned int kDefaultRefreshCost = 30;
    // The icon in a slot's image.
    static constexpr int kTagIcon = 9527;

    ~DlgHonorExchange() override = default;

    static void Show(UILayerEx* owner);
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onShow() override {}
    void onClose() override {}
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;

    void OnClickBuy(engine::CCObject* sender, engine::gui::TouchEventType event);
    void ConfirmRefreshItemList();
    void OnRecvMsgHonorShopItemList(MsgData& msg);
    void OnRecvMsgHonorShopExchange(MsgData& msg);

    void Onbtn_close(engine::gui::Widget* button);
    void Onbtn_reset(engine::gui::Widget* button);
    void Onbtn_help(engine::gui::Widget* button);
    void Onbtn_forge(engine::gui::Widget* button);

    unsigned int refreshCost() const { return m_refreshCost; }

private:
    DlgHonorExchange() = default;

    unsigned int m_refreshCost = kDefaultRefreshCost;
};
