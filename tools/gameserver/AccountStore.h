#pragma once

// The local game server's accounts and characters. The data file given
// holds what characters share and the role id to hand out next:
//
//   {"nextRoleId": 4097, "world": {...}}
//
// and a folder beside it, FILE.d, one file per account,
// "<account>.json":
//
//   {"account": "alice", "secret": "<sign digest>",
//    "characters": [{"serverId": 1, "roleId": 4096, "name": "...",
//                    "sex": 0, "race": 2, "level": 1, "money": 1000,
//                    "cristal": 100, "state": {...}}]}
//
// "state" is what the character has become in play (its whole data, mails,
// claims), "world" what characters share (guilds, friends); the game side
// writes and reads both, the store keeps them as they are. A data file of
// the older form, with every account in its "accounts" list, is moved into
// the folder when it is loaded (the file as it was stays as FILE.older).
//
// A missing file is an empty store. A change writes only the files it
// touches (the account's, and the data file when the world changed), each
// through a temporary file beside it that is then renamed over it, so a
// crash never leaves half a file behind, and a login costs the same however
// many accounts there are. The file a write replaces is kept as
// "<file>.prev"; a file that does not read back is set aside as
// "<file>.damaged" and its last good copy used instead, with a line that
// says so. A change that cannot be written is undone in memory, so the
// store always matches the files. Temporary files of a write cut short (a
// killed server) are removed at the next load.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace gameserver {

struct CharacterRecord {
    int32_t serverId = 0;
    uint64_t roleId = 0;
    std::string name;
    uint32_t sex = 0;  // SEX_TYPE
    uint32_t race = 0; // RACE_TYPE
    uint32_t level = 1;
    uint32_t money = 0;
    uint32_t cristal = 0;
    std::string state; // a JSON object as text, or empty before the first play
};

struct AccountRecord {
    std::string account;
    std::string secret; // the digest part of the account's sign string
    std::vector<CharacterRecord> characters;
};

class AccountStore {
public:
    // Reads the data file and the account files; a missing file gives an
    // empty store. False, with the reason in *error, for a file that cannot
    // be read, or is not what it should be and has no good copy either.
    bool load(const std::string& path, std::string* error);
    // The folder of the account files.
    const std::string& folder() const { return m_folder; }

    // Whether a name can be an account's: what the client's login form
    // lets through (lower-case letters, digits, ".", "@" and "_"), from 1
    // to kMaxAccountBytes bytes.
    static bool validAccountName(const std::string& account);
    static constexpr size_t kMaxAccountBytes = 64;
    const std::string& path() const { return m_path; }

    const AccountRecord* find(const std::string& account) const;
    // The account's character on a server, or null.
    const CharacterRecord* character(const std::string& account, int32_t serverId) const;
    // The character with that role id, or null.
    const CharacterRecord* characterByRole(uint64_t roleId) const;
    // Whether a character of that name exists on the server.
    bool nameTaken(int32_t serverId, const std::string& name) const;

    // Adds an account and writes its file. False (store unchanged, reason in
    // *error) when the account exists, its name is not valid, or the file
    // cannot be written.
    bool addAccount(const std::string& account, const std::string& secret, std::string* error);
    // Gives the account a new character on its server (a fresh role id is
    // filled in) and writes the file. False (store unchanged) when the
    // account is unknown, already has a character there, or the file cannot
    // be written.
    bool addCharacter(const std::string& account, CharacterRecord* character, std::string* error);

    // Keeps what a character has become in play (its level, money, crystals
    // and state, found by its role id) and what characters share, and
    // writes the file. False (store unchanged, reason in *error) for an
    // unknown role, a state that is not a JSON object, or a file that cannot
    // be written.
    bool keepState(const CharacterRecord& character, const std::string& worldState, std::string* error);
    // What characters share, as the file holds it (a JSON object as text, or
    // empty).
    const std::string& worldState() const { return m_worldState; }

    // The whole store as one JSON text (the older form of the data file).
    std::string serialise() const;

private:
    bool saveShared(std::string* error) const;
    bool saveAccount(const AccountRecord& account, std::string* error) const;
    std::string accountPath(const std::string& account) const;
    AccountRecord* findMutable(const std::string& account);

    std::string m_path;
    std::string m_folder;
    std::map<std::string, AccountRecord> m_accounts;
    std::map<uint64_t, std::string> m_roles;              // role id: its account
    std::set<std::pair<int32_t, std::string>> m_names;    // server id and character name
    uint64_t m_nextRoleId = 4096;
    std::string m_worldState;
};

} // namespace gameserver
