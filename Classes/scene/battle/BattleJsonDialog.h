#pragma once

// The base of the battle dialogs that talk over the JSON side channel: a
// popup that, while on the stage, hands every S2C_JsonMsg (id 99) to its
// own ptype map without marking it handled, so the HUD and other dialogs
// still see it. A subclass maps its ptypes in onEnter before calling this
// onEnter; onExit clears the map and every message handler.
//
// Main thread only.
#include "Classes/network/JsonMsgDispatcher.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class BattleJsonDialog : public UILayerEx::UIPopupLayer, public JsonMsgDispatcher, public MsgDispatcher::MsgDelegate {
public:
    void onEnter() override;
    void onExit() override;
    void onShow() override {}

    // S2C_JsonMsg (id 99).
    void OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg);

    // Registers the handler of the id with the application's dispatcher.
    void listen(unsigned int id, MsgDispatcher::MsgHandler handler);
};
