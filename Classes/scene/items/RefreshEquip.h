#pragma once

// The refresh popup of one piece of equipment: it rerolls the piece's
// random properties, by the plain request or paid with diamonds, and shows
// the price the server names for it (asked once over the JSON side channel
// when the popup opens). The piece is redrawn from its change notices; the
// popup never changes it itself. On close after a reroll, a piece worn by
// the hero makes the server recompute the hero's attributes, and one worn
// by a mercenary asks the same for that mercenary.
//
// Main thread only.
#include <boost/shared_ptr.hpp>

#include "Classes/item/ItemBase.h"
#include "Classes/network/JsonMsgDispatcher.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class RefreshEquip : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate, public JsonMsgDispatcher {
public:
    // Opens the popup on the owner; nothing opens when the item is found
    // neither in the bag nor on the hero nor on a mercenary.
    static void Show(UILayerEx* owner, unsigned long long uniqueId);

    bool init(unsigned long long uniqueId);
    void onEnter() override;
    void onExit() override;
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override;
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;
    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                      unsigned long long uid, boost::shared_ptr<protocol::game_server::ItemBase>& item,
                      boost::shared_ptr<protocol::game_server::ItemBase>& other) override;

    // Forgets the price held and asks the server for the current one.
    void OnAskUpdateNeed();
    void updateDetail(const boost::shared_ptr<protocol::game_server::ItemBase>& item);
    // The price line "lbl_xilian".
    void updateMoney();

    void Onbtn_enforce(engine::gui::Widget* widget);
    void Onbtn_enforce_yb(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_help(engine::gui::Widget* widget);

    // JSON side channel (id 99): the price answer "xilian_ask".
    void OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg);
    void JsonHandle_xilian_ask(const rapidjson::Value& data);

    unsigned long long getUniqueId() const { return m_uniqueId; }
    bool isChanged() const { return m_changed; }
    int getPlace() const { return m_place; }
    int getMoneyNeeded() const { return m_moneyNeeded; }
    int getCristalNeeded() const { return m_cristalNeeded; }
    unsigned int getMercenaryId() const { return m_mercenaryId; }

private:
    using UIPopupLayer::init;

    unsigned long long m_uniqueId = 0;
    bool m_changed = false;
    int m_place = 0;
    int m_moneyNeeded = 0;
    int m_cristalNeeded = 0;
    unsigned int m_mercenaryId = 0;
};
