/*
 * Turns the login screens' raw inputs into values and messages: version and platform text, the tab
 * table of the version reply and its server rows, the fallback address dictionary, and the JSON of
 * the rename request and its notice. Table reads go through parseTable and the cell helpers, which
 * read an absent column as empty or as a given fallback, so a reply with fewer columns still
 * parses. Each parser builds into locals and writes its outputs only on success. makeSignString
 * and buildLoginMessage produce what the login request carries.
 */
#include "Classes/scene/login/LoginData.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Classes/md5.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/utility/TFReader.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/Json/JsonTextParser.h"

using engine::CCLog;

namespace {

// Table text may start with a UTF-8 byte-order mark; the reader takes the
// text after it.
void parseTable(TFReader& reader, const std::string& text, const char* name)
{
    size_t skip = 0;
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
        skip = 3;
    reader.create(reinterpret_cast<const unsigned char*>(text.data()) + skip, text.size() - skip, name);
}

// Reads of a column the reply may leave out: an absent column reads as an
// empty cell, without the reader's log line for unknown fields.
std::string textCell(const TFReader& reader, int row, const char* field)
{
    std::string value;
    if (reader.ContainsKey(field)) reader.Read(row, field, value);
    return value;
}

// Like textCell for numbers: the fallback stands for an absent column and for a cell Read cannot
// turn into T.
template <class T>
T numberCell(const TFReader& reader, int row, const char* field, T fallback)
{
    T value = fallback;
    if (reader.ContainsKey(field) && !reader.Read(row, field, value)) value = fallback;
    return value;
}

// True only when the column exists and the cell is non-null and non-empty.
bool cellPresent(const TFReader& reader, int row, const char* field)
{
    if (!reader.ContainsKey(field)) return false;
    const char* cell = reader.GetItem(row, field);
    return cell && *cell;
}

} // namespace

bool parseVersionFile(const std::string* content, int& value)
{
    // A null or empty content returns false without a log line and leaves value as it was.
    if (!content || content->empty()) return false;
    // Digits only, around them blanks and line ends; a version of 0 to
    // INT_MAX.
    size_t begin = 0, end = content->size();
    while (begin < end && std::isspace(static_cast<unsigned char>((*content)[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>((*content)[end - 1]))) --end;
    long long number = 0;
    // Text of more than 10 digits is refused before the loop, so number stays below 10^10 and
    // cannot overflow; e.g. "2147483648" parses and is then refused by the INT_MAX check.
    bool ok = begin < end && end - begin <= 10;
    for (size_t i = begin; ok && i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>((*content)[i]);
        // A non-digit is still folded into number, but ok ends the loop and the number is
        // discarded.
        ok = std::isdigit(c) != 0;
        number = number * 10 + (c - '0');
    }
    if (!ok || number > INT_MAX) {
        // At most 40 characters are logged, unprintable ones as '?', so a binary file cannot break
        // the log line.
        std::string shown = content->substr(0, 40);
        for (char& c : shown)
            if (!std::isprint(static_cast<unsigned char>(c))) c = '?';
        CCLog("version file \"%s\" holds no version number; version %d is kept", shown.c_str(), value);
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool parsePlatformConfig(const std::string& text, std::string& defaultUrl, bool& loginBySdk)
{
    TFReader reader;
    parseTable(reader, text, "platform.txt");
    if (!reader.valid()) {
        CCLog("load platform.txt fail: it is no tab table with a header and a data row; the client makes no "
              "version check");
        return false;
    }
    // An absent defaultUrl column gives an empty address and an absent loginBySdk leaves false;
    // the outputs are written only once the table is valid.
    std::string url = textCell(reader, 0, "defaultUrl");
    bool bySdk = false;
    if (reader.ContainsKey("loginBySdk")) reader.Read(0, "loginBySdk", bySdk);
    defaultUrl = url;
    loginBySdk = bySdk;
    return true;
}

bool parseVersionReply(const std::string& text, const std::string& name, const std::string& platform,
                       int localPkgVersion, VersionReply& reply)
{
    TFReader reader;
    parseTable(reader, text, name.c_str());
    if (!reader.valid()) {
        CCLog("TFReader %s failed", name.c_str());
        return false;
    }
    // Row 0 is a control row, not a server: the package version, the default update address, and
    // in its name and addr columns the application version and download page.
    VersionReply out;
    out.pkgVersion = numberCell<int>(reader, 0, "pkgVersion", 0);
    out.updateUrl = textCell(reader, 0, "updateUrl");
    out.minAppVersion = numberCell<int>(reader, 0, "name", 0);
    out.downloadPage = textCell(reader, 0, "addr");

    const int rows = static_cast<int>(reader.GetItemCount());
    // hasServerRows counts rows in the table, so it is true even when the filters below drop every
    // server.
    out.hasServerRows = rows >= 2;
    // Platform lists are '|'-delimited with '|' at both ends, so wrapping the platform the same
    // way prevents matches inside a longer name, e.g. "|ios|" in "|iosx|".
    const std::string pattern = "|" + platform + "|";
    for (int row = 1; row < rows; ++row) {
        ServerInfo info;
        info.name = textCell(reader, row, "name");
        info.notice = textCell(reader, row, "notice");

        const std::string include = textCell(reader, row, "plat-include");
        // An empty include or exclude list filters nothing; otherwise the row needs the platform
        // in include and must not have it in exclude.
        if (!include.empty() && include.find(pattern) == std::string::npos) continue;
        const std::string exclude = textCell(reader, row, "plat-exclude");
        if (!exclude.empty() && exclude.find(pattern) != std::string::npos) continue;

        bool onlyServer = false;
        if (cellPresent(reader, row, "pkgVersion")) {
            // A version-restricted entry: shown, under its notice text, only
            // to clients that already have that data version.
            unsigned int needed = 0;
            reader.Read(row, "pkgVersion", needed);
            // The row is dropped when it has no notice text or needs a newer data version than
            // localPkgVersion.
            if (info.notice.empty() || needed > static_cast<unsigned int>(localPkgVersion)) continue;
            info.pkgVersion = needed;
            info.name = info.notice;
            info.notice.clear();
            // A name starting with '#' drops every server kept so far, and the break below skips
            // every later row, leaving this entry alone.
            if (!info.name.empty() && info.name[0] == '#') {
                out.servers.clear();
                onlyServer = true;
            }
        } else {
            // Ordinary rows take row 0's package version and are kept only with a name.
            info.pkgVersion = static_cast<uint32_t>(out.pkgVersion);
            if (info.name.empty()) continue;
        }

        info.addr = textCell(reader, row, "addr");
        info.updateUrl = textCell(reader, row, "updateUrl");
        // An empty row address falls back to row 0's update address.
        if (info.updateUrl.empty()) info.updateUrl = out.updateUrl;
        info.port = numberCell<unsigned short>(reader, row, "port", 0);
        info.id = numberCell<int>(reader, row, "id", 0);
        // A missing or unreadable status reads as 2, the same as ServerInfo's default.
        info.status = numberCell<unsigned int>(reader, row, "status", 2);
        out.servers.push_back(std::move(info));
        if (onlyServer) break;
    }
    // reply is replaced only here, after every row is read.
    reply = std::move(out);
    return true;
}

const ServerInfo* pickDefaultServer(const std::list<ServerInfo>& servers, const std::string& savedName)
{
    // With duplicate names the first match wins; the pointer refers into servers and stays valid
    // only while that element is in the list.
    for (const ServerInfo& s : servers)
        if (s.name == savedName) return &s;
    return servers.empty() ? nullptr : &servers.front();
}

std::string versionCheckUrl(const std::string& defaultUrl, uint32_t seconds)
{
    char stamp[16];
    // Eight hex digits plus the terminator fit the 16 bytes; e.g. 255 gives "000000ff".
    std::snprintf(stamp, sizeof stamp, "%08x", seconds);
    return defaultUrl + "/pkgver.txt?" + stamp;
}

const char* serverStatusImage(uint32_t status)
{
    static const char* const images[] = {"server_wf_icon.png", "server_kx_txt.png", "server_lh_txt.png",
                                         "server_b_txt.png"};
    // States 0 to 3 index the table; any larger state gives null.
    return status < sizeof images / sizeof images[0] ? images[status] : nullptr;
}

std::string playerLevelKey(const std::string& account, const std::string& server)
{
    // E.g. account "a" on server "s1" gives "a_s1_level"; nothing is escaped.
    return account + "_" + server + "_level";
}

std::string playerRaceKey(const std::string& account, const std::string& server)
{
    return account + "_" + server + "_race";
}

bool readIpPlist(const char* path, std::string& host, uint16_t& port)
{
    engine::CCDictionary* dict = engine::CCDictionary::createWithContentsOfFile(path);
    // A null dictionary and one with no entries are both treated as missing; the log shows the
    // address still in use.
    if (!dict || dict->count() == 0) {
        CCLog("ip.plist: %s is missing or no dictionary; connecting to %s:%d", path, host.c_str(), port);
        return false;
    }
    const engine::CCString* ip = dict->valueForKey("ip");
    const engine::CCString* portText = dict->valueForKey("port");
    const std::string newHost = ip ? ip->getCString() : "";
    const std::string digits = portText ? portText->getCString() : "";
    char* end = nullptr;
    // strtol runs only on non-empty text, and the condition below tests digits.empty() before
    // *end, so end is always set when read. Trailing characters fail the *end test, and the 1 to
    // 65535 range keeps the cast to uint16_t exact.
    const long value = digits.empty() ? 0 : std::strtol(digits.c_str(), &end, 10);
    if (newHost.empty() || digits.empty() || *end != '\0' || value < 1 || value > 65535) {
        CCLog("ip.plist: %s needs a text \"ip\" and a \"port\" from 1 to 65535 (has \"%s\" and \"%s\"); "
              "connecting to %s:%d",
              path, newHost.c_str(), digits.c_str(), host.c_str(), port);
        return false;
    }
    host = newHost;
    port = static_cast<uint16_t>(value);
    return true;
}

bool CheckAccountValidate(std::string& account)
{
    // Letters are lowered as the scan goes, so on failure account stays lowered up to the bad
    // character.
    for (char& c : account) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        } else if (!(c == '.' || c == '@' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))) {
            return false;
        }
    }
    return true;
}

std::string makeSignString(const std::string& platform, const std::string& password, const char* contact)
{
    unsigned char once[16];
    // The first digest is copied into once before the second call, so the second digest is taken
    // over a local copy.
    std::memcpy(once, compute_md5(password.data(), static_cast<int>(password.size())), sizeof once);
    const unsigned char* twice = compute_md5(reinterpret_cast<const char*>(once), sizeof once);
    char hex[33];
    // Each snprintf writes two hex digits and a terminator that the next one overwrites; the last
    // leaves hex terminated after 32 characters.
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", twice[i]);
    char sign[256];
    // snprintf into 256 bytes cuts a longer sign string to 255 characters.
    if (contact)
        std::snprintf(sign, sizeof sign, "vexal&%s&%s&%s", platform.c_str(), hex, contact);
    else
        std::snprintf(sign, sizeof sign, "vexal&%s&%s", platform.c_str(), hex);
    return sign;
}

const std::string& clientProof()
{
    // The explicit length keeps every one of the 16 bytes, including any zero; the string is built
    // once, on the first call.
    static const std::string proof("\x52\x4c\x43\x31\x9e\x07\x3a\xd5\x60\x11\xc2\x4f\x8b\x2d\x77\xe3", 16);
    return proof;
}

LoginBuild buildLoginMessage(const LoginFields& fields, protocol::game_server::C2S_Login& msg)
{
    // Checks run in order: empty account, then the account check on a copy for non-SDK logins,
    // then the sign; msg is written only after all pass.
    if (fields.account.empty()) return LoginBuild::EmptyAccount;
    std::string account = fields.account;
    if (!fields.bySdk && !CheckAccountValidate(account)) return LoginBuild::InvalidAccount;
    if (fields.sign.empty()) return LoginBuild::NoSign;
    msg.account = account;
    msg.password = fields.sign;
    msg.serverId = fields.serverId;
    // loginArgs is cleared each time, so a reused message keeps no arguments from an earlier
    // login.
    msg.loginArgs.clear();
    msg.clientStamp = clientProof();
    msg.pkgVersion = static_cast<uint32_t>(fields.pkgVersion);
    msg.netVersion = static_cast<uint32_t>(fields.netVersion);
    msg.deviceToken = fields.deviceToken;
    return LoginBuild::Ok;
}

bool buildRenameJson(uint64_t playerId, const std::string& name, std::string& json)
{
    rapidjson::StringBuffer buffer;
    // kWriteValidateEncodingFlag makes String fail on invalid UTF-8, which ends the ok chain.
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteValidateEncodingFlag>
        writer(buffer);
    // The id is written as a decimal JSON string, not a number.
    const std::string id = std::to_string(playerId);
    bool ok = writer.StartObject();
    ok = ok && writer.Key("ptype") && writer.String("PlayerChangeName");
    ok = ok && writer.Key("playerId") && writer.String(id.c_str(), static_cast<rapidjson::SizeType>(id.size()));
    ok = ok && writer.Key("name") && writer.String(name.data(), static_cast<rapidjson::SizeType>(name.size()));
    ok = ok && writer.EndObject();
    if (!ok) {
        CCLog("rename: the name is not valid UTF-8 text; nothing is sent");
        return false;
    }
    // The limit applies to the finished text, so escapes count; e.g. a name made only of quotes
    // doubles in length.
    if (buffer.GetSize() > kRenameJsonLimit) {
        CCLog("rename: the name makes a request of %u bytes, more than %u; nothing is sent",
              static_cast<unsigned>(buffer.GetSize()), static_cast<unsigned>(kRenameJsonLimit));
        return false;
    }
    json.assign(buffer.GetString(), buffer.GetSize());
    return true;
}

JsonNotice readJsonNotice(const std::string& text, uint64_t& playerId)
{
    rapidjson::Document doc;
    const engine::extension::JsonParseResult parsed = engine::extension::parseJsonText(doc, text, "server notice");
    // An over-deep document is Malformed without the log line below.
    if (parsed.tooDeep)
        return JsonNotice::Malformed;
    if (!parsed || !doc.IsObject()) {
        CCLog("JSON notice ignored: %s", !parsed ? parsed.describe().c_str() : "the text is no JSON object");
        return JsonNotice::Malformed;
    }
    auto ptype = doc.FindMember("ptype");
    // A missing or non-string ptype, or any value but "chgName", is Other and leaves playerId
    // unchanged.
    if (ptype == doc.MemberEnd() || !ptype->value.IsString() || std::strcmp(ptype->value.GetString(), "chgName") != 0)
        return JsonNotice::Other;
    uint64_t id = 0;
    auto data = doc.FindMember("data");
    // An absent or null data or playerId gives id 0; only a wrong type is Malformed.
    if (data != doc.MemberEnd() && !data->value.IsNull()) {
        if (!data->value.IsObject()) {
            CCLog("JSON notice chgName ignored: its \"data\" is no object");
            return JsonNotice::Malformed;
        }
        auto idValue = data->value.FindMember("playerId");
        if (idValue != data->value.MemberEnd() && !idValue->value.IsNull()) {
            if (!idValue->value.IsUint64()) {
                CCLog("JSON notice chgName ignored: its \"playerId\" is no unsigned 64-bit integer");
                return JsonNotice::Malformed;
            }
            id = idValue->value.GetUint64();
        }
    }
    // playerId is written only for ChangeName.
    playerId = id;
    return JsonNotice::ChangeName;
}
