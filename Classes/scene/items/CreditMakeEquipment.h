#pragma once

// Honour-point forging: the server lists the artifacts that can be forged
// with honour points and smelting points; each row shows the piece's
// level, name, type, base attributes and artifact attribute with a forge
// button. After the player confirms, and when the player has the points
// the offer names, the forge request goes out; the forged piece reaches
// the bag through the item changes, the spent points through the honour
// notice and the smelting-point change. The dialog stays open and sends
// nothing when it closes.
//
// Main thread only.
#include <cstdint>
#include <map>

#include <rapidjson/document.h>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/protocol/ProtocolEnums.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class CreditMakeEquipment : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    struct CreditMakeItem {
        uint32_t credit = 0; // honour points needed
        uint32_t remark = 0; // smelting points needed
    };

    static void Show(UILayerEx* owner);
    bool init() override;
    void onShow() override;
    void onClose() override;
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;

    void OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg);
    // Rebuilds the list from the offers (the "data" of "cremklist").
    void GenList(const rapidjson::Value& data);
    void Onbtn_click(engine::CCObject* sender, engine::gui::TouchEventType event);
    void RealMake();
    void Onbtn_ronghe(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_help(engine::gui::Widget* widget);

    const std::map<uint32_t, CreditMakeItem>& getOffers() const { return m_offers; }
    uint32_t getChosen() const { return m_chosen; }

private:
    void showPoints();

    std::map<uint32_t, CreditMakeItem> m_offers;
    uint32_t m_chosen = 0;
};

// Opens the honour-point forging dialog on the owner.
void ShowCreditMake(UILayerEx* owner);
