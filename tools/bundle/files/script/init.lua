-- The first script the client runs, once the character data has arrived.
-- The sample data has no game scripts yet: it only says that it ran.
print("init.lua: the sample scripts are loaded")
