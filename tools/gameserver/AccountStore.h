#pragma once

// The local game server's accounts and characters, kept in one small JSON
// file of its own:
//
//   {"nextRoleId": 4097,
//    "accounts": [{"account": "alice", "secret": "<sign digest>",
//                  "characters": [{"serverId": 1, "roleId": 4096, "name": "...",
//                                  "sex": 0, "race": 2, "level": 1,
//                                  "money": 1000, "cristal": 100,
//                                  "state": {...}}]}],
//    "world": {...}}
//
// "state" is what the character has become in play (its whole data, mails,
// claims), "world" what characters share (guilds, friends); the game side
// writes and reads both, the store keeps them as they are.
//
// A missing file is an empty store. Every change is written at once, through
// a temporary file beside the data file that is then renamed over it, so a
// crash never leaves half a file behind. A change that cannot be written is
// undone in memory, so the store always matches the file.
#include <cstdint>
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
    // Reads the file; a missing file gives an empty store. False, with the
    // reason in *error, for a file that cannot be read or is not a store.
    bool load(const std::string& path, std::string* error);
    const std::string& path() const { return m_path; }

    const AccountRecord* find(const std::string& account) const;
    // The account's character on a server, or null.
    const CharacterRecord* character(const std::string& account, int32_t serverId) const;
    // The character with that role id, or null.
    const CharacterRecord* characterByRole(uint64_t roleId) const;
    // Whether a character of that name exists on the server.
    bool nameTaken(int32_t serverId, const std::string& name) const;

    // Adds an account and writes the file. False (store unchanged, reason in
    // *error) when the account exists or the file cannot be written.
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

    // The store as the file holds it.
    std::string serialise() const;

private:
    bool save(std::string* error) const;
    AccountRecord* findMutable(const std::string& account);

    std::string m_path;
    std::vector<AccountRecord> m_accounts;
    uint64_t m_nextRoleId = 4096;
    std::string m_worldState;
};

} // namespace gameserver
