-- The first script the client runs, once the character data has arrived.
-- The sample data has no game scripts yet: it says that it ran, then shows
-- each script-only engine extension once (extension_tour.lua).
print("init.lua: the sample scripts are loaded")
extension_tour = require("extension_tour").run()
