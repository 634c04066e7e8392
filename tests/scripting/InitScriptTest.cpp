// The sample data's first script, run as the client runs it (the script host
// started as at launch, "init.lua" through the game's dofile) on a running
// scene, with the files its tour of the script-only extensions reads made by
// the tools: an armature from the armature tool and a scene file from the
// scene tool (as the bundle carries them), a layout from the layout tool and
// the colour picker's sheet. Asked for, each extension answers once; a
// start that does not ask runs no tour.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "Classes/ScriptEntryPoints.h"
#include "Classes/network/NetServices.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "extensions/studio/Reader/GUIReader.h"
#include "extensions/studio/Reader/SceneReader.h"
#include "extensions/studio/Trigger/ObjectFactory.h"
#include "extensions/studio/armature/utils/CCArmatureDataManager.h"
#include "extensions/studio/armature/utils/CCDataReaderHelper.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"
#include "tests/extensions/GUI/ControlTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/armature/ArmatureFileWriter.h"
#include "tools/layout/LayoutFileWriter.h"
#include "tools/colour_picker/ColourPickerSheet.h"
#include "tools/scene/SceneFileWriter.h"

namespace init_script_test {

namespace fs = std::filesystem;
using namespace engine;

namespace {

const std::string kSourceRoot = std::string(TEST_FIXTURES_DIR) + "/../../";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string joined(const testsupport::LogCapture& log)
{
    std::string out;
    for (const std::string& line : log.lines()) {
        out += line + "\n";
    }
    return out;
}

class InitScriptTest : public controltest::ControlSceneTest {
protected:
    void SetUp() override
    {
        ControlSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        const std::string folder = testsupport::makeTemporaryFolder("manual-initscript-");
        ASSERT_FALSE(folder.empty());
        m_root = folder + "/";
        m_bundle = m_root + "Resources/";
        CCFileUtils::purgeFileUtils();
        CCFileUtilsLinux::setResourceDirectory(m_bundle);
        CCFileUtilsLinux::setDataDirectory(m_root + "data");
        CCFileUtils::sharedFileUtils()->addSearchPath("script");
        resetNetServices();
        startScriptHost();
        m_stack = CCLuaEngine::defaultEngine()->getLuaStack();
        L = m_stack->getLuaState();
    }
    void TearDown() override
    {
        if (scene) {
            scene->removeAllChildrenWithCleanup(true);
        }
        CCPoolManager::sharedPoolManager()->pop();
        FuncAssemble::purge();
        extension::GUIReader::purge();
        extension::SceneReader::purge();
        extension::ObjectFactory::destroyInstance();
        extension::CCArmatureDataManager::purge();
        CCScriptEngineManager::purgeSharedManager();
        CCFileUtils::purgeFileUtils();
        resetNetServices();
        ControlSceneTest::TearDown();
        fs::remove_all(m_root);
    }

    void write(const std::string& name, const std::string& bytes)
    {
        fs::create_directories(fs::path(m_bundle + name).parent_path());
        std::ofstream(m_bundle + name, std::ios::binary) << bytes;
    }
    // The sheet's image as the layout tool draws it.
    void writeSheetImage(const std::string& name, const layoutgen::Sheet& sheet)
    {
        std::vector<unsigned char> pixels = layoutgen::sheetPixels(sheet.layout);
        CCImage* image = new CCImage();
        ASSERT_TRUE(image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData,
                                             std::max(1, sheet.layout.width), std::max(1, sheet.layout.height), 8));
        ASSERT_TRUE(image->saveToFile((m_bundle + name).c_str(), false));
        image->release();
    }
    // The sample data's scripts and the files their tour reads: the
    // armature and the scene as the bundle carries them, the layout as the
    // layout tool writes it.
    // The mark with which a run asks for the tour.
    void askForTheTour()
    {
        const std::string assets = CCFileUtils::sharedFileUtils()->getWritablePath() + "assets/";
        fs::create_directories(assets);
        std::ofstream(assets + "extension_tour.on");
    }
    void writeSampleData()
    {
        for (const char* file : {"script/init.lua", "script/extension_tour.lua", "armature/beacon.ExportJson",
                                 "armature/beacon0.plist", "armature/beacon0.png", "scene/tour.json",
                                 "scene/tour_values.json"}) {
            write(file, readFile(kSourceRoot + "tools/bundle/files/" + file));
        }
        const layoutgen::Description layout =
            layoutgen::parseDescription(readFile(kSourceRoot + "tools/layout/samples/alert-yesnook.txt"));
        for (const layoutgen::Sheet& sheet : layout.sheets) {
            write("newgui/" + sheet.name + ".plist", layoutgen::writeSheetPlist(sheet, sheet.name + ".png"));
            writeSheetImage("newgui/" + sheet.name + ".png", sheet);
        }
        write("newgui/alert-yesnook.json", layoutgen::writeLayout(layout, layoutgen::Generation::Newer));
        ASSERT_TRUE(colourpicker::writeSheet(m_bundle));
    }
    std::string result(const std::string& name)
    {
        lua_getglobal(L, "extension_tour");
        if (!lua_istable(L, -1)) {
            lua_settop(L, 0);
            return "<no tour>";
        }
        lua_getfield(L, -1, "results");
        lua_getfield(L, -1, name.c_str());
        std::string out = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<none>";
        lua_settop(L, 0);
        return out;
    }
    // Frames (with a little time for the loader thread) until the result
    // holds the text, for at most a minute.
    void framesUntil(const std::string& name, const std::string& text)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (result(name).find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            director->getScheduler()->update(1.0f / 60);
            CCPoolManager::sharedPoolManager()->pop();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    std::string m_root, m_bundle;
    CCLuaStack* m_stack = nullptr;
    lua_State* L = nullptr;
};

TEST_F(InitScriptTest, TheSampleDataShowsEachScriptOnlyExtensionOnce)
{
    writeSampleData();
    askForTheTour();
    testsupport::LogCapture log;
    runInitScript();
    framesUntil("collider bodies", "drawn");
    framesUntil("widget listener", "event");
    // The tour takes no touches; listening, its layout's button hears a tap
    // (on the middle of the message box's close button, 300,40 in the box).
    tap(300, 40);
    EXPECT_EQ("<none>", result("widget touch"));
    m_stack->executeString("extension_tour.touchGroup:setTouchEnabled(true)");
    tap(300, 40);
    struct Expected {
        const char* extension;
        const char* answer;
    };
    const Expected expected[] = {
        {"node setters", "anchor 0.25,1 size 40x30, both forms alike"},
        {"scroll view", "scrolled 1 time(s) to -50"},
        {"table view", "3 cells made for 1000 rows 40 high in a view 100 high; 6 rows asked for, the last 499"},
        {"controls", "button heard 1 event(s), margins 8 and 2"},
        {"colour picker", "hue 180, saturation 1, brightness 1"},
        {"value controls", "slider 4 (2), potentiometer 0.5 (1), stepper 15 (1), switch false (1)"},
        {"edit box", "holds 'tour'"},
        {"armature loading", "progress 1"},
        {"armature", "movement 0 flash, frame lamp flash, movement 1 flash, movement 0 dim, movement 1 dim"},
        {"armature display", "lamp shows beacon_glow.png as display 1"},
        {"armature box", "640,200 32x96"},
        {"collider bodies", "1 body, corners 648,200 664,200 664,280 648,280, drawn 120 to the right"},
        {"scene", "canvas 480x320, 1 child node(s)"},
        {"components", "CCComAttribute CCComController"},
        {"triggers", "1 configuration call(s)"},
        {"widget listener", "scroll view event 4"},
        {"widget touch", "event 2"},
        {"layout", "btn_close of newgui/alert-yesnook.json with margin 1 2 3 4"},
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(e.answer, result(e.extension)) << e.extension;
    }
    EXPECT_TRUE(log.contains("init.lua: the sample scripts are loaded")) << joined(log);
    EXPECT_TRUE(log.contains("extension tour: edit box: holds 'tour'")) << joined(log);
    EXPECT_FALSE(log.contains("[LUA ERROR]")) << joined(log);
}

// The bundle carries the armature and the scene as their tools write them
// from the samples' descriptions.
TEST(InitScriptData, TheToursArmatureAndSceneAreTheToolsOutput)
{
    const armaturegen::Description beacon =
        armaturegen::parseDescription(readFile(kSourceRoot + "tools/armature/samples/beacon.txt"));
    EXPECT_EQ(armaturegen::writeJson(beacon), readFile(kSourceRoot + "tools/bundle/files/armature/beacon.ExportJson"));
    EXPECT_EQ(armaturegen::writeSheetPlist(armaturegen::layoutSheet(beacon), "beacon0.png"),
              readFile(kSourceRoot + "tools/bundle/files/armature/beacon0.plist"));
    EXPECT_EQ(scenegen::writeScene(readFile(kSourceRoot + "tools/scene/samples/tour.txt")),
              readFile(kSourceRoot + "tools/bundle/files/scene/tour.json"));
}

TEST_F(InitScriptTest, AStartThatDoesNotAskRunsNoTour)
{
    writeSampleData();
    testsupport::LogCapture log;
    runInitScript();
    EXPECT_EQ("<no tour>", result("edit box"));
    EXPECT_EQ(0u, scene->getChildrenCount()) << "nothing was added over the game";
    EXPECT_TRUE(log.contains("init.lua: the sample scripts are loaded")) << joined(log);
    EXPECT_FALSE(log.contains("extension tour")) << joined(log);
}

TEST_F(InitScriptTest, WithoutItsFilesTheTourSkipsThoseParts)
{
    for (const char* script : {"init.lua", "extension_tour.lua"}) {
        write(std::string("script/") + script, readFile(kSourceRoot + "tools/bundle/files/script/" + script));
    }
    askForTheTour();
    testsupport::LogCapture log;
    runInitScript();
    EXPECT_EQ("skipped, armature/beacon.ExportJson is not in the data", result("armature"));
    EXPECT_EQ("skipped, scene/tour.json is not in the data", result("scene"));
    EXPECT_EQ("skipped, newgui/alert-yesnook.json is not in the data", result("layout"));
    EXPECT_EQ("skipped, extensions/CCControlColourPickerSpriteSheet.plist is not in the data", result("value controls"));
    EXPECT_EQ("holds 'tour'", result("edit box"));
    EXPECT_FALSE(log.contains("[LUA ERROR]")) << joined(log);
}

} // namespace

} // namespace init_script_test
