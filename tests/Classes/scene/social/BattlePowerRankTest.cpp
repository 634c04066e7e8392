// The battle-power ranking popup, opened from the HUD and fed JSON replies
// by the fake game server.
#include <gtest/gtest.h>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/scene/social/DlgBattlePowerRank.h"
#include "Classes/scene/TaggedNodes.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "tests/support/MainSceneHarness.h"

namespace battle_power_rank_test {

using namespace mainscenetest;
using namespace protocol::game_server;

namespace {

class BattlePowerRankTest : public MainSceneTest {
protected:
    // Opens the popup from the HUD for a character of that race and takes
    // the opening request.
    DlgBattlePowerRank* open(uint32_t race, std::string* request)
    {
        S2C_CharacterData c = chartest::sampleCharacter();
        c.playerFullData.playerBaseData.race = race;
        c.playerFullData.playerBaseData.selfIntroduce = "hello";
        startMainScene(nullptr, c);
        press("Button_58");
        auto* dlg = dynamic_cast<DlgBattlePowerRank*>(topDialog());
        // EXPECT rather than ASSERT, since gtest's fatal assertions only work in functions
        // returning void; callers then ASSERT the returned dialog. When the dialog is null the &&
        // stops before any request is taken.
        EXPECT_TRUE(dlg && jsonToServer("bpranklist", *request));
        return dlg;
    }

    // Wraps the text in an S2C_JsonMsg and feeds it in as if the server had sent it; the ptype
    // inside decides which handler reads it.
    void reply(const std::string& json)
    {
        S2C_JsonMsg msg;
        msg.json = json;
        fromServer(msg);
    }

    static engine::gui::Widget* in(engine::gui::Widget* parent, const char* name)
    {
        // Searches the whole subtree under parent; the result can be null, and the row checks
        // below dereference it without a check.
        return engine::gui::UIHelper::seekWidgetByName(parent, name);
    }
    static std::string text(engine::gui::Widget* parent, const char* name)
    {
        // A missing or non-label widget yields "(no label)", so the EXPECT fails with readable
        // text instead of crashing.
        auto* label = dynamic_cast<engine::gui::Label*>(in(parent, name));
        return label ? label->getStringValue() : std::string("(no label)");
    }
    // The title rich texts under the parent, and the text of the first.
    static unsigned titles(engine::gui::Widget* parent, std::string* first = nullptr)
    {
        unsigned n = 0;
        engine::CCObject* child = nullptr;
        // Only direct children are scanned, and only rich texts tagged kTagTitle count; if a
        // repeated reply added a title instead of replacing it, the count would read 2.
        CCARRAY_FOREACH(parent->getChildren(), child)
        {
            auto* title = dynamic_cast<UIStaticRichText*>(child);
            if (!title || title->getTag() != DlgBattlePowerRank::kTagTitle) continue;
            // n++ == 0 is true only for the first match, so *first gets the first title's text and
            // later ones are only counted.
            if (n++ == 0 && first) *first = title->getStringValue();
        }
        return n;
    }
    static unsigned heads(engine::gui::Widget* holder)
    {
        // A holder with no nodes has a null node array, which reads as zero heads.
        return holder->getNodes() ? holder->getNodes()->count() : 0;
    }
    static bool marked(DlgBattlePowerRank* dlg, const char* tab)
    {
        // A tab counts as marked only when it is both closed to touch and dimmed; a missing or
        // non-button widget reads as unmarked.
        auto* button = dynamic_cast<engine::gui::Button*>(dialogWidget(dlg, tab));
        return button && !button->isTouchEnabled() && !button->isBright();
    }
};

// Own rank 17, a rich-text title and four rows. The first id is 2^64-1 so that the view request at
// the end shows whether the full 64-bit id is kept. Rows two and three each lack some fields, and
// the fourth has fields of the wrong type plus 1e300, which lies beyond every integer.
const char* const kList =
    "{\"ptype\":\"bpranklist\",\"data\":{\"myrank\":17,\"title\":\"<font color='ff0000'>Hero</font>\",\"list\":["
    "{\"playerId\":18446744073709551615,\"sex\":1,\"race\":2,\"level\":40,\"battlePower\":9000,\"name\":\"Ash\","
    "\"title\":\"Champion\",\"merBattlePower\":800,\"selfIntro\":\"first\"},"
    "{\"playerId\":7,\"sex\":0,\"race\":0,\"level\":38,\"battlePower\":8000,\"name\":\"Birch\",\"merBattlePower\":700},"
    "{\"playerId\":8,\"level\":37,\"battlePower\":7000,\"name\":\"Cedar\"},"
    "{\"playerId\":9,\"level\":30,\"battlePower\":\"much\",\"name\":5,\"merBattlePower\":1e300}]}}";

} // namespace

TEST_F(BattlePowerRankTest, RepliesFillTheOwnLineAndTheRankedRows)
{
    std::string request;
    DlgBattlePowerRank* dlg = open(0, &request);
    ASSERT_NE(dlg, nullptr);
    // Exact text: a space after the comma, and the race sent as a quoted string.
    EXPECT_EQ(request, "{\"ptype\":\"bpranklist\", \"race\":\"0\"}");
    engine::gui::ListView* rows = dynamic_cast<engine::gui::ListView*>(dialogWidget(dlg, "pvp_list"));
    ASSERT_NE(rows, nullptr);

    // Twice the same reply: the title and the head are replaced, not added.
    reply("{\"ptype\":\"other\",\"data\":{\"myrank\":3}}");
    reply(kList);
    // Rows appear only after the reply is handled, so the test polls instead of checking at once.
    ASSERT_TRUE(waitUntil([&] { return rows->getItems()->count() == 4u; }));
    // Held, so the new row cannot take the old one's address.
    engine::gui::Widget* firstRow = rows->getItem(0);
    firstRow->retain();
    reply(kList);
    const bool replaced = waitUntil([&] { return rows->getItems()->count() == 4u && rows->getItem(0) != firstRow; });
    // Released before the ASSERT so that the extra reference is dropped even when the wait timed
    // out.
    firstRow->release();
    ASSERT_TRUE(replaced);
    std::string title;
    EXPECT_EQ(titles(dlg->GetRootWidget(), &title), 1u);
    EXPECT_EQ(title, "<font color='ff0000'>Hero</font>");
    engine::gui::Widget* panel = dialogWidget(dlg, "Panel_13");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(heads(panel), 1u);
    // The own line comes from the sample character, not from the reply, apart from the rank and
    // the title.
    EXPECT_EQ(dialogText(dlg, "Label_70_0"), "Lv.25 \xE6\xB5\x8B\xE8\xAF\x95");
    EXPECT_EQ(dialogText(dlg, "Label_70_1_2_3"), "Power 1234");
    // 17 is kList's myrank.
    EXPECT_EQ(dialogText(dlg, "Label_70_1_3"), "Rank 17");
    // "hello" is the selfIntroduce set in open().
    EXPECT_EQ(dialogText(dlg, "Label_70"), "hello");

    struct Row {
        const char* name;
        const char* power;
        const char* merc;
        const char* rank;
        const char* intro;
        const char* title;
        bool gold, silver, bronze;
    } expected[] = {
        {"Lv.40 Ash", "Power 9000", "Mercenary 800", "Rank 1", "first", "Champion", true, false, false},
        {"Lv.38 Birch", "Power 8000", "Mercenary 700", "Rank 2", " ", " ", false, true, false},
        {"Lv.37 Cedar", "Power 7000", "Mercenary 0", "Rank 3", " ", " ", false, false, true},
        // Values of the wrong type read as missing; a number past every
        // integer is held to the largest one shown, not wrapped negative.
        {"Lv.30  ", "Power 0", "Mercenary 2147483647", "Rank 4", " ", " ", false, false, false},
    };
    // Medals go only to the first three ranks, one per rank, and every row has exactly one head.
    for (unsigned i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        engine::gui::Widget* row = rows->getItem(i);
        EXPECT_EQ(text(row, "Label_70"), expected[i].name);
        EXPECT_EQ(text(row, "Label_70_1_2"), expected[i].power);
        EXPECT_EQ(text(row, "lab_merbp"), expected[i].merc);
        EXPECT_EQ(text(row, "Label_70_1"), expected[i].rank);
        EXPECT_EQ(text(row, "Label_70_2"), expected[i].intro);
        std::string rowTitle;
        EXPECT_EQ(titles(row, &rowTitle), 1u);
        EXPECT_EQ(rowTitle, expected[i].title);
        // in() is dereferenced directly here, so a missing image crashes the test instead of
        // failing it.
        EXPECT_EQ(in(row, "img_mingci")->isVisible(), expected[i].gold);
        EXPECT_EQ(in(row, "Image_yin")->isVisible(), expected[i].silver);
        EXPECT_EQ(in(row, "Image_tong")->isVisible(), expected[i].bronze);
        EXPECT_TRUE(in(row, "Image_16")->isVisible());
        EXPECT_EQ(heads(in(row, "Image_16")), 1u);
    }

    // Unranked, and an empty list; then a reply that is not JSON at all.
    reply("{\"ptype\":\"bpranklist\",\"data\":{\"myrank\":0,\"list\":[]}}");
    ASSERT_TRUE(waitUntil([&] { return rows->getItems()->count() == 0u; }));
    // A myrank of 0 reads as unranked, and a missing title becomes a single space.
    EXPECT_EQ(dialogText(dlg, "Label_70_1_3"), "Not ranked");
    EXPECT_EQ(titles(dlg->GetRootWidget(), &title), 1u);
    EXPECT_EQ(title, " ");
    // Cut-off JSON and an array instead of an object; after 0.2 s the own line is unchanged and
    // the popup is still on top.
    reply("{\"ptype\":\"bpranklist\",\"data\":");
    reply("{\"ptype\":\"bpranklist\",\"data\":[1,2]}");
    advance(0.2f);
    EXPECT_EQ(dialogText(dlg, "Label_70_1_3"), "Not ranked");
    EXPECT_EQ(topDialog(), dlg);

    // A head opens the player view of its id.
    reply(kList);
    ASSERT_TRUE(waitUntil([&] { return rows->getItems()->count() == 4u; }));
    // Pressing the first row's head asks to view that player; the id must arrive as the full
    // unsigned 64-bit value.
    pressWidget(in(rows->getItem(0), "Image_16"));
    C2S_ViewPlayer ask;
    ASSERT_TRUE(toServer(ask));
    EXPECT_EQ(ask.roleId, 18446744073709551615ull);
}

TEST_F(BattlePowerRankTest, TheMarkedTabIsTheRaceAskedFor)
{
    // A hunter's popup opens on the hunter tab and asks for hunters.
    std::string request;
    // Race 2 maps to btn_rank_0, just as btn_pvp sends "0" and btn_rank sends "1" in the steps
    // below.
    DlgBattlePowerRank* dlg = open(2, &request);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(request, "{\"ptype\":\"bpranklist\", \"race\":\"2\"}");
    EXPECT_TRUE(marked(dlg, "btn_rank_0"));
    struct Step {
        const char* press;
        const char* race; // null: nothing is asked
        const char* marked;
    } steps[] = {
        {"btn_rank_0", nullptr, "btn_rank_0"}, // the marked tab takes no touch
        {"btn_pvp", "0", "btn_pvp"},
        {"btn_rank", "1", "btn_rank"},
        {"btn_rank", nullptr, "btn_rank"},
        {"btn_rank_0", "2", "btn_rank_0"},
    };
    // Each press either sends one request for its race or sends nothing, and then exactly one of
    // the three tabs is marked.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.press);
        pressIn(dlg, s.press);
        if (s.race) {
            ASSERT_TRUE(jsonToServer("bpranklist", request));
            EXPECT_EQ(request, std::string("{\"ptype\":\"bpranklist\", \"race\":\"") + s.race + "\"}");
        } else {
            EXPECT_FALSE(jsonSentSince("bpranklist"));
        }
        for (const char* tab : {"btn_pvp", "btn_rank", "btn_rank_0"})
            EXPECT_EQ(marked(dlg, tab), std::string(tab) == s.marked) << tab;
    }
    // Button_60_0 closes the popup; the 0.5 s advance lets the close finish before the top is
    // checked.
    pressIn(dlg, "Button_60_0");
    advance(0.5f);
    EXPECT_EQ(topDialog(), nullptr);
}

} // namespace battle_power_rank_test
