#pragma once

// The fixture of the script tests: a fresh Lua engine installed with the
// script-engine manager, and small helpers to run code and read values back.
// LuaTestOn<Base> puts the engine on top of another fixture (a GL window and
// a director, for instance), set up before the engine and torn down after it.

#include <string>

#include <gtest/gtest.h>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/script_support/CCScriptSupport.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"
#include "scripting/lua/tolua/tolua_fix.h"

namespace testsupport {

template <class Base>
class LuaTestOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        m_engine = engine::CCLuaEngine::defaultEngine();
        engine::CCScriptEngineManager::sharedManager()->setScriptEngine(m_engine);
        m_stack = m_engine->getLuaStack();
        L = m_stack->getLuaState();
    }
    void TearDown() override
    {
        engine::CCPoolManager::sharedPoolManager()->pop();
        engine::CCScriptEngineManager::purgeSharedManager();
        Base::TearDown();
    }

    // Runs the code; a compile or run error fails the test.
    void run(const std::string& code)
    {
        if (luaL_dostring(L, code.c_str()) != 0) {
            ADD_FAILURE() << "script failed: " << lua_tostring(L, -1) << "\n" << code;
            lua_pop(L, 1);
        }
        lua_settop(L, 0);
    }
    // tostring() of the expression, or the error text prefixed with "error: ".
    std::string eval(const std::string& expression)
    {
        std::string code = "return tostring(" + expression + ")";
        std::string result;
        if (luaL_dostring(L, code.c_str()) != 0)
            result = std::string("error: ") + lua_tostring(L, -1);
        else
            result = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_settop(L, 0);
        return result;
    }
    // The error text of the code, or "" when it runs.
    std::string errorOf(const std::string& code)
    {
        std::string result;
        if (luaL_dostring(L, code.c_str()) != 0)
            result = lua_tostring(L, -1);
        lua_settop(L, 0);
        return result;
    }
    // A handler id for the script function the expression gives.
    int handlerOf(const std::string& functionExpression)
    {
        std::string code = "return " + functionExpression;
        if (luaL_dostring(L, code.c_str()) != 0) {
            ADD_FAILURE() << lua_tostring(L, -1);
            lua_settop(L, 0);
            return 0;
        }
        int id = toluafix_ref_function(L, -1, 0);
        lua_settop(L, 0);
        return id;
    }

    engine::CCLuaEngine* m_engine = nullptr;
    engine::CCLuaStack* m_stack = nullptr;
    lua_State* L = nullptr;
};

using LuaTest = LuaTestOn<testing::Test>;

} // namespace testsupport
