#include "tools/gameserver/AccountStore.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "tools/gameserver/JsonFields.h"

namespace gameserver {

namespace {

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
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    it->value.Accept(w);
    out->assign(buffer.GetString(), buffer.GetSize());
    return true;
}

bool isObjectText(const std::string& text)
{
    rapidjson::Document d;
    d.Parse(text.c_str(), text.size());
    return !d.HasParseError() && d.IsObject();
}

} // namespace

bool AccountStore::load(const std::string& path, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT) {
            m_path = path;
            m_accounts.clear();
            m_worldState.clear();
            return true;
        }
        *error = "cannot read the account file " + path + ": " + std::strerror(errno);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();

    rapidjson::Document doc;
    doc.Parse(content.c_str(), content.size());
    if (doc.HasParseError()) {
        *error = "the account file " + path + " is not JSON (" + rapidjson::GetParseError_En(doc.GetParseError()) +
                 " at offset " + std::to_string(doc.GetErrorOffset()) + "); fix or remove it";
        return false;
    }
    const std::string bad = "the account file " + path + " is not an account store (";
    if (!doc.IsObject()) {
        *error = bad + "not a JSON object); fix or remove it";
        return false;
    }
    std::vector<AccountRecord> accounts;
    uint64_t nextRoleId = 4096;
    if (!readUint(doc, "nextRoleId", UINT64_MAX, &nextRoleId)) {
        *error = bad + "\"nextRoleId\" is not a number); fix or remove it";
        return false;
    }
    std::string worldState;
    if (!readObjectText(doc, "world", &worldState)) {
        *error = bad + "\"world\" is not an object); fix or remove it";
        return false;
    }
    auto list = doc.FindMember("accounts");
    if (list != doc.MemberEnd()) {
        if (!list->value.IsArray()) {
            *error = bad + "\"accounts\" is not a list); fix or remove it";
            return false;
        }
        for (const auto& a : list->value.GetArray()) {
            AccountRecord account;
            if (!a.IsObject() || !readString(a, "account", &account.account) || account.account.empty() ||
                !readString(a, "secret", &account.secret)) {
                *error = bad + "an account without \"account\" or \"secret\"); fix or remove it";
                return false;
            }
            auto chars = a.FindMember("characters");
            if (chars != a.MemberEnd() && !chars->value.IsArray()) {
                *error = bad + "\"characters\" of " + account.account + " is not a list); fix or remove it";
                return false;
            }
            if (chars != a.MemberEnd()) {
                for (const auto& c : chars->value.GetArray()) {
                    CharacterRecord r;
                    const bool ok = c.IsObject() && readString(c, "name", &r.name) &&
                                    readNumber(c, "serverId", INT32_MAX, &r.serverId) &&
                                    readUint(c, "roleId", UINT64_MAX, &r.roleId) && readNumber(c, "sex", 1, &r.sex) &&
                                    readNumber(c, "race", 2, &r.race) && readNumber(c, "level", UINT32_MAX, &r.level) &&
                                    readNumber(c, "money", UINT32_MAX, &r.money) &&
                                    readNumber(c, "cristal", UINT32_MAX, &r.cristal) &&
                                    readObjectText(c, "state", &r.state);
                    if (!ok || r.roleId == 0) {
                        *error = bad + "a character of " + account.account +
                                 " without a name and role id, with a value out of range, or with a state that is "
                                 "not an object); fix or remove it";
                        return false;
                    }
                    if (r.roleId >= nextRoleId)
                        nextRoleId = r.roleId + 1; // never hand out a role id twice
                    account.characters.push_back(std::move(r));
                }
            }
            accounts.push_back(std::move(account));
        }
    }
    m_path = path;
    m_accounts = std::move(accounts);
    m_nextRoleId = nextRoleId;
    m_worldState = std::move(worldState);
    return true;
}

const AccountRecord* AccountStore::find(const std::string& account) const
{
    for (const AccountRecord& a : m_accounts)
        if (a.account == account)
            return &a;
    return nullptr;
}

AccountRecord* AccountStore::findMutable(const std::string& account)
{
    return const_cast<AccountRecord*>(static_cast<const AccountStore*>(this)->find(account));
}

const CharacterRecord* AccountStore::characterByRole(uint64_t roleId) const
{
    for (const AccountRecord& a : m_accounts)
        for (const CharacterRecord& c : a.characters)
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
    for (const AccountRecord& a : m_accounts)
        for (const CharacterRecord& c : a.characters)
            if (c.serverId == serverId && c.name == name)
                return true;
    return false;
}

bool AccountStore::addAccount(const std::string& account, const std::string& secret, std::string* error)
{
    if (find(account)) {
        *error = "the account " + account + " exists already";
        return false;
    }
    m_accounts.push_back(AccountRecord{account, secret, {}});
    if (!save(error)) {
        m_accounts.pop_back();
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
    if (this->character(account, character->serverId)) {
        *error = "the account " + account + " has a character on server " + std::to_string(character->serverId);
        return false;
    }
    character->roleId = m_nextRoleId;
    a->characters.push_back(*character);
    ++m_nextRoleId;
    if (!save(error)) {
        a->characters.pop_back();
        --m_nextRoleId;
        character->roleId = 0;
        return false;
    }
    return true;
}

bool AccountStore::keepState(const CharacterRecord& character, const std::string& worldState, std::string* error)
{
    CharacterRecord* kept = nullptr;
    for (AccountRecord& a : m_accounts)
        for (CharacterRecord& c : a.characters)
            if (c.roleId == character.roleId)
                kept = &c;
    if (!kept) {
        *error = "no character with role id " + std::to_string(character.roleId);
        return false;
    }
    if ((!character.state.empty() && !isObjectText(character.state)) ||
        (!worldState.empty() && !isObjectText(worldState))) {
        *error = "the state of role " + std::to_string(character.roleId) + " is not a JSON object";
        return false;
    }
    const CharacterRecord before = *kept;
    const std::string worldBefore = m_worldState;
    kept->level = character.level;
    kept->money = character.money;
    kept->cristal = character.cristal;
    kept->state = character.state;
    m_worldState = worldState;
    if (!save(error)) {
        *kept = before;
        m_worldState = worldBefore;
        return false;
    }
    return true;
}

std::string AccountStore::serialise() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("nextRoleId");
    w.Uint64(m_nextRoleId);
    w.Key("accounts");
    w.StartArray();
    for (const AccountRecord& a : m_accounts) {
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
                w.RawValue(c.state.c_str(), c.state.size(), rapidjson::kObjectType);
            }
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    if (!m_worldState.empty()) {
        w.Key("world");
        w.RawValue(m_worldState.c_str(), m_worldState.size(), rapidjson::kObjectType);
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

bool AccountStore::save(std::string* error) const
{
    if (m_path.empty()) {
        *error = "no account file was given";
        return false;
    }
    const std::string text = serialise();
    const std::string temp = m_path + ".tmp." + std::to_string(::getpid());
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
            *error = "cannot write " + temp + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(temp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    const int syncErrno = errno;
    if (::close(fd) != 0 || !synced) {
        *error = "cannot write " + temp + ": " + std::strerror(synced ? errno : syncErrno);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), m_path.c_str()) != 0) {
        *error = "cannot replace " + m_path + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace gameserver
