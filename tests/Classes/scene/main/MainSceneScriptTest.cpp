// Scripts reach the running main scene and its HUD through the game's
// binding, as the same objects the client holds.
#include <gtest/gtest.h>

#include <string>

#include "Classes/LuaSupport.h"
#include "Classes/LuaSupportManual.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/main/SceneMain.h"
#include "tests/support/MainSceneHarness.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace main_scene_script_test {

using namespace mainscenetest;

TEST_F(MainSceneTest, ScriptsReachTheRunningMainSceneAndItsHud)
{
    startMainScene();
    lua_State* L = engine::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    tolua_Game_open(L);
    tolua_Game_open_manual(L);
    lua_settop(L, 0);
    ASSERT_EQ(0, luaL_dostring(L, "return table.concat({tolua.type(SceneMain:sharedSceneMain()), "
                                  "tolua.type(LayerRoot:sharedLayerRoot()), "
                                  "tostring(SceneMain:sharedSceneMain():isRunning()), "
                                  "DPlayerData:GetInstance():GetLevel()}, ' ')"));
    EXPECT_EQ("SceneMain LayerRoot true 25", std::string(lua_tostring(L, -1)));
    lua_settop(L, 0);
    // The userdata scripts hold is the object the client holds.
    lua_getglobal(L, "LayerRoot");
    lua_getfield(L, -1, "sharedLayerRoot");
    lua_pushvalue(L, -2);
    ASSERT_EQ(0, lua_pcall(L, 1, 1, 0));
    EXPECT_EQ(LayerRoot::sharedLayerRoot(), tolua_tousertype(L, -1, nullptr));
    lua_settop(L, 0);
}

} // namespace main_scene_script_test
