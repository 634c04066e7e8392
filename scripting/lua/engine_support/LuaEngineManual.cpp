#include "scripting/lua/engine_support/LuaEngineManual.h"

#include <string>

#include "engine/actions/CCActionGrid3D.h"
#include "engine/base/CCString.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "scripting/lua/engine_support/LuaManualSupport.h"
#include "scripting/lua/engine_support/LuaSandbox.h"
#include "scripting/lua/tolua/tolua_ext.h"
#include "scripting/lua/engine_support/LuaScriptLimits.h"
#include "scripting/lua/tolua/tolua_fix.h"

namespace engine {

namespace {

// The two numbers at 2 and 3 (nothing after them), or one value of the
// type at 2 that is not nil (nothing after it). False, with the error of
// the form tried last, when neither fits.
template <class Value>
bool pairOrValue(lua_State* L, const char* selfType, const char* valueType, float* a, float* b, Value** value,
                 tolua_Error* err)
{
    *value = nullptr;
    if (tolua_isusertype(L, 1, selfType, 0, err) && tolua_isnumber(L, 2, 0, err) && tolua_isnumber(L, 3, 0, err) &&
        tolua_isnoobj(L, 4, err)) {
        *a = static_cast<float>(tolua_tonumber(L, 2, 0));
        *b = static_cast<float>(tolua_tonumber(L, 3, 0));
        return true;
    }
    if (tolua_isusertype(L, 1, selfType, 0, err) && !tolua_isvaluenil(L, 2, err) &&
        tolua_isusertype(L, 2, valueType, 0, err) && tolua_isnoobj(L, 3, err)) {
        *value = static_cast<Value*>(tolua_tousertype(L, 2, 0));
        if (*value) {
            return true;
        }
        err->index = 2;
        err->array = 0;
        err->type = valueType;
    }
    return false;
}

int lua_CCNode_setAnchorPoint(lua_State* L)
{
    tolua_Error err;
    float x = 0, y = 0;
    CCPoint* point = nullptr;
    if (!pairOrValue(L, "CCNode", "CCPoint", &x, &y, &point, &err)) {
        tolua_error(L, "#ferror in function 'setAnchorPoint'.", &err);
        return 0;
    }
    CCNode* self = static_cast<CCNode*>(tolua_tousertype(L, 1, 0));
    if (!self) {
        tolua_error(L, "invalid 'self' in function 'setAnchorPoint'", nullptr);
        return 0;
    }
    self->setAnchorPoint(point ? *point : CCPoint(x, y));
    return 0;
}

int lua_CCNode_setContentSize(lua_State* L)
{
    tolua_Error err;
    float w = 0, h = 0;
    CCSize* size = nullptr;
    if (!pairOrValue(L, "CCNode", "CCSize", &w, &h, &size, &err)) {
        tolua_error(L, "#ferror in function 'setContentSize'.", &err);
        return 0;
    }
    CCNode* self = static_cast<CCNode*>(tolua_tousertype(L, 1, 0));
    if (!self) {
        tolua_error(L, "invalid 'self' in function 'setContentSize'", nullptr);
        return 0;
    }
    self->setContentSize(size ? *size : CCSize(w, h));
    return 0;
}

// setPosition(x, y) or setPosition(point) of one grid effect class.
template <class Effect>
int lua_effect_setPosition(lua_State* L, const char* type)
{
    tolua_Error err;
    float x = 0, y = 0;
    CCPoint* point = nullptr;
    if (!pairOrValue(L, type, "CCPoint", &x, &y, &point, &err)) {
        tolua_error(L, "#ferror in function 'setPosition'.", &err);
        return 0;
    }
    Effect* self = static_cast<Effect*>(tolua_tousertype(L, 1, 0));
    if (!self) {
        tolua_error(L, "invalid 'self' in function 'setPosition'", nullptr);
        return 0;
    }
    self->setPosition(point ? *point : CCPoint(x, y));
    return 0;
}

int lua_CCLens3D_setPosition(lua_State* L)
{
    return lua_effect_setPosition<CCLens3D>(L, "CCLens3D");
}

int lua_CCRipple3D_setPosition(lua_State* L)
{
    return lua_effect_setPosition<CCRipple3D>(L, "CCRipple3D");
}

int lua_CCTwirl_setPosition(lua_State* L)
{
    return lua_effect_setPosition<CCTwirl>(L, "CCTwirl");
}

// files:isFileExist(name) answers scripts only for files of the bundle and
// the writable folder; any other name is refused with one line and reads
// as absent.
int lua_CCFileUtils_isFileExist(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "CCFileUtils", 0, &err) || !tolua_ext_isstring(L, 2, 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'isFileExist'.", &err);
        return 0;
    }
    CCFileUtils* self = static_cast<CCFileUtils*>(tolua_tousertype(L, 1, 0));
    if (!self)
        return luaL_error(L, "invalid 'self' in function 'isFileExist'");
    const char* name = lua_tostring(L, 2);
    bool exists = false;
    if (LuaSandbox::mayScriptsProbe(name))
        exists = self->isFileExist(name);
    else
        CCLog("CCFileUtils:isFileExist refused for '%s': scripts ask only about files of the bundle and the "
              "writable folder, by names without '..'",
              name);
    lua_pushboolean(L, exists);
    return 1;
}

// CCString:create(text): the engine keeps the text, so it counts against
// the memory the scripts may hold; nil when it does not fit.
int lua_CCString_create(lua_State* L)
{
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "CCString", 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'create'.", &err);
        return 0;
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, 2, &length);
    LuaScriptLimits* limits = LuaScriptLimits::of(L);
    if (limits && !limits->admitEngineMemory(length)) {
        lua_pushnil(L);
        return 1;
    }
    CCString* string = CCString::create(std::string(text, length));
    tolua_pushccobject(L, string, string, "CCString");
    return 1;
}

} // namespace

} // namespace engine

int register_all_engine_manual(lua_State* L)
{
    using namespace engine;
    if (!L) {
        return 0;
    }
    static const luaL_Reg node[] = {
        {"setAnchorPoint", lua_CCNode_setAnchorPoint},
        {"setContentSize", lua_CCNode_setContentSize},
        {nullptr, nullptr},
    };
    static const luaL_Reg lens[] = {{"setPosition", lua_CCLens3D_setPosition}, {nullptr, nullptr}};
    static const luaL_Reg ripple[] = {{"setPosition", lua_CCRipple3D_setPosition}, {nullptr, nullptr}};
    static const luaL_Reg twirl[] = {{"setPosition", lua_CCTwirl_setPosition}, {nullptr, nullptr}};
    static const luaL_Reg string[] = {{"create", lua_CCString_create}, {nullptr, nullptr}};
    luamanual::registerInto(L, "CCNode", node);
    luamanual::registerInto(L, "CCString", string);
    luamanual::registerInto(L, "CCLens3D", lens);
    luamanual::registerInto(L, "CCRipple3D", ripple);
    luamanual::registerInto(L, "CCTwirl", twirl);
    static const luaL_Reg files[] = {{"isFileExist", lua_CCFileUtils_isFileExist}, {nullptr, nullptr}};
    luamanual::registerInto(L, "CCFileUtils", files);
    return 0;
}
