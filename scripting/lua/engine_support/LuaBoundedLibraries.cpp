/*
 * Replaces string.find, match, gmatch, gsub and rep, and table.concat and sort, with versions that
 * charge their work to LuaScriptLimits::chargeSteps. It also wraps the existing table.insert and
 * table.remove so they charge for the elements they shift. The pattern matcher keeps its position,
 * open captures and recursion depth in a MatchState. Each start position resets level and depth,
 * and match counts every nested call against kMaxPatternDepth. open only replaces fields of
 * library tables that already exist, so it has to run after those libraries are opened.
 */
#include "scripting/lua/engine_support/LuaBoundedLibraries.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "scripting/lua/engine_support/LuaScriptLimits.h"
#include "scripting/lua/tolua/tolua_ext.h"

// Script errors unwind with longjmp: nothing in this file that is alive
// while an error may be raised has a destructor.

namespace engine {

namespace {

const char kEscape = '%';
// When find's pattern contains none of these bytes, it takes the plain substring search.
const char kSpecials[] = "^$*+?.([%-";
// Capture length markers: kUnfinished while a '(' still waits for its ')', and kPosition for an
// empty "()" capture, which yields the 1-based position instead of text.
const ptrdiff_t kUnfinished = -1;
const ptrdiff_t kPosition = -2;

struct Capture {
    const char* init;
    ptrdiff_t length;
};

// level counts the captures opened so far; depth is the current nesting of match calls, checked
// against kMaxPatternDepth.
struct MatchState {
    const char* subject;
    const char* subjectEnd;
    lua_State* L;
    int level;
    int depth;
    Capture capture[LUA_MAXCAPTURES];
};

void charge(MatchState* ms, size_t steps)
{
    LuaScriptLimits::chargeSteps(ms->L, static_cast<unsigned long>(steps));
}

unsigned char uc(char c)
{
    return static_cast<unsigned char>(c);
}

// Turns a back-reference digit into a capture index ('1' becomes 0). It is an error if that
// capture was never opened or is still open, as with "(a%1)".
int checkCapture(MatchState* ms, int l)
{
    l -= '1';
    if (l < 0 || l >= ms->level || ms->capture[l].length == kUnfinished)
        return luaL_error(ms->L, "invalid capture index");
    return l;
}

// The innermost open capture is the highest level still unfinished. A ')' with no open capture
// raises an error.
int captureToClose(MatchState* ms)
{
    int level = ms->level;
    for (level--; level >= 0; level--) {
        if (ms->capture[level].length == kUnfinished)
            return level;
    }
    return luaL_error(ms->L, "invalid pattern capture");
}

// Returns the pointer just past one single-character class: two bytes for "%a", one past ']' for a
// set, and one byte otherwise. Because of the do-while, the first byte after '[' or "[^" is taken
// literally even when it is ']', so "[]]" matches ']'.
const char* classEnd(MatchState* ms, const char* p)
{
    switch (*p++) {
    case kEscape:
        if (*p == '\0')
            luaL_error(ms->L, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^')
            p++;
        do {
            if (*p == '\0')
                luaL_error(ms->L, "malformed pattern (missing ']')");
            if (*(p++) == kEscape && *p != '\0')
                p++;
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

// An upper-case class letter negates the class, so %D matches any non-digit. Any other byte after
// '%' matches itself, so "%." matches a dot.
bool matchClass(int c, int cl)
{
    bool res;
    switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = (c == 0); break;
    default: return cl == c;
    }
    return std::isupper(cl) ? !res : res;
}

// p points at '[', ec at the closing ']'.
bool matchBracketClass(int c, const char* p, const char* ec)
{
    bool found = true;
    if (*(p + 1) == '^') {
        found = false;
        p++;
    }
    // A range needs a byte after the '-' before the ']'. In "[a-]" the '-' is literal, while in
    // "[a-z]" the byte 'm' is found.
    while (++p < ec) {
        if (*p == kEscape) {
            p++;
            if (matchClass(c, uc(*p)))
                return found;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            p += 2;
            if (uc(*(p - 2)) <= c && c <= uc(*p))
                return found;
        } else if (uc(*p) == c) {
            return found;
        }
    }
    return !found;
}

bool singleMatch(int c, const char* p, const char* ep)
{
    switch (*p) {
    case '.': return true;
    case kEscape: return matchClass(c, uc(*(p + 1)));
    // ep is one past the class, so ep - 1 is the set's closing ']'.
    case '[': return matchBracketClass(c, p, ep - 1);
    default: return uc(*p) == c;
    }
}

const char* match(MatchState* ms, const char* s, const char* p);

// Matches "%bxy": it counts nesting from an opening x to its balancing y. Every byte it scans is
// charged, whether or not the balance closes. For "%b()" on "(a(b))c" it returns the pointer to
// 'c'.
const char* matchBalance(MatchState* ms, const char* s, const char* p)
{
    if (*p == '\0' || *(p + 1) == '\0')
        luaL_error(ms->L, "unbalanced pattern");
    if (*s != *p)
        return nullptr;
    const char open = *p;
    const char close = *(p + 1);
    const char* start = s;
    int depth = 1;
    while (++s < ms->subjectEnd) {
        if (*s == close) {
            if (--depth == 0) {
                charge(ms, static_cast<size_t>(s - start));
                return s + 1;
            }
        } else if (*s == open) {
            depth++;
        }
    }
    charge(ms, static_cast<size_t>(s - start));
    return nullptr;
}

// A greedy repetition first measures and charges the longest run of the class. It then backs off
// one byte at a time, trying the rest of the pattern (ep + 1 skips the quantifier).
const char* maxExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    ptrdiff_t i = 0;
    while (s + i < ms->subjectEnd && singleMatch(uc(*(s + i)), p, ep))
        i++;
    charge(ms, static_cast<size_t>(i));
    while (i >= 0) {
        const char* res = match(ms, s + i, ep + 1);
        if (res)
            return res;
        i--;
    }
    return nullptr;
}

// The lazy '-' tries the rest of the pattern first and consumes one more matching byte only after
// that fails. Every attempt is charged by matchBody's loop.
const char* minExpand(MatchState* ms, const char* s, const char* p, const char* ep)
{
    for (;;) {
        const char* res = match(ms, s, ep + 1);
        if (res)
            return res;
        if (s < ms->subjectEnd && singleMatch(uc(*s), p, ep))
            s++;
        else
            return nullptr;
    }
}

// If the rest fails, level is lowered again, so the slot is free for the next alternative the
// caller tries.
const char* startCapture(MatchState* ms, const char* s, const char* p, ptrdiff_t what)
{
    if (ms->level >= LUA_MAXCAPTURES)
        luaL_error(ms->L, "too many captures");
    ms->capture[ms->level].init = s;
    ms->capture[ms->level].length = what;
    ms->level++;
    const char* res = match(ms, s, p);
    if (!res)
        ms->level--;
    return res;
}

// Closes the innermost open capture at s. On failure it is marked unfinished again, so
// backtracking can close it at another point.
const char* endCapture(MatchState* ms, const char* s, const char* p)
{
    const int l = captureToClose(ms);
    ms->capture[l].length = s - ms->capture[l].init;
    const char* res = match(ms, s, p);
    if (!res)
        ms->capture[l].length = kUnfinished;
    return res;
}

// The back-reference's length is charged before comparing, because memcmp reads up to that many
// bytes.
const char* matchCapture(MatchState* ms, const char* s, int l)
{
    l = checkCapture(ms, l);
    const size_t length = static_cast<size_t>(ms->capture[l].length);
    charge(ms, length);
    if (static_cast<size_t>(ms->subjectEnd - s) >= length && std::memcmp(ms->capture[l].init, s, length) == 0)
        return s + length;
    return nullptr;
}

// Each pattern item costs one step. Single bytes, %b, %f, back-references and a failed '?' advance
// inside this loop. Captures, '*', '+', '-' and a taken '?' recurse through match, which counts
// depth.
const char* matchBody(MatchState* ms, const char* s, const char* p)
{
    for (;;) {
        charge(ms, 1);
        switch (*p) {
        case '(':
            if (*(p + 1) == ')')
                return startCapture(ms, s, p + 2, kPosition);
            return startCapture(ms, s, p + 1, kUnfinished);
        case ')':
            return endCapture(ms, s, p + 1);
        case kEscape:
            if (*(p + 1) == 'b') {
                s = matchBalance(ms, s, p + 2);
                if (!s)
                    return nullptr;
                p += 4;
                continue;
            }
            // The frontier %f[set] matches the empty string where the previous byte is outside the
            // set and the current byte is inside it. Before the subject's start, the previous byte
            // counts as '\0'. For example, %f[%w] matches before 'a' in " a".
            if (*(p + 1) == 'f') {
                p += 2;
                if (*p != '[')
                    luaL_error(ms->L, "missing '[' after '%%f' in pattern");
                const char* ep = classEnd(ms, p);
                const char previous = (s == ms->subject) ? '\0' : *(s - 1);
                if (matchBracketClass(uc(previous), p, ep - 1) || !matchBracketClass(uc(*s), p, ep - 1))
                    return nullptr;
                p = ep;
                continue;
            }
            if (std::isdigit(uc(*(p + 1)))) {
                s = matchCapture(ms, s, uc(*(p + 1)));
                if (!s)
                    return nullptr;
                p += 2;
                continue;
            }
            break;
        case '\0':
            return s;
        // '$' anchors only as the pattern's last byte; anywhere else it is a literal.
        case '$':
            if (*(p + 1) == '\0')
                return (s == ms->subjectEnd) ? s : nullptr;
            break;
        default:
            break;
        }
        const char* ep = classEnd(ms, p);
        // At the end of the subject nothing matches, but '?', '*' and '-' can still succeed with
        // zero repeats.
        const bool m = s < ms->subjectEnd && singleMatch(uc(*s), p, ep);
        switch (*ep) {
        case '?': {
            if (m) {
                const char* res = match(ms, s + 1, ep + 1);
                if (res)
                    return res;
            }
            p = ep + 1;
            continue;
        }
        case '*':
            return maxExpand(ms, s, p, ep);
        case '+':
            return m ? maxExpand(ms, s + 1, p, ep) : nullptr;
        case '-':
            return minExpand(ms, s, p, ep);
        default:
            if (!m)
                return nullptr;
            s++;
            p = ep;
            continue;
        }
    }
}

// The depth check bounds recursion on the C stack. After an error, depth is not decremented here;
// callers reset it before each new start.
const char* match(MatchState* ms, const char* s, const char* p)
{
    if (++ms->depth > LuaBoundedLibraries::kMaxPatternDepth)
        luaL_error(ms->L, "pattern too complex");
    const char* res = matchBody(ms, s, p);
    ms->depth--;
    return res;
}

// Index 0 with no captures pushes the whole match s..e. A position capture "()" at the start of
// "abc" pushes 1.
void pushOneCapture(MatchState* ms, int i, const char* s, const char* e)
{
    if (i >= ms->level) {
        if (i == 0)
            lua_pushlstring(ms->L, s, static_cast<size_t>(e - s));
        else
            luaL_error(ms->L, "invalid capture index");
        return;
    }
    const ptrdiff_t l = ms->capture[i].length;
    if (l == kUnfinished)
        luaL_error(ms->L, "unfinished capture");
    if (l == kPosition)
        lua_pushinteger(ms->L, ms->capture[i].init - ms->subject + 1);
    else
        lua_pushlstring(ms->L, ms->capture[i].init, static_cast<size_t>(l));
}

int pushCaptures(MatchState* ms, const char* s, const char* e)
{
    // With no captures, the whole match counts as one value, unless s is null, as find passes,
    // where only explicit captures are returned.
    const int levels = (ms->level == 0 && s) ? 1 : ms->level;
    luaL_checkstack(ms->L, levels, "too many captures");
    for (int i = 0; i < levels; i++)
        pushOneCapture(ms, i, s, e);
    return levels;
}

void initState(MatchState* ms, lua_State* L, const char* s, size_t length)
{
    ms->L = L;
    ms->subject = s;
    ms->subjectEnd = s + length;
    ms->level = 0;
    ms->depth = 0;
}

// Negative positions count from the end: -1 with length 5 gives 5, and -10 clamps to 0.
ptrdiff_t relativePosition(ptrdiff_t pos, size_t length)
{
    if (pos < 0)
        pos += static_cast<ptrdiff_t>(length) + 1;
    return pos >= 0 ? pos : 0;
}

// The first place of the piece in the text, each place compared counted.
const char* findPlain(lua_State* L, const char* text, size_t length, const char* piece, size_t pieceLength)
{
    if (pieceLength == 0)
        return text;
    if (pieceLength > length)
        return nullptr;
    const char* last = text + (length - pieceLength);
    // Each candidate place costs one step plus one per 64 bytes of the piece (a 100-byte piece
    // costs 2). memchr skips to places whose first byte matches, and only those are charged.
    const unsigned long perPlace = 1 + static_cast<unsigned long>(pieceLength / 64);
    for (const char* at = text; at <= last; ++at) {
        at = static_cast<const char*>(std::memchr(at, piece[0], static_cast<size_t>(last - at) + 1));
        if (!at)
            return nullptr;
        LuaScriptLimits::chargeSteps(L, perPlace);
        if (std::memcmp(at + 1, piece + 1, pieceLength - 1) == 0)
            return at;
    }
    return nullptr;
}

int findOrMatch(lua_State* L, bool find)
{
    size_t length = 0;
    size_t patternLength = 0;
    const char* s = luaL_checklstring(L, 1, &length);
    const char* p = luaL_checklstring(L, 2, &patternLength);
    // The 1-based init becomes a 0-based offset clamped to the subject: init 0 or -100 gives 0,
    // and init 99 on 5 bytes gives 5.
    ptrdiff_t init = relativePosition(luaL_optinteger(L, 3, 1), length) - 1;
    if (init < 0)
        init = 0;
    else if (static_cast<size_t>(init) > length)
        init = static_cast<ptrdiff_t>(length);
    // Only find can search plainly, when its fourth argument is true or the pattern has no special
    // bytes; match always uses the matcher.
    if (find && (lua_toboolean(L, 4) || std::strpbrk(p, kSpecials) == nullptr)) {
        const char* at = findPlain(L, s + init, length - static_cast<size_t>(init), p, patternLength);
        if (at) {
            lua_pushinteger(L, at - s + 1);
            lua_pushinteger(L, static_cast<lua_Integer>(at - s + static_cast<ptrdiff_t>(patternLength)));
            return 2;
        }
    } else {
        MatchState ms;
        initState(&ms, L, s, length);
        const bool anchor = (*p == '^');
        if (anchor)
            p++;
        const char* s1 = s + init;
        // Start positions run up to subjectEnd inclusive, so an empty pattern can match at the
        // end. An anchored pattern gets just one try.
        do {
            ms.level = 0;
            ms.depth = 0;
            const char* res = match(&ms, s1, p);
            if (res) {
                if (find) {
                    lua_pushinteger(L, s1 - s + 1);
                    // res - s is the 1-based position of the match's last byte: matching "bc" in
                    // "abc" gives 2 and 3.
                    lua_pushinteger(L, res - s);
                    return pushCaptures(&ms, nullptr, nullptr) + 2;
                }
                return pushCaptures(&ms, s1, res);
            }
        } while (s1++ < ms.subjectEnd && !anchor);
    }
    lua_pushnil(L);
    return 1;
}

int boundedFind(lua_State* L)
{
    return findOrMatch(L, true);
}

int boundedMatch(lua_State* L)
{
    return findOrMatch(L, false);
}

// Upvalues are the subject, the pattern and the 0-based offset for the next search. After an empty
// match the offset moves one byte further, so the same empty match is not returned again. For "a*"
// on "baa" the matches are at 0 (empty), 1 to 3 ("aa") and 3 (empty), and then the iteration ends.
int gmatchStep(lua_State* L)
{
    size_t length = 0;
    const char* s = lua_tolstring(L, lua_upvalueindex(1), &length);
    const char* p = lua_tostring(L, lua_upvalueindex(2));
    MatchState ms;
    initState(&ms, L, s, length);
    for (const char* src = s + static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(3))); src <= ms.subjectEnd;
         src++) {
        ms.level = 0;
        ms.depth = 0;
        const char* e = match(&ms, src, p);
        if (e) {
            lua_Integer next = e - s;
            if (e == src)
                next++;
            lua_pushinteger(L, next);
            lua_replace(L, lua_upvalueindex(3));
            return pushCaptures(&ms, src, e);
        }
    }
    return 0;
}

int boundedGmatch(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    // Truncating to two values makes the closure's upvalues exactly subject, pattern and offset 0.
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, gmatchStep, 3);
    return 1;
}

// In the replacement text, "%0" is the whole match, "%1" to "%9" are captures, and '%' before any
// other byte gives that byte, so "%%" gives "%". A number at argument 3 is read as its string
// form. The text's length is charged on every match.
void addReplacementText(MatchState* ms, luaL_Buffer* b, const char* s, const char* e)
{
    size_t l = 0;
    const char* news = lua_tolstring(ms->L, 3, &l);
    charge(ms, l);
    for (size_t i = 0; i < l; i++) {
        if (news[i] != kEscape) {
            luaL_addchar(b, news[i]);
        } else {
            i++;
            if (!std::isdigit(uc(news[i]))) {
                luaL_addchar(b, news[i]);
            } else if (news[i] == '0') {
                luaL_addlstring(b, s, static_cast<size_t>(e - s));
            } else {
                pushOneCapture(ms, news[i] - '1', s, e);
                luaL_addvalue(b);
            }
        }
    }
}

// A function receives the captures, or the whole match when there are none; a table is indexed by
// the first capture. A false or nil result keeps the matched text as it was, so gsub("x", "x", {})
// returns "x".
void addReplacement(MatchState* ms, luaL_Buffer* b, const char* s, const char* e)
{
    lua_State* L = ms->L;
    switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        addReplacementText(ms, b, s, e);
        return;
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int n = pushCaptures(ms, s, e);
        lua_call(L, n, 1);
        break;
    }
    case LUA_TTABLE:
        pushOneCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        break;
    }
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(b);
}

int boundedGsub(lua_State* L)
{
    size_t length = 0;
    const char* src = luaL_checklstring(L, 1, &length);
    const char* p = luaL_checkstring(L, 2);
    const int replacementType = lua_type(L, 3);
    // The default limit of length + 1 allows a match at every position, including the end.
    const int maxReplacements = luaL_optint(L, 4, static_cast<int>(length + 1));
    luaL_argcheck(L,
                  replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                      replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                  3, "string/function/table expected");
    const bool anchor = (*p == '^');
    if (anchor)
        p++;
    MatchState ms;
    initState(&ms, L, src, length);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    int n = 0;
    while (n < maxReplacements) {
        ms.level = 0;
        ms.depth = 0;
        const char* e = match(&ms, src, p);
        if (e) {
            n++;
            addReplacement(&ms, &b, src, e);
        }
        // After an empty match or no match, one subject byte is copied and skipped so the loop
        // always advances; at the end of the subject it stops.
        if (e && e > src)
            src = e;
        else if (src < ms.subjectEnd)
            luaL_addchar(&b, *src++);
        else
            break;
        if (anchor)
            break;
    }
    // Whatever the loop did not reach, because of the limit or an anchor, is copied unchanged.
    luaL_addlstring(&b, src, static_cast<size_t>(ms.subjectEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

// string.rep(s, n): the result's size is checked before it is built, which
// is done by doubling in a block of script memory.
int boundedRep(lua_State* L)
{
    size_t length = 0;
    const char* s = luaL_checklstring(L, 1, &length);
    const lua_Number count = luaL_checknumber(L, 2);
    // An empty string, a count below 1 or a NaN count gives the empty string.
    if (length == 0 || !(count >= 1)) {
        lua_pushliteral(L, "");
        return 1;
    }
    LuaScriptLimits* limits = LuaScriptLimits::of(L);
    const double cap = limits ? static_cast<double>(limits->memoryCap()) : 1e18;
    // The count is floored: "ab" times 3.7 gives 6 bytes.
    const double total = static_cast<double>(length) * std::floor(count);
    if (total > cap)
        return luaL_error(L, "string.rep: a result of %f bytes is more than the scripts may hold", total);
    const size_t size = static_cast<size_t>(total);
    // The block is a userdata, so script memory accounting sees it, and the collector frees it
    // even if an error unwinds here.
    char* block = static_cast<char*>(lua_newuserdata(L, size));
    std::memcpy(block, s, length);
    size_t filled = length;
    while (filled < size) {
        // Each round copies min(filled, remaining) bytes from the block's front. For "ab" times 3
        // that is 2 bytes, then 2 more, reaching 6. Each round costs 1 step plus one per 256 bytes
        // copied.
        const size_t piece = filled < size - filled ? filled : size - filled;
        std::memcpy(block + filled, block, piece);
        filled += piece;
        LuaScriptLimits::chargeSteps(L, 1 + piece / 256);
    }
    lua_pushlstring(L, block, size);
    return 1;
}

// table.concat(t [, sep [, i [, j]]]), each element counted.
int boundedConcat(lua_State* L)
{
    size_t separatorLength = 0;
    const char* separator = luaL_optlstring(L, 2, "", &separatorLength);
    luaL_checktype(L, 1, LUA_TTABLE);
    int i = luaL_optint(L, 3, 1);
    const int last = luaL_opt(L, luaL_checkint, 4, static_cast<int>(lua_objlen(L, 1)));
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (; i <= last; i++) {
        lua_rawgeti(L, 1, i);
        if (!lua_isstring(L, -1))
            return luaL_error(L, "invalid value (%s) at index %d in table for 'concat'", luaL_typename(L, -1), i);
        // Each element costs 1 step plus one per 256 bytes of it and the separator. Numbers pass
        // lua_isstring and are added as their text.
        LuaScriptLimits::chargeSteps(L, 1 + (lua_objlen(L, -1) + separatorLength) / 256);
        luaL_addvalue(&b);
        if (i != last)
            luaL_addlstring(&b, separator, separatorLength);
        if (i == last)
            break; // i + 1 would overflow at the largest int
    }
    luaL_pushresult(&b);
    return 1;
}

// Whether t[i] < t[j] for table.sort: by the script's comparator (at index
// 2) or by the language's order. Each comparison is a step, and a
// comparison of two strings a step more for each 256 bytes it may read.
bool sortLess(lua_State* L, lua_Integer i, lua_Integer j)
{
    // Index 2 is either nil or a function, because boundedSort truncated the stack to two values.
    const bool byFunction = !lua_isnil(L, 2);
    if (byFunction)
        lua_pushvalue(L, 2);
    lua_rawgeti(L, 1, static_cast<int>(i));
    lua_rawgeti(L, 1, static_cast<int>(j));
    unsigned long steps = 1;
    if (lua_type(L, -1) == LUA_TSTRING && lua_type(L, -2) == LUA_TSTRING) {
        const size_t shorter = std::min(lua_objlen(L, -1), lua_objlen(L, -2));
        steps += static_cast<unsigned long>(shorter / 256);
    }
    LuaScriptLimits::chargeSteps(L, steps);
    bool less;
    if (byFunction) {
        lua_call(L, 2, 1);
        less = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    } else {
        less = lua_lessthan(L, -2, -1) != 0;
        lua_pop(L, 2);
    }
    return less;
}

// Pushes t[i] and then t[j], then stores the top (old t[j]) into t[i] and old t[i] into t[j].
void sortSwap(lua_State* L, lua_Integer i, lua_Integer j)
{
    lua_rawgeti(L, 1, static_cast<int>(i));
    lua_rawgeti(L, 1, static_cast<int>(j));
    lua_rawseti(L, 1, static_cast<int>(i));
    lua_rawseti(L, 1, static_cast<int>(j));
}

// Moves t[root] down the heap t[1..last] to its place.
void siftDown(lua_State* L, lua_Integer root, lua_Integer last)
{
    // The children of root are 2·root and 2·root+1. It follows the larger child and stops once
    // root is not less than it, which keeps a max-heap so the result ends up ascending.
    while (2 * root <= last) {
        lua_Integer child = 2 * root;
        if (child < last && sortLess(L, child, child + 1))
            child++;
        if (!sortLess(L, root, child))
            return;
        sortSwap(L, root, child);
        root = child;
    }
}

// table.sort(t [, comp]) as a heap sort: n log n comparisons whatever the
// order of the elements (a quick sort can be driven to n^2 by a table made
// for it), each counted against the budget.
int boundedSort(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    const lua_Integer n = static_cast<lua_Integer>(lua_objlen(L, 1));
    luaL_checkstack(L, 40, "");
    if (!lua_isnoneornil(L, 2))
        luaL_checktype(L, 2, LUA_TFUNCTION);
    // Fixes index 2 as nil when no comparator is given, which sortLess relies on.
    lua_settop(L, 2);
    // The heap is built from n/2 down to 1. Then the maximum is swapped to the end each time: for
    // n = 3 the loop places t[3], then t[2].
    for (lua_Integer start = n / 2; start >= 1; --start)
        siftDown(L, start, n);
    for (lua_Integer last = n; last > 1; --last) {
        sortSwap(L, 1, last);
        siftDown(L, 1, last - 1);
    }
    return 0;
}

// table.insert and table.remove (upvalue 1 the library's own, upvalue 2
// true for insert): the elements they move to make or close a gap count as
// steps, before they are moved.
int chargedShift(lua_State* L)
{
    if (lua_istable(L, 1)) {
        const lua_Integer n = static_cast<lua_Integer>(lua_objlen(L, 1));
        const bool insert = lua_toboolean(L, lua_upvalueindex(2)) != 0;
        lua_Integer from = n + 1;
        // Charges the elements that move: insert at pos moves pos..n, and a plain append (from = n
        // + 1) costs nothing. remove defaults to the last element (1 step), and remove(t, 2) with
        // n = 5 costs 4 steps. Non-table arguments are passed on through tolua_ext_call_upvalue
        // without any charge.
        if (insert && lua_gettop(L) == 3 && lua_isnumber(L, 2))
            from = lua_tointeger(L, 2);
        else if (!insert)
            from = lua_gettop(L) >= 2 && lua_isnumber(L, 2) ? lua_tointeger(L, 2) : n;
        if (from >= 1 && from <= n)
            LuaScriptLimits::chargeSteps(L, static_cast<unsigned long>(n - from + 1));
    }
    return tolua_ext_call_upvalue(L);
}

void chargeShifts(lua_State* L, const char* name, bool insert)
{
    lua_getglobal(L, "table");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, name);
        // Only a C function is wrapped; it becomes upvalue 1 of the charged closure.
        if (lua_iscfunction(L, -1)) {
            lua_pushboolean(L, insert);
            lua_pushcclosure(L, chargedShift, 2);
            lua_setfield(L, -2, name);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

void setLibraryFunction(lua_State* L, const char* library, const char* name, lua_CFunction function)
{
    // A library that is not a table is skipped without any error.
    lua_getglobal(L, library);
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, function);
        lua_setfield(L, -2, name);
    }
    lua_pop(L, 1);
}

} // namespace

// The standard libraries must be opened first. Each call wraps insert and remove again around
// whatever those fields hold at that time.
void LuaBoundedLibraries::open(lua_State* L)
{
    setLibraryFunction(L, "string", "find", boundedFind);
    setLibraryFunction(L, "string", "match", boundedMatch);
    setLibraryFunction(L, "string", "gmatch", boundedGmatch);
    setLibraryFunction(L, "string", "gsub", boundedGsub);
    setLibraryFunction(L, "string", "rep", boundedRep);
    setLibraryFunction(L, "table", "concat", boundedConcat);
    setLibraryFunction(L, "table", "sort", boundedSort);
    chargeShifts(L, "insert", true);
    chargeShifts(L, "remove", false);
    // gfind is the old name of gmatch.
    setLibraryFunction(L, "string", "gfind", boundedGmatch);
}

} // namespace engine
