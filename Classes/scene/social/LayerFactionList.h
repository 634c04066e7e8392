#pragma once

// The guild list (main-scene state 8, for a player without a guild): the
// guilds the server lists, each with a join button, and the popups to found
// a guild, to find one by its id and to see the guild ranking. When the
// server accepts a join, the player's guild is recorded and the guild home
// screen opens.
//
// Main thread only.
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class LayerFactionList : public UILayerEx, public MsgDispatcher::MsgDelegate {
public:
    static LayerFactionList* create();

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override;

    void OnButtonClick(engine::CCObject* sender, engine::gui::TouchEventType type);
    void OnClickJoin(engine::CCObject* sender, engine::gui::TouchEventType type);
    void ConfirmJoin(engine::CCObject* guildId);

    void OnRecvMsgFactionList(MsgData& msg);
    void OnRecvMsgRequestFactionJoin(MsgData& msg);

    engine::gui::Widget* GetLayout() const { return m_root; }

private:
    engine::gui::Widget* m_root = nullptr;
};

// Founding a guild: a name field; the name is checked against the bad-word
// list before it is sent.
class DlgCreateFaction : public UILayerEx::UIPopupLayer {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_create(engine::gui::Widget* widget);
};

// Finding a guild by its id, typed as "<high>-<low>".
class DlgFactionSearch : public UILayerEx::UIPopupLayer {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    void Onbtn_close(engine::gui::Widget* widget);
    void Onbtn_search(engine::gui::Widget* widget);
    // The two halves of a typed guild id: the decimal numbers before and
    // after the first "-", each read as atoi reads it; false when there is
    // no "-", a half is 0, negative or does not fit 32 bits.
    static bool ParseGuildId(const std::string& text, uint32_t& high, uint32_t& low);
};
