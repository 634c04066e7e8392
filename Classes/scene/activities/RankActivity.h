#pragma once

// The ranking events: ChargeRankActivity ranks players by what they
// recharged during the event ("activity_chargerank.json", key
// "ChargeRankActivity"), ConsumeRankActivity by what they spent
// ("activity_cost.json", key "ConsumeRankActivity"). Each shows the end
// time, the player's own rank, one row per prize place with its holder and
// awards, and a claim button whose picture tells whether the prize was
// taken; the help box explains the rule with the last place group's need.
//
// Main thread only.
#include "Classes/scene/activities/ActivityDialog.h"
#include "Classes/scene/activities/ActivityRows.h"

class RankActivity : public ActivityDialog {
public:
    // Rebuilds the dialog from a list reply.
    void GenList(const rapidjson::Value& data);
    // The claim button's picture: taken (true) or still to claim.
    void SetBtnGetState(bool taken);

    void Onbtn_receive(engine::gui::Widget* button);
    void Onbtn_explain(engine::gui::Widget* button);

    // The need of the last place group, from the latest list with entries.
    int threshold() const { return m_threshold; }

protected:
    struct Names {
        const char* layout;
        const char* list;       // list request and reply ptype
        const char* claim;      // claim request and reply ptype
        const char* lastRowKey; // text of the last place group
        const char* heldKey;    // text of a place someone holds
        const char* helpKey;    // help box text
    };
    explicit RankActivity(const Names& names) : m_names(names) {}
    bool initActivity();
    void OnJsonReply(const std::string& ptype, const rapidjson::Document& reply) override;

private:
    Names m_names;
    int m_threshold = 0;
};

class ChargeRankActivity : public RankActivity {
public:
    static void Show(UILayerEx* owner);
    bool init() override { return initActivity(); }

private:
    friend class ActivityDialog;
    ChargeRankActivity();
};

class ConsumeRankActivity : public RankActivity {
public:
    static void Show(UILayerEx* owner);
    bool init() override { return initActivity(); }

private:
    friend class ActivityDialog;
    ConsumeRankActivity();
};
