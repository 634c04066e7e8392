-- A tour of the script-only engine extensions, run once from init.lua: each
-- extension is used once, off screen, on a hidden node of the running scene,
-- and what it answered goes into extension_tour.results under the
-- extension's name (and is printed). The answers of the asynchronous armature
-- load, the armature's events and the list's listener arrive on the frames
-- that follow. A file the data lacks skips its part with one line.
local M = {
    results = {},
    files = {
        armature = "armature/beacon.ExportJson",
        armatureName = "beacon",
        armatureMovement = "flash",
        layout = "newgui/alert-yesnook.json",
        layoutButton = "btn_close",
        scene = "scene/tour.json",
    },
}

local function note(name, what)
    M.results[name] = what
    print("extension tour: " .. name .. ": " .. what)
end

local function have(path)
    local utils = CCFileUtils:sharedFileUtils()
    return utils:isFileExist(utils:fullPathForFilename(path))
end

-- Runs one part; an error is noted as the part's answer and the tour goes on.
local function part(name, f)
    local ok, err = pcall(f)
    if not ok then
        note(name, "failed: " .. tostring(err))
    end
end

local function nodeSetters()
    local a, b = CCNode:create(), CCNode:create()
    a:setAnchorPoint(0.25, 1)
    b:setAnchorPoint(CCPoint(0.25, 1))
    a:setContentSize(40, 30)
    b:setContentSize(CCSize(40, 30))
    local pa, pb = a:getAnchorPoint(), b:getAnchorPoint()
    local sa, sb = a:getContentSize(), b:getContentSize()
    local alike = pa.x == pb.x and pa.y == pb.y and sa.width == sb.width and sa.height == sb.height
    note("node setters", "anchor " .. pa.x .. "," .. pa.y .. " size " .. sa.width .. "x" .. sa.height ..
        (alike and ", both forms alike" or ", the forms differ"))
end

local function scrollView(holder)
    local view = CCScrollView:create(CCSize(100, 100))
    view:setContentSize(100, 300)
    local calls = 0
    view:registerScriptHandler(function() calls = calls + 1 end, kScrollViewScroll)
    holder:addChild(view)
    -- A view under a hidden node would still take the touches on its frame.
    view:setTouchEnabled(false)
    view:setContentOffset(CCPoint(0, -50))
    note("scroll view", "scrolled " .. calls .. " time(s) to " .. view:getContentOffset().y)
end

local function tableView(holder)
    local view = CCTableView:create(CCSize(100, 100))
    local made = 0
    view:registerScriptHandler(function() return 5 end, CCTableView.kNumberOfCellsInTableView)
    view:registerScriptHandler(function() return 40, 100 end, CCTableView.kTableCellSizeForIndex)
    view:registerScriptHandler(function(table, index)
        local cell = table:dequeueCell()
        if cell == nil then
            made = made + 1
            cell = CCTableViewCell:new()
        end
        return cell
    end, CCTableView.kTableCellSizeAtIndex)
    view:setVerticalFillOrder(kCCTableViewFillTopDown)
    holder:addChild(view)
    view:setTouchEnabled(false)
    view:reloadData()
    note("table view", made .. " cells made for 5 rows 40 high in a view 100 high")
end

local function controls(holder)
    local button = CCControlButton:create("tour", "sans", 12)
    local heard = 0
    button:addHandleOfControlEvent(function() heard = heard + 1 end, CCControlEventTouchUpInside)
    holder:addChild(button)
    button:sendActionsForControlEvents(CCControlEventTouchUpInside)
    note("controls", "button heard " .. heard .. " event(s)")
end

local function editBox(holder)
    local box = CCEditBox:create(CCSize(120, 24), CCScale9Sprite:create())
    box:registerScriptEditBoxHandler(function() end)
    holder:addChild(box)
    box:setText("tour")
    note("edit box", "holds '" .. box:getText() .. "'")
end

-- Loads the armature file on the loader thread; once loaded, an armature
-- plays a movement and reports each of its movement and frame events once.
local function armature(holder)
    if not have(M.files.armature) then
        note("armature", "skipped, " .. M.files.armature .. " is not in the data")
        return
    end
    local manager = CCArmatureDataManager:sharedArmatureDataManager()
    manager:addArmatureFileInfoAsync(M.files.armature, function(progress)
        note("armature loading", "progress " .. progress)
        if progress < 1 or M.armature then
            return
        end
        part("armature", function()
            local figure = CCArmature:create(M.files.armatureName)
            M.armature = figure
            local seen, order = {}, {}
            local function saw(line)
                if not seen[line] then
                    seen[line] = true
                    order[#order + 1] = line
                    note("armature", table.concat(order, ", "))
                end
            end
            local animation = figure:getAnimation()
            animation:setMovementEventCallFunc(function(_, kind, id) saw("movement " .. kind .. " " .. id) end)
            animation:setFrameEventCallFunc(function(bone, event) saw("frame " .. bone:getName() .. " " .. event) end)
            holder:addChild(figure)
            animation:play(M.files.armatureMovement)
        end)
    end)
end

-- Reads the scene file: its node tree, the components made by class name,
-- and its triggers handed to __onParseConfig (the game's own handler, when
-- there is one, still gets them).
local function sceneFile(holder)
    if not have(M.files.scene) then
        note("scene", "skipped, " .. M.files.scene .. " is not in the data")
        return
    end
    local previous = __onParseConfig
    local configs = 0
    __onParseConfig = function(kind, text)
        configs = configs + 1
        if previous then
            return previous(kind, text)
        end
        return true
    end
    local size = CCSize(0, 0)
    local ok, root = pcall(function() return SceneReader:sharedSceneReader():createNodeWithSceneFile(M.files.scene, size) end)
    __onParseConfig = previous
    if not ok or root == nil then
        note("scene", "could not read " .. M.files.scene)
        return
    end
    holder:addChild(root)
    note("scene", "canvas " .. size.width .. "x" .. size.height .. ", " .. root:getChildrenCount() .. " child node(s)")
    local names = {}
    local function collect(node)
        for _, class in ipairs({"CCComAttribute", "CCBackgroundAudio", "CCComController", "CCComRender"}) do
            if node:getComponent(class) ~= nil then
                names[#names + 1] = class
            end
        end
        local children = node:getChildren()
        for i = 0, (children and children:count() or 0) - 1 do
            collect(tolua.cast(children:objectAtIndex(i), "CCNode"))
        end
    end
    collect(root)
    note("components", table.concat(names, " "))
    note("triggers", configs .. " configuration call(s)")
end

-- A layout file's button with a touch listener (it hears touches once
-- extension_tour.touchGroup is touch-enabled and the holder shown) and a
-- margin, and a list that scrolls by itself telling its listener.
local function widgets(holder)
    -- Hidden widgets still take touches: the group listens to none, so that
    -- the screen under the tour keeps its own.
    local group = TouchGroup:create()
    M.touchGroup = group
    holder:addChild(group)
    group:setTouchEnabled(false) -- after it enters: entering turns touches on
    local list = ScrollView:create()
    list:setSize(CCSize(100, 100))
    list:setInnerContainerSize(CCSize(100, 300))
    list:addEventListenerScrollView(function(_, kind)
        if not M.results["widget listener"] then
            note("widget listener", "scroll view event " .. kind)
        end
    end)
    group:addWidget(list)
    list:jumpToBottom()
    list:scrollToTop(0.1, false)

    if FuncAssemble == nil or not have(M.files.layout) then
        note("layout", "skipped, " .. M.files.layout .. " is not in the data")
        return
    end
    local root = FuncAssemble:singleton():LoadWidgetFromJsonFile(M.files.layout)
    if root == nil then
        note("layout", "could not load " .. M.files.layout)
        return
    end
    group:addWidget(root)
    local button = UIHelper:seekWidgetByName(root, M.files.layoutButton)
    button:addTouchEventListener(function(_, kind) note("widget touch", "event " .. kind) end)
    local parameter = LinearLayoutParameter:create()
    parameter:setMargin({left = 1, top = 2, right = 3, bottom = 4})
    button:setLayoutParameter(parameter)
    local m = button:getLayoutParameter(LAYOUT_PARAMETER_LINEAR):getMargin()
    note("layout", M.files.layoutButton .. " of " .. M.files.layout .. " with margin " .. m.left .. " " .. m.top ..
        " " .. m.right .. " " .. m.bottom)
end

function M.run()
    local scene = CCDirector:sharedDirector():getRunningScene()
    if scene == nil then
        print("extension tour: no running scene, nothing to show the extensions on")
        return M
    end
    local holder = CCNode:create()
    holder:setVisible(false)
    scene:addChild(holder)
    M.holder = holder
    part("node setters", nodeSetters)
    part("scroll view", function() scrollView(holder) end)
    part("table view", function() tableView(holder) end)
    part("controls", function() controls(holder) end)
    part("edit box", function() editBox(holder) end)
    part("armature", function() armature(holder) end)
    part("scene", function() sceneFile(holder) end)
    part("widget listener", function() widgets(holder) end)
    return M
end

return M
