-- A tour of the script-only engine extensions, run from init.lua when a run
-- asks for it: each extension is used once, as a script author would, on a
-- node shown above the game on a dark backdrop (on the overlay, or the running
-- scene when there is none), and
-- what it answered goes into extension_tour.results under the extension's
-- name (and is printed). The answers of the asynchronous armature load, the
-- armature's events, its collider bodies and the list's listener arrive on
-- the frames that follow. A file the data lacks skips its part with one line.
--
-- What is shown where (scene points, origin at the lower left): the lamp post
-- armature twice its size with its lower left corner at armatureAt, and its
-- collider polygons drawn contourShift points to its right; the controls
-- along the top; the table view and the edit box on the right; the scene
-- file's nodes and the layout at the lower left.
local M = {
    results = {},
    armatureAt = {x = 640, y = 200},
    contourShift = 120,
    files = {
        armature = "armature/beacon.ExportJson",
        armatureName = "beacon",
        armatureMovements = {"flash", "dim"},
        armatureGlow = "beacon_glow.png",
        pickerSheet = "extensions/CCControlColourPickerSpriteSheet.plist",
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
    -- The view would take the touches on its frame, over the screen below.
    view:setTouchEnabled(false)
    view:setContentOffset(CCPoint(0, -50))
    note("scroll view", "scrolled " .. calls .. " time(s) to " .. view:getContentOffset().y)
end

-- A list of a thousand rows: the view makes only the cells that fit and
-- asks only for the rows that come into sight.
local function tableView(holder)
    local view = CCTableView:create(CCSize(100, 100))
    local made, asked, highest = 0, 0, -1
    view:registerScriptHandler(function() return 1000 end, CCTableView.kNumberOfCellsInTableView)
    view:registerScriptHandler(function() return 40, 100 end, CCTableView.kTableCellSizeForIndex)
    view:registerScriptHandler(function(table, index)
        asked = asked + 1
        highest = math.max(highest, index)
        local cell = table:dequeueCell()
        if cell == nil then
            made = made + 1
            cell = CCTableViewCell:new()
        end
        return cell
    end, CCTableView.kTableCellSizeAtIndex)
    view:setVerticalFillOrder(kCCTableViewFillTopDown)
    view:setPosition(820, 300)
    holder:addChild(view)
    view:setTouchEnabled(false)
    view:reloadData()
    -- Halfway down the list: the rows around 500 come into sight.
    view:setContentOffset(CCPoint(0, -20000))
    note("table view", made .. " cells made for 1000 rows 40 high in a view 100 high; " .. asked ..
        " rows asked for, the last " .. highest)
end

local function controls(holder)
    local button = CCControlButton:create("tour", "sans", 12)
    local heard = 0
    button:addHandleOfControlEvent(function() heard = heard + 1 end, CCControlEventTouchUpInside)
    button:setPosition(60, 600)
    holder:addChild(button)
    button:sendActionsForControlEvents(CCControlEventTouchUpInside)
    note("controls", "button heard " .. heard .. " event(s), margins " .. CCControlButtonMarginLR .. " and " ..
        CCControlButtonMarginTB)
end

-- Each value control of the family, its value set once by the script; the
-- colour picker first, whose sprite sheet gives the others their sprites.
local function valueControls(holder)
    if not have(M.files.pickerSheet) then
        note("value controls", "skipped, " .. M.files.pickerSheet .. " is not in the data")
        return
    end
    local heard = {}
    local function listen(control, name)
        control:addHandleOfControlEvent(function() heard[name] = (heard[name] or 0) + 1 end,
            CCControlEventValueChanged)
        control:setTouchEnabled(false)
    end
    local picker = CCControlColourPicker:create()
    picker:setPosition(240, 560)
    holder:addChild(picker)
    listen(picker, "picker")
    picker:setColor(ccc3(0, 255, 255))
    local hue, disc = picker:getHuePicker(), picker:getcolourPicker()
    hue:setTouchEnabled(false)
    disc:setTouchEnabled(false)
    note("colour picker", "hue " .. hue:getHue() .. ", saturation " .. disc:getSaturation() .. ", brightness " ..
        disc:getBrightness())

    local function sprite(name) return CCSprite:createWithSpriteFrameName(name) end
    local slider = CCControlSlider:create(sprite("huePickerBackground.png"), sprite("colourPickerShadow.png"),
        sprite("colourPicker.png"))
    slider:setPosition(440, 600)
    holder:addChild(slider)
    listen(slider, "slider")
    slider:setMaximumValue(10)
    slider:setValue(4)

    local sheet = (string.gsub(M.files.pickerSheet, "%.plist$", ".png"))
    local dial = CCControlPotentiometer:create(sheet, sheet, sheet)
    dial:setScale(0.1)
    dial:setPosition(560, 600)
    holder:addChild(dial)
    listen(dial, "potentiometer")
    dial:setValue(0.5)

    local stepper = CCControlStepper:create(sprite("colourPicker.png"), sprite("colourPicker.png"))
    stepper:setPosition(640, 600)
    holder:addChild(stepper)
    listen(stepper, "stepper")
    stepper:setStepValue(5)
    stepper:setValue(15)

    local switch = CCControlSwitch:create(sprite("colourPickerShadow.png"), sprite("colourPickerOverlay.png"),
        sprite("colourPickerBackground.png"), sprite("colourPicker.png"))
    switch:setPosition(720, 600)
    holder:addChild(switch)
    listen(switch, "switch")
    switch:setOn(false)

    note("value controls", "slider " .. slider:getValue() .. " (" .. (heard.slider or 0) .. "), potentiometer " ..
        dial:getValue() .. " (" .. (heard.potentiometer or 0) .. "), stepper " .. stepper:getValue() .. " (" ..
        (heard.stepper or 0) .. "), switch " .. tostring(switch:isOn()) .. " (" .. (heard.switch or 0) .. ")")
end

local function editBox(holder)
    local box = CCEditBox:create(CCSize(120, 24), CCScale9Sprite:create())
    box:registerScriptEditBoxHandler(function() end)
    box:setPosition(820, 120)
    holder:addChild(box)
    box:setTouchEnabled(false)
    box:setText("tour")
    note("edit box", "holds '" .. box:getText() .. "'")
end

-- The armature's collider bodies once its movements are over: their corners
-- read, and their polygons drawn into a render texture shown beside it.
local function colliders(holder, figure)
    local bodies = figure:getBone("post"):getColliderBodyList()
    if bodies == nil then
        note("collider bodies", "none")
        return
    end
    local corners = {}
    for i = 0, bodies:count() - 1 do
        local list = tolua.cast(bodies:objectAtIndex(i), "ColliderBody"):getCalculatedVertexList()
        for j = 0, list:count() - 1 do
            local v = tolua.cast(list:objectAtIndex(j), "CCContourVertex2")
            corners[#corners + 1] = math.floor(v.x + 0.5) .. "," .. math.floor(v.y + 0.5)
        end
    end
    local size = CCDirector:sharedDirector():getWinSize()
    local canvas = CCRenderTexture:create(size.width, size.height)
    canvas:setPosition(size.width / 2 + M.contourShift, size.height / 2)
    holder:addChild(canvas, 2)
    canvas:beginWithClear(0, 0, 0, 0)
    figure:drawContour()
    canvas:endToLua()
    note("collider bodies", bodies:count() .. " body, corners " .. table.concat(corners, " ") .. ", drawn " ..
        M.contourShift .. " to the right")
end

-- Loads the armature file on the loader thread; once loaded, an armature
-- shows a display added at run time on its lamp, plays a list of two
-- movements and reports each of its movement and frame events once; after
-- the last movement its collider bodies are read and drawn.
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
            local last = M.files.armatureMovements[#M.files.armatureMovements]
            local animation = figure:getAnimation()
            animation:setMovementEventCallFunc(function(_, kind, id)
                saw("movement " .. kind .. " " .. id)
                if kind == COMPLETE and id == last then
                    part("collider bodies", function() colliders(holder, figure) end)
                end
            end)
            animation:setFrameEventCallFunc(function(bone, event) saw("frame " .. bone:getName() .. " " .. event) end)
            figure:setScale(2)
            holder:addChild(figure, 1)

            -- A display the data does not name, added to the lamp and shown
            -- whatever the key frames say.
            local lamp = figure:getBone("lamp")
            local glow = CCSkin:createWithSpriteFrameName(M.files.armatureGlow)
            local index = lamp:getDisplayManager():getDecorativeDisplayList():count()
            lamp:addDisplay(glow, index)
            lamp:changeDisplayWithIndex(index, true)
            note("armature display", "lamp shows " .. tolua.cast(lamp:getDisplayRenderNode(), "CCSkin"):getDisplayName() ..
                " as display " .. lamp:getDisplayManager():getCurrentDisplayIndex())

            animation:playWithNames(M.files.armatureMovements, 0, false)
            local box = figure:boundingBox()
            figure:setPosition(figure:getPositionX() + M.armatureAt.x - box.origin.x,
                figure:getPositionY() + M.armatureAt.y - box.origin.y)
            box = figure:boundingBox()
            note("armature box", math.floor(box.origin.x + 0.5) .. "," .. math.floor(box.origin.y + 0.5) .. " " ..
                math.floor(box.size.width + 0.5) .. "x" .. math.floor(box.size.height + 0.5))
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
    -- The group listens to no touches, so that the screen under the tour
    -- keeps its own.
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
    -- On the game's overlay when there is one: it moves on with every scene
    -- change (the main scene follows the login's), so the tour stays above.
    local overlay = ImplHelperOverlayer and ImplHelperOverlayer:sharedImplOverlayer()
    local holder = CCNode:create()
    if overlay ~= nil then
        overlay:addChild(holder, 10000)
    else
        scene:addChild(holder, 10000)
    end
    holder:addChild(CCLayerColor:create(ccc4(16, 16, 24, 255)), -1)
    M.holder = holder
    part("node setters", nodeSetters)
    part("scroll view", function() scrollView(holder) end)
    part("table view", function() tableView(holder) end)
    part("controls", function() controls(holder) end)
    part("value controls", function() valueControls(holder) end)
    part("edit box", function() editBox(holder) end)
    part("armature", function() armature(holder) end)
    part("scene", function() sceneFile(holder) end)
    part("widget listener", function() widgets(holder) end)
    return M
end

return M
