#pragma once

// The training rebate activity ("activity_yongbingfanzuan.json"): for each
// of the three training kinds the crystals spent during the event and the
// rebate percentage, the total rebate, a claim button and a shortcut to the
// mercenary training. Opened from the activity list and at login by the key
// "YBFZActivity".
//
// Main thread only.
#include "Classes/network/JsonMsgDispatcher.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class DlgYBFZActivity : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate, public JsonMsgDispatcher {
public:
    static constexpr unsigned int kKinds = 3;
    // The lowest player level that may open the training from here.
    static constexpr unsigned int kTrainingLevel = 15;

    ~DlgYBFZActivity() override = default;

    static void Show(UILayerEx* owner);
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onShow() override {}
    void onClose() override {}

    void OnRecvMsgJsonMsg(MsgData& msg);
    // Applies the "data" of a list reply.
    void GenList(const rapidjson::Value& data);

    void Onbtn_close(engine::gui::Widget* button);
    void Onbtn_clickget(engine::gui::Widget* button);
    void Onbtn_peiyang(engine::gui::Widget* button);

    // The rebate of an amount at a percentage, truncated toward zero,
    // computed in 64 bits so that a large amount cannot wrap round.
    static long long Rebate(long long value, long long percent) { return value * percent / 100; }

private:
    DlgYBFZActivity() = default;
};
