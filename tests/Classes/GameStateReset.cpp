// After every test of this program the game's process-wide state is wiped as
// the client wipes it when it ends (AppDelegate::WipeGameState). The tests
// run many to a process, in any order; each still starts from the state of
// a fresh start.
#include <gtest/gtest.h>

#include "Classes/AppDelegate.h"

namespace game_state_reset {

namespace {

class GameStateReset : public ::testing::EmptyTestEventListener {
    // Runs after the fixture's tear-down and destruction.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        AppDelegate::WipeGameState();
    }
};

// Registered while the program starts, before the tests run; the listener
// list owns it.
const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new GameStateReset);
    return true;
}();

} // namespace

} // namespace game_state_reset
