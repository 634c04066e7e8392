#pragma once

// The gem popups of a piece of equipment.
//
// GemEmbed shows the piece with its four sockets (0: not made yet; all
// ones: made and empty; else the template id of the gem in it): it makes
// sockets, in order, takes gems out, sends the request that acts on all
// sockets, and opens the gem picker for an empty socket; it also shows the
// set bonus the piece's gems give and what the next one needs.
// SelectGemForEmbed lists the player's gems, by colour, best first; a gem
// chosen there goes through the main scene's item click router to
// SendGemEmbedMsg, which sends the embed request and closes the picker.
//
// Neither changes the piece itself: the piece's change notices redraw
// GemEmbed. Closing GemEmbed after its embed-all request on a piece the
// hero wears makes the server recompute the hero's attributes; the picker
// sends nothing on close.
//
// Main thread only.
#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Classes/item/ItemBase.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class GemEmbed : public UILayerEx::UIPopupLayer {
public:
    static constexpr uint32_t kSocketNotMade = 0;
    static constexpr uint32_t kSocketEmpty = 0xFFFFFFFFu;

    // The bonus line of a gem's description: the description without its
    // first skip bytes (and without a character those bytes cut into), up
    // to the first character that also occurs in the split text. Empty when
    // the description is not longer than skip bytes.
    static std::string GemBonusText(const std::string& description, size_t skip, const std::string& split);

    // Opens the popup on the owner; nothing opens when the piece is found
    // neither in the bag nor on the hero nor on a mercenary.
    static void Show(UILayerEx* owner, unsigned long long uniqueId);

    bool init(unsigned long long uniqueId);
    void updateDetail(const boost::shared_ptr<protocol::game_server::ItemBase>& item);
    // A socket image was touched (its tag is the socket number plus 1).
    void OnTouchSlot(engine::gui::Widget* widget);
    // The message-box answers: take the gem out of the socket in the user
    // object; make socket 0 to 3.
    void OnUnembed(engine::CCObject* socket);
    void OnOpenSlot0();
    void OnOpenSlot1();
    void OnOpenSlot2();
    void OnOpenSlot3();
    void Onbtn_do(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_help(engine::gui::Widget* widget);

    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override;
    void OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, protocol::game_server::PACKAGE_TYPE package,
                      unsigned long long uid, boost::shared_ptr<protocol::game_server::ItemBase>& item,
                      boost::shared_ptr<protocol::game_server::ItemBase>& other) override;

    unsigned long long getUniqueId() const { return m_uniqueId; }
    bool isChanged() const { return m_changed; }
    bool isWornByHero() const { return m_wornByHero; }
    uint32_t getSocket(unsigned int s) const { return s < 4 ? m_sockets[s] : 0; }

private:
    using UIPopupLayer::init;
    void makeSlot(uint32_t socket);

    unsigned long long m_uniqueId = 0;
    bool m_changed = false;
    bool m_wornByHero = false;
    uint32_t m_sockets[4] = {};
};

class SelectGemForEmbed : public UILayerEx::UIPopupLayer {
public:
    // Opens the picker for one socket of the piece on the owner.
    static void Show(UILayerEx* owner, unsigned long long equipmentId, unsigned int socket);

    bool init(unsigned long long equipmentId, unsigned int socket);
    // Lists the gems of one colour (1 red, 2 green, 3 blue, 4 yellow; -1
    // all), higher levels first, equal levels in the bag's order.
    void ShowGemByType(int type);
    engine::gui::Widget* MakeGemIcon(const boost::shared_ptr<protocol::game_server::ItemBase>& item);
    void OnBtnGemTypeClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnItemWidgetClick(engine::CCObject* sender, engine::gui::TouchEventType event);
    void Onbtn_close(engine::gui::Widget* widget);

    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override {}

    unsigned long long getEquipmentId() const { return m_equipmentId; }
    unsigned int getSocket() const { return m_socket; }

private:
    using UIPopupLayer::init;

    unsigned long long m_equipmentId = 0;
    unsigned int m_socket = 0;
};
