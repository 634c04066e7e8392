// The activity dialogs of the HUD that work over the JSON side channel:
// login and level rewards, the gold egg, the information panels, the
// recharge and spending rankings and the big/small bet, driven through the
// main scene with the fake game server.
#include <gtest/gtest.h>

#include <functional>
#include <typeindex>
#include <string>
#include <vector>

#include "Classes/scene/activities/ActivityInfoPanels.h"
#include "Classes/scene/activities/ActivityDialog.h"
#include "Classes/scene/activities/DlgBetBSActivity.h"
#include "Classes/scene/activities/DlgGoldEgg.h"
#include "Classes/scene/activities/DlgLoginActivity.h"
#include "Classes/scene/activities/LevelActivity.h"
#include "Classes/scene/activities/RankActivity.h"
#include "Classes/scene/hoverlayer/ActivityHooks.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "tests/support/MainSceneHarness.h"

namespace activity_pages_test {

using namespace mainscenetest;
using namespace protocol::game_server;

namespace {

// Runs each test on a started main scene, with the HUD in hud. SetUp installs format strings that
// print their arguments plainly. It also swaps the charge, gift and VIP detail hooks for lambdas
// that record a target name and the asking layer in jumps instead of opening those dialogs.
class ActivityPagesTest : public MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        // A fatal failure in the base SetUp stops here, so no main scene is started on a broken
        // harness.
        if (HasFatalFailure()) return;
        // Texts that show their arguments in order, so a test sees which
        // value went where.
        strings({{"SD_ACTIVITY_PRI", "until %s"},
                 {"SD_GOLDEGG_COST", "cost %d"},
                 {"SD_GOLDEGG_DROP", "left %d"},
                 {"SD_GOLDEGG_DROPTIP", "no smash left"},
                 {"BETBS_GET_USEDALL", "all used"},
                 {"BETBS_GET_LOST", "win %d lose %d"},
                 {"BETBS_CURR_CHARGEVALUE", "charged %d"},
                 {"BETBS_NEED_CHARGEVALUE", "need %d"},
                 {"BETBS_SUCC_RATE", "rate %d"},
                 {"BETBS_GET_NOTFULL", "recharge %d first"},
                 {"BETBS_GET_BIG", "big %d/%d?"},
                 {"BETBS_GET_SMALL", "small %d/%d?"},
                 {"BETBS_GET_SUCC", "won %d"},
                 {"BETBS_GET_FAIL", "lost %d"},
                 {"CHARGERANK_ACTIVITY_MY", "my rank %d"},
                 {"CHARGERANK_ACTIVITY_NULL", "unranked"},
                 {"CHARGERANK_ACTIVITY_OTHER_NULL", "place %d free"},
                 {"CHARGERANK_ACTIVITY_OTHER", "place %d %s charged %d"},
                 {"CHARGERANK_ACTIVITY_OTHER_C", "place %d %s spent %d"},
                 {"CHARGERANK_ACTIVITY_OTHER_BIG", "rest charging %d"},
                 {"CHARGERANK_ACTIVITY_OTHER_BIG_C", "rest spending %d"},
                 {"CHARGERANK_ACTIVITY_EPL", "charge help %d"},
                 {"CONSUMERANK_ACTIVITY_EPL", "spend help %d"},
                 {"SD_LOGINACTIVITY_TCD", "days %d"},
                 {"SD_LOGINACTIVITY_CDDESC", "login %d days"},
                 {"SD_LOGINDATEACTIVITY_CDDESC", "login on %d"},
                 {"LEVEL_ACTIVITY_NEED", "level %d"},
                 {"MERC_GOLD_W_TXT", "gold x%d"},
                 {"MERC_CRIS_TXT", "%d crystals"}});
        // The strings are in place before the scene starts, so the first texts any dialog formats
        // already use them.
        startMainScene();
        hud = LayerRoot::sharedLayerRoot();
        ASSERT_NE(hud, nullptr);
        ActivityHooks& hooks = activityHooks();
        // Each hook records where it would lead and which layer asked, which lets a test check
        // that the way on was taken for the HUD.
        hooks.showCharge = [this](UILayerEx* owner) { jumps.push_back({"charge", owner}); };
        hooks.showDlgGift = [this](UILayerEx* owner) { jumps.push_back({"gift", owner}); };
        hooks.showVipDetail = [this](UILayerEx* owner) { jumps.push_back({"vip", owner}); };
    }

    void TearDown() override
    {
        // Default hooks replace the recording ones before the base TearDown, so no hook that
        // captures this outlives the fixture.
        activityHooks() = ActivityHooks();
        MainSceneTest::TearDown();
    }

    template <class D>
    D* open()
    {
        return dynamic_cast<D*>(topDialog(hud));
    }

    // The text of the next request of that ptype.
    std::string request(const std::string& ptype)
    {
        // A missing request is recorded as a non-fatal failure and an empty text comes back, so
        // the comparison that follows fails too.
        std::string text;
        EXPECT_TRUE(jsonToServer(ptype, text)) << "no " << ptype << " request";
        return text;
    }

    // Sends the reply and runs frames until the condition holds.
    ::testing::AssertionResult reply(const std::string& json, const std::function<bool()>& shown)
    {
        // The reply is sent first, then frames run until shown returns true; on failure the
        // message carries the JSON that was not shown.
        server->sendJson(json);
        if (waitUntil(shown)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the reply was not shown: " << json;
    }

    static engine::gui::ListView* list(UILayerEx::UIPopupLayer* d)
    {
        // The dialog's list is the widget named listitem; null when the layout has none.
        return dynamic_cast<engine::gui::ListView*>(dialogWidget(d, "listitem"));
    }
    static unsigned rows(UILayerEx::UIPopupLayer* d)
    {
        // Zero both when the dialog has no list and when the list has no items.
        engine::gui::ListView* l = list(d);
        return l && l->getItems() ? l->getItems()->count() : 0;
    }
    static engine::gui::Widget* rowPart(UILayerEx::UIPopupLayer* d, unsigned row, const char* path)
    {
        engine::gui::ListView* l = list(d);
        engine::gui::Widget* r = l ? l->getItem(row) : nullptr;
        // Null when the list, the row or the named part is missing.
        return r ? UIHelperOverlayer::seekWidgetByName(r, path).get() : nullptr;
    }
    static std::string textOf(engine::gui::Widget* w)
    {
        // Plain labels and rich texts are read; any other widget gives ?, which no expected text
        // equals.
        if (auto* l = dynamic_cast<engine::gui::Label*>(w)) return l->getStringValue();
        if (auto* r = dynamic_cast<UIStaticRichText*>(w)) return r->getStringValue();
        return "?";
    }
    static std::string picture(engine::gui::Widget* w)
    {
        auto* b = dynamic_cast<engine::gui::Button*>(w);
        // The button's normal picture file, or ? for a widget that is not a button.
        return b ? b->getNormalFile() : "?";
    }
    // Which award slots of a row are shown ("110" = slots 1 and 2 of 3).
    static std::string slots(UILayerEx::UIPopupLayer* d, unsigned row, int count)
    {
        std::string out;
        // A slot missing from the row counts as 0, so asking for more slots than the layout has
        // pads with zeros; a slot shows as 1 only when its widget is enabled.
        for (int s = 1; s <= count; ++s) {
            engine::gui::Widget* w = rowPart(d, row, ("ImgItem_" + std::to_string(s)).c_str());
            out += w && w->isEnabled() ? '1' : '0';
        }
        return out;
    }
    static std::string caption(UILayerEx::UIPopupLayer* d, unsigned row, int slot)
    {
        // The caption under an award is the lab_dec part of that slot.
        return textOf(rowPart(d, row, ("ImgItem_" + std::to_string(slot) + ":lab_dec").c_str()));
    }

    // Closes every dialog of the HUD and every message box.
    void clear()
    {
        // The overlay's popups go first when there is an overlay, then the HUD's. The 0.1 s of
        // frames lets the closings run before the next case opens a dialog.
        if (overlay) overlay->ClearPopup();
        hud->ClearPopup();
        advance(0.1f);
    }

    // What a recorded hook was asked for: the target's name and the layer that asked.
    struct Jump {
        std::string target;
        UILayerEx* owner;
    };
    LayerRoot* hud = nullptr;
    std::vector<Jump> jumps;
};

TEST_F(ActivityPagesTest, GoldEggSmashesOnlyWithSmashesLeftAndShowsThePrizeAsItStands)
{
    // Showing the egg sends its state request at once.
    DlgGoldEgg::Show(hud);
    DlgGoldEgg* egg = open<DlgGoldEgg>();
    ASSERT_NE(egg, nullptr);
    EXPECT_EQ(request("goldegg"), R"({"ptype":"goldegg"})");
    EXPECT_EQ(dialogWidget(egg, "btn_help")->getTag(), 2);

    // Before the state arrives the client knows of no smash left.
    pressIn(egg, "btn_clickEgg");
    // Before any state arrives the client counts no smash left, so the tap only opens the notice.
    EXPECT_EQ(messageText(), "no smash left");
    answerMessage(true);
    // Answering that notice sends no smash.
    EXPECT_FALSE(jsonSentSince("dropgoldegg"));

    // A state with one smash left fills the three labels from title, cost and drop.
    ASSERT_TRUE(reply(R"({"ptype":"goldegg","data":{"title":"May 5","cost":20,"drop":1}})",
                      [&] { return dialogText(egg, "lablimit") == "left 1"; }));
    EXPECT_EQ(dialogText(egg, "lab_endTime"), "until May 5");
    EXPECT_EQ(dialogText(egg, "labcrcost"), "cost 20");

    // One smash goes out; the egg ignores taps until the answer.
    pressIn(egg, "btn_clickEgg");
    // The smash request carries only its ptype.
    EXPECT_EQ(request("dropgoldegg"), R"({"ptype":"dropgoldegg"})");
    // While the first smash waits for its answer, a second tap sends nothing and opens no box.
    pressIn(egg, "btn_clickEgg");
    EXPECT_FALSE(jsonSentSince("dropgoldegg"));
    EXPECT_EQ(messageBox(), nullptr);
    EXPECT_EQ(open<DlgGoldEgg>(), egg);

    // The prize text is shown as the server wrote it, conversions and all.
    ASSERT_TRUE(reply(R"({"ptype":"dropgoldegg","data":{"cost":25,"drop":0,"item":"100% of %s %d gold"}})",
                      [&] { return messageBox() != nullptr; }));
    // The prize text goes into the box unchanged, so its percent signs are not treated as
    // conversions.
    EXPECT_EQ(messageText(), "100% of %s %d gold");
    // The prize reply refreshes both the smashes left and the cost, here to 0 and 25.
    EXPECT_EQ(dialogText(egg, "lablimit"), "left 0");
    EXPECT_EQ(dialogText(egg, "labcrcost"), "cost 25");
    answerMessage(true);
    // With drop 0 a tap falls back to the notice.
    pressIn(egg, "btn_clickEgg");
    EXPECT_EQ(messageText(), "no smash left");
    answerMessage(true);

    // A new state makes the egg touchable again and refreshes every label.
    ASSERT_TRUE(reply(R"({"ptype":"goldegg","data":{"title":"June","cost":30,"drop":2}})",
                      [&] { return dialogText(egg, "lablimit") == "left 2"; }));
    EXPECT_EQ(dialogText(egg, "lab_endTime"), "until June");
    pressIn(egg, "btn_clickEgg");
    EXPECT_EQ(request("dropgoldegg"), R"({"ptype":"dropgoldegg"})");

    // The recharge button closes the egg before the recharge opens on the
    // same owner.
    pressIn(egg, "btn_charge");
    // The charge hook ran once, asked for by the HUD rather than the egg.
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0].target, "charge");
    EXPECT_EQ(jumps[0].owner, hud);
    // Half a second of frames lets the closing finish, after which the egg is no longer the top
    // dialog.
    advance(0.5f);
    EXPECT_EQ(open<DlgGoldEgg>(), nullptr);
}

TEST_F(ActivityPagesTest, BetAsksForConfirmationOnlyOnceTheStakesAreKnown)
{
    // Showing the bet sends its list request.
    DlgBetBSActivity::Show(hud);
    DlgBetBSActivity* bet = open<DlgBetBSActivity>();
    ASSERT_NE(bet, nullptr);
    EXPECT_EQ(request("BetBSActivity_List"), R"({"ptype":"BetBSActivity_List"})");

    // Before the first list the stakes are unknown: a bet button does nothing.
    pressIn(bet, "btn_big");
    // With no list yet, a tap on big opens no box and sends no bet.
    EXPECT_EQ(messageBox(), nullptr);
    EXPECT_FALSE(jsonSentSince("BetBSActivity_Get"));

    // Each case is one list reply, with the text expected in lab_des, whether the bet buttons are
    // on, and the box a tap on small opens.
    struct Case {
        const char* data;
        const char* des;
        bool buttons;
        const char* box;  // the box a tap on "btn_little" opens
    } cases[] = {
        {R"({"title":"Sunday","isend":false,"valueAll":90,"valueNeed":100,"valueRate":40,"getCount":7,"lostCount":3})",
         "win 7 lose 3", true, "recharge 100 first"},
        {R"({"title":"Sunday","isend":false,"valueAll":100,"valueNeed":100,"valueRate":40,"getCount":8,"lostCount":4})",
         "win 8 lose 4", true, "small 8/4?"},
        {R"({"title":"Monday","isend":true,"valueAll":500,"valueNeed":100,"valueRate":40,"getCount":8,"lostCount":4})",
         "all used", false, ""},
    };
    // In case one, 90 charged against a need of 100 makes small ask to recharge 100 first. Case
    // two reaches the need exactly, and the question shows getCount 8 and lostCount 4. Case three
    // has isend, shows all used and turns the buttons off.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.des);
        ASSERT_TRUE(reply(std::string(R"({"ptype":"BetBSActivity_List","data":)") + c.data + "}",
                          [&] { return dialogText(bet, "lab_des") == c.des; }));
        EXPECT_EQ(dialogWidget(bet, "btn_big")->isEnabled(), c.buttons);
        EXPECT_EQ(dialogWidget(bet, "btn_little")->isVisible(), c.buttons);
        // The rate is 40 in every case.
        EXPECT_EQ(dialogText(bet, "lab_rate"), "rate 40");
        // A hidden small button is not pressed.
        if (!c.buttons) continue;
        pressIn(bet, "btn_little");
        EXPECT_EQ(messageText(), c.box);
        // Cancelling closes the box without a bet.
        answerMessage(false);
    }
    // After the loop the labels hold the Monday list: 500 charged against a need of 100.
    EXPECT_EQ(dialogText(bet, "lab_sumchang"), "charged 500");
    EXPECT_EQ(dialogText(bet, "lab_charge"), "need 100");

    // Big and small send the same text once confirmed; cancel sends nothing.
    ASSERT_TRUE(reply(
        R"({"ptype":"BetBSActivity_List","data":{"valueAll":100,"valueNeed":100,"getCount":9,"lostCount":5}})",
        [&] { return dialogText(bet, "lab_des") == "win 9 lose 5"; }));
    // The list just above has no title, isend or rate, yet its counts 9 and 5 still reach the big
    // question.
    pressIn(bet, "btn_big");
    EXPECT_EQ(messageText(), "big 9/5?");
    answerMessage(false);
    // A cancelled question sends nothing.
    EXPECT_FALSE(jsonSentSince("BetBSActivity_Get"));
    for (const char* button : {"btn_big", "btn_little"}) {
        pressIn(bet, button);
        answerMessage(true);
        // Once confirmed, big and small each send this same request text.
        EXPECT_EQ(request("BetBSActivity_Get"), R"({"ptype":"BetBSActivity_Get","ptype":"BetBSActivity_Get"})");
    }

    // A win pays the latest list's stake, whatever the notice says; a loss
    // shows the notice's own amount.
    ASSERT_TRUE(reply(R"({"ptype":"BetBSActivity_Return","data":{"isSucc":true,"lostCount":77}})",
                      [&] { return messageText() == "won 9"; }));
    // The win showed 9, the getCount of the latest list, not the notice's 77.
    answerMessage(true);
    ASSERT_TRUE(reply(R"({"ptype":"BetBSActivity_Return","data":{"isSucc":false,"lostCount":77}})",
                      [&] { return messageText() == "lost 77"; }));
    answerMessage(true);

    // Short of the need: the box's OK closes the bet and opens the recharge.
    ASSERT_TRUE(reply(R"({"ptype":"BetBSActivity_List","data":{"valueAll":90,"valueNeed":100}})",
                      [&] { return dialogText(bet, "lab_sumchang") == "charged 90"; }));
    // 90 charged stays under the need of 100, so big asks to recharge first.
    pressIn(bet, "btn_big");
    EXPECT_EQ(messageText(), "recharge 100 first");
    answerMessage(true);
    // OK on that box records one charge jump for the HUD and closes the bet.
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0].owner, hud);
    EXPECT_EQ(open<DlgBetBSActivity>(), nullptr);
}

TEST_F(ActivityPagesTest, InformationPanelsShowOneDescriptionAndLeadOn)
{
    // Each panel gives how to show it, its ask and result ptypes, the button that leads on, and
    // the hook it should call, with an empty text for the arena screen.
    struct Panel {
        std::function<void()> show;
        const char* ask;
        const char* result;
        const char* button;  // the panel's way on, or null
        const char* jump;    // the dialog it opens ("" for the arena screen)
    } panels[] = {
        {[&] { FirstChargeActivityInfo::Show(hud); }, "FirstChargeActivityInfo_Ask", "FirstChargeActivityInfo_Result",
         "btn_charge", "charge"},
        {[&] { LoginDiamondActivityInfo::Show(hud); }, "LoginDiamondActivityInfo_Ask",
         "LoginDiamondActivityInfo_Result", "btn_gift", "gift"},
        {[&] { VIPPrivilegeGiftInfo::Show(hud); }, "VIPPrivilegeGiftInfo_Ask", "VIPPrivilegeGiftInfo_Result", "btn_pk",
         "vip"},
        {[&] { TimesActivityInfo::Show(hud); }, "TimesActivityInfo_Ask", "TimesActivityInfo_Result", nullptr, ""},
        {[&] { ArenaActivityInfo::Show(hud); }, "ArenaActivityInfo_Ask", "ArenaActivityInfo_Result", "btn_pk", ""},
    };
    for (const Panel& p : panels) {
        SCOPED_TRACE(p.ask);
        // Jumps are cleared for each panel, so the count below covers only this panel.
        jumps.clear();
        p.show();
        UILayerEx::UIPopupLayer* panel = topDialog(hud);
        ASSERT_NE(panel, nullptr);
        // The ask carries only its ptype.
        EXPECT_EQ(request(p.ask), std::string(R"({"ptype":")") + p.ask + "\"}");
        // Another panel's reply is not this one's.
        server->sendJson(R"({"ptype":"activity_general","data":{"info":"not mine"}})");
        // Two replies leave one text, the newer.
        for (const char* info : {"first <b>text</b>", "second text"}) {
            // Each reply waits until the list holds one row with that text, so the second replaces
            // the first rather than adding to it. The activity_general reply sent before them
            // never shows.
            ASSERT_TRUE(reply(std::string(R"({"ptype":")") + p.result + R"(","data":{"info":")" + info + "\"}}",
                              [&] { return rows(panel) == 1 && textOf(list(panel)->getItem(0)) == info; }));
        }
        // A reply without a description empties the list.
        ASSERT_TRUE(reply(std::string(R"({"ptype":")") + p.result + R"(","data":{}})",
                          [&] { return rows(panel) == 0; }));
        // The times panel has no button and stops here.
        if (p.button) {
            pressIn(panel, p.button);
            // Half a second of frames lets the panel close before the top dialog is checked.
            advance(0.5f);
            EXPECT_EQ(topDialog(hud), nullptr);
            // A named hook must have run once for the HUD; otherwise the main scene must have
            // moved to the arena state.
            if (*p.jump) {
                ASSERT_EQ(jumps.size(), 1u);
                EXPECT_EQ(jumps[0].target, p.jump);
                EXPECT_EQ(jumps[0].owner, hud);
            } else {
                EXPECT_EQ(sceneMain()->GetCurrentState(), MSS_ARENA);
            }
        }
        // The HUD is emptied so that the next panel becomes the top dialog.
        clear();
    }
}

TEST_F(ActivityPagesTest, GeneralPanelAsksByItsKeyAndShowsTheKeysTitle)
{
    struct Case {
        const char* key;
        const char* image;
    } cases[] = {{"ActivityGeneral_exp", "jingyanduobei.png"},
                 {"ActivityGeneral_mall", "shopshuaxin.png"},
                 // A key outside the table keeps the layout's picture;
                 // quotes in a key cannot break the request.
                 {"ActivityGeneral_\"odd", "title.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The HUD's entry opens the general panel for the given key.
        hud->ShowActivityGeneral(c.key);
        auto* panel = open<ActivityInfo_general>();
        ASSERT_NE(panel, nullptr);
        const std::string text = request("activity_general");
        // The request is parsed with rapidjson, so the quote in the key must come out escaped for
        // the parse to succeed and for asktype to equal the key.
        rapidjson::Document sent;
        sent.Parse(text.c_str());
        ASSERT_FALSE(sent.HasParseError()) << text;
        EXPECT_EQ(std::string(sent["asktype"].GetString()), c.key);
        ASSERT_TRUE(reply(R"({"ptype":"activity_general","data":{"title":"Friday","info":"double gold"}})",
                          [&] { return rows(panel) == 1; }));
        // The reply's title reaches lab_endTime through the until format.
        EXPECT_EQ(dialogText(panel, "lab_endTime"), "until Friday");
        auto* image = dynamic_cast<engine::gui::ImageView*>(dialogWidget(panel, "img_nameTitle"));
        ASSERT_NE(image, nullptr);
        // Known keys swap the title picture, while the odd key keeps the layout's title.png.
        EXPECT_EQ(std::string(image->getTextureFile()), c.image);
        // Without a title the end line stays.
        ASSERT_TRUE(reply(R"({"ptype":"activity_general","data":{"info":"triple gold"}})",
                          [&] { return textOf(list(panel)->getItem(0)) == "triple gold"; }));
        // The second reply has no title, so the end line keeps Friday while the list takes the new
        // text.
        EXPECT_EQ(dialogText(panel, "lab_endTime"), "until Friday");
        clear();
    }
}

TEST_F(ActivityPagesTest, PanelWithoutItsListDoesNotOpen)
{
    // The panel's layout is replaced by one that holds only a close button and no listitem.
    layout("layout activity_seven design=200,200\nPanel root width=200 height=200\n"
           "  Button btn_close x=100 y=100 touchAble=true text=X\n",
           layoutgen::Generation::Newer);
    TimesActivityInfo::Show(hud);
    // Without its list the panel neither opens nor asks.
    EXPECT_EQ(topDialog(hud), nullptr);
    EXPECT_FALSE(jsonSentSince("TimesActivityInfo_Ask"));
}

TEST_F(ActivityPagesTest, RankingsShowPlacesOwnRankAndTheClaimState)
{
    // The charge ranking and the spending ranking run the same script; only their ptypes and texts
    // differ.
    struct Twin {
        std::function<void()> show;
        const char* list;
        const char* claim;
        const char* held;  // row 1's text
        const char* last;  // row 5's text
        const char* help;
    } twins[] = {
        {[&] { ChargeRankActivity::Show(hud); }, "cra_list", "cra_get", "place 1 Ann charged 900", "rest charging 150",
         "charge help 150"},
        {[&] { ConsumeRankActivity::Show(hud); }, "conra_list", "conra_get", "place 1 Ann spent 900",
         "rest spending 150", "spend help 150"},
    };
    // Five places, the third free: gold, crystals and one item fill slots
    // 1 to 3; an item without a count takes no slot; equipment follows
    // the items.
    const std::string items =
        R"([{"name":"Ann","rank":1,"charge":900,"money":50000,"crystal":30,"item_id0":2001,"item_count0":2},)"
        R"({"name":"Bo","rank":2,"charge":700,"item_id1":2002,"item_count1":0,"item_id2":2003,"item_count2":1},)"
        R"({"name":"","rank":3,"charge":0,"crystal":5},)"
        R"({"name":"Cy","rank":4,"charge":300,"money":10000,"crystal":1,"item_id0":2001,"item_count0":1,)"
        R"("item_id3":2002,"item_count3":1,"equip_id0":100001,"equip_lv0":305},)"
        R"({"name":"","rank":5,"charge":150,"crystal":2}])";
    // Ann has gold 50000, 30 crystals and two of item 2001, so slots 1 to 3 fill and the gold
    // shows as gold x5. Bo's first item has count 0, which leaves one award. Cy has five awards
    // for four slots. The unnamed rank 3 shows as free, and the unnamed rank 5 shows the rest line
    // with its charge of 150.
    for (const Twin& t : twins) {
        SCOPED_TRACE(t.list);
        t.show();
        RankActivity* rank = open<RankActivity>();
        ASSERT_NE(rank, nullptr);
        EXPECT_EQ(request(t.list), std::string(R"({"ptype":")") + t.list + "\"}");

        struct Own {
            const char* data;
            const char* shown;
            const char* button;
        } owns[] = {{R"("myrank":0,"isget":false)", "unranked", "btn_lq.png"},
                    {R"("myrank":3,"isget":true)", "my rank 3", "btn_haveget.png"}};
        // Own rank 0 reads unranked with the claim picture; rank 3 with isget shows the rank and
        // the taken picture.
        for (const Own& o : owns) {
            ASSERT_TRUE(reply(std::string(R"({"ptype":")") + t.list + R"(","data":{"title":"Dec 31",)" + o.data +
                                  R"(,"items":)" + items + "}}",
                              [&] { return dialogText(rank, "lab_mycharge") == o.shown; }));
            EXPECT_EQ(picture(dialogWidget(rank, "btn_receive")), o.button);
        }
        EXPECT_EQ(dialogText(rank, "lab_endTime"), "until Dec 31");
        ASSERT_EQ(rows(rank), 5u);
        EXPECT_EQ(textOf(rowPart(rank, 0, "rankname")), t.held);
        EXPECT_EQ(textOf(rowPart(rank, 2, "rankname")), "place 3 free");
        EXPECT_EQ(textOf(rowPart(rank, 4, "rankname")), t.last);
        EXPECT_EQ(slots(rank, 0, 4), "1110");
        EXPECT_EQ(caption(rank, 0, 1), "gold x5");
        EXPECT_EQ(caption(rank, 0, 2), "30 crystals");
        EXPECT_EQ(slots(rank, 1, 4), "1000");
        EXPECT_EQ(slots(rank, 3, 4), "1111");  // the fifth award finds no slot

        pressIn(rank, "btn_explain");
        // The help box shows the rest group's charge, 150, through the help format.
        EXPECT_EQ(messageText(), t.help);
        answerMessage(true);

        // An empty list keeps the last group's need.
        ASSERT_TRUE(reply(std::string(R"({"ptype":")") + t.list + R"(","data":{"myrank":0,"items":[]}})",
                          [&] { return rows(rank) == 0; }));
        // After the empty list the help still shows 150, from the last list that had rows.
        pressIn(rank, "btn_explain");
        EXPECT_EQ(messageText(), t.help);
        answerMessage(true);

        // The claim goes out whatever the button shows; the server's claim
        // reply marks the prize taken.
        for (int i = 0; i < 2; ++i) {
            // Both presses send the claim, even while the button already shows the taken picture.
            pressIn(rank, "btn_receive");
            EXPECT_EQ(request(t.claim), std::string(R"({"ptype":")") + t.claim + "\"}");
        }
        // After the claim reply the button shows the taken picture.
        ASSERT_TRUE(reply(std::string(R"({"ptype":")") + t.claim + R"(","data":{}})",
                          [&] { return picture(dialogWidget(rank, "btn_receive")) == "btn_haveget.png"; }));
        // The HUD is emptied so that the spending ranking opens on top in the second round.
        clear();
    }
}

TEST_F(ActivityPagesTest, AwardIconsSitInTheirSlotsWithTheCaptionsUnderThem)
{
    // Each award row is loaded from the bundle, and the checks below find, slot by slot, where the
    // icon holder and the caption sit on screen.
    startMainScene();
    const struct {
        const char* layout;  // a row of awards in the bundle
        int slots;
    } rowsOfAwards[] = {{"activity_item.json", 3}, {"activity_chargegeneral.json", 4}};
    for (const auto& c : rowsOfAwards) {
        SCOPED_TRACE(c.layout);
        engine::gui::Widget* row = FuncAssemble::singleton()->LoadWidgetFromJsonFile(c.layout);
        ASSERT_NE(row, nullptr);
        // Boxes are in screen coordinates, so parent offsets are already applied.
        const engine::CCRect rowBox = screenBox(row);
        for (int s = 1; s <= c.slots; ++s) {
            const std::string slot = "ImgItem_" + std::to_string(s);
            engine::gui::Widget* frame = UIHelperOverlayer::seekWidgetByName(row, slot.c_str()).get();
            engine::gui::Widget* icon = UIHelperOverlayer::seekWidgetByName(row, (slot + ":itemImg").c_str()).get();
            engine::gui::Widget* text = UIHelperOverlayer::seekWidgetByName(row, (slot + ":lab_dec").c_str()).get();
            ASSERT_TRUE(frame && icon && text) << slot;
            const engine::CCRect slotBox = screenBox(frame);
            // The award's picture goes to the icon holder's origin.
            EXPECT_TRUE(slotBox.containsPoint(icon->getWorldPosition())) << slot << " " << boxText(slotBox);
            // The icon holder's origin is centred across its slot to within one point.
            EXPECT_NEAR(icon->getWorldPosition().x, slotBox.getMidX(), 1) << slot;
            const engine::CCRect textBox = screenBox(text);
            // The caption's top is at or below the slot's bottom, with y growing upwards; the
            // caption is also centred on the slot and kept inside the row.
            EXPECT_LE(textBox.getMaxY(), slotBox.getMinY()) << slot << " caption " << boxText(textBox);
            EXPECT_NEAR(textBox.getMidX(), slotBox.getMidX(), 1) << slot;
            EXPECT_TRUE(inside(textBox, rowBox)) << slot << " caption " << boxText(textBox);
        }
    }
}

TEST_F(ActivityPagesTest, LoginActivitiesListTheirTiersAndClaimByRowKey)
{
    // The consecutive and the dated login activities share one script; only the consecutive one
    // has a days label, and their row titles use different formats.
    struct Kind {
        std::function<void()> show;
        const char* list;
        const char* claim;
        const char* removal;
        const char* title;  // the first shown row's title
        bool days;
    } kinds[] = {
        {[&] { DlgLoginActivity::Show(hud); }, "loginact", "loginactaward", "loginactupdate", "login 1 days", true},
        {[&] { DlgLoginDateActivity::Show(hud); }, "logindateact", "logindateactaward", "logindateactupdate",
         "login on 1", false},
    };
    // A claimable tier with one award, one claimed (not shown), one not
    // reached with three awards (the fourth has no slot) and one with a
    // state that keeps the layout's button.
    const std::string items =
        R"([{"idx":7,"chargeDay":1,"canGet":1,"itemList":[{"type":0,"value":20000,"parm":0}]},)"
        R"({"idx":8,"chargeDay":2,"canGet":2,"itemList":[]},)"
        R"({"idx":3,"chargeDay":5,"canGet":0,"itemList":[{"type":1,"value":20,"parm":0},)"
        R"({"type":0,"value":9999,"parm":0},{"type":1,"value":1,"parm":0},{"type":1,"value":2,"parm":0}]},)"
        R"({"idx":4,"chargeDay":9,"canGet":5}])";
    // Of the four tiers, idx 8 is already claimed and left out, so three rows show in order: idx
    // 7, 3 and 4.
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.list);
        k.show();
        LoginRewardActivity* login = open<LoginRewardActivity>();
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(request(k.list), std::string(R"({"ptype":")") + k.list + "\"}");
        // A second list replaces the first: the rows never pile up.
        for (const std::string title : {"April", "May"}) {
            // Frames run until the end line shows the title, and both the April and the May reply
            // must leave three rows.
            ASSERT_TRUE(reply(std::string(R"({"ptype":")") + k.list + R"(","data":{"title":")" + title +
                                  R"(","totleday":4,"items":)" + items + "}}",
                              [&] { return dialogText(login, "lab_endTime") == "until " + title; }));
            EXPECT_EQ(rows(login), 3u);
        }
        EXPECT_EQ(dialogText(login, "lab_endTime"), "until May");
        if (k.days) {
            // totleday 4 reaches the days label.
            EXPECT_EQ(dialogText(login, "lab_changdays"), "days 4");
        }
        // chargeDay 1 of tier 7 fills the first title.
        EXPECT_EQ(textOf(rowPart(login, 0, "ImageTitle")), k.title);
        // Each row's tag is its idx, which is the key its claim sends.
        EXPECT_EQ(list(login)->getItem(0)->getTag(), 7);
        // canGet 1 gives the claim picture, canGet 0 the other picture and no touch, and canGet 5
        // leaves the layout's picture.
        EXPECT_EQ(picture(rowPart(login, 0, "btn_click")), "btn_lqjl_1.png");
        EXPECT_EQ(picture(rowPart(login, 1, "btn_click")), "btn_lqjl_2.png");
        EXPECT_EQ(picture(rowPart(login, 2, "btn_click")), "btn_lqjl_2.png");  // the layout's own
        EXPECT_FALSE(rowPart(login, 1, "btn_click")->isTouchEnabled());
        EXPECT_EQ(slots(login, 0, 3), "100");
        // 20000 gold shows as gold x2, and in row 1 9999 shows as gold x0, counting only whole
        // tens of thousands.
        EXPECT_EQ(caption(login, 0, 1), "gold x2");
        EXPECT_EQ(slots(login, 1, 3), "111");
        EXPECT_EQ(caption(login, 1, 2), "gold x0");

        // An unreached tier does not claim; a reached one claims by its key.
        pressWidget(rowPart(login, 1, "btn_click"));
        // The unreached tier's button takes no touch, so pressing it sends nothing.
        EXPECT_FALSE(jsonSentSince(k.claim));
        pressWidget(rowPart(login, 0, "btn_click"));
        // The claim sends the row's idx 7 as a string under data.
        EXPECT_EQ(request(k.claim), std::string(R"({"ptype":")") + k.claim + R"(","data":"7"})");
        // The removal takes exactly the row of its key; an unknown key
        // changes nothing.
        ASSERT_TRUE(reply(std::string(R"({"ptype":")") + k.removal + R"(","data":{"index":3}})",
                          [&] { return rows(login) == 2; }));
        // Removing index 3 takes the middle row and leaves tags 7 and 4.
        EXPECT_EQ(list(login)->getItem(0)->getTag(), 7);
        EXPECT_EQ(list(login)->getItem(1)->getTag(), 4);
        // Index 99 matches no row and is sent without waiting; the wait after index 7 then sees
        // one row left, the one tagged 4.
        server->sendJson(std::string(R"({"ptype":")") + k.removal + R"(","data":{"index":99}})");
        ASSERT_TRUE(reply(std::string(R"({"ptype":")") + k.removal + R"(","data":{"index":7}})",
                          [&] { return rows(login) == 1; }));
        // Entries of the wrong kind are left out; a mistyped member reads
        // as its default.
        ASSERT_TRUE(reply(std::string(R"({"ptype":")") + k.list + R"(","data":{"title":7,"items":["junk",)" +
                              R"({"idx":"5","canGet":1,"itemList":[7,{"type":1,"value":3}]}]}})",
                          [&] { return dialogText(login, "lab_endTime") == "until "; }));
        // title 7 is not a string and reads as empty, and both the string junk and the number 7 in
        // itemList are left out. idx given as a string reads as 0, and the award without parm
        // still shows 3 crystals in slot 1.
        ASSERT_EQ(rows(login), 1u);
        EXPECT_EQ(list(login)->getItem(0)->getTag(), 0);
        EXPECT_EQ(slots(login, 0, 3), "100");
        EXPECT_EQ(caption(login, 0, 1), "3 crystals");
        clear();
    }
}

TEST_F(ActivityPagesTest, LevelRewardsPlaceTheirAwardsAndClaimByIndex)
{
    LevelActivity::Show(hud);
    LevelActivity* level = open<LevelActivity>();
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(request("lv_act"), R"({"ptype":"lv_act"})");

    // Each tier gives its members, the slots expected to show, the claim picture and whether the
    // button takes touches.
    struct Tier {
        const char* members;
        const char* slots;
        const char* button;
        bool touch;
    } tiers[] = {
        // Gold and crystals first; the second item finds no slot.
        {R"("money":50000,"crystal":20,"item_id":"2001,2002","item_count":"2,3","state":3)", "111",
         "btn_lqjl_1.png", true},
        // One equipment alone takes slot 1.
        {R"("equip_id":"100001","equip_lv":"305","state":3)", "100", "btn_lqjl_1.png", true},
        // A trailing comma's 0 takes no slot, and neither does an id
        // without a count; any state but 3 cannot claim.
        {R"("item_id":"2001,","item_count":"4,5","equip_id":"100001,100010","equip_lv":"305","state":1)", "110",
         "btn_lqjl_2.png", false},
        {R"("state":4)", "000", "btn_lqjl_2.png", false},
    };
    // The items are joined into a JSON array in which tier i has level 10(i+1) and getindex i+1,
    // so the first reads level 10 and getindex 1.
    std::string items = "[";
    for (size_t i = 0; i < sizeof tiers / sizeof tiers[0]; ++i)
        items += std::string(i ? "," : "") + R"({"level":)" + std::to_string(10 * (i + 1)) + R"(,"getindex":)" +
                 std::to_string(i + 1) + "," + tiers[i].members + "}";
    items += "]";
    ASSERT_TRUE(reply(R"({"ptype":"lv_act","data":{"title":"soon","isend":false,"items":)" + items + "}}",
                      [&] { return rows(level) == 4; }));
    EXPECT_EQ(dialogText(level, "lab_endTime"), "until soon");
    for (unsigned i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Each row's title puts the tier's level through the level format.
        EXPECT_EQ(textOf(rowPart(level, i, "ImageTitle")), "level " + std::to_string(10 * (i + 1)));
        EXPECT_EQ(slots(level, i, 3), tiers[i].slots);
        EXPECT_EQ(picture(rowPart(level, i, "btn_click")), tiers[i].button);
        EXPECT_EQ(rowPart(level, i, "btn_click")->isTouchEnabled(), tiers[i].touch);
    }
    // 50000 gold shows as gold x5, and 20 crystals show as they are.
    EXPECT_EQ(caption(level, 0, 1), "gold x5");
    EXPECT_EQ(caption(level, 0, 2), "20 crystals");

    // The second row is tier 2, and its claim sends getindex 2 as a string under index.
    pressWidget(rowPart(level, 1, "btn_click"));
    EXPECT_EQ(request("lv_act"), R"({"ptype":"lv_act","index":"2"})");

    // Once the event has ended nothing can be claimed; the new list
    // replaces every row.
    ASSERT_TRUE(reply(R"({"ptype":"lv_act","data":{"title":"over","isend":true,"items":[{"level":5,"getindex":9,)"
                      R"("state":3,"crystal":1}]}})",
                      [&] { return rows(level) == 1; }));
    // With isend set, even a state 3 tier shows the other picture and takes no touch.
    EXPECT_EQ(picture(rowPart(level, 0, "btn_click")), "btn_lqjl_2.png");
    EXPECT_FALSE(rowPart(level, 0, "btn_click")->isTouchEnabled());
}

TEST(LevelActivityItemList, CutsAtEveryCommaAsAtoiReads)
{
    struct Case {
        const char* text;
        std::vector<uint32_t> numbers;
    } cases[] = {
        {"", {}},
        {"7", {7}},
        {"2001,2002", {2001, 2002}},
        {"5,", {5, 0}},
        {",,3", {0, 0, 3}},
        {"12abc,x", {12, 0}},
    };
    // Each piece between commas is read as atoi would read it: an empty piece, or one without
    // leading digits, gives 0, and 12abc gives 12. An empty text adds nothing.
    for (const Case& c : cases) {
        // out starts with 1, so each case also checks that GenItemList appends and keeps what was
        // already there.
        std::vector<uint32_t> out{1};
        LevelActivity::GenItemList(c.text, out);
        std::vector<uint32_t> expected{1};
        expected.insert(expected.end(), c.numbers.begin(), c.numbers.end());
        EXPECT_EQ(out, expected) << '"' << c.text << '"';
    }
}

TEST_F(ActivityPagesTest, EachActivityKeyOpensItsOwnDialog)
{
    struct Case {
        const char* key;
        std::type_index dialog;
    } cases[] = {
        {"GoldEggActivity", typeid(DlgGoldEgg)},
        {"LoginActivity", typeid(DlgLoginActivity)},
        {"LoginDateActivity", typeid(DlgLoginDateActivity)},
        {"BetBSActivity", typeid(DlgBetBSActivity)},
        {"FirstChargeActivity", typeid(FirstChargeActivityInfo)},
        {"LoginDiamondActivity", typeid(LoginDiamondActivityInfo)},
        {"ArenaActivity", typeid(ArenaActivityInfo)},
        {"TimesActivityEx", typeid(TimesActivityInfo)},
        {"ActivityGeneral_drop", typeid(ActivityInfo_general)},
        {"ChargeRankActivity", typeid(ChargeRankActivity)},
        {"ConsumeRankActivity", typeid(ConsumeRankActivity)},
        {"VIPPrivilegeGift", typeid(VIPPrivilegeGiftInfo)},
        {"LevelActivity", typeid(LevelActivity)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // openActivity must report the key as handled and put a dialog of exactly that type on
        // top; typeid of the dereferenced pointer gives the dynamic type.
        ASSERT_TRUE(openActivity(c.key, hud));
        UILayerEx::UIPopupLayer* opened = topDialog(hud);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(std::type_index(typeid(*opened)), c.dialog);
        if (auto* general = dynamic_cast<ActivityInfo_general*>(opened)) {
            // The general panel keeps the full key it was opened with.
            EXPECT_EQ(general->key(), c.key);
        }
        // The HUD is emptied so that the next key's dialog becomes the top one.
        clear();
    }
    // Keys are compared exactly.
    for (const char* other : {"levelactivity", "ActivityGeneral_", "ActivityGeneral_money ", ""}) {
        // Keys are not trimmed, case-folded or matched by prefix, so a wrong case, a bare prefix,
        // a trailing space or an empty key opens nothing.
        EXPECT_FALSE(openActivity(other, hud)) << other;
        EXPECT_EQ(topDialog(hud), nullptr) << other;
    }
    // The HUD's own entry for the bonus events opens the general panel too.
    hud->ShowActivityGeneral("ActivityGeneral_mall");
    // The HUD's own entry must put the general panel on top as well, keeping the key it was given.
    auto* general = dynamic_cast<ActivityInfo_general*>(topDialog(hud));
    ASSERT_NE(general, nullptr);
    EXPECT_EQ(general->key(), "ActivityGeneral_mall");
}

} // namespace

} // namespace activity_pages_test
