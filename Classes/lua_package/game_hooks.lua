-- Loaded by the binding generator for the game's binding, on top of the
-- engine's hooks (which it runs first). It adapts the generated code to the
-- game's objects:
--   * 64-bit integers travel as the runtime's 64-bit type, the fixed-width
--     integers as numbers;
--   * arrays are indexed from 1, and arrays over vectors take the vector's
--     current size;
--   * item references (ItemBaseLua and its classes) hold weak references:
--     each use locks the item for the call and raises "invalid 'self'" when
--     the store has dropped it; items returned or read from a package are
--     pushed as new weak references, never as views into the package;
--   * records read from a vector are copies owned by scripts;
--   * constants take the values of the client's own enumerations.

dofile('../../scripting/lua/package/binding_hooks.lua')

_basic['uint64_t'] = '_int64'
_basic['int64_t'] = '_int64'
_basic_ctype['_int64'] = 'long long'
-- The engine's enumerations the game's declarations name are numbers here.
for _, t in ipairs({'uint32_t', 'int32_t', 'uint16_t', 'int16_t', 'uint8_t', 'int8_t', 'TextureResType',
                    'LoadingBarType', 'TouchEventType', 'ScreenOrientation'}) do
    _basic[t] = 'number'
end

local engine_post_output_hook = post_output_hook

-- Engine classes (declared in the engine's package, not here) that are
-- engine objects: a game class derived from one of them, or a function
-- returning one, pushes through the engine-object push, so the object gets
-- a script id and reads as null once it is gone.
local ENGINE_OBJECTS = {}
for _, name in ipairs({'CCObject', 'CCNode', 'CCNodeRGBA', 'CCSprite', 'CCLayer', 'CCScene', 'CCAction',
                       'CCFiniteTimeAction', 'CCActionInterval', 'CCActionInstant', 'CCRepeatForever',
                       'CCCallFunc', 'CCCallFuncN', 'CCRemoveSelf', 'CCDelayTime', 'CCHide', 'CCShow',
                       'CCMoveTo', 'CCMoveBy', 'CCJumpTo', 'CCFadeOut', 'CCFadeIn', 'CCRotateTo', 'CCRotateBy',
                       'CCSpeed', 'CCScaleTo', 'CCTintTo', 'CCAnimate', 'CCAnimation', 'CCTexture2D', 'CCArray',
                       'Widget', 'Layout', 'Button', 'CheckBox', 'ImageView', 'Label', 'LabelAtlas',
                       'LabelBMFont', 'LoadingBar', 'Slider', 'TextField', 'ScrollView', 'ListView', 'PageView',
                       'TouchGroup'}) do
    ENGINE_OBJECTS[name] = true
end
local generator_push_function = get_push_function
function get_push_function(t)
    if _push_functions[t] then
        return _push_functions[t]
    end
    local name = t
    while name do
        if ENGINE_OBJECTS[name] then
            return 'tolua_pushccobject'
        end
        local class = _global_classes[name]
        name = class and class.btype
    end
    return generator_push_function(t)
end

local ITEM = 'protocol::game_server::ItemBase'
local EQUIP = 'protocol::game_server::ItemEquipment'

local function plain(text)
    return (string.gsub(text, '[%(%)%.%%%+%-%*%?%[%]%^%$]', '%%%0'))
end

-- Object parameters that must name an object: nil there is an argument
-- error instead of a null the callee would follow.
local REQUIRED = {packer = true, inner = true, actions = true, animation = true, texture = true, node = true}

local function requireObjects(code)
    return (string.gsub(code, '(static int tolua_[%w_]+%(lua_State%* tolua_S%)\n{.-\n}\n)', function(body)
        local name = string.match(body, "error in function '([%w_]+)'")
        if not name then
            return nil
        end
        return (string.gsub(body, '\n(%s*)([%w_]+)%* ([%w_]+) = %(%(%2%*%)  tolua_tousertype%(tolua_S,(%d+),0%)%);',
            function(indent, type, param, index)
                if not REQUIRED[param] then
                    return nil
                end
                return '\n' .. indent .. type .. '* ' .. param .. ' = ((' .. type .. '*)  tolua_tousertype(tolua_S,' ..
                    index .. ',0));\n' .. indent .. 'if (!' .. param .. ') return luaL_error(tolua_S,"' ..
                    "argument #" .. index .. " ('" .. param .. "') of '" .. name .. "' is nil" .. '");'
            end))
    end))
end

local function rewrite(code)
    code = string.gsub(code, 'tolua_constant%(tolua_S,"([%w_]+)",([%w_]+)%)', function(name, value)
        if name == value then
            return 'tolua_constant(tolua_S,"' .. name .. '",game_script_constants::' .. name .. ')'
        end
    end)
    -- Item methods and variables: self is the item itself, locked for the call.
    code = string.gsub(code, plain('ItemBaseLua* self = (ItemBaseLua*)  tolua_tousertype(tolua_S,1,0);'),
        'ItemPtr tolua_item = tolua_toitem(tolua_S,1); ' .. ITEM .. '* self = tolua_item.get();')
    code = string.gsub(code, plain('ItemEquipLua* self = (ItemEquipLua*)  tolua_tousertype(tolua_S,1,0);'),
        'ItemPtr tolua_item = tolua_toitem(tolua_S,1); ' .. EQUIP .. '* self = dynamic_cast<' .. EQUIP ..
        '*>(tolua_item.get());')
    -- Item arrays: the view's ".self" is the reference object.
    code = string.gsub(code, plain('  ItemEquipLua* self;'), '  ItemPtr tolua_item; ' .. EQUIP .. '* self;')
    code = string.gsub(code, plain(' self = (ItemEquipLua*)  lua_touserdata(tolua_S,-1);'),
        ' tolua_item = tolua_itemof(lua_touserdata(tolua_S,-1)); self = dynamic_cast<' .. EQUIP ..
        '*>(tolua_item.get());\n if (!self) tolua_error(tolua_S,"invalid \'self\' in accessing array",NULL);')
    -- Item parameters.
    code = string.gsub(code, 'ItemBaseLua%* ([%w_]+) = %(%(ItemBaseLua%*%)  tolua_tousertype%(tolua_S,(%d+),0%)%);',
        'ItemPtr %1 = tolua_toitem(tolua_S,%2);')
    -- Items returned by functions.
    code = string.gsub(code,
        'void%* tolua_obj = Mtolua_new%(%(ItemPtr%)%(tolua_ret%)%);%s*tolua_pushusertype%(tolua_S,tolua_obj,"ItemPtr"%);%s*' ..
        'tolua_register_gc%(tolua_S,lua_gettop%(tolua_S%)%);',
        'toluafix_pushusertype_item(tolua_S,tolua_ret);')
    -- Package arrays: elements are pushed as weak references; an element
    -- is set from the item a reference names.
    code = string.gsub(code, 'tolua_pushusertype%(tolua_S,%(void%*%)&self%->([%w_]+)%[tolua_index%],"ItemPtr"%);',
        'toluafix_pushusertype_item(tolua_S,self->%1[tolua_index]);')
    code = string.gsub(code, plain('*((ItemPtr*)  tolua_tousertype(tolua_S,3,0))'), 'tolua_toitem(tolua_S,3)')
    code = string.gsub(code, 'tolua_isusertype%(tolua_S,(%d+),"ItemPtr",', 'tolua_isusertype(tolua_S,%1,"ItemBaseLua",')
    -- Records read from a vector are copies.
    code = string.gsub(code,
        'tolua_pushusertype%(tolua_S,%(void%*%)&self%->(mercenaries)%[tolua_index%],"([%w_]+)"%);',
        '{ void* tolua_obj = Mtolua_new((%2)(self->%1[tolua_index])); tolua_pushusertype(tolua_S,tolua_obj,"%2"); ' ..
        'tolua_register_gc(tolua_S,lua_gettop(tolua_S)); }')
    code = string.gsub(code, 'VECTOR_([%w_]+)', '(int)self->%1.size()')
    -- An array view is a userdata (so that it can answer the length
    -- operator); its ".self" lives in its environment table.
    code = string.gsub(code, plain(' lua_pushstring(tolua_S,".self");\n lua_rawget(tolua_S,1);'),
        ' tolua_game_arrayself(tolua_S);')
    code = string.gsub(code, plain('tolua_index = (int)tolua_tonumber(tolua_S,2,0);'),
        'tolua_index = (int)tolua_tonumber(tolua_S,2,0)-1;')
    code = string.gsub(code, plain('TFReader::create('), 'script_tfreader_create(')
    code = string.gsub(code, plain('UIHelperOverlayer::ShowHelpTips('), 'PopupHelpTips::ShowHelpTips(')
    -- An optional handler that is absent is no handler.
    code = string.gsub(code, 'toluafix_ref_function%(tolua_S,(%d+),%(void%*%)&%(const LUA_FUNCTION%)0%)',
        'toluafix_ref_function(tolua_S,%1,0)')
    return requireObjects(code)
end

function post_output_hook(package)
    engine_post_output_hook(package)
    local name = flags['o']
    if not name then
        return
    end
    local file = assert(io.open(name, 'rb'))
    local code = file:read('*a')
    file:close()
    file = assert(io.open(name, 'wb'))
    file:write(rewrite(code))
    file:close()
end
