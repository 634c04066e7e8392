-- The first script the client runs, once the character data has arrived.
-- The sample data has no game scripts yet: it says that it ran, hands code
-- sent by the server its table (below) and, when the run asks for it (the
-- mark "assets/extension_tour.on" in the writable folder, which
-- scripts/run.sh leaves with RPG_EXTENSION_TOUR=1), shows each script-only
-- engine extension once above the game (extension_tour.lua). A player's
-- start shows the game alone.
print("init.lua: the sample scripts are loaded")

-- What code sent by the server and scripts from the writable folder may use
-- besides plain Lua: this table, and nothing else of the client. Its fields
-- are their globals (read-only); they define the globals that the client
-- calls through setHook, for the hooks whose arguments are plain values
-- (strings, numbers and the message buffer).
local hooks = {
    onMsgComing = true, onJsonMsgComing = true, onLuaMsgComing = true, GetAttrDetail = true, ShowActivity = true,
}
ServerApi = {
    print = print,
    getString = getString,
    getPlayerData = getPlayerData,
    SendJsonMsg = SendJsonMsg,
    i64 = i64,
    mp_unpack_nil = mp_unpack_nil,
    mp_unpack_bool = mp_unpack_bool,
    mp_unpack_uint64 = mp_unpack_uint64,
    mp_unpack_int64 = mp_unpack_int64,
    mp_unpack_double = mp_unpack_double,
    mp_unpack_peek_type = mp_unpack_peek_type,
    mp_unpack_raw_buffer = mp_unpack_raw_buffer,
    setHook = function(name, f)
        if not hooks[name] then
            error("setHook: '" .. tostring(name) .. "' is not a hook that server code may set", 2)
        end
        if f ~= nil and type(f) ~= "function" then
            error("setHook: a function or nil expected for '" .. name .. "'", 2)
        end
        rawset(_G, name, f)
    end,
}

local files = CCFileUtils:sharedFileUtils()
if files:isFileExist(files:getWritablePath() .. "assets/extension_tour.on") then
    extension_tour = require("extension_tour").run()
end
