/*
 * Connects a dialog to message id 99 while it is on the stage: each message is decoded as
 * S2C_JsonMsg and passed to HandleJsonMsg, and leaving the stage drops every registration.
 */
#include "Classes/scene/battle/BattleJsonDialog.h"

#include "Classes/protocol/AccountMessages.h"

void BattleJsonDialog::onEnter()
{
    listen(99, msgdispatch_selector(BattleJsonDialog::OnRecvMsgJsonMsg));
    UIPopupLayer::onEnter();
}

void BattleJsonDialog::onExit()
{
    ClearHandleMap();
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void BattleJsonDialog::listen(unsigned int id, MsgDispatcher::MsgHandler handler)
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->RegMsgDelegate(id, this, handler);
}

void BattleJsonDialog::OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    protocol::game_server::S2C_JsonMsg json;
    msg.GetMsg(json);
    HandleJsonMsg(json);
}
