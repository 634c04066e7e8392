// The player's profile, its title list and the self-introduction editor,
// opened from the HUD in the running main scene against the fake server.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/main/PlayerInfo.h"
#include "Classes/scene/activities/VIPDetail.h"
#include "engine/platform/linux/CCDesktopInput.h"
#include "engine/text_input_node/CCIMEDispatcher.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "tests/support/MainSceneHarness.h"

namespace player_profile_test {

namespace {

using namespace protocol::game_server;
using engine::gui::Widget;

S2C_JsonMsg notice(const std::string& ptype, const std::string& data)
{
    S2C_JsonMsg m;
    m.json = "{\"ptype\":\"" + ptype + "\",\"data\":" + data + "}";
    return m;
}

class PlayerProfileTest : public mainscenetest::MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        // Stops here if the base set-up already failed fatally, so no layouts are loaded into a
        // half-built scene.
        if (HasFatalFailure()) return;
        // Loads the layouts for the profile, the signature editor, the title list and one title
        // row from sample files, before any test opens them.
        for (const char* file : {"player-info.txt", "player-info-change-sig.txt", "newbility.txt", "newbility_item.txt"})
            layoutFromSample(file);
    }

    template <class T>
    T* head()
    {
        // Takes the top popup of the current layer. The cast gives null when the stack is empty or
        // the top popup is of another type, and the tests rely on that to see what opened or
        // closed.
        return dynamic_cast<T*>(sceneMain()->GetCurrentLayer()->GetPopupStack());
    }
    static std::string text(UILayerEx::UIPopupLayer* popup, const char* path)
    {
        auto* l = dynamic_cast<engine::gui::Label*>(popup->seekWidgetByName(path).get());
        return l && l->getStringValue() ? l->getStringValue() : "<none>";
    }
    void pressIn(Widget* w)
    {
        // Runs one frame first so the widget's layout and position are settled before the touch
        // lands.
        frame()();
        ASSERT_NE(w, nullptr);
        engine::CCNode* host = w;
        while (host && !dynamic_cast<engine::gui::TouchGroup*>(host)) host = host->getParent();
        ASSERT_NE(host, nullptr);
        tap(static_cast<engine::gui::TouchGroup*>(host), w);
    }
    // The next side-channel request of the client (the HUD's own VIP gift
    // question aside).
    std::string nextJson()
    {
        C2S_JsonMsg m;
        while (toServer(m))
            if (m.json != "{\"ptype\":\"vipgift_state\"}") return m.json;
        return "<none>";
    }
};

TEST_F(PlayerProfileTest, TheProfileShowsTheRecordWithItsCaptionsAndFollowsTitleAndBuffNotices)
{
    ASSERT_NO_FATAL_FAILURE(startMainScene());
    press("btn_userdetail");
    PlayerInfo* info = head<PlayerInfo>();
    ASSERT_NE(info, nullptr);
    // Opening the profile asks for the player record first and the buff second, and the test
    // expects this order.
    EXPECT_EQ(nextJson(), "{\"ptype\":\"PlayerInfo_ask\"}");
    EXPECT_EQ(nextJson(), "{\"ptype\":\"PlayerBuffInfo_ask\"}");

    const SPlayerBaseData& b = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData;
    EXPECT_EQ(text(info, "Panel_29:Panel_3:lbl_name"), b.name);
    // The captions are padded with fixed runs of spaces, so the expected strings must match them
    // character for character.
    EXPECT_EQ(text(info, "Panel_29:Panel_3:lbl_id"), "Player ID:   " + std::to_string(b.roleId));
    EXPECT_EQ(text(info, "Panel_29:Panel_3:lbl_lv"), "Level:       " + std::to_string(b.level));
    EXPECT_EQ(text(info, "Panel_29:Panel_3:lbl_exp"), "Exp. pts:    " + std::to_string(b.exp));
    EXPECT_EQ(text(info, "Panel_29:Panel_3:lbl_popularity"), "Honour:     " + std::to_string(b.honor));
    EXPECT_EQ(text(info, "Panel_29:Panel_3:lbl_vip"),
              "VIP status:  " + std::to_string(DPlayerData::GetInstance()->getCurrentVipLevel()));
    // With no title chosen yet, the title label shows three spaces and two dashes.
    EXPECT_EQ(text(info, "Panel_29:Panel_3:lbl_chengname"), "   --");

    const struct {
        const char* curName;
        const char* shown;
    } titles[] = {{"\"<font color='#ff0000'>Hero</font>\"", "   Hero"}, {"\"Plain\"", "   Plain"}};
    for (const auto& t : titles) {
        // curName already carries its own JSON quotes, so it is pasted in as a string literal.
        fromServer(notice("CurNewbilityName", std::string("{\"curName\":") + t.curName + "}"));
        EXPECT_TRUE(waitUntil([&] { return text(info, "Panel_29:Panel_3:lbl_chengname") == t.shown; }))
            << text(info, "Panel_29:Panel_3:lbl_chengname");
    }

    // The buff counts down once a second unless paused; none shows the
    // no-buff text.
    auto buff = [&] { return text(info, "Panel_29:Panel_3:lbl_buff"); };
    // The time arrives as a string of seconds. 3725 s is 1 h 2 min 5 s, so the label starts
    // "Double experience 01:02:0"; the last digit is left open because a tick may already have
    // passed.
    fromServer(notice("PlayerBuffInfoResult", R"({"type":"buff_exp","time":"3725","pause":false})"));
    EXPECT_TRUE(waitUntil([&] { return buff().find("Double experience 01:02:0") == 0; })) << buff();
    // Read before advancing so the drop can be measured. A value above 3700 proves the time came
    // from the notice.
    const unsigned before = info->GetBuffSecondsLeft();
    ASSERT_GT(before, 3700u);
    // Each step takes a little over a second: 2.1 s are two or three steps.
    advance(2.1f);
    EXPECT_GE(before - info->GetBuffSecondsLeft(), 2u);
    EXPECT_LE(before - info->GetBuffSecondsLeft(), 3u);
    // A paused time of 60 s shows as 00:01:00 and must not move while time advances.
    fromServer(notice("PlayerBuffInfoResult", R"({"type":"buff_exp","time":"60","pause":true})"));
    EXPECT_TRUE(waitUntil([&] { return buff() == "Double experience 00:01:00"; })) << buff();
    advance(2.1f);
    EXPECT_EQ(buff(), "Double experience 00:01:00") << "a paused buff keeps its time";
    // Each round first sets a valid paused buff so a change is visible. It then sends a time of
    // "0", a non-numeric string, or a bare number without quotes, and every one of these must
    // reset the label to the no-buff text.
    for (const char* time : {"\"0\"", "\"soon\"", "7"}) {
        fromServer(notice("PlayerBuffInfoResult", R"({"type":"buff_exp","time":"9","pause":true})"));
        fromServer(notice("PlayerBuffInfoResult", std::string(R"({"type":"buff_exp","time":)") + time + "}"));
        // server->done() makes sure both notices were delivered before the label is judged.
        EXPECT_TRUE(waitUntil([&] { return server->done() && buff() == "No buff 00:00:00"; })) << time << " " << buff();
    }
}

TEST_F(PlayerProfileTest, TheTitleListOrdersTitlesAndSendsAChangedChoiceWhenItCloses)
{
    ASSERT_NO_FATAL_FAILURE(startMainScene());
    press("btn_userdetail");
    PlayerInfo* info = head<PlayerInfo>();
    ASSERT_NE(info, nullptr);
    // Discards the record and buff requests sent on opening, so the next nextJson sees the title
    // list request.
    nextJson();
    nextJson();

    // Title 2 is the current one and title 3 cannot be used, which gives the list one row of each
    // kind to sort.
    const char* const kList = R"({"curid":2,"items":[{"id":1,"canuse":true,"name":"A","tip":"a"},
        {"id":2,"canuse":true,"name":"B","tip":"b"},{"id":3,"canuse":false,"name":"C","tip":"c"},
        {"id":4,"canuse":true,"name":"D","tip":"d"}]})";
    // Two rounds reopen the same list. The first clears the choice and closes; the second closes
    // unchanged. Each opening must request the list anew.
    for (int round = 0; round < 2; ++round) {
        pressIn(info->seekWidgetByName("btn_changeChen").get());
        NewBility_Panel* titles = head<NewBility_Panel>();
        ASSERT_NE(titles, nullptr);
        EXPECT_EQ(nextJson(), "{\"ptype\":\"newbilitylist\"}");
        fromServer(notice("newbilitylist", kList));
        // Waits for the rows, since the notice is handled on later frames.
        ASSERT_TRUE(waitUntil([&] {
            auto* l = dynamic_cast<engine::gui::ListView*>(titles->seekWidgetByName("pvp_list").get());
            return l && l->getItems()->count() == 4;
        }));
        auto* list = dynamic_cast<engine::gui::ListView*>(titles->seekWidgetByName("pvp_list").get());
        ASSERT_NE(list, nullptr);
        std::vector<int> order;
        // Each row carries its title id as its tag, so the tags give the shown order.
        for (unsigned i = 0; i < list->getItems()->count(); ++i) order.push_back(list->getItem(i)->getTag());
        // From ids 1, 2, 3, 4 the order is 2 (current), then 1 and 4 (usable, in list order), then
        // 3 (unusable).
        EXPECT_EQ(order, (std::vector<int>{2, 1, 4, 3})) << "the current title, the usable ones, the rest";
        auto box = [&](unsigned row) {
            return dynamic_cast<engine::gui::CheckBox*>(
                UIHelperOverlayer::seekWidgetByName(list->getItem(row), "checkbox").get());
        };
        EXPECT_TRUE(box(0)->getSelectedState());
        EXPECT_FALSE(box(3)->isEnabled()) << "a title that cannot be used cannot be chosen";
        // The "imgwdc" image is enabled on the unusable row and disabled on the current row.
        EXPECT_TRUE(UIHelperOverlayer::seekWidgetByName(list->getItem(3), "imgwdc")->isEnabled());
        EXPECT_FALSE(UIHelperOverlayer::seekWidgetByName(list->getItem(0), "imgwdc")->isEnabled());

        if (round == 0) {
            // Touching the chosen title leaves none chosen.
            pressIn(box(0));
            EXPECT_EQ(titles->GetSelectedId(), 0);
            // Closing is what sends the changed choice. The advance lets the close finish, after
            // which the data "0" goes out for no title.
            titles->close(false, false);
            advance(0.5f);
            EXPECT_EQ(nextJson(), "{\"ptype\":\"newbility\",\"data\":\"0\"}");
        } else {
            // In round two the current title stays chosen, so this close must send no newbility
            // message.
            titles->close(false, false);
            advance(0.5f);
        }
    }
    // Closing without a change sent nothing more.
    advance(0.5f);
    C2S_JsonMsg extra;
    size_t count = 0;
    // Counts every decodable client frame of the whole test that contains the quoted "newbility".
    // The closing quote keeps "newbilitylist" from matching, so only the choice from round one
    // counts.
    for (const testsupport::ClientFrame& f : server->received())
        if (testsupport::decodeClientFrame(f.bytes, extra).empty() && extra.json.find("\"newbility\"") != std::string::npos)
            ++count;
    EXPECT_EQ(count, 1u);
}

TEST_F(PlayerProfileTest, TheSignatureIsSentAsTypedEvenEmptyAndStoredOnlyWithTheServersAnswer)
{
    ASSERT_NO_FATAL_FAILURE(startMainScene());
    SPlayerBaseData& b = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData;
    // Sets the stored signature before opening, so the label starts with it.
    b.selfIntroduce = "old words";
    press("btn_userdetail");
    PlayerInfo* info = head<PlayerInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(text(info, "Panel_29:Panel_20_0:lbl_sig"), "old words");

    // The second round types nothing at all. The editor must still send the empty text rather than
    // refuse it.
    for (const char* typed : {"new words", ""}) {
        pressIn(info->seekWidgetByName("btn_changesig").get());
        PlayerInfo_ChangeSI* editor = head<PlayerInfo_ChangeSI>();
        ASSERT_NE(editor, nullptr);
        auto* field = dynamic_cast<engine::gui::TextField*>(editor->seekWidgetByName("txt_sr").get());
        ASSERT_NE(field, nullptr);
        // Sets the text on the field directly, without the keyboard.
        field->setText(typed);
        pressIn(editor->seekWidgetByName("btn_yes").get());
        C2S_UpdateSelfIntroduce sent;
        // The signature goes out as its own message, not through the JSON side channel.
        ASSERT_TRUE(toServer(sent));
        EXPECT_EQ(sent.text, typed);
        advance(0.5f); // the editor fades out
    }
    EXPECT_EQ(b.selfIntroduce, "old words") << "nothing is stored before the answer";
    S2C_UpdateSelfIntroduce answer;
    // Only the server's answer changes the stored signature. An empty answer clears it.
    answer.text = "";
    fromServer(answer);
    ASSERT_TRUE(waitUntil([&] { return b.selfIntroduce.empty(); }));
    // An empty signature is shown as a single space.
    EXPECT_EQ(text(info, "Panel_29:Panel_20_0:lbl_sig"), " ") << "a cleared signature no longer shows the old words";
}

// The signature as a player changes it: a touch on its panel or on the
// words already there, then the keyboard, which goes on from those words.
TEST_F(PlayerProfileTest, TheSignatureFieldTakesTheKeyboardOverTheWordsAlreadyThere)
{
    ASSERT_NO_FATAL_FAILURE(startMainScene());
    SPlayerBaseData& b = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData;
    struct Case {
        const char* what;
        const char* before;
        bool onTheWords; // the finger on the words, else on the panel's right end
        const char* typed;
        // The number of backspaces sent before typing. 3 removes every letter of "old", so "new"
        // replaces it.
        int erased;
        const char* sent;
    };
    const Case cases[] = {
        {"added to the words, touched on them", "old words", true, " and more", 0, "old words and more"},
        {"added to the words, touched beside them", "old words", false, "!", 0, "old words!"},
        {"the words erased and new ones typed", "old", true, "new", 3, "new"},
        {"an empty signature typed into", "", false, "first", 0, "first"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b.selfIntroduce = c.before;
        press("btn_userdetail");
        PlayerInfo* info = head<PlayerInfo>();
        ASSERT_NE(info, nullptr);
        pressIn(info->seekWidgetByName("btn_changesig").get());
        PlayerInfo_ChangeSI* editor = head<PlayerInfo_ChangeSI>();
        ASSERT_NE(editor, nullptr);
        // Lets the editor's opening animation finish and runs one more loop, so screenBox reads
        // final positions.
        advance(0.5f);
        director->mainLoop();
        engine::gui::Widget* target =
            editor->seekWidgetByName(c.onTheWords ? "txt_sr" : "pnl_sig").get();
        ASSERT_NE(target, nullptr);
        const engine::CCRect box = screenBox(target);
        if (c.onTheWords)
            tapAt(editor->GetRootLayer(), box.getMidX(), box.getMidY());
        else
            tapAt(editor->GetRootLayer(), box.getMaxX() - 8, box.getMidY());
        advance(0.2f);
        EXPECT_TRUE(engine::CCDesktopInput::isKeyboardShown()) << "the keyboard is there to type on";
        // Backspaces and text go through the IME dispatcher to the focused field. Typed text
        // follows the existing words, so "old words" plus " and more" is sent as "old words and
        // more".
        for (int i = 0; i < c.erased; ++i) engine::CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
        engine::CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(c.typed, static_cast<int>(std::strlen(c.typed)));
        advance(0.2f);
        pressIn(editor->seekWidgetByName("btn_yes").get());
        C2S_UpdateSelfIntroduce sent;
        ASSERT_TRUE(toServer(sent));
        EXPECT_EQ(sent.text, c.sent);
        advance(0.5f);
        // Closes the profile so the next case reopens it with the next stored signature.
        info->close(false, false);
        advance(0.5f);
    }
}

TEST_F(PlayerProfileTest, TheVipButtonClosesTheProfileBeforeTheDetailsOpen)
{
    ASSERT_NO_FATAL_FAILURE(startMainScene());
    press("btn_userdetail");
    PlayerInfo* info = head<PlayerInfo>();
    ASSERT_NE(info, nullptr);
    // The VIP button must first close the profile, so after the half-second advance the profile is
    // no longer on the stack.
    pressIn(info->seekWidgetByName("btn_vip").get());
    advance(0.5f);
    EXPECT_EQ(head<PlayerInfo>(), nullptr);
    VIPDetail* vip = head<VIPDetail>();
    ASSERT_NE(vip, nullptr);
    // A null parent means the details were not attached inside the profile popup.
    EXPECT_EQ(vip->GetParent(), nullptr) << "the details open on the HUD, not over the profile";
}

} // namespace

} // namespace player_profile_test
