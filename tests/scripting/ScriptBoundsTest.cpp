// What scripts hand the game's builders and the engine's store is bounded
// where they call in: a frame-name pattern is a pattern with one number,
// never a printf format of the script's choosing; a frame count is bounded
// before the loop; the texts scripts make the engine keep count against the
// scripts' memory cap. Run through the script host as the client starts it.
#include <regex>
#include <string>

#include "engine/base/CCString.h"
#include "scripting/lua/engine_support/LuaScriptLimits.h"
#include "tests/scripting/ScriptHostTestSupport.h"
#include "tests/support/LogCapture.h"

namespace script_bounds_test {

using testsupport::LogCapture;

namespace {

class ScriptBoundsTest : public testsupport::ScriptHostTest {};

// Whether a logged line holds what %p writes: an address.
int addressesIn(const LogCapture& log)
{
    const std::regex address("0x[0-9a-f]{6,}");
    int found = 0;
    for (const std::string& line : log.lines())
        found += std::regex_search(line, address) ? 1 : 0;
    return found;
}

TEST_F(ScriptBoundsTest, AFramePatternIsNeverAFormatOfTheScriptsChoosing)
{
    const char* const notAPattern = "is no frame name with one number";
    struct Case {
        const char* call;
        const char* logged; // exactly once; null: made without a word
        const char* made;   // "nil", or what the call gives
    } cases[] = {
        {"CreateAnimationOnly('%s%s%s%s%s%s', nil, 0.1, 3)", notAPattern, "nil"},
        {"CreateAnimationOnly('%n%n', nil, 0.1, 3)", notAPattern, "nil"},
        {"CreateAnimationOnly('%p.png', nil, 0.1, 3)", notAPattern, "nil"},
        {"CreateAnimationOnly('f%d%d.png', nil, 0.1, 3)", notAPattern, "nil"},
        {"CreateAnimationOnly('f.png', nil, 0.1, 3)", notAPattern, "nil"},
        {"CreateAnimationOnly('f%*d.png', nil, 0.1, 3)", notAPattern, "nil"},
        {"CreateAnimationOnly('f%1$d.png', nil, 0.1, 3)", notAPattern, "nil"},
        {"CreateAnimationOnly('f%99999d.png', nil, 0.1, 3)", notAPattern, "nil"},
        {"CreateAnimationOnly('f%f.png', nil, 0.1, 3)", notAPattern, "nil"},
        {"CreateAnimateOnly('%s%s%s', nil, 0.1, 3)", notAPattern, "nil"},
        {"CreateAnimation('%s%s%s', nil, 0.1, 3)", notAPattern, "nil"},
        {"UIItemImageView:addSqAnim(ImageView:create(), '%s%s%s%n', 1, 1, 3) or nil", notAPattern, "nil"},
        {"CreateAnimationOnly('f%d.png', nil, 0.1, 2147483647)", "an animation of 2147483647 frames asked for",
         "nil"},
        {"CreateAnimation('f%d.png', nil, 0.1, 1001)", "an animation of 1001 frames asked for", "nil"},
        // What the game's own data holds.
        {"CreateAnimationOnly('new_%02u.png', nil, 0.1, 10):getFrames():count()", nullptr, "0"},
        {"CreateAnimationOnly('100%%_%d.png', nil, 0.1, 1000):getFrames():count()", nullptr, "0"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(c.made, eval(c.call)) << c.call;
        if (c.logged) {
            EXPECT_EQ(1, log.count(c.logged)) << c.call;
        } else {
            EXPECT_EQ(0, log.count("animation pattern") + log.count("an animation of")) << c.call;
        }
        // A format would have written an address or a crash.
        EXPECT_EQ(0, addressesIn(log)) << c.call;
    }
}

// Texts that scripts have the engine keep count with the scripts' own
// memory: keeping more than the cap is refused with one line, and what was
// kept is given back when the strings go.
TEST_F(ScriptBoundsTest, TextsTheEngineKeepsForScriptsCountAgainstTheirCap)
{
    engine::LuaScriptLimits* limits = engine::LuaScriptLimits::of(L);
    ASSERT_NE(nullptr, limits);
    limits->setMemoryCap(size_t(64) << 20);
    const size_t before = engine::CCString::heldBytes();
    LogCapture log;
    run("kept = {} local text = string.rep('x', 8 * 1024 * 1024) "
        "for i = 1, 40 do "
        "  local s = CCString:create(text) "
        "  if s then s:retain() kept[#kept + 1] = s end "
        "end");
    const int made = std::stoi(eval("#kept"));
    EXPECT_GE(made, 3);
    EXPECT_LE(made, 7);
    EXPECT_LE(engine::CCString::heldBytes() - before, size_t(64) << 20);
    EXPECT_EQ(1, log.count("script refused memory: the scripts may hold 64 MiB"));
    // Texts the cap holds are made as before.
    EXPECT_EQ("hello", eval("CCString:create('hello'):getCString()"));
    run("for _, s in ipairs(kept) do s:release() end kept = nil");
    engine::CCPoolManager::sharedPoolManager()->pop();
    engine::CCPoolManager::sharedPoolManager()->push();
    EXPECT_LT(engine::CCString::heldBytes() - before, size_t(1) << 20);
    EXPECT_EQ("8388608", eval("CCString:create(string.rep('y', 8 * 1024 * 1024)):length()"));
}

} // namespace

} // namespace script_bounds_test
