#pragma once

// The login reward activities: rewards for the number of days logged in
// (DlgLoginActivity, "activity_cumlogin.json", key "LoginActivity") and
// for logging in on given dates (DlgLoginDateActivity,
// "activity_datelogin.json", key "LoginDateActivity"). Each asks for its
// whole tier list once, lists the tiers with their awards, and claims a
// reached tier by its row key; the server answers a claim by removing the
// row (or with a new list).
//
// Main thread only.
#include "Classes/scene/activities/ActivityDialog.h"
#include "Classes/scene/activities/ActivityRows.h"

class LoginRewardActivity : public ActivityDialog {
public:
    // Rebuilds the list from a list reply.
    void GenList(const rapidjson::Value& data);
    // Removes the row of a claimed tier ("data"."index").
    void UpdateList(const rapidjson::Value& data);
    void OnClickRequestAward(engine::CCObject* sender, engine::gui::TouchEventType type);
    void onClose() override;

protected:
    struct Names {
        const char* layout;
        const char* list;         // list request and reply ptype
        const char* claim;        // claim ptype
        const char* removal;      // removal reply ptype
        const char* rowTitleKey;  // string-table key of a row's title
        bool summary;             // fills "lab_changdays" with the days
    };
    explicit LoginRewardActivity(const Names& names) : m_names(names) {}
    bool initActivity();
    void OnJsonReply(const std::string& ptype, const rapidjson::Document& reply) override;

private:
    Names m_names;
};

class DlgLoginActivity : public LoginRewardActivity {
public:
    static void Show(UILayerEx* owner);
    bool init() override { return initActivity(); }

private:
    friend class ActivityDialog;
    DlgLoginActivity();
};

class DlgLoginDateActivity : public LoginRewardActivity {
public:
    static void Show(UILayerEx* owner);
    bool init() override { return initActivity(); }

private:
    friend class ActivityDialog;
    DlgLoginDateActivity();
};
