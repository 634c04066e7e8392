#pragma once

// The VIP details: one page per VIP level (1 to 15) with the level's
// privileges from the VIP table, the player's own level and progress, and a
// claim button for the page's VIP gift. A claim goes to the server as
// {"ptype":"vipgift_get"}; the server's "vipgift_state" notice (whose mask
// the HUD stores first) moves the dialog on to the next claimable page.
//
// Main thread only.
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class VIPDetail : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate {
public:
    // Opens the dialog modally over the owner; nothing when init fails.
    static void Show(UILayerEx* owner);

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void onShow() override {}
    void onClose() override {}

    // Shows the page of a level (held to 1..15); nothing when it is shown.
    void updateDetails(int level);
    // The claim button of the page shown.
    void updateGiftBen();
    // After a claim notice: the next page when its gift can be claimed,
    // else the claim button of this one.
    void updateGiftGoNext();

    void Onbtn_next(engine::gui::Widget*);
    void Onbtn_prev(engine::gui::Widget*);
    void Onbtn_close(engine::gui::Widget*);
    void Onbtn_charge(engine::gui::Widget*);
    void Onbtn_charge_receive(engine::gui::Widget*);
    void OnRecvMsgJsonMsg(MsgData& msg);

    int GetPageLevel() const { return m_pageLevel; }

private:
    int m_pageLevel = 0;
};
