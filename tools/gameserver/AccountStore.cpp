/*
 * Keeps the game server's accounts on disk as a shared data file (next role id and world state)
 * plus one JSON file per account in a folder beside it. load first clears temporary files left by
 * cut-short writes. It then reads the data file and each account file through readKept, which
 * falls back to a file's .prev copy and sets the broken one aside as .damaged. Next it moves
 * accounts of the older single-list form into their own files and rebuilds the role and name
 * indexes. Each change (addAccount, addCharacter, keepState) edits memory, writes only the touched
 * files through writeAtomically, and restores the earlier memory when a write fails. load must
 * succeed before any save, since saves refuse while m_path is empty.
 */
#include "tools/gameserver/AccountStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "extensions/studio/Json/JsonTextParser.h"
#include "tools/gameserver/JsonFields.h"
#include "tools/gameserver/ServerLog.h"

namespace gameserver {

namespace {

namespace fs = std::filesystem;

// The largest file the store reads: far above what a thousand characters
// keep, far below what would take the server's memory.
const off_t kMaxFileBytes = 256 * 1024 * 1024;

// Copies the string with its stored length, so text holding a NUL byte stays whole; a missing
// member, or one of another type, gives false and leaves *out as it was.
bool readString(const rapidjson::Value& object, const char* key, std::string* out)
{
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString())
        return false;
    out->assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// The member as JSON text when it is an object, empty when absent; false
// for any other value.
bool readObjectText(const rapidjson::Value& object, const char* key, std::string* out)
{
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) {
        out->clear();
        return true;
    }
    if (!it->value.IsObject())
        return false;
    // The object is written back as compact text; writeAccount and saveShared later paste this
    // text raw, so it must stay one whole object.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    it->value.Accept(w);
    out->assign(buffer.GetString(), buffer.GetSize());
    return true;
}

// Guards state text before it is stored, because writeAccount and saveShared insert such text
// through RawValue without checking it.
bool isObjectText(const std::string& text)
{
    rapidjson::Document d;
    return engine::extension::parseJsonText(d, text, nullptr) && d.IsObject();
}

// An account as a file (or the older data file's list) holds it. False,
// with what is wrong in *why, for anything else.
bool readAccount(const rapidjson::Value& a, AccountRecord* account, std::string* why)
{
    // The name is held to the same rule as account file names, so every loaded account maps onto a
    // file in the folder through accountPath.
    if (!a.IsObject() || !readString(a, "account", &account->account) ||
        !AccountStore::validAccountName(account->account) || !readString(a, "secret", &account->secret)) {
        *why = "an account without a valid \"account\" name or a \"secret\"";
        return false;
    }
    auto chars = a.FindMember("characters");
    // An account without a "characters" member is accepted with an empty list.
    if (chars == a.MemberEnd())
        return true;
    if (!chars->value.IsArray()) {
        *why = "\"characters\" of " + account->account + " is not a list";
        return false;
    }
    for (const auto& c : chars->value.GetArray()) {
        CharacterRecord r;
        // The && chain stops at the first field that fails, so *why can only give every possible
        // reason at once, not which field it was.
        const bool ok = c.IsObject() && readString(c, "name", &r.name) &&
                        readNumber(c, "serverId", INT32_MAX, &r.serverId) &&
                        readUint(c, "roleId", UINT64_MAX, &r.roleId) && readNumber(c, "sex", 1, &r.sex) &&
                        readNumber(c, "race", 2, &r.race) && readNumber(c, "level", UINT32_MAX, &r.level) &&
                        readNumber(c, "money", UINT32_MAX, &r.money) &&
                        readNumber(c, "cristal", UINT32_MAX, &r.cristal) && readObjectText(c, "state", &r.state);
        // Role id 0 counts as no id: addCharacter sets a character's id back to 0 when its write
        // fails.
        if (!ok || r.roleId == 0) {
            *why = "a character of " + account->account +
                   " without a name and role id, with a value out of range, or with a state that is not an object";
            return false;
        }
        // Characters are appended, so the caller passes a fresh record each time.
        account->characters.push_back(std::move(r));
    }
    return true;
}

// Writes the members readAccount reads, in a fixed order, so a written file loads back into an
// equal record; an empty state is left out, and readObjectText reads its absence back as empty.
void writeAccount(rapidjson::PrettyWriter<rapidjson::StringBuffer>& w, const AccountRecord& a)
{
    w.StartObject();
    w.Key("account");
    w.String(a.account.c_str(), static_cast<rapidjson::SizeType>(a.account.size()));
    w.Key("secret");
    w.String(a.secret.c_str(), static_cast<rapidjson::SizeType>(a.secret.size()));
    w.Key("characters");
    w.StartArray();
    for (const CharacterRecord& c : a.characters) {
        w.StartObject();
        w.Key("serverId");
        w.Uint(static_cast<unsigned>(c.serverId));
        w.Key("roleId");
        w.Uint64(c.roleId);
        w.Key("name");
        w.String(c.name.c_str(), static_cast<rapidjson::SizeType>(c.name.size()));
        w.Key("sex");
        w.Uint(c.sex);
        w.Key("race");
        w.Uint(c.race);
        w.Key("level");
        w.Uint(c.level);
        w.Key("money");
        w.Uint(c.money);
        w.Key("cristal");
        w.Uint(c.cristal);
        if (!c.state.empty()) {
            w.Key("state");
            // RawValue copies the text as it is, which is why keepState and readObjectText let
            // only object text into state.
            w.RawValue(c.state.c_str(), c.state.size(), rapidjson::kObjectType);
        }
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

// The whole file, or false with errno's value in *err.
bool readWhole(const std::string& path, std::string* out, int* err)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return false;
    }
    struct stat st {};
    // Only regular files up to kMaxFileBytes are read. A directory reports EISDIR and anything
    // else refused here reports EFBIG, which readKept treats like unparsable text rather than a
    // read error.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) {
        *err = S_ISDIR(st.st_mode) ? EISDIR : EFBIG;
        ::close(fd);
        return false;
    }
    // The string is sized from fstat and filled in place; if the file yields fewer bytes, read
    // returning 0 ends the loop and the string is cut to what arrived.
    out->assign(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < out->size()) {
        const ssize_t n = ::read(fd, &(*out)[done], out->size() - done);
        // EINTR retries; another error or end of file stops the loop with what was read, and the
        // call still returns true.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    out->resize(done);
    ::close(fd);
    return true;
}

// Example: "data/store.json" gives "data", "/store.json" gives "/", and "store.json" gives ".".
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Writes text to path through a temporary file beside it, renamed over it
// once it is whole on the disk; the file it replaces stays as path.prev.
bool writeAtomically(const std::string& path, const std::string& text, std::string* error)
{
    // The process id in the temporary name keeps two processes from sharing one temporary file,
    // and is what removeCutWrites recognises by its digits.
    const std::string temp = path + ".tmp." + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        *error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = "cannot write " + temp + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    // fsync's errno is kept before close runs, since close may overwrite errno.
    const int syncErrno = errno;
    if (::close(fd) != 0 || !synced) {
        *error = "cannot write " + temp + ": " + std::strerror(synced ? errno : syncErrno);
        ::unlink(temp.c_str());
        return false;
    }
    const std::string prev = path + ".prev";
    // The current file is hard-linked as .prev before the rename, so afterwards .prev still names
    // the old contents. An old .prev is unlinked first because link fails on an existing name.
    // With no current file, no .prev is made.
    if (::access(path.c_str(), F_OK) == 0 &&
        ((::unlink(prev.c_str()) != 0 && errno != ENOENT) || ::link(path.c_str(), prev.c_str()) != 0)) {
        *error = "cannot keep the last copy of " + path + " as " + prev + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // rename replaces path in one step, so a reader sees either the old file or the new one whole.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        *error = "cannot replace " + path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with its folder.
    const int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is not reported; the new file is already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// Used for readKept's log line; a file that cannot be stat'ed is described in words rather than
// failing the load.
std::string modifiedTime(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return "an unknown time";
    tm local{};
    ::localtime_r(&st.st_mtime, &local);
    // 32 bytes hold the 19 characters this format produces and the terminating NUL.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Missing: no file, an empty start. Read: take accepted the file or its .prev copy. Failed: *error
// is set and the load must stop.
enum class Kept { Missing, Read, Failed };

// Reads a file of the store and hands it to take (which leaves nothing
// changed when it refuses). A file that does not read back is set aside as
// path.damaged and its last good copy, path.prev, takes its place; without
// a good copy the load fails.
template <class Take>
Kept readKept(const std::string& path, Take take, std::string* error)
{
    // Parses the text and checks that the top level is an object before take sees it, so take can
    // look members up directly; take alone judges the contents.
    auto takeText = [&](const std::string& text, std::string* why) {
        rapidjson::Document doc;
        const engine::extension::JsonParseResult parsed = engine::extension::parseJsonText(doc, text, nullptr);
        if (!parsed) {
            *why = "not JSON: " + parsed.describe();
            return false;
        }
        if (!doc.IsObject()) {
            *why = "not a JSON object";
            return false;
        }
        return take(doc, why);
    };
    std::string text, why;
    int err = 0;
    // ENOENT is an absent file, not damage. Other read errors fail at once, and only an oversize
    // file goes on to the .prev fallback as unparsable text does.
    if (!readWhole(path, &text, &err)) {
        if (err == ENOENT)
            return Kept::Missing;
        if (err != EFBIG) {
            *error = "cannot read " + path + ": " + std::strerror(err);
            return Kept::Failed;
        }
        why = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
    } else if (takeText(text, &why)) {
        return Kept::Read;
    }
    const std::string prev = path + ".prev";
    std::string prevWhy;
    if (!readWhole(prev, &text, &err)) {
        prevWhy = err == ENOENT ? "there is none" : std::strerror(err);
    } else if (takeText(text, &prevWhy)) {
        const std::string damaged = path + ".damaged";
        // The bad file is renamed aside and .prev hard-linked in its place, so .prev also stays as
        // the last good copy. Example: store.json unparsable and store.json.prev valid leaves
        // store.json.damaged plus a store.json sharing .prev's contents.
        if (::rename(path.c_str(), damaged.c_str()) != 0 || ::link(prev.c_str(), path.c_str()) != 0) {
            *error = path + " does not read back (" + why + ") and cannot be replaced by its last good copy " + prev +
                     ": " + std::strerror(errno);
            return Kept::Failed;
        }
        logLine("gameserver: " + path + " does not read back (" + why + "); it is kept as " + damaged +
                " and the last good copy, " + prev + " written " + modifiedTime(prev) + ", is used instead");
        return Kept::Read;
    }
    *error = path + " does not read back (" + why + ") and its last good copy " + prev + " does not either (" +
             prevWhy + "); fix or remove it";
    return Kept::Failed;
}

// True for a non-empty run of digits from `from` to the end. Example: ("a.tmp.123", 6) is true;
// ("a.tmp.", 6) is false because `from` is at the end.
bool digitsOnly(const std::string& text, size_t from)
{
    return from < text.size() && text.find_first_not_of("0123456789", from) == std::string::npos;
}

// Removes the temporary files that writes cut short left (named
// "<file>.tmp.<process id>"): those of the data file beside it, those of
// the account files in their folder.
void removeCutWrites(const std::string& path, const std::string& folder)
{
    std::vector<std::string> removed;
    // With no slash, rfind gives npos and npos + 1 is 0, so the whole path is the file name.
    const std::string prefix = path.substr(path.rfind('/') + 1) + ".tmp.";
    // With ec, a missing folder ends the loop instead of throwing. The same ec serves each
    // removal, so a file that cannot be removed is simply not listed.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folderOf(path), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) == 0 && digitsOnly(name, prefix.size()) &&
            fs::remove(entry.path(), ec))
            removed.push_back(name);
    }
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // 10 is the length of ".json.tmp.". Example: "alice.json.tmp.4242" is removed, while
        // "alice.json.prev" is not.
        const size_t mark = name.rfind(".json.tmp.");
        if (mark != std::string::npos && digitsOnly(name, mark + 10) && fs::remove(entry.path(), ec))
            removed.push_back(name);
    }
    if (removed.empty())
        return;
    std::string list;
    for (size_t i = 0; i < removed.size() && i < 5; ++i)
        list += (i ? ", " : "") + removed[i];
    logLine("gameserver: removed " + std::to_string(removed.size()) + " temporary file(s) of writes cut short (" +
            list + (removed.size() > 5 ? ", ..." : "") + ")");
}

} // namespace

// Only lower-case ASCII letters, digits and ".@_" pass, so a name never holds "/".
bool AccountStore::validAccountName(const std::string& account)
{
    if (account.empty() || account.size() > kMaxAccountBytes)
        return false;
    for (char c : account)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '@' || c == '_'))
            return false;
    return true;
}

bool AccountStore::load(const std::string& path, std::string* error)
{
    const std::string folder = path + ".d";
    // Temporary files are cleared before reading; the loading below never looks at them.
    removeCutWrites(path, folder);

    // The values kept when the data file is missing: ids from 4096, no world and no older list.
    uint64_t nextRoleId = 4096;
    std::string worldState;
    std::vector<AccountRecord> olderList; // the older form's list
    // The lambda copies its results out only once every member checked out, so a refused file,
    // after which readKept tries .prev, leaves these defaults untouched.
    const Kept shared = readKept(
        path,
        [&](const rapidjson::Document& doc, std::string* why) {
            uint64_t next = 4096;
            std::string world;
            std::vector<AccountRecord> list;
            if (!readUint(doc, "nextRoleId", UINT64_MAX, &next)) {
                *why = "\"nextRoleId\" is not a number";
                return false;
            }
            if (!readObjectText(doc, "world", &world)) {
                *why = "\"world\" is not an object";
                return false;
            }
            auto accounts = doc.FindMember("accounts");
            if (accounts != doc.MemberEnd()) {
                if (!accounts->value.IsArray()) {
                    *why = "\"accounts\" is not a list";
                    return false;
                }
                for (const auto& a : accounts->value.GetArray()) {
                    AccountRecord account;
                    if (!readAccount(a, &account, why))
                        return false;
                    list.push_back(std::move(account));
                }
            }
            nextRoleId = next;
            worldState = std::move(world);
            olderList = std::move(list);
            return true;
        },
        error);
    if (shared == Kept::Failed)
        return false;

    std::map<std::string, AccountRecord> accounts;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // A name must have at least one character before ".json"; a file called just ".json" is
        // skipped.
        if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".json") != 0)
            continue; // the last good copies, damaged files set aside
        const std::string account = name.substr(0, name.size() - 5);
        if (!validAccountName(account)) {
            logLine("gameserver: " + entry.path().string() + " is not named after a valid account; left alone");
            continue;
        }
        AccountRecord record;
        const Kept kept = readKept(
            entry.path().string(),
            [&](const rapidjson::Document& doc, std::string* why) {
                AccountRecord read;
                if (!readAccount(doc, &read, why))
                    return false;
                // A file whose content names another account counts as unreadable, so its .prev is
                // tried next.
                if (read.account != account) {
                    *why = "it holds the account " + read.account;
                    return false;
                }
                record = std::move(read);
                return true;
            },
            error);
        if (kept == Kept::Failed)
            return false;
        // Missing means the file vanished after it was listed; it is skipped.
        if (kept == Kept::Read)
            accounts[account] = std::move(record);
    }
    // Accounts of the older form that have no file yet move into the folder.
    std::vector<std::string> moving;
    // Account files win over the older list: an account in both keeps its file's version, and only
    // the rest are written out below.
    for (AccountRecord& a : olderList) {
        if (accounts.count(a.account))
            continue;
        moving.push_back(a.account);
        accounts[a.account] = std::move(a);
    }

    std::map<uint64_t, std::string> roles;
    std::set<std::pair<int32_t, std::string>> names;
    for (const auto& [name, a] : accounts)
        for (const CharacterRecord& c : a.characters) {
            roles[c.roleId] = name;
            names.emplace(c.serverId, c.name);
            // Example: nextRoleId 4097 in the data file and a character with role id 5000 leave
            // nextRoleId at 5001.
            if (c.roleId >= nextRoleId)
                nextRoleId = c.roleId + 1; // never hand out a role id twice
        }

    // Members are assigned only after every file has been read, so a failed load leaves the store
    // as it was.
    m_path = path;
    m_folder = folder;
    m_accounts = std::move(accounts);
    m_roles = std::move(roles);
    m_names = std::move(names);
    m_nextRoleId = nextRoleId;
    m_worldState = std::move(worldState);
    // With no older list the data file is already in its current form, and nothing is written.
    if (olderList.empty())
        return true;
    // Moved accounts are written to their own files before the data file loses its list, so a
    // failure in between leaves each account in one place or the other.
    for (const std::string& name : moving)
        if (!saveAccount(m_accounts[name], error))
            return false;
    // The data file sheds its list; the file as it was stays beside it.
    const std::string older = path + ".older";
    // .older is made once; an existing .older is kept, not replaced.
    if (::access(older.c_str(), F_OK) != 0 && ::link(path.c_str(), older.c_str()) != 0) {
        *error = "cannot keep " + path + " as " + older + " before its accounts move into " + folder + ": " +
                 std::strerror(errno);
        return false;
    }
    // saveShared writes only nextRoleId and world, which drops the list from the data file.
    if (!saveShared(error))
        return false;
    logLine("gameserver: moved " + std::to_string(moving.size()) + " account(s) of " + path + " into " + folder +
            ", one file each; the file as it was is kept as " + older);
    return true;
}

const AccountRecord* AccountStore::find(const std::string& account) const
{
    auto it = m_accounts.find(account);
    return it == m_accounts.end() ? nullptr : &it->second;
}

AccountRecord* AccountStore::findMutable(const std::string& account)
{
    auto it = m_accounts.find(account);
    return it == m_accounts.end() ? nullptr : &it->second;
}

// m_roles gives the account name, then that account's list is scanned for the id; an index entry
// for an account that is gone gives null.
const CharacterRecord* AccountStore::characterByRole(uint64_t roleId) const
{
    auto role = m_roles.find(roleId);
    const AccountRecord* a = role == m_roles.end() ? nullptr : find(role->second);
    if (!a)
        return nullptr;
    for (const CharacterRecord& c : a->characters)
        if (c.roleId == roleId)
            return &c;
    return nullptr;
}

const CharacterRecord* AccountStore::character(const std::string& account, int32_t serverId) const
{
    const AccountRecord* a = find(account);
    if (!a)
        return nullptr;
    for (const CharacterRecord& c : a->characters)
        if (c.serverId == serverId)
            return &c;
    return nullptr;
}

bool AccountStore::nameTaken(int32_t serverId, const std::string& name) const
{
    // Names are unique per server only: the key pairs the server id with the name.
    return m_names.count({serverId, name}) != 0;
}

bool AccountStore::addAccount(const std::string& account, const std::string& secret, std::string* error)
{
    if (!validAccountName(account)) {
        *error = "an account name is 1 to " + std::to_string(kMaxAccountBytes) +
                 " lower-case letters, digits, \".\", \"@\" and \"_\"";
        return false;
    }
    if (find(account)) {
        *error = "the account " + account + " exists already";
        return false;
    }
    // The record is inserted before its file is written and erased again if the write fails, so
    // memory matches the files.
    AccountRecord& added = m_accounts[account];
    added = AccountRecord{account, secret, {}};
    if (!saveAccount(added, error)) {
        m_accounts.erase(account);
        return false;
    }
    return true;
}

bool AccountStore::addCharacter(const std::string& account, CharacterRecord* character, std::string* error)
{
    AccountRecord* a = findMutable(account);
    if (!a) {
        *error = "no account " + account;
        return false;
    }
    // An account has at most one character on each server.
    if (this->character(account, character->serverId)) {
        *error = "the account " + account + " has a character on server " + std::to_string(character->serverId);
        return false;
    }
    // The id is taken now, but m_nextRoleId advances only after the write succeeds, so a failed
    // add reuses the same id next time; the caller's roleId is 0 again on failure.
    character->roleId = m_nextRoleId;
    a->characters.push_back(*character);
    if (!saveAccount(*a, error)) {
        a->characters.pop_back();
        character->roleId = 0;
        return false;
    }
    ++m_nextRoleId;
    // The indexes change only after the file is written, so a failed add leaves them untouched.
    m_roles[character->roleId] = account;
    m_names.emplace(character->serverId, character->name);
    return true;
}

bool AccountStore::keepState(const CharacterRecord& character, const std::string& worldState, std::string* error)
{
    auto role = m_roles.find(character.roleId);
    AccountRecord* account = role == m_roles.end() ? nullptr : findMutable(role->second);
    CharacterRecord* kept = nullptr;
    // The role index finds the account, and the loop finds that account's character with the same
    // id.
    for (size_t i = 0; account && i < account->characters.size(); ++i)
        if (account->characters[i].roleId == character.roleId)
            kept = &account->characters[i];
    if (!kept) {
        *error = "no character with role id " + std::to_string(character.roleId);
        return false;
    }
    // Both texts are checked before anything changes, because they are later written raw.
    if ((!character.state.empty() && !isObjectText(character.state)) ||
        (!worldState.empty() && !isObjectText(worldState))) {
        *error = "the state of role " + std::to_string(character.roleId) + " is not a JSON object";
        return false;
    }
    // Only level, money, cristal and state are taken from the argument; name, server and role id
    // stay as they were added.
    const CharacterRecord before = *kept;
    kept->level = character.level;
    kept->money = character.money;
    kept->cristal = character.cristal;
    kept->state = character.state;
    if (!saveAccount(*account, error)) {
        *kept = before;
        return false;
    }
    // An unchanged world skips the data file, so a usual save writes one file.
    if (worldState == m_worldState)
        return true;
    const std::string worldBefore = m_worldState;
    m_worldState = worldState;
    // If the data file cannot be written, the world and the character are set back and the account
    // file is written again with the old values; a second failure is added to *error.
    if (!saveShared(error)) {
        m_worldState = worldBefore;
        *kept = before;
        std::string again;
        if (!saveAccount(*account, &again))
            *error += "; the character's file could not be set back either (" + again + ")";
        return false;
    }
    return true;
}

// Builds the older single-file form in memory, accounts in name order from the map; load reads
// this form back through its "accounts" list.
std::string AccountStore::serialise() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("nextRoleId");
    w.Uint64(m_nextRoleId);
    w.Key("accounts");
    w.StartArray();
    for (const auto& entry : m_accounts)
        writeAccount(w, entry.second);
    w.EndArray();
    if (!m_worldState.empty()) {
        w.Key("world");
        w.RawValue(m_worldState.c_str(), m_worldState.size(), rapidjson::kObjectType);
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

std::string AccountStore::accountPath(const std::string& account) const
{
    // Example: folder "store.json.d" and account "alice" give "store.json.d/alice.json".
    return m_folder + "/" + account + ".json";
}

bool AccountStore::saveShared(std::string* error) const
{
    // m_path is set only by a successful load.
    if (m_path.empty()) {
        *error = "no account file was given";
        return false;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("nextRoleId");
    w.Uint64(m_nextRoleId);
    if (!m_worldState.empty()) {
        w.Key("world");
        w.RawValue(m_worldState.c_str(), m_worldState.size(), rapidjson::kObjectType);
    }
    w.EndObject();
    return writeAtomically(m_path, std::string(buffer.GetString(), buffer.GetSize()) + "\n", error);
}

bool AccountStore::saveAccount(const AccountRecord& account, std::string* error) const
{
    if (m_path.empty()) {
        *error = "no account file was given";
        return false;
    }
    // The folder is made on first need, so a store loaded from nothing creates it with its first
    // account; mkdir does not create missing parent folders.
    if (::mkdir(m_folder.c_str(), 0755) != 0 && errno != EEXIST) {
        *error = "cannot make the account folder " + m_folder + ": " + std::strerror(errno);
        return false;
    }
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    writeAccount(w, account);
    return writeAtomically(accountPath(account.account), std::string(buffer.GetString(), buffer.GetSize()) + "\n",
                           error);
}

} // namespace gameserver
