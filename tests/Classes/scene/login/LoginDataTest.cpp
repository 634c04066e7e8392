// The login screens' data work: the version reply and its server list, the
// platform and address files, the sign string and login message, the rename
// request's JSON and the JSON notice that asks for it.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/login/LoginData.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolders.h"

namespace login_data_test {

using protocol::game_server::C2S_Login;
using testsupport::LogCapture;

namespace {

// Header row of every reply built here; the leading '$' marks it as the header, and the test rows
// below give their values in this column order.
const char* kHeader = "$pkgVersion\tupdateUrl\tname\taddr\tnotice\tplat-include\tplat-exclude\tport\tid\tstatus\n";
// Control row, the first data row: the first test reads its pkgVersion, updateUrl, name and addr
// columns back as the reply's pkgVersion, updateUrl, minAppVersion and downloadPage.
const char* kControl = "5\thttp://upd\t100\thttp://page\t\t\t\t\t\t\n";

// Builds a whole reply: header, control row, then each row with its own newline; with no rows the
// reply has only the control row.
std::string reply(const std::vector<std::string>& rows)
{
    std::string text = std::string(kHeader) + kControl;
    for (const std::string& r : rows) text += r + "\n";
    return text;
}

// Reduces a parsed reply to its server names in order, so that a case can compare the kept list as
// one vector.
std::vector<std::string> names(const VersionReply& r)
{
    std::vector<std::string> out;
    for (const ServerInfo& s : r.servers) out.push_back(s.name);
    return out;
}

} // namespace

// Two server rows: the first fills most columns; the second leaves id and status empty and has its
// own updateUrl, which shows the defaults and which control-row values a row can override.
TEST(VersionReply, ControlRowAndServerFieldsWithTheirDefaults)
{
    VersionReply r;
    // columns: pkgVersion updateUrl name addr notice plat-include plat-exclude port id status
    ASSERT_TRUE(parseVersionReply(reply({"\t\tAlpha\t10.0.0.1\thttp://n/a\t\t\t7001\t11\t1",
                                         "\thttp://own\tBeta\t10.0.0.2\t\t\t\t7002\t\t"}),
                                  "pkgver.txt", "lnx", 3, r));
    EXPECT_EQ(r.pkgVersion, 5);
    EXPECT_EQ(r.updateUrl, "http://upd");
    EXPECT_EQ(r.minAppVersion, 100);
    EXPECT_EQ(r.downloadPage, "http://page");
    EXPECT_TRUE(r.hasServerRows);
    ASSERT_EQ(r.servers.size(), 2u);
    const ServerInfo& a = r.servers.front();
    EXPECT_EQ(a.id, 11);
    EXPECT_EQ(a.port, 7001);
    // Status comes from the last column, "1" in the first row.
    EXPECT_EQ(a.status, 1u);
    EXPECT_EQ(a.addr, "10.0.0.1");
    EXPECT_EQ(a.notice, "http://n/a");
    EXPECT_EQ(a.pkgVersion, 5u);         // the control row's version
    EXPECT_EQ(a.updateUrl, "http://upd"); // the control row's address
    const ServerInfo& b = r.servers.back();
    // An empty id column reads as 0.
    EXPECT_EQ(b.id, 0);
    EXPECT_EQ(b.status, 2u); // an empty state reads as 2
    EXPECT_EQ(b.updateUrl, "http://own");
}

// Each case adds one row after a plain Base server and lists the names that survive the platform
// lists, the version restriction and the '#' rule.
TEST(VersionReply, RowsKeptByPlatformAndVersion)
{
    struct Case {
        const char* what;
        std::string row;
        const char* platform;
        int localVersion;
        std::vector<std::string> expected; // after a plain "Base" server
    };
    // Base has no platform lists and no version restriction, so it stays in every case unless a
    // '#' row replaces the whole list.
    const std::string base = "\t\tBase\th\t\t\t\t1\t1\t";
    // The platform must match a whole entry between '|' bars, and exclusion wins over inclusion. A
    // row with a pkgVersion column is kept when the local version reaches it (4 against 4) and
    // dropped below it (4 against 3), and its shown name is its notice; without a notice it is
    // dropped even at local version 9, and a notice starting with '#' leaves that row as the only
    // server.
    const std::vector<Case> cases = {
        {"included by one of two", "\t\tInc\th\t\t|ios|lnx|\t\t1\t2\t", "lnx", 3, {"Base", "Inc"}},
        {"included by the other", "\t\tInc\th\t\t|ios|lnx|\t\t1\t2\t", "ios", 3, {"Base", "Inc"}},
        {"not included", "\t\tInc\th\t\t|ios|lnx|\t\t1\t2\t", "and", 3, {"Base"}},
        {"no prefix match without the bars", "\t\tInc\th\t\t|lnx2|\t\t1\t2\t", "lnx", 3, {"Base"}},
        {"excluded though included", "\t\tEx\th\t\t|lnx|\t|lnx|\t1\t2\t", "lnx", 3, {"Base"}},
        {"a row without a name", "\t\t\th\t\t\t\t1\t2\t", "lnx", 3, {"Base"}},
        {"restricted, version reached", "4\t\tIgnored\th\tShown\t\t\t1\t2\t", "lnx", 4, {"Base", "Shown"}},
        {"restricted, version not reached", "4\t\tIgnored\th\tShown\t\t\t1\t2\t", "lnx", 3, {"Base"}},
        {"restricted without a notice", "4\t\tIgnored\th\t\t\t\t1\t2\t", "lnx", 9, {"Base"}},
        {"restricted '#' row is the only server", "4\t\tx\th\t#Test\t\t\t1\t2\t", "lnx", 4, {"#Test"}},
        {"restricted '#' row on an older client", "4\t\tx\th\t#Test\t\t\t1\t2\t", "lnx", 3, {"Base"}},
    };
    for (const Case& c : cases) {
        // A fresh reply per case, so servers from the previous case cannot carry over.
        VersionReply r;
        // The row after the case's row shows whether a '#' row ends the walk.
        std::vector<std::string> rows = {base, c.row};
        // The case label goes into each failure message so that a failing row can be identified.
        ASSERT_TRUE(parseVersionReply(reply(rows), "pkgver.txt", c.platform, c.localVersion, r)) << c.what;
        EXPECT_EQ(names(r), c.expected) << c.what;
    }
    // A third row after the '#' row checks whether the walk stops there.
    VersionReply r;
    ASSERT_TRUE(parseVersionReply(reply({base, "4\t\tx\th\t#Only\t\t\t1\t2\t", "\t\tAfter\th\t\t\t\t1\t3\t"}),
                                  "pkgver.txt", "lnx", 4, r));
    // The '#' row drops the Base server before it, and the After row is never added.
    EXPECT_EQ(names(r), std::vector<std::string>{"#Only"});
    // Once the '#' notice has become the row's name, the notice itself is cleared.
    EXPECT_TRUE(r.servers.front().notice.empty());
}

// Each bad text must return false, log exactly one failure line naming the source passed as the
// second argument, and leave the already filled reply as it was.
TEST(VersionReply, MalformedTextIsReportedOnceAndLeavesTheReplyAlone)
{
    const std::vector<std::string> bad = {
        "",                                         // nothing at all
        "<html><body>502 Bad Gateway</body></html>", // an error page served as text
        "$pkgVersion\tname\n",                      // a header without the control row
        "$a\ta\n1\t2\n",                            // a repeated column name
        std::string("5\tx\n$pkgVersion\tname\n"),   // data before the header only
    };
    for (const std::string& text : bad) {
        VersionReply r;
        // Values filled in before the call; finding 77 and one server afterwards shows that a
        // failed parse wrote nothing.
        r.pkgVersion = 77;
        r.servers.push_back(ServerInfo{});
        // A capture per text, so that each count covers only that text's parse.
        LogCapture log;
        EXPECT_FALSE(parseVersionReply(text, "http://v/pkgver.txt?1", "lnx", 3, r)) << text;
        // The logged source is the second argument verbatim, query part included.
        EXPECT_EQ(log.count("TFReader http://v/pkgver.txt?1 failed"), 1) << text;
        EXPECT_EQ(r.pkgVersion, 77);
        EXPECT_EQ(r.servers.size(), 1u);
    }
    // Only the control row: no server rows, so the caller keeps its list.
    VersionReply r;
    // A reply with only the control row still parses, but hasServerRows stays false.
    ASSERT_TRUE(parseVersionReply(reply({}), "pkgver.txt", "lnx", 3, r));
    EXPECT_FALSE(r.hasServerRows);
    // A byte-order mark is not part of the first column's name.
    ASSERT_TRUE(parseVersionReply("\xEF\xBB\xBF" + reply({}), "pkgver.txt", "lnx", 3, r));
    EXPECT_EQ(r.pkgVersion, 5);
}

// Two rows share the name B (ids 2 and 3).
TEST(VersionReply, DefaultServerByTheSavedName)
{
    VersionReply r;
    ASSERT_TRUE(parseVersionReply(reply({"\t\tA\th\t\t\t\t1\t1\t", "\t\tB\th\t\t\t\t1\t2\t", "\t\tB\th\t\t\t\t1\t3\t"}),
                                  "pkgver.txt", "lnx", 3, r));
    // The first row with the saved name wins, so id 2 and not 3.
    EXPECT_EQ(pickDefaultServer(r.servers, "B")->id, 2);
    // An unknown or empty saved name falls back to the first server, id 1; an empty list gives
    // nullptr.
    EXPECT_EQ(pickDefaultServer(r.servers, "gone")->id, 1);
    EXPECT_EQ(pickDefaultServer(r.servers, "")->id, 1);
    EXPECT_EQ(pickDefaultServer({}, "A"), nullptr);
}

TEST(VersionReply, RequestAddressAndStateImages)
{
    // The stamp is written as eight zero-padded lowercase hex digits after "/pkgver.txt?", so
    // 0x1a2b becomes 00001a2b.
    EXPECT_EQ(versionCheckUrl("http://h:80/v", 0x1a2b), "http://h:80/v/pkgver.txt?00001a2b");
    EXPECT_EQ(versionCheckUrl("http://h", 0xdeadbeef), "http://h/pkgver.txt?deadbeef");
    EXPECT_STREQ(serverStatusImage(0), "server_wf_icon.png");
    EXPECT_STREQ(serverStatusImage(3), "server_b_txt.png");
    // Statuses 4, 99 and the largest 32-bit value have no image.
    for (uint32_t status : {4u, 99u, 0xffffffffu}) EXPECT_EQ(serverStatusImage(status), nullptr) << status;
    // The keys join the account and the server name with underscores, then add the suffix.
    EXPECT_EQ(playerLevelKey("a", "S1"), "a_S1_level");
    EXPECT_EQ(playerRaceKey("a", "S1"), "a_S1_race");
}

TEST(LocalFiles, VersionAndPlatformFiles)
{
    int value = 9;
    // A null pointer and an empty text both fail and leave the value at 9; "12\n" is accepted
    // despite its newline.
    EXPECT_FALSE(parseVersionFile(nullptr, value));
    const std::string empty;
    EXPECT_FALSE(parseVersionFile(&empty, value));
    EXPECT_EQ(value, 9);
    const std::string twelve = "12\n";
    EXPECT_TRUE(parseVersionFile(&twelve, value));
    EXPECT_EQ(value, 12);

    struct Case {
        const char* text;
        bool ok;
        const char* url;
        bool bySdk;
    };
    // "Y" reads as true and "false" as false; a missing loginBySdk column sets false with the url
    // kept from its column. A header without a data row, text without the '$' header, and empty
    // text fail, keep both outputs and log one line.
    const Case cases[] = {
        {"$defaultUrl\tloginBySdk\nhttp://v\tY\n", true, "http://v", true},
        {"$defaultUrl\tloginBySdk\n\tfalse\n", true, "", false},
        {"$defaultUrl\nhttp://v\n", true, "http://v", false},
        {"$defaultUrl\tloginBySdk\n", false, "keep", true},
        {"defaultUrl=http://v\n", false, "keep", true},
        {"", false, "keep", true},
    };
    for (const Case& c : cases) {
        // Starting values that a failed parse must leave in place.
        std::string url = "keep";
        bool bySdk = true;
        LogCapture log;
        EXPECT_EQ(parsePlatformConfig(c.text, url, bySdk), c.ok) << c.text;
        EXPECT_EQ(url, c.url) << c.text;
        EXPECT_EQ(bySdk, c.bySdk) << c.text;
        EXPECT_EQ(log.count("load platform.txt fail"), c.ok ? 0 : 1) << c.text;
    }
}

TEST(LocalFiles, AddressFile)
{
    // The process id in the name keeps parallel test processes from sharing one file.
    const std::string path = testsupport::temporaryPath("login-ip-" + std::to_string(::getpid()) + ".plist");
    // Each call overwrites the whole file with a plist whose dict holds the case's body.
    auto plist = [&](const std::string& body) {
        std::ofstream(path) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << body
                            << "</dict></plist>\n";
    };
    struct Case {
        const char* body;
        bool ok;
        const char* host;
        uint16_t port;
    };
    // The port may be a string or an integer element. 65535 is accepted; 70000 does not fit in 16
    // bits, "80x" is not a number, and a missing port or an empty ip also fails. A failure keeps
    // "old" and 7878 and logs one "ip.plist:" line.
    const Case cases[] = {
        {"<key>ip</key><string>10.1.2.3</string><key>port</key><string>9001</string>", true, "10.1.2.3", 9001},
        {"<key>ip</key><string>h</string><key>port</key><integer>65535</integer>", true, "h", 65535},
        {"<key>ip</key><string>h</string><key>port</key><string>70000</string>", false, "old", 7878},
        {"<key>ip</key><string>h</string><key>port</key><string>80x</string>", false, "old", 7878},
        {"<key>ip</key><string>h</string>", false, "old", 7878},
        {"<key>ip</key><string></string><key>port</key><string>1</string>", false, "old", 7878},
        {"", false, "old", 7878},
    };
    for (const Case& c : cases) {
        plist(c.body);
        std::string host = "old";
        uint16_t port = 7878;
        LogCapture log;
        EXPECT_EQ(readIpPlist(path.c_str(), host, port), c.ok) << c.body;
        EXPECT_EQ(host, c.host) << c.body;
        EXPECT_EQ(port, c.port) << c.body;
        EXPECT_EQ(log.count("ip.plist:"), c.ok ? 0 : 1) << c.body;
    }
    // With the file removed, reading fails and leaves the host alone.
    std::remove(path.c_str());
    std::string host = "old";
    uint16_t port = 7878;
    EXPECT_FALSE(readIpPlist(path.c_str(), host, port));
    EXPECT_EQ(host, "old");
}

TEST(LoginMessage, AccountCheck)
{
    struct Case {
        const char* in;
        bool ok;
        const char* out;
    };
    // Letters, digits, '.', '_' and '@' pass and are lowercased, and the empty account passes
    // here. Spaces, ';' and non-ASCII bytes fail.
    const Case cases[] = {
        {"Player.One", true, "player.one"}, {"a_b@c.d09", true, "a_b@c.d09"}, {"", true, ""},
        {"has space", false, nullptr},      {"semi;colon", false, nullptr},  {"\xc3\xa9t\xc3\xa9", false, nullptr},
    };
    for (const Case& c : cases) {
        std::string account = c.in;
        EXPECT_EQ(CheckAccountValidate(account), c.ok) << c.in;
        // Rejected cases carry no expected text, so their account is not checked.
        if (c.out) {
            EXPECT_EQ(account, c.out);
        }
    }
}

TEST(LoginMessage, SignStringIsTheTwiceHashedPassword)
{
    // A fixed prefix, the platform and the password's hash are joined with '&'; a third argument
    // adds a fourth field. The results are compared as literals.
    EXPECT_EQ(makeSignString("lnx", ""), "vexal&lnx&59adb24ef3cdbe0297f05b395827453f");
    EXPECT_EQ(makeSignString("lnx", "secret1"), "vexal&lnx&59bdaf10462dfe664aeec75bf26fafc6");
    EXPECT_EQ(makeSignString("ios", "\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c", "me@x"),
              "vexal&ios&250be4c5e2735a786d58b971bb4ba147&me@x");
    // Kept to the 255 characters the login stores.
    EXPECT_EQ(makeSignString("lnx", "p", std::string(400, 'c').c_str()).size(), 255u);
}

// A valid non-SDK build: the account is lowercased, the sign becomes the password, and clientStamp
// is 16 bytes equal to clientProof().
TEST(LoginMessage, FilledFromTheFieldsOrLeftAlone)
{
    LoginFields f;
    f.account = "Player.One";
    f.sign = "vexal&lnx&00";
    f.serverId = 12;
    f.pkgVersion = 5;
    f.netVersion = 3;
    f.deviceToken = "tok";
    C2S_Login msg;
    // A leftover entry, which shows that building clears loginArgs and does not append to it.
    msg.loginArgs.push_back("stale");
    ASSERT_EQ(buildLoginMessage(f, msg), LoginBuild::Ok);
    EXPECT_EQ(msg.account, "player.one");
    EXPECT_EQ(msg.password, "vexal&lnx&00");
    EXPECT_EQ(msg.serverId, 12);
    EXPECT_TRUE(msg.loginArgs.empty());
    EXPECT_EQ(msg.clientStamp.size(), 16u);
    EXPECT_EQ(msg.clientStamp, clientProof());
    EXPECT_EQ(msg.pkgVersion, 5u);
    EXPECT_EQ(msg.netVersion, 3u);
    EXPECT_EQ(msg.deviceToken, "tok");

    // Channel accounts go as they are.
    f.bySdk = true;
    // With bySdk set, the account is neither checked nor lowercased, so a space and '#' pass
    // through.
    f.account = "Chan Nel#1";
    ASSERT_EQ(buildLoginMessage(f, msg), LoginBuild::Ok);
    EXPECT_EQ(msg.account, "Chan Nel#1");

    // Refusals keep the message that reconnection re-sends.
    f.bySdk = false;
    // A non-SDK account that fails the check gives InvalidAccount; an empty one gives
    // EmptyAccount.
    f.account = "bad name";
    EXPECT_EQ(buildLoginMessage(f, msg), LoginBuild::InvalidAccount);
    f.account = "";
    EXPECT_EQ(buildLoginMessage(f, msg), LoginBuild::EmptyAccount);
    // No password since the last login: nothing the server could accept.
    for (bool bySdk : {false, true}) {
        f.bySdk = bySdk;
        f.account = "player";
        // An empty sign gives NoSign whether or not the login goes by the SDK.
        f.sign = "";
        EXPECT_EQ(buildLoginMessage(f, msg), LoginBuild::NoSign) << bySdk;
    }
    // After the four refusals, msg still holds the SDK build's values: a refused build writes
    // nothing.
    EXPECT_EQ(msg.account, "Chan Nel#1");
    EXPECT_EQ(msg.password, "vexal&lnx&00");
}

TEST(RenameRequest, NameIsWrittenAsJsonTextNeverCut)
{
    // Quotes, backslashes, control characters, multibyte UTF-8, and text shaped like a closing
    // quote and another member.
    const std::vector<std::string> names = {
        "Hero", "quote\" and \\ back", "line\nbreak\ttab", "\xe5\x8b\x87\xe8\x80\x85", "\"}, \"ptype\":\"x"};
    for (const std::string& name : names) {
        std::string json;
        // The largest 64-bit id must come out as its full decimal string.
        ASSERT_TRUE(buildRenameJson(18446744073709551615ull, name, json)) << name;
        rapidjson::Document doc;
        doc.Parse(json.c_str());
        ASSERT_FALSE(doc.HasParseError()) << json;
        EXPECT_STREQ(doc["ptype"].GetString(), "PlayerChangeName");
        EXPECT_STREQ(doc["playerId"].GetString(), "18446744073709551615");
        EXPECT_EQ(std::string(doc["name"].GetString(), doc["name"].GetStringLength()), name);
        // Exactly three members, so no name can add or replace a member such as ptype.
        EXPECT_EQ(doc.MemberCount(), 3u);
    }
    // The longest name that fits is sent whole; one more byte is refused.
    std::string json;
    // The empty name gives the shortest JSON, so room is the number of one-byte characters that
    // fit under kRenameJsonLimit.
    ASSERT_TRUE(buildRenameJson(7, "", json));
    const size_t room = kRenameJsonLimit - json.size();
    EXPECT_TRUE(buildRenameJson(7, std::string(room, 'n'), json));
    EXPECT_EQ(json.size(), kRenameJsonLimit);
    const std::string kept = json;
    LogCapture log;
    // One byte over the limit, and an invalid UTF-8 byte, are each refused with one "rename:"
    // line, and json keeps the last good output.
    EXPECT_FALSE(buildRenameJson(7, std::string(room + 1, 'n'), json));
    EXPECT_FALSE(buildRenameJson(7, "bad\xff", json));
    EXPECT_EQ(log.count("rename:"), 2);
    EXPECT_EQ(json, kept);
}

TEST(JsonNotice, ChangeNameAndValuesOfTheWrongType)
{
    struct Case {
        const char* text;
        JsonNotice kind;
        uint64_t id;
    };
    // "chgName" gives ChangeName with data.playerId read as an unsigned 64-bit value, and 0 when
    // data or playerId is missing. Any other ptype, string or not, gives Other and leaves the id
    // alone. A wrongly typed data or playerId, a negative or fractional id, a non-object root,
    // truncated text or empty text gives Malformed and leaves the id alone.
    const Case cases[] = {
        {R"({"ptype":"chgName","data":{"playerId":42}})", JsonNotice::ChangeName, 42},
        {R"({"ptype":"chgName","data":{"playerId":18446744073709551615}})", JsonNotice::ChangeName,
         18446744073709551615ull},
        {R"({"ptype":"chgName"})", JsonNotice::ChangeName, 0},
        {R"({"ptype":"chgName","data":{}})", JsonNotice::ChangeName, 0},
        {R"({"ptype":"ChargeNotify","data":5})", JsonNotice::Other, 99},
        {R"({"ptype":7})", JsonNotice::Other, 99},
        {R"({"ptype":["chgName"]})", JsonNotice::Other, 99},
        {R"({"ptype":"chgName","data":"42"})", JsonNotice::Malformed, 99},
        {R"({"ptype":"chgName","data":[42]})", JsonNotice::Malformed, 99},
        {R"({"ptype":"chgName","data":{"playerId":"42"}})", JsonNotice::Malformed, 99},
        {R"({"ptype":"chgName","data":{"playerId":-1}})", JsonNotice::Malformed, 99},
        {R"({"ptype":"chgName","data":{"playerId":4.5}})", JsonNotice::Malformed, 99},
        {R"(["chgName"])", JsonNotice::Malformed, 99},
        {R"({"ptype":"chgName")", JsonNotice::Malformed, 99},
        {"", JsonNotice::Malformed, 99},
    };
    for (const Case& c : cases) {
        // 99 shows whether the call wrote the id.
        uint64_t id = 99;
        LogCapture log;
        EXPECT_EQ(readJsonNotice(c.text, id), c.kind) << c.text;
        EXPECT_EQ(id, c.id) << c.text;
        // Only Malformed results log a line.
        EXPECT_EQ(log.count("JSON notice"), c.kind == JsonNotice::Malformed ? 1 : 0) << c.text;
    }
}

} // namespace login_data_test
