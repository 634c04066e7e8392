#pragma once

// The forge dialog: the one piece of equipment the server holds ready to be
// built for the player. The player builds it with smelting points (paying
// what is missing in crystals after a confirmation) or asks for another
// piece (two refreshes free, later ones after a confirmation that names
// their price). It is opened and refreshed by the smelting dialog when the
// server sends the waiting piece; it follows the player's points and
// refreshes through the property notices and tells of a built piece when
// the piece arrives in the bag. It never changes anything itself.
//
// Main thread only.
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "Classes/item/ItemBase.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class MakeEquipment : public UILayerEx::UIPopupLayer {
public:
    // Opens the dialog on the owner's popup chain; nothing opens without an
    // item or when the layout can not be had.
    static void Show(UILayerEx* owner, const boost::shared_ptr<protocol::game_server::ItemBase>& item);

    // The smelting points that building a piece of that colour index costs.
    static uint32_t BuildCost(uint32_t colorIdx);
    // The crystals that pay a shortfall of smelting points at `scaling`
    // points a crystal, rounded up; false when the scaling gives no sound
    // price (0, negative, not a number, or a price beyond 32 bits).
    static bool CristalsFor(uint32_t shortfall, float scaling, uint32_t* cristals);

    bool init(const boost::shared_ptr<protocol::game_server::ItemBase>& item);
    // Shows another waiting piece.
    void UpdateItemDetail(const boost::shared_ptr<protocol::game_server::ItemBase>& item);

    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override {}
    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                      unsigned long long uid, boost::shared_ptr<protocol::game_server::ItemBase>& item,
                      boost::shared_ptr<protocol::game_server::ItemBase>& other) override;
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;

    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_refresh(engine::gui::Widget* widget);
    void Onbtn_dazao(engine::gui::Widget* widget);
    // The confirmed refresh and the confirmed build with crystals.
    void RealRefresh();
    void OnCreate_cristal();

    unsigned long long getWaitUid() const { return m_waitUid; }
    uint32_t getColorIdx() const { return m_colorIdx; }

private:
    using UIPopupLayer::init;
    void updateTimes();
    void updateCost();

    unsigned long long m_waitUid = 0;
    uint32_t m_colorIdx = 0;
};
