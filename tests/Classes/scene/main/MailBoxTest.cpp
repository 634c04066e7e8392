// The mail box: opened from the HUD or by a "jsonmail" notice, its rows
// built from the list, attachments taken and mails deleted by request and
// reply, through the running main scene and the fake game server.
#include <rapidjson/document.h>

#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/main/DlgMailBox.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "tests/support/MainSceneHarness.h"

namespace mail_box_test {

namespace {

using namespace protocol::game_server;
using engine::gui::Widget;

rapidjson::Document parse(const char* json)
{
    rapidjson::Document d;
    d.Parse(json);
    return d;
}

class MailBoxTest : public mainscenetest::MainSceneTest {
protected:
    void SetUp() override
    {
        MainSceneTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* file : {"mail.txt", "mail-item.txt", "mail-item_H.txt"}) layoutFromSample(file);
    }

    UILayerEx::UIPopupLayer* head() { return sceneMain()->GetCurrentLayer()->GetPopupStack(); }
    DlgMailBox* box() { return dynamic_cast<DlgMailBox*>(head()); }

    engine::gui::ListView* list(DlgMailBox* b)
    {
        return dynamic_cast<engine::gui::ListView*>(b->seekWidgetByName("maillist").get());
    }
    std::vector<int> rowTags(DlgMailBox* b)
    {
        std::vector<int> tags;
        engine::gui::ListView* l = list(b);
        for (unsigned i = 0; l && i < l->getItems()->count(); ++i) tags.push_back(l->getItem(i)->getTag());
        return tags;
    }
    Widget* rowWidget(DlgMailBox* b, int mailId, const char* name)
    {
        engine::gui::ListView* l = list(b);
        for (unsigned i = 0; l && i < l->getItems()->count(); ++i)
            if (l->getItem(i)->getTag() == mailId) return UIHelperOverlayer::seekWidgetByName(l->getItem(i), name).get();
        return nullptr;
    }
    std::string rowText(DlgMailBox* b, int mailId)
    {
        Widget* panel = rowWidget(b, mailId, "txt");
        auto* text = panel ? dynamic_cast<UIStaticRichText*>(panel->getChildByTag(9527)) : nullptr;
        return text ? text->getStringValue() : "<no text>";
    }
    // The list requests the client has sent so far (one goes out at login).
    size_t listRequests()
    {
        size_t n = 0;
        for (const testsupport::ClientFrame& f : server->received()) {
            C2S_RequestMailList probe;
            if (testsupport::decodeClientFrame(f.bytes, probe).empty()) ++n;
        }
        return n;
    }
    // A touch on the middle of a row's button, as a finger's (the take
    // button's anchor lies above it), once the list has laid its rows out.
    void pressInBox(Widget* w)
    {
        frame()();
        ASSERT_NE(w, nullptr);
        engine::CCNode* host = w;
        while (host && !dynamic_cast<engine::gui::TouchGroup*>(host)) host = host->getParent();
        ASSERT_NE(host, nullptr);
        const engine::CCSize size = w->getSize();
        const engine::CCPoint& anchor = w->getAnchorPoint();
        const engine::CCPoint middle =
            w->convertToWorldSpace(engine::CCPoint(size.width * (0.5f - anchor.x), size.height * (0.5f - anchor.y)));
        tapAt(static_cast<engine::gui::TouchGroup*>(host), middle.x, middle.y);
    }
};

const char* const kThreeMails = R"([
    {"id": 7, "text": "plain news"},
    {"id": 8, "text": "a gift", "money": 500, "crystal": 20},
    {"id": 9, "text": "for your help", "credit": 5}])";

TEST_F(MailBoxTest, TheHudButtonOpensAnEmptyBoxThatAsksAndRepliesTakeOrKeepRows)
{
    ASSERT_NO_FATAL_FAILURE(startMainScene());
    press("btn_mail");
    DlgMailBox* b = box();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(rowTags(b).empty());
    C2S_RequestMailList request;
    ASSERT_TRUE(toServer(request));

    // The notice reaches the box on top, which shows the mails in order.
    const rapidjson::Document mails = parse(kThreeMails);
    sceneMain()->OnRecvMsgMailList(mails);
    ASSERT_EQ(box(), b) << "the open box is refreshed, no second one opens";
    EXPECT_EQ(rowTags(b), (std::vector<int>{7, 8, 9}));

    // Without an attachment a mail can only be deleted; with one, only taken.
    const struct {
        int id;
        bool reward;
        const char* has;
        const char* lacks;
    } rows[] = {{7, false, "plain news\n", "Reward:"},
                {8, true, "a gift\nReward: gold 500 diamonds 20", "credit"},
                {9, true, "for your help\nReward: credit 5", "gold"}};
    for (const auto& r : rows) {
        Widget* reward = rowWidget(b, r.id, "btn_getreward");
        Widget* del = rowWidget(b, r.id, "btn_del");
        ASSERT_TRUE(reward && del) << r.id;
        EXPECT_EQ(reward->isVisible() && reward->isEnabled(), r.reward) << r.id;
        EXPECT_EQ(del->isVisible() && del->isEnabled(), !r.reward) << r.id;
        EXPECT_EQ((r.reward ? reward : del)->getTag(), r.id);
        EXPECT_FALSE(rowWidget(b, r.id, "btn_view")->isEnabled()) << r.id;
        const std::string text = rowText(b, r.id);
        EXPECT_NE(text.find(r.has), std::string::npos) << text;
        EXPECT_EQ(text.find(r.lacks), std::string::npos) << text;
    }

    // Taking an attachment: a refusal keeps the row, success removes it.
    pressInBox(rowWidget(b, 8, "btn_getreward"));
    C2S_FetchAttachment fetch;
    ASSERT_TRUE(toServer(fetch));
    EXPECT_EQ(fetch.mailId, 8u);
    S2C_FetchAttachment fetched;
    fetched.mailId = 8;
    fetched.result = 3;
    fromServer(fetched);
    advance(0.5f);
    ASSERT_TRUE(waitUntil([&] { return server->done(); }));
    EXPECT_EQ(rowTags(b), (std::vector<int>{7, 8, 9}));
    fetched.result = 0;
    fromServer(fetched);
    ASSERT_TRUE(waitUntil([&] { return rowTags(b) == std::vector<int>{7, 9}; }));

    // Deleting: a failure or an unknown mail changes nothing.
    pressInBox(rowWidget(b, 7, "btn_del"));
    C2S_DeleteMail del;
    ASSERT_TRUE(toServer(del));
    EXPECT_EQ(del.mailId, 7u);
    S2C_DeleteMail deleted;
    deleted.mailId = 7;
    deleted.deleted = false;
    fromServer(deleted);
    S2C_DeleteMail unknown;
    unknown.mailId = 99;
    unknown.deleted = true;
    fromServer(unknown);
    ASSERT_TRUE(waitUntil([&] { return server->done(); }));
    advance(0.5f);
    EXPECT_EQ(rowTags(b), (std::vector<int>{7, 9}));
    deleted.deleted = true;
    fromServer(deleted);
    ASSERT_TRUE(waitUntil([&] { return rowTags(b) == std::vector<int>{9}; }));

    // An empty list empties the box; a list that is not an array too.
    sceneMain()->OnRecvMsgMailList(mails);
    sceneMain()->OnRecvMsgMailList(parse("[]"));
    EXPECT_TRUE(rowTags(b).empty());
    sceneMain()->OnRecvMsgMailList(mails);
    sceneMain()->OnRecvMsgMailList(parse(R"({"id": 1})"));
    EXPECT_TRUE(rowTags(b).empty());
    EXPECT_TRUE(log->contains("the mail list is not an array"));
}

// Rows of one to four lines, with and without an attachment, in both
// orientations' row layouts: the row's button (take or delete) lies inside
// the framed panel of its row, whatever height the text gave the row.
TEST_F(MailBoxTest, EachRowsButtonSitsInsideItsRowInBothOrientations)
{
    ASSERT_NO_FATAL_FAILURE(startMainScene());
    press("btn_mail");
    DlgMailBox* b = box();
    ASSERT_NE(b, nullptr);
    const rapidjson::Document mails = parse(R"([
        {"id": 1, "text": "one line"},
        {"id": 2, "text": "one line", "money": 5},
        {"id": 3, "text": "first\nsecond"},
        {"id": 4, "text": "first\nsecond", "money": 500, "crystal": 20},
        {"id": 5, "text": "first\nsecond\nthird", "credit": 5},
        {"id": 6, "text": "first\nsecond\nthird\nfourth"}])");
    for (ScreenOrientation o : {SCREEN_PORTRAITOP, SCREEN_TWITTERLATORLEFT}) {
        overlayGlobals().currentOrientation = o;
        sceneMain()->OnRecvMsgMailList(mails);
        ASSERT_EQ(rowTags(b).size(), 6u) << o;
        for (int id = 1; id <= 6; ++id) {
            Widget* reward = rowWidget(b, id, "btn_getreward");
            Widget* del = rowWidget(b, id, "btn_del");
            Widget* panel = rowWidget(b, id, "pnl_content");
            ASSERT_TRUE(reward && del && panel) << id;
            Widget* shown = reward->isVisible() ? reward : del;
            const float bottom = shown->getPositionY() - shown->getAnchorPoint().y * shown->getSize().height;
            const float top = bottom + shown->getSize().height;
            const float panelBottom = panel->getPositionY() - panel->getAnchorPoint().y * panel->getSize().height;
            EXPECT_GE(bottom, panelBottom) << "mail " << id << ", orientation " << o;
            EXPECT_LE(top, panelBottom + panel->getSize().height) << "mail " << id << ", orientation " << o;
        }
    }
}

TEST_F(MailBoxTest, ANoticeOpensAFilledBoxAndUnderAnotherDialogASecondOneOfItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(startMainScene());
    advance(0.5f);
    const size_t requestsBefore = listRequests();
    const rapidjson::Document mails = parse(kThreeMails);
    sceneMain()->OnRecvMsgMailList(mails);
    DlgMailBox* first = box();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(rowTags(first), (std::vector<int>{7, 8, 9}));

    // Another dialog on top: the next notice opens a second box over it,
    // with a layout of its own, and the first keeps its rows.
    UILayerEx::UIPopupLayer* other = UILayerEx::UIPopupLayer::create();
    ASSERT_NE(other, nullptr);
    other->doModle(sceneMain()->GetCurrentLayer());
    sceneMain()->OnRecvMsgMailList(parse(R"([{"id": 4, "text": "second"}])"));
    DlgMailBox* second = box();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_NE(second->GetRootWidget(), first->GetRootWidget());
    EXPECT_EQ(rowTags(second), std::vector<int>{4});
    EXPECT_EQ(rowTags(first), (std::vector<int>{7, 8, 9}));
    advance(0.5f);

    EXPECT_EQ(listRequests(), requestsBefore) << "neither box asked the server for the list";
}

TEST_F(MailBoxTest, TheMailsOwnTextIsKeptWholeAndRewardLinesThatDoNotFitAreLeftOutWhole)
{
    ASSERT_NO_FATAL_FAILURE(startMainScene());
    const std::string longText(1000, 'a');
    const std::string tooLong(1100, 'b');
    const struct {
        std::string mail;
        std::string markup;
    } cases[] = {
        // 1001 + "Reward:" + " gold 500" = 1017; the diamonds line would pass 1023.
        {R"({"text": ")" + longText + R"(", "money": 500, "crystal": 20})", longText + "\nReward: gold 500"},
        // The text alone passes the room: it is shown, the rewards are not.
        {R"({"text": ")" + tooLong + R"(", "money": 500})", tooLong + "\n"},
        // An item missing from the item table gives no item line.
        {R"({"text": "t", "attachment": 131071})", "t\nReward:"},
        {R"({"text": "t", "honor": 3, "money": "many"})", "t\nReward: honour 3"},
        {R"({"id": 3})", "\n"},
    };
    for (const auto& c : cases) {
        const rapidjson::Document mail = parse(c.mail.c_str());
        ASSERT_TRUE(mail.IsObject()) << c.mail;
        EXPECT_EQ(DlgMailBox::RowMarkup(mail), c.markup) << c.mail.substr(0, 80);
    }
}

} // namespace

} // namespace mail_box_test
