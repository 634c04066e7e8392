#pragma once

// The login screens' data work that needs no widget: the local version and
// platform files, the version reply with its server list, the address file
// used when there is no list, the version request's address, the sign
// string and the login message, the rename request's JSON and the JSON
// notice that asks for it. Each is a plain function over its input, so the
// scenes stay thin and every file format can be tried on bad input alone.
//
// Every function that reads outside input logs once when the input does not
// do and leaves its outputs as they were.
#include <cstdint>
#include <list>
#include <string>

namespace protocol::game_server {
struct C2S_Login;
}

// One game server of the version reply's list.
struct ServerInfo {
    int32_t id = 0;
    uint16_t port = 0;
    uint32_t pkgVersion = 0;
    std::string updateUrl;
    std::string name;
    std::string addr;
    uint32_t status = 2; // 0: in maintenance
    std::string notice;  // address of the server's notice text
};

// --- Local versions and platform configuration ----------------------------------

// The decimal text of "pkgVersion" or "netVersion"; false for an absent or
// empty file, and (logged) for one that holds anything but a version number
// from 0 to INT_MAX, which leave value as it was.
bool parseVersionFile(const std::string* content, int& value);

// "platform.txt": row 0's "defaultUrl" and "loginBySdk". False (logged as
// "load platform.txt fail" with the reason) when the text is no table or
// lacks row 0; the outputs are then untouched. A "loginBySdk" cell that is
// no flag reads as false, with its own log line.
bool parsePlatformConfig(const std::string& text, std::string& defaultUrl, bool& loginBySdk);

// --- The version reply ---------------------------------------------------------------

struct VersionReply {
    int pkgVersion = 0;        // row 0: the newest data package version
    std::string updateUrl;     // row 0: the default updater base address
    int minAppVersion = 0;     // row 0's "name": the lowest application version code
    std::string downloadPage;  // row 0's "addr"
    bool hasServerRows = false; // at least one row after the control row
    std::list<ServerInfo> servers; // the kept rows, in reply order
};

// Reads "pkgver.txt" for a client on platform whose local data version is
// localPkgVersion. name names the table in log lines (the request address).
// False, logged once as "TFReader <name> failed", when the text is no
// table; reply is untouched then.
bool parseVersionReply(const std::string& text, const std::string& name, const std::string& platform,
                       int localPkgVersion, VersionReply& reply);

// The server to select in a fresh list: the first named savedName, else the
// first one; null for an empty list.
const ServerInfo* pickDefaultServer(const std::list<ServerInfo>& servers, const std::string& savedName);

// The version request's address: "<defaultUrl>/pkgver.txt?" and the time
// in seconds as eight lower-case hex digits (a cache breaker).
std::string versionCheckUrl(const std::string& defaultUrl, uint32_t seconds);

// The sprite-frame name of a server state image; null for a state without
// one (above 3).
const char* serverStatusImage(uint32_t status);

// The user-default keys of the character remembered per account and server.
std::string playerLevelKey(const std::string& account, const std::string& server);
std::string playerRaceKey(const std::string& account, const std::string& server);

// --- "ip.plist" ----------------------------------------------------------------------

// The fallback server address: the dictionary file's "ip" (text) and "port"
// (a number from 1 to 65535). False, logged once with the file and what is
// wrong, for a missing or unreadable file, an empty "ip" or a bad "port";
// host and port stay as they were.
bool readIpPlist(const char* path, std::string& host, uint16_t& port);

// --- Accounts and the login message ------------------------------------------------

// The account check: '.', '@', '_', digits and a to z pass, A to Z pass
// lower-cased in place, anything else fails. An empty account passes.
bool CheckAccountValidate(std::string& account);

// The sign string for a password: "vexal&<platform>&" and the 32 hex digits
// of MD5(MD5(password)); with a contact (registration) "&<contact>" is
// appended. At most 255 characters, as the login keeps it.
std::string makeSignString(const std::string& platform, const std::string& password, const char* contact = nullptr);

// The fixed 16 bytes the server checks to accept this client.
const std::string& clientProof();

struct LoginFields {
    std::string account;
    std::string sign;
    bool bySdk = false;       // channel accounts skip the account check
    int32_t serverId = 0;
    int32_t pkgVersion = 0;
    int32_t netVersion = 0;
    std::string deviceToken;
};

enum class LoginBuild { Ok, EmptyAccount, InvalidAccount, NoSign };

// Fills msg from the fields; the game's own accounts are checked and sent
// lower-cased. A login without a sign string (no password since the last
// one went out) is refused: the server could only turn it away. On a
// refusal msg is left as it was.
LoginBuild buildLoginMessage(const LoginFields& fields, protocol::game_server::C2S_Login& msg);

// --- The rename request and its notice ----------------------------------------------

// The longest rename request text the message carries.
constexpr size_t kRenameJsonLimit = 1023;

// {"ptype":"PlayerChangeName","playerId":"<id>","name":<name>} written by a
// JSON writer, so every quote, backslash and control character of the name
// is escaped. False (logged) when the name is not valid UTF-8 or the text
// would be longer than kRenameJsonLimit: a name is never cut.
bool buildRenameJson(uint64_t playerId, const std::string& name, std::string& json);

enum class JsonNotice { Other, ChangeName, Malformed };

// Reads a JSON side-channel text. ChangeName for "ptype" "chgName", with
// playerId from "data"'s "playerId" (0 when absent). Malformed (logged)
// when the text is no JSON object or a "chgName" notice carries a "data" or
// "playerId" of the wrong type; Other for any other notice.
JsonNotice readJsonNotice(const std::string& text, uint64_t& playerId);
