#pragma once

// Three list popups of the guild: the guild ranking, the guild shop (up to
// six items bought with guild contribution) and the boss damage ranking.
// Each asks the server for its list when it opens and fills itself from
// the reply.
//
// Main thread only.
#include <cstdint>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class DlgFactionRank : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void Onbtn_close(engine::gui::Widget* widget);
    void OnRecvMsgFactionRankList(MsgData& msg);
};

class DlgFactionShop : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static const unsigned int kSlots = 6;
    static void Show(UILayerEx* owner);
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_buy(engine::CCObject* sender, engine::gui::TouchEventType type);
    void OnRecvMsgFactionShopItems(MsgData& msg);
    void OnRecvMsgBuyFactionShopItem(MsgData& msg);
    void OnRecvMsgFactionShopItem(MsgData& msg);

private:
    uint32_t m_shopKey = 0;
};

class DlgFactionBossDamageRank : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void Onbtn_close(engine::gui::Widget* widget);
    void OnRecvMsgFactionBossDamageRank(MsgData& msg);
};
