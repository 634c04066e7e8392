// Scripts load a scene file made by the scene tool: the node tree with its
// components, read back through the components' own operations, and the
// file's triggers handed to the script global __onParseConfig.
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "extensions/studio/Reader/SceneReader.h"
#include "extensions/studio/Trigger/ObjectFactory.h"
#include "tests/extensions/GUI/ControlTestSupport.h"
#include "tests/scripting/LuaTestSupport.h"
#include "tests/support/TemporaryFolders.h"
#include "tools/scene/SceneFileWriter.h"

namespace scene_script_test {

using namespace engine;
using namespace engine::extension;

namespace {

// The control scene fixture gives the scene, which is set as the script global "scene"; each test
// gets its own temporary folder for the files it writes.
class SceneScriptTest : public testsupport::LuaTestOn<controltest::ControlSceneTest> {
protected:
    void SetUp() override
    {
        LuaTestOn<controltest::ControlSceneTest>::SetUp();
        m_stack->pushCCObject(scene, "CCScene");
        lua_setglobal(L, "scene");
        // An empty path means the folder could not be made, and the test stops there.
        dir = testsupport::makeTemporaryFolder("tableview-scenescript-");
        ASSERT_FALSE(dir.empty());
    }
    // The reader and object factory singletons are purged before the base teardown takes the
    // script engine away, and the folder goes last.
    void TearDown() override
    {
        SceneReader::purge();
        ObjectFactory::destroyInstance();
        LuaTestOn<controltest::ControlSceneTest>::TearDown();
        std::system(("rm -rf '" + dir + "'").c_str());
    }
    void write(const std::string& name, const std::string& text)
    {
        // Binary mode writes the text byte for byte.
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out << text;
    }
    std::string dir;
};

TEST_F(SceneScriptTest, ScriptsLoadASceneReadItsComponentsAndReceiveItsTriggers)
{
    write("values.json", R"({"hp": 30, "name": "gate"})");
    // The attribute component points at values.json by its full path inside the test folder; the
    // trigger line gives what the reader passes on to __onParseConfig.
    write("scene.json", scenegen::writeScene(R"(
        canvas 480 320
        node root tag=1
        node gate parent=root x=40 y=50 tag=2
        component gate CCComAttribute path=)" + dir + R"(/values.json type=0
        component gate CCBackgroundAudio name=hum path=hum.wav type=0 loop=1
        component gate CCComController
        trigger 9 events=2 conditions=Open actions=Say
    )"));
    // __onParseConfig is defined before the file is read so the reader finds it; "size" is filled
    // in by the load with the canvas size.
    run("configs = {}\n"
        "function __onParseConfig(kind, text) configs[#configs + 1] = kind .. ':' .. text; return true end\n"
        "reader = SceneReader:sharedSceneReader()\n"
        "size = CCSize(0, 0)\n"
        "root = reader:createNodeWithSceneFile('" +
        dir + "/scene.json', size)\n"
        "scene:addChild(root)\n"
        "gate = reader:getNodeByTag(2)\n"
        "values = tolua.cast(gate:getComponent('CCComAttribute'), 'CCComAttribute')\n"
        "hum = tolua.cast(gate:getComponent('hum'), 'CCComAudio')\n"
        "controller = tolua.cast(gate:getComponent('CCComController'), 'CCComController')\n");
    EXPECT_EQ("480 320", eval("size.width .. ' ' .. size.height"));
    EXPECT_EQ("40 50", eval("gate:getPositionX() .. ' ' .. gate:getPositionY()"));
    EXPECT_EQ("true", eval("gate:getParent() == root"));
    // getInt with a default gives 7 for the missing key "none".
    EXPECT_EQ("30 gate 7", eval("values:getInt('hp') .. ' ' .. values:getCString('name') .. ' ' .. "
                                "values:getInt('none', 7)"));
    EXPECT_EQ("true", eval("hum:isLoop()"));
    // The touch mode is set before touches are turned on, and they are turned off again after the
    // check.
    run("controller:setTouchMode(kCCTouchesOneByOne); controller:setTouchEnabled(true)");
    EXPECT_EQ("true", eval("controller:isTouchEnabled()"));
    run("controller:setTouchEnabled(false)");

    // One configuration call, kind 1, with the trigger array as JSON text.
    EXPECT_EQ("1", eval("#configs"));
    const std::string config = eval("configs[1]");
    // The text starts with the kind, a colon and the JSON array of triggers, first the one with id
    // 9.
    EXPECT_EQ(0u, config.find("1:[{\"id\":9,")) << config;
    EXPECT_NE(std::string::npos, config.find("\"classname\":\"Say\""));

    // Scripts attach components of their own.
    run("extra = CCComAttribute:create(); extra:setName('mine'); extra:setInt('n', 4); root:addComponent(extra)");
    EXPECT_EQ("4", eval("tolua.cast(root:getComponent('mine'), 'CCComAttribute'):getInt('n')"));
    EXPECT_EQ("1.2.0.0", eval("SceneReader:sceneReaderVersion()"));
}

} // namespace

} // namespace scene_script_test
