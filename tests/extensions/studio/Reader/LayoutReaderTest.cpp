// The layout file reader: version numbers and the reader they pick, the top
// level (sprite sheets first, the design size, the animation section played
// by name), the translation hook, hand-written files in the optional and
// older forms, and malformed files that fail with one log line.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCScheduler.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "extensions/studio/Action/UIAction.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelAtlas.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "tests/extensions/studio/Reader/LayoutReaderTestSupport.h"
#include "tests/support/LogCapture.h"

namespace layout_reader_test {

using namespace engine;
using namespace engine::gui;
using engine::extension::GUIReader;
using layoutgen::Generation;

namespace {

class LayoutReaderTest : public readertest::LayoutReaderTest {
protected:
    std::string fixture(const std::string& name)
    {
        std::ifstream in(std::string(TEST_FIXTURES_DIR) + "/layouts/" + name, std::ios::binary);
        EXPECT_TRUE(in.good()) << name;
        std::stringstream text;
        text << in.rdbuf();
        return write(name, text.str());
    }
};

TEST(LayoutVersion, FourFieldsMakeOneNumber)
{
    struct Case {
        const char* text;
        int number;
    };
    const Case cases[] = {
        {"1.0.0.0", 1000},   {"0.2.5.0", 250},  {"0.2.4.9", 249},
        {"1.2.3", 0},        // shorter than 7 characters
        {"1.20.30", 3303},   // the last field read again without its last character
        {"", 0},             {" 1.2.3.4", 1234}, {"-1.0.0.0", -1000},
        {"a.b.c.d", 0},      {"99999999999999.9.9.9", 2147483647},
    };
    GUIReader* reader = GUIReader::shareReader();
    for (const Case& c : cases) {
        EXPECT_EQ(reader->getVersionInteger(c.text), c.number) << c.text;
    }
    EXPECT_EQ(reader->getVersionInteger(nullptr), 0);
    GUIReader::purge();
}

TEST_F(LayoutReaderTest, TheVersionPicksTheReader)
{
    // Only the newer reader sets a panel's layout type.
    struct Case {
        const char* versionMember;
        bool newer;
    };
    const Case cases[] = {
        {R"("version": "1.0.0.0",)", true}, {R"("version": "0.2.5.0",)", true},
        {R"("version": "0.2.4.9",)", false}, {"", false},
        {R"("version": "1.2.3",)", false},  {R"("version": 1000,)", false},
    };
    for (const Case& c : cases) {
        const std::string path = write("version.json", std::string("{") + c.versionMember +
                                                           R"("widgetTree": {"classname": "Panel", "options": {"layoutType": 1}}})");
        Layout* root = dynamic_cast<Layout*>(load(path));
        ASSERT_NE(root, nullptr) << c.versionMember;
        EXPECT_EQ(root->getLayoutType(), c.newer ? LAYOUT_LINEAR_VERTICAL : LAYOUT_ABSOLUTE) << c.versionMember;
    }
}

TEST_F(LayoutReaderTest, SheetsAreLoadedBeforeTheWidgetsAndTheRootTakesTheDesignSize)
{
    const std::string description = R"(
layout top design=400,300
sheet top0 a.png=8x8
sheet top1 b.png=12x6
Panel root
  ImageView first fileName=frame:a.png
  ImageView second fileName=frame:b.png
)";
    for (Generation g : {Generation::Older, Generation::Newer}) {
        CCSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrames();
        Widget* root = load(layout(description, g));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(GUIReader::shareReader()->getFilePath(), dir);
        EXPECT_TRUE(root->getSize().equals(CCSize(400, 300)));
        EXPECT_TRUE(find(root, "first")->getContentSize().equals(CCSize(8, 8)));
        EXPECT_TRUE(find(root, "second")->getContentSize().equals(CCSize(12, 6)));
    }

    // A root with a size of its own keeps it.
    Widget* sized = load(layout("layout sized design=400,300\nPanel root width=50 height=60\n", Generation::Newer));
    ASSERT_NE(sized, nullptr);
    EXPECT_TRUE(sized->getSize().equals(CCSize(50, 60)));

    // Without a design size the load goes on, saying so once in the exact
    // words, on standard output.
    testing::internal::CaptureStdout();
    Widget* undesigned = load(layout("layout undesigned\nPanel root\n", Generation::Newer));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Read design size error!\n");
    ASSERT_NE(undesigned, nullptr);
}

TEST_F(LayoutReaderTest, NamedAnimationsPlayWithTheirKeyFramesOnTime)
{
    const std::string description = R"(
layout anim design=200,100
Panel root
  ImageView mover actiontag=11 fileName=red.png
  ImageView fader actiontag=12 fileName=red.png
timeline slide unittime=0.1
frame 11 0 positionx=0 positiony=0
frame 11 10 positionx=100 positiony=50
frame 12 5 opacity=255
frame 12 10 opacity=55
timeline spin unittime=0.05 loop=true
frame 11 0 rotation=0
frame 11 4 rotation=90
)";
    for (Generation g : {Generation::Older, Generation::Newer}) {
        SCOPED_TRACE(g == Generation::Older ? "older" : "newer");
        Widget* root = load(layout(description, g));
        ASSERT_NE(root, nullptr);
        scene->addChild(root);
        Widget* mover = find(root, "mover");
        Widget* fader = find(root, "fader");
        const char* file = g == Generation::Older ? "anim_old.json" : "anim.json";
        auto* manager = extension::ActionManager::shareManager();
        ASSERT_NE(manager->getActionByName(file, "spin"), nullptr);
        extension::ActionObject* slide = manager->playActionByName(file, "slide");
        ASSERT_NE(slide, nullptr);

        // Frames of 0.25 s; the first starts the clock. The fader's track
        // starts at its first key frame, whatever its index.
        struct Moment {
            int frames;
            float x, y;
            int opacity;
        };
        const Moment moments[] = {{1, 0, 0, 255}, {2, 25, 12.5f, 155}, {3, 50, 25, 55}, {7, 100, 50, 55}};
        int frames = 0;
        for (const Moment& m : moments) {
            for (; frames < m.frames; ++frames) {
                director->getScheduler()->update(0.25f);
            }
            SCOPED_TRACE(testing::Message() << "after " << frames << " frames");
            EXPECT_NEAR(mover->getPositionX(), m.x, 0.01f);
            EXPECT_NEAR(mover->getPositionY(), m.y, 0.01f);
            EXPECT_NEAR(fader->getOpacity(), m.opacity, 1);
        }
        EXPECT_FALSE(slide->isPlaying());
        slide->stop();
        root->removeFromParent();
    }
}

// A hook that maps "#{key}" to "text of key" and writes down what it saw.
std::vector<std::string> g_hookSaw;
std::string g_hookOut;

int recordingHook(const char* text, extension::LanguagePackText* out)
{
    g_hookSaw.push_back(text ? text : "(null)");
    const std::string t = text ? text : "";
    if (t.size() > 3 && t.compare(0, 2, "#{") == 0 && t.back() == '}') {
        g_hookOut = "text of " + t.substr(2, t.size() - 3);
        out->text = g_hookOut.c_str();
        return 1;
    }
    out->text = "never used";
    return 0;
}

TEST_F(LayoutReaderTest, NewerLayoutTextsGoThroughTheLanguageHook)
{
    const std::string description = R"(
layout words design=200,100
Panel root
  Label title text="#{title}" fontName="#{font}"
  Label plain text="as is"
  Label none
  LabelBMFont gold fileName=blocks.fnt text="#{gold}"
  LabelAtlas digits stringValue="#{digits}" charMapFile=cells.png itemWidth=8 itemHeight=8 startCharMap=0
  Button ok text="#{ok}" fontName="#{font}"
  TextField field text="#{field}" placeHolder="#{holder}"
)";
    auto texts = [](Widget* root) {
        return std::string(static_cast<Label*>(find(root, "title"))->getStringValue()) + "|" +
               static_cast<Label*>(find(root, "plain"))->getStringValue() + "|" +
               static_cast<LabelBMFont*>(find(root, "gold"))->getStringValue() + "|" +
               static_cast<Label*>(find(root, "title"))->getFontName() + "|" +
               static_cast<Button*>(find(root, "ok"))->getTitleText() + "|" +
               static_cast<TextField*>(find(root, "field"))->getStringValue();
    };

    // Before the game installs its hook the keys stay visible.
    Widget* before = load(layout(description, Generation::Newer));
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(texts(before), "#{title}|as is|#{gold}|#{font}|#{ok}|#{field}");

    extension::setLanguagePack(&recordingHook);
    g_hookSaw.clear();
    Widget* after = load(layout(description, Generation::Newer));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(texts(after), "text of title|as is|text of gold|#{font}|text of ok|text of field");
    // Label, bitmap-font, button and text-field texts only (a label without
    // text too); never font names, place holders or character-map values.
    EXPECT_EQ(g_hookSaw, (std::vector<std::string>{"#{title}", "as is", "(null)", "#{gold}", "#{ok}", "#{field}"}));

    // The older generation does not translate.
    g_hookSaw.clear();
    Widget* older = load(layout(description, Generation::Older));
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(texts(older), "#{title}|as is|#{gold}|#{font}|#{ok}|#{field}");
    EXPECT_TRUE(g_hookSaw.empty());

    // A null hook switches translation off again.
    extension::setLanguagePack(nullptr);
    Widget* off = load(layout(description, Generation::Newer));
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(texts(off), "#{title}|as is|#{gold}|#{font}|#{ok}|#{field}");
}

TEST_F(LayoutReaderTest, OlderOptionalFormsReadByHand)
{
    layout("layout forms\nsheet forms0 icon.png=16x16\nPanel unused\n", Generation::Older);
    testsupport::LogCapture log;
    Widget* root = load(fixture("older_forms.json"));
    ASSERT_NE(root, nullptr);
    // Sized to the design size; the non-string sheet entries skipped.
    EXPECT_TRUE(root->getSize().equals(CCSize(320, 240)));
    EXPECT_EQ(log.count("is no file name and is skipped"), 2);
    EXPECT_STREQ(static_cast<Layout*>(root)->getBackGroundImageFileName(), (dir + "red.png").c_str());

    Label* area = dynamic_cast<Label*>(find(root, "area"));
    ASSERT_NE(area, nullptr) << "a text area is a label";
    EXPECT_STREQ(area->getStringValue(), "as written #{ok}");
    EXPECT_STREQ(area->getFontName(), "");
    EXPECT_EQ(area->getOpacity(), 255) << "a null opacity reads as its default";

    // Nodes without a name are "default"; one without options too.
    std::vector<std::string> names;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(root->getChildren(), child)
    {
        names.push_back(static_cast<Widget*>(child)->getName());
    }
    // The list view (unknown to the older reader, with its child), the
    // null class and the missing class give nothing; the rest is kept in
    // order.
    EXPECT_EQ(names, (std::vector<std::string>{"area", "default", "default", "merged", "noName", "atlasEmptyMap",
                                               "bmNoFile", "textButton", "dragPanel", "last"}));
    EXPECT_EQ(find(root, "orphan"), nullptr);

    ImageView* merged = static_cast<ImageView*>(find(root, "merged"));
    EXPECT_STREQ(merged->getTextureFile(), "icon.png");
    EXPECT_EQ(merged->getTextureType(), UI_TEX_TYPE_PLIST);
    EXPECT_TRUE(merged->getContentSize().equals(CCSize(16, 16)));
    EXPECT_STREQ(static_cast<ImageView*>(find(root, "noName"))->getTextureFile(), "");
    EXPECT_STREQ(static_cast<LabelAtlas*>(find(root, "atlasEmptyMap"))->getStringValue(), "");
    EXPECT_STREQ(static_cast<LabelBMFont*>(find(root, "bmNoFile"))->getFntFile(), "");
    EXPECT_EQ(find(root, "last")->getTag(), 3);
    Button* textButton = dynamic_cast<Button*>(find(root, "textButton"));
    ASSERT_NE(textButton, nullptr);
    EXPECT_STREQ(textButton->getTitleText(), "go");
    EXPECT_STREQ(textButton->getNormalFile(), (dir + "red.png").c_str());
    ScrollView* dragPanel = dynamic_cast<ScrollView*>(find(root, "dragPanel"));
    ASSERT_NE(dragPanel, nullptr);
    EXPECT_TRUE(dragPanel->getInnerContainerSize().equals(CCSize(20, 50)));
}

TEST_F(LayoutReaderTest, NewerOptionalFormsReadByHand)
{
    Widget* root = load(fixture("newer_forms.json"));
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->getSize().equals(CCSize(100, 50))) << "a root with a size keeps it";
    EXPECT_EQ(static_cast<Layout*>(root)->getLayoutType(), LAYOUT_RELATIVE) << "version 250 is the newer reader";

    struct Case {
        const char* name;
        const char* file;
    };
    // A resource type other than file or frame loads nothing; a missing
    // block or path gives no name.
    for (const Case& c : {Case{"type2", ""}, Case{"noBlock", ""}, Case{"nullPath", ""}}) {
        EXPECT_STREQ(static_cast<ImageView*>(find(root, c.name))->getTextureFile(), c.file) << c.name;
    }

    auto* relative = dynamic_cast<RelativeLayoutParameter*>(find(root, "rel")->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE));
    ASSERT_NE(relative, nullptr);
    EXPECT_STREQ(relative->getRelativeName(), "");
    EXPECT_STREQ(relative->getRelativeToWidgetName(), "");
    EXPECT_EQ(relative->getAlign(), 4);
    EXPECT_FLOAT_EQ(relative->getMargin().right, 6);

    // Type 0 sets neither a parameter nor its margins (the relative panel
    // supplies a plain one of its own).
    Widget* zeroType = find(root, "zeroType");
    EXPECT_EQ(zeroType->getLayoutParameter(LAYOUT_PARAMETER_LINEAR), nullptr);
    LayoutParameter* supplied = zeroType->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE);
    EXPECT_TRUE(!supplied || supplied->getMargin().equals(Margin()));
    EXPECT_FALSE(find(root, "nullIgnore")->isIgnoreContentAdaptWithSize());

    // A character map or bitmap font named as a sprite frame is not loaded.
    EXPECT_STREQ(static_cast<LabelAtlas*>(find(root, "plistMap"))->getStringValue(), "");
    LabelBMFont* bm = static_cast<LabelBMFont*>(find(root, "bmPlist"));
    EXPECT_STREQ(bm->getFntFile(), "");
    EXPECT_STREQ(bm->getStringValue(), "A");

    // Without the plain "barFileName" the bar's block is not read.
    EXPECT_TRUE(find(root, "noBarName")->getVirtualRenderer()->getContentSize().equals(CCSize(0, 0)));
    Button* nullTitle = static_cast<Button*>(find(root, "nullTitle"));
    EXPECT_STREQ(nullTitle->getTitleText(), "");
    EXPECT_STREQ(nullTitle->getTitleFontName(), "");
}

TEST_F(LayoutReaderTest, ValuesOfTheWrongTypeReadAsTheirDefaults)
{
    // Every option of the wrong JSON type or beyond its range, children
    // that are no array,
    // options that are no object, nodes that are no object.
    const std::string path = write("types.json", R"({
  "version": 1000, "textures": "sheet.plist", "designWidth": "400", "designHeight": [300],
  "widgetTree": {"classname": "Panel", "options": {
      "width": "100", "height": true, "tag": 1.5, "actiontag": "8", "touchAble": 1, "name": 7,
      "x": 1e300, "y": {}, "scaleX": "2", "scaleY": -1e300, "rotation": [], "visible": "no", "ZOrder": 9999999999,
      "opacity": "half", "colorR": -1.5, "anchorPointX": "0", "flipX": "yes", "clipAble": 1,
      "bgColorR": "red", "colorType": {}, "backGroundImage": 5, "useMergedTexture": "true",
      "backGroundScale9Enable": "on", "layoutType": "1"},
    "children": [
      {"classname": "Label", "options": [1, 2], "children": {"classname": "Label"}},
      {"classname": 5},
      "a string node",
      [],
      {"classname": "ImageView", "options": {"fileName": ["x"], "scale9Enable": 1, "name": "iv"}},
      {"classname": "LabelAtlas", "options": {"stringValue": 1, "charMapFile": "cells.png", "itemWidth": "8",
                                               "itemHeight": null, "startCharMap": 0, "name": "atlas"}},
      {"classname": "LabelBMFont", "options": {"fileName": 3, "text": 4, "name": "bm"}}
    ]},
  "animation": [1, 2]
})");
    Widget* root = load(path);
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getName(), "default");
    EXPECT_EQ(root->getTag(), 0);
    EXPECT_TRUE(root->getSize().equals(CCSize(0, 0)));
    // Numbers beyond the float range read as their defaults too.
    EXPECT_EQ(root->getPositionX(), 0);
    EXPECT_EQ(root->getScaleY(), 1);
    EXPECT_EQ(root->getColor().r, 255);
    EXPECT_FALSE(static_cast<Layout*>(root)->isClippingEnabled());
    EXPECT_EQ(root->getChildrenCount(), 4u);
    EXPECT_STREQ(static_cast<ImageView*>(find(root, "iv"))->getTextureFile(), "");
    EXPECT_STREQ(static_cast<LabelBMFont*>(find(root, "bm"))->getStringValue(), "");
}

TEST_F(LayoutReaderTest, MalformedFilesFailWithOneMessage)
{
    std::string deepTree = R"({"widgetTree": )";
    std::string closing;
    for (int i = 0; i < 50000; ++i) {
        deepTree += R"({"classname": "Panel", "children": [)";
        closing += "]}";
    }
    deepTree += closing + "}";

    struct Case {
        std::string bytes;
        const char* log; // null: the exact unreadable-file line on standard output instead
    };
    const Case cases[] = {
        {"", nullptr},
        {std::string("\0{}", 3), nullptr},
        {"{\"widgetTree\": {\"classname\": \"Panel\"", "is no valid JSON"},
        {"{\"widgetTree\": {\"classname\": \"Panel\"}} trailing", "is no valid JSON"},
        {std::string("{\"a\": \"\0\"}", 10), "is no valid JSON"},
        {std::string(100000, '['), "nests deeper than"},
        {"[1, 2]", "holds no JSON object at its top level"},
        {"{}", "has no widget tree of a known class"},
        {R"({"widgetTree": {"classname": "Nothing", "children": [{"classname": "Panel"}]}})",
         "has no widget tree of a known class"},
        {R"({"widgetTree": {"options": {"name": "x"}}})", "has no widget tree of a known class"},
        {deepTree, "deeper than"},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log ? c.log : "unreadable");
        const std::string name = "bad" + std::to_string(i++) + ".json";
        const std::string path = write(name, c.bytes);
        testsupport::LogCapture log;
        testing::internal::CaptureStdout();
        EXPECT_EQ(load(path), nullptr);
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.log) {
            EXPECT_EQ(log.count(c.log), 1);
            EXPECT_EQ(log.lines().size(), 1u);
        } else {
            EXPECT_EQ(out, "read json file[" + path + "] error!\n");
            EXPECT_EQ(log.lines().size(), 0u);
        }
        CCPoolManager::sharedPoolManager()->pop();
    }

    // A file that is not there, and a folder: the same line on standard
    // output, with the name as asked for.
    for (const std::string& path : {dir + "missing.json", dir}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(load(path), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "read json file[" + path + "] error!\n");
    }
    EXPECT_EQ(GUIReader::shareReader()->getFilePath(), dir) << "the folder of the last file asked for";
    EXPECT_EQ(load("bare-name-nowhere.json"), nullptr);
    EXPECT_EQ(GUIReader::shareReader()->getFilePath(), "") << "a path without a folder";
}

} // namespace

} // namespace layout_reader_test
