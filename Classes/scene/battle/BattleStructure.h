#pragma once

// The replay of one server-decided fight. The server sends a fight whole
// (S2C_SyncFightData); FightDatStruct turns it into a table of fighters, a
// queue of replay steps, HP, MP and buffs per fighter and a battle log of at
// most 20 lines, one tick at a time. After the last step it logs the result
// and the rewards, then counts down the seconds until the next fight.
//
// The model never draws. It tells the view of its type about every change
// through three routers (FightBattleBegin and the two below); a view is a
// FightView attached to a view type while it is on screen. Views bind their
// panels to fighters through a FightPanelScope, so a fighter never reaches a
// panel after its view has gone.
//
// FightPump drives the three models the main scene owns: one queue of fights
// per view type, a fight loaded when its model is free, one step per second.
//
// Main thread only.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Classes/protocol/FightMessages.h"
#include "engine/base/CCGeometry.h"

namespace engine {
namespace gui {
class Widget;
}
}

// ---- Ratios of server values ---------------------------------------------------------

// part * 100 / whole in whole per cent (integer division); 0 when whole is 0.
unsigned int SafePercent(uint64_t part, uint64_t whole);
// part / whole as a float; 0 when whole is 0.
float SafeRatio(double part, double whole);

// ---- Texts ---------------------------------------------------------------------------

// One argument of a string-table text: a text or a number.
struct FightTextArg {
    FightTextArg(const std::string& s) : text(s.c_str()), isText(true) {}
    FightTextArg(const char* s) : text(s ? s : ""), isText(true) {}
    FightTextArg(uint32_t v) : number(v) {}
    const char* text = "";
    uint32_t number = 0;
    bool isText = false;
};

// The string-table text of the key formatted printf-style with the
// arguments; a conversion that does not fit its argument prints the
// argument plainly, so a wrong table entry never crashes. At most 255 bytes.
std::string FightTableText(const char* key, std::initializer_list<FightTextArg> args = {});

// ---- Panels, held weakly ---------------------------------------------------------------

class FightPanelScope;

// A fighter's link to the panel a view bound to it. It reads null once the
// scope that made it is released or destroyed, so the model never touches a
// panel of a view that has gone; and it keeps the panel object alive while
// it holds it, so a panel the view removed early is never freed under it.
class FightPanelRef {
public:
    FightPanelRef() = default;
    FightPanelRef(const FightPanelRef& other);
    FightPanelRef(FightPanelRef&& other) noexcept;
    FightPanelRef& operator=(FightPanelRef other) noexcept;
    ~FightPanelRef();

    engine::gui::Widget* get() const { return m_alive.expired() ? nullptr : m_panel; }
    explicit operator bool() const { return get() != nullptr; }
    void reset();

private:
    friend class FightPanelScope;
    FightPanelRef(engine::gui::Widget* panel, const std::shared_ptr<int>& alive);

    engine::gui::Widget* m_panel = nullptr; // retained while held
    std::weak_ptr<int> m_alive;
};

// Held by a view: the links it hands out die with it (or with release()).
class FightPanelScope {
public:
    FightPanelScope() : m_alive(std::make_shared<int>(0)) {}
    FightPanelScope(const FightPanelScope&) = delete;
    FightPanelScope& operator=(const FightPanelScope&) = delete;

    FightPanelRef bind(engine::gui::Widget* panel) const { return FightPanelRef(panel, m_alive); }
    // Every link handed out so far reads null from now on.
    void release() { m_alive = std::make_shared<int>(0); }

private:
    std::shared_ptr<int> m_alive;
};

// ---- The model ---------------------------------------------------------------------------

struct FightBuff {
    uint32_t ownerId = 0;
    uint32_t buffId = 0; // FIGHT_BUFF_TYPE, a row of the buff table
    uint32_t rounds = 0; // rounds left
};

class FightDatStruct {
public:
    // One replay step.
    struct InnerFrameData {
        uint32_t actorId = 0;
        uint32_t targetId = 0;
        uint32_t stepClass = 0; // 0 lead-in, 1 action, 2 after-effect
        uint32_t stepSub = 0;   // 0 HP or MP change, 1 buff added, 2 control
        // stepSub 0: -1 miss, 0 HP gain, 1 MP gain, 2 HP loss, 3 MP loss;
        // stepSub 1: the buff id.
        int32_t effect = 0;
        // HP or MP amount; the buff's rounds; the control id.
        uint32_t value = 0;
        std::string text;      // the battle-log line, mostly empty
        std::string roundText; // the round label
        // Action: the attack result; lead-in: the skill whose name flies to
        // the targets (0 none); after-effect HP gain: its ordinal in the frame.
        uint32_t extra = 0;
        engine::CCPoint points[3]; // lead-in with a skill: target portraits; (0, 0) empty
    };

    // One fighter.
    struct FightObjData {
        std::string name;
        uint32_t look = 0; // portrait code: <50 player, 50-99 mercenary, >=100 monster, >10000 boss
        uint32_t findArg = 0;
        uint32_t maxHp = 0;
        uint32_t maxMp = 0;
        uint32_t objId = 0;
        FightPanelRef panel; // the view's panel, null when unbound or the view has gone
        uint32_t hp = 0;
        uint32_t mp = 0;
        uint32_t lastRound = 0; // the last round in which the fighter acted
        std::string displayName; // the name in its side's colour markup
        mutable std::list<FightBuff> buffs;
        bool ownSide = false;

        // Ages the buffs by one round: one with 0 rounds goes, the others
        // lose a round and go when they reach 0.
        void RunBuff() const;
        // Appends "[name rounds name rounds]" for the buffs in the buff table;
        // true when at least one was written.
        bool GetBuffStr(std::string& out) const;
        // The bars' percentages; 0 for a maximum of 0.
        unsigned int HpPercent() const { return SafePercent(hp, maxHp); }
        unsigned int MpPercent() const { return SafePercent(mp, maxMp); }
        // A floating number (or "MISS" for the image "miss") over the
        // fighter's panel after the delay; nothing without a panel.
        void FloatText(const char* image, const char* prefix, unsigned int value, float delay) const;
    };

    explicit FightDatStruct(int viewType = 0) : viewType(viewType) {}
    ~FightDatStruct() = default;
    FightDatStruct(const FightDatStruct&) = delete;
    FightDatStruct& operator=(const FightDatStruct&) = delete;

    // Unloads the fight; no countdown follows.
    void Reset();
    // Loads a copy of the fight; the fighters and the log stay until FightBegin.
    void SetMagData(const protocol::game_server::S2C_SyncFightData& msg);
    // Builds the fighter table of the loaded fight and tells the view.
    void FightBegin();
    // One replay tick.
    void ShowMsg();
    // Expands one frame into pending steps.
    void UpdateFightFrame(const protocol::game_server::SFightFrameData* frame);
    // Applies one step; null shows the result, or ticks the countdown.
    void UpdateFightInnerFrame(const InnerFrameData* step);

    FightObjData* GetFod(uint32_t objId);
    const FightObjData* GetFod(uint32_t objId) const;
    // The log lines, each followed by "\n".
    std::string GetBattleInfo() const;

    bool loaded() const { return curMsg != nullptr; }
    // Whether the result has been shown and the wait is counting down.
    bool countingDown() const { return m_countingDown; }

    protocol::game_server::S2C_SyncFightData fightMsg;
    const protocol::game_server::S2C_SyncFightData* curMsg = nullptr;
    uint32_t frameIndex = 0;
    std::list<InnerFrameData> pendingSteps;
    std::list<InnerFrameData> scratchSteps;
    std::map<uint32_t, FightObjData> fighters;
    std::deque<std::string> battleLog;
    uint32_t waitSeconds = 0;
    const int viewType;

    static constexpr size_t kMaxLogLines = 20;

private:
    void appendResultLines();
    void appendWaitLine();
    void appendLog(const std::string& line);
    void trimLog();

    bool m_countingDown = false;
};

// ---- Views -------------------------------------------------------------------------------

// What a fight view does for the model. A view attaches itself to its view
// type while it is on screen; it is detached automatically when destroyed.
class FightView {
public:
    virtual ~FightView();
    // Binds its panels to the fighters and draws them.
    virtual void FightBegin(FightDatStruct* fight) = 0;
    // Draws one step; null for the result and countdown ticks.
    virtual void UpdateFightInnerFrame(const FightDatStruct* fight, const FightDatStruct::InnerFrameData* step) = 0;
    // Redraws a fighter's buffs.
    virtual void UpdateFightObjectBuffDetails(const FightDatStruct::FightObjData* fighter) = 0;
};

// The view shown for a view type (0, 1, 2), or null.
void AttachFightView(int viewType, FightView* view);
// Detaches the view if it is the one attached to that type.
void DetachFightView(int viewType, FightView* view);
FightView* GetFightView(int viewType);

// The routers: hand the call to the view of that type, nothing without one.
void FightBattleBegin(FightDatStruct* fight, int viewType);
void FightBattleUpdateFightInnerFrame(const FightDatStruct* fight, const FightDatStruct::InnerFrameData* step,
                                      int viewType);
void FightBattleUpdateFightObjectBuffDetails(const FightDatStruct::FightObjData* fighter, int viewType);

// ---- The pump ----------------------------------------------------------------------------

// The three fight models of the main scene and their queues.
class FightPump {
public:
    static constexpr int kViewTypes = 3;

    FightPump();
    FightPump(const FightPump&) = delete;
    FightPump& operator=(const FightPump&) = delete;

    // The view type of a result code (read as signed): 99 or less 0,
    // 100-199 1, 200-299 2; -1 for 300 and above (dropped).
    static int ViewTypeOf(uint32_t resultCode);

    // Queues a copy of the fight for its view; false when it is dropped.
    bool Enqueue(const protocol::game_server::S2C_SyncFightData& msg);
    // Loads a fight already under way on its view (bypassing the queue) and
    // plays the steps already played; false when it is dropped.
    bool LoadUnderWay(const protocol::game_server::S2C_SyncInitFightData& msg);
    // One tick of every view type: a queued fight loads when its model is
    // free, otherwise the model steps.
    void ShowFightMsg();

    // Per frame: true when the once-a-second tick is due (the fraction over
    // a second carries to the next); at most one per frame.
    bool SecondTick(float dt);
    // Per frame: how many fast replay ticks are due with the statistics
    // display on (one per 0.1 s gathered); none with it off.
    unsigned int FastTicks(float dt, bool displayStats);

    FightDatStruct& fight(int viewType) { return *m_fights[viewType]; }
    size_t queued(int viewType) const { return m_queues[viewType].size(); }

private:
    std::unique_ptr<FightDatStruct> m_fights[kViewTypes];
    std::deque<protocol::game_server::S2C_SyncFightData> m_queues[kViewTypes];
    float m_tickAccum = 0;
    float m_fastAccum = 0;
};
