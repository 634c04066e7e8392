// The layout tool's description: the widget tree from indentation, values
// typed by their form, images written per generation, and descriptions it
// refuses with the line at fault.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "tools/layout/LayoutFileWriter.h"

namespace layout_tool_test {

namespace {

// Tests the layout tool by feeding it text descriptions and checking what it produces: writeLayout
// turns a description string, or an already parsed Description, into JSON text for one Generation,
// which the helper here or an inline lambda parses with rapidjson so fields can be checked by
// path. parseDescription is called on its own where only refusal matters, and each refusal is
// caught as std::runtime_error and matched by a substring of its message. The shared-frames test
// runs a fixed order: parse the shared list, parse the description, record the sheet's pixels,
// then let useSharedFrames change the Description before the plist and layout are written from it.
rapidjson::Document written(const std::string& description, layoutgen::Generation g)
{
    rapidjson::Document doc;
    doc.Parse(layoutgen::writeLayout(description, g).c_str());
    EXPECT_FALSE(doc.HasParseError());
    return doc;
}

TEST(LayoutTool, IndentationMakesTheTreeAndValuesKeepTheirForm)
{
    // A line indented two spaces more becomes a child of the line above it, so a1 sits under a,
    // and b is the root's second child. The quoted text keeps its #, while the unquoted # after
    // tag starts a comment. Frames for tag 7 come before and after the tag 8 frame, and the test
    // expects them gathered under one node.
    const std::string description = R"(
layout tree design=100,50 old=none
Panel root
  Panel a
    Label a1 text=12 fontSize=12 scaleX=1.5 visible=false fontName=null
  Label b text="two words # not a comment" tag=-3   # a comment
timeline t loop=true
frame 7 0 positionx=1
frame 8 2 opacity=3
frame 7 4 positionx=2
)";
    // The older generation writes no version member at all, while the newer one writes the fixed
    // string checked next.
    rapidjson::Document older = written(description, layoutgen::Generation::Older);
    EXPECT_FALSE(older.HasMember("version"));
    rapidjson::Document doc = written(description, layoutgen::Generation::Newer);
    EXPECT_STREQ(doc["version"].GetString(), "1.0.0.0");
    // design=100,50 supplies designWidth as 100.
    EXPECT_EQ(doc["designWidth"].GetDouble(), 100);
    const rapidjson::Value& root = doc["widgetTree"];
    ASSERT_EQ(root["children"].Size(), 2u);
    // The path goes root, then its first child a, then a's first child a1; the options hold the
    // widget's keys, its name included.
    const rapidjson::Value& a1 = root["children"][0]["children"][0]["options"];
    EXPECT_STREQ(a1["name"].GetString(), "a1");
    // The text stays a string although 12 looks numeric, while fontSize=12 on the same line
    // becomes an int.
    EXPECT_STREQ(a1["text"].GetString(), "12") << "texts stay texts";
    EXPECT_EQ(a1["fontSize"].GetInt(), 12);
    EXPECT_DOUBLE_EQ(a1["scaleX"].GetDouble(), 1.5);
    EXPECT_TRUE(a1["visible"].IsFalse());
    EXPECT_TRUE(a1["fontName"].IsNull());
    const rapidjson::Value& b = root["children"][1]["options"];
    EXPECT_STREQ(b["text"].GetString(), "two words # not a comment");
    EXPECT_EQ(b["tag"].GetInt(), -3);

    const rapidjson::Value& timeline = doc["animation"]["actionlist"][0];
    EXPECT_TRUE(timeline["loop"].IsTrue());
    // Three frame lines give two action nodes: tag 7's frames at 0 and 4 share one node, so index
    // 1 of its frame list has frameid 4.
    ASSERT_EQ(timeline["actionnodelist"].Size(), 2u);
    EXPECT_EQ(timeline["actionnodelist"][0]["ActionTag"].GetInt(), 7);
    EXPECT_EQ(timeline["actionnodelist"][0]["actionframelist"].Size(), 2u);
    EXPECT_EQ(timeline["actionnodelist"][0]["actionframelist"][1]["frameid"].GetInt(), 4);
}

TEST(LayoutTool, ImagesAreNamesInTheOlderGenerationAndBlocksInTheNewer)
{
    // A plain name is an image file and a frame: prefix names a sheet frame. The older generation
    // writes bare names and marks the frame-based widget with useMergedTexture, while the newer
    // one writes a Data block per image with resourceType 0 for a file and 1 for a frame.
    const std::string description = "layout images\nPanel root\n"
                                    "  Button files normal=a.png pressed=b.png\n"
                                    "  Button frames normal=frame:a.png\n"
                                    "  LabelAtlas atlas charMapFile=c.png\n";
    rapidjson::Document older = written(description, layoutgen::Generation::Older);
    const rapidjson::Value& olderChildren = older["widgetTree"]["children"];
    EXPECT_STREQ(olderChildren[0]["options"]["pressed"].GetString(), "b.png");
    EXPECT_FALSE(olderChildren[0]["options"].HasMember("useMergedTexture"));
    EXPECT_TRUE(olderChildren[1]["options"]["useMergedTexture"].IsTrue());

    rapidjson::Document newer = written(description, layoutgen::Generation::Newer);
    const rapidjson::Value& children = newer["widgetTree"]["children"];
    EXPECT_STREQ(children[0]["options"]["pressedData"]["path"].GetString(), "b.png");
    EXPECT_EQ(children[0]["options"]["pressedData"]["resourceType"].GetInt(), 0);
    EXPECT_EQ(children[1]["options"]["normalData"]["resourceType"].GetInt(), 1);
    EXPECT_FALSE(children[1]["options"].HasMember("normal"));
    // Unlike the Button's normal key, charMapFile is written both by name and as a block.
    EXPECT_STREQ(children[2]["options"]["charMapFile"].GetString(), "c.png") << "still looked for by name";
    EXPECT_STREQ(children[2]["options"]["charMapFileData"]["path"].GetString(), "c.png");
}

TEST(LayoutTool, FaultyDescriptionsAreRefusedWithTheirLine)
{
    struct Case {
        const char* description;
        const char* message;
    };
    // Each message is matched as a substring, so the line prefix is checked too; the last case
    // names only the fault, with no line.
    const Case cases[] = {
        {"Panel root\nPanel second\n", "line 2: a second root widget"},
        {"Panel root width\n", "line 1: expected key=value"},
        {"frame 1 0 opacity=1\nPanel root\n", "line 1: frame before any timeline"},
        {"Panel root text=\"open\n", "line 1: unterminated quote"},
        {"sheet s a.png=0x4\nPanel root\n", "line 1: frame a.png has no size"},
        {"layout x\n", "has no widget"},
    };
    for (const Case& c : cases) {
        try {
            layoutgen::parseDescription(c.description);
            // Getting here means nothing was thrown, so the case counts as a failure.
            ADD_FAILURE() << "accepted: " << c.description;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // One widget of the older generation can not mix files and frames.
    EXPECT_THROW(layoutgen::writeLayout("Panel root\n  Button b normal=a.png pressed=frame:b.png\n",
                                        layoutgen::Generation::Older),
                 std::runtime_error);
    // The newer generation accepts the same mix, since each image gets its own block and
    // resourceType.
    EXPECT_NO_THROW(layoutgen::writeLayout("Panel root\n  Button b normal=a.png pressed=frame:b.png\n",
                                           layoutgen::Generation::Newer));
}

TEST(LayoutTool, SharedFramesLeaveTheOwnSheetsAndTheirSheetIsListed)
{
    // One name, one sheet: a frame that another sheet carries is left out of
    // the layout's own sheet (its picture keeps the block, so the other
    // frames keep their colours) and the carrying sheet is listed once,
    // relative to the layout's folder; the sheet that carries a frame keeps it.
    const std::map<std::string, std::string> shared = layoutgen::parseSharedFrames(
        "# common parts\nnewgui/common.plist bg.png btn.png\nnewgui/a0.plist icon.png\nitem.plist slot.png\n");
    // The layout's own sheet a0 is the one listed as newgui/a0.plist, so icon.png stays in it,
    // while bg.png and btn.png belong to common.plist and slot.png to item.plist.
    layoutgen::Description d = layoutgen::parseDescription(
        "layout a\nsheet a0 bg.png=8x8 icon.png=8x8 btn.png=8x8 slot.png=8x8 own.png=8x8\n"
        "Panel root backGroundImage=frame:bg.png\n  ImageView pic fileName=frame:icon.png\n");
    // The pixels are recorded first so the later check can show that dropping frames from the
    // plist leaves the picture unchanged.
    const std::vector<unsigned char> before = layoutgen::sheetPixels(d.sheets[0].layout);
    // With newgui as the layout's folder, sheets inside it are listed by bare name and item.plist
    // at the top level becomes ../item.plist.
    layoutgen::useSharedFrames(d, shared, "newgui");

    EXPECT_EQ(d.textures, (std::vector<std::string>{"a0.plist", "common.plist", "../item.plist"}));
    const std::string plist = layoutgen::writeSheetPlist(d.sheets[0], "a0.png");
    for (const char* kept : {"icon.png", "own.png"})
        EXPECT_NE(plist.find(std::string("<key>") + kept + "</key>"), std::string::npos) << kept << "\n" << plist;
    for (const char* left : {"bg.png", "btn.png", "slot.png"})
        EXPECT_EQ(plist.find(std::string("<key>") + left + "</key>"), std::string::npos) << left << "\n" << plist;
    EXPECT_EQ(layoutgen::sheetPixels(d.sheets[0].layout), before);
    // The widgets keep the names the code and the shared sheet know them by.
    const rapidjson::Document newer = [&] {
        rapidjson::Document doc;
        doc.Parse(layoutgen::writeLayout(d, layoutgen::Generation::Newer).c_str());
        return doc;
    }();
    // The background keeps the bare frame name bg.png, with no sheet path added.
    EXPECT_STREQ(newer["widgetTree"]["options"]["backGroundImageData"]["path"].GetString(), "bg.png");

    // A frame two sheets would carry is refused with its line.
    try {
        // x.png appears under both a.plist and b.plist, and the message names the second line,
        // where the repeat shows up.
        layoutgen::parseSharedFrames("a.plist x.png\nb.plist y.png x.png\n");
        ADD_FAILURE() << "a frame carried by two sheets was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("line 2: x.png"), std::string::npos) << e.what();
    }
}

} // namespace

} // namespace layout_tool_test
