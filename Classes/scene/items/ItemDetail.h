#pragma once

// The item detail popup: one piece of equipment in full (name, level,
// attributes, stars, special properties and gems, drawn by the icon's
// detail builder) with what can be done with it from where it lies: sell it
// from the bag, take it off the hero or a mercenary, lock or unlock it,
// exchange a worn piece, and open the workshop popups. The view-only form
// shows an item the player does not own, with every action hidden.
//
// The popup never changes an item itself: its requests go to the server,
// and the item notices of the main scene redraw it (a change), or close it
// (a removal). When it closes after a change to a piece the hero wears, it
// asks the server to refresh the hero's attributes.
//
// Main thread only.
#include <boost/shared_ptr.hpp>

#include "Classes/item/ItemBase.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class ItemDetail : public UILayerEx::UIPopupLayer {
public:
    // Where the shown item lies.
    enum Place { kInBag = 0, kWornByHero = 1, kWornByMercenary = 2 };

    // The owned-item form: an item in the bag, worn by the hero, or worn by
    // the mercenary (0 for the hero and the bag). Nothing opens when the
    // item is found nowhere or is not equipment.
    static void Show(UILayerEx* owner, unsigned long long uniqueId, unsigned int mercenaryId);
    // The view-only form; nothing opens for an empty item or one that is
    // not equipment.
    static void Show(UILayerEx* owner, boost::shared_ptr<protocol::game_server::ItemBase> item, TipsLayerType kind);

    bool init(unsigned long long uniqueId, unsigned int mercenaryId);
    bool init(boost::shared_ptr<protocol::game_server::ItemBase> item, TipsLayerType kind);

    void updateDetail(boost::shared_ptr<protocol::game_server::ItemBase> const& item, TipsLayerType kind);
    // Stores the lock state of the item and shows it on "btn_lock".
    void UpdateLockBtn(boost::shared_ptr<protocol::game_server::ItemBase> const& item);

    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_change(engine::gui::Widget* widget);
    void Onbtn_sell(engine::gui::Widget* widget);
    void Onbtn_xilian(engine::gui::Widget* widget);
    void Onbtn_up(engine::gui::Widget* widget);
    void Onbtn_sq_pass(engine::gui::Widget* widget);
    void Onbtn_sq_up(engine::gui::Widget* widget);
    void Onbtn_gem(engine::gui::Widget* widget);
    void Onbtn_lock(engine::gui::Widget* widget);
    void Onbtn_sq_rh(engine::gui::Widget* widget);

    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    // A piece worn by the hero that changed while the popup was open: the
    // server is asked to refresh the hero's attributes.
    void onClose() override;
    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                      unsigned long long uid, boost::shared_ptr<protocol::game_server::ItemBase>& item,
                      boost::shared_ptr<protocol::game_server::ItemBase>& other) override;

    unsigned long long getUniqueId() const { return m_uniqueId; }
    unsigned int getMercenaryId() const { return m_mercenaryId; }
    int getPlace() const { return m_place; }
    bool isChanged() const { return m_changed; }
    bool isLocked() const { return m_locked; }

private:
    using UIPopupLayer::init;
    // Popup set-up and the layout, shared by both forms.
    bool initLayout();
    // The item by its unique id in the bag, on the hero or on a mercenary.
    boost::shared_ptr<protocol::game_server::ItemBase> findOwnedItem() const;

    unsigned long long m_uniqueId = 0;
    unsigned int m_mercenaryId = 0;
    bool m_changed = false;
    int m_place = kInBag;
    bool m_locked = false;
};
