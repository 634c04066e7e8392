#pragma once

// The bet big/small activity ("activity_yabao.json"): the event's period,
// the player's charge during the event, the charge one bet needs, the
// success rate and the stakes. A bet takes the bet button and the OK of
// the confirmation; the server decides and the result comes as a notice.
// Big and small send the same request: the server does not learn the
// choice. Opened from the activity list and at login by "BetBSActivity".
//
// The bet buttons do nothing until the first list reply has arrived:
// before it the stakes are unknown.
//
// Main thread only.
#include "Classes/scene/activities/ActivityDialog.h"
#include "Classes/scene/activities/ActivityRows.h"

class DlgBetBSActivity : public ActivityDialog {
public:
    static void Show(UILayerEx* owner);
    bool init() override;

    // Applies a list reply ("BetBSActivity_List").
    void GenList(const rapidjson::Value& data);
    // Reports a result notice ("BetBSActivity_Return").
    void OnReturnMsg(const rapidjson::Value& data);

    void Onbtn_clickget(engine::gui::Widget* button);
    void Onbtn_charge(engine::gui::Widget* button);
    // Message-box handlers: the recharge jump and the confirmed bet.
    void go_charge();
    void OnRealGet();

protected:
    void OnJsonReply(const std::string& ptype, const rapidjson::Document& reply) override;

private:
    friend class ActivityDialog;
    DlgBetBSActivity() = default;

    int m_getCount = 0;
    int m_lostCount = 0;
    int m_valueNeed = 0;
    int m_valueAll = 0;
    bool m_listed = false;
};
