// The local game server's event centre, tier pages and claims, gifts and
// gift code: what it answers to each request, as the client's dialogs
// read it.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "tools/gameserver/ActivityAnswers.h"
#include "tools/gameserver/GameWorld.h"

namespace activity_answers_test {

using namespace protocol::game_server;
using gameserver::Reply;

namespace {

uint32_t idOf(const Reply& r)
{
    // A reply's payload begins with the message id as an unsigned integer read by
    // mp_unpack_uint64; only that id is read, and it is narrowed to 32 bits.
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    return static_cast<uint32_t>(id);
}

template <class M>
M decode(const Reply& r)
{
    // Reads the id the same way, then decodes the body from the position just past it, relying on
    // the caller to pick the M that matches that id.
    uint32_t pos = 0;
    uint64_t id = 0;
    mp_unpack_uint64(r.payload.data(), static_cast<uint32_t>(r.payload.size()), &pos, &id);
    M msg;
    std::string bytes = r.payload;
    protocol::DecodeMessage(msg, static_cast<uint32_t>(id), bytes.data(), bytes.size(), pos);
    return msg;
}

// The reply ids the tests compare against: a prompt (refusals, and the gift code's notice), a
// player status sync and a JSON answer.
const uint32_t kPrompt = S2C_SendPlayerPromptMessage::kMsgId;
const uint32_t kSync = S2C_SyncPlayerStatus::kMsgId;
const uint32_t kJson = S2C_JsonMsg::kMsgId;

class ActivityAnswersTest : public ::testing::Test {
protected:
    // Level 25 lets the level-20 gift be taken but not the level-30 one; the 250 charged is set
    // after buildCharacter and reaches the 100 and 200 charge tiers but not 300.
    void SetUp() override
    {
        gameserver::CharacterRecord r;
        r.roleId = 4200;
        r.name = "Hero";
        r.level = 25;
        r.money = 1000;
        r.cristal = 10;
        character = gameserver::GameWorld::buildCharacter(r);
        character.playerFullData.playerBaseData.totalCharge = 250;
    }

    // Packs the message as the server would receive it, reads its id back out and hands the
    // position after the id to handleActivities. state, character and spent carry over between
    // sends within one test, so earlier claims are remembered, while handled keeps only the last
    // send's answer.
    template <class M>
    std::vector<Reply> send(M msg)
    {
        const std::string bytes = gameserver::packed(msg);
        uint32_t pos = 0;
        uint64_t id = 0;
        mp_unpack_uint64(bytes.data(), static_cast<uint32_t>(bytes.size()), &pos, &id);
        gameserver::Received received;
        std::vector<Reply> out;
        handled = gameserver::handleActivities(state, character, spent, id, bytes, pos, &received, &out);
        return out;
    }
    std::vector<Reply> json(const std::string& text)
    {
        C2S_JsonMsg m;
        m.json = text;
        return send(m);
    }
    // The JSON answer's document (its ptype checked).
    static rapidjson::Document doc(const Reply& r, const char* ptype)
    {
        rapidjson::Document d;
        // EXPECT rather than ASSERT: a wrong id or ptype is reported, and the parsed document is
        // still returned to the caller.
        EXPECT_EQ(idOf(r), kJson);
        const std::string text = decode<S2C_JsonMsg>(r).json;
        d.Parse(text.c_str());
        EXPECT_TRUE(d.IsObject() && d.HasMember("ptype") && d["ptype"].IsString()) << text;
        if (d.IsObject() && d.HasMember("ptype")) {
            EXPECT_STREQ(d["ptype"].GetString(), ptype);
        }
        return d;
    }

    gameserver::ActivityState state;
    S2C_CharacterData character;
    // The spending that the consume tiers are measured against: 120 reaches the 100 tier and not
    // the 150 one.
    uint32_t spent = 120;
    bool handled = false;
};

} // namespace

TEST_F(ActivityAnswersTest, TheEventCentreAndTierPagesAndClaims)
{
    std::vector<Reply> r = json(R"({"ptype":"actlist"})");
    ASSERT_EQ(r.size(), 1u);
    rapidjson::Document list = doc(r[0], "actlist");
    ASSERT_TRUE(list["data"]["items"].IsArray());
    EXPECT_EQ(list["data"]["items"].Size(), 18u);
    EXPECT_STREQ(list["data"]["items"][2]["Key"].GetString(), "ChargeActivity");

    // Pages of three; the second needs the first page's flag, or the list
    // starts again.
    r = json(R"({"ptype":"chargeact","idx":0,"flag":0})");
    ASSERT_EQ(r.size(), 1u);
    rapidjson::Document first = doc(r[0], "chargeact");
    const rapidjson::Value& data = first["data"];
    EXPECT_TRUE(data["reset"].GetBool());
    // totleday echoes the totalCharge of 250 set in SetUp.
    EXPECT_EQ(data["totleday"].GetInt(), 250);
    ASSERT_EQ(data["items"].Size(), 3u);
    // 250 charged: tiers of 100 and 200 reached, 300 not.
    EXPECT_EQ(data["items"][1]["canGet"].GetInt(), 1);
    EXPECT_EQ(data["items"][2]["canGet"].GetInt(), 0);
    EXPECT_EQ(data["items"][2]["chargeDay"].GetInt(), 300);
    // The first page holds the 100, 200 and 300 tiers, so the next page starts at index 3 and its
    // first tier is 400.
    EXPECT_EQ(data["idx"].GetInt(), 3);
    EXPECT_TRUE(data["more"].GetBool());
    const unsigned int flag = data["flag"].GetUint();
    // With flag 1 in place of the flag just handed out, the test expects a restart: reset is
    // present and a new flag, different from the first, is issued.
    rapidjson::Document again = doc(json(R"({"ptype":"chargeact","idx":3,"flag":1})").at(0), "chargeact");
    EXPECT_TRUE(again["data"].HasMember("reset")) << "a wrong flag starts over";
    const unsigned int flag2 = again["data"]["flag"].GetUint();
    EXPECT_NE(flag2, flag);
    rapidjson::Document second =
        doc(json(R"({"ptype":"chargeact","idx":3,"flag":)" + std::to_string(flag2) + "}").at(0), "chargeact");
    EXPECT_FALSE(second["data"].HasMember("reset"));
    EXPECT_EQ(second["data"]["items"][0]["chargeDay"].GetInt(), 400);

    // Claims by the row's key.
    const uint32_t money = character.playerFullData.playerBaseData.money;
    // Claiming the 200 tier pays 20000 money and answers with a status sync first, then a
    // chargeactupdate naming the tier.
    r = json(R"({"ptype":"chargeactaward","data":"200"})");
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(idOf(r[0]), kSync);
    EXPECT_EQ(character.playerFullData.playerBaseData.money, money + 20000);
    rapidjson::Document update = doc(r[1], "chargeactupdate");
    EXPECT_EQ(update["data"]["index"].GetInt(), 200);
    // Claimed tiers are hidden from later pages.
    rapidjson::Document rebuilt = doc(json(R"({"ptype":"chargeact","idx":0,"flag":0})").at(0), "chargeact");
    // The claimed 200 tier is still the second row of a rebuilt first page, now with canGet 2.
    EXPECT_EQ(rebuilt["data"]["items"][1]["canGet"].GetInt(), 2);

    const struct {
        const char* request;
        uint32_t answer;
    } refused[] = {
        {R"({"ptype":"chargeactaward","data":"200"})", kPrompt},   // claimed already
        {R"({"ptype":"chargeactaward","data":"300"})", kPrompt},   // not reached
        {R"({"ptype":"chargeactaward","data":"250"})", kPrompt},   // no such tier
        {R"({"ptype":"chargeactaward","data":"x"})", kPrompt},
        {R"({"ptype":"consumeactaward","data":"150"})", kPrompt},  // 120 spent
        {R"({"ptype":"payactaward","data":"3"})", kPrompt},        // 2 days
    };
    // Each refusal answers with exactly one prompt and no sync.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.request);
        r = json(c.request);
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(idOf(r[0]), c.answer);
    }
    // The 2-day pay tier and the 100 consume tier are within reach and answer with the two replies
    // of a claim.
    EXPECT_EQ(json(R"({"ptype":"payactaward","data":"2"})").size(), 2u);
    EXPECT_EQ(json(R"({"ptype":"consumeactaward","data":"100"})").size(), 2u);
    // An unknown ptype makes handleActivities report that it did not take the request.
    json(R"({"ptype":"somethingelse"})");
    EXPECT_FALSE(handled);
}

TEST_F(ActivityAnswersTest, GiftsAndTheGiftCode)
{
    // The list comes with a second reply, a JSON answer of ptype DlgGift_showcdk.
    std::vector<Reply> r = send(C2S_RequestAchievementList());
    ASSERT_EQ(r.size(), 2u);
    S2C_SyncSAchievementItem list = decode<S2C_SyncSAchievementItem>(r[0]);
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_TRUE(list.items[1].canTake);
    EXPECT_FALSE(list.items[2].canTake) << "level 30 is needed";
    doc(r[1], "DlgGift_showcdk");
    // A new character can take the newcomer's gift and no other.
    character.playerFullData.playerBaseData.level = 1;
    // At level 1 the newcomer's gift can be taken and the level-20 gift can not; the level is set
    // back to 25 before the claims.
    list = decode<S2C_SyncSAchievementItem>(send(C2S_RequestAchievementList())[0]);
    ASSERT_EQ(list.items.size(), 3u);
    EXPECT_TRUE(list.items[0].canTake);
    EXPECT_FALSE(list.items[1].canTake) << "level 20 is needed";
    character.playerFullData.playerBaseData.level = 25;

    const uint32_t crystals = character.playerFullData.playerBaseData.cristal;
    // Gift 2 is claimed once, with a sync and an award. Claiming it again, claiming the level-30
    // gift 3 at level 25, or claiming the unknown gift 9 each gets one prompt.
    const struct {
        uint32_t gift;
        std::vector<uint32_t> answers;
    } claims[] = {
        {2, {kSync, S2C_SyncAchievementAward::kMsgId}},
        {2, {kPrompt}},
        {3, {kPrompt}},
        {9, {kPrompt}},
    };
    for (const auto& c : claims) {
        SCOPED_TRACE(c.gift);
        C2S_RequestAchievementAward claim;
        claim.achievementId = c.gift;
        r = send(claim);
        std::vector<uint32_t> ids;
        for (const Reply& one : r) ids.push_back(idOf(one));
        EXPECT_EQ(ids, c.answers);
    }
    // Only the one successful claim paid: 10 crystals plus 40 makes 50.
    EXPECT_EQ(character.playerFullData.playerBaseData.cristal, crystals + 40);
    // The list request still answers with two replies, while the claimed gift drops out, leaving 2
    // of the 3 rows.
    EXPECT_EQ(send(C2S_RequestAchievementList()).size(), 2u);
    EXPECT_EQ(decode<S2C_SyncSAchievementItem>(send(C2S_RequestAchievementList())[0]).items.size(), 2u);

    // LOCALGIFT works once, answering with a sync and a prompt and then with only a prompt; an
    // unknown or empty code gets only a prompt.
    const struct {
        const char* code;
        std::vector<uint32_t> answers;
    } codes[] = {{"nope", {kPrompt}}, {"LOCALGIFT", {kSync, kPrompt}}, {"LOCALGIFT", {kPrompt}}, {"", {kPrompt}}};
    for (const auto& c : codes) {
        SCOPED_TRACE(c.code);
        C2S_UseCard card;
        card.code = c.code;
        r = send(card);
        std::vector<uint32_t> ids;
        for (const Reply& one : r) ids.push_back(idOf(one));
        EXPECT_EQ(ids, c.answers);
    }
    // The code adds 100 crystals on top of the gift's 40: 10 + 40 + 100 = 150.
    EXPECT_EQ(character.playerFullData.playerBaseData.cristal, crystals + 40 + 100);
}

TEST_F(ActivityAnswersTest, TheServersOwnTextsReadInTheBundlesLanguage)
{
    // What the local server makes up itself, beside the bundle's English:
    // the gift rows, the event centre's names and the prompts of a refusal.
    auto plain = [](const std::string& text) {
        // plain is true only for a non-empty text whose every byte is below 0x80, that is, ASCII
        // only.
        for (unsigned char c : text)
            if (c >= 0x80) return false;
        return !text.empty();
    };
    // At level 1, with nothing claimed yet in this fresh fixture, all three gift rows are listed.
    character.playerFullData.playerBaseData.level = 1;
    const S2C_SyncSAchievementItem list = decode<S2C_SyncSAchievementItem>(send(C2S_RequestAchievementList())[0]);
    ASSERT_EQ(list.items.size(), 3u);
    const struct {
        const char* description;
        const char* award;
    } rows[] = {{"Newcomer's gift", "Diamonds 20, potions 1"},
                {"Reach level 20", "Diamonds 40, potions 2"},
                {"Reach level 30", "Diamonds 60, potions 3"}};
    for (size_t i = 0; i < list.items.size(); ++i) {
        EXPECT_EQ(list.items[i].description, rows[i].description);
        EXPECT_EQ(list.items[i].awardText, rows[i].award);
    }

    rapidjson::Document centre = doc(json(R"({"ptype":"actlist"})").at(0), "actlist");
    for (const rapidjson::Value& item : centre["data"]["items"].GetArray())
        EXPECT_TRUE(plain(item["Name"].GetString())) << item["Name"].GetString();

    C2S_RequestAchievementAward tooEarly;
    tooEarly.achievementId = 3;
    C2S_UseCard wrongCode;
    wrongCode.code = "nope";
    // Both requests are sent, tooEarly first, while the list is built, before the loop checks
    // their replies.
    for (const std::vector<Reply>& refused : {send(tooEarly), send(wrongCode)}) {
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(idOf(refused[0]), kPrompt);
        const std::string& line = refused[0].description;
        // Only the part of the prompt line from its first double quote onward is required to be
        // ASCII.
        const std::string text = line.substr(line.find('"'));
        EXPECT_TRUE(plain(text)) << line;
    }
}

} // namespace activity_answers_test
