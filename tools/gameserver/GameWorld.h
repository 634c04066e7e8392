#pragma once

// What the local game server answers, apart from the transport: one session
// per connection, each client message in, the server messages out. It holds
// no game rules beyond what the client's screens need: accounts and their
// characters (kept in the account store), a starter character built from
// the sample tables' ids, the mail box of a session, equipment moves and
// item use within a session, charge queries and receipts.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Classes/protocol/AccountMessages.h"
#include "tools/gameserver/AccountStore.h"
#include "tools/gameserver/ActivityAnswers.h"
#include "tools/gameserver/ArtifactAnswers.h"
#include "tools/gameserver/ActivityPageAnswers.h"
#include "tools/gameserver/BattleServices.h"
#include "tools/gameserver/ChargeVipAnswers.h"
#include "tools/gameserver/EliteDungeon.h"
#include "tools/gameserver/MallAnswers.h"
#include "tools/gameserver/MercenaryArenaRules.h"
#include "tools/gameserver/RequestVerdict.h"
#include "tools/gameserver/ServerFrame.h"
#include "tools/gameserver/SmeltingAnswers.h"
#include "tools/gameserver/SocialWorld.h"

namespace gameserver {

struct GameConfig {
    int32_t serverId = 1;         // the id the version list gives the server
    uint32_t pkgVersion = 0;      // the newest data version the update folder holds
    std::string httpBase;         // "http://127.0.0.1:PORT", the update and charge base
};

// One server message ready to go: the packed message (id first) and a short
// description for the log.
struct Reply {
    std::string payload;
    std::string description;
};

struct MailEntry {
    uint32_t id = 0;
    std::string text;
    uint32_t money = 0;
    uint32_t crystal = 0;
};

struct Session {
    int id = 0;
    std::string account;           // set once the login was accepted
    int32_t serverId = 0;
    bool loggedIn = false;
    bool inGame = false;           // the character data went out
    unsigned nameDraws = 0;        // suggestions made so far
    protocol::game_server::S2C_CharacterData character; // this session's view of the character
    std::vector<MailEntry> mails;
    uint32_t workshopTurns = 0;    // workshop rerolls made, for their values
    BattleSessionState battle;     // skills, battleground and group fight of the session
    MercenaryArenaState mercenaryArena; // mercenaries, arena and honour shop
    ChargeVipState chargeVip;      // credited purchases and claimed VIP gifts
    ActivityState activities;      // claimed tiers and gifts, the gift code
    ForgeState forge;              // the piece the forge holds ready
    EliteSessionState elite;       // elite challenges and teams
    ArtifactState artifacts;       // honour points and the artifacts made
    ActivityPageState activityPages;  // claims, smashes and bets of the reward and bet activities
    MallState mall;                // the mall's offers drawn for the session
    uint32_t title = 0;            // the title chosen, 0 for none
    std::string keptState;         // the character's state as the account file last took it
    bool keepFailing = false;      // the last change could not be kept (the player was told)
};

class GameWorld {
public:
    GameWorld(AccountStore& store, GameConfig config);

    // Handles one client message (the packed bytes, id first). What it was
    // and the verdict on it go to *received (not served unless a rule took
    // it and said so); the answers, in order, are returned.
    std::vector<Reply> handle(Session& session, const std::string& bytes, Received* received);
    // What the server sends a session on its own at this moment (the idle
    // fights); called a few times a second.
    std::vector<Reply> tick(Session& session, std::chrono::steady_clock::time_point now);

    // The starter character of a record, as the character data carries it.
    static protocol::game_server::S2C_CharacterData buildCharacter(const CharacterRecord& record);
    // A name the server suggests: a surname and two name parts from the
    // sample name tables, not used on the server yet.
    std::string suggestName(int32_t serverId, unsigned draw) const;

    // A prompt message carrying the text (row 1 of the sample prompt table).
    static Reply Prompt(const std::string& text);

    // The payment channel's report of a paid order, "order=ID&role=LOW&
    // zone=HIGH&amount=N" (the role id's two 32-bit halves; N in currency
    // units, ten crystals each), from any thread:
    // the crystals are credited to the character the next time its session
    // ticks, once per order. *answer is "ok", or why the report is refused.
    bool reportPayment(const std::string& query, std::string* answer);

    // A rule tried before the world's own on the messages of a session in
    // the game. The program adds none: a test tries the dispatch with a rule
    // the world lacks, such as one that never says its verdict. A rule takes
    // a message by returning true and says its verdict in *received.
    using Rule = std::function<bool(Session&, uint64_t id, const std::string& bytes, Received* received,
                                    std::vector<Reply>* out)>;
    void addRule(Rule rule) { m_rules.push_back(std::move(rule)); }

    const GameConfig& config() const { return m_config; }
    void setHttpBase(const std::string& base) { m_config.httpBase = base; }
    const SocialWorld& social() const { return m_social; }

private:
    std::vector<Reply> dispatch(Session& s, const std::string& bytes, Received* received);
    // Writes what the session's character has become, and the guilds and
    // friends, into the account file when they changed. False, with the
    // reason added to *note, when they could not be written.
    bool keep(Session& s, std::string* note);
    // Puts the session's character, and the guilds and friends, back as the
    // account file has them.
    void setBack(Session& s);
    std::vector<Reply> onLogin(Session& s, const std::string& bytes, Received* received);
    std::vector<Reply> onCreateChar(Session& s, const std::string& bytes, Received* received);
    std::vector<Reply> enterGame(Session& s, const CharacterRecord& record);
    // Chat and player views (GameWorldChat.cpp).
    std::vector<Reply> onChat(Session& s, const std::string& bytes, uint32_t bodyStart, Received* received);
    std::vector<Reply> onViewPlayer(Session& s, const std::string& bytes, uint32_t bodyStart, Received* received);

    AccountStore& m_store;
    GameConfig m_config;
    SocialWorld m_social; // guilds and friends, shared by every session
    std::vector<Rule> m_rules;
    std::vector<std::string> m_surnames, m_given1, m_given2;
    std::vector<std::string> m_badWords;
    // Recorded voice messages by key, for every session to play.
    std::map<std::string, std::string> m_voices;
    unsigned m_voiceCount = 0;
    // Paid orders waiting for their character's session.
    struct Payment {
        std::string orderId;
        uint64_t roleId = 0;
        uint32_t amount = 0;
    };
    std::mutex m_paymentsMutex;
    std::vector<Payment> m_payments;
    // Credits the paid orders of the session's character; the orders
    // credited go to *taken.
    std::vector<Reply> creditPayments(Session& s, std::vector<Payment>* taken);
};

} // namespace gameserver
