// Server prompts: the arguments read from the wire, the patterns filled
// with them, and where the texts go.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/TemplateData.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/PromptMessage.h"
#include "libmp/mp_packer.h"
#include "tests/Classes/GameDataTestSupport.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "tests/Classes/scene/hoverlayer/UIFrameworkTestSupport.h"
#include "tests/support/LogCapture.h"

namespace prompt_message_test {

namespace {

using Bytes = std::vector<unsigned char>;

// A body written value by value.
struct Body {
    // The encoded body, growing in the order the builder calls are made, so each case reads left
    // to right as the bytes go on the wire.
    Bytes bytes;
    // Each value goes through a fresh packer whose whole output is appended, so the packer chooses
    // the encoding; the reader then reports 7 as type 2 but 300 and 5000000000 as type 3.
    Body& u(uint64_t v) { return packed([&](mp_packer* p) { mp_pack_uint64(p, v); }); }
    Body& i(int64_t v) { return packed([&](mp_packer* p) { mp_pack_int64(p, v); }); }
    Body& s(const std::string& t) { return packed([&](mp_packer* p) { mp_pack_raw_buffer(p, t.data(), static_cast<uint32_t>(t.size())); }); }
    // The MessagePack nil byte, which ReadPromptArguments takes as the end of the arguments:
    // anything after it is left unread.
    Body& nil() { return raw({0xC0}); }
    Body& raw(const Bytes& b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    Body& f64(double d)
    {
        // The reader takes multi-byte values in little-endian order. The 32-bit case below shows
        // it: 0xCA then 00 00 20 40 reads as 2.5, and the 16-bit text length 02 00 reads as 2.
        unsigned char b[8];
        std::memcpy(b, &d, 8);  // little-endian host
        // The float64 marker byte; the eight host bytes follow unchanged.
        bytes.push_back(0xCB);
        bytes.insert(bytes.end(), b, b + 8);
        return *this;
    }
    // Runs f on a packer of its own, then copies the packed bytes out before the packer is
    // released, so the body keeps no pointer into it.
    template <class F>
    Body& packed(F f)
    {
        mp_packer* p = mp_init();
        f(p);
        const char* data = nullptr;
        uint32_t n = 0;
        mp_get_buffer(p, &data, &n);
        bytes.insert(bytes.end(), data, data + n);
        mp_free(&p);
        return *this;
    }
};

// Renders the arguments as "type:text|" each, e.g. FromText("hi") gives "7:hi|"; no arguments give
// "", so a case can check types, values and count in one string.
std::string show(const std::vector<Variant>& args)
{
    std::string out;
    for (const Variant& v : args)
        out += std::to_string(v.type()) + ":" + v.to_str() + "|";
    return out;
}

const std::string kLong(100, 'x');  // longer than any fixed 64-byte buffer

// Every case gives both the arguments read and why reading stopped. Values read before a failure
// stay in args: a truncated text after an integer still yields "2:4|". Booleans come back as
// integers 1 and 0. An empty text comes back as type 1 with no text.
TEST(PromptArguments, AreReadByTypeUntilTheNilOrAFailure)
{
    struct Case {
        const char* what;
        Body body;
        std::string args;
        PromptReadEnd end;
    };
    const Case cases[] = {
        {"every type", Body().i(-3).i(-40000).u(7).u(300).u(5000000000ull).f64(1.5).raw({0xC3, 0xC2}).s("hi").nil(),
         "2:-3|2:-40000|2:7|3:300|3:5000000000|5:1.500000|2:1|2:0|7:hi|", PromptReadEnd::kNil},
        {"an empty text is an empty argument", Body().s("").i(1).nil(), "1:|2:1|", PromptReadEnd::kNil},
        {"a 32-bit float and a 16-bit text", Body().raw({0xCA, 0x00, 0x00, 0x20, 0x40, 0xDA, 0x02, 0x00, 'o', 'k'}).nil(),
         "5:2.500000|7:ok|", PromptReadEnd::kNil},
        {"a long text stays whole", Body().s(kLong).nil(), "7:" + kLong + "|", PromptReadEnd::kNil},
        {"values after the nil are not read", Body().i(1).nil().i(2), "2:1|", PromptReadEnd::kNil},
        {"no nil: the end of the data stops it", Body().i(0), "2:0|", PromptReadEnd::kEndOfData},
        {"nothing at all", Body(), "", PromptReadEnd::kEndOfData},
        {"a truncated text", Body().i(4).raw({0xA5, 'a', 'b'}), "2:4|", PromptReadEnd::kBadValue},
        {"a truncated integer", Body().raw({0xCE, 1, 2}), "", PromptReadEnd::kBadValue},
        {"a map", Body().i(1).raw({0x81, 0x01, 0x02}).nil(), "2:1|", PromptReadEnd::kUnsupportedType},
        {"an array", Body().raw({0xDC, 0, 1}), "", PromptReadEnd::kUnsupportedType},
        {"a reserved code", Body().s("a").raw({0xC1}).nil(), "7:a|", PromptReadEnd::kUnsupportedType},
    };
    for (const Case& c : cases) {
        std::vector<Variant> args;
        // A fresh reader at offset 0 and an empty args vector for each case, so no case sees
        // another's leftovers.
        MsgDataEx reader(reinterpret_cast<const char*>(c.body.bytes.data()),
                         static_cast<uint32_t>(c.body.bytes.size()), 0);
        EXPECT_EQ(ReadPromptArguments(reader, args), c.end) << c.what;
        EXPECT_EQ(show(args), c.args) << c.what;
    }
}

// A fixstr header (0xA3 with three bytes following) asked for as an integer.
TEST(PromptArguments, AFailedReadLeavesThePositionAndEmptiesTheVariant)
{
    const Bytes b{0xA3, 'a', 'b', 'c'};
    MsgDataEx reader(reinterpret_cast<const char*>(b.data()), static_cast<uint32_t>(b.size()), 0);
    Variant v = Variant::FromInt64(9);
    // The mismatch fails without consuming anything: the variant is emptied, the position stays 0,
    // and PeerType reports the fixstr family 0xA0 rather than the exact byte.
    EXPECT_FALSE(reader.GetInt64(v));
    EXPECT_EQ(v.type(), Variant::kEmpty);
    EXPECT_EQ(reader.position(), 0u);
    EXPECT_EQ(reader.PeerType(), 0xA0);
    EXPECT_TRUE(reader.GetString(v));
    // One header byte plus three text bytes gives position 4.
    EXPECT_EQ(reader.position(), 4u);
    EXPECT_EQ(reader.PeerType(), 0) << "nothing left";
}

// Changing a after the copies must not reach b or c, and b and c hold separate buffers.
TEST(PromptVariant, CopiesOwnTheirText)
{
    Variant a = Variant::FromText(kLong);
    Variant b(a);
    Variant c = Variant::FromInt64(1);
    c = a;
    a = Variant::FromText("short");
    EXPECT_EQ(b.to_str(), kLong);
    EXPECT_EQ(c.to_str(), kLong);
    EXPECT_NE(b.text(), c.text());
    const Variant& same = c;
    c = same;  // self-assignment keeps the text
    EXPECT_EQ(c.to_str(), kLong);
    // The new buffer lies inside the text it replaces; the result must be those last 10 bytes, so
    // the copy has to be taken before the old text is dropped.
    c.SetBuffer(c.text() + 90, 10);  // a buffer inside its own text
    EXPECT_EQ(c.to_str(), std::string(10, 'x'));
}

// The sample tables with the prompt rows of these tests.
class PromptTables {
public:
    // The sample bundle is loaded first, then a prompt table of six rows is written over it.
    // HandlePromptBody picks a row by the id sent first and routes its text by the showMode
    // column: 0, 1, 2, 101 and 7 here.
    PromptTables()
    {
        tabletest::SampleBundle::loadAll();
        const std::string path = m_dir.table("prompt_message.txt",
                                             "$id\tkey\tmessage\tshowMode\titemId\taeffect\n"
                                             "1\tNOTE\t{0} got {I1}{N0}\t0\t\t\n"
                                             "2\tECHO\tBox {0}\t1\t\t\n"
                                             "3\tPLAIN\tBox {0}\t1\t\t\n"
                                             "4\tGIFT\tBuy {0}\t2\t\t\n"
                                             "5\tROLL\tNot this text {0}\t101\t\t\n"
                                             "6\tNONE\t{0}\t7\t\t\n");
        // EXPECT rather than ASSERT, because a constructor cannot return early from a test.
        EXPECT_TRUE(TemplateData::Instance()->prompts().LoadFromFile(path.c_str()));
    }
    // Purging the template data on destruction keeps these rows out of later tests.
    ~PromptTables() { TemplateData::purge(); }

private:
    tabletest::SampleBundle m_bundle;
    tabletest::TableDir m_dir;
};

class PromptTest : public ::testing::Test {
protected:
    // Parses the pattern once, then fills it with args; the filled arguments are never scanned
    // again for tokens.
    std::string format(const char* pattern, const std::vector<Variant>& args)
    {
        CCStringPattern p(pattern);
        return p.FormatString(args);
    }

    PromptTables tables;
};

TEST_F(PromptTest, PatternsTakeTheirArguments)
{
    // The sample supplement table names this id "Potion 2". An {I} token shows the name for a
    // known integer id and the plain number otherwise (999).
    const unsigned int potion = tables::sample::kSupplementBase + 2;  // "Potion 2"
    const std::vector<Variant> none;
    const std::vector<Variant> one{Variant::FromText("Ann")};
    const std::vector<Variant> two{Variant::FromText("Ann"), Variant::FromInt64(potion)};
    struct Case {
        const char* pattern;
        const std::vector<Variant>& args;
        std::string expected;
    };
    // With no arguments a pattern comes back untouched. With some arguments, unknown letter tokens
    // such as {W} or {S0} vanish. An index past the end ({2} with two arguments) stays literal,
    // and so does a "{" with no "}" after it. A double shows six decimals, and the largest uint64
    // prints in full.
    const Case cases[] = {
        {"{0} got {I1}{N0}", two, "Ann got Potion 2\n"},
        {"{0} got {I1}", std::vector<Variant>{Variant::FromText("Ann"), Variant::FromInt64(999)}, "Ann got 999"},
        {"{I0}", one, "Ann"},  // a text is never taken for an item id
        {"{I0}", std::vector<Variant>{Variant::FromInt64(-5)}, "-5"},
        {"{0}{1}{2}", two, "Ann" + std::to_string(potion) + "{2}"},
        {"{N0}{W}", none, "{N0}{W}"},
        {"[{W}{S0}{H0}{M0}{MP0}{A0}{FC0}]", one, "[]"},
        {"{} {-1} {x}", one, "{} {-1} Ann"},  // a token without digits reads as 0
        {"{{0}}", one, "{Ann"},  // the token runs from the last "{" to the last "}"
        {"{1}", std::vector<Variant>{Variant::FromText("{0}"), Variant::FromText("{0}")}, "{0}"},
        {"{0} {1}", std::vector<Variant>{Variant::FromDouble(2.25), Variant::FromUInt64(18446744073709551615ull)},
         "2.250000 18446744073709551615"},
        {"<{0}>", std::vector<Variant>{Variant::FromText(kLong)}, "<" + kLong + ">"},
        {"no braces", one, "no braces"},
        {"}{0", one, "}{0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format(c.pattern, c.args), c.expected) << c.pattern;
}

// Routes the captured output of HandlePromptBody into vectors: floating notices into floats and
// roll messages into rolls as "text@key", while boxes are read back from the overlay's popup
// stack.
class PromptShowTest : public uifwtest::UIFrameworkTest {
protected:
    void SetUp() override
    {
        // The tables first: their bundle resets the file lookup.
        tables.reset(new PromptTables);
        uifwtest::UIFrameworkTest::SetUp();
        // A fatal failure in the base SetUp leaves no overlay, so the hooks are not installed.
        if (HasFatalFailure()) return;
        mainSceneHooks().pushFloatInfo = [this](const std::string& t) { floats.push_back(t); };
        mainSceneHooks().pushRollMessage = [this](const std::string& t, int key) {
            rolls.push_back(t + "@" + std::to_string(key));
        };
    }
    void TearDown() override
    {
        // The hooks capture this, so they are cleared before the fixture goes away; otherwise a
        // later prompt would write into a dead object.
        mainSceneHooks().pushFloatInfo = nullptr;
        mainSceneHooks().pushRollMessage = nullptr;
        // Drops the prompt rows, which purges the template data, before the base fixture tears
        // down the scene.
        tables.reset();
        uifwtest::UIFrameworkTest::TearDown();
    }

    // Depth-first search that returns the first rich text on the widget or under it. A null
    // widget, or a child that is not a Widget, gives null and ends that branch.
    static UIStaticRichText* findRich(engine::gui::Widget* w)
    {
        if (!w) return nullptr;
        if (auto* rich = dynamic_cast<UIStaticRichText*>(w)) return rich;
        engine::CCObject* obj = nullptr;
        CCARRAY_FOREACH(w->getChildren(), obj)
        {
            if (UIStaticRichText* rich = findRich(dynamic_cast<engine::gui::Widget*>(obj))) return rich;
        }
        return nullptr;
    }

    // The boxes on the overlay, newest first: "type|title|text".
    std::vector<std::string> boxes()
    {
        std::vector<std::string> out;
        // Walks from the top of the stack through each parent and skips popups that are not
        // message boxes. The title counts only while visible, and "?" marks a box with no rich
        // text.
        for (UILayerEx::UIPopupLayer* p = overlay->GetPopupStack(); p; p = p->GetParent()) {
            auto* box = dynamic_cast<PopupMessageBox*>(p);
            if (!box) continue;
            auto* title = dynamic_cast<engine::gui::Label*>(seek(box->GetRootWidget(), "lbl_title"));
            UIStaticRichText* text = findRich(seek(box->GetRootWidget(), "pnl_message"));
            out.push_back(std::to_string(box->getType()) + "|" +
                          (title && title->isVisible() ? title->getStringValue() : "") + "|" +
                          (text ? text->getStringValue() : "?"));
        }
        return out;
    }

    std::unique_ptr<PromptTables> tables;
    std::vector<std::string> floats, rolls;
};

// Rows 2 and 3 share show mode 1, but only row 2 takes a second text as the box title, and only
// when exactly two arguments came and the second is a text. Show mode 2 opens a box of type 8.
// Show mode 101 sends the server's own first text, not the row's pattern. The int64 key
// 0x100000007 arrives as 7, and a missing or text key sends nothing. Show mode 7, an unknown id,
// or a body that does not start with an unsigned id show nothing.
TEST_F(PromptShowTest, TextsGoWhereTheShowModeSays)
{
    struct Case {
        const char* what;
        Body body;
        std::vector<std::string> floats, rolls, boxes;
    };
    const unsigned int potion = tables::sample::kSupplementBase + 2;
    const Case cases[] = {
        {"floating notice", Body().u(1).s("Ann").u(potion).nil(), {"Ann got Potion 2\n"}, {}, {}},
        {"echo box with a title", Body().u(2).s("a").s("Title").nil(), {}, {}, {"0|Title|Box a"}},
        {"echo box, one argument", Body().u(2).s("a").nil(), {}, {}, {"0||Box a"}},
        {"echo box, three arguments", Body().u(2).s("a").s("b").s("c").nil(), {}, {}, {"0||Box a"}},
        {"echo box, title not a text", Body().u(2).s("a").i(3).nil(), {}, {}, {"0||Box a"}},
        {"no echo, no title", Body().u(3).s("a").s("Title").nil(), {}, {}, {"0||Box a"}},
        {"gift and recharge box", Body().u(4).s("gems").nil(), {}, {}, {"8||Buy gems"}},
        {"roll message", Body().u(5).s("Roll text").i(0x100000007ll).nil(), {}, {"Roll text@7"}, {}},
        {"roll message without key", Body().u(5).s("Roll text").nil(), {}, {}, {}},
        {"roll message, key a text", Body().u(5).s("Roll").s("7").nil(), {}, {}, {}},
        {"other show mode", Body().u(6).s("x").nil(), {}, {}, {}},
        {"unknown prompt", Body().u(77).s("x").nil(), {}, {}, {}},
        {"no prompt id", Body().s("x"), {}, {}, {}},
        {"no nil: shown with what was read", Body().u(1).s("Bo").u(potion), {"Bo got Potion 2\n"}, {}, {}},
    };
    for (const Case& c : cases) {
        // Captures and popups are reset for each case, so each expectation covers one body only.
        floats.clear();
        rolls.clear();
        overlay->ClearPopup();
        HandlePromptBody(reinterpret_cast<const char*>(c.body.bytes.data()),
                         static_cast<uint32_t>(c.body.bytes.size()));
        EXPECT_EQ(floats, c.floats) << c.what;
        EXPECT_EQ(rolls, c.rolls) << c.what;
        EXPECT_EQ(boxes(), c.boxes) << c.what;
    }
}

// The bundle's own prompt rows, as the local server sends them: a text
// argument fills the row's placeholder, so the player reads what happened.
TEST_F(PromptShowTest, TheBundlesPromptRowsShowTheServersText)
{
    // Replaces the fixture's rows with the bundle's own prompt table, so ids 1 and 3 here are the
    // bundle's rows.
    tabletest::TableDir dir;
    const std::string path = dir.table("prompt_message.txt", tables::sampleTables().at("prompt_message.txt"));
    ASSERT_TRUE(TemplateData::Instance()->prompts().LoadFromFile(path.c_str()));
    struct Case {
        const char* what;
        Body body;
        std::vector<std::string> floats, boxes;
    };
    const Case cases[] = {
        {"the server's notice", Body().u(1).s("Invalid gift code").nil(), {"Invalid gift code"}, {}},
        {"a drop", Body().u(3).s("Potion 2").nil(), {}, {"8||Gained Potion 2"}},
    };
    for (const Case& c : cases) {
        floats.clear();
        overlay->ClearPopup();
        HandlePromptBody(reinterpret_cast<const char*>(c.body.bytes.data()),
                         static_cast<uint32_t>(c.body.bytes.size()));
        EXPECT_EQ(floats, c.floats) << c.what;
        EXPECT_EQ(boxes(), c.boxes) << c.what;
    }
}

} // namespace

} // namespace prompt_message_test
