// The layout panel: linear and relative placement with gravity, alignment
// and margins, relative references in a cycle, background colour and image
// renderers, stencil and scissor clipping read back (nested too), and
// clones.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCString.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "tests/extensions/studio/gui/WidgetTestSupport.h"
#include "tests/support/LogCapture.h"

namespace layout_test {

using namespace engine;
using namespace engine::gui;
using namespace scenetest;
using namespace widgettest;

namespace {

// One table row for a child: the size and anchor it is built with, an align or gravity value kept
// as a plain int so the same struct serves both the linear and the relative tests (and can carry
// 22, beyond the relative table), its margin, and the left and bottom edges it must end up at in
// its parent.
struct ChildSpec {
    CCSize size;
    CCPoint anchor;
    int gravityOrAlign;
    Margin margin;
    float wantLeft;
    float wantBottom;
};

Layout* panel(float w, float h)
{
    Layout* layout = Layout::create();
    layout->setSize(CCSize(w, h));
    return layout;
}

// Builds only the widget's size and anchor; the caller applies gravity or align and margin to the
// layout parameter, and the last two fields are used only when checking.
Widget* childOf(const ChildSpec& spec)
{
    Widget* child = Widget::create();
    child->ignoreContentAdaptWithSize(false);
    child->setSize(spec.size);
    child->setAnchorPoint(spec.anchor);
    return child;
}

// Checks edges in the parent rather than the position, so the anchor's offset is part of what is
// compared; the 1e-3 tolerance absorbs float rounding from anchor and margin arithmetic.
void expectPlaced(Widget* child, float left, float bottom)
{
    EXPECT_NEAR(child->getLeftInParent(), left, 1e-3f);
    EXPECT_NEAR(child->getBottomInParent(), bottom, 1e-3f);
}

} // namespace

TEST_F(WidgetSceneTest, LinearLayoutsStackChildrenWithGravityAndMargins)
{
    struct Case {
        const char* name;
        LayoutType type;
        std::vector<ChildSpec> children;
    };
    const CCPoint centre(0.5f, 0.5f);
    // Traced on the 300 x 200 panel: in the first case the first child's top sits at 200 - 10 =
    // 190, so its bottom is 140; the next top is 140 - 10 = 130, giving 80, then 20. In the
    // horizontal case the second child starts at the first's right edge 105 plus its right margin
    // 6, so at 111; the third starts at 161 and, centred vertically, sits at (200 - 40) / 2 = 80
    // less its top margin 4, so at 76.
    const Case cases[] = {
        // Each child's bottom minus its bottom margin is the next boundary.
        {"vertical, top margins",
         LAYOUT_LINEAR_VERTICAL,
         {{CCSize(100, 50), centre, LINEAR_GRAVITY_NONE, Margin(0, 10, 0, 0), 0, 140},
          {CCSize(100, 50), centre, LINEAR_GRAVITY_NONE, Margin(0, 10, 0, 0), 0, 80},
          {CCSize(100, 50), centre, LINEAR_GRAVITY_NONE, Margin(0, 10, 0, 0), 0, 20}}},
        {"vertical, gravities and anchors",
         LAYOUT_LINEAR_VERTICAL,
         {{CCSize(100, 50), centre, LINEAR_GRAVITY_LEFT, Margin(5, 10, 0, 0), 5, 140},
          {CCSize(100, 50), CCPoint(0, 0), LINEAR_GRAVITY_CENTER_HORIZONTAL, Margin(0, 10, 0, 20), 100, 80},
          {CCSize(60, 40), CCPoint(1, 1), LINEAR_GRAVITY_RIGHT, Margin(7, 0, 3, 0), 247, 20}}},
        // The bottom margin plays no part, whatever the gravity.
        {"horizontal",
         LAYOUT_LINEAR_HORIZONTAL,
         {{CCSize(100, 50), centre, LINEAR_GRAVITY_NONE, Margin(5, 10, 6, 30), 5, 140},
          {CCSize(50, 40), CCPoint(0, 0), LINEAR_GRAVITY_BOTTOM, Margin(0, 0, 0, 30), 111, 0},
          {CCSize(50, 40), centre, LINEAR_GRAVITY_CENTER_VERTICAL, Margin(0, 4, 0, 30), 161, 76}}},
    };
    // Each case gets a fresh panel, which is removed at the end so the next case's children are
    // laid out alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout* layout = panel(300, 200);
        layout->setLayoutType(c.type);
        std::vector<Widget*> children;
        for (const ChildSpec& spec : c.children) {
            Widget* child = childOf(spec);
            layout->addChild(child);
            // The parameter is the one addChild gave the child; the dynamic_cast fails if it is
            // not a linear one, and the ASSERT then ends the whole test, not just this case.
            LinearLayoutParameter* parameter =
                dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
            ASSERT_NE(parameter, nullptr) << "supplied on adding";
            parameter->setGravity(static_cast<LinearGravity>(spec.gravityOrAlign));
            parameter->setMargin(spec.margin);
            children.push_back(child);
        }
        scene->addChild(layout);
        // Adding to the scene alone does not place the children; one frame of the main loop runs
        // the layout before the edges are read.
        director->mainLoop();  // placed before drawing
        for (size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(i);
            expectPlaced(children[i], c.children[i].wantLeft, c.children[i].wantBottom);
        }
        scene->removeChild(layout);
    }
}

TEST_F(WidgetSceneTest, RelativeLayoutPlacesChildrenAgainstTheLayoutAndTheirSiblings)
{
    const CCPoint centre(0.5f, 0.5f);
    const Margin m(1, 2, 3, 4);
    const Margin cm(10, 20, 30, 40);
    // Against the layout (300 x 200), children 40 x 20 anchored at their
    // centre, margins (1, 2, 3, 4). Against the sibling R (100 x 50 centred
    // in the layout, margins (1, 2, 3, 4): left 100, right 200, bottom 75,
    // top 125), margins (10, 20, 30, 40).
    const std::vector<ChildSpec> cases = {
        {CCSize(40, 20), centre, RELATIVE_ALIGN_NONE, m, 1, 178},
        {CCSize(40, 20), centre, RELATIVE_ALIGN_PARENT_TOP_LEFT, m, 1, 178},
        {CCSize(40, 20), centre, RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL, m, 130, 178},
        {CCSize(40, 20), centre, RELATIVE_ALIGN_PARENT_TOP_RIGHT, m, 257, 178},
        {CCSize(40, 20), centre, RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL, m, 1, 90},
        {CCSize(40, 20), centre, RELATIVE_CENTER_IN_PARENT, m, 130, 90},
        {CCSize(40, 20), centre, RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL, m, 257, 90},
        {CCSize(40, 20), centre, RELATIVE_ALIGN_PARENT_LEFT_BOTTOM, m, 1, 4},
        {CCSize(40, 20), centre, RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL, m, 130, 4},
        {CCSize(40, 20), centre, RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM, m, 257, 4},
        {CCSize(40, 20), centre, RELATIVE_LOCATION_ABOVE_LEFTALIGN, cm, 110, 167},
        {CCSize(40, 20), centre, RELATIVE_LOCATION_ABOVE_CENTER, cm, 130, 167},
        {CCSize(40, 20), centre, RELATIVE_LOCATION_ABOVE_RIGHTALIGN, cm, 130, 167},
        {CCSize(40, 20), centre, RELATIVE_LOCATION_LEFT_OF_TOPALIGN, cm, 29, 85},
        {CCSize(40, 20), centre, RELATIVE_LOCATION_LEFT_OF_CENTER, cm, 29, 90},
        {CCSize(40, 20), centre, RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN, cm, 29, 115},
        {CCSize(40, 20), centre, RELATIVE_LOCATION_RIGHT_OF_TOPALIGN, cm, 213, 85},
        {CCSize(40, 20), centre, RELATIVE_LOCATION_RIGHT_OF_CENTER, cm, 213, 90},
        {CCSize(40, 20), centre, RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN, cm, 213, 115},
        {CCSize(40, 20), centre, RELATIVE_LOCATION_BELOW_LEFTALIGN, cm, 110, 31},
        {CCSize(40, 20), centre, RELATIVE_LOCATION_BELOW_CENTER, cm, 130, 31},
        {CCSize(40, 20), centre, RELATIVE_LOCATION_BELOW_RIGHTALIGN, cm, 130, 31},
        // An align beyond the table: the origin, no margins.
        {CCSize(40, 20), centre, 22, cm, -20, -10},
    };
    Layout* layout = panel(300, 200);
    layout->setLayoutType(LAYOUT_RELATIVE);
    std::vector<Widget*> children;
    // Every child comes before the sibling it refers to: a later pass
    // places it.
    for (const ChildSpec& spec : cases) {
        Widget* child = childOf(spec);
        layout->addChild(child);
        // Every child in the table refers to "R"; for the parent-relative aligns the reference
        // plays no part in the expected edges.
        RelativeLayoutParameter* parameter =
            dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE));
        ASSERT_NE(parameter, nullptr) << "supplied on adding";
        parameter->setAlign(static_cast<RelativeAlign>(spec.gravityOrAlign));
        parameter->setMargin(spec.margin);
        parameter->setRelativeToWidgetName("R");
        children.push_back(child);
    }
    // R is added after all the children that name it, so placing them depends on the layout
    // resolving references in a later pass, not in adding order.
    Widget* r = childOf({CCSize(100, 50), CCPoint(0, 0), 0, Margin(), 0, 0});
    RelativeLayoutParameter* rp = RelativeLayoutParameter::create();
    rp->setAlign(RELATIVE_CENTER_IN_PARENT);
    rp->setMargin(m);
    // Siblings find R by this relative name on its parameter; the widget itself is given no name.
    rp->setRelativeName("R");
    // A new parameter replaces the one supplied on adding, unlike the table's children, whose
    // supplied parameter is changed in place.
    r->setLayoutParameter(rp);
    layout->addChild(r);

    // A sibling against the layout's bottom: its bottom margin does not
    // push the child below it further down.
    Widget* bottomSibling = childOf({CCSize(100, 50), CCPoint(0, 0), 0, Margin(), 0, 0});
    RelativeLayoutParameter* bp = RelativeLayoutParameter::create();
    bp->setAlign(RELATIVE_ALIGN_PARENT_LEFT_BOTTOM);
    bp->setMargin(m);
    bp->setRelativeName("bottom");
    bottomSibling->setLayoutParameter(bp);
    layout->addChild(bottomSibling);
    // Expected edges: left 1 from the sibling's left, and its top at the sibling's bottom 4, so
    // with a height of 20 its bottom is -16.
    Widget* below = childOf({CCSize(40, 20), centre, 0, Margin(), 0, 0});
    RelativeLayoutParameter* belowParameter = RelativeLayoutParameter::create();
    belowParameter->setAlign(RELATIVE_LOCATION_BELOW_LEFTALIGN);
    belowParameter->setRelativeToWidgetName("bottom");
    below->setLayoutParameter(belowParameter);
    layout->addChild(below);

    // A reference to no sibling: from the origin, with the child's margins.
    Widget* orphan = childOf({CCSize(40, 20), centre, 0, Margin(), 0, 0});
    RelativeLayoutParameter* orphanParameter = RelativeLayoutParameter::create();
    orphanParameter->setAlign(RELATIVE_LOCATION_RIGHT_OF_TOPALIGN);
    orphanParameter->setMargin(cm);
    orphanParameter->setRelativeToWidgetName("nobody");
    orphan->setLayoutParameter(orphanParameter);
    layout->addChild(orphan);

    // doLayout is called directly; the layout is never added to the scene here, so no frame is
    // needed to place the children.
    layout->doLayout();
    expectPlaced(r, 100, 75);
    for (size_t i = 0; i < children.size(); ++i) {
        SCOPED_TRACE("align " + std::to_string(cases[i].gravityOrAlign));
        expectPlaced(children[i], cases[i].wantLeft, cases[i].wantBottom);
    }
    expectPlaced(bottomSibling, 1, 4);
    expectPlaced(below, 1, -16);
    expectPlaced(orphan, -10, -30);  // placed at (10, -20), anchored at its centre
}

TEST_F(WidgetSceneTest, RelativeReferencesInACycleEndTheLayoutWithOneLogLine)
{
    // a below b, b below a, c below itself, d below a.
    struct Entry {
        const char* name;
        const char* relativeTo;
    };
    // Two cycles (a with b, and c with itself) and one widget, d, that only depends on a member of
    // a cycle.
    const Entry entries[] = {{"a", "b"}, {"b", "a"}, {"c", "c"}, {"d", "a"}};
    Layout* layout = panel(300, 200);
    layout->setName("cyclic");
    layout->setLayoutType(LAYOUT_RELATIVE);
    std::vector<Widget*> widgets;
    for (const Entry& e : entries) {
        Widget* child = childOf({CCSize(40, 20), CCPoint(0, 0), 0, Margin(), 0, 0});
        layout->addChild(child);
        RelativeLayoutParameter* parameter =
            static_cast<RelativeLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE));
        parameter->setAlign(RELATIVE_LOCATION_BELOW_LEFTALIGN);
        parameter->setRelativeName(e.name);
        parameter->setRelativeToWidgetName(e.relativeTo);
        // The top margin of 5 makes each step in the chain visible: b's top is a's bottom -5 less
        // 5, so -10, and at 20 high its bottom is -30; d follows a the same way.
        parameter->setMargin(Margin(0, 5, 0, 0));
        widgets.push_back(child);
    }
    testsupport::LogCapture log;
    layout->doLayout();
    // Exactly one line although there are two separate cycles, and the layout's name is set so the
    // line can be checked to quote it.
    EXPECT_EQ(log.count("in a cycle"), 1) << "logged once for the whole layout";
    EXPECT_TRUE(log.contains("\"cyclic\""));
    // The first of the cycle stands in for the missing reference; the
    // others follow from it.
    expectPlaced(widgets[0], 0, -5);
    expectPlaced(widgets[1], 0, -30);
    expectPlaced(widgets[2], 0, -5);
    expectPlaced(widgets[3], 0, -30);

    // Entering the scene lays the children out again, without a new line.
    log.clear();
    // Entering the scene and running a frame lays the children out again; the expectations show
    // that this pass logs nothing new and leaves b where the first pass put it.
    scene->addChild(layout);
    director->mainLoop();
    EXPECT_EQ(log.count("in a cycle"), 0);
    expectPlaced(widgets[1], 0, -30);
}

TEST_F(WidgetSceneTest, BackgroundColourAndImageRenderers)
{
    Layout* layout = panel(100, 80);
    // The panel covers world x 100 to 200 and y 100 to 180, so y 140 lies inside it and y 185
    // above it.
    layout->setPosition(CCPoint(100, 100));
    scene->addChild(layout);

    layout->setBackGroundColor(ccc3(0, 0, 255));
    layout->setBackGroundColorType(LAYOUT_COLOR_SOLID);
    CCLayerColor* solid = layout->getColorRenderer();
    ASSERT_NE(solid, nullptr);
    EXPECT_TRUE(solid->getContentSize().equals(CCSize(100, 80)));
    // Setting the type it already has must keep the same layer object, which the next line checks
    // by pointer.
    layout->setBackGroundColorType(LAYOUT_COLOR_SOLID);
    EXPECT_EQ(layout->getColorRenderer(), solid) << "the same type changes nothing";
    director->mainLoop();
    EXPECT_EQ(readPixel(150, 140), kBlue);
    EXPECT_EQ(readPixel(150, 185), kBlack);

    layout->setBackGroundColor(ccc3(255, 0, 0), ccc3(0, 255, 0));
    // A vector of (1, 0) runs the gradient left to right, so red is read near the left edge at x
    // 101 and green near the right edge at x 198.
    layout->setBackGroundColorVector(CCPoint(1, 0));
    layout->setBackGroundColorType(LAYOUT_COLOR_GRADIENT);
    EXPECT_EQ(layout->getColorRenderer(), nullptr) << "the solid layer is gone";
    ASSERT_NE(layout->getGradientRenderer(), nullptr);
    EXPECT_TRUE(layout->getGradientRenderer()->getVector().equals(CCPoint(1, 0)));
    director->mainLoop();
    EXPECT_EQ(readPixel(101, 140), kRed);
    EXPECT_EQ(readPixel(198, 140), kGreen);

    layout->setBackGroundColorType(LAYOUT_COLOR_NONE);
    EXPECT_EQ(layout->getGradientRenderer(), nullptr);
    EXPECT_EQ(layout->getColorRenderer(), nullptr);

    // The image: scale-9 follows the layout's size, centred.
    const std::string image = std::string(TEST_FIXTURES_DIR) + "/images/rgb_8x8.png";
    layout->setBackGroundImageScale9Enabled(true);
    layout->setBackGroundImage(image.c_str());
    auto* nine = dynamic_cast<extension::CCScale9Sprite*>(layout->getBackGroundImageRenderer());
    ASSERT_NE(nine, nullptr);
    EXPECT_TRUE(nine->getPreferredSize().equals(CCSize(100, 80)));
    // The scale-9 renderer follows a later resize too: its size becomes 60 x 40 and its position
    // the centre, (30, 20).
    layout->setSize(CCSize(60, 40));
    EXPECT_TRUE(nine->getPreferredSize().equals(CCSize(60, 40)));
    EXPECT_TRUE(nine->getPosition().equals(CCPoint(30, 20)));

    // Back to a plain sprite with the same image.
    layout->setBackGroundImageScale9Enabled(false);
    CCSprite* sprite = dynamic_cast<CCSprite*>(layout->getBackGroundImageRenderer());
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(layout->getBackGroundImageTextureSize().equals(CCSize(8, 8)));

    // A missing image keeps the last one and says so.
    testsupport::LogCapture log;
    layout->setBackGroundImage("no-such-image.png");
    EXPECT_TRUE(log.contains("no-such-image.png"));
    EXPECT_EQ(std::string(layout->getBackGroundImageFileName()), image);
    // An empty name is also refused and leaves the last image's file name in place.
    layout->setBackGroundImage("");
    EXPECT_EQ(std::string(layout->getBackGroundImageFileName()), image);

    // Removing the image clears both the renderer and the texture size, to zero.
    layout->removeBackGroundImage();
    EXPECT_EQ(layout->getBackGroundImageRenderer(), nullptr);
    EXPECT_TRUE(layout->getBackGroundImageTextureSize().equals(CCSize(0, 0)));
}

TEST_F(WidgetSceneTest, NestedClippingReadsBackClippedPixels)
{
    const LayoutClippingType types[] = {LAYOUT_CLIPPING_STENCIL, LAYOUT_CLIPPING_SCISSOR};
    for (LayoutClippingType type : types) {
        SCOPED_TRACE(type == LAYOUT_CLIPPING_STENCIL ? "stencil" : "scissor");
        // outer: world (100, 100) to (300, 300); red behind everything,
        // then a plain widget holding inner, then a blue band drawn after
        // inner (world y 0 to 150).
        Layout* outer = panel(200, 200);
        outer->setPosition(CCPoint(100, 100));
        outer->setClippingType(type);
        outer->setClippingEnabled(true);
        ColorQuad* red = ColorQuad::create(ccc3(255, 0, 0), 400, 400);
        red->setPosition(CCPoint(-100, -100));
        // The red quad is placed at z -1, behind the other content, and reaches 100 past outer on
        // every side, so only the clip keeps it inside outer.
        outer->addNode(red, -1);
        // The holder is a plain widget, so inner's clip has to combine with outer's through a
        // parent that does no clipping of its own.
        Widget* holder = Widget::create();
        outer->addChild(holder);
        // inner: world (250, 250) to (450, 450), green everywhere in it.
        Layout* inner = panel(200, 200);
        inner->setPosition(CCPoint(150, 150));
        inner->setClippingType(type);
        inner->setClippingEnabled(true);
        ColorQuad* green = ColorQuad::create(ccc3(0, 255, 0), 400, 400);
        green->setPosition(CCPoint(-100, -100));
        inner->addNode(green);
        holder->addChild(inner);
        ColorQuad* blue = ColorQuad::create(ccc3(0, 0, 255), 400, 150);
        blue->setPosition(CCPoint(0, -100));
        // At z 1 the blue band is drawn after inner's content, so outer's clip must still be in
        // force once inner's has ended.
        outer->addNode(blue, 1);
        scene->addChild(outer);
        director->mainLoop();

        struct Probe {
            const char* where;
            int x, y;
            Pixel want;
        };
        // Inner's world box is 250 to 450, outer's 100 to 300, so green can show only where they
        // overlap, 250 to 300 on each axis; (350, 275) lies in inner but outside outer and stays
        // black.
        const Probe probes[] = {
            {"in outer only", 200, 200, kRed},
            {"in both", 275, 275, kGreen},
            {"in inner only", 350, 275, kBlack},
            {"left of outer", 90, 200, kBlack},
            {"above outer", 275, 320, kBlack},
            {"band in outer, after inner", 120, 120, kBlue},
            {"band beyond outer, after inner", 350, 120, kBlack},
        };
        for (const Probe& p : probes) {
            EXPECT_EQ(readPixel(p.x, p.y), p.want) << p.where;
        }
        // Only the scissor type is checked for its rectangle: inner's box cut down to outer's, 50
        // x 50 from (250, 250).
        if (type == LAYOUT_CLIPPING_SCISSOR) {
            const CCRect box = inner->getClippingRect();
            EXPECT_TRUE(box.equals(CCRect(250, 250, 50, 50))) << box.origin.x << "," << box.origin.y << " "
                                                               << box.size.width << "x" << box.size.height;
        }
        scene->removeChild(outer);
    }
}

TEST_F(WidgetSceneTest, StencilClippingClearsWhereItClippedTheFrameBefore)
{
    // The layout clips a green quad that reaches past it on every side;
    // between two frames it moves right, and the place it clipped first
    // lies under the quad but outside the layout.
    Layout* layout = panel(100, 100);
    layout->setPosition(CCPoint(100, 100));
    layout->setClippingType(LAYOUT_CLIPPING_STENCIL);
    layout->setClippingEnabled(true);
    ColorQuad* green = ColorQuad::create(ccc3(0, 255, 0), 400, 400);
    green->setPosition(CCPoint(-100, -100));
    layout->addNode(green);
    scene->addChild(layout);
    director->mainLoop();
    // In the first frame the layout covers world 100 to 200, so x 175 is inside and shows green.
    ASSERT_EQ(readPixel(175, 150), kGreen);

    // Moving to x 250 puts the layout at world 250 to 350, so x 175 and x 400 are outside it and x
    // 300 is inside.
    layout->setPosition(CCPoint(250, 100));
    director->mainLoop();
    EXPECT_EQ(readPixel(175, 150), kBlack) << "drawn where the layout clipped the frame before";
    EXPECT_EQ(readPixel(300, 150), kGreen);
    EXPECT_EQ(readPixel(400, 150), kBlack);
    scene->removeChild(layout);
}

TEST_F(WidgetSceneTest, StencilClippingDeeperThanTheStencilBitsDrawsTheInnermostUnclipped)
{
    // Nine nested stencil layouts from world (100, 100), 400, 390, ... 320
    // wide; the innermost holds a green quad as wide as the outermost.
    Layout* outermost = nullptr;
    Layout* parent = nullptr;
    for (int depth = 0; depth < 9; ++depth) {
        // Widths go 400, 390, ... down to 320 for the ninth; all share the left edge at world x
        // 100, so the eighth ends at 430 and the ninth at 420.
        Layout* layout = panel(400.0f - 10.0f * depth, 100);
        layout->setClippingEnabled(true);
        if (parent) {
            parent->addChild(layout);
        } else {
            layout->setPosition(CCPoint(100, 100));
            outermost = layout;
        }
        parent = layout;
    }
    parent->addNode(ColorQuad::create(ccc3(0, 255, 0), 400, 100));
    scene->addChild(outermost);
    director->mainLoop();
    // x 425 is inside the eighth (up to 430) but outside the ninth (past 420), so green there
    // shows the ninth did not clip.
    EXPECT_EQ(readPixel(100 + 325, 150), kGreen) << "the ninth has no bit left: unclipped";
    EXPECT_EQ(readPixel(100 + 335, 150), kBlack) << "the eighth still clips";

    // Next frame the same: the nesting counter came back down.
    director->mainLoop();
    EXPECT_EQ(readPixel(100 + 335, 150), kBlack);
}

TEST_F(WidgetSceneTest, ClippingPanelsHideTouchesOutsideThem)
{
    Layout* layout = panel(100, 100);
    layout->setPosition(CCPoint(100, 100));
    layout->setClippingEnabled(true);
    Widget* button = Widget::create();
    button->ignoreContentAdaptWithSize(false);
    button->setSize(CCSize(80, 80));
    // With the button at x 100 on the 100-wide panel, the button reaches past the panel's right
    // edge; world x 180 is inside the panel and x 220 is outside it but still on the button.
    button->setPosition(CCPoint(100, 50));  // half outside the panel
    button->setTouchEnabled(true);
    layout->addChild(button);
    scene->addChild(layout);
    EXPECT_TRUE(button->onTouchBegan(at(180, 150), nullptr));
    // Each accepted touch is cancelled before the next begins, so the following onTouchBegan
    // starts from no touch in progress.
    button->onTouchCancelled(touch, nullptr);
    EXPECT_FALSE(button->onTouchBegan(at(220, 150), nullptr));
    // With clipping off the same point is accepted again, so the refusal above came from the
    // clipping and not from the button's bounds.
    layout->setClippingEnabled(false);
    EXPECT_TRUE(button->onTouchBegan(at(220, 150), nullptr));
    button->onTouchCancelled(touch, nullptr);
}

TEST_F(WidgetSceneTest, LayoutClonesCarryTheirPanelProperties)
{
    Layout* model = panel(300, 200);
    model->setName("dialog");
    model->setBackGroundColor(ccc3(10, 20, 30));
    model->setBackGroundColorOpacity(128);
    model->setBackGroundColorType(LAYOUT_COLOR_SOLID);
    model->setLayoutType(LAYOUT_LINEAR_VERTICAL);
    model->setClippingType(LAYOUT_CLIPPING_SCISSOR);
    model->setClippingEnabled(true);
    model->setUserObject(CCString::create("note"));
    Widget* child = Widget::create();
    child->setName("row");
    model->addChild(child);

    // The clone is checked against every kind of property set above: type, clipping, colour
    // renderer with its opacity, size, children and user object.
    Layout* copy = dynamic_cast<Layout*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription(), "Layout");
    EXPECT_EQ(copy->getLayoutType(), LAYOUT_LINEAR_VERTICAL);
    EXPECT_TRUE(copy->isClippingEnabled());
    EXPECT_EQ(copy->getClippingType(), LAYOUT_CLIPPING_SCISSOR);
    // The copy must have a solid colour layer of its own, with the model's opacity of 128 carried
    // over.
    ASSERT_NE(copy->getColorRenderer(), nullptr);
    EXPECT_EQ(copy->getColorRenderer()->getOpacity(), 128);
    EXPECT_EQ(copy->getBackGroundColor().b, 30);
    EXPECT_TRUE(copy->getSize().equals(CCSize(300, 200)));
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    EXPECT_STREQ(static_cast<Widget*>(copy->getChildren()->objectAtIndex(0))->getName(), "row");
    CCString* text = dynamic_cast<CCString*>(copy->getUserObject());
    ASSERT_NE(text, nullptr);
    // The user object is compared by pointer: the copy holds a different string object with the
    // same text.
    EXPECT_NE(text, model->getUserObject()) << "a string of its own";
    EXPECT_STREQ(text->getCString(), "note");
}

} // namespace layout_test
