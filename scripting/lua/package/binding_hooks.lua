-- Loaded by the binding generator (tolua++ -L) before it reads the package
-- files. It adapts the generated code to this engine's binding runtime:
--   * engine objects (CCObject and everything derived from it) are pushed
--     through tolua_pushccobject, which gives them a script id, keeps one
--     userdata per object and nulls it when the object dies;
--   * a function returning a plain Widget pushes the widget under its own
--     class (tolua_pushwidget);
--   * LUA_FUNCTION parameters take a script function and pass its handler
--     id;
--   * the runtime is opened through tolua_ext_open, which adds the value
--     root, tolua.isnull and the 64-bit integer type;
--   * a value returned by reference (a node's position, say) reaches
--     scripts as a copy of its own, not as a view into an engine object
--     that may be gone by the time the script reads it;
--   * an array that an engine object returns (a node's children, an
--     animation's frames) reaches scripts as a new array of the same
--     objects, which lives for the frame as any new object does: the
--     engine casts the elements of its own arrays, so no script may add
--     to them;
--   * a field of a structure (a rectangle's origin) stays a view into the
--     structure, and keeps the structure alive while it lives;
--   * a parameter of an enumerated type takes only the values of the
--     enumeration: any other number is an argument error, as a wrong type
--     is, rather than a value the engine can not hold;
--   * a string parameter holding a zero byte is an argument error: C would
--     see only the text before it (tolua_ext_isstring);
--   * the object parameters of the armature classes must name an object
--     (nil there is an argument error, not a null the engine would follow),
--     except where the engine takes null as "none".

_base_push_functions['CCObject'] = 'tolua_pushccobject'
_push_functions['Widget'] = 'tolua_pushwidget'
_is_functions['LUA_FUNCTION'] = 'toluafix_isfunction'
_to_functions['LUA_FUNCTION'] = 'toluafix_ref_function'

local function rewrite(code)
    -- The object as the binding stores it, then the same object seen as an
    -- engine object (the compiler converts the typed pointer).
    code = string.gsub(code, 'tolua_push(%w+)%(tolua_S,%(void%*%)([^,]+),', function(kind, value)
        if kind == 'ccobject' or kind == 'widget' then
            return 'tolua_push' .. kind .. '(tolua_S,(void*)' .. value .. ',' .. value .. ','
        end
    end)
    -- A handler parameter is an integer id, not a usertype.
    code = string.gsub(code, '%*%(%(LUA_FUNCTION%*%)%s*toluafix_ref_function', '(toluafix_ref_function')
    code = string.gsub(code, '%(tolua_isvaluenil%(tolua_S,(%d+),&tolua_err%) || !toluafix_isfunction',
        '(!toluafix_isfunction')
    code = string.gsub(code, ' tolua_open%(tolua_S%);', ' tolua_ext_open(tolua_S);')
    code = string.gsub(code, 'tolua_iscppstring%(', 'tolua_ext_isstring(')
    code = string.gsub(code, 'tolua_isstring%(', 'tolua_ext_isstring(')
    code = string.gsub(code, 'CCArray%* tolua_ret = %(CCArray%*%)  self%->([%w_]+%b());',
        'CCArray* tolua_ret = (CCArray*)  tolua_ext_copy_array(self->%1);')
    code = string.gsub(code, 'tolua_pushusertype%(tolua_S,%(void%*%)&tolua_ret,"([%w_ ]-)([%w_]+)"%);',
        function(qualifier, type)
            -- The copy is freed by the type's collector; a type that has
            -- none can not be copied here and stays as it was.
            if not string.find(code, 'static int tolua_collect_' .. type .. ' ', 1, true) then
                return nil
            end
            return '{ void* tolua_obj = Mtolua_new((' .. type .. ')(tolua_ret)); ' ..
                'tolua_pushusertype(tolua_S,tolua_obj,"' .. type .. '"); ' ..
                'tolua_register_gc(tolua_S,lua_gettop(tolua_S)); }'
        end)
    code = string.gsub(code, '(tolua_pushusertype%(tolua_S,%(void%*%)&self%->[%w_]+,"[%w_ ]+"%);)',
        '%1 tolua_ext_keep_owner(tolua_S,1);')
    return code
end

-- For each enumeration the package declares with a name, a check that the
-- argument is one of its values; the parameters of that type are checked
-- with it instead of as plain numbers.
local function guardEnumerations(code)
    local checked = {}
    code = string.gsub(code, '(static int tolua_[%w_]+%(lua_State%* tolua_S%)\n{.-\n}\n)', function(body)
        local guarded = {}
        for type, index in string.gmatch(body, '([%w_]+) [%w_]+ = %(%(%1%) %(int%)%s+tolua_tonumber%(tolua_S,(%d+),') do
            local enumeration = global_enums[type]
            if type ~= '' and _G.type(enumeration) == 'table' and enumeration[1] then
                guarded[index] = type
                checked[type] = enumeration
            end
        end
        if next(guarded) == nil then
            return nil
        end
        return (string.gsub(body, 'tolua_isnumber%(tolua_S,(%d+),', function(index)
            if guarded[index] then
                return 'tolua_isenum_' .. guarded[index] .. '(tolua_S,' .. index .. ','
            end
        end))
    end)
    local checks = {}
    for type, enumeration in pairs(checked) do
        local values = {}
        local i = 1
        while enumeration[i] do
            values[#values + 1] = 'n == ' .. enumeration[i]
            i = i + 1
        end
        checks[#checks + 1] = 'static int tolua_isenum_' .. type ..
            '(lua_State* tolua_S, int lo, int def, tolua_Error* err)\n{\n' ..
            ' if (!tolua_isnumber(tolua_S,lo,def,err)) return 0;\n' ..
            ' if (lua_isnoneornil(tolua_S,lo)) return 1;\n' ..
            ' lua_Number v = lua_tonumber(tolua_S,lo);\n' ..
            ' if (v >= -2147483648.0 && v <= 2147483647.0) {\n' ..
            '  int n = (int) v;\n' ..
            '  if ((lua_Number) n == v && (' .. table.concat(values, ' || ') .. ')) return 1;\n' ..
            ' }\n' ..
            ' err->index = lo; err->array = 0; err->type = "' .. type .. '";\n' ..
            ' return 0;\n}\n\n'
    end
    if #checks == 0 then
        return code
    end
    table.sort(checks)
    local at = string.find(code, '\nstatic ', 1, true)
    if not at then
        return code
    end
    return string.sub(code, 1, at) .. table.concat(checks) .. string.sub(code, at + 1)
end

local NIL_CHECKED = {}
for _, class in ipairs({'CCBaseData', 'CCDisplayData', 'CCSpriteDisplayData', 'CCArmatureDisplayData',
                        'CCParticleDisplayData', 'CCBoneData', 'CCArmatureData', 'CCFrameData', 'CCMovementBoneData',
                        'CCMovementData', 'CCAnimationData', 'CCContourData', 'CCTextureData', 'ColliderBody',
                        'CCColliderDetector', 'CCDecorativeDisplay', 'CCDisplayManager', 'CCSkin', 'CCBatchNode',
                        'CCBone', 'CCProcessBase', 'CCTween', 'CCArmatureAnimation', 'CCArmature',
                        'CCArmatureDataManager'}) do
    NIL_CHECKED[class] = true
end
-- Where null means "none" to the engine.
local NIL_ALLOWED = {}
for _, f in ipairs({'CCBone:setChildArmature', 'CCBone:setArmature', 'CCArmature:setBatchNode',
                    'CCArmature:setParentBone', 'CCArmature:create', 'CCArmatureAnimation:setUserObject',
                    'CCDecorativeDisplay:setDisplay', 'CCDecorativeDisplay:setColliderDetector',
                    'CCColliderDetector:create', 'CCColliderDetector:setBone',
                    'CCColliderDetector:addContourDataList'}) do
    NIL_ALLOWED[f] = true
end

local function requireObjects(code)
    return (string.gsub(code, '(static int (tolua_[%w_]+)%(lua_State%* tolua_S%)\n{.-\n}\n)', function(body, wrapper)
        local class, name = string.match(wrapper, '^tolua_[%w]+_([%w]+)_([%w]+)%d%d$')
        if not class or not NIL_CHECKED[class] or NIL_ALLOWED[class .. ':' .. name] then
            return nil
        end
        -- The error unwinds the call: nothing may need a destructor then.
        if string.find(body, 'std::string', 1, true) then
            return nil
        end
        local function check(indent, qualifier, type, param, index)
            if param == 'self' then
                return nil
            end
            return '\n' .. indent .. qualifier .. type .. '* ' .. param .. ' = ((' .. qualifier .. type ..
                '*)  tolua_tousertype(tolua_S,' .. index .. ',0));\n' .. indent .. 'if (!' .. param ..
                ') return luaL_error(tolua_S,"' .. "argument #" .. index .. " ('" .. param .. "') of '" .. name ..
                "' is nil" .. '");'
        end
        body = string.gsub(body, '\n(%s*)const ([%w_]+)%* ([%w_]+) = %(%(const %2%*%)  tolua_tousertype%(tolua_S,(%d+),0%)%);',
            function(indent, type, param, index) return check(indent, 'const ', type, param, index) end)
        return (string.gsub(body, '\n(%s*)([%w_]+)%* ([%w_]+) = %(%(%2%*%)  tolua_tousertype%(tolua_S,(%d+),0%)%);',
            function(indent, type, param, index) return check(indent, '', type, param, index) end))
    end))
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
    file:write(requireObjects(guardEnumerations(rewrite(code))))
    file:close()
end
