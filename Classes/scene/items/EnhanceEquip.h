#pragma once

// The enhance popup of one piece of equipment: it asks the server to raise
// the piece's enhancement level and shows what the next level costs (gold
// and essence), computed here from the piece and its template. The piece
// is redrawn from its change notices; the popup never changes it itself.
// On close after a change, a piece worn by the hero makes the server
// recompute the hero's attributes.
//
// Main thread only.
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "Classes/item/ItemBase.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class EnhanceEquip : public UILayerEx::UIPopupLayer {
public:
    // The price of the next enhancement of a piece of quality q (its random
    // property count), template level L and enhancement e: gold starts at
    // (q * 200 + 1000) * L and essence at q + L / 5 + 1, and each level
    // already reached multiplies them by 1.4 and 1.6 (truncating). Computed
    // in 64 bits and held at kPriceLimit, so no input wraps around.
    struct Price {
        uint64_t money = 0;
        uint64_t essence = 0;
    };
    static constexpr uint64_t kPriceLimit = 1000000000000000ull;
    static Price ComputePrice(uint32_t quality, uint32_t templateLevel, uint32_t enhancement);

    // Opens the popup on the owner; nothing opens when the item is found
    // neither in the bag nor on the hero nor on a mercenary.
    static void Show(UILayerEx* owner, unsigned long long uniqueId);

    bool init(unsigned long long uniqueId);
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override;
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;
    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                      unsigned long long uid, boost::shared_ptr<protocol::game_server::ItemBase>& item,
                      boost::shared_ptr<protocol::game_server::ItemBase>& other) override;

    // Redraws the piece when its quality, template level or enhancement
    // differ from the last drawn.
    void updateDetail(const boost::shared_ptr<protocol::game_server::ItemBase>& item);
    // The price lines "lbl_msg", "lbl_jinghua" and "lbl_coin".
    void updateRes();

    void Onbtn_enforce(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_help(engine::gui::Widget* widget);

    unsigned long long getUniqueId() const { return m_uniqueId; }
    bool isWornByHero() const { return m_wornByHero; }
    bool isChanged() const { return m_changed; }

private:
    using UIPopupLayer::init;

    unsigned long long m_uniqueId = 0;
    bool m_wornByHero = false;
    bool m_changed = false;
    uint32_t m_quality = 0;
    uint32_t m_templateLevel = 0;
    uint32_t m_enhancement = 0;
    // The first draw happens whatever the cached values are.
    bool m_drawn = false;
};
