// Feeds arbitrary bytes to the entry point of code sent by the server (the
// JSON side channel's text after its leading zero byte) and to the script
// hook of every dispatched message. Whatever the bytes, the client must not
// crash, and the script state must stay usable. Scripts that run away are
// stopped by an instruction budget, so a generated endless loop ends too.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/ScriptEntryPoints.h"
#include "engine/script_support/CCScriptSupport.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"

namespace {

void budget(lua_State* L, lua_Debug*)
{
    luaL_error(L, "instruction budget spent");
}

lua_State* startOnce()
{
    static lua_State* L = [] {
        startScriptHost();
        lua_State* state = engine::CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
        lua_sethook(state, budget, LUA_MASKCOUNT, 200000);
        engine::CCLuaEngine::defaultEngine()->executeString(
            "function onLuaMsgComing(data) return #data end "
            "function onMsgComing(id, buffer, length, position) "
            "  return mp_unpack_raw_buffer(buffer, length, position) end");
        return state;
    }();
    return L;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    lua_State* L = startOnce();
    const char* bytes = reinterpret_cast<const char*>(data);
    onLuaMsgComing(bytes, size);
    offerJsonTextToScripts(std::string(1, '\0') + std::string(bytes, size));
    scriptOnMsgComing(size ? data[0] : 0, bytes, size, size ? data[size - 1] % (size + 1) : 0);
    if (lua_gettop(L) != 0)
        std::abort();
    return 0;
}
