// Feeds arbitrary fight messages to the fight replay model. The first byte
// picks the road: even, a fight queued through the pump (S2C_SyncFightData);
// odd, a fight joined under way (S2C_SyncInitFightData) with its played
// steps. The rest is the message body. The replay then runs to the end of
// every countdown. The log never holds more than twenty lines, and every
// fighter a step names is either in the table or skipped.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Classes/TemplateData.h"
#include "Classes/scene/battle/BattleStructure.h"
#include "tools/fights/BattleTexts.h"

namespace {

void require(bool condition)
{
    if (!condition) std::abort();
}

// Texts with conversions of every kind, so the log lines are built.
void loadTexts()
{
    static bool done = false;
    if (done) return;
    done = true;
    fights::loadBattleTexts({"ST_BATTLE_BEGIN", "ST_FIND_TARGET", "FIGHT_ROUNT", "BAT_NORMALSKILL_NAME",
                             "BAT_NORMAL_ATT", "BAT_NORMAL_MISS", "BAT_CRIT_ATT", "BAT_SELF_ADDHP", "BAT_OTHER_ADDHP",
                             "BAT_SELF_ADDMP", "BAT_OTHER_ADDMP", "BAT_NORMAL_DECMP", "BAT_NORMAL_DECMP_CRIT",
                             "BAT_SKILL_FROZEN", "BAT_SKILL_HIDE", "BAT_SKILL_VERTIGO", "BAT_SKILL_FIRESTORM",
                             "BAT_SKILL_POISON", "BAT_RESULT_WIN", "BAT_GET_EXP", "BAT_GET_MONEY", "BAT_WAIT_FIND",
                             "BAT_BATFIELD_FIND", "BAT_ELITE_WAIT", "BAT_BATFIELD_HDUN", "BAT_ELITE_PASS"},
                            "%s %u %-3d %x %s %.2s %c");
}

template <class Msg>
bool decode(Msg& msg, const uint8_t* data, size_t size)
{
    unsigned long pos = 0;
    return msg.Unpack(const_cast<uint8_t*>(data), size, &pos) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    loadTexts();
    FightPump pump;
    if (data[0] & 1) {
        protocol::game_server::S2C_SyncInitFightData msg;
        if (!decode(msg, data + 1, size - 1)) return 0;
        pump.LoadUnderWay(msg);
    } else {
        protocol::game_server::S2C_SyncFightData msg;
        if (!decode(msg, data + 1, size - 1)) return 0;
        // Twice, so a second fight waits in the queue behind the first.
        pump.Enqueue(msg);
        pump.Enqueue(msg);
    }
    // Every tick applies a step or expands a frame, so the body bounds the
    // ticks; the countdown after each fight adds at most its wait.
    for (int guard = 0; guard < 200000; ++guard) {
        bool busy = false;
        for (int t = 0; t < FightPump::kViewTypes; ++t) {
            const FightDatStruct& f = pump.fight(t);
            busy |= f.loaded() || pump.queued(t) > 0 || (f.countingDown() && f.waitSeconds > 0 && guard < 1000);
        }
        if (!busy) break;
        pump.ShowFightMsg();
        for (int t = 0; t < FightPump::kViewTypes; ++t) {
            const FightDatStruct& f = pump.fight(t);
            require(f.battleLog.size() <= FightDatStruct::kMaxLogLines);
            for (const auto& s : f.pendingSteps) (void)f.GetFod(s.targetId);
            std::string buffs;
            for (const auto& entry : f.fighters) entry.second.GetBuffStr(buffs);
            (void)f.GetBattleInfo();
        }
    }
    return 0;
}
