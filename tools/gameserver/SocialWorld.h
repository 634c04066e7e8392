#pragma once

// The local game server's guilds and friends, shared by every session of
// the server and kept while it runs: a few guilds and players of its own to
// find, join and befriend, and whatever the players found, join, change and
// ask for. It answers the guild screens (list, search, join, founding, base
// data, sign-in, members with kick, appointment and leaving, notice and
// join condition, ranking, shop, the boss battle and the manor battle) and
// the friend dialogs' JSON requests.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/GuildMessages.h"

namespace gameserver {

struct Reply;
struct Session;

class SocialWorld {
public:
    struct Member {
        uint64_t roleId = 0;
        std::string name;
        uint32_t career = 0; // FACTION_CAREER
        uint32_t level = 1;
        uint32_t power = 0;
        uint32_t score = 0;  // contribution
        bool signedIn = false;
    };
    struct Guild {
        uint64_t id = 0;
        std::string name;
        uint32_t level = 1;
        uint32_t exp = 0;
        std::string notice;
        uint32_t joinCondition = 0;
        std::vector<Member> members;
        // Boss battle: 0 may be opened, 1 may be joined, 2 runs.
        int32_t bossState = 0;
        uint32_t bossLevel = 1;
        uint32_t bossHp = 0;
        uint32_t bossHpMax = 0;
        uint32_t bossCheers = 0;
        bool freeOpenUsed = false;
        std::map<uint64_t, uint32_t> bossDamage;
        // Manor battle.
        uint32_t active = 50;
        uint32_t properties[4] = {1, 1, 1, 1};
        uint32_t manorState = 0;
        uint32_t manorCheers = 0;
        uint64_t opponent = 0;
        // Shop: what each member bought of each item.
        std::map<uint64_t, std::map<uint32_t, uint32_t>> bought;
    };
    struct Player {
        uint64_t uid = 0;
        std::string name;
        int level = 1;
        int power = 0;
        int race = 0;
        int sex = 0;
    };

    SocialWorld();

    // Answers a guild or friend request of the session's character into
    // *out (what it was and the verdict into *received); false when the message is not one
    // of them.
    bool handle(Session& s, uint64_t id, const std::string& bytes, uint32_t bodyStart, std::vector<Reply>* out,
                Received* received);
    // The character's guild as the character data carries it; the
    // character becomes a player others can find.
    void fillCharacter(protocol::game_server::S2C_CharacterData& c);

    const Guild* guildOf(uint64_t roleId) const;
    const std::map<uint64_t, Guild>& guilds() const { return m_guilds; }
    const std::set<uint64_t>& friendsOf(uint64_t uid) const;

    // What lasts of the social world (guilds with their members, players,
    // friends and friend requests), as a JSON object for the account file.
    std::string state() const;
    // Takes back what state() gave. False (the world as it was, reason in
    // *error) for text that is not such a state.
    bool restore(const std::string& json, std::string* error);

    // The guild shop's offer.
    static std::vector<protocol::game_server::SFactionShopItem> shopItems();

private:
    Guild* guildOfMutable(uint64_t roleId, Member** member);
    bool handleGuild(Session& s, uint64_t id, const std::string& bytes, uint32_t bodyStart, std::vector<Reply>* out,
                     Received* received);
    bool handleJson(Session& s, const std::string& json, std::vector<Reply>* out, Received* received);
    void seePlayer(const protocol::game_server::S2C_CharacterData& c);
    std::string friendReply(const std::string& type, const std::string& body) const;

    std::map<uint64_t, Guild> m_guilds;
    uint64_t m_nextGuildId;
    std::map<uint64_t, Player> m_players;
    std::map<uint64_t, std::set<uint64_t>> m_friends;
    std::map<uint64_t, std::set<uint64_t>> m_applications; // to a player, from these
    std::map<uint64_t, std::vector<uint64_t>> m_lastRecommended;
};

} // namespace gameserver
