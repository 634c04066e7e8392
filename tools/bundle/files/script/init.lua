-- The first script the client runs, once the character data has arrived.
-- The sample data has no game scripts yet: it says that it ran and, when the
-- run asks for it (the mark "assets/extension_tour.on" in the writable
-- folder, which scripts/run.sh leaves with RPG_EXTENSION_TOUR=1), shows each
-- script-only engine extension once above the game (extension_tour.lua). A
-- player's start shows the game alone.
print("init.lua: the sample scripts are loaded")
local files = CCFileUtils:sharedFileUtils()
if files:isFileExist(files:getWritablePath() .. "assets/extension_tour.on") then
    extension_tour = require("extension_tour").run()
end
