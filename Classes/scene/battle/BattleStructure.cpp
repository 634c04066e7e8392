/*
 * Turns the server's fight messages into a step-by-step replay and battle log, and routes each
 * step to the view registered for that kind of fight. FightPump keeps one FightDatStruct per view
 * type, chosen by result code, plus a queue of waiting fights per type. Each ShowFightMsg call
 * either loads the next fight or lets the model play one step through ShowMsg. ShowMsg expands a
 * frame into InnerFrameData steps with UpdateFightFrame and applies them to the fighters with
 * UpdateFightInnerFrame. After the last frame it writes the result and counts down the wait. Log
 * texts come from the string table through formatText, which tolerates conversions that do not
 * match their arguments.
 */
#include "Classes/scene/battle/BattleStructure.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Classes/GameDataServices.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace protocol::game_server;

// ---- Ratios ---------------------------------------------------------------------------

unsigned int SafePercent(uint64_t part, uint64_t whole)
{
    // A zero whole gives 0. When part × 100 would overflow, the division goes first and the
    // fraction is lost. For example, part 50 and whole 200 give 25. The result is capped at
    // UINT32_MAX.
    if (whole == 0) return 0;
    const uint64_t percent = part <= UINT64_MAX / 100 ? part * 100 / whole : part / whole * 100;
    return percent > UINT32_MAX ? UINT32_MAX : static_cast<unsigned int>(percent);
}

float SafeRatio(double part, double whole)
{
    // A zero whole, of either sign, gives 0 instead of a division by zero.
    if (!(whole != 0)) return 0.0f;
    return static_cast<float>(part / whole);
}

// ---- Panel links ----------------------------------------------------------------------

FightPanelRef::FightPanelRef(engine::gui::Widget* panel, const std::shared_ptr<int>& alive)
    : m_panel(panel), m_alive(alive)
{
    // Each reference holds its own retain, released in the destructor, so the panel stays alive
    // while it is referenced.
    if (m_panel) m_panel->retain();
}

FightPanelRef::FightPanelRef(const FightPanelRef& other) : m_panel(other.m_panel), m_alive(other.m_alive)
{
    if (m_panel) m_panel->retain();
}

FightPanelRef::FightPanelRef(FightPanelRef&& other) noexcept : m_panel(other.m_panel), m_alive(std::move(other.m_alive))
{
    // The moved-from reference no longer releases the panel; the retain moves along with the
    // pointer.
    other.m_panel = nullptr;
}

FightPanelRef& FightPanelRef::operator=(FightPanelRef other) noexcept
{
    // Copy-and-swap: other arrives as a copy or a move, and its destructor releases the panel this
    // reference held before.
    std::swap(m_panel, other.m_panel);
    std::swap(m_alive, other.m_alive);
    return *this;
}

FightPanelRef::~FightPanelRef()
{
    if (m_panel) m_panel->release();
}

void FightPanelRef::reset()
{
    // Swapping with an empty reference releases the panel and drops the alive token.
    FightPanelRef none;
    *this = std::move(none);
}

namespace {

// ---- Texts ----------------------------------------------------------------------------

constexpr size_t kLineSize = 256; // a log line is cut to 255 bytes

using Arg = FightTextArg;

// printf-style formatting of a string-table text whose conversions the data
// decides: each conversion takes the next argument, and an argument of the
// other kind (a number for %s, a text for %d) is printed in its own form, so
// a wrong table entry gives a wrong line rather than a crash. Conversions
// with no argument left print nothing.
std::string formatText(const char* format, std::initializer_list<Arg> args)
{
    std::string out;
    const Arg* next = args.begin();
    char piece[kLineSize];
    // The loop stops once 255 characters are written, and the resize at the end trims a last piece
    // that ran past.
    for (const char* p = format ? format : ""; *p && out.size() < kLineSize - 1; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        const char* start = p++;
        // "%%" gives one percent sign and takes no argument.
        if (*p == '%') {
            out += '%';
            continue;
        }
        std::string spec = "%";
        while (*p && strchr("-+ #0", *p)) spec += *p++;
        while (*p >= '0' && *p <= '9') spec += *p++;
        // Flags, width and precision are kept for the real snprintf call, so "%-5.2f" keeps
        // "-5.2".
        if (*p == '.') {
            spec += *p++;
            while (*p >= '0' && *p <= '9') spec += *p++;
        }
        while (*p && strchr("hlLqjzt", *p)) ++p; // the argument's own width is used
        const char conv = *p;
        if (!conv) {
            out.append(start, p); // a lone "%" at the end stays as it is
            break;
        }
        // An unknown conversion such as "%y" is copied as it stands and takes no argument.
        if (!strchr("diouxXcseEfgGaA", conv)) {
            out.append(start, p + 1);
            continue;
        }
        if (next == args.end()) continue;
        const Arg& a = *next++;
        if (spec.size() > 40) spec = "%"; // absurd widths are dropped
        // A text argument always prints through %s with the table's width and precision, whatever
        // the conversion. "%d" given "abc" prints "abc", and "%s" given 42 prints "42".
        if (conv == 's' || a.isText) {
            char number[16];
            snprintf(number, sizeof number, "%" PRIu32, a.number);
            snprintf(piece, sizeof piece, (spec + "s").c_str(), a.isText ? a.text : number);
        } else if (conv == 'd' || conv == 'i') {
            // The number is read as signed 32 bits, so 4294967295 prints as -1.
            snprintf(piece, sizeof piece, (spec + conv).c_str(), static_cast<int>(static_cast<int32_t>(a.number)));
        } else if (conv == 'c') {
            // Only the low byte is printed as the character.
            snprintf(piece, sizeof piece, (spec + 'c').c_str(), static_cast<int>(a.number & 0xFF));
        } else if (strchr("ouxX", conv)) {
            snprintf(piece, sizeof piece, (spec + conv).c_str(), static_cast<unsigned int>(a.number));
        } else {
            // The floating conversions print the number as a double: "%.1f" given 3 prints "3.0".
            snprintf(piece, sizeof piece, (spec + conv).c_str(), static_cast<double>(a.number));
        }
        out += piece;
    }
    if (out.size() > kLineSize - 1) out.resize(kLineSize - 1);
    return out;
}

std::string tableText(const char* key, std::initializer_list<Arg> args = {})
{
    engine::CCString* s = TemplateData::Instance()->GetString(key);
    // A missing key formats an empty text and so gives an empty line.
    return formatText(s ? s->getCString() : "", args);
}

} // namespace

std::string FightTableText(const char* key, std::initializer_list<FightTextArg> args)
{
    return tableText(key, args);
}

namespace {

std::string colourMarkup(const char* colour, const std::string& text)
{
    // Colour "ff8800" with the text "X" gives "<c=ff8800>X</>".
    return formatText("<c=%s>%s</>", {colour, text});
}

const char* itemName(uint32_t templateId)
{
    const ItemDataStruct* item = TemplateData::Instance()->GetItemData(templateId);
    // Null when the template id has no item row; callers skip such items.
    return item ? item->name.text() : nullptr;
}

// The round label counts down from the fight's round limit; a round past
// the limit shows 0 rather than a wrapped number.
uint32_t roundsLeft(uint32_t limit, uint32_t round)
{
    // With a limit of 30, round 4 leaves 26 and round 31 gives 0.
    return limit > round ? limit - round : 0;
}

// A gain has no upper bound but the counter's own: it stops there instead of
// wrapping round to a few points.
uint32_t gain(uint32_t have, uint32_t add)
{
    // 4294967290 plus 10 gives 4294967295, not 4.
    return have > UINT32_MAX - add ? UINT32_MAX : have + add;
}

// Indexed by the drop word's colour minus 1, so colours 1 to 6 have an entry.
const char* const kDropColours[] = {"888888", "88ff88", "8888ff", "ff88ff", "ff8800", "ff0000"};

// Indexed by view type, with one wait text for each kind of fight.
const char* const kWaitKeys[] = {"BAT_WAIT_FIND", "BAT_BATFIELD_FIND", "BAT_ELITE_WAIT"};

// One registered view per view type, null when none is registered. The slots change only through
// AttachFightView, DetachFightView and the view destructor.
FightView* g_views[FightPump::kViewTypes] = {};

} // namespace

// ---- Fighters ---------------------------------------------------------------------------

void FightDatStruct::FightObjData::RunBuff() const
{
    // A buff with 0 rounds is dropped at once; any other loses a round and goes when it reaches 0.
    // A 2-round buff survives one call and is dropped by the next.
    for (auto it = buffs.begin(); it != buffs.end();) {
        if (it->rounds == 0 || --it->rounds == 0)
            it = buffs.erase(it);
        else
            ++it;
    }
}

bool FightDatStruct::FightObjData::GetBuffStr(std::string& out) const
{
    // Each buff with a config adds its name, its rounds and a space, and the last character then
    // becomes ']': two buffs give "[A3 B1]". Buffs without a config are left out.
    out += "[";
    bool any = false;
    for (const FightBuff& b : buffs) {
        const SBuffCfg* cfg = SkillAndBuffManager::GetBuffCfg(b.buffId);
        if (!cfg) continue;
        out += formatText("%s%u", {cfg->name, b.rounds});
        out += " ";
        any = true;
    }
    out.back() = ']';
    return any;
}

// ---- The model ----------------------------------------------------------------------------

void FightDatStruct::Reset()
{
    // Fighters and log lines are kept; only the loaded fight is dropped.
    curMsg = nullptr;
    // An unloaded fight has no result to count down from.
    m_countingDown = false;
}

void FightDatStruct::SetMagData(const S2C_SyncFightData& msg)
{
    // The message is copied, so curMsg points at the model's own copy, which stays valid after the
    // caller's message is gone.
    fightMsg = msg;
    curMsg = &fightMsg;
    frameIndex = 0;
    waitSeconds = 0;
    m_countingDown = false;
    // Steps of a fight that was replaced half-way belong to that fight.
    pendingSteps.clear();
}

const FightDatStruct::FightObjData* FightDatStruct::GetFod(uint32_t objId) const
{
    auto it = fighters.find(objId);
    return it == fighters.end() ? nullptr : &it->second;
}

FightDatStruct::FightObjData* FightDatStruct::GetFod(uint32_t objId)
{
    auto it = fighters.find(objId);
    return it == fighters.end() ? nullptr : &it->second;
}

std::string FightDatStruct::GetBattleInfo() const
{
    std::string text;
    // The result has one line per log entry, each ended by a newline.
    for (const std::string& line : battleLog) {
        text += line;
        text += "\n";
    }
    return text;
}

void FightDatStruct::appendLog(const std::string& line)
{
    // The log's length is bounded separately, by trimLog after each step.
    battleLog.push_back(line);
}

void FightDatStruct::trimLog()
{
    while (battleLog.size() > kMaxLogLines) battleLog.pop_front();
}

void FightDatStruct::FightBegin()
{
    // The previous fight's fighters go even when this fight cannot begin.
    fighters.clear();
    // Without own fighters, neither the begin line is logged nor the view told.
    if (!curMsg || curMsg->ownSide.empty()) return;
    appendLog(tableText("ST_BATTLE_BEGIN"));

    // Each fighter starts at full HP and MP, taken from the message. A repeated objId overwrites
    // the earlier fighter.
    auto add = [this](const SFightObjData& o, bool own, const char* colour) {
        FightObjData f;
        f.name = o.name;
        f.look = o.lookId;
        f.findArg = o.level;
        f.maxHp = o.hp;
        f.maxMp = o.mp;
        f.objId = o.objId;
        f.hp = o.hp;
        f.mp = o.mp;
        f.ownSide = own;
        f.displayName = colourMarkup(colour, o.name);
        fighters[o.objId] = std::move(f);
    };
    const auto& own = curMsg->ownSide;
    const auto& enemy = curMsg->enemySide;
    switch (viewType) {
    // Type 0: the player, plus a second own fighter only when there are exactly two, against up to
    // three enemies, each announced in the log.
    case 0:
        add(own[0], true, "ff8800");
        if (own.size() == 2) add(own[1], true, "888800");
        for (size_t i = 0; i < enemy.size() && i < 3; ++i) {
            add(enemy[i], false, "8888ff");
            appendLog(tableText("ST_FIND_TARGET", {enemy[i].name, enemy[i].level, enemy[i].hp}));
        }
        break;
    // Type 1: up to three fighters on each side.
    case 1:
        for (size_t i = 0; i < own.size() && i < 3; ++i) add(own[i], true, "ff8800");
        for (size_t i = 0; i < enemy.size() && i < 3; ++i) add(enemy[i], false, "8888ff");
        break;
    // Type 2: up to six own fighters against the first enemy.
    case 2:
        for (size_t i = 0; i < own.size() && i < 6; ++i) add(own[i], true, "ff8800");
        if (!enemy.empty()) add(enemy[0], false, "8888ff");
        break;
    // Other view types get no fighters. FightBattleBegin finds no view for them.
    default:
        break;
    }
    FightBattleBegin(this, viewType);
}

void FightDatStruct::ShowMsg()
{
    // With no fight loaded, a call only ticks the wait countdown, and only once a result has been
    // shown.
    if (!curMsg) {
        if (m_countingDown) UpdateFightInnerFrame(nullptr);
        return;
    }
    // The call after the last step writes the result, unloads the fight and starts the countdown.
    if (frameIndex >= curMsg->frames.size() && pendingSteps.empty()) {
        UpdateFightInnerFrame(nullptr);
        curMsg = nullptr;
        m_countingDown = true;
        return;
    }
    // A new frame is expanded only when all the steps of the previous one have played.
    if (pendingSteps.empty()) {
        ++frameIndex;
        UpdateFightFrame(&curMsg->frames[frameIndex - 1]);
    }
    // A frame that yields no steps still uses up this call.
    if (pendingSteps.empty()) return;

    InnerFrameData step = std::move(pendingSteps.front());
    pendingSteps.pop_front();
    UpdateFightInnerFrame(&step);
    // Lead-in steps (class 0) play one per call, and the first action or after-effect step brings
    // the rest of the frame with it. A frame with two lead-ins, an attack and a buff takes three
    // calls: lead-in, lead-in, then attack and buff.
    if (step.stepClass == 1 || step.stepClass == 2) {
        while (!pendingSteps.empty()) {
            InnerFrameData rest = std::move(pendingSteps.front());
            pendingSteps.pop_front();
            UpdateFightInnerFrame(&rest);
        }
    }
}

void FightDatStruct::UpdateFightFrame(const SFightFrameData* frame)
{
    if (!frame) return;
    const SFightFrameData& f = *frame;
    // The round limit comes from the loaded message, or from the stored copy once nothing is
    // loaded.
    const uint32_t limit = curMsg ? curMsg->turnBase : fightMsg.turnBase;

    // Steps are built in scratchSteps and swapped into pendingSteps at the end. ShowMsg calls this
    // only when pendingSteps is empty.
    scratchSteps.clear();
    InnerFrameData tmpl;
    tmpl.actorId = f.actorId;
    // Every step starts with this round label. Steps that carry a log line get theirs replaced
    // further down.
    tmpl.roundText = tableText("FIGHT_ROUNT", {roundsLeft(limit, f.turn)});

    auto found = fighters.find(f.actorId);
    // An unknown actor gets a blank entry, so the steps and the buff ageing below have a fighter
    // to work on.
    if (found == fighters.end()) {
        FightObjData empty;
        empty.objId = f.actorId;
        found = fighters.emplace(f.actorId, std::move(empty)).first;
    }
    FightObjData& actor = found->second;
    // A step of this frame: the template with its target, kind and amount.
    auto makeStep = [&tmpl](uint32_t targetId, uint32_t stepClass, uint32_t stepSub, int32_t effect, uint32_t value) {
        InnerFrameData s = tmpl;
        s.targetId = targetId;
        s.stepClass = stepClass;
        s.stepSub = stepSub;
        s.effect = effect;
        s.value = value;
        return s;
    };
    auto nameOf = [this](uint32_t id) -> std::string {
        const FightObjData* o = GetFod(id);
        return o ? o->displayName : std::string();
    };

    // Lead-ins. The caster's own MP cost for a skill carries the skill, so
    // the view can fly its name to the targets' portraits.
    for (const SHpMpData& e : f.hpMpData) {
        InnerFrameData s = makeStep(e.objId, 0, 0, static_cast<int32_t>(e.changeType), e.value);
        // The points are in the space of the actor panel's parent. They cover at most three
        // targets and skip any without a panel or icon. There are none when the actor's panel has
        // no parent.
        if (e.objId == f.actorId && f.skillId != 0 && e.changeType == HPMP_RESULT_TYPE_HRT_DECMP) {
            s.extra = f.skillId;
            engine::gui::Widget* actorPanel = actor.panel.get();
            engine::CCNode* space = actorPanel ? actorPanel->getParent() : nullptr;
            size_t filled = 0;
            for (const SAttackData& a : f.attacks) {
                if (!space || filled == 3) break;
                const FightObjData* target = GetFod(a.targetId);
                engine::gui::Widget* panel = target ? target->panel.get() : nullptr;
                if (!panel) continue;
                auto* icon =
                    dynamic_cast<engine::gui::ImageView*>(engine::gui::UIHelper::seekWidgetByName(panel, "img_icon"));
                if (!icon) continue;
                s.points[filled++] = space->convertToNodeSpace(icon->convertToWorldSpace(engine::CCPoint(0, 0)));
            }
        }
        scratchSteps.push_back(std::move(s));
    }

    // The action.
    switch (f.frameType) {
    case FRAME_RESULT_TYPE_FRT_ATTACK:
        // An attack frame with a skill target adds no attack steps, but its lead-ins, buffs and
        // late changes still apply.
        if (f.skillTargetId != 0) break;
        for (const SAttackData& a : f.attacks) {
            std::string skill;
            if (const SSkillCfg* cfg = f.skillId ? SkillAndBuffManager::GetSkillCfg(f.skillId) : nullptr)
                skill = cfg->name;
            else
                skill = tableText("BAT_NORMALSKILL_NAME");
            const std::string& me = actor.displayName;
            const std::string them = nameOf(a.targetId);
            const bool self = a.targetId == f.actorId;
            // Action steps are class 1. The effect codes match UpdateFightInnerFrame: 0 adds HP, 1
            // adds MP, 2 removes HP, 3 removes MP, and -1 changes nothing. extra carries the
            // attack's result type.
            InnerFrameData s = makeStep(a.targetId, 1, 0, 0, a.value);
            s.extra = a.resultType;
            switch (a.resultType) {
            case ATTACK_RESULT_TYPE_ART_HIT:
                s.effect = 2;
                s.text = tableText("BAT_NORMAL_ATT", {me, skill, them, a.value});
                break;
            case ATTACK_RESULT_TYPE_ART_MISS:
                s.effect = -1;
                s.text = tableText("BAT_NORMAL_MISS", {me, skill, them});
                break;
            case ATTACK_RESULT_TYPE_ART_CRIT:
                s.effect = 2;
                s.text = tableText("BAT_CRIT_ATT", {me, skill, them, a.value});
                break;
            case ATTACK_RESULT_TYPE_ART_ADDHP:
                s.effect = 0;
                s.text = self ? tableText("BAT_SELF_ADDHP", {me, skill, a.value})
                              : tableText("BAT_OTHER_ADDHP", {me, skill, them, a.value});
                break;
            case ATTACK_RESULT_TYPE_ART_ADDMP:
                s.effect = 1;
                s.text = self ? tableText("BAT_SELF_ADDMP", {me, skill, a.value})
                              : tableText("BAT_OTHER_ADDMP", {me, skill, them, a.value});
                break;
            case ATTACK_RESULT_TYPE_ART_DECMP:
                s.effect = 3;
                s.text = tableText("BAT_NORMAL_DECMP", {me, skill, them, a.value});
                break;
            case ATTACK_RESULT_TYPE_ART_DECMP_CRIT:
                s.effect = 3;
                s.text = tableText("BAT_NORMAL_DECMP_CRIT", {me, skill, them, a.value});
                break;
            default:
                // A result the server does not send: no change, noted once
                // per step so a broken fight can be traced.
                engine::CCLog("fight replay: attack result %u of fighter %u is unknown; the attack is skipped",
                              a.resultType, f.actorId);
                continue;
            }
            scratchSteps.push_back(std::move(s));
        }
        break;
    case FRAME_RESULT_TYPE_FRT_SKIP: {
        // stepSub 2 changes nothing on the fighter; the step only logs why the actor skipped. A
        // skillId that matches none of the three buffs leaves the step without text.
        InnerFrameData s = makeStep(f.actorId, 1, 2, 0, f.skillId);
        if (f.skillId == FIGHT_BUFF_TYPE_FBT_FROZEN)
            s.text = tableText("BAT_SKILL_FROZEN", {actor.displayName});
        else if (f.skillId == FIGHT_BUFF_TYPE_FBT_HIDE)
            s.text = tableText("BAT_SKILL_HIDE", {actor.displayName});
        else if (f.skillId == FIGHT_BUFF_TYPE_FBT_VERTIGO)
            s.text = tableText("BAT_SKILL_VERTIGO", {actor.displayName});
        scratchSteps.push_back(std::move(s));
        break;
    }
    case FRAME_RESULT_TYPE_FRT_FIRESTORM:
    case FRAME_RESULT_TYPE_FRT_POISON: {
        // Applied as HP loss (effect 2) to the actor itself. The amount is the frame's skillId
        // value, which is also the number in the text.
        InnerFrameData s = makeStep(f.actorId, 1, 0, 2, f.skillId);
        s.text = tableText(f.frameType == FRAME_RESULT_TYPE_FRT_FIRESTORM ? "BAT_SKILL_FIRESTORM" : "BAT_SKILL_POISON",
                           {actor.displayName, f.skillId});
        scratchSteps.push_back(std::move(s));
        break;
    }
    default:
        break;
    }

    for (const SAddFrameBuff& b : f.buffs) {
        // Buff steps are class 2 with stepSub 1, the buff type in effect and its turns in value.
        // UpdateFightInnerFrame adds them to the target's buffs.
        scratchSteps.push_back(makeStep(b.objId, 2, 1, static_cast<int32_t>(b.buffType), b.buffTurns));
    }
    uint32_t gains = 0;
    for (const SHpMpData& h : f.lateHpMpData) {
        InnerFrameData s = makeStep(h.objId, 2, 0, static_cast<int32_t>(h.changeType), h.value);
        // The heals in this part are numbered 0, 1, 2 and on in extra, in the order they arrive.
        if (h.changeType == HPMP_RESULT_TYPE_HRT_ADDHP) s.extra = gains++;
        scratchSteps.push_back(std::move(s));
    }

    engine::CCLog("round %d", static_cast<int>(f.turn));
    // Steps with a battle-log line carry the limit itself once it is passed.
    std::string lineRoundText;
    for (InnerFrameData& s : scratchSteps) {
        if (s.text.empty()) continue;
        // Logged steps get the round as a prefix, so turn 3 with the text "x" becomes "[3]x".
        s.text = formatText("[%u]%s", {f.turn, s.text});
        if (lineRoundText.empty())
            lineRoundText = tableText("FIGHT_ROUNT", {limit > f.turn ? limit - f.turn : limit});
        s.roundText = lineRoundText;
        engine::CCLog("%s", s.text.c_str());
    }
    // The swap leaves the old, empty pending list in scratchSteps, which is cleared on the next
    // expansion.
    scratchSteps.swap(pendingSteps);

    // Buffs age once per round the fighter acts in.
    if (f.turn != actor.lastRound) {
        // A fighter that acts twice in round 5 ages its buffs only once.
        actor.lastRound = f.turn;
        actor.RunBuff();
        FightBattleUpdateFightObjectBuffDetails(&actor, viewType);
    }
}

void FightDatStruct::UpdateFightInnerFrame(const InnerFrameData* step)
{
    if (step) {
        // The text is logged even when the target is unknown; only the fighter changes need a
        // target.
        if (!step->text.empty()) appendLog(step->text);
        if (FightObjData* target = GetFod(step->targetId)) {
            if (step->stepSub == 1) {
                // The buff keeps the step's target, its type (from effect) and its turns (from
                // value).
                target->buffs.push_back(FightBuff{step->targetId, static_cast<uint32_t>(step->effect), step->value});
            } else if (step->stepSub == 0) {
                switch (step->effect) {
                case 0: target->hp = gain(target->hp, step->value); break;
                case 1: target->mp = gain(target->mp, step->value); break;
                // Losses stop at 0: HP 30 hit for 50 becomes 0.
                case 2: target->hp = step->value >= target->hp ? 0 : target->hp - step->value; break;
                case 3: target->mp = step->value >= target->mp ? 0 : target->mp - step->value; break;
                case -1: break;
                default:
                    // An unknown effect shows a message and returns before the log trim and the
                    // view update.
                    gamedata::showMessage(nullptr, "error in UpdateFightInnerFrame idx = 1", nullptr);
                    return;
                }
            }
        }
    } else if (!curMsg) {
        if (waitSeconds > 0) --waitSeconds;
        // The last wait line is replaced, so the countdown rewrites one line instead of adding one
        // per tick.
        if (!battleLog.empty()) battleLog.pop_back();
        appendWaitLine();
    } else {
        // The result's waitSteps starts the countdown, and the result lines go in before the first
        // wait line.
        waitSeconds = curMsg->fightResult.waitSteps;
        appendResultLines();
        appendWaitLine();
    }
    // The log is trimmed to kMaxLogLines before the view sees it.
    trimLog();
    FightBattleUpdateFightInnerFrame(this, step, viewType);
}

void FightDatStruct::appendWaitLine()
{
    // Guards the index into kWaitKeys.
    if (viewType < 0 || viewType >= FightPump::kViewTypes) return;
    appendLog(tableText(kWaitKeys[viewType], {waitSeconds}));
}

void FightDatStruct::appendResultLines()
{
    const SFightResult& r = curMsg->fightResult;
    switch (viewType) {
    case 0:
        if (r.resultCode == FIGHT_RESULT_TYPE_FFR_ENEMYAWAY) {
            appendLog(tableText("BAT_RESULT_AWAY"));
        } else if (r.resultCode == FIGHT_RESULT_TYPE_FFR_LOSE) {
            appendLog(tableText("BAT_RESULT_LOSE"));
        } else if (r.resultCode == FIGHT_RESULT_TYPE_FRT_WIN) {
            appendLog(tableText("BAT_RESULT_WIN"));
            if (r.exp) appendLog(tableText("BAT_GET_EXP", {r.exp}));
            if (r.money) appendLog(tableText("BAT_GET_MONEY", {r.money}));
            for (uint32_t word : r.dropItems) {
                // A drop word holds the item template in its low 24 bits, the colour in bits 28 to
                // 30 and, in the top bit, whether the item was sold. 0x90000000 | 1234 is item
                // 1234 in colour 1, sold.
                const char* name = itemName(word & 0xFFFFFFu);
                if (!name) continue;
                const uint32_t colour = (word >> 28) & 7u;
                // Colour 0 logs the item as a plain gain of one.
                if (colour == 0) {
                    appendLog(tableText("BAT_GET_ITEM", {name, 1u}));
                    continue;
                }
                std::string shown;
                // Colours 1 to 6 pick kDropColours[colour - 1]. Colour 7 is logged and shown
                // plain.
                if (colour <= sizeof kDropColours / sizeof kDropColours[0]) {
                    shown = colourMarkup(kDropColours[colour - 1], name);
                } else {
                    engine::CCLog("fight result: drop colour %u of item %u has no colour; the item is shown plain",
                                  colour, word & 0xFFFFFFu);
                    shown = name;
                }
                appendLog(tableText((word & 0x80000000u) ? "BAT_GET_EQUIP_BUT_SOLD" : "BAT_GET_EQUIP", {shown}));
            }
            // Only the first boss award is shown.
            if (!r.bossAwards.empty()) {
                if (const char* name = itemName(r.bossAwards[0].itemTemplateId))
                    appendLog(tableText("BAT_GET_ITEM", {name, r.bossAwards[0].count}));
            }
            for (uint32_t box : r.boxItems) {
                if (const char* name = itemName(box)) appendLog(tableText("BAT_FINDBOX_OPEN", {name}));
            }
        }
        break;
    case 1:
        // Type 1: codes 101 and 100 pick their own texts, and any other code picks the third.
        appendLog(tableText(r.resultCode == 101   ? "BAT_BATFIELD_HDWIN"
                            : r.resultCode == 100 ? "BAT_BATFIELD_UNWIN"
                                                  : "BAT_BATFIELD_HDUN"));
        break;
    case 2:
        // Type 2: codes 203, 201 and 200 pick their texts, and any other code picks
        // BAT_ELITE_PASS.
        appendLog(tableText(r.resultCode == 203   ? "BAT_ELITE_NOROUND"
                            : r.resultCode == 201 ? "BAT_ELITE_FAIL"
                            : r.resultCode == 200 ? "BAT_ELITE_WIN"
                                                  : "BAT_ELITE_PASS"));
        break;
    default:
        break;
    }
}

// ---- Views ---------------------------------------------------------------------------------

FightView::~FightView()
{
    // A view destroyed while attached leaves no dangling pointer in any slot.
    for (FightView*& v : g_views)
        if (v == this) v = nullptr;
}

void AttachFightView(int viewType, FightView* view)
{
    if (viewType < 0 || viewType >= FightPump::kViewTypes) {
        engine::CCLog("fight view of unknown type %d not attached (types are 0 to 2)", viewType);
        return;
    }
    // A new view replaces whatever view was registered before for that type.
    g_views[viewType] = view;
}

void DetachFightView(int viewType, FightView* view)
{
    if (viewType < 0 || viewType >= FightPump::kViewTypes) return;
    // Only the registered view clears the slot, so an old view leaving cannot detach its
    // replacement.
    if (g_views[viewType] == view) g_views[viewType] = nullptr;
}

FightView* GetFightView(int viewType)
{
    return viewType >= 0 && viewType < FightPump::kViewTypes ? g_views[viewType] : nullptr;
}

void FightBattleBegin(FightDatStruct* fight, int viewType)
{
    // This forwarder and the two below do nothing when no view is registered for the type.
    if (FightView* v = GetFightView(viewType)) v->FightBegin(fight);
}

void FightBattleUpdateFightInnerFrame(const FightDatStruct* fight, const FightDatStruct::InnerFrameData* step,
                                      int viewType)
{
    if (FightView* v = GetFightView(viewType)) v->UpdateFightInnerFrame(fight, step);
}

void FightBattleUpdateFightObjectBuffDetails(const FightDatStruct::FightObjData* fighter, int viewType)
{
    if (FightView* v = GetFightView(viewType)) v->UpdateFightObjectBuffDetails(fighter);
}

// ---- The pump ---------------------------------------------------------------------------------

FightPump::FightPump()
{
    // Each model gets its view type at construction, matching its index.
    for (int t = 0; t < kViewTypes; ++t) m_fights[t].reset(new FightDatStruct(t));
}

int FightPump::ViewTypeOf(uint32_t resultCode)
{
    const int32_t code = static_cast<int32_t>(resultCode);
    // Up to 99 gives 0, 100 to 199 gives 1 and 200 to 299 gives 2: 150 gives 1, and 300 gives -1.
    if (code <= 99) return 0;
    if (code <= 199) return 1;
    if (code <= 299) return 2;
    return -1;
}

bool FightPump::Enqueue(const S2C_SyncFightData& msg)
{
    const int type = ViewTypeOf(msg.fightResult.resultCode);
    // A fight of unknown kind is refused, and the false return tells the caller.
    if (type < 0) return false;
    // Fights of one kind wait in order, and ShowFightMsg loads them one at a time.
    m_queues[type].push_back(msg);
    return true;
}

bool FightPump::LoadUnderWay(const S2C_SyncInitFightData& msg)
{
    const int type = ViewTypeOf(msg.fightResult.resultCode);
    if (type < 0) return false;
    // The init message carries the same parts. It becomes a fight of its own kind, loaded at once
    // without the queue and replacing that model's current fight.
    S2C_SyncFightData fight;
    fight.ownSide = msg.ownSide;
    fight.enemySide = msg.enemySide;
    fight.frames = msg.frames;
    fight.fightResult = msg.fightResult;
    fight.turnBase = msg.turnBase;
    FightDatStruct& model = *m_fights[type];
    model.SetMagData(fight);
    model.FightBegin();
    // The fight's own steps are bounded by the message; each ShowMsg plays one.
    uint32_t left = msg.playedFrames;
    for (; left > 0 && model.loaded(); --left) model.ShowMsg();
    // Past the fight's end a step only ticks the countdown down by one: the
    // rest of the count is one jump and one tick, however large it is.
    if (left > 0 && model.countingDown() && model.waitSeconds > 0) {
        // With 60 steps left and a 30 s wait, ticks is 30: the wait drops to 1, ShowMsg takes it
        // to 0, and the 30 leftover steps are logged. With a 90 s wait, ticks is 60: the wait
        // drops to 31, ShowMsg leaves 30, and no steps are left over.
        const uint32_t ticks = std::min(left, model.waitSeconds);
        model.waitSeconds -= ticks - 1;
        model.ShowMsg();
        left -= ticks;
    }
    if (left > 0)
        engine::CCLog("fight under way: %u played steps are past the fight's end and its countdown; the fight is "
                      "shown as over",
                      left);
    return true;
}

void FightPump::ShowFightMsg()
{
    for (int t = 0; t < kViewTypes; ++t) {
        FightDatStruct& model = *m_fights[t];
        // A loaded fight plays a step, and an unloaded model with nothing queued ticks its
        // countdown. Otherwise the next queued fight loads, which takes the whole call, and a
        // countdown in progress gives way to it.
        if (model.loaded() || m_queues[t].empty()) {
            model.ShowMsg();
        } else {
            model.SetMagData(m_queues[t].front());
            m_queues[t].pop_front();
            model.FightBegin();
        }
    }
}

bool FightPump::SecondTick(float dt)
{
    m_tickAccum += dt;
    // At most one second is reported per call and the rest is carried. Calls of 0.6 s return
    // false, then true with 0.2 s left over.
    if (m_tickAccum > 1.0f) {
        m_tickAccum -= 1.0f;
        return true;
    }
    return false;
}

unsigned int FightPump::FastTicks(float dt, bool displayStats)
{
    m_fastAccum += dt;
    unsigned int ticks = 0;
    // Time keeps accumulating while stats are hidden. The next call with displayStats true returns
    // every whole tenth at once: 0.35 s gives 3 ticks.
    if (displayStats) {
        while (m_fastAccum > 0.1f) {
            m_fastAccum -= 0.1f;
            ++ticks;
        }
    }
    return ticks;
}
