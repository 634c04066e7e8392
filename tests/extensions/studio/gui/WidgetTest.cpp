// The widget base: sizes and positions absolute and in percent of the
// parent, hit testing with clipping ancestors, the four touch phases and the
// listener, bright and focus looks, widget children apart from plain nodes,
// drawing order and culling, deep clones, and the lookup holder.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sprite_nodes/CCSprite.h"
#include "tests/extensions/studio/gui/WidgetTestSupport.h"

namespace widget_test {

using namespace engine;
using namespace engine::gui;
using namespace scenetest;
using namespace widgettest;

namespace {

// Records the look changes and clips its subtree when asked to.
class LookWidget : public Widget {
public:
    // Follows the engine's two-step construction: new, then init, then autorelease, so the pending
    // pool release is the only reference until a parent or the test retains the widget.
    static LookWidget* create()
    {
        LookWidget* widget = new LookWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    // Answers the public flag, so the hit-test cases can switch clipping on and off for each case
    // without rebuilding the tree.
    bool isClippingEnabled() override { return clips; }
    // The clone test reads this to check that clone produced a LookWidget rather than a plain
    // Widget.
    std::string getDescription() const override { return "LookWidget"; }

    // One entry per press-state callback, in call order; the tests clear it between steps so each
    // expectation covers only the calls made since.
    std::vector<std::string> looks;
    bool clips = false;

protected:
    // Each hook only records its name, so the sequence in looks shows which look the widget chose
    // and how often; init already calls the normal one.
    void onPressStateChangedToNormal() override { looks.push_back("normal"); }
    void onPressStateChangedToPressed() override { looks.push_back("pressed"); }
    void onPressStateChangedToDisabled() override { looks.push_back("disabled"); }
    // clone builds its copy through this hook, which keeps the copy's class; copySpecialProperties
    // then carries over the one extra field, reading the model as a LookWidget, as it is when a
    // LookWidget is cloned.
    Widget* createCloneInstance() override { return LookWidget::create(); }
    void copySpecialProperties(Widget* model) override { clips = static_cast<LookWidget*>(model)->clips; }
};

// Hears the phases its children pass up.
class ParentWidget : public Widget {
public:
    // Same construction as LookWidget: the widget is initialised and left to the autorelease pool.
    static ParentWidget* create()
    {
        ParentWidget* widget = new ParentWidget();
        widget->init();
        widget->autorelease();
        return widget;
    }
    // Records each report as "name state x,y", with the point truncated to whole numbers so
    // expected strings stay exact; the tests see began, moved and ended as states 0, 1 and 2.
    void checkChildInfo(int state, Widget* sender, const CCPoint& p) override
    {
        heard.push_back(std::string(sender->getName()) + " " + std::to_string(state) + " " +
                        std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    }
    std::vector<std::string> heard;
};

// The 0.01 tolerance absorbs float rounding in percent conversions, for example 0.1 times 400 not
// landing exactly on 40.
bool near(const CCPoint& a, float x, float y)
{
    return std::abs(a.x - x) < 0.01f && std::abs(a.y - y) < 0.01f;
}

// Sizes get a tighter tolerance, since the expected sizes are whole numbers or plain fractions of
// them.
bool near(const CCSize& a, float w, float h)
{
    return std::abs(a.width - w) < 1e-3f && std::abs(a.height - h) < 1e-3f;
}

} // namespace

TEST_F(WidgetSceneTest, SizesAndPositionsAbsoluteAndInPercentOfTheParent)
{
    struct Case {
        const char* name;
        CCSize parent;
        SizeType sizeType;
        CCSize size;         // asked for when absolute
        CCPoint sizePercent; // asked for in percent
        PositionType posType;
        CCPoint pos;         // asked for when absolute
        CCPoint posPercent;  // asked for in percent
        // Expected after entering the scene.
        CCSize wantSize;
        CCPoint wantSizePercent;
        CCPoint wantPos;
        CCPoint wantPosPercent;
    };
    // Worked case "absolute": 100 x 50 inside 400 x 200 reports 0.25, 0.25 of the parent, and
    // position 40, 20 reports 0.1, 0.1; a parent of width 0 leaves the x percent at 0, and 0.5 of
    // width 0 gives width 0.
    const Case cases[] = {
        {"absolute", CCSize(400, 200), SIZE_ABSOLUTE, CCSize(100, 50), CCPoint(0, 0), POSITION_ABSOLUTE,
         CCPoint(40, 20), CCPoint(0, 0), CCSize(100, 50), CCPoint(0.25f, 0.25f), CCPoint(40, 20), CCPoint(0.1f, 0.1f)},
        {"percent", CCSize(400, 200), SIZE_PERCENT, CCSize(0, 0), CCPoint(0.5f, 0.25f), POSITION_PERCENT,
         CCPoint(0, 0), CCPoint(0.5f, 0.75f), CCSize(200, 50), CCPoint(0.5f, 0.25f), CCPoint(200, 150),
         CCPoint(0.5f, 0.75f)},
        {"mixed", CCSize(400, 200), SIZE_PERCENT, CCSize(0, 0), CCPoint(1, 1), POSITION_ABSOLUTE, CCPoint(400, 0),
         CCPoint(0, 0), CCSize(400, 200), CCPoint(1, 1), CCPoint(400, 0), CCPoint(1, 0)},
        {"parent without width", CCSize(0, 200), SIZE_ABSOLUTE, CCSize(100, 50), CCPoint(0, 0), POSITION_ABSOLUTE,
         CCPoint(40, 20), CCPoint(0, 0), CCSize(100, 50), CCPoint(0, 0.25f), CCPoint(40, 20), CCPoint(0, 0)},
        {"percent of a parent without width", CCSize(0, 200), SIZE_PERCENT, CCSize(0, 0), CCPoint(0.5f, 0.5f),
         POSITION_PERCENT, CCPoint(0, 0), CCPoint(0.5f, 0.5f), CCSize(0, 100), CCPoint(0.5f, 0.5f), CCPoint(0, 100),
         CCPoint(0.5f, 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds a fresh parent and child, and removing the parent at the end leaves the
        // scene empty for the next case.
        Widget* parent = sized("parent", c.parent.width, c.parent.height);
        Widget* child = sized("child", 0, 0);
        child->setSizeType(c.sizeType);
        child->setPositionType(c.posType);
        // Only the form matching the chosen type is set, so the other form can come only from the
        // conversion made when the parent enters the scene.
        if (c.sizeType == SIZE_ABSOLUTE) {
            child->setSize(c.size);
        } else {
            child->setSizePercent(c.sizePercent);
        }
        if (c.posType == POSITION_ABSOLUTE) {
            child->setPosition(c.pos);
        } else {
            child->setPositionPercent(c.posPercent);
        }
        // The child joins its parent before the parent joins the scene, so the conversion on
        // entering sees the parent's final size.
        parent->addChild(child);
        scene->addChild(parent);
        EXPECT_TRUE(near(child->getSize(), c.wantSize.width, c.wantSize.height));
        EXPECT_TRUE(near(child->getSizePercent(), c.wantSizePercent.x, c.wantSizePercent.y));
        EXPECT_TRUE(near(child->getPosition(), c.wantPos.x, c.wantPos.y));
        EXPECT_TRUE(near(child->getPositionPercent(), c.wantPosPercent.x, c.wantPosPercent.y));
        scene->removeChild(parent);
    }
}

TEST_F(WidgetSceneTest, RunningWidgetsFollowTheirParentsSize)
{
    Widget* parent = sized("parent", 400, 200);
    Widget* fraction = sized("fraction", 0, 0);
    fraction->setSizeType(SIZE_PERCENT);
    fraction->setSizePercent(CCPoint(0.5f, 0.5f));
    fraction->setPositionType(POSITION_PERCENT);
    fraction->setPositionPercent(CCPoint(0.25f, 1));
    Widget* fixed = sized("fixed", 100, 100);
    parent->addChild(fraction);
    parent->addChild(fixed);
    scene->addChild(parent);

    // Resizing the running parent re-lays its children: 0.5 of 800 x 400 gives 400 x 200, position
    // 0.25 and 1 gives 200, 400; the fixed child stays 100 x 100 and its percent becomes 100/800 =
    // 0.125 and 100/400 = 0.25.
    parent->setSize(CCSize(800, 400));
    EXPECT_TRUE(near(fraction->getSize(), 400, 200));
    EXPECT_TRUE(near(fraction->getPosition(), 200, 400));
    EXPECT_TRUE(near(fixed->getSize(), 100, 100));
    EXPECT_TRUE(near(fixed->getSizePercent(), 0.125f, 0.25f));

    // While running, absolute settings update the percents at once.
    fixed->setPosition(CCPoint(80, 40));
    // 80 of 800 and 40 of 400 are both 0.1.
    EXPECT_TRUE(near(fixed->getPositionPercent(), 0.1f, 0.1f));
    fixed->setPositionPercent(CCPoint(0.5f, 0.5f));
    // The reverse direction: 0.5 of 800 x 400 places the widget at 400, 200.
    EXPECT_TRUE(near(fixed->getPosition(), 400, 200));
    fixed->setSizePercent(CCPoint(0.25f, 0.25f));
    // 0.25 of 800 x 400 gives 200 x 100, overriding the earlier absolute 100 x 100.
    EXPECT_TRUE(near(fixed->getSize(), 200, 100));
}

TEST_F(WidgetSceneTest, IgnoringTheCustomSizeKeepsItForLater)
{
    Widget* widget = Widget::create();
    ASSERT_TRUE(widget->isIgnoreContentAdaptWithSize()) << "a plain widget follows its content at first";
    widget->setSize(CCSize(120, 30));
    // A plain widget has no content, so its followed size is 0 x 0 while the asked-for size is
    // kept as the custom size.
    EXPECT_TRUE(near(widget->getSize(), 0, 0)) << "the size follows the content";
    EXPECT_TRUE(near(widget->getCustomSize(), 120, 30));
    widget->ignoreContentAdaptWithSize(false);
    EXPECT_TRUE(near(widget->getSize(), 120, 30));
    EXPECT_TRUE(near(widget->getContentSize(), 120, 30)) << "the content size is the logical size";
    EXPECT_TRUE(near(widget->getAnchorPointInPoints(), 0, 0)) << "the engine's content size is never set";
    widget->setAnchorPoint(CCPoint(0.25f, 0.5f));
    widget->setPosition(CCPoint(100, 100));
    // Edges come from the anchor: left 100 - 0.25 * 120 = 70, right 100 + 0.75 * 120 = 190, bottom
    // 100 - 0.5 * 30 = 85, top 100 + 0.5 * 30 = 115.
    EXPECT_FLOAT_EQ(widget->getLeftInParent(), 70);
    EXPECT_FLOAT_EQ(widget->getRightInParent(), 190);
    EXPECT_FLOAT_EQ(widget->getBottomInParent(), 85);
    EXPECT_FLOAT_EQ(widget->getTopInParent(), 115);
}

TEST_F(WidgetSceneTest, HitTestsTheBoxEdgesIncludedAndHonoursClippingAncestors)
{
    // The clipper covers 100 to 200 in x and y, so the button, centred on its right edge, sticks
    // out by half its width.
    LookWidget* clipper = LookWidget::create();
    clipper->ignoreContentAdaptWithSize(false);
    clipper->setSize(CCSize(100, 100));
    clipper->setAnchorPoint(CCPoint(0, 0));
    clipper->setPosition(CCPoint(100, 100));
    Widget* middle = sized("middle", 0, 0);  // plain, not clipping, no size
    Widget* button = sized("button", 80, 40);
    button->setTouchEnabled(true);
    button->setPosition(CCPoint(100, 50));  // centred on the clipper's right edge
    middle->addChild(button);
    clipper->addChild(middle);
    scene->addChild(clipper);

    struct Case {
        const char* name;
        float x, y;
        bool clips;
        bool hit;
    };
    // Per the cases, the button's box runs 160 to 240 in x and 130 to 170 in y with edges counted
    // as hits; with clipping on, x 190 and the shared edge at 200 are inside the clipper, and x
    // 220 is not.
    const Case cases[] = {
        {"centre", 200, 150, false, true},
        {"left edge", 160, 150, false, true},
        {"top right corner", 240, 170, false, true},
        {"just outside", 240.5f, 150, false, false},
        {"inside the clipper", 190, 150, true, true},
        {"outside the clipper", 220, 150, true, false},
        {"on the clipper's edge", 200, 150, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clipper->clips = c.clips;
        const CCPoint p(c.x, c.y);
        // Both tests are combined the way a touch uses them: the widget's own box and every
        // clipping ancestor's area.
        EXPECT_EQ(button->hitTest(p) && button->clippingParentAreaContainPoint(p), c.hit);
    }
    // A touch goes through the same tests (away from the edges: the view's
    // projection rounds).
    clipper->clips = true;
    EXPECT_TRUE(button->onTouchBegan(at(180, 150), nullptr));
    EXPECT_TRUE(button->isHitted());
    button->onTouchCancelled(touch, nullptr);
    EXPECT_FALSE(button->onTouchBegan(at(220, 150), nullptr)) << "outside the clipping ancestor";
    EXPECT_FALSE(button->isHitted());

    clipper->clips = false;
    // Each refusal below is tested with the other condition restored, so exactly one cause is in
    // play at a time.
    button->setTouchEnabled(false);
    EXPECT_FALSE(button->onTouchBegan(at(200, 150), nullptr)) << "touch disabled";
    button->setTouchEnabled(true);
    // Disabling the ancestor reaches the button even though its own touch flag is back on.
    clipper->setEnabled(false);
    EXPECT_FALSE(button->isEnabled()) << "disabling goes down the tree";
    EXPECT_FALSE(button->onTouchBegan(at(200, 150), nullptr)) << "disabled";
    EXPECT_FALSE(button->isFocused());
}

TEST_F(WidgetSceneTest, TouchPhasesReachTheListenerAndTheParent)
{
    ParentWidget* parent = ParentWidget::create();
    Widget* button = sized("button", 100, 100);
    button->setTouchEnabled(true);
    button->setPosition(CCPoint(200, 200));
    parent->addChild(button);
    scene->addChild(parent);
    TouchRecorder recorder;
    button->addTouchEventListener(&recorder, toucheventselector(TouchRecorder::onTouch));

    // Pressed inside, dragged out and lifted there: cancelled.
    ASSERT_TRUE(button->onTouchBegan(at(200, 200), nullptr));
    EXPECT_TRUE(button->isFocused());
    // Leaving the box clears focus, yet the move is still reported to the listener.
    button->onTouchMoved(at(400, 200), nullptr);
    EXPECT_FALSE(button->isFocused()) << "the finger left the widget";
    button->onTouchEnded(at(400, 200), nullptr);
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"button began", "button moved", "button canceled"}));
    // The parent hears the lift outside as state 2, while the listener was told canceled for the
    // same lift.
    EXPECT_EQ(parent->heard, (std::vector<std::string>{"button 0 200,200", "button 1 400,200", "button 2 400,200"}));
    // The view's projection turns touches into GL points to within a point.
    EXPECT_NEAR(button->getTouchStartPos().x, 200, 1);
    EXPECT_NEAR(button->getTouchStartPos().y, 200, 1);
    EXPECT_NEAR(button->getTouchEndPos().x, 400, 1);

    // Out and back in before lifting: ended.
    parent->heard.clear();
    ASSERT_TRUE(button->onTouchBegan(at(200, 200), nullptr));
    button->onTouchMoved(at(400, 200), nullptr);
    // The second move comes back inside the 100 x 100 box centred on 200, 200, which restores
    // focus, so the lift counts as ended.
    button->onTouchMoved(at(240, 240), nullptr);
    EXPECT_TRUE(button->isFocused());
    button->onTouchEnded(at(240, 240), nullptr);
    EXPECT_FALSE(button->isFocused());
    EXPECT_EQ(recorder.take(),
              (std::vector<std::string>{"button began", "button moved", "button moved", "button ended"}));

    // A cancel is not passed to the parent.
    parent->heard.clear();
    ASSERT_TRUE(button->onTouchBegan(at(200, 200), nullptr));
    button->onTouchCancelled(at(200, 200), nullptr);
    EXPECT_EQ(recorder.take(), (std::vector<std::string>{"button began", "button canceled"}));
    // Only the began report reaches the parent; the cancel that follows is not passed up.
    EXPECT_EQ(parent->heard, (std::vector<std::string>{"button 0 200,200"}));

    // Without a target nothing is called.
    button->addTouchEventListener(nullptr, toucheventselector(TouchRecorder::onTouch));
    ASSERT_TRUE(button->onTouchBegan(at(200, 200), nullptr));
    button->onTouchEnded(at(200, 200), nullptr);
    // The earlier take emptied the recorder, so any event here came after the null target was set.
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(WidgetSceneTest, BrightAndFocusSwitchTheLooks)
{
    LookWidget* widget = LookWidget::create();
    EXPECT_EQ(widget->looks, (std::vector<std::string>{"normal"})) << "init shows the normal look";
    widget->looks.clear();

    widget->setFocused(true);
    // Focusing a widget that is already focused calls no hook, so only one pressed entry appears.
    widget->setFocused(true);  // unchanged: nothing
    widget->setFocused(false);
    EXPECT_EQ(widget->looks, (std::vector<std::string>{"pressed", "normal"}));
    widget->looks.clear();

    widget->setBright(false);
    widget->setFocused(true);
    // While dim, both setBright and setFocused show the disabled look, never pressed.
    EXPECT_EQ(widget->looks, (std::vector<std::string>{"disabled", "disabled"})) << "a dim widget stays dim";
    EXPECT_EQ(widget->getBrightStyle(), BRIGHT_NORMAL) << "dimming leaves the style";
    widget->looks.clear();

    widget->setBright(true);
    widget->setBrightStyle(BRIGHT_NORMAL);  // unchanged: nothing
    widget->setBrightStyle(BRIGHT_HIGHLIGHT);
    // BRIGHT_NONE is stored as the style, but no hook runs for it.
    widget->setBrightStyle(BRIGHT_NONE);  // stored, no look
    EXPECT_EQ(widget->looks, (std::vector<std::string>{"normal", "pressed"}));
    EXPECT_EQ(widget->getBrightStyle(), BRIGHT_NONE);
}

TEST_F(WidgetSceneTest, WidgetChildrenAndPlainNodesAreKeptApart)
{
    Widget* root = Widget::create();
    CCSprite* sprite = CCSprite::create();
    root->addChild(sprite);
    // A null child is ignored without error.
    root->addChild(nullptr);
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(sprite->getParent(), nullptr) << "a plain node is refused by addChild";

    // Plain nodes go through addNode into a separate list; their tag 7 shares no space with the
    // widget child tag 7 used below.
    root->addNode(sprite, -1, 7);
    EXPECT_EQ(sprite->getParent(), root);
    EXPECT_EQ(root->getNodeByTag(7), sprite);
    EXPECT_EQ(root->getChildByTag(7), nullptr) << "tags of plain nodes are not child tags";

    Widget* a = sized("a", 10, 10);
    Widget* b = sized("b", 10, 10);
    Widget* c = sized("c", 10, 10);
    // a gets z 2 and tag 7, b and c share z 1, so the drawn order is decided by z first and by
    // order added second.
    root->addChild(a, 2, 7);
    root->addChild(b, 1);
    root->addChild(c, 1);
    EXPECT_EQ(root->getChildByTag(7), a);
    EXPECT_EQ(root->getChildByName("b"), b);
    EXPECT_EQ(root->getChildByName("missing"), nullptr);
    EXPECT_EQ(b->getWidgetParent(), root);
    EXPECT_EQ(sprite->getParent(), root);

    scene->addChild(root);
    // A frame sorts the child list into drawing order, which the index checks read.
    director->mainLoop();
    ASSERT_EQ(root->getChildrenCount(), 3u);
    EXPECT_EQ(root->getChildren()->objectAtIndex(0), b) << "drawing order: z order, then arrival";
    EXPECT_EQ(root->getChildren()->objectAtIndex(1), c);
    EXPECT_EQ(root->getChildren()->objectAtIndex(2), a);

    a->retain();  // the frame drained the autorelease pool
    root->removeChildByTag(7, true);
    EXPECT_EQ(a->getParent(), nullptr);
    // A count of 1 leaves only the test's own retain, so neither list still holds a.
    EXPECT_EQ(a->retainCount(), 1u) << "both child lists let go";
    a->release();
    // Clears widget children only; the sprite in the node list stays attached.
    root->removeAllChildren();
    EXPECT_EQ(root->getChildrenCount(), 0u);
    EXPECT_EQ(sprite->getParent(), root) << "plain nodes stay";
    // Retained so the sprite outlives its removal and its count can still be read.
    sprite->retain();
    root->removeNodeByTag(7);
    EXPECT_EQ(sprite->getParent(), nullptr);
    EXPECT_EQ(root->getNodes()->count(), 0u);
    EXPECT_EQ(sprite->retainCount(), 1u);
    sprite->release();
}

TEST_F(WidgetSceneTest, DisabledWidgetsAreNotDrawnAndEdgeWidgetsAreNotCulled)
{
    // Centred on x = 1000: only its left tenth is on screen.
    Widget* edge = sized("edge", 100, 100);
    // 100 wide and centred on x 1000, so it spans 950 to 1050; x 955 falls in the visible strip.
    edge->setPosition(CCPoint(1000, 320));
    ColorQuad* quad = ColorQuad::create(ccc3(255, 0, 0), 100, 100);
    // Offset by half its size, so the quad covers the widget's box.
    quad->setPosition(CCPoint(-50, -50));
    edge->addNode(quad);
    scene->addChild(edge);

    director->mainLoop();
    EXPECT_EQ(quad->draws, 1) << "a widget that shows in part is drawn";
    EXPECT_EQ(readPixel(955, 320), kRed);

    edge->setEnabled(false);
    director->mainLoop();
    // The count stays 1 because this frame skipped the disabled widget.
    EXPECT_EQ(quad->draws, 1) << "a disabled widget is not drawn";

    edge->setEnabled(true);
    // Now spanning 1010 to 1110, the box lies wholly off screen, so the third frame draws nothing.
    edge->setPosition(CCPoint(1060, 320));
    director->mainLoop();
    EXPECT_EQ(quad->draws, 1) << "a widget wholly off screen is culled";
}

TEST_F(WidgetSceneTest, ClonesAreEqualAndIndependent)
{
    LookWidget* root = LookWidget::create();
    root->setName("root");
    root->clips = true;
    root->ignoreContentAdaptWithSize(false);
    root->setSize(CCSize(300, 200));
    root->setTag(3);
    root->setActionTag(33);
    root->setPosition(CCPoint(10, 20));
    root->setAnchorPoint(CCPoint(0, 1));
    root->setScaleX(2);
    root->setRotation(30);
    root->setColor(ccc3(1, 2, 3));
    root->setOpacity(99);
    root->setBright(false);
    root->setTouchEnabled(true);
    Widget* child = sized("child", 40, 50);
    child->setSizeType(SIZE_PERCENT);
    child->setSizePercent(CCPoint(0.5f, 0.25f));
    child->setPositionType(POSITION_PERCENT);
    child->setPositionPercent(CCPoint(0.1f, 0.2f));
    child->setActionTag(44);
    child->setZOrder(5);
    Widget* grandchild = sized("grandchild", 7, 8);
    grandchild->setVisible(false);
    grandchild->setLayoutParameter(LinearLayoutParameter::create());
    child->addChild(grandchild);
    root->addChild(child);
    TouchRecorder recorder;
    child->addTouchEventListener(&recorder, toucheventselector(TouchRecorder::onTouch));

    Widget* copy = root->clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->getDescription(), "LookWidget") << "a clone is of the model's class";
    EXPECT_TRUE(static_cast<LookWidget*>(copy)->clips) << "special properties copied";

    // Equal, all the way down.
    std::vector<std::pair<Widget*, Widget*>> pairs = {{root, copy}};
    for (size_t i = 0; i < pairs.size(); ++i) {
        Widget* m = pairs[i].first;
        Widget* k = pairs[i].second;
        SCOPED_TRACE(m->getName());
        EXPECT_NE(m, k);
        EXPECT_STREQ(m->getName(), k->getName());
        EXPECT_EQ(m->getTag(), k->getTag());
        EXPECT_EQ(m->getActionTag(), k->getActionTag());
        EXPECT_EQ(m->getZOrder(), k->getZOrder());
        EXPECT_TRUE(m->getSize().equals(k->getSize()));
        EXPECT_TRUE(m->getCustomSize().equals(k->getCustomSize()));
        EXPECT_TRUE(m->getPosition().equals(k->getPosition()));
        EXPECT_TRUE(m->getAnchorPoint().equals(k->getAnchorPoint()));
        EXPECT_EQ(m->getSizeType(), k->getSizeType());
        EXPECT_TRUE(m->getSizePercent().equals(k->getSizePercent()));
        EXPECT_EQ(m->getPositionType(), k->getPositionType());
        EXPECT_TRUE(m->getPositionPercent().equals(k->getPositionPercent()));
        EXPECT_EQ(m->getScaleX(), k->getScaleX());
        EXPECT_EQ(m->getRotation(), k->getRotation());
        EXPECT_EQ(m->getOpacity(), k->getOpacity());
        EXPECT_EQ(m->getColor().b, k->getColor().b);
        EXPECT_EQ(m->isVisible(), k->isVisible());
        EXPECT_EQ(m->isBright(), k->isBright());
        EXPECT_EQ(m->isTouchEnabled(), k->isTouchEnabled());
        ASSERT_EQ(m->getChildrenCount(), k->getChildrenCount());
        for (unsigned int j = 0; j < m->getChildrenCount(); ++j) {
            pairs.emplace_back(static_cast<Widget*>(m->getChildren()->objectAtIndex(j)),
                               static_cast<Widget*>(k->getChildren()->objectAtIndex(j)));
        }
    }
    // Three pairs means root, child and grandchild were all matched with copies.
    ASSERT_EQ(pairs.size(), 3u);
    Widget* childCopy = pairs[1].second;
    EXPECT_EQ(pairs[2].second->getLayoutParameter(LAYOUT_PARAMETER_LINEAR), nullptr) << "parameters not copied";

    // The listener stays with the model.
    scene->addChild(copy);
    scene->addChild(root);
    // The copy's touch flag is switched on, so the only thing keeping the recorder empty is the
    // missing listener.
    childCopy->setTouchEnabled(true);
    childCopy->onTouchBegan(at(0, 0), nullptr);
    childCopy->onTouchEnded(at(0, 0), nullptr);
    EXPECT_TRUE(recorder.events.empty()) << "a clone has no listener";

    // Independent: changing one leaves the other.
    const CCSize modelSize = child->getSize();
    childCopy->setName("changed");
    childCopy->setSize(CCSize(1, 1));
    // Clearing the copy's children must leave both levels of the model tree intact.
    copy->removeAllChildren();
    EXPECT_STREQ(child->getName(), "child");
    EXPECT_TRUE(child->getSize().equals(modelSize));
    EXPECT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(child->getChildrenCount(), 1u);
}

TEST_F(WidgetSceneTest, WidgetPtrConvertsToTheExpectedClassOrNull)
{
    // Made without autorelease, so the releases at the end are the only ones and a retain count of
    // 1 shows the holder added none.
    Widget* plain = new Widget();
    plain->init();
    LookWidget* look = new LookWidget();
    look->init();

    WidgetPtr none;
    WidgetPtr heldPlain(plain);
    WidgetPtr heldLook(look);
    EXPECT_EQ(static_cast<LookWidget*>(none), nullptr);
    EXPECT_FALSE(none);
    // Asking a holder of a plain Widget for a LookWidget yields null instead of a mistyped
    // pointer.
    EXPECT_EQ(static_cast<LookWidget*>(heldPlain), nullptr) << "a widget of another class";
    EXPECT_EQ(static_cast<Widget*>(heldPlain), plain);
    EXPECT_EQ(static_cast<LookWidget*>(heldLook), look);
    EXPECT_EQ(static_cast<Widget*>(heldLook), look);
    EXPECT_EQ(plain->retainCount(), 1u) << "the holder does not retain";

    plain->release();
    look->release();
}

} // namespace widget_test
