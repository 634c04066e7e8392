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
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelAtlas.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"
#include "tests/extensions/studio/Reader/LayoutReaderTestSupport.h"

using namespace engine;
using namespace engine::gui;
using layoutgen::Generation;

namespace {

std::string two(float a, float b)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g,%g", a, b);
    return buf;
}

std::string rect(const CCRect& r)
{
    return two(r.origin.x, r.origin.y) + "," + two(r.size.width, r.size.height);
}

std::string colour(const ccColor3B& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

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
    return "none";
}

// One property of one widget: what the older and the newer generation
// give. "=" as the newer value means the same as the older.
struct Row {
    const char* widget;
    const char* property;
    std::function<std::string(Widget*)> get;
    std::string older;
    std::string newer;
};

class WidgetPropertiesTest : public readertest::LayoutReaderTest {
protected:
    // Loads the description in both generations and checks every row.
    void check(const std::string& description, const std::vector<Row>& rows)
    {
        for (Generation g : {Generation::Older, Generation::Newer}) {
            const bool older = g == Generation::Older;
            SCOPED_TRACE(older ? "older generation" : "newer generation");
            Widget* root = load(layout(description, g));
            ASSERT_NE(root, nullptr);
            for (const Row& row : rows) {
                Widget* w = find(root, row.widget);
                ASSERT_NE(w, nullptr) << row.widget;
                const std::string& want = older || row.newer == "=" ? row.older : row.newer;
                EXPECT_EQ(row.get(w), want) << row.widget << " " << row.property;
            }
        }
    }
};

TEST_F(WidgetPropertiesTest, CommonPropertiesColourBlockAndLayoutParameters)
{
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
    Layout* probe = nullptr;
    auto as = [&](Widget* w) { return probe = static_cast<Layout*>(w); };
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
    auto iv = [](Widget* w) { return static_cast<ImageView*>(w); };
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
    auto label = [](Widget* w) { return static_cast<Label*>(w); };
    auto ttf = [](Widget* w) { return static_cast<CCLabelTTF*>(w->getVirtualRenderer()); };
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

TEST_F(WidgetPropertiesTest, CharMapCellsFollowTheContentScaleFactor)
{
    director->setContentScaleFactor(2.0f);
    const std::string description = R"(
layout cells design=480,320
Panel root width=300 height=200
  LabelAtlas digits stringValue=1 charMapFile=cells.png itemWidth=33 itemHeight=17 startCharMap=0
)";
    for (Generation g : {Generation::Older, Generation::Newer}) {
        Widget* root = load(layout(description, g));
        ASSERT_NE(root, nullptr);
        auto* atlas = dynamic_cast<CCAtlasNode*>(find(root, "digits")->getVirtualRenderer());
        ASSERT_NE(atlas, nullptr);
        // 33 / 2 and 17 / 2, truncated.
        EXPECT_EQ(atlas->getItemWidth(), 16u);
        EXPECT_EQ(atlas->getItemHeight(), 8u);
    }
    director->setContentScaleFactor(1.0f);
}

} // namespace
