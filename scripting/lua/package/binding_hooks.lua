-- Loaded by the binding generator (tolua++ -L) before it reads the package
-- files. It adapts the generated code to this engine's binding runtime:
--   * engine objects (CCObject and everything derived from it) are pushed
--     through tolua_pushccobject, which gives them a script id, keeps one
--     userdata per object and nulls it when the object dies;
--   * LUA_FUNCTION parameters take a script function and pass its handler
--     id;
--   * the runtime is opened through tolua_ext_open, which adds the value
--     root, tolua.isnull and the 64-bit integer type.

_base_push_functions['CCObject'] = 'tolua_pushccobject'
_is_functions['LUA_FUNCTION'] = 'toluafix_isfunction'
_to_functions['LUA_FUNCTION'] = 'toluafix_ref_function'

local function rewrite(code)
    -- The object as the binding stores it, then the same object seen as an
    -- engine object (the compiler converts the typed pointer).
    code = string.gsub(code, 'tolua_pushccobject%(tolua_S,%(void%*%)([^,]+),',
        'tolua_pushccobject(tolua_S,(void*)%1,%1,')
    -- A handler parameter is an integer id, not a usertype.
    code = string.gsub(code, '%*%(%(LUA_FUNCTION%*%)%s*toluafix_ref_function', '(toluafix_ref_function')
    code = string.gsub(code, '%(tolua_isvaluenil%(tolua_S,(%d+),&tolua_err%) || !toluafix_isfunction',
        '(!toluafix_isfunction')
    code = string.gsub(code, ' tolua_open%(tolua_S%);', ' tolua_ext_open(tolua_S);')
    return code
end

function post_output_hook(package)
    local name = flags['o']
    if not name then
        return
    end
    -- Everything is written by now, but part of it may still sit in the
    -- generator's buffer.
    _OUTPUT:flush()
    local file = assert(io.open(name, 'rb'))
    local code = file:read('*a')
    file:close()
    file = assert(io.open(name, 'wb'))
    file:write(rewrite(code))
    file:close()
end
