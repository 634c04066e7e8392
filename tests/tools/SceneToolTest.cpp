// The scene tool's description: parents named before their children, keys
// written under the file's names (left out when not given), null entries
// where asked, and descriptions it refuses with the line at fault.
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "tools/scene/SceneFileWriter.h"

namespace scene_tool_test {

namespace {

// The description is plain text, one item per line (canvas, node, component, child, trigger) with
// key=value options and # comments; the test checks where each one lands in the JSON that
// writeScene returns.
TEST(SceneTool, NodesComponentsAndTriggersGoWhereTheFileFormatPutsThem)
{
    rapidjson::Document doc;
    // The c_str pointer comes from the temporary string writeScene returns, which lives until the
    // end of this full expression, so Parse reads it before it is destroyed.
    doc.Parse(scenegen::writeScene(R"(
canvas 100 50   # a comment
node root
component root CCSprite name=s path=a.png type=1 plist=a.plist action=run
component root null
node kid parent=root x=1.5 tag=-2 class=CCSprite
child root null
trigger 3 events=1,-1 conditions=C actions=A,B
)")
                  .c_str());
    // If parsing failed, every lookup below would run on an invalid document, so the test stops
    // here.
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_EQ(100, doc["CanvasSize"]["_width"].GetInt());
    // Only the kid node was given x=, so the root object carries no x key.
    EXPECT_FALSE(doc.HasMember("x")) << "keys not given stay out";
    const rapidjson::Value& sprite = doc["components"][0];
    EXPECT_STREQ("s", sprite["name"].GetString());
    // The component's action= option is written as selectedactionname, while plist= and type= go
    // into its nested fileData object as plistFile and resourceType.
    EXPECT_STREQ("run", sprite["selectedactionname"].GetString());
    EXPECT_STREQ("a.plist", sprite["fileData"]["plistFile"].GetString());
    EXPECT_EQ(1, sprite["fileData"]["resourceType"].GetInt());
    EXPECT_TRUE(doc["components"][1].IsNull());
    // kid names root as its parent, so it becomes the root's first game object, with class=
    // written as classname and tag= as objecttag.
    const rapidjson::Value& kid = doc["gameobjects"][0];
    EXPECT_STREQ("CCSprite", kid["classname"].GetString());
    EXPECT_EQ(1.5, kid["x"].GetDouble());
    EXPECT_EQ(-2, kid["objecttag"].GetInt());
    EXPECT_FALSE(kid.HasMember("Triggers")) << "triggers belong to the root";
    EXPECT_TRUE(doc["gameobjects"][1].IsNull());
    const rapidjson::Value& trigger = doc["Triggers"][0];
    EXPECT_EQ(3, trigger["id"].GetInt());
    // events=1,-1 becomes a list of objects, each holding one id, so the second object's id is -1.
    EXPECT_EQ(-1, trigger["events"][1]["id"].GetInt());
    EXPECT_STREQ("B", trigger["actions"][1]["classname"].GetString());
}

// Each bad description must throw std::runtime_error; lines are counted from 1, and the empty text
// fails on the whole scene rather than on a line.
TEST(SceneTool, BadDescriptionsNameTheirLine)
{
    const struct {
        const char* description;
        const char* error;
    } cases[] = {
        {"", "a scene needs a node"},
        {"node a\nnode b", "line 2: only the first node may lack a parent"},
        {"node a\nnode b parent=c", "line 2: no node named c"},
        {"node a\ncomponent a CCSprite colour=red", "line 2: unknown component key colour"},
        {"node a x=1\nnode b parent=a size=3", "line 2: unknown node key size"},
        {"canvas 1\nnode a", "line 1: canvas needs a width and a height"},
        {"node a\nwidget a", "line 2: unknown item widget"},
    };
    for (const auto& c : cases) {
        try {
            scenegen::writeScene(c.description);
            // Reached only when writeScene returned without throwing.
            ADD_FAILURE() << "accepted: " << c.description;
        } catch (const std::runtime_error& e) {
            // A substring match, so the message may carry more text around the expected part.
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.error)) << e.what();
        }
    }
}

} // namespace

} // namespace scene_tool_test
