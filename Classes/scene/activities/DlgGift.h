#pragma once

// The achievement gifts ("dialog-gift.json") and the gift-code entry
// ("cdkey.json"). The gift dialog asks for the list each time it enters
// the stage and appends one row per gift the server lists (texts, the
// award's item icon, a claim button or the "not yet" mark); a claim sends
// the gift's id and the row goes when the server confirms the award. Its
// gift-code button stays hidden until the server's "DlgGift_showcdk"
// notice. The gift-code dialog sends the code as typed (or pasted).
//
// Main thread only.
#include <vector>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class DlgGift : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onShow() override {}
    void onClose() override {}
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;

    // Appends one row per gift to the list.
    void UpdateUI(std::vector<protocol::game_server::SAchievementItem>& items);
    void OnRecvSyncAchievementItem(MsgData& msg);
    void OnRecvSyncAchievementAward(MsgData& msg);
    void OnRecvMsgJsonMsg(MsgData& msg);
    void OnClickRequestAward(engine::CCObject* sender, engine::gui::TouchEventType event);
    void Onbtn_close(engine::gui::Widget* button);
    void Onbtn_cdk(engine::gui::Widget* button);

private:
    DlgGift() = default;
};

class DlgCDKey : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    static void Show(UILayerEx* owner);
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onShow() override {}
    void onClose() override {}
    // A touch outside the content does not close this dialog.
    void OnSelfClicked(engine::CCObject*, engine::gui::TouchEventType) override {}

    void Onbtn_close(engine::gui::Widget* button);
    // Sends the code in the field (as it stands, empty included) and closes.
    void Onbtn_yes(engine::gui::Widget* button);
    // Replaces the field's text with the pasteboard's (empty without text).
    void Onbtn_paste(engine::gui::Widget* button);

private:
    DlgCDKey() = default;
};
