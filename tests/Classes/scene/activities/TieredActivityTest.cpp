// The tiered reward activities: pages asked for at most once per 2 s of
// game time, rows built from the tiers (hidden, reached and not reached,
// one to three awards), claims and the rows the server takes away, and the
// summary line of each of the four activities.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/scene/activities/DlgPayActivity.h"
#include "Classes/scene/hoverlayer/ActivityHooks.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "tests/support/MainSceneHarness.h"

namespace tiered_activity_test {

using namespace mainscenetest;
namespace gui = engine::gui;

namespace {

// Every dialog here is opened on the root layer of a running main scene, and the fake server's
// JSON replies drive its rows.
class TieredActivityTest : public MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        // A failed base setup leaves no scene, so the strings below would have nowhere to go.
        if (HasFatalFailure()) return;
        // These format strings fix the expected texts. With "%d0k gold", a gold value of 30000
        // shows as "30k gold", so the dialog passes the gold in ten-thousands. "Charged 123" for a
        // total of 1234 shows the charge summary dividing by 10.
        strings({{"SD_ACTIVITY_PRI", "Until %s"},
                 {"SD_PAYACTIVITY_TCD", "%d days"},
                 {"SD_PAYACTIVITYEX_TCD", "%d a day, %d days, %d paid"},
                 {"SD_CHARGEACTIVITY_TCD", "Charged %d"},
                 {"SD_CONSUMEACTIVITY_TCD", "Spent %d"},
                 {"SD_PAYACTIVITY_CDDESC", "Day %d"},
                 {"SD_CHARGEACTIVITY_CDDESC", "Charge %d"},
                 {"SD_CONSUMEACTIVITY_CDDESC", "Spend %d"},
                 {"MERC_GOLD_W_TXT", "%d0k gold"},
                 {"MERC_CRIS_TXT", "%d crystals"}});
    }

    // Moves the game clock on.
    static void later(double seconds) { overlayGlobals().startTime -= seconds; }

    // Returns null when "listitem" is missing or is not a ListView.
    static gui::ListView* rows(UILayerEx::UIPopupLayer* d)
    {
        return dynamic_cast<gui::ListView*>(dialogWidget(d, "listitem"));
    }
    static unsigned int rowCount(UILayerEx::UIPopupLayer* d)
    {
        // Returns 0 while the view or its item array is missing, so the waits below can poll
        // before any row exists.
        gui::ListView* view = rows(d);
        return view && view->getItems() ? view->getItems()->count() : 0;
    }
    static gui::Widget* in(gui::Widget* row, const char* path)
    {
        // The path may name a child of a child, as in "ImgItem_1:lab_dec".
        return UIHelperOverlayer::seekWidgetByName(row, path).get();
    }
    static std::string text(gui::Widget* w)
    {
        // Returns "?" for a missing or non-label widget, so the comparison fails instead of
        // dereferencing null.
        auto* label = dynamic_cast<gui::Label*>(w);
        return label ? label->getStringValue() : "?";
    }

    // The next page request's text.
    std::string pageRequest(const char* list)
    {
        std::string request;
        // EXPECT rather than ASSERT: a missing request is recorded and yields an empty string,
        // which also fails the caller's comparison.
        EXPECT_TRUE(jsonToServer(list, request));
        return request;
    }
};

TEST_F(TieredActivityTest, PagesComeAtMostOncePerTwoSecondsAndTiersBecomeRows)
{
    startMainScene();
    DlgChargeActivity::Show(LayerRoot::sharedLayerRoot());
    DlgChargeActivity* d = dialog<DlgChargeActivity>();
    ASSERT_NE(d, nullptr);
    // Opening the dialog asks for the first page at once, with index 0 and flag 0.
    EXPECT_EQ(pageRequest("chargeact"), R"({"ptype":"chargeact","idx":0,"flag":0})");

    // No reply yet: the bottom of the list asks again only after 2 s.
    d->OnListViewEvent(rows(d), gui::SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
    // Within 2 s of the opening request, repeated bottom events and plain scrolling send nothing.
    d->OnListViewEvent(rows(d), gui::SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
    d->OnListViewEvent(rows(d), gui::SCROLLVIEW_EVENT_SCROLLING);
    EXPECT_FALSE(jsonSentSince("chargeact"));
    // 2.1 s is just past the throttle. The two bottom events below then produce exactly one
    // request.
    later(2.1);
    d->OnListViewEvent(rows(d), gui::SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
    d->OnListViewEvent(rows(d), gui::SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
    EXPECT_EQ(pageRequest("chargeact"), R"({"ptype":"chargeact","idx":0,"flag":0})");
    EXPECT_FALSE(jsonSentSince("chargeact"));

    // Four tiers arrive, but three rows are expected. The tier with canGet 2 (key 150) gets no
    // row. canGet 1 is claimable and canGet 0 is not. The flag is the largest 32-bit value and
    // must come back unchanged.
    server->sendJson(R"({"ptype":"chargeact","data":{"reset":true,"title":"May 5","totleday":1234,"items":[)"
                     R"({"canGet":1,"chargeDay":100,"itemList":[{"type":0,"value":30000,"parm":0}]},)"
                     R"({"canGet":2,"chargeDay":150,"itemList":[]},)"
                     R"({"canGet":0,"chargeDay":200,"itemList":[{"type":1,"value":5,"parm":0},)"
                     R"({"type":0,"value":10000,"parm":0},{"type":1,"value":7,"parm":0}]},)"
                     R"({"canGet":1,"chargeDay":300,"itemList":[{"type":1,"value":1},{"type":1,"value":2},)"
                     R"({"type":1,"value":3},{"type":1,"value":4},{"type":1,"value":5}]}],)"
                     R"("idx":3,"more":true,"flag":4294967295}})");
    // The reply is handled asynchronously, so the test waits for the rows instead of checking at
    // once.
    ASSERT_TRUE(waitUntil([&] { return rowCount(d) == 3; }));
    EXPECT_EQ(dialogText(d, "lab_endTime"), "Until May 5");
    // A totleday of 1234 becomes 123 under "Charged %d".
    EXPECT_EQ(dialogText(d, "lab_changdays"), "Charged 123");

    // Rows by tier: key, title, claim button and the award slots shown.
    const struct {
        int key;
        bool claimable;
        // Each row shows at most three award slots. The 300 tier sends five awards and only the
        // first three appear.
        const char* slots[3]; // captions; null: slot hidden
    } expected[] = {
        {100, true, {"30k gold", nullptr, nullptr}},
        {200, false, {"5 crystals", "10k gold", "7 crystals"}},
        {300, true, {"1 crystals", "2 crystals", "3 crystals"}},
    };
    for (unsigned int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        gui::Widget* row = rows(d)->getItem(i);
        // For the charge activity the row tag is the tier's chargeDay.
        EXPECT_EQ(row->getTag(), expected[i].key);
        EXPECT_EQ(text(in(row, "ImageTitle")), "Charge " + std::to_string(expected[i].key));
        gui::Widget* claim = in(row, "btn_click");
        EXPECT_EQ(claim->getTag(), expected[i].key);
        // A tier that is not reached keeps its button enabled but not touchable, so the button
        // stays visible yet ignores taps.
        EXPECT_TRUE(claim->isEnabled());
        EXPECT_EQ(claim->isTouchEnabled(), expected[i].claimable);
        for (int k = 0; k < 3; ++k) {
            const std::string slot = "ImgItem_" + std::to_string(k + 1);
            // A slot with no award is disabled rather than removed.
            EXPECT_EQ(in(row, slot.c_str())->isEnabled(), expected[i].slots[k] != nullptr) << slot;
            if (expected[i].slots[k]) {
                EXPECT_EQ(text(in(row, (slot + ":lab_dec").c_str())), expected[i].slots[k]);
            }
        }
    }

    // After a reply the next page goes at once, with the flag handed out.
    d->OnListViewEvent(rows(d), gui::SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
    // A reply lifts the 2 s wait, so the next page goes out immediately, carrying the reply's idx
    // 3 and its flag.
    EXPECT_EQ(pageRequest("chargeact"), R"({"ptype":"chargeact","idx":3,"flag":4294967295})");
    // A page without "reset" appends; "more" false ends the paging.
    server->sendJson(R"({"ptype":"chargeact","data":{"items":[{"canGet":1,"chargeDay":400,"itemList":[]}],)"
                     R"("idx":4,"more":false,"flag":7}})");
    ASSERT_TRUE(waitUntil([&] { return rowCount(d) == 4; }));
    // The appended page has no totleday and no reset, so the summary keeps 123.
    EXPECT_EQ(dialogText(d, "lab_changdays"), "Charged 123");
    // With "more" false, even 5 s later the bottom of the list asks for nothing.
    later(5);
    d->OnListViewEvent(rows(d), gui::SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
    EXPECT_FALSE(jsonSentSince("chargeact"));

    // A claim sends the row's key; only the server's update takes the row.
    pressWidget(in(rows(d)->getItem(2), "btn_click"));
    std::string claim;
    ASSERT_TRUE(jsonToServer("chargeactaward", claim));
    // The claim sends the row's key as a string.
    EXPECT_EQ(claim, R"({"ptype":"chargeactaward","data":"300"})");
    // Claiming alone leaves the row in place. Only the server's update removes it.
    EXPECT_EQ(rowCount(d), 4u);
    // Index 999 matches no row and is ignored. Index 300 then removes that row, and 400 moves up
    // to position 2.
    server->sendJson(R"({"ptype":"chargeactupdate","data":{"index":999}})");
    server->sendJson(R"({"ptype":"chargeactupdate","data":{"index":300}})");
    ASSERT_TRUE(waitUntil([&] { return rowCount(d) == 3; }));
    EXPECT_EQ(rows(d)->getItem(2)->getTag(), 400);

    // A new first page rebuilds the list.
    server->sendJson(R"({"ptype":"chargeact","data":{"reset":true,"title":"June","totleday":5,"items":[]}})");
    // A reset page with no items empties the list and replaces the title.
    ASSERT_TRUE(waitUntil([&] { return rowCount(d) == 0; }));
    EXPECT_EQ(dialogText(d, "lab_endTime"), "Until June");
}

TEST_F(TieredActivityTest, EachActivityHasItsNamesKeysAndSummary)
{
    startMainScene();
    const struct {
        std::function<void(UILayerEx*)> show;
        const char* list;
        const char* summary;
        const char* title;
        // The pay activities key a row by the tier's idx (5); the charge and consume activities
        // key it by chargeDay (60).
        int key; // of the row {"idx":5,"chargeDay":60}
    } members[] = {
        {DlgPayActivity::Show, "payact", "1234 days", "Day 60", 5},
        {DlgPayActivityEx::Show, "payactex", "50 a day, 1234 days, 9 paid", "Day 60", 5},
        {DlgChargeActivity::Show, "chargeact", "Charged 123", "Charge 60", 60},
        {DlgConsumeActivity::Show, "consumeact", "Spent 1234", "Spend 60", 60},
    };
    for (const auto& m : members) {
        SCOPED_TRACE(m.list);
        m.show(LayerRoot::sharedLayerRoot());
        // The dialogs share no single type, so the test takes whichever dialog is on top.
        UILayerEx::UIPopupLayer* d = topDialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(pageRequest(m.list), std::string(R"({"ptype":")") + m.list + R"(","idx":0,"flag":0})");
        server->sendJson(std::string(R"({"ptype":")") + m.list +
                         R"(","data":{"reset":true,"title":"t","totleday":1234,"needmoney":50,"chargemoney":99,)"
                         R"("items":[{"canGet":1,"idx":5,"chargeDay":60,"itemList":[]}],"more":true,"idx":1}})");
        ASSERT_TRUE(waitUntil([&] { return rowCount(d) == 1; }));
        // The same numbers give different summaries. The pay-ex summary shows needmoney 50,
        // totleday 1234 and chargemoney 99 as 9, divided by 10 like the charge total.
        EXPECT_EQ(dialogText(d, "lab_changdays"), m.summary);
        EXPECT_EQ(text(in(rows(d)->getItem(0), "ImageTitle")), m.title);
        pressWidget(in(rows(d)->getItem(0), "btn_click"));
        std::string claim;
        ASSERT_TRUE(jsonToServer(std::string(m.list) + "award", claim));
        EXPECT_EQ(claim, std::string(R"({"ptype":")") + m.list + R"(award","data":")" + std::to_string(m.key) + "\"}");
        // A page without "data" stops the paging.
        auto* tier = dynamic_cast<DlgTierActivity*>(d);
        ASSERT_NE(tier, nullptr);
        EXPECT_TRUE(tier->more());
        // A reply with only a ptype clears "more" and sets the next index back to 0, although the
        // last page said idx 1.
        server->sendJson(std::string(R"({"ptype":")") + m.list + "\"}");
        ASSERT_TRUE(waitUntil([&] { return !tier->more(); }));
        EXPECT_EQ(tier->nextIndex(), 0);
        // The dialog is closed before the next activity opens, so topDialog finds the new one.
        d->close(true, false);
    }
}

TEST_F(TieredActivityTest, TheRechargeButtonLeavesForTheRechargeDialog)
{
    startMainScene();
    std::vector<UILayerEx*> opened;
    // The hook records the owner instead of opening the recharge dialog.
    activityHooks().showCharge = [&](UILayerEx* owner) { opened.push_back(owner); };
    DlgConsumeActivity::Show(LayerRoot::sharedLayerRoot());
    DlgConsumeActivity* d = dialog<DlgConsumeActivity>();
    ASSERT_NE(d, nullptr);
    pressIn(d, "btn_charge");
    // The hooks are reset before the checks, so the lambda, which holds a reference to the local
    // vector, cannot outlive this test.
    activityHooks() = ActivityHooks();
    EXPECT_EQ(opened, std::vector<UILayerEx*>{LayerRoot::sharedLayerRoot()});
    // After the handoff the consume dialog fades out and closes itself.
    advance(0.5f);
    EXPECT_EQ(dialog<DlgConsumeActivity>(), nullptr);
}

} // namespace

} // namespace tiered_activity_test
