#pragma once

// The fixture of the game-side script tests: a bundle and a data folder in a
// fresh temporary folder (the bundle's "script" folder on the search paths),
// and the script host started as the application starts it.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "Classes/ScriptEntryPoints.h"
#include "Classes/network/NetServices.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/script_support/CCScriptSupport.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"
#include "tests/support/TemporaryFolders.h"

namespace testsupport {

class ScriptHostTest : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string folder = testsupport::makeTemporaryFolder("scripthost-");
        ASSERT_FALSE(folder.empty());
        m_root = folder + "/";
        m_bundle = m_root + "Resources/";
        std::filesystem::create_directories(m_bundle + "script");
        engine::CCFileUtils::purgeFileUtils();
        engine::CCFileUtilsLinux::setResourceDirectory(m_bundle);
        engine::CCFileUtilsLinux::setDataDirectory(m_root + "data");
        engine::CCFileUtils::sharedFileUtils()->addSearchPath("script");
        m_overlay = engine::CCFileUtils::sharedFileUtils()->getWritablePath() + "assets/";
        resetNetServices();
        startScriptHost();
        m_stack = engine::CCLuaEngine::defaultEngine()->getLuaStack();
        L = m_stack->getLuaState();
    }
    void TearDown() override
    {
        engine::CCPoolManager::sharedPoolManager()->pop();
        engine::CCScriptEngineManager::purgeSharedManager();
        engine::CCFileUtils::purgeFileUtils();
        resetNetServices();
        std::filesystem::remove_all(m_root);
    }

    // Writes a file of the bundle's script folder (or the overlay's, which
    // mirrors the bundle); returns its path.
    std::string bundleScript(const std::string& name, const std::string& bytes)
    {
        return write(m_bundle + "script/" + name, bytes);
    }
    std::string overlayScript(const std::string& name, const std::string& bytes)
    {
        return write(m_overlay + "script/" + name, bytes);
    }
    static std::string write(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Runs the code through the engine (a protected call, as the client
    // makes them).
    int run(const std::string& code) { return m_stack->executeString(code.c_str()); }
    // tostring() of the expression.
    std::string eval(const std::string& expression)
    {
        run("__result = tostring(" + expression + ")");
        lua_getglobal(L, "__result");
        std::string result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "<not evaluated>";
        lua_settop(L, 0);
        run("__result = nil");
        return result;
    }

    std::string m_root, m_bundle, m_overlay;
    engine::CCLuaStack* m_stack = nullptr;
    lua_State* L = nullptr;
};

} // namespace testsupport
