#pragma once

// The gem level-up popup: one gem of the bag, with the luck the player has
// gathered, what the next level costs, and two ways up: the plain request
// (which may fail and then adds luck) and the sure one paid with diamonds.
// A level-up that succeeds brings the gem of the next level, which the
// popup then follows. It never changes an item itself and sends nothing on
// close.
//
// Main thread only.
#include <cstdint>

#include <boost/shared_ptr.hpp>

#include "Classes/item/ItemBase.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class GemLevelup : public UILayerEx::UIPopupLayer {
public:
    // Opens the popup on the owner for a gem of the bag; nothing opens for
    // anything else.
    static void Show(UILayerEx* owner, unsigned long long gemId);

    bool init(unsigned long long gemId);
    // Shows the gem (a template id of 0 keeps the gem shown).
    void updateDetail(unsigned long long gemId, unsigned int templateId);
    void Onbtn_up(engine::gui::Widget* widget);
    void Onbtn_luckup(engine::gui::Widget* widget);
    // The sure level-up, once confirmed.
    void OnLuckUp();
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_help(engine::gui::Widget* widget);

    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override {}
    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                      unsigned long long uid, boost::shared_ptr<protocol::game_server::ItemBase>& item,
                      boost::shared_ptr<protocol::game_server::ItemBase>& other) override;
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE type, long long oldValue, long long newValue) override;

    unsigned long long getGemId() const { return m_gemId; }
    unsigned int getTemplateId() const { return m_templateId; }

private:
    using UIPopupLayer::init;
    // "lbl_luck" and "luck_bar" from the player's gem luck.
    void updateLuck();

    unsigned long long m_gemId = 0;
    unsigned int m_templateId = 0;
};
