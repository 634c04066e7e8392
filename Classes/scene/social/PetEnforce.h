#pragma once

// The mercenary training popup ("partner_enforce.json"): re-rolls the four
// trained values of one mercenary by one of four training options, shows the
// old and the rolled values side by side, and sends the player's accept.
// Option 0 can be run ten times at once through the ten-times box, three
// times free and beyond that as the VIP level allows. The server rolls; the
// popup sends one training at a time and waits for the server's answer
// before the next.
//
// The popup is opened for a position in the player's mercenary list; a
// position outside the list opens nothing (logged), and the mercenary is
// looked up again, range-checked, on every use.
//
// Main thread only.
#include "Classes/network/JsonMsgDispatcher.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/protocol/PlayerRecords.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"

class PetEnforce : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate, public JsonMsgDispatcher {
public:
    static constexpr unsigned int kOptions = 4;
    static constexpr unsigned int kFreeTenTimes = 3;

    ~PetEnforce() override = default;

    // Opens the training of the mercenary at that list position over the
    // owner.
    static void Show(UILayerEx* owner, int mercenaryIndex);
    bool init(int mercenaryIndex);

    void onEnter() override;
    void onExit() override;
    void onShow() override;
    void onClose() override {}

    void Onbtn_enforce(engine::gui::Widget* button);
    void Onbtn_result(engine::gui::Widget* button);
    void Onbtn_close(engine::gui::Widget* button);
    void OnChkClick(engine::CCObject* sender, engine::gui::CheckBoxEventType event);

    void OnRecvMsgMercenaryEnforce(MsgData& msg);
    void OnSyncMercenaryUpdateProp4(MsgData& msg);
    void OnRecvJsonMsg(MsgData& msg);
    void OnTenTimesResult(const rapidjson::Value& data);

    bool isReady() const { return m_ready; }
    unsigned int tenTimesUsed() const { return m_tenTimesUsed; }
    int mercenaryIndex() const { return m_index; }

private:
    PetEnforce() = default;
    using UIPopupLayer::init;

    // The trained mercenary, or null when the position has left the list.
    protocol::game_server::SMercenaryData* mercenary() const;
    engine::gui::CheckBox* tenTimesBox();
    bool tenTimesSelected();
    // The option-0 cost label in gold at the price of a training (ten when
    // tenTimes), when option 0 is paid in gold.
    void showOptionZeroGold(unsigned int trainings);
    void showCurrentValues();

    int m_index = 0;
    bool m_ready = false;
    unsigned int m_vipLevel = 0;
    unsigned int m_tenTimesUsed = 0;
};
