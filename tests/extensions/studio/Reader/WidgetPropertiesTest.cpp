// The widget property readers of both layout-file generations: a layout
// made by the layout tool becomes the widget tree with every property the
// readers set, checked class by class in a table that says what each
// generation gives.
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/label_nodes/CCLabelAtlas.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIPageView.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelAtlas.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"
#include "extensions/studio/GUI/UIWidgets/UISlider.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "tests/support/LogCapture.h"
#include "tests/extensions/studio/Reader/LayoutReaderTestSupport.h"

namespace widget_properties_test {

using namespace engine;
using namespace engine::gui;
using layoutgen::Generation;

namespace {

// Formats a pair of floats as "a,b", the shape every expected value in the tables is written in,
// so one string compare checks both numbers at once.
std::string two(float a, float b)
{
    // %g drops trailing zeros, so 16.0f prints as "16" and 0.5f as "0.5", which is why the tables
    // can write "16,16" or "0.25,0.75" and not padded decimals.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g,%g", a, b);
    return buf;
}

// Writes a rectangle as origin then size, four numbers; cap insets x=1 y=2 width=3 height=4 come
// out as "1,2,3,4".
std::string rect(const CCRect& r)
{
    return two(r.origin.x, r.origin.y) + "," + two(r.size.width, r.size.height);
}

// The byte components widen to int before std::to_string, so they print as decimal numbers
// ("255,255,255" for white), not as characters.
std::string colour(const ccColor3B& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Reports the layout parameter as one string: its kind, gravity or names and align, then the
// margins as left,top,right,bottom. The linear slot is tried first, so a widget holding both kinds
// reports only the linear one.
std::string parameter(Widget* w)
{
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(w->getLayoutParameter(LAYOUT_PARAMETER_LINEAR))) {
        const Margin& m = linear->getMargin();
        return "linear " + std::to_string(linear->getGravity()) + " " + two(m.left, m.top) + "," +
               two(m.right, m.bottom);
    }
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(w->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE))) {
        const Margin& m = relative->getMargin();
        return std::string("relative ") + relative->getRelativeName() + "/" + relative->getRelativeToWidgetName() +
               " " + std::to_string(relative->getAlign()) + " " + two(m.left, m.top) + "," + two(m.right, m.bottom);
    }
    // Neither slot holds a parameter of the expected class, as with layoutParameter.type=0 or any
    // older-generation layout in these tests.
    return "none";
}

// One property of one widget: what the older and the newer generation
// give. "=" as the newer value means the same as the older.
struct Row {
    // Name of the widget looked up in the loaded tree; a row whose widget is missing stops the
    // whole check for that generation.
    const char* widget;
    const char* property;
    // Turns the found widget into the string compared with the expected value; most getters cast
    // the widget down to the class the row is about.
    std::function<std::string(Widget*)> get;
    // Expected string for the older generation; it is also used for the newer one when newer is
    // "=".
    std::string older;
    std::string newer;
};

// A null node gives "none" rather than a crash, so a missing renderer shows up as a mismatch in
// the report.
std::string sizeOf(CCNode* node)
{
    return node ? two(node->getContentSize().width, node->getContentSize().height) : "none";
}

// Images told apart by their sizes: sprite frames s8 to s16 (8x8 to
// 16x16) in a sheet, files f6.png (6x6) and f7.png (7x7).
const char* const kImageSheet = "sheet images0 s8.png=8x8 s10.png=10x10 s12.png=12x12 s14.png=14x14 s16.png=16x16\n";

// Fixture that adds the two plain image files to what the base loader test provides; both
// generations of a description are loaded from it.
class WidgetPropertiesTest : public readertest::LayoutReaderTest {
protected:
    void SetUp() override
    {
        readertest::LayoutReaderTest::SetUp();
        // When the base setup has already failed fatally, the extra images are not written and the
        // test body is skipped by gtest.
        if (HasFatalFailure()) {
            return;
        }
        // These two files are told apart only by their sizes, 6x6 and 7x7, which the button and
        // check box rows read back through sizeOf.
        images.solid("f6.png", 6, 6, 0x00FF00FF);
        images.solid("f7.png", 7, 7, 0x0000FFFF);
    }

    // Loads the description in both generations and checks every row.
    void check(const std::string& description, const std::vector<Row>& rows)
    {
        // Each description is loaded twice, once per generation, and every row runs against both
        // trees.
        for (Generation g : {Generation::Older, Generation::Newer}) {
            const bool older = g == Generation::Older;
            // Tags every failure inside this pass with its generation, since the row messages
            // alone do not say which one failed.
            SCOPED_TRACE(older ? "older generation" : "newer generation");
            // Builds the layout file in the given generation's format from the shared description
            // and reads it back into a widget tree.
            Widget* root = load(layout(description, g));
            // A failed load ends the whole check, the other generation included, because ASSERT
            // returns from check.
            ASSERT_NE(root, nullptr);
            for (const Row& row : rows) {
                Widget* w = find(root, row.widget);
                ASSERT_NE(w, nullptr) << row.widget;
                // "=" picks the older value even in the newer pass; an empty newer string is a
                // real expectation and is compared as it is.
                const std::string& want = older || row.newer == "=" ? row.older : row.newer;
                EXPECT_EQ(row.get(w), want) << row.widget << " " << row.property;
            }
        }
    }
};

// Properties every widget reader handles, the colour block's out-of-range values, defaults on bare
// widgets, and the layout parameters that only the newer generation reads.
TEST_F(WidgetPropertiesTest, CommonPropertiesColourBlockAndLayoutParameters)
{
    // Values above 255 are chosen on purpose: opacity=384 is expected back as 128 (384 - 256) and
    // colorR=300 as 44 (300 - 256), so only the low byte survives.
    const std::string description = R"(
layout common design=480,320
Panel root width=300 height=200
  ImageView all ignoreSize=false width=40 height=30 tag=7 actiontag=8 touchAble=true x=12 y=34 scaleX=2 scaleY=3 rotation=45 visible=false ZOrder=5 opacity=384 colorR=300 colorG=20 colorB=30 anchorPointX=0.25 anchorPointY=0.75 flipX=true flipY=true layoutParameter.type=1 layoutParameter.gravity=2 layoutParameter.marginLeft=1 layoutParameter.marginTop=2 layoutParameter.marginRight=3 layoutParameter.marginDown=4
  ImageView percent sizeType=1 positionType=1 sizePercentX=0.5 sizePercentY=0.25 positionPercentX=0.1 positionPercentY=0.2
  ImageView relative layoutParameter.type=2 layoutParameter.relativeName=r1 layoutParameter.relativeToName=all layoutParameter.align=3 layoutParameter.marginDown=9
  ImageView typeZero layoutParameter.type=0 layoutParameter.marginLeft=5
  ImageView bare
  Panel barePanel
)";
    auto size = [](Widget* w) { return two(w->getSize().width, w->getSize().height); };
    // The layout parameter, size type and percent rows differ by generation; the older one leaves
    // the defaults "none", 0 and 0,0.
    check(description, {
        {"all", "size", size, "40,30", "="},
        {"all", "ignore size", [](Widget* w) { return std::to_string(w->isIgnoreContentAdaptWithSize()); }, "0", "="},
        {"all", "tag", [](Widget* w) { return std::to_string(w->getTag()); }, "7", "="},
        {"all", "action tag", [](Widget* w) { return std::to_string(w->getActionTag()); }, "8", "="},
        {"all", "touch", [](Widget* w) { return std::to_string(w->isTouchEnabled()); }, "1", "="},
        {"all", "position", [](Widget* w) { return two(w->getPosition().x, w->getPosition().y); }, "12,34", "="},
        {"all", "scale", [](Widget* w) { return two(w->getScaleX(), w->getScaleY()); }, "2,3", "="},
        {"all", "rotation", [](Widget* w) { return std::to_string(static_cast<int>(w->getRotation())); }, "45", "="},
        {"all", "visible", [](Widget* w) { return std::to_string(w->isVisible()); }, "0", "="},
        {"all", "z order", [](Widget* w) { return std::to_string(w->getZOrder()); }, "5", "="},
        {"all", "opacity (low byte)", [](Widget* w) { return std::to_string(w->getOpacity()); }, "128", "="},
        {"all", "colour (low bytes)", [](Widget* w) { return colour(w->getColor()); }, "44,20,30", "="},
        {"all", "anchor", [](Widget* w) { return two(w->getAnchorPoint().x, w->getAnchorPoint().y); }, "0.25,0.75", "="},
        {"all", "flips", [](Widget* w) { return two(w->isFlipX(), w->isFlipY()); }, "1,1", "="},
        {"all", "layout parameter", parameter, "none", "linear 2 1,2,3,4"},
        {"percent", "size type", [](Widget* w) { return std::to_string(w->getSizeType()); }, "0", "1"},
        {"percent", "position type", [](Widget* w) { return std::to_string(w->getPositionType()); }, "0", "1"},
        {"percent", "size percent", [](Widget* w) { return two(w->getSizePercent().x, w->getSizePercent().y); }, "0,0", "0.5,0.25"},
        {"percent", "position percent",
         [](Widget* w) { return two(w->getPositionPercent().x, w->getPositionPercent().y); }, "0,0", "0.1,0.2"},
        {"relative", "layout parameter", parameter, "none", "relative r1/all 3 0,0,0,9"},
        {"typeZero", "layout parameter (no margins either)", parameter, "none", "="},
        {"bare", "name", [](Widget* w) { return std::string(w->getName()); }, "bare", "="},
        {"bare", "colour", [](Widget* w) { return colour(w->getColor()); }, "255,255,255", "="},
        {"bare", "opacity", [](Widget* w) { return std::to_string(w->getOpacity()); }, "255", "="},
        {"bare", "anchor of a widget", [](Widget* w) { return two(w->getAnchorPoint().x, w->getAnchorPoint().y); }, "0.5,0.5", "="},
        {"bare", "visible, scale, z", [](Widget* w) { return std::to_string(w->isVisible()) + two(w->getScaleX(), w->getZOrder()); }, "11,0", "="},
        {"barePanel", "anchor of a container",
         [](Widget* w) { return two(w->getAnchorPoint().x, w->getAnchorPoint().y); }, "0,0", "="},
    });
}

// Panel background, clipping and colour properties, with a sprite-frame background next to a file
// background.
TEST_F(WidgetPropertiesTest, Panel)
{
    const std::string description = R"(
layout panels design=480,320
sheet panels0 icon.png=16x16
Panel root width=300 height=200
  Panel full clipAble=true backGroundScale9Enable=true bgColorR=257 bgColorG=2 bgColorB=3 bgStartColorR=4 bgStartColorG=5 bgStartColorB=6 bgEndColorR=7 bgEndColorG=8 bgEndColorB=9 vectorX=0.5 vectorY=-1 bgColorOpacity=200 colorType=2 backGroundImage=red.png capInsetsX=1 capInsetsY=2 capInsetsWidth=3 capInsetsHeight=4 layoutType=1
  Panel framed backGroundImage=frame:icon.png
  Panel plain
)";
    // The lambda below stores each cast widget in probe as it returns it.
    Layout* probe = nullptr;
    // Cast to Layout; the rows only run on widgets declared as Panel in the description.
    auto as = [&](Widget* w) { return probe = static_cast<Layout*>(w); };
    // A plain file name comes back with dir in front of it, while a frame: name comes back bare,
    // with the 16x16 texture size of its sheet frame; bgColorR=257 is expected back as 1.
    check(description, {
        {"full", "clipping", [&](Widget* w) { return std::to_string(as(w)->isClippingEnabled()); }, "1", "="},
        {"full", "scale-9 background", [&](Widget* w) { return std::to_string(as(w)->isBackGroundImageScale9Enabled()); }, "1", "="},
        {"full", "colour", [&](Widget* w) { return colour(as(w)->getBackGroundColor()); }, "1,2,3", "="},
        {"full", "gradient", [&](Widget* w) { return colour(as(w)->getBackGroundStartColor()) + "/" + colour(as(w)->getBackGroundEndColor()); }, "4,5,6/7,8,9", "="},
        {"full", "vector", [&](Widget* w) { return two(as(w)->getBackGroundColorVector().x, as(w)->getBackGroundColorVector().y); }, "0.5,-1", "="},
        {"full", "colour opacity", [&](Widget* w) { return std::to_string(as(w)->getBackGroundColorOpacity()); }, "200", "="},
        {"full", "colour type", [&](Widget* w) { return std::to_string(as(w)->getBackGroundColorType()); }, "2", "="},
        {"full", "background image", [&](Widget* w) { return std::string(as(w)->getBackGroundImageFileName()); }, dir + "red.png", "="},
        {"full", "cap insets", [&](Widget* w) { return rect(as(w)->getBackGroundImageCapInsets()); }, "1,2,3,4", "="},
        {"full", "layout type (newer only)", [&](Widget* w) { return std::to_string(as(w)->getLayoutType()); }, "0", "1"},
        {"framed", "background from the sheet", [&](Widget* w) { return std::string(as(w)->getBackGroundImageFileName()) + " " + two(as(w)->getBackGroundImageTextureSize().width, as(w)->getBackGroundImageTextureSize().height); }, "icon.png 16,16", "="},
        {"plain", "no clipping, no colour", [&](Widget* w) { return std::to_string(as(w)->isClippingEnabled()) + std::to_string(as(w)->getBackGroundColorType()) + colour(as(w)->getBackGroundColor()) + "/" + std::to_string(as(w)->getBackGroundColorOpacity()); }, "000,0,0/0", "="},
    });
}

// ImageView file and sprite-frame textures, scale-9 sizing and cap insets.
TEST_F(WidgetPropertiesTest, ImageView)
{
    const std::string description = R"(
layout images design=480,320
sheet images0 icon.png=16x16
Panel root width=300 height=200
  ImageView stretched fileName=red.png scale9Enable=true scale9Width=50 scale9Height=20 capInsetsX=1 capInsetsY=2 capInsetsWidth=3 capInsetsHeight=4
  ImageView framed fileName=frame:icon.png
  ImageView scale9NoSize fileName=red.png scale9Enable=true
)";
    // Plain static cast; every row names a widget declared as ImageView.
    auto iv = [](Widget* w) { return static_cast<ImageView*>(w); };
    // The texture type is 0 for the file and 1 for the frame; scale9Width and scale9Height become
    // the widget size, 50,20, in place of the image's own size.
    check(description, {
        {"stretched", "file", [&](Widget* w) { return std::string(iv(w)->getTextureFile()) + " " + std::to_string(iv(w)->getTextureType()); }, dir + "red.png 0", "="},
        {"stretched", "scale-9", [&](Widget* w) { return std::to_string(iv(w)->isScale9Enabled()); }, "1", "="},
        {"stretched", "size", [&](Widget* w) { return two(w->getSize().width, w->getSize().height); }, "50,20", "="},
        {"stretched", "cap insets", [&](Widget* w) { return rect(iv(w)->getCapInsets()); }, "1,2,3,4", "="},
        {"framed", "sprite frame", [&](Widget* w) { return std::string(iv(w)->getTextureFile()) + " " + std::to_string(iv(w)->getTextureType()) + " " + two(w->getContentSize().width, w->getContentSize().height); }, "icon.png 1 16,16", "="},
        {"framed", "no scale-9", [&](Widget* w) { return std::to_string(iv(w)->isScale9Enabled()); }, "0", "="},
        {"scale9NoSize", "cap insets default", [&](Widget* w) { return rect(iv(w)->getCapInsets()); }, "0,0,0,0", "="},
    });
}

// The three label classes plus the TextArea alias, with null font names and a char map given
// without a start character.
TEST_F(WidgetPropertiesTest, LabelsOfAllThreeKinds)
{
    const std::string description = R"(
layout labels design=480,320
Panel root width=300 height=200
  Label text touchScaleEnable=true text=hello fontSize=20 fontName=serif areaWidth=100 areaHeight=40 hAlignment=1 vAlignment=2
  TextArea area text=area
  Label nullFont text=x fontName=null
  LabelAtlas digits stringValue=123 charMapFile=cells.png itemWidth=8 itemHeight=8 startCharMap=0
  LabelAtlas noStart stringValue=123 charMapFile=cells.png itemWidth=8 itemHeight=8
  LabelBMFont gold fileName=blocks.fnt text=AB
)";
    // Cast for the text label rows; the TextArea row checks with dynamic_cast first and prints "?"
    // when the widget is not a Label.
    auto label = [](Widget* w) { return static_cast<Label*>(w); };
    // Area size and alignments are read from the CCLabelTTF renderer, since the rows take them
    // from it and not from the Label.
    auto ttf = [](Widget* w) { return static_cast<CCLabelTTF*>(w->getVirtualRenderer()); };
    // The char map is drawn with 8x8 cells, so "123" measures 3 x 8 = 24 by 8; without
    // startCharMap the string is empty and the size 0,0.
    check(description, {
        {"text", "touch scale", [&](Widget* w) { return std::to_string(label(w)->isTouchScaleChangeEnabled()); }, "1", "="},
        {"text", "text", [&](Widget* w) { return std::string(label(w)->getStringValue()); }, "hello", "="},
        {"text", "font", [&](Widget* w) { return std::to_string(label(w)->getFontSize()) + " " + label(w)->getFontName(); }, "20 serif", "="},
        {"text", "area", [&](Widget* w) { return two(ttf(w)->getDimensions().width, ttf(w)->getDimensions().height); }, "100,40", "="},
        {"text", "alignment", [&](Widget* w) { return two(ttf(w)->getHorizontalAlignment(), ttf(w)->getVerticalAlignment()); }, "1,2", "="},
        {"area", "a text area is a label", [&](Widget* w) { return std::string(dynamic_cast<Label*>(w) ? label(w)->getStringValue() : "?"); }, "area", "="},
        {"nullFont", "a null font name is empty", [&](Widget* w) { return std::string(label(w)->getFontName()); }, "", "="},
        {"digits", "char map", [&](Widget* w) { return std::string(static_cast<LabelAtlas*>(w)->getStringValue()) + " " + two(w->getContentSize().width, w->getContentSize().height); }, "123 24,8", "="},
        {"noStart", "no map without a start character", [&](Widget* w) { return std::string(static_cast<LabelAtlas*>(w)->getStringValue()) + two(w->getContentSize().width, w->getContentSize().height); }, "0,0", "="},
        {"gold", "font file and text", [&](Widget* w) { return std::string(static_cast<LabelBMFont*>(w)->getFntFile()) + " " + static_cast<LabelBMFont*>(w)->getStringValue(); }, dir + "blocks.fnt AB", "="},
        {"gold", "drawn with the font", [&](Widget* w) { return two(w->getContentSize().width, w->getContentSize().height); }, "20,8", "="},
    });
}

// With a content scale factor of 2, the atlas cell sizes read back from the renderer are the
// layout's item sizes divided by 2.
TEST_F(WidgetPropertiesTest, CharMapCellsFollowTheContentScaleFactor)
{
    // Set before loading so that both generations' readers run under the factor.
    director->setContentScaleFactor(2.0f);
    const std::string description = R"(
layout cells design=480,320
Panel root width=300 height=200
  LabelAtlas digits stringValue=1 charMapFile=cells.png itemWidth=33 itemHeight=17 startCharMap=0
)";
    // No SCOPED_TRACE here, so a failure does not say which generation it came from.
    for (Generation g : {Generation::Older, Generation::Newer}) {
        Widget* root = load(layout(description, g));
        ASSERT_NE(root, nullptr);
        // The renderer of the digits label is expected to be an atlas node; a null cast fails the
        // assertion just below.
        auto* atlas = dynamic_cast<CCAtlasNode*>(find(root, "digits")->getVirtualRenderer());
        ASSERT_NE(atlas, nullptr);
        // 33 / 2 and 17 / 2, truncated.
        EXPECT_EQ(atlas->getItemWidth(), 16u);
        EXPECT_EQ(atlas->getItemHeight(), 8u);
    }
    // Puts the factor back to 1 for the tests that run after this one.
    director->setContentScaleFactor(1.0f);
}

// Button and check box images from sheet frames and from files, scale-9 buttons, titles, and a
// resource type that loads nothing in the newer generation.
TEST_F(WidgetPropertiesTest, ButtonAndCheckBox)
{
    // The shared sheet goes right after the layout line, so frames s8 to s16 can be told apart by
    // their sizes.
    const std::string description = std::string("layout buttons design=480,320\n") + kImageSheet + R"(
Panel root width=300 height=200
  Button framed normal=frame:s8.png pressed=frame:s10.png disabled=frame:s12.png text=OK textColorR=256 textColorG=2 textColorB=3 fontSize=18 fontName=serif
  Button files scale9Enable=true normal=f6.png pressed=f7.png capInsetsX=1 capInsetsY=1 capInsetsWidth=2 capInsetsHeight=2 scale9Width=60 scale9Height=30
  Button unloadable normal=f6.png normalData.resourceType=2
  TextButton titled text=null
  CheckBox boxFramed backGroundBox=frame:s8.png backGroundBoxSelected=frame:s10.png frontCross=frame:s12.png backGroundBoxDisabled=frame:s14.png frontCrossDisabled=frame:s16.png
  CheckBox boxFiles backGroundBox=f6.png frontCrossDisabled=f7.png
)";
    auto button = [](Widget* w) { return static_cast<Button*>(w); };
    // Normal, pressed and disabled file names joined with "|"; an unset one is left empty, as the
    // trailing "|" in the files row shows.
    auto files = [&](Widget* w) {
        return std::string(button(w)->getNormalFile()) + "|" + button(w)->getPressedFile() + "|" + button(w)->getDisabledFile();
    };
    // Sizes of the five check box renderers, indices 0 to 4, joined with "|"; a renderer with no
    // image reads back as 0,0.
    auto boxes = [](Widget* w) {
        std::string out;
        for (int i = 0; i < 5; ++i) {
            out += (i ? "|" : "") + sizeOf(static_cast<CheckBox*>(w)->getRenderer(i));
        }
        return out;
    };
    // textColorR=256 is expected as 0, keeping only the low byte; boxFiles shows the background
    // box at index 0 and the disabled front cross at index 4, with 0,0 between.
    check(description, {
        {"framed", "images", files, "s8.png|s10.png|s12.png", "="},
        {"framed", "size of the normal image", [](Widget* w) { return sizeOf(w); }, "8,8", "="},
        {"framed", "title", [&](Widget* w) { return std::string(button(w)->getTitleText()) + " " + colour(button(w)->getTitleColor()) + " " + two(button(w)->getTitleFontSize(), 0) + " " + button(w)->getTitleFontName(); }, "OK 0,2,3 18,0 serif", "="},
        {"files", "images", files, dir + "f6.png|" + dir + "f7.png|", "="},
        {"files", "scale-9, size and insets", [&](Widget* w) { return std::to_string(button(w)->isScale9Enabled()) + " " + two(w->getSize().width, w->getSize().height) + " " + rect(button(w)->getCapInsetsNormalRenderer()); }, "1 60,30 1,1,2,2", "="},
        {"unloadable", "a resource type that loads nothing", [&](Widget* w) { return std::string(button(w)->getNormalFile()); }, dir + "f6.png", ""},
        {"titled", "a text button with a null title", [&](Widget* w) { return dynamic_cast<Button*>(w) ? std::string("[") + button(w)->getTitleText() + "]" : "?"; }, "[]", "="},
        {"boxFramed", "the five images in order", boxes, "8,8|10,10|12,12|14,14|16,16", "="},
        {"boxFiles", "files", boxes, "6,6|0,0|0,0|0,0|7,7", "="},
    });
}

// Slider and loading bar images, their percent cuts, scale-9 sizing and an out-of-range direction.
TEST_F(WidgetPropertiesTest, SliderAndLoadingBar)
{
    const std::string description = std::string("layout bars design=480,320\n") + kImageSheet + R"(
Panel root width=300 height=200
  Slider framed barFileName=frame:s16.png ballNormal=frame:s8.png ballPressed=frame:s10.png ballDisabled=frame:s12.png progressBarFileName=frame:s14.png percent=40
  Slider stretched barTextureScale9Enable=true barFileName=f7.png length=90 height=7 percent=10
  LoadingBar bar texture=frame:s16.png direction=1 percent=30
  LoadingBar stretchedBar texture=f7.png scale9Enable=true capInsetsX=1 capInsetsY=1 capInsetsWidth=3 capInsetsHeight=3 width=80 height=7 percent=50
  LoadingBar oddDirection direction=5
)";
    auto slider = [](Widget* w) { return static_cast<Slider*>(w); };
    auto bar = [](Widget* w) { return static_cast<LoadingBar*>(w); };
    // Sizes of the ball renderer's children in child order; a null child array yields an empty
    // string and not a crash.
    auto balls = [&](Widget* w) {
        CCArray* sprites = slider(w)->getBallRenderer()->getChildren();
        std::string out;
        for (unsigned i = 0; sprites && i < sprites->count(); ++i) {
            out += (i ? "|" : "") + sizeOf(static_cast<CCNode*>(sprites->objectAtIndex(i)));
        }
        return out;
    };
    // The progress image is cut to the percent: the 14x14 frame at 40 gives 14 x 0.4 = 5.6 by 14,
    // and the bar's 16x16 frame at 30 gives 16 x 0.3 = 4.8 by 16.
    check(description, {
        {"framed", "bar", [](Widget* w) { return sizeOf(w->getVirtualRenderer()); }, "16,16", "="},
        {"framed", "balls", balls, "8,8|10,10|12,12", "="},
        {"framed", "progress, cut to the percent", [&](Widget* w) { return sizeOf(slider(w)->getProgressBarRenderer()); }, "5.6,14", "="},
        {"framed", "percent", [&](Widget* w) { return std::to_string(slider(w)->getPercent()); }, "40", "="},
        {"stretched", "scale-9 bar of the given length", [&](Widget* w) { return std::to_string(slider(w)->isScale9Enabled()) + " " + two(w->getSize().width, w->getSize().height); }, "1 90,7", "="},
        {"bar", "image cut to the percent, direction, percent", [&](Widget* w) { return sizeOf(w->getVirtualRenderer()) + " " + std::to_string(bar(w)->getDirection()) + " " + std::to_string(bar(w)->getPercent()); }, "4.8,16 1 30", "="},
        {"stretchedBar", "scale-9 (newer only)", [&](Widget* w) { return std::to_string(bar(w)->isScale9Enabled()) + " " + rect(bar(w)->getCapInsets()); }, "0 0,0,0,0", "1 1,1,3,3"},
        {"oddDirection", "an unknown direction", [&](Widget* w) { return std::to_string(bar(w)->getDirection()); }, "0", "="},
    });
}

// TextField texts, font, touch size, length limit and password mask, including null strings in the
// layout.
TEST_F(WidgetPropertiesTest, TextField)
{
    const std::string description = R"(
layout fields design=480,320
Panel root width=300 height=200
  TextField field placeHolder=name text=hello fontSize=18 fontName=serif touchSizeWidth=100 touchSizeHeight=30 maxLengthEnable=true maxLength=3 passwordEnable=true passwordStyleText=*
  TextField bare
  TextField nulls placeHolder=null text=null fontName=null passwordEnable=true passwordStyleText=null maxLength=2
)";
    auto field = [](Widget* w) { return static_cast<TextField*>(w); };
    // The font and the mask are read from the renderer; the cast yields null if the renderer is
    // some other class.
    auto renderer = [](Widget* w) { return dynamic_cast<UICCTextField*>(w->getVirtualRenderer()); };
    // In the nulls row each null text reads back empty, yet the mask is still "*"; maxLength=2 is
    // not kept when the limit is not enabled.
    check(description, {
        {"field", "texts", [&](Widget* w) { return std::string(field(w)->getPlaceHolder()) + "|" + field(w)->getStringValue(); }, "name|hello", "="},
        {"field", "font", [&](Widget* w) { return two(renderer(w)->getFontSize(), 0) + " " + renderer(w)->getFontName(); }, "18,0 serif", "="},
        {"field", "touch size", [&](Widget* w) { return two(field(w)->getTouchSize().width, field(w)->getTouchSize().height); }, "100,30", "="},
        {"field", "maximum length", [&](Widget* w) { return two(field(w)->isMaxLengthEnabled(), field(w)->getMaxLength()); }, "1,3", "="},
        {"field", "password", [&](Widget* w) { return std::to_string(field(w)->isPasswordEnabled()) + " " + renderer(w)->getPasswordStyleText(); }, "1 *", "="},
        {"bare", "nothing enabled", [&](Widget* w) { return std::string(field(w)->getStringValue()) + two(field(w)->isMaxLengthEnabled(), field(w)->isPasswordEnabled()); }, "0,0", "="},
        {"nulls", "null texts are empty (the field keeps its mask for an empty one)", [&](Widget* w) { return std::string(field(w)->getPlaceHolder()) + "|" + field(w)->getStringValue() + "|" + renderer(w)->getFontName() + "|" + renderer(w)->getPasswordStyleText(); }, "|||*", "="},
        {"nulls", "no maximum length unless enabled", [&](Widget* w) { return two(field(w)->isMaxLengthEnabled(), field(w)->getMaxLength() == 2); }, "0,0", "="},
    });
}

// Scroll view reading: DragPanel taken as a scroll view, the inner size, the truncated direction,
// and children placed in the inner container.
TEST_F(WidgetPropertiesTest, ScrollViews)
{
    const std::string description = R"(
layout scrolls design=480,320
Panel root width=300 height=200
  DragPanel drag width=100 height=80 innerWidth=100 innerHeight=300 direction=2.9 bounceEnable=true clipAble=false colorType=1 bgColorR=9 opacity=100
    Label inner text=in
  ScrollView plain width=50 height=50 direction=-1
)";
    // dynamic_cast so the first row can show that a DragPanel is read as a ScrollView; the later
    // rows rely on it being non-null.
    auto scroll = [](Widget* w) { return dynamic_cast<ScrollView*>(w); };
    // direction=2.9 is expected as 2, so the fraction is cut off; clipAble=false still leaves
    // clipping on, and direction=-1 reads back as 0.
    check(description, {
        {"drag", "a drag panel is a scroll view", [&](Widget* w) { return std::to_string(scroll(w) != nullptr); }, "1", "="},
        {"drag", "inner size", [&](Widget* w) { return two(scroll(w)->getInnerContainerSize().width, scroll(w)->getInnerContainerSize().height); }, "100,300", "="},
        {"drag", "direction (truncated) and bounce", [&](Widget* w) { return two(scroll(w)->getDirection(), scroll(w)->isBounceEnabled()); }, "2,1", "="},
        {"drag", "keeps its own clipping", [&](Widget* w) { return std::to_string(scroll(w)->isClippingEnabled()); }, "1", "="},
        {"drag", "background and colour block", [&](Widget* w) { return colour(scroll(w)->getBackGroundColor()) + " " + std::to_string(w->getOpacity()); }, "9,0,0 100", "="},
        {"drag", "children go into the inner container", [&](Widget* w) { return std::string(scroll(w)->getInnerContainer()->getChildByName("inner") ? "inner" : "none"); }, "inner", "="},
        {"plain", "an unknown direction", [&](Widget* w) { return std::to_string(scroll(w)->getDirection()); }, "0", "="},
    });
}

// The older generation drops ListView and PageView together with their children but keeps the
// siblings; the newer one builds both and logs each child a page view refuses.
TEST_F(WidgetPropertiesTest, ListAndPageViewsAreNewerOnly)
{
    const std::string description = R"(
layout lists design=480,320
Panel root width=300 height=200
  ListView list width=100 height=80 direction=2 gravity=4 itemMargin=4 innerWidth=100 innerHeight=80
    Label item1 text=one
    Label item2 text=two
  PageView pages width=100 height=60 clipAble=true
    Panel page1
    Label notAPage text=x
    Panel page2
  Label after text=after
)";
    // The older tree is checked with direct lookups, since its rows would differ in kind rather
    // than in value.
    Widget* older = load(layout(description, Generation::Older));
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(find(older, "list"), nullptr);
    EXPECT_EQ(find(older, "pages"), nullptr);
    EXPECT_EQ(find(older, "item1"), nullptr);
    // Message shown on failure: dropping a list view must not take the following sibling with it.
    EXPECT_NE(find(older, "after"), nullptr) << "the siblings stay";

    // The capture starts after the older load, so only messages from the newer load are counted.
    testsupport::LogCapture log;
    Widget* newer = load(layout(description, Generation::Newer));
    ASSERT_NE(newer, nullptr);
    ListView* list = dynamic_cast<ListView*>(find(newer, "list"));
    ASSERT_NE(list, nullptr);
    // ASSERT so that the item lookups below never index past the item count.
    ASSERT_EQ(list->getItems()->count(), 2u);
    EXPECT_STREQ(list->getItem(0)->getName(), "item1");
    EXPECT_STREQ(list->getItem(1)->getName(), "item2");
    // gravity=4 in the layout is expected as the bottom gravity, and direction=2 below as
    // horizontal.
    EXPECT_EQ(list->getGravity(), LISTVIEW_GRAVITY_BOTTOM);
    EXPECT_FLOAT_EQ(list->getItemsMargin(), 4);
    EXPECT_EQ(list->getDirection(), SCROLLVIEW_DIR_HORIZONTAL);
    EXPECT_TRUE(list->isClippingEnabled()) << "a list view is never given clipAble";

    PageView* pages = dynamic_cast<PageView*>(find(newer, "pages"));
    ASSERT_NE(pages, nullptr);
    // The Label inside the page view does not become a page, so three children give two pages, in
    // declaration order.
    ASSERT_EQ(pages->getPages()->count(), 2u);
    EXPECT_STREQ(pages->getPage(0)->getName(), "page1");
    EXPECT_STREQ(pages->getPage(1)->getName(), "page2");
    EXPECT_TRUE(pages->isClippingEnabled());
    // Exactly one refusal is logged, naming the label that is not a page.
    EXPECT_EQ(log.count("can not take \"notAPage\" as a page"), 1);
}

} // namespace

} // namespace widget_properties_test
