// The menu and its items: a touch is tracked and the item under it is
// activated on release (not when the finger left it), layouts in a column,
// a row and grids, counts that do not fit refused, label zoom and disabled
// colour, sprite images by state, and toggles including an empty one.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCScheduler.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCInteger.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/menu_nodes/CCMenu.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RecordingScriptEngine.h"

namespace cc_menu_test {

using namespace engine;
using namespace scenetest;

namespace {

// Writes the tag of every item that calls it.
class Presses : public CCObject {
public:
    // Casts the sender to CCNode, so only nodes may call it; the log keeps activations in order,
    // duplicates included.
    void pressed(CCObject* sender) { log.push_back(static_cast<CCNode*>(sender)->getTag()); }
    std::vector<int> log;
};

// Builds a plain item aimed at Presses::pressed. The touch tests treat its w by h content size as
// the hit area, so a 100 by 50 item placed at (150, 125) covers 100..200 by 100..150.
CCMenuItem* item(Presses* target, int tag, float w, float h)
{
    CCMenuItem* i = CCMenuItem::create(target, menu_selector(Presses::pressed));
    i->setContentSize(CCSize(w, h));
    i->setTag(tag);
    return i;
}

// Boxes each count in a CCInteger for the align...WithArray calls. An empty vector yields an empty
// array, which is one of the refused layouts below.
CCArray* counts(std::vector<int> values)
{
    CCArray* a = CCArray::create();
    for (int v : values) {
        a->addObject(CCInteger::create(v));
    }
    return a;
}

class MenuTest : public RunningSceneTest {
protected:

    // Touch events in GL coordinates (y up); the view takes y down.
    void down(float x, float y) { send(&CCEGLViewProtocol::handleTouchesBegin, x, y); }
    void move(float x, float y) { send(&CCEGLViewProtocol::handleTouchesMove, x, y); }
    void up(float x, float y) { send(&CCEGLViewProtocol::handleTouchesEnd, x, y); }
    // Sends a single touch, always with id 0, so a down, any moves and an up form one tracked
    // touch. The view's y runs down the 640-high window, so GL y 110 becomes 530.
    void send(void (CCEGLViewProtocol::*event)(int, const int[], const float[], const float[]), float x, float y)
    {
        const int id = 0;
        const float vy = 640 - y;
        // std::invoke calls the member pointer on the fixture's view with a count of one and
        // pointers to the lone id, x and flipped y.
        std::invoke(event, view, 1, &id, &x, &vy);
    }

    // One target for all the items of a test; each case clears its log before touching.
    Presses presses;
};

TEST_F(MenuTest, ATouchActivatesTheItemUnderItWhenLifted)
{
    // A over (100..200, 100..150) and B over (300..400, 100..150) in world
    // coordinates; C overlaps A and comes later.
    CCMenuItem* a = item(&presses, 1, 100, 50);
    CCMenuItem* b = item(&presses, 2, 100, 50);
    CCMenuItem* c = item(&presses, 3, 100, 50);
    CCMenu* menu = CCMenu::create(a, b, c, nullptr);
    menu->setPosition(CCPoint(0, 0));
    a->setPosition(CCPoint(150, 125));
    b->setPosition(CCPoint(350, 125));
    c->setPosition(CCPoint(160, 125));
    scene->addChild(menu);

    struct Case {
        const char* name;
        std::vector<std::function<void()>> touch;
        std::vector<int> activated;
    };
    // The item under the release wins even when the touch began on another item. A touch that ends
    // off every item, or starts on none, activates nothing. 400.5 lies just past B's right edge at
    // 400. The first case also shows A, added before C, taking the touch where the two overlap.
    const Case cases[] = {
        {"down and up on A", {[&] { down(120, 110); }, [&] { up(121, 111); }}, {1}},
        {"slides off and lifts", {[&] { down(120, 110); }, [&] { move(250, 110); }, [&] { up(250, 110); }}, {}},
        {"slides from A onto B", {[&] { down(120, 110); }, [&] { move(330, 120); }, [&] { up(330, 120); }}, {2}},
        {"starts on nothing", {[&] { down(250, 300); }, [&] { move(120, 110); }, [&] { up(120, 110); }}, {}},
        {"just past the edge", {[&] { down(400.5f, 150); }, [&] { up(400.5f, 150); }}, {}},
    };
    // After every case no item may stay selected and the menu must be back to waiting. A case that
    // left a touch open would also spoil the cases after it.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        presses.log.clear();
        for (const auto& step : k.touch) {
            step();
        }
        EXPECT_EQ(presses.log, k.activated);
        EXPECT_FALSE(a->isSelected());
        EXPECT_FALSE(b->isSelected());
        EXPECT_EQ(menu->getState(), kCCMenuStateWaiting);
    }

    // A disabled item and an invisible parent take nothing.
    presses.log.clear();
    // Disabled, A is skipped, and C, spanning 110..210, gets the same touch.
    a->setEnabled(false);
    down(120, 110);
    up(120, 110);
    EXPECT_EQ(presses.log, (std::vector<int>{3})) << "C lies under the touch too";
    CCNode* hidden = CCNode::create();
    scene->addChild(hidden);
    // The extra retain keeps the menu alive between leaving the scene and joining the hidden node.
    // The release after re-adding leaves the hidden node as its holder.
    menu->retain();
    menu->removeFromParent();
    hidden->addChild(menu);
    menu->release();
    // Only the parent is hidden and the menu itself stays visible, yet B under (330, 120) must not
    // fire.
    hidden->setVisible(false);
    presses.log.clear();
    down(330, 120);
    up(330, 120);
    EXPECT_TRUE(presses.log.empty());
}

// Takes a node out of the tree when an item calls it.
class Remover : public CCObject {
public:
    // Removes the target with cleanup while the item is still inside its own activation; a null
    // target makes this a no-op.
    void pressed(CCObject*)
    {
        if (target) {
            target->removeFromParentAndCleanup(true);
        }
    }
    CCNode* target = nullptr;
};

TEST_F(MenuTest, AnItemThatTakesItselfOrItsMenuAwayLastsThroughItsActivation)
{
    // Records script engine calls so the tap handler registered below can be checked.
    std::shared_ptr<testsupport::ScriptRecord> record = testsupport::RecordingScriptEngine::install();
    // false removes only the item; true removes the whole menu.
    for (const bool wholeMenu : {false, true}) {
        SCOPED_TRACE(wholeMenu ? "the menu" : "the item");
        Remover remover;
        CCMenuItem* i = CCMenuItem::create(&remover, menu_selector(Remover::pressed));
        i->setContentSize(CCSize(100, 50));
        // Handler 7 makes the activation also reach the script engine, where it is recorded under
        // "menuItem".
        i->registerScriptTapHandler(7);
        CCMenu* menu = CCMenu::create(i, nullptr);
        menu->setPosition(CCPoint(0, 0));
        i->setPosition(CCPoint(150, 125));
        scene->addChild(menu);
        // The cast gives both branches of the conditional one type.
        remover.target = wholeMenu ? static_cast<CCNode*>(menu) : i;
        // The tree holds the only references now.
        CCPoolManager::sharedPoolManager()->pop();

        record->calls.clear();
        down(120, 110);
        up(120, 110);
        const std::vector<testsupport::ScriptCall> calls = record->callsOf("menuItem");
        ASSERT_EQ(calls.size(), 1u) << "the script hears the tap after the selector";
        // A single call whose subject is the item shows the activation finished even though the
        // selector had already removed it from the tree.
        EXPECT_EQ(calls[0].subject, static_cast<const void*>(i));
        EXPECT_EQ(scene->getChildrenCount(), wholeMenu ? 0u : 1u);
        if (!wholeMenu) {
            EXPECT_EQ(menu->getChildrenCount(), 0u);
            EXPECT_EQ(menu->getState(), kCCMenuStateWaiting);
            // The emptied menu must go so the next pass starts with a scene holding no menu; the
            // whole-menu pass expects zero children.
            menu->removeFromParent();
        }
    }
}

TEST_F(MenuTest, LayoutsPlaceTheItems)
{
    // Each case gives the item heights, the layout call and the expected centres in insertion
    // order. Vertically, heights 20, 30 and 40 with 5 between make 100. The top item sits at 50 -
    // 10 = 40, the next at 40 - 10 - 5 - 15 = 10, and the last at -30.
    struct Case {
        const char* name;
        std::vector<float> heights;
        std::function<void(CCMenu*)> layout;
        std::vector<CCPoint> positions;
    };
    // Horizontally, with padding 10, widths 90 plus 20 make 110, so the first centre is -55 + 10 =
    // -45. In the 2, 1 grid each row splits 960 into one more part than it has items: 320 and 640,
    // less 480, give -160 and 160, and a lone item sits at 0. Rows are 35 apart, 30 high plus 5.
    const Case cases[] = {
        {"vertical", {20, 30, 40}, [](CCMenu* m) { m->alignItemsVertically(); },
         {CCPoint(0, 40), CCPoint(0, 10), CCPoint(0, -30)}},
        {"horizontal, padding 10", {20, 30, 40}, [](CCMenu* m) { m->alignItemsHorizontallyWithPadding(10); },
         {CCPoint(-45, 0), CCPoint(-10, 0), CCPoint(35, 0)}},
        // Rows of 2 and 1 across the 960 window.
        {"columns 2, 1", {30, 30, 30}, [](CCMenu* m) { m->alignItemsInColumnsWithArray(counts({2, 1})); },
         {CCPoint(-160, 17), CCPoint(160, 17), CCPoint(0, -18)}},
        // Columns of 2 and 1, 40 wide: width = -10 + 50 + 50 = 90.
        {"rows 2, 1", {30, 30, 30}, [](CCMenu* m) { m->alignItemsInRowsWithArray(counts({2, 1})); },
         {CCPoint(-25, 65 - 320), CCPoint(-25, 25 - 320), CCPoint(20, 30 - 320)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCMenu* menu = CCMenu::create();
        std::vector<CCMenuItem*> items;
        for (float h : c.heights) {
            // Widths 40 for the grids; for the row, widths equal to the heights.
            items.push_back(item(&presses, 0, c.name[0] == 'h' ? h : 40, h));
            menu->addChild(items.back());
        }
        c.layout(menu);
        for (size_t i = 0; i < items.size(); ++i) {
            // The 1e-3 tolerance leaves room for float rounding only.
            EXPECT_NEAR(items[i]->getPositionX(), c.positions[i].x, 1e-3) << i;
            EXPECT_NEAR(items[i]->getPositionY(), c.positions[i].y, 1e-3) << i;
        }
    }

    // Counts that do not fit the items move nothing.
    CCMenu* menu = CCMenu::create();
    CCMenuItem* only = item(&presses, 0, 40, 30);
    only->setPosition(CCPoint(7, 7));
    menu->addChild(only);
    menu->addChild(item(&presses, 0, 40, 30));
    testsupport::LogCapture log;
    // Four refusals for two items: one slot, three slots, a zero count beside 2, and an empty
    // array. Each logs once and moves nothing.
    menu->alignItemsInColumnsWithArray(counts({1}));
    menu->alignItemsInColumnsWithArray(counts({3}));
    menu->alignItemsInRowsWithArray(counts({0, 2}));
    menu->alignItemsInRowsWithArray(CCArray::create());
    EXPECT_EQ(log.count("nothing moved"), 4);
    // (7, 7) was set by hand, so any move would show here.
    EXPECT_TRUE(only->getPosition().equals(CCPoint(7, 7)));
}

TEST_F(MenuTest, LabelItemsZoomWhileSelectedAndGreyWhenDisabled)
{
    CCLabelTTF* text = CCLabelTTF::create("Go", "DejaVu Sans", 20);
    text->setColor(ccc3(255, 0, 0));
    CCMenuItemLabel* go = CCMenuItemLabel::create(text, &presses, menu_selector(Presses::pressed));
    // The item takes its label's size.
    EXPECT_TRUE(go->getContentSize().equals(text->getContentSize()));
    scene->addChild(go);
    go->selected();
    go->selected();  // a second press starts from the same scale
    director->getScheduler()->update(0.05f);  // an action's first step starts its clock
    director->getScheduler()->update(1.0f);
    // The two updates carry the zoom to its end at 1.2; unselecting then brings it back to 1.
    EXPECT_FLOAT_EQ(go->getScale(), 1.2f);
    go->unselected();
    director->getScheduler()->update(0.05f);
    director->getScheduler()->update(1.0f);
    EXPECT_FLOAT_EQ(go->getScale(), 1.0f);

    go->setEnabled(false);
    // Disabling puts a fixed disabled colour, red channel 126, in place of the label's red.
    EXPECT_EQ(text->getColor().r, 126);
    go->selected();
    // A disabled item neither becomes selected nor calls its target.
    EXPECT_FALSE(go->isSelected());
    go->activate();
    EXPECT_TRUE(presses.log.empty());
    go->setEnabled(true);
    // Enabling restores the colour the label had: full red with no green.
    EXPECT_EQ(text->getColor().r, 255);
    EXPECT_EQ(text->getColor().g, 0);
}

TEST_F(MenuTest, SpriteItemsShowTheImageOfTheirState)
{
    CCNode* normal = CCNode::create();
    normal->setContentSize(CCSize(30, 20));
    CCNode* selected = CCNode::create();
    CCNode* disabled = CCNode::create();
    CCMenuItemSprite* sprite = CCMenuItemSprite::create(normal, selected, disabled);
    // The item takes the normal image's size.
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(30, 20)));
    sprite->selected();
    EXPECT_FALSE(normal->isVisible());
    EXPECT_TRUE(selected->isVisible());
    sprite->unselected();
    EXPECT_TRUE(normal->isVisible());
    // Disabled, the item shows the disabled image and hides the normal one.
    sprite->setEnabled(false);
    EXPECT_TRUE(disabled->isVisible());
    EXPECT_FALSE(normal->isVisible());
    sprite->setSelectedImage(normal);  // the normal image again: nothing changes
    EXPECT_EQ(sprite->getSelectedImage(), selected);

    CCNode* only = CCNode::create();
    // With only a normal image, selecting or disabling has nothing to swap to, so the normal image
    // stays shown.
    CCMenuItemSprite* plain = CCMenuItemSprite::create(only, nullptr);
    plain->selected();
    EXPECT_TRUE(only->isVisible()) << "no selected image: the normal one stays";
    plain->setEnabled(false);
    EXPECT_TRUE(only->isVisible()) << "no disabled image: the normal one stays";
}

TEST_F(MenuTest, TogglesCycleAndAnEmptyToggleDoesNothing)
{
    std::shared_ptr<testsupport::ScriptRecord> record = testsupport::RecordingScriptEngine::install();
    // The sub-items have tags 10 to 12 and sizes 10, 20 and 30; the toggle starts on the first.
    CCMenuItemToggle* toggle = CCMenuItemToggle::create(item(&presses, 10, 10, 10));
    toggle->addSubItem(item(&presses, 11, 20, 20));
    toggle->addSubItem(item(&presses, 12, 30, 30));
    toggle->setTarget(&presses, menu_selector(Presses::pressed));
    toggle->setTag(9);
    toggle->registerScriptTapHandler(77);
    std::vector<unsigned int> indices;
    // Each activation moves to the next index and wraps: 1, 2, then 0. It calls the toggle's
    // target with the toggle itself (tag 9) rather than the sub-item, and calls the script handler
    // once each time.
    for (int i = 0; i < 3; ++i) {
        toggle->activate();
        indices.push_back(toggle->getSelectedIndex());
    }
    EXPECT_EQ(indices, (std::vector<unsigned int>{1, 2, 0}));
    EXPECT_EQ(presses.log, (std::vector<int>{9, 9, 9}));
    EXPECT_EQ(record->callsOf("menuItem").size(), 3u);
    // Back on the 10 by 10 first item, the toggle has that item's size.
    EXPECT_TRUE(toggle->getContentSize().equals(CCSize(10, 10)));

    // Created with no item, the toggle still exists. Pressing, releasing and activating it must
    // neither fail nor call its target.
    CCMenuItemToggle* empty = CCMenuItemToggle::create(nullptr);
    ASSERT_NE(empty, nullptr);
    empty->setTarget(&presses, menu_selector(Presses::pressed));
    presses.log.clear();
    empty->selected();
    empty->unselected();
    empty->activate();
    EXPECT_EQ(empty->selectedItem(), nullptr);
    EXPECT_TRUE(presses.log.empty());
    // Once it has an item it shows it.
    CCMenuItem* first = item(&presses, 5, 10, 10);
    // Adding the first sub-item selects it and makes the toggle its parent.
    empty->addSubItem(first);
    EXPECT_EQ(empty->selectedItem(), first);
    EXPECT_EQ(first->getParent(), empty);
}

} // namespace

} // namespace cc_menu_test
