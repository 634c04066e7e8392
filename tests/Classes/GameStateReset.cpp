// After every test of this program the game's process-wide state is wiped as
// the client wipes it when it ends: the tables, the HTTP client, the
// function hub, the glyph textures, the friend limit and every global block (the player data,
// the application state, pools, screen globals). The tests run many to a
// process, in any order; each still starts from the state of a fresh start.
#include <gtest/gtest.h>

#include "Classes/TemplateData.h"
#include "Classes/TemplateData/PlayerAndSceneTables.h"
#include "Classes/gdefine.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/ui_custom/CCTTFTextureManager.h"
#include "extensions/network/HttpClient.h"

namespace game_state_reset {

namespace {

class GameStateReset : public ::testing::EmptyTestEventListener {
    // Runs after the fixture's tear-down and destruction.
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        TemplateData::purge();
        engine::extension::CCHttpClient::destroyInstance();
        FuncAssemble::purge();
        CCTTFTextureManager::releaseTTFTextureManager();
        gdefine_base::destoryAll();
        // The one table kept outside the blocks.
        TemplateFriendLimit::m_data = FriendLimitData();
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
