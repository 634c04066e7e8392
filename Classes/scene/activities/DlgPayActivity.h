#pragma once

// The tiered reward activities: a paged list of tiers, each with up to three
// awards and a claim button that takes touches once the tier is reached and
// not yet claimed. Four dialogs share the behaviour and differ in their
// layout, their request names, the member that keys a row and their
// summary line:
//
//   DlgPayActivity      days with a recharge        "payact"
//   DlgPayActivityEx    the same, with the money     "payactex"
//   DlgChargeActivity   the recharged total          "chargeact"
//   DlgConsumeActivity  the spent total              "consumeact"
//
// Pages are asked for when the dialog opens and whenever the list is
// scrolled to its bottom, at most once per 2 s of game time while no reply
// has come; every page reply allows the next request at once. A claim sends
// the row's key; the row goes when the server's "...update" reply names it.
//
// Main thread only.
#include <cstdint>

#include "Classes/scene/activities/ActivityDialog.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"

namespace engine::gui {
class ListView;
}

class DlgTierActivity : public ActivityDialog {
public:
    // The shortest game time between two page requests, in seconds.
    static constexpr double kPageInterval = 2.0;

    bool init() override;
    void onClose() override;
    void OnJsonReply(const std::string& ptype, const rapidjson::Document& reply) override;

    // Sends the next page request unless there is no further page or the
    // last request is younger than kPageInterval.
    void RequestMoreItem();
    void OnListViewEvent(engine::CCObject* sender, engine::gui::ScrollviewEventType type);
    // A page reply: rows appended (the list and header rebuilt on "reset").
    void GenList(const rapidjson::Document& reply);
    // A removal reply: the first row of the key named goes.
    void UpdateList(const rapidjson::Document& reply);
    void OnClickRequestAward(engine::CCObject* sender, engine::gui::TouchEventType event);
    void Onbtn_click(engine::gui::Widget* button);

    int nextIndex() const { return m_nextIndex; }
    bool more() const { return m_more; }
    uint32_t pageFlag() const { return m_pageFlag; }

protected:
    // What makes one member of the family.
    struct Kind {
        const char* layout;
        const char* list;        // the page request and reply ptype
        const char* titleKey;    // the row title, with "chargeDay"
        bool keyedByIdx;         // rows keyed by "idx" (else "chargeDay")
    };
    explicit DlgTierActivity(const Kind& kind) : m_kind(kind) {}
    // The summary line of the first page.
    virtual std::string Summary(const rapidjson::Value& data) const = 0;

private:
    engine::gui::ListView* listView();

    Kind m_kind;
    int m_nextIndex = 0;
    // The game time of the request no reply has answered yet. Measured
    // from kNoRequest, the first request and the one after a reply go out
    // at once, even in the first seconds of the game clock.
    static constexpr double kNoRequest = -1e9;
    double m_lastRequest = kNoRequest;
    bool m_more = true;
    uint32_t m_pageFlag = 0;
};

class DlgPayActivity : public DlgTierActivity {
public:
    static void Show(UILayerEx* owner);

protected:
    DlgPayActivity();
    std::string Summary(const rapidjson::Value& data) const override;
    friend class ActivityDialog;
};

class DlgPayActivityEx : public DlgTierActivity {
public:
    static void Show(UILayerEx* owner);

protected:
    DlgPayActivityEx();
    std::string Summary(const rapidjson::Value& data) const override;
    friend class ActivityDialog;
};

class DlgChargeActivity : public DlgTierActivity {
public:
    static void Show(UILayerEx* owner);

protected:
    DlgChargeActivity();
    std::string Summary(const rapidjson::Value& data) const override;
    friend class ActivityDialog;
};

class DlgConsumeActivity : public DlgTierActivity {
public:
    static void Show(UILayerEx* owner);

protected:
    DlgConsumeActivity();
    std::string Summary(const rapidjson::Value& data) const override;
    friend class ActivityDialog;
};
