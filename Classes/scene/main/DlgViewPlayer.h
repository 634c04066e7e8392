#pragma once

// Viewing another player: DlgViewPlayer shows the player's portrait, name
// and level, worn equipment in ten slots, fourteen property values and
// battle power, the faction name when the server sends it, and buttons to
// ask for friendship, drop a friend and start a private chat. It asks with
// C2S_ViewPlayer (id 111) and fills itself from S2C_ViewPlayer (id 94); the
// friendship state arrives as the JSON notice "friendsview".
//
// DlgChatPlayerList shows, as a grid of head icons, the distinct players who
// wrote in the world, faction or private chats; a head opens DlgViewPlayer.
//
// Main thread only.
#include <cstdint>
#include <string>

#include "Classes/item/ItemBase.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/protocol/PlayerRecords.h"
#include "Classes/scene/main/ChatPlayerMsg.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "engine/base/ccTypes.h"

class DlgViewPlayer : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
    // The dialog is set up only with the player it shows.
    using UILayerEx::UIPopupLayer::init;

public:
    DlgViewPlayer() = default;
    ~DlgViewPlayer() override = default;

    static void Show(UILayerEx* owner, unsigned long long playerId);
    bool init(unsigned long long playerId);
    void onEnter() override;
    void onExit() override;
    void onShow() override {}
    void onClose() override {}
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;

    void OnRecvMsgViewPlayer(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg);
    void OnRecvMsgArenaChallenge(MsgDispatcher::MsgDelegate::MsgData& msg);
    // Shows the item in an equipment slot (0 to 9), or empties the slot.
    void UpdateSlotItem(const protocol::game_server::ItemPtr& item, int slot, const engine::ccColor3B& colour);
    void UpdatePropView(const protocol::game_server::SPlayerBaseData& base,
                        const protocol::game_server::SPlayerStatus& status, unsigned int showProps,
                        unsigned int showName);
    void UpdateFriendsView(bool show);
    void OnClickedOpFriend(engine::CCObject* button, engine::gui::TouchEventType event);
    void OnClickedChatFriend(engine::CCObject* button, engine::gui::TouchEventType event);

    // The number in the widget name "equip_%d" of an equipment slot; 0 for
    // a slot outside 0 to 9.
    static int SlotWidgetNumber(int slot);
    // The portrait file of a race and sex, from the first or the second set.
    static const char* PortraitFile(unsigned int race, unsigned int sex, bool firstSet);
    // Whether the first portrait set is still in use in this process.
    static bool& isKwopImage();

    bool IsOnline() const { return m_online; }
    int GetRelation() const { return m_relation; }
    unsigned long long GetPlayerId() const { return m_playerId; }
    const std::string& GetName() const { return m_name; }

private:
    engine::gui::Widget* optional(const char* name) const;

    bool m_online = false;
    int m_relation = 0;
    unsigned long long m_playerId = 0;
    unsigned int m_level = 0;
    std::string m_name;
};

class DlgChatPlayerList : public UILayerEx::UIPopupLayer {
    // The list is set up only with the players it lists.
    using UILayerEx::UIPopupLayer::init;

public:
    DlgChatPlayerList() = default;
    ~DlgChatPlayerList() override = default;

    static void Show(UILayerEx* owner, bool club);
    bool init(bool club);
    void onShow() override;
    void onClose() override;
    void Onbtn_close(engine::gui::Widget* sender);
    void Onbtn_type(engine::gui::Widget* sender);
    void OnClickViewPlayer(engine::CCObject* icon, engine::gui::TouchEventType event);
    // The grid of the world or faction list, or of the private chats.
    void onShowNormal();
    void onShowPrivate();

private:
    // Adds the cell of a sender that has none yet; counter counts the cells.
    void addCell(const ChatPlayerMsg& msg, int& counter, float& x, float& y);

    bool m_club = false;
};
