#pragma once

// The gold-egg activity ("activity_dropegg.json"): the event's period, the
// cost of one smash and the smashes left; a tap on the egg asks the server
// to smash it and shows the prize text it answers. The egg ignores taps
// while a smash is on its way (it stays touchable, so that such a tap is
// not taken for a tap outside, which would close the dialog). Opened from the activity list and at login
// by the key "GoldEggActivity".
//
// Main thread only.
#include "Classes/scene/activities/ActivityDialog.h"
#include "Classes/scene/activities/ActivityRows.h"

class DlgGoldEgg : public ActivityDialog {
public:
    static void Show(UILayerEx* owner);
    bool init() override;

    // Applies a state reply ("goldegg").
    void UpdateUi(const rapidjson::Value& data);
    // Applies a smash reply ("dropgoldegg") and shows its prize text.
    void OnDropEgg(const rapidjson::Value& data);

    void Onbtn_clickEgg(engine::gui::Widget* button);
    // "btn_charge" jumps to the recharge dialog; "btn_help" is the touch
    // hub's (help topic 2).
    void Onbtn_click(engine::gui::Widget* button);

    int dropsLeft() const { return m_dropsLeft; }

protected:
    void OnJsonReply(const std::string& ptype, const rapidjson::Document& reply) override;

private:
    friend class ActivityDialog;
    DlgGoldEgg() = default;
    void showCostAndDrops(const rapidjson::Value& data);

    int m_dropsLeft = 0;
    bool m_smashPending = false;
};
