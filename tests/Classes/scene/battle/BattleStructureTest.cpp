// The fight replay model: fights built with the message classes and sent
// through the packer replay tick by tick into exact fighter, buff and log
// states; the view hooks never reach a panel of a view that has gone; the
// pump routes, queues and paces fights.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Classes/GameDataServices.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/scene/battle/BattleStructure.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "tests/Classes/GameDataTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/fights/SampleFights.h"

namespace battle_structure_test {

using namespace fights;
using tables::sample::equipmentId;
using tables::sample::kMiscBase;
using tables::sample::kSupplementBase;

namespace {

// The interface texts of the battle log, each showing its arguments.
const std::vector<std::pair<std::string, std::string>> kBattleTexts = {
    {"ST_BATTLE_BEGIN", "begin"},
    {"ST_FIND_TARGET", "find %s %u %u"},
    {"FIGHT_ROUNT", "R%u"},
    {"BAT_NORMALSKILL_NAME", "strike"},
    {"BAT_NORMAL_ATT", "%s %s %s -%u"},
    {"BAT_NORMAL_MISS", "%s %s %s miss"},
    {"BAT_CRIT_ATT", "%s %s %s crit -%u"},
    {"BAT_SELF_ADDHP", "%s %s +%uhp"},
    {"BAT_OTHER_ADDHP", "%s %s %s +%uhp"},
    {"BAT_SELF_ADDMP", "%s %s +%ump"},
    {"BAT_OTHER_ADDMP", "%s %s %s +%ump"},
    {"BAT_NORMAL_DECMP", "%s %s %s -%ump"},
    {"BAT_NORMAL_DECMP_CRIT", "%s %s %s crit -%ump"},
    {"BAT_SKILL_FROZEN", "%s frozen"},
    {"BAT_SKILL_HIDE", "%s hidden"},
    {"BAT_SKILL_VERTIGO", "%s dazed"},
    {"BAT_SKILL_FIRESTORM", "%s burns %u"},
    {"BAT_SKILL_POISON", "%s poisoned %u"},
    {"BAT_RESULT_WIN", "win"},
    {"BAT_RESULT_LOSE", "lose"},
    {"BAT_RESULT_AWAY", "away"},
    {"BAT_GET_EXP", "exp %u"},
    {"BAT_GET_MONEY", "money %u"},
    {"BAT_GET_ITEM", "item %s x%u"},
    {"BAT_GET_EQUIP", "equip %s"},
    {"BAT_GET_EQUIP_BUT_SOLD", "sold %s"},
    {"BAT_FINDBOX_OPEN", "box %s"},
    {"BAT_BATFIELD_HDWIN", "bf win"},
    {"BAT_BATFIELD_UNWIN", "bf lose"},
    {"BAT_BATFIELD_HDUN", "bf draw"},
    {"BAT_ELITE_NOROUND", "elite draw"},
    {"BAT_ELITE_FAIL", "elite fail"},
    {"BAT_ELITE_WIN", "elite win"},
    {"BAT_ELITE_PASS", "elite pass"},
    {"BAT_WAIT_FIND", "wait %u"},
    {"BAT_BATFIELD_FIND", "bf wait %u"},
    {"BAT_ELITE_WAIT", "elite wait %u"},
};

// Remembers what the model told its view.
struct RecordingView : FightView {
    int begins = 0;
    int nullSteps = 0;
    std::vector<FightDatStruct::InnerFrameData> steps;
    std::vector<uint32_t> buffRedraws;
    void FightBegin(FightDatStruct*) override { ++begins; }
    void UpdateFightInnerFrame(const FightDatStruct*, const FightDatStruct::InnerFrameData* step) override
    {
        if (step)
            steps.push_back(*step);
        else
            ++nullSteps;
    }
    void UpdateFightObjectBuffDetails(const FightDatStruct::FightObjData* f) override { buffRedraws.push_back(f->objId); }
};

class BattleStructureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tabletest::SampleBundle::loadAll();
        std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
        for (const auto& e : kBattleTexts) plist += "<key>" + e.first + "</key><string>" + e.second + "</string>\n";
        plist += "</dict></plist>\n";
        const std::string path = m_dir.write("strings.plist", tabletest::Bytes(plist.begin(), plist.end()));
        ASSERT_TRUE(TemplateData::Instance()->stringDefines().LoadDataFromFile(path.c_str()));
        gameDataServices().showMessage = [this](const char*, const char* text, engine::CCObject*) {
            boxes.push_back(text ? text : "");
        };
    }
    void TearDown() override
    {
        resetGameDataServices();
        TemplateData::purge();
    }

    static std::string itemName(uint32_t id) { return TemplateData::Instance()->GetItemData(id)->name.text(); }
    static std::string skillName(uint32_t id) { return SkillAndBuffManager::GetSkillCfg(id)->name; }

    // "id:hp/mp{buff:rounds,...}" for the fighters asked for.
    static std::string state(const FightDatStruct& fight, std::initializer_list<uint32_t> ids)
    {
        std::ostringstream out;
        for (uint32_t id : ids) {
            const FightDatStruct::FightObjData* f = fight.GetFod(id);
            if (out.tellp() > 0) out << ' ';
            if (!f) {
                out << id << ":-";
                continue;
            }
            out << id << ':' << f->hp << '/' << f->mp;
            if (!f->buffs.empty()) {
                out << '{';
                bool first = true;
                for (const FightBuff& b : f->buffs) {
                    out << (first ? "" : ",") << b.buffId << ':' << b.rounds;
                    first = false;
                }
                out << '}';
            }
        }
        return out.str();
    }

    static void load(FightDatStruct& fight, const S2C_SyncFightData& msg)
    {
        fight.SetMagData(throughWire(msg));
        fight.FightBegin();
    }

    tabletest::SampleBundle m_bundle;
    tabletest::TableDir m_dir;
    std::vector<std::string> boxes;
};

const char* const kHero = "<c=ff8800>Hero</>";
const char* const kPet = "<c=888800>Pet</>";
const char* const kWolf = "<c=8888ff>Wolf</>";
const char* const kRat = "<c=8888ff>Rat</>";
const char* const kBat = "<c=8888ff>Bat</>";

// An idle-battle fight won by hero and companion: a skill with its MP cost,
// hits, a critical kill, buffs, a miss, a control, heals, damage over time
// ending in a death, an empty frame, an actor and a target that are not in
// the table, a skill aimed at one fighter, then the rewards.
S2C_SyncFightData wonFight()
{
    S2C_SyncFightData m;
    m.ownSide = {fighter("Hero", 1, 100, 50, 3), fighter("Pet", 2, 80, 30, 57)};
    m.enemySide = {fighter("Wolf", 11, 60, 0, 105, 7), fighter("Rat", 12, 40, 0, 106, 2),
                   fighter("Bat", 13, 50, 20, 107, 4), fighter("Ghost", 14, 10, 0, 108, 1)};
    m.turnBase = 30;
    m.frames = {
        frame(1, 1, 0, 1001, {attack(11, 25, 0), attack(12, 40, 2)}, {buff(11, 1, 2), buff(2, 2, 3)},
              {hpmp(1, 10, 3)}, {hpmp(1, 5, 0), hpmp(2, 7, 0)}),
        frame(1, 11, 0, 0, {attack(1, 0, 1)}),
        frame(2, 11, 1, 0),
        frame(2, 2, 0, 0, {attack(2, 20, 3), attack(1, 15, 4)}, {}, {hpmp(2, 5, 3)}),
        frame(2, 2, 0, 0, {attack(13, 0, 1)}),
        frame(3, 11, 3, 12, {}, {}, {}, {hpmp(11, 50, 2)}),
        frame(3, 13, 4),
        frame(4, 99, 0, 0, {attack(1, 7, 6)}, {buff(1, 3, 0), buff(77, 2, 5)}),
        frame(5, 1, 0, 1001, {attack(11, 1, 0)}, {}, {hpmp(1, 10, 3)}, {hpmp(1, 3, 3)}, 11),
    };
    SFightResult& r = m.fightResult;
    r.resultCode = 0;
    r.exp = 120;
    r.money = 45;
    r.dropItems = {0x80000000u | (5u << 28) | equipmentId(0, 0, 1), kSupplementBase + 2, (7u << 28) | (kMiscBase + 1),
                   (1u << 28) | 999u};
    r.bossAwards = {SBossAward{}, SBossAward{}};
    r.bossAwards[0].itemTemplateId = kMiscBase + 2;
    r.bossAwards[0].count = 3;
    r.bossAwards[1].itemTemplateId = kMiscBase + 3;
    r.bossAwards[1].count = 4;
    r.boxItems = {kMiscBase + 4, 12345};
    r.waitSteps = 3;
    return m;
}

TEST_F(BattleStructureTest, AWonFightReplaysTickByTickIntoTheExactStates)
{
    RecordingView view;
    AttachFightView(0, &view);
    FightDatStruct fight(0);
    load(fight, wonFight());

    ASSERT_EQ(view.begins, 1);
    EXPECT_EQ(fight.GetFod(14), nullptr) << "only three foes join";
    ASSERT_EQ(fight.battleLog.size(), 4u);
    EXPECT_EQ(fight.battleLog[0], "begin");
    EXPECT_EQ(fight.battleLog[1], "find Wolf 7 60");
    EXPECT_EQ(fight.battleLog[3], "find Bat 4 50");
    EXPECT_EQ(fight.GetFod(2)->displayName, kPet);

    const std::string skill = skillName(1001);
    const std::string hero = kHero, pet = kPet, wolf = kWolf;
    struct Tick {
        std::string state;   // fighters 1, 2, 11, 12, 13
        std::string lastLog; // the newest log line after the tick
    };
    const std::vector<Tick> ticks = {
        {"1:100/40 2:80/30 11:60/0 12:40/0 13:50/20", "find Bat 4 50"},
        {"1:105/40 2:87/30{2:3} 11:35/0{1:2} 12:0/0 13:50/20", "[1]" + hero + " " + skill + " " + kRat + " crit -40"},
        {"1:105/40 2:87/30{2:3} 11:35/0{1:1} 12:0/0 13:50/20", "[1]" + wolf + " strike " + hero + " miss"},
        {"1:105/40 2:87/30{2:3} 11:35/0 12:0/0 13:50/20", "[2]" + wolf + " dazed"},
        {"1:105/40 2:87/25{2:2} 11:35/0 12:0/0 13:50/20", "[2]" + wolf + " dazed"},
        {"1:105/55 2:107/25{2:2} 11:35/0 12:0/0 13:50/20", "[2]" + pet + " strike " + hero + " +15mp"},
        {"1:105/55 2:107/25{2:2} 11:35/0 12:0/0 13:50/20", "[2]" + pet + " strike " + kBat + " miss"},
        {"1:105/55 2:107/25{2:2} 11:0/0 12:0/0 13:50/20", "[3]" + wolf + " poisoned 12"},
        {"1:105/55 2:107/25{2:2} 11:0/0 12:0/0 13:50/20", "[3]" + wolf + " poisoned 12"},
        {"1:105/48{3:0} 2:107/25{2:2} 11:0/0 12:0/0 13:50/20", "[4] strike " + hero + " crit -7mp"},
        {"1:105/38 2:107/25{2:2} 11:0/0 12:0/0 13:50/20", "[4] strike " + hero + " crit -7mp"},
        {"1:105/35 2:107/25{2:2} 11:0/0 12:0/0 13:50/20", "[4] strike " + hero + " crit -7mp"},
        {"1:105/35 2:107/25{2:2} 11:0/0 12:0/0 13:50/20", "wait 3"},
        {"1:105/35 2:107/25{2:2} 11:0/0 12:0/0 13:50/20", "wait 2"},
        {"1:105/35 2:107/25{2:2} 11:0/0 12:0/0 13:50/20", "wait 1"},
        {"1:105/35 2:107/25{2:2} 11:0/0 12:0/0 13:50/20", "wait 0"},
        {"1:105/35 2:107/25{2:2} 11:0/0 12:0/0 13:50/20", "wait 0"},
    };
    for (size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE("tick " + std::to_string(i + 1));
        fight.ShowMsg();
        EXPECT_EQ(state(fight, {1, 2, 11, 12, 13}), ticks[i].state);
        EXPECT_EQ(fight.battleLog.back(), ticks[i].lastLog);
        EXPECT_LE(fight.battleLog.size(), FightDatStruct::kMaxLogLines);
        EXPECT_EQ(fight.loaded(), i < 12) << "the result comes one tick after the last step";
    }

    // The result and the rewards, the oldest lines gone past twenty.
    const std::vector<std::string> tail(fight.battleLog.end() - 9, fight.battleLog.end());
    const std::vector<std::string> rewards = {
        "win",
        "exp 120",
        "money 45",
        "sold <c=ff8800>" + itemName(equipmentId(0, 0, 1)) + "</>",
        "item " + itemName(kSupplementBase + 2) + " x1",
        "equip " + itemName(kMiscBase + 1), // colour 7 has no colour: shown plain
        "item " + itemName(kMiscBase + 2) + " x3",
        "box " + itemName(kMiscBase + 4),
        "wait 0",
    };
    EXPECT_EQ(tail, rewards);
    EXPECT_EQ(fight.battleLog.size(), 20u);
    EXPECT_EQ(fight.battleLog.front(), "find Rat 2 40");

    // The unknown actor got an empty record; the unknown target none.
    ASSERT_NE(fight.GetFod(99), nullptr);
    EXPECT_EQ(fight.GetFod(99)->displayName, "");
    EXPECT_EQ(fight.GetFod(77), nullptr);
    EXPECT_TRUE(boxes.empty());

    // What the view saw: the round labels, the skill on the caster's MP
    // cost, the after-effect heals' ordinals, buff redraws on new rounds.
    EXPECT_EQ(view.nullSteps, 5);
    ASSERT_FALSE(view.steps.empty());
    EXPECT_EQ(view.steps[0].extra, 1001u);
    EXPECT_EQ(view.steps[0].roundText, "R29");
    std::vector<uint32_t> healOrdinals;
    for (const auto& s : view.steps)
        if (s.stepClass == 2 && s.stepSub == 0 && s.effect == 0) healOrdinals.push_back(s.extra);
    EXPECT_EQ(healOrdinals, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(view.buffRedraws, (std::vector<uint32_t>{1, 11, 11, 2, 11, 13, 99, 1}));
    DetachFightView(0, &view);
}

// Which fighters join, by view type and the sizes of the sides, and the
// result lines of every result-code range.
TEST_F(BattleStructureTest, FightersJoinAndResultsAreLoggedByViewType)
{
    struct Case {
        int viewType;
        size_t own, enemy;
        uint32_t code;
        std::vector<uint32_t> joined;
        std::vector<std::string> tail;
    };
    const std::vector<Case> cases = {
        {0, 1, 1, 1, {1, 101}, {"lose", "wait 4"}},
        {0, 3, 2, 2, {1, 101, 102}, {"away", "wait 4"}},
        {0, 2, 5, 7, {1, 2, 101, 102, 103}, {"find foe2 22 9", "wait 4"}},
        {1, 4, 4, 101, {1, 2, 3, 101, 102, 103}, {"bf win", "bf wait 4"}},
        {1, 1, 0, 100, {1}, {"bf lose", "bf wait 4"}},
        {1, 2, 2, 150, {1, 2, 101, 102}, {"bf draw", "bf wait 4"}},
        {2, 7, 2, 200, {1, 2, 3, 4, 5, 6, 101}, {"elite win", "elite wait 4"}},
        {2, 1, 1, 201, {1, 101}, {"elite fail", "elite wait 4"}},
        {2, 1, 1, 203, {1, 101}, {"elite draw", "elite wait 4"}},
        {2, 1, 1, 250, {1, 101}, {"elite pass", "elite wait 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("view " + std::to_string(c.viewType) + " code " + std::to_string(c.code));
        S2C_SyncFightData m;
        for (uint32_t i = 0; i < c.own; ++i) m.ownSide.push_back(fighter("own" + std::to_string(i), 1 + i, 10, 1));
        for (uint32_t i = 0; i < c.enemy; ++i)
            m.enemySide.push_back(fighter("foe" + std::to_string(i), 101 + i, 9, 1, 100, 20 + i));
        m.fightResult.resultCode = c.code;
        m.fightResult.waitSteps = 4;
        FightDatStruct fight(c.viewType);
        load(fight, m);
        std::vector<uint32_t> joined;
        for (const auto& f : fight.fighters) joined.push_back(f.first);
        EXPECT_EQ(joined, c.joined);
        fight.ShowMsg(); // no frames: the result at once
        const std::vector<std::string> tail(fight.battleLog.end() - 2, fight.battleLog.end());
        EXPECT_EQ(tail, c.tail);
    }

    // An empty own side loads nothing and logs nothing.
    FightDatStruct fight(0);
    S2C_SyncFightData noOwn;
    noOwn.enemySide = {fighter("foe", 101, 9, 1)};
    load(fight, noOwn);
    EXPECT_TRUE(fight.fighters.empty());
    EXPECT_TRUE(fight.battleLog.empty());
}

// A round-limit draw on the battleground: the label counts down to 0 and
// never wraps when the fight goes past its limit; lines keep the limit.
TEST_F(BattleStructureTest, RoundLabelsStopAtZeroPastTheRoundLimit)
{
    RecordingView view;
    AttachFightView(1, &view);
    S2C_SyncFightData m;
    m.ownSide = {fighter("A", 1, 100, 10), fighter("B", 2, 100, 10)};
    m.enemySide = {fighter("C", 11, 100, 10)};
    m.turnBase = 2;
    m.frames = {frame(1, 1, 0, 0, {attack(11, 10, 0)}, {}, {hpmp(1, 1, 3)}),
                frame(2, 11, 0, 0, {attack(1, 10, 0)}, {}, {hpmp(11, 1, 3)}),
                frame(3, 2, 0, 0, {attack(11, 10, 0)}, {}, {hpmp(2, 1, 3)})};
    m.fightResult.resultCode = 102;
    m.fightResult.waitSteps = 5;
    FightDatStruct fight(1);
    load(fight, m);
    for (int i = 0; i < 7; ++i) fight.ShowMsg();

    std::vector<std::string> labels;
    for (const auto& s : view.steps) labels.push_back(s.roundText);
    EXPECT_EQ(labels, (std::vector<std::string>{"R1", "R1", "R0", "R2", "R0", "R2"}));
    EXPECT_EQ(state(fight, {1, 2, 11}), "1:90/9 2:100/9 11:80/9");
    EXPECT_EQ(fight.battleLog.back(), "bf wait 5");
    EXPECT_EQ(fight.battleLog[fight.battleLog.size() - 2], "bf draw");
    DetachFightView(1, &view);
}

// Tick accounting of lead-ins and empty frames, the countdown of a fight
// without frames, and unloading in the middle of a fight.
TEST_F(BattleStructureTest, TicksCountdownsAndUnloading)
{
    S2C_SyncFightData m;
    m.ownSide = {fighter("A", 1, 100, 100)};
    m.enemySide = {fighter("B", 11, 100, 100), fighter("C", 12, 100, 100), fighter("D", 13, 100, 100)};
    m.frames = {frame(1, 1, 0, 1001, {attack(11, 1, 0), attack(12, 2, 0), attack(13, 3, 0)}, {buff(11, 4, 1)},
                      {hpmp(1, 4, 3), hpmp(11, 5, 3)}),
                frame(1, 11, 9)};
    m.fightResult.waitSteps = 2;
    FightDatStruct fight(0);
    load(fight, m);
    fight.ShowMsg();
    EXPECT_EQ(state(fight, {1, 11, 12, 13}), "1:100/96 11:100/100 12:100/100 13:100/100");
    fight.ShowMsg();
    EXPECT_EQ(state(fight, {1, 11, 12, 13}), "1:100/96 11:100/95 12:100/100 13:100/100");
    fight.ShowMsg();
    EXPECT_EQ(state(fight, {1, 11, 12, 13}), "1:100/96 11:99/95{4:1} 12:98/100 13:97/100");
    const size_t lines = fight.battleLog.size();
    fight.ShowMsg(); // the empty frame: a tick of its own, nothing shown
    EXPECT_EQ(fight.battleLog.size(), lines);
    EXPECT_TRUE(fight.loaded());
    fight.ShowMsg();
    EXPECT_EQ(fight.battleLog.back(), "wait 2");

    // A fight without frames shows its result on the first tick and then
    // counts down.
    FightDatStruct empty(0);
    m.frames.clear();
    m.fightResult.waitSteps = 3;
    load(empty, m);
    std::vector<std::string> last;
    for (int i = 0; i < 5; ++i) {
        empty.ShowMsg();
        last.push_back(empty.battleLog.back());
    }
    EXPECT_EQ(last, (std::vector<std::string>{"wait 3", "wait 2", "wait 1", "wait 0", "wait 0"}));
    EXPECT_EQ(std::count(empty.battleLog.begin(), empty.battleLog.end(), "wait 0"), 1);

    // Unloaded half-way: later ticks leave the log alone, and the next fight
    // does not inherit the pending steps of the one it replaces.
    FightDatStruct cut(0);
    m.frames = {frame(1, 1, 0, 0, {attack(11, 30, 0)}, {}, {hpmp(1, 4, 3)})};
    load(cut, m);
    cut.ShowMsg(); // the lead-in; the attack waits
    const std::deque<std::string> before = cut.battleLog;
    cut.Reset();
    cut.ShowMsg();
    cut.ShowMsg();
    EXPECT_EQ(cut.battleLog, before);
    m.frames.clear();
    load(cut, m);
    cut.ShowMsg();
    EXPECT_EQ(state(cut, {11}), "11:100/100") << "the old fight's attack was not applied";
    EXPECT_EQ(cut.battleLog.back(), "wait 3");
}

// Buffs age once per round their holder acts in, also for a fighter that
// first acts after round 1 and then acts again in the same round.
TEST_F(BattleStructureTest, BuffsAgeOncePerRoundOfTheirHolder)
{
    S2C_SyncFightData m;
    m.ownSide = {fighter("A", 1, 100, 100)};
    m.enemySide = {fighter("B", 11, 100, 100)};
    m.frames = {frame(1, 11, 0, 0, {attack(1, 1, 0)}, {buff(1, 5, 3), buff(1, 6, 0), buff(1, 2, 1)}),
                frame(3, 1, 0, 0, {attack(11, 1, 0)}), frame(3, 1, 0, 0, {attack(11, 1, 0)}),
                frame(3, 1, 0, 0, {attack(11, 1, 0)}), frame(4, 1, 0, 0, {attack(11, 1, 0)}),
                frame(5, 1, 0, 0, {attack(11, 1, 0)})};
    FightDatStruct fight(0);
    load(fight, m);
    std::vector<std::string> states;
    for (int i = 0; i < 6; ++i) {
        fight.ShowMsg();
        states.push_back(state(fight, {1}));
    }
    EXPECT_EQ(states, (std::vector<std::string>{"1:99/100{5:3,6:0,2:1}", "1:99/100{5:2}", "1:99/100{5:2}",
                                                "1:99/100{5:2}", "1:99/100{5:1}", "1:99/100"}));
    std::string summary;
    fight.GetFod(1)->buffs = {FightBuff{1, 1, 2}, FightBuff{1, 99, 4}, FightBuff{1, 3, 1}};
    EXPECT_TRUE(fight.GetFod(1)->GetBuffStr(summary));
    EXPECT_EQ(summary, "[" + std::string(SkillAndBuffManager::GetBuffCfg(1)->name) + "2 Buff 31]");
}

// Steps the model cannot apply: an HP/MP effect outside the known ones
// shows the error box and stops that step before the view; the log keeps
// its line.
TEST_F(BattleStructureTest, AnUnknownHpMpEffectShowsTheErrorBoxAndSkipsTheView)
{
    RecordingView view;
    AttachFightView(0, &view);
    S2C_SyncFightData m;
    m.ownSide = {fighter("A", 1, 100, 100)};
    m.enemySide = {fighter("B", 11, 100, 100)};
    m.frames = {frame(1, 1, 0, 0, {attack(11, 10, 0)}, {}, {}, {hpmp(11, 5, 9), hpmp(1, 5, 0)})};
    FightDatStruct fight(0);
    load(fight, m);
    fight.ShowMsg();
    EXPECT_EQ(boxes, (std::vector<std::string>{"error in UpdateFightInnerFrame idx = 1"}));
    EXPECT_EQ(state(fight, {1, 11}), "1:105/100 11:90/100");
    EXPECT_EQ(view.steps.size(), 2u) << "the attack and the heal reach the view, the bad step does not";
    DetachFightView(0, &view);
}

// Log texts from the string table are printf formats decided by data: a
// conversion that does not fit its argument prints the argument plainly.
TEST_F(BattleStructureTest, MismatchedTextFormatsDoNotCrash)
{
    std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                        "<key>ST_FIND_TARGET</key><string>%d|%s|%s|%n|%s%</string>\n"
                        "<key>ST_BATTLE_BEGIN</key><string>%%go %5.2s%-4u|</string>\n"
                        "</dict></plist>\n";
    const std::string path = m_dir.write("bad.plist", tabletest::Bytes(plist.begin(), plist.end()));
    ASSERT_TRUE(TemplateData::Instance()->stringDefines().LoadDataFromFile(path.c_str()));
    S2C_SyncFightData m;
    m.ownSide = {fighter("A", 1, 100, 100)};
    m.enemySide = {fighter("Wolf", 11, 60, 0, 100, 7)};
    FightDatStruct fight(0);
    load(fight, m);
    ASSERT_EQ(fight.battleLog.size(), 2u);
    EXPECT_EQ(fight.battleLog[0], "%go |");
    EXPECT_EQ(fight.battleLog[1], "Wolf|7|60|%n|%");
}

// ---- Panels and views ---------------------------------------------------------------

TEST_F(BattleStructureTest, PanelsAreReachedOnlyWhileTheirViewLives)
{
    using engine::gui::ImageView;
    using engine::gui::Layout;
    Layout* root = Layout::create();
    root->retain();
    Layout* actorPanel = Layout::create();
    Layout* targetPanel = Layout::create();
    ImageView* icon = ImageView::create();
    icon->setName("img_icon");
    icon->setPosition(engine::CCPoint(30, 40));
    targetPanel->setPosition(engine::CCPoint(200, 100));
    targetPanel->addChild(icon);
    root->setPosition(engine::CCPoint(5, 7));
    root->addChild(actorPanel);
    root->addChild(targetPanel);

    S2C_SyncFightData m;
    m.ownSide = {fighter("A", 1, 100, 100)};
    m.enemySide = {fighter("B", 11, 100, 100), fighter("C", 12, 100, 100)};
    const auto cast = frame(1, 1, 0, 1002, {attack(11, 1, 0), attack(12, 1, 0)}, {}, {hpmp(1, 5, 3)});
    m.frames = {cast, cast};
    FightDatStruct fight(0);
    load(fight, m);

    auto scope = std::make_unique<FightPanelScope>();
    fight.GetFod(1)->panel = scope->bind(actorPanel);
    fight.GetFod(11)->panel = scope->bind(targetPanel);
    {
        RecordingView view;
        AttachFightView(0, &view);
        fight.ShowMsg();
        ASSERT_EQ(view.steps.size(), 1u);
        // The icon's origin in the space of the actor panel's parent; the
        // target without a panel leaves its slot empty.
        EXPECT_EQ(view.steps[0].extra, 1002u);
        EXPECT_FLOAT_EQ(view.steps[0].points[0].x, 230);
        EXPECT_FLOAT_EQ(view.steps[0].points[0].y, 140);
        EXPECT_FLOAT_EQ(view.steps[0].points[1].x, 0);
        EXPECT_FLOAT_EQ(view.steps[0].points[1].y, 0);
    }
    EXPECT_EQ(GetFightView(0), nullptr) << "a destroyed view detaches itself";
    fight.ShowMsg();

    // The view leaves: every link it handed out reads null, and the next
    // lead-in fills no point.
    scope.reset();
    EXPECT_EQ(fight.GetFod(1)->panel.get(), nullptr);
    EXPECT_EQ(fight.GetFod(11)->panel.get(), nullptr);
    RecordingView view;
    AttachFightView(0, &view);
    fight.ShowMsg();
    ASSERT_EQ(view.steps.size(), 1u);
    EXPECT_EQ(view.steps[0].extra, 1002u);
    EXPECT_EQ(view.steps[0].points[0].x, 0);
    EXPECT_EQ(view.steps[0].points[0].y, 0);
    DetachFightView(0, &view);

    // A bound panel stays alive while a fighter holds it, also when the view
    // takes it out of its tree early.
    FightPanelScope again;
    fight.GetFod(12)->panel = again.bind(targetPanel);
    root->removeChild(targetPanel);
    EXPECT_EQ(fight.GetFod(12)->panel.get(), targetPanel);
    EXPECT_EQ(targetPanel->getChildByTag(icon->getTag()), icon) << "the panel is still whole";
    const unsigned int held = targetPanel->retainCount();
    fight.GetFod(12)->panel.reset();
    EXPECT_EQ(targetPanel->retainCount(), held - 1);
    fight.fighters.clear();
    root->release();
}

} // namespace

// ---- The pump -------------------------------------------------------------------------

S2C_SyncFightData coded(uint32_t code, const std::string& hero, uint32_t frames = 1)
{
    S2C_SyncFightData m;
    m.ownSide = {fighter(hero, 1, 100, 10)};
    m.enemySide = {fighter("foe", 11, 100, 10)};
    for (uint32_t i = 0; i < frames; ++i) m.frames.push_back(frame(i + 1, 1, 0, 0, {attack(11, 1, 0)}));
    m.fightResult.resultCode = code;
    m.fightResult.waitSteps = 1;
    return m;
}

TEST_F(BattleStructureTest, ThePumpRoutesQueuesAndPacesFights)
{
    struct Route {
        uint32_t code;
        int viewType;
    };
    for (const Route& r : std::vector<Route>{{0, 0}, {99, 0}, {0x80000005u, 0}, {100, 1}, {199, 1}, {200, 2},
                                             {299, 2}, {300, -1}, {0x7fffffffu, -1}}) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(FightPump::ViewTypeOf(r.code), r.viewType);
    }

    FightPump pump;
    EXPECT_FALSE(pump.Enqueue(throughWire(coded(300, "dropped"))));
    ASSERT_TRUE(pump.Enqueue(throughWire(coded(1, "first"))));
    ASSERT_TRUE(pump.Enqueue(throughWire(coded(2, "second"))));
    ASSERT_TRUE(pump.Enqueue(throughWire(coded(150, "field"))));
    EXPECT_EQ(pump.queued(0), 2u);
    EXPECT_EQ(pump.queued(1), 1u);

    // The first tick loads on both views; the second fight of view 0 waits
    // until the first has shown its result.
    pump.ShowFightMsg();
    EXPECT_EQ(pump.fight(0).GetFod(1)->name, "first");
    EXPECT_EQ(pump.fight(1).GetFod(1)->name, "field");
    EXPECT_EQ(pump.queued(0), 1u);
    pump.ShowFightMsg(); // the attack
    EXPECT_EQ(pump.fight(0).GetFod(11)->hp, 99u);
    pump.ShowFightMsg(); // the result
    EXPECT_EQ(pump.fight(0).battleLog.back(), "wait 1");
    EXPECT_EQ(pump.fight(1).battleLog.back(), "bf wait 1");
    pump.ShowFightMsg();
    EXPECT_EQ(pump.fight(0).GetFod(1)->name, "second");
    EXPECT_EQ(pump.queued(0), 0u);

    // A fight under way replaces the loaded one, plays the steps already
    // played at once and leaves the queue alone.
    S2C_SyncInitFightData init;
    const S2C_SyncFightData body = coded(250, "joined", 4);
    init.playedFrames = 3;
    init.ownSide = body.ownSide;
    init.enemySide = body.enemySide;
    init.frames = body.frames;
    init.fightResult = body.fightResult;
    init.turnBase = 9;
    ASSERT_TRUE(pump.Enqueue(throughWire(coded(210, "queued"))));
    ASSERT_TRUE(pump.LoadUnderWay(throughWire(init)));
    EXPECT_EQ(pump.fight(2).GetFod(11)->hp, 97u);
    EXPECT_EQ(pump.fight(2).fightMsg.turnBase, 9u);
    EXPECT_EQ(pump.queued(2), 1u);
    init.fightResult.resultCode = 300;
    EXPECT_FALSE(pump.LoadUnderWay(init));
    // A played count far past the fight's end stops once the countdown is over.
    init.fightResult.resultCode = 0;
    init.playedFrames = 0xFFFFFFFFu;
    ASSERT_TRUE(pump.LoadUnderWay(init));
    EXPECT_FALSE(pump.fight(0).loaded());
    EXPECT_EQ(pump.fight(0).battleLog.back(), "wait 0");

    // Once a second, the fraction over a second carrying on; at most one
    // tick per frame. The fast replay counts tenths while the statistics
    // display is on.
    EXPECT_FALSE(pump.SecondTick(1.0f)) << "a full second is not yet over";
    EXPECT_TRUE(pump.SecondTick(0.5f));
    EXPECT_TRUE(pump.SecondTick(0.6f)) << "the half second left over counts towards the next tick";
    EXPECT_TRUE(pump.SecondTick(3.0f));
    EXPECT_TRUE(pump.SecondTick(0.0f)) << "a long frame ticks once and leaves the rest for later frames";
    EXPECT_EQ(pump.FastTicks(0.35f, false), 0u);
    EXPECT_EQ(pump.FastTicks(0.0f, true), 3u) << "the time gathered with the display off plays at once";
}

// HP and MP arithmetic on server values: losses stop at 0, gains pass the
// maximum but do not wrap, and the bars' percentages survive a maximum of 0.
TEST_F(BattleStructureTest, HpMpChangesAndPercentagesStayInRange)
{
    struct Change {
        uint32_t hp, mp;
        int32_t effect;
        uint32_t value;
        uint32_t hpAfter, mpAfter;
    };
    const std::vector<Change> changes = {
        {50, 10, 2, 60, 0, 10},    {50, 10, 2, 50, 0, 10},
        {50, 10, 0, 80, 130, 10},  {0xFFFFFFF0u, 10, 0, 0x20, 0xFFFFFFFFu, 10},
        {50, 10, 3, 15, 50, 0},    {50, 10, 1, 0xFFFFFFFFu, 50, 0xFFFFFFFFu},
        {50, 10, -1, 5, 50, 10},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(std::to_string(c.hp) + " effect " + std::to_string(c.effect) + " value " + std::to_string(c.value));
        FightDatStruct fight(0);
        FightDatStruct::FightObjData& f = fight.fighters[1];
        f.hp = c.hp;
        f.mp = c.mp;
        FightDatStruct::InnerFrameData step;
        step.targetId = 1;
        step.effect = c.effect;
        step.value = c.value;
        fight.UpdateFightInnerFrame(&step);
        EXPECT_EQ(f.hp, c.hpAfter);
        EXPECT_EQ(f.mp, c.mpAfter);
    }

    struct Percent {
        uint32_t value, max;
        unsigned int percent;
    };
    for (const Percent& p : std::vector<Percent>{{50, 100, 50}, {130, 100, 130}, {1, 3, 33}, {5, 0, 0}, {0, 0, 0},
                                                  {0xFFFFFFFFu, 1, 0xFFFFFFFFu}}) {
        SCOPED_TRACE(std::to_string(p.value) + "/" + std::to_string(p.max));
        FightDatStruct::FightObjData f;
        f.hp = f.mp = p.value;
        f.maxHp = f.maxMp = p.max;
        EXPECT_EQ(f.HpPercent(), p.percent);
        EXPECT_EQ(f.MpPercent(), p.percent);
    }
    EXPECT_FLOAT_EQ(SafeRatio(250, 0), 0.0f) << "experience over a need of 0";
    EXPECT_FLOAT_EQ(SafeRatio(250, 100), 2.5f);
}

} // namespace battle_structure_test
