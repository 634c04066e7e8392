// The input script player: what a script may say, which widget a "press"
// step would touch, and how the walk's "press-each" judges a press by its
// effect.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "extensions/studio/GUI/System/UITouchGroup.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "proj.linux/InputScript.h"
#include "proj.linux/ScreenCheck.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/proj.linux/WalkTestSupport.h"
#include "tests/scripting/LuaTestSupport.h"
#include "tests/support/LogCapture.h"

namespace input_script_test {

namespace {

using Step = InputScript::Step;

// The script holds eleven lines but nine steps: a comment line, a blank line, a CRLF ending and
// leading spaces are all accepted, and the comment and blank lines still count toward each step's
// line number.
TEST(InputScriptTest, ReadsEveryStepAndSkipsCommentsAndBlankLines)
{
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(InputScript::parse("# log in\n\npress LoginPanel\r\n  press-if-shown a:b 2.5\n"
                                   "type Player One  \nerase 3\nwait 0.25\npress list:btn_get 2\nexpect btn_battle 20\n"
                                   "press-if-shown btn_05 60 until btn_battle pnl_message\n"
                                   "expect-true 300  tour ~= nil and tour.done \n",
                                   &steps, &error))
        << error;
    ASSERT_EQ(steps.size(), 9u);
    EXPECT_EQ(steps[0].kind, Step::Press);
    // The trailing "\r" of the Windows line ending is not part of the widget name.
    EXPECT_EQ(steps[0].name, "LoginPanel");
    EXPECT_EQ(steps[0].line, 3);
    EXPECT_EQ(steps[0].count, 0u) << "without a place the widget drawn last is pressed";
    EXPECT_EQ(steps[1].kind, Step::PressIfShown);
    EXPECT_EQ(steps[1].name, "a:b");
    EXPECT_FLOAT_EQ(steps[1].seconds, 2.5f);
    // Without an "until" clause the list of names is empty.
    EXPECT_TRUE(steps[1].until.empty());
    EXPECT_EQ(steps[2].kind, Step::Type);
    // Unlike the other steps, type keeps the two trailing spaces, because everything after "type "
    // is the text.
    EXPECT_EQ(steps[2].text, "Player One  ") << "the rest of the line is typed as it stands";
    EXPECT_EQ(steps[3].kind, Step::Erase);
    EXPECT_EQ(steps[3].count, 3u);
    EXPECT_EQ(steps[4].kind, Step::Wait);
    EXPECT_FLOAT_EQ(steps[4].seconds, 0.25f);
    EXPECT_EQ(steps[5].kind, Step::Press);
    EXPECT_EQ(steps[5].name, "list:btn_get");
    EXPECT_EQ(steps[5].count, 2u);
    EXPECT_EQ(steps[6].kind, Step::Expect);
    EXPECT_EQ(steps[6].name, "btn_battle");
    EXPECT_FLOAT_EQ(steps[6].seconds, 20.0f);
    EXPECT_EQ(steps[7].kind, Step::PressIfShown);
    EXPECT_EQ(steps[7].name, "btn_05");
    EXPECT_FLOAT_EQ(steps[7].seconds, 60.0f);
    // Every word after "until" becomes one name, in order.
    EXPECT_EQ((std::vector<std::string>{"btn_battle", "pnl_message"}), steps[7].until);
    EXPECT_EQ(steps[8].kind, Step::ExpectTrue);
    EXPECT_FLOAT_EQ(steps[8].seconds, 300.0f);
    // The two spaces after the seconds are dropped, but the trailing space is kept: the expression
    // runs from its first non-space character to the end of the line.
    EXPECT_EQ(steps[8].text, "tour ~= nil and tour.done ") << "the expression is the rest of the line";
}

// These steps drive a walk through the screens rather than a single login.
TEST(InputScriptTest, ReadsTheStepsOfAWalkThroughTheScreens)
{
    std::vector<Step> steps;
    std::string error;
    ASSERT_TRUE(InputScript::parse("timeout 10\nshot bag-filter\nno-action btn_vip  not for sale here \nleave main_btn\n"
                                   "press-each\npress-each pnl_list\nclose\nback\ndump\nquit\n",
                                   &steps, &error))
        << error;
    ASSERT_EQ(steps.size(), 10u);
    EXPECT_EQ(steps[0].kind, Step::Timeout);
    EXPECT_FLOAT_EQ(steps[0].seconds, 10.0f);
    EXPECT_EQ(steps[1].kind, Step::Shot);
    EXPECT_EQ(steps[1].name, "bag-filter");
    EXPECT_EQ(steps[2].kind, Step::NoAction);
    EXPECT_EQ(steps[2].name, "btn_vip");
    // As with expect-true, the extra space between the name and the reason is dropped, and the
    // reason keeps the rest of the line as written.
    EXPECT_EQ(steps[2].text, "not for sale here ") << "the reason is the rest of the line";
    EXPECT_EQ(steps[3].kind, Step::Leave);
    EXPECT_EQ(steps[3].name, "main_btn");
    EXPECT_EQ(steps[4].kind, Step::PressEach);
    // press-each may stand alone; its name is then empty.
    EXPECT_EQ(steps[4].name, "");
    EXPECT_EQ(steps[5].kind, Step::PressEach);
    EXPECT_EQ(steps[5].name, "pnl_list");
    EXPECT_EQ(steps[6].kind, Step::Close);
    EXPECT_EQ(steps[7].kind, Step::Back);
    EXPECT_EQ(steps[8].kind, Step::Dump);
    EXPECT_EQ(steps[9].kind, Step::Quit);
}

// Each case must fail with exactly this message, and the step list passed in must come back
// unchanged.
TEST(InputScriptTest, ALineItDoesNotUnderstandIsRefusedWithItsNumberAndNothingIsKept)
{
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"press a\njump b\n", "line 2: unknown step \"jump\""},
        {"press\n", "line 1: press needs a widget name"},
        {"press a b\n", "line 1: press wants the widget's place among its namesakes as 1 to 1000, not \"b\""},
        {"press a 0\n", "line 1: press wants the widget's place among its namesakes as 1 to 1000, not \"0\""},
        {"press a -1\n", "line 1: press wants the widget's place among its namesakes as 1 to 1000, not \"-1\""},
        {"press a 2x\n", "line 1: press wants the widget's place among its namesakes as 1 to 1000, not \"2x\""},
        {"press a 1 2\n", "line 1: unexpected \"2\" after the step"},
        {"press-if-shown a\n", "line 1: press-if-shown needs a widget name and seconds"},
        {"press-if-shown a -1\n", "line 1: press-if-shown needs a widget name and seconds"},
        {"press-if-shown a 2 b\n", "line 1: unexpected \"b\" after the step"},
        {"press-if-shown a 2 until\n", "line 1: press-if-shown ... until needs the names of the widgets"},
        {"expect btn_battle\n", "line 1: expect needs a widget name and seconds"},
        {"expect btn_battle soon\n", "line 1: expect needs a widget name and seconds"},
        {"expect-true 30\n", "line 1: expect-true needs seconds and a script expression"},
        {"expect-true soon done\n", "line 1: expect-true needs seconds and a script expression"},
        {"wait soon\n", "line 1: wait needs seconds"},
        {"wait nan\n", "line 1: wait needs seconds"},
        {"type\n", "line 1: type needs a text"},
        {"erase 0\n", "line 1: erase wants a count of 1 to 1000"},
        {"erase -2\n", "line 1: erase wants a count of 1 to 1000"},
        {"erase 2x\n", "line 1: erase wants a count of 1 to 1000"},
        {"timeout 0\n", "line 1: timeout needs seconds"},
        {"shot\n", "line 1: shot needs a screen name"},
        {"shot ../up\n", "line 1: a screen name is a file name in the working folder (no \"/\", no leading \".\")"},
        {"shot .hidden\n", "line 1: a screen name is a file name in the working folder (no \"/\", no leading \".\")"},
        {"no-action btn_vip\n", "line 1: no-action needs a button name and a reason"},
        {"leave\n", "line 1: leave needs a widget name"},
        {"close now\n", "line 1: unexpected \"now\" after the step"},
    };
    for (const auto& c : cases) {
        std::vector<Step> steps(1);
        std::string error;
        EXPECT_FALSE(InputScript::parse(c.script, &steps, &error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
        EXPECT_EQ(steps.size(), 1u) << c.script;
    }
}

// findTouchable is checked on a plain node tree, without a running scene.
TEST(InputScriptTest, PressFindsTheShownEnabledTouchableWidgetDrawnLast)
{
    engine::CCNode* root = engine::CCNode::create();
    // Each added widget is touch enabled, so only names, visibility, enabling and drawing order
    // decide which one is found.
    auto add = [](engine::CCNode* parent, const char* name, int z = 0) {
        engine::gui::Widget* w = engine::gui::Widget::create();
        w->setName(name);
        w->setTouchEnabled(true);
        parent->addChild(w, z);
        return w;
    };
    engine::gui::Widget* panel = add(root, "panel");
    engine::gui::Widget* inPanel = add(panel, "ok");
    engine::gui::Widget* elsewhere = add(root, "other");
    // The z order of -1 only orders this widget among the children of "other". "other" itself
    // comes after "panel" at the root, so this "ok" is still drawn after the panel's one.
    engine::gui::Widget* okElsewhere = add(elsewhere, "ok", -1);

    // Of two, the one drawn later: the other widget comes after the panel.
    EXPECT_EQ(InputScript::findTouchable(root, "ok"), okElsewhere);
    // "parent:child" only matches a child under a parent of that name.
    EXPECT_EQ(InputScript::findTouchable(root, "panel:ok"), inPanel);
    EXPECT_EQ(InputScript::findTouchable(root, "other:ok"), okElsewhere);
    EXPECT_EQ(InputScript::findTouchable(root, "nothing:ok"), nullptr);
    // By place in drawing order: the panel's first, then the other one's.
    EXPECT_EQ(InputScript::findTouchable(root, "ok", 1), inPanel);
    EXPECT_EQ(InputScript::findTouchable(root, "ok", 2), okElsewhere);
    EXPECT_EQ(InputScript::findTouchable(root, "ok", 3), nullptr) << "there is no third";

    elsewhere->setVisible(false);
    // With "other" hidden, its "ok" drops out and the panel's "ok" becomes the last one drawn.
    EXPECT_EQ(InputScript::findTouchable(root, "ok"), inPanel) << "a hidden parent hides its child";
    panel->setEnabled(false);
    EXPECT_EQ(InputScript::findTouchable(root, "ok"), nullptr) << "a disabled parent takes no touches for its child";
    panel->setEnabled(true);
    inPanel->setTouchEnabled(false);
    // Turning touch off on the panel's "ok" leaves nothing, because the other "ok" is still under
    // a hidden parent.
    EXPECT_EQ(InputScript::findTouchable(root, "ok"), nullptr);
    // A null root yields null instead of a search.
    EXPECT_EQ(InputScript::findTouchable(nullptr, "ok"), nullptr);
}

// Buttons on a running scene: what a press of each sets going.
class PressEachTest : public scenetest::RunningSceneTest {
protected:
    // Each button is 120 by 60 and sits on the root widget of group, so group must be set before
    // this is called.
    engine::gui::Button* button(const char* name, float x, float y)
    {
        return walktest::addButton(group->getRootWidget(), name, x, y, 120, 60);
    }
    // Frames drawn until the script has ended, for at most a minute.
    bool played(const testsupport::LogCapture& log)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!log.contains("input script: done")) {
            if (std::chrono::steady_clock::now() > until) return false;
            // Each frame is what advances the script, so nothing happens without this call.
            director->mainLoop();
        }
        return true;
    }

    engine::gui::TouchGroup* group = nullptr;
};

// Shows or hides a square beside the buttons, and hides a button.
class Handlers : public engine::CCObject {
public:
    // Only the end of a touch counts, so one full press flips the square once.
    void toggle(engine::CCObject*, engine::gui::TouchEventType type)
    {
        if (type == engine::gui::TOUCH_EVENT_ENDED) square->setVisible(!square->isVisible());
    }
    // The button hides itself: the press changes its own screen by taking the button away.
    void hide(engine::CCObject* sender, engine::gui::TouchEventType type)
    {
        if (type == engine::gui::TOUCH_EVENT_ENDED) static_cast<engine::gui::Widget*>(sender)->setVisible(false);
    }
    engine::CCNode* square = nullptr;
};

TEST_F(PressEachTest, JudgesEachPressByItsEffectAndNamesTheDeadOnesClosingButtonsIncluded)
{
    group = engine::gui::TouchGroup::create();
    scene->addChild(group);
    Handlers handlers;
    // A 200 by 200 square away from the buttons, whose showing or hiding is a change that
    // btn_show's press makes.
    handlers.square = engine::CCLayerColor::create(engine::ccc4(250, 250, 250, 255), 200, 200);
    handlers.square->setPosition(engine::CCPoint(600, 300));
    scene->addChild(handlers.square);
    // A block that slides to and fro by itself all along, as a fight does:
    // no press may take the credit for it.
    engine::CCNode* slider = engine::CCLayerColor::create(engine::ccc4(240, 200, 40, 255), 80, 80);
    slider->setPosition(engine::CCPoint(300, 60));
    scene->addChild(slider);
    // The slider moves on every frame, forever, so the screen is never still; a verdict must
    // credit a press only with what the press itself changed.
    slider->runAction(engine::CCRepeatForever::create(engine::CCSequence::createWithTwoActions(
        engine::CCMoveBy::create(0.4f, engine::CCPoint(200, 0)), engine::CCMoveBy::create(0.4f, engine::CCPoint(-200, 0)))));
    // The touch hub logs a click before any handler runs: no log line, only
    // what the press changed, counts.
    button("btn_show", 150, 500)->addTouchEventListener(&handlers, toucheventselector(Handlers::toggle));
    // btn_dead has no listener, so pressing it changes nothing.
    button("btn_dead", 150, 400);
    button("btn_away", 150, 300)->addTouchEventListener(&handlers, toucheventselector(Handlers::hide));
    // btn_cancel has no listener either and must be reported like btn_dead.
    button("btn_cancel", 150, 200);
    // One frame first, so the buttons are laid out before the script looks for them.
    director->mainLoop();

    testsupport::LogCapture log;
    std::vector<InputScript::Step> steps;
    std::string error;
    ASSERT_TRUE(InputScript::parse("timeout 5\npress-each\n", &steps, &error)) << error;
    // The screen name set here is the "fixture" that appears in every verdict line below.
    ScreenCheck::setScreen("fixture");
    InputScript::play(steps);
    ASSERT_TRUE(played(log)) << "the script did not end within a minute";

    const struct {
        const char* line;
    } verdicts[] = {
        {"walk: note fixture btn_show: pressed: changes "},
        {"walk: fault fixture btn_dead: does nothing when pressed"},
        {"walk: note fixture btn_away: pressed: changes its screen"},
        {"walk: fault fixture btn_cancel: does nothing when pressed"},
    };
    std::string all;
    for (const std::string& line : log.lines()) all += line + "\n";
    // Each verdict must appear exactly once. btn_show's is matched only up to "changes ", so the
    // rest of that line is left open.
    for (const auto& v : verdicts) EXPECT_EQ(log.count(v.line), 1) << v.line << "\n" << all;
    // Exactly two faults: btn_dead and btn_cancel, and none for the two buttons that had an
    // effect.
    EXPECT_EQ(log.count("walk: fault"), 2) << all;
}

// A press is made only where the touch would reach the widget: on a busy
// machine the script finds a button before the screen lets a finger at it
// (a splash still over it, a plate still at no size, a layer not yet
// taking touches), and a press then would be lost.
TEST(InputScriptTest, APressWaitsUntilATouchAtTheWidgetsMiddleWouldReachIt)
{
    struct Case {
        const char* what;
        bool cover;          // a touchable widget drawn over the button
        bool coverTouchable;
        float plateScale;    // the plate the button sits on
        bool groupTouches;
        bool part;           // a touchable widget within the button
        const char* refusal; // null: the press is made
    } cases[] = {
        {"a button on its plate", false, false, 1.0f, true, false, nullptr},
        {"a splash over it", true, true, 1.0f, true, false, "another widget over it takes the touch"},
        {"a picture over it that takes no touches", true, false, 1.0f, true, false, nullptr},
        {"a text field within it", false, false, 1.0f, true, true, nullptr},
        {"a plate half grown in", false, false, 0.5f, true, false, nullptr},
        {"a plate not yet grown in", false, false, 0.0f, true, false, "a touch at its middle misses it"},
        {"a layer that takes no touches", false, false, 1.0f, false, false, "its layer takes no touches"},
    };
    // Every case builds a fresh group, plate and button, so no case sees another's widgets.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::gui::TouchGroup* group = engine::gui::TouchGroup::create();
        // The retain keeps the group alive through the case, because no scene holds it; the
        // release at the end of the case lets it go.
        group->retain();
        engine::gui::Widget* plate = engine::gui::Widget::create();
        // Without this, setSize would not set the widget's size.
        plate->ignoreContentAdaptWithSize(false);
        plate->setSize(engine::CCSize(400, 200));
        plate->setPosition(engine::CCPoint(240, 160));
        // A scale of 0.5 still leaves the plate over the button's middle, but a scale of 0 shrinks
        // it to nothing.
        plate->setScale(c.plateScale);
        group->addWidget(plate);
        engine::gui::Widget* button = engine::gui::Widget::create();
        button->setName("btn_ok");
        button->ignoreContentAdaptWithSize(false);
        button->setSize(engine::CCSize(100, 40));
        button->setTouchEnabled(true);
        plate->addChild(button);
        if (c.part) {
            engine::gui::Widget* field = engine::gui::Widget::create();
            field->ignoreContentAdaptWithSize(false);
            field->setSize(engine::CCSize(80, 30));
            field->setTouchEnabled(true);
            // The field lies inside the button, so the touch at the middle hits it, yet being part
            // of the button it does not count as a cover.
            field->setPosition(engine::CCPoint(0, 0)); // a widget's anchor point: the button's middle
            button->addChild(field);
        }
        if (c.cover) {
            engine::gui::Widget* splash = engine::gui::Widget::create();
            splash->ignoreContentAdaptWithSize(false);
        splash->setSize(engine::CCSize(960, 640));
            // The high z order puts the 960 by 640 splash above the plate. It only blocks the
            // press when it takes touches itself.
            splash->setZOrder(10000);
            splash->setTouchEnabled(c.coverTouchable);
            group->addWidget(splash);
        }
        group->onEnter();
        group->setTouchEnabled(c.groupTouches);
        // Every case is still found, so a refusal is a separate check made after the button has
        // been found.
        ASSERT_EQ(InputScript::findTouchable(group, "btn_ok"), button) << "the button is shown and touchable";
        const char* refusal = InputScript::refusal(button);
        // A null refusal means the press would be made; otherwise the text says why it would not.
        EXPECT_STREQ(refusal, c.refusal);
        group->onExit();
        group->release();
    }
}

// Counts the presses a button gets.
class PressCounter : public engine::CCObject {
public:
    void count(engine::CCObject*, engine::gui::TouchEventType type)
    {
        // Only the end of a touch counts as a press.
        if (type == engine::gui::TOUCH_EVENT_ENDED) ++presses;
    }
    int presses = 0;
};

// A press waits for its button to rest, except one that pulses in place for
// ever (a button calling for the player's press): a finger takes that at
// its middle, which stays put. One that moves about is never pressed.
TEST_F(PressEachTest, APulsingButtonTakesThePressAndAMovingOneNever)
{
    group = engine::gui::TouchGroup::create();
    scene->addChild(group);
    struct Case {
        const char* what;
        engine::CCAction* (*motion)();
        int presses;
    } cases[] = {
        {"pulsing in place",
         [] {
             // The button scales between 0.8 and 1.0 around its anchor, so its middle never moves.
             return static_cast<engine::CCAction*>(engine::CCRepeatForever::create(engine::CCSequence::createWithTwoActions(
                 engine::CCScaleTo::create(0.4f, 0.8f), engine::CCScaleTo::create(0.4f, 1.0f))));
         },
         1},
        {"sliding to and fro",
         [] {
             // This button shifts 100 pixels one way and back every 0.8 seconds, so it never
             // rests.
             return static_cast<engine::CCAction*>(engine::CCRepeatForever::create(engine::CCSequence::createWithTwoActions(
                 engine::CCMoveBy::create(0.4f, engine::CCPoint(100, 0)),
                 engine::CCMoveBy::create(0.4f, engine::CCPoint(-100, 0)))));
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PressCounter counter;
        // Each case makes a fresh button at the same place, removed again at the end of the case,
        // so only one btn_call exists at a time.
        engine::gui::Button* b = button("btn_call", 300, 300);
        b->addTouchEventListener(&counter, toucheventselector(PressCounter::count));
        b->runAction(c.motion());
        // One frame starts the motion before the script looks at the button.
        director->mainLoop();
        testsupport::LogCapture log;
        std::vector<InputScript::Step> steps;
        std::string error;
        // press-if-shown lets the script finish even when no press is made, so both cases reach
        // "done" and only the press count tells them apart.
        ASSERT_TRUE(InputScript::parse("press-if-shown btn_call 3\n", &steps, &error)) << error;
        InputScript::play(steps);
        ASSERT_TRUE(played(log)) << "the script did not end within a minute";
        EXPECT_EQ(counter.presses, c.presses);
        b->removeFromParent();
    }
}

// A run that waits on what the client's scripts hold: it goes on once the
// expression is true, also when it could not be worked out until then (the
// table not made yet); an expression the scripts cannot compile ends the run
// at once, one that stays false ends it at its time limit.
class ExpectTrueTest : public testsupport::LuaTestOn<scenetest::RunningSceneTest> {};

TEST_F(ExpectTrueTest, GoesOnOnceTheScriptsSayTrueAndEndsTheRunWhenTheyCannotOrDoNotInTime)
{
    const struct {
        const char* what;
        const char* step;
        const char* later;  // run by the scripts after a few frames
        bool done;          // the script reached its end
        const char* line;   // the line that says why it did not
    } cases[] = {
        {"a flag set later", "expect-true 60 tour_ready", "tour_ready = true", true, nullptr},
        {"a field of a table made later", "expect-true 60 tour.results.last == 'bodies'",
         "tour = {results = {last = 'bodies'}}", true, nullptr},
        {"a number is not true", "expect-true 1 count", "count = 1", false, "was not true within 1 s"},
        {"never set", "expect-true 1 never_set", "", false, "\"never_set\" was not true within 1 s"},
        {"not an expression", "expect-true 60 tour ==", "", false,
         "\"tour ==\" cannot be run by the client's scripts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The Lua state is shared by the cases, so every global a case may set is reset to nil
        // first.
        run("tour_ready, tour, count, never_set = nil, nil, nil, nil");
        testsupport::LogCapture log;
        std::vector<InputScript::Step> steps;
        std::string error;
        ASSERT_TRUE(InputScript::parse(std::string(c.step) + "\n", &steps, &error)) << error;
        InputScript::play(steps);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // The loop stops either on success or when the player marks the run as failed.
        for (int frame = 0; !log.contains("input script: done") && !InputScript::failed(); ++frame) {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the step neither went on nor ended the run";
            // The later code runs at frame 5, so the expression has already been evaluated while
            // still nil. In the second case it fails on a missing table, and the step must keep
            // waiting through that.
            if (frame == 5) run(c.later);
            director->mainLoop();
        }
        EXPECT_EQ(log.contains("input script: done"), c.done);
        // Finishing and failing are mutually exclusive: each case ends in exactly one of them.
        EXPECT_EQ(InputScript::failed(), !c.done);
        if (c.line) {
            // The reason line must appear exactly once; for the "count" case, the number 1 is
            // reported as not true even though the scripts hold a value for it.
            EXPECT_EQ(log.count(c.line), 1) << c.line;
        }
    }
}

} // namespace

} // namespace input_script_test
