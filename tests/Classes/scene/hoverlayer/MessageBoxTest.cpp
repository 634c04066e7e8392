// Message boxes: the buttons of each of the twelve kinds and the handler
// behind each, the message area growing with its text, the title, the
// custom caption, the show forms, the script entry and the help tips.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Classes/GameDataServices.h"
#include "Classes/TemplateData/PlayerAndSceneTables.h"
#include "Classes/network/NetServices.h"
#include "Classes/scene/hoverlayer/ActivityHooks.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/PopupHelpTips.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIFrameworkServices.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/platform/CCEGLView.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "tests/Classes/scene/hoverlayer/UIFrameworkTestSupport.h"
#include "tests/support/LogCapture.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace message_box_test {

using namespace engine;
using engine::gui::Widget;

namespace {

// Every button name that visibleButtons checks. btn_xx appears only in the box kind.
const char* const kButtons[] = {"btn_close", "btn_cancel", "btn_yes", "btn_gift", "btn_charge", "btn_custom", "btn_xx"};

// The box's target: writes down which handler ran, and with what.
class Target : public CCObject {
public:
    void ok() { calls.push_back("ok"); }
    void cancel() { calls.push_back("cancel"); }
    void custom() { calls.push_back("custom"); }
    // The O variants also record the user object that the box passes along.
    void okWith(CCObject* o)
    {
        calls.push_back("ok");
        objects.push_back(o);
    }
    void cancelWith(CCObject* o)
    {
        calls.push_back("cancel");
        objects.push_back(o);
    }
    void customWith(CCObject* o)
    {
        calls.push_back("custom");
        objects.push_back(o);
    }
    std::vector<std::string> calls;
    std::vector<CCObject*> objects;
};

class MessageBoxTest : public uifwtest::UIFrameworkTest {
protected:
    void SetUp() override
    {
        uifwtest::UIFrameworkTest::SetUp();
        if (HasFatalFailure()) return;
        // Starts with one reference, which TearDown releases. The missing-layout test checks that
        // it is still 1 there.
        target = new Target();
    }
    void TearDown() override
    {
        uifwtest::UIFrameworkTest::TearDown();
        target->release();
        // Resets the hooks that tests install, so no later test sees a lambda that captures a
        // freed layer or target.
        mainSceneHooks().currentStateLayer = nullptr;
        activityHooks() = ActivityHooks();
        resetNetServices();
        resetGameDataServices();
    }

    // Passes all three selectors and returns the popup on top, which is null when the box was not
    // shown.
    PopupMessageBox* show(MessageBoxType type, const char* title = "Title", const char* text = "Text",
                          const char* caption = nullptr)
    {
        PopupMessageBox::Show(overlay, title, text, caption, target, static_cast<SEL_CallFunc>(&Target::ok),
                              static_cast<SEL_CallFunc>(&Target::cancel), static_cast<SEL_CallFunc>(&Target::custom),
                              type, nullptr);
        return top();
    }
    PopupMessageBox* top() { return dynamic_cast<PopupMessageBox*>(overlay->GetPopupStack()); }

    // A button counts as shown only when it is both enabled and visible.
    static bool on(Widget* w) { return w && w->isEnabled() && w->isVisible(); }
    static std::set<std::string> visibleButtons(PopupMessageBox* box)
    {
        std::set<std::string> names;
        for (const char* name : kButtons) {
            if (on(box->seekWidgetByName(name))) names.insert(name);
        }
        return names;
    }
    // Short text is the last child of pnl_message. Long text sits inside a scroll view that is
    // that last child, as the last child of its inner container.
    static UIStaticRichText* message(PopupMessageBox* box)
    {
        Widget* panel = box->seekWidgetByName("pnl_message");
        CCObject* child = panel ? panel->getChildren()->lastObject() : nullptr;
        if (auto* scroll = dynamic_cast<gui::ScrollView*>(child)) child = scroll->getInnerContainer()->getChildren()->lastObject();
        return dynamic_cast<UIStaticRichText*>(child);
    }

    Target* target = nullptr;
};

TEST_F(MessageBoxTest, EveryKindShowsItsButtonsAndEachButtonCallsItsHandler)
{
    UILayerEx* stateLayer = UILayerEx::create();
    // The gift and charge buttons open their dialogs on the current state layer, so both hooks get
    // one, and each hook records what it was handed.
    mainSceneHooks().currentStateLayer = [stateLayer] { return stateLayer; };
    activityHooks().showDlgGift = [this](UILayerEx* owner) { target->calls.push_back(owner ? "gift dialog" : "?"); };
    activityHooks().showCharge = [this](UILayerEx* owner) { target->calls.push_back(owner ? "charge dialog" : "?"); };

    const struct {
        MessageBoxType type;
        const char* caption;
        // Maps each visible button to the call its press should record. An empty string means the
        // press closes the box without a call.
        std::map<std::string, std::string> buttons;  // visible button -> what its press calls
    } cases[] = {
        {MBT_OK, nullptr, {{"btn_close", "ok"}}},
        {MBT_OKCANCEL, nullptr, {{"btn_cancel", "cancel"}, {"btn_yes", "ok"}}},
        {MBT_LOGINOUTLV, nullptr, {}},
        {MBT_LOGINOUTNOM, nullptr, {}},
        {MBT_LOGINOUTNOTIME, nullptr, {}},
        {MBT_LOGINOUT, nullptr, {}},
        {MBT_CUSTOM, "More", {{"btn_custom", "custom"}}},
        {MBT_BOX, nullptr, {{"btn_cancel", "cancel"}, {"btn_yes", "ok"}, {"btn_xx", ""}}},
        {MBT_CHARGE_GIFT, nullptr, {{"btn_close", "ok"}, {"btn_gift", "gift dialog"}, {"btn_charge", "charge dialog"}}},
        {MBT_USEALL, nullptr, {{"btn_cancel", "cancel"}, {"btn_yes", "ok"}, {"btn_custom", "custom"}}},
        {MBT_GEMLVUP, nullptr, {{"btn_close", "ok"}}},
        {MBT_CANCELCUSTOM, nullptr, {{"btn_cancel", "cancel"}, {"btn_custom", "custom"}}},
    };
    for (const auto& c : cases) {
        std::set<std::string> expected;
        for (const auto& b : c.buttons) expected.insert(b.first);
        PopupMessageBox* box = show(c.type, "Title", "Text", c.caption);
        ASSERT_NE(box, nullptr) << c.type;
        // Shown once only to compare the set of visible buttons, then cleared.
        EXPECT_EQ(visibleButtons(box), expected) << "kind " << c.type;
        overlay->ClearPopup();
        for (const auto& b : c.buttons) {
            // A fresh box for each button, since a press closes the box.
            box = show(c.type, "Title", "Text", c.caption);
            target->calls.clear();
            tap(overlay, box->seekWidgetByName(b.first.c_str()));
            EXPECT_EQ(top(), nullptr) << "kind " << c.type << " " << b.first << " closes the box";
            const std::vector<std::string> calls = b.second.empty() ? std::vector<std::string>{}
                                                                     : std::vector<std::string>{b.second};
            EXPECT_EQ(target->calls, calls) << "kind " << c.type << " " << b.first;
            // Gives the closing box time to finish before the next one is shown.
            step(0.4f);
        }
    }
}

TEST_F(MessageBoxTest, KindsMoveAndRecaptionTheirButtons)
{
    PopupMessageBox* box = show(MBT_USEALL, "Title", "Text", "More");
    Widget* yes = box->seekWidgetByName("btn_yes");
    const CCPoint yesAt = yes->getPosition();
    // The use-all kind places cancel at x 122 and yes at x 450, and lowers custom to y 100 - 22.
    // Its caption "More" is dropped, and the title text is empty.
    EXPECT_EQ(box->seekWidgetByName("btn_cancel")->getPosition().x, 122);
    EXPECT_EQ(yesAt.x, 450);
    gui::Button* custom = box->seekWidgetByName("btn_custom");
    EXPECT_EQ(custom->getPosition().y, 100 - 22);
    EXPECT_STREQ(custom->getTitleText(), "") << "the caption gives way to the kind's image";
    overlay->ClearPopup();

    box = show(MBT_CANCELCUSTOM);
    // In the cancel-custom kind, the custom button takes the yes button's place.
    EXPECT_TRUE(box->seekWidgetByName("btn_custom")->getPosition().equals(box->seekWidgetByName("btn_yes")->getPosition()));
    overlay->ClearPopup();

    box = show(MBT_OK, "Title", "Text", "More");
    // Giving a caption to a kind without btn_custom shows it anyway, with the caption as its
    // title.
    EXPECT_EQ(visibleButtons(box), (std::set<std::string>{"btn_close", "btn_custom"}));
    EXPECT_STREQ(static_cast<gui::Button*>(box->seekWidgetByName("btn_custom").get())->getTitleText(), "More");
    tap(overlay, box->seekWidgetByName("btn_custom"));
    EXPECT_EQ(target->calls, std::vector<std::string>{"custom"});
}

TEST_F(MessageBoxTest, TouchOutsideTheButtonsCancels)
{
    ShowMessage("Sure?", target, static_cast<SEL_CallFunc>(&Target::ok), MBT_OK,
                static_cast<SEL_CallFunc>(&Target::cancel));
    ASSERT_NE(top(), nullptr);
    // Point (3, 3) lies outside every button, which counts as a cancel.
    tapAt(overlay, 3, 3);
    EXPECT_EQ(top(), nullptr);
    EXPECT_EQ(target->calls, std::vector<std::string>{"cancel"});
}

TEST_F(MessageBoxTest, OnlyTheFirstTouchAnswersAClosingBox)
{
    // Touches that follow within the box's fade-out answer nothing more.
    const struct {
        // Only the first tap of each sequence counts. The rest fall within the fade-out and record
        // nothing.
        std::vector<const char*> taps;
        std::vector<std::string> calls;
    } cases[] = {
        {{"btn_yes", "btn_yes", "outside"}, {"ok"}},
        {{"outside", "btn_yes", "outside"}, {"cancel"}},
        {{"btn_cancel", "btn_yes", "btn_cancel"}, {"cancel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.taps[0]);
        target->calls.clear();
        PopupMessageBox* box = show(MBT_OKCANCEL);
        ASSERT_NE(box, nullptr);
        step(0.3f);
        for (const char* name : c.taps) {
            if (std::string(name) == "outside")
                tapAt(overlay, 3, 3);
            else
                tap(overlay, box->seekWidgetByName(name));
            step(0); // one frame of the fade
        }
        EXPECT_EQ(target->calls, c.calls);
        EXPECT_EQ(top(), nullptr);
        step(0.3f);
        // Lets the fade end and drains the pool before the next case shows a new box.
        drain();
    }
}

TEST_F(MessageBoxTest, TallMessageScrollsAndTheBoxGrowsAtMost600AndNeverPastTheScreen)
{
    // The box (300 high) grows with its text by at most 600, and never
    // past the screen's height: on the 640 high landscape screen by 340
    // at most, so its title bar and buttons stay on the screen; on the 960
    // high portrait one the 600 apply.
    std::string text;
    // Appends the two characters backslash and n. The rich text reads them as a line break, which
    // the height check below relies on.
    for (int i = 0; i < 60; ++i) text += "line\\n";
    engine::CCEGLView* view = engine::CCEGLView::sharedOpenGLView();
    const CCSize design = view->getDesignResolutionSize();
    const struct {
        float width, height;
        int growth;
    } screens[] = {{960, 640, 340}, {640, 960, 600}};
    for (const auto& screen : screens) {
        view->setDesignResolutionSize(screen.width, screen.height, engine::kResolutionShowAll);
        PopupMessageBox* box = show(MBT_OK, "Title", text.c_str());
        UIStaticRichText* words = message(box);
        ASSERT_NE(words, nullptr) << screen.height;
        const float height = words->getContentSize().height;
        // The text must be taller than the 160 base plus the largest growth, or the cap would
        // never be reached.
        ASSERT_GT(height, 160 + 600) << "the text is not tall enough for this test";
        auto* scroll = dynamic_cast<gui::ScrollView*>(box->seekWidgetByName("pnl_message")->getChildren()->lastObject());
        ASSERT_NE(scroll, nullptr) << screen.height;
        EXPECT_TRUE(scroll->isInertiaScrollEnabled());
        EXPECT_NEAR(scroll->getInnerContainerSize().height, height, 1);
        EXPECT_EQ(box->seekWidgetByName("pnl_message")->getSize().height, 160 + screen.growth) << screen.height;
        EXPECT_EQ(box->seekWidgetByName("pnl_frame")->getSize().height, 160 + screen.growth) << screen.height;
        EXPECT_EQ(box->GetRootWidget()->getSize().height, 300 + screen.growth) << screen.height;
        EXPECT_LE(box->GetRootWidget()->getSize().height, screen.height);
        EXPECT_EQ(box->seekWidgetByName("Image_15")->getSize().height, 300 + screen.growth) << screen.height;
        // The title bar moves up with the growth, from 270 to 270 + growth.
        EXPECT_EQ(box->seekWidgetByName("Image_4")->getPosition().y, 270 + screen.growth) << screen.height;
        const CCSize grown = box->GetRootWidget()->getSize();
        EXPECT_TRUE(box->GetRootWidget()->getPosition().equals(CCPoint(-grown.width / 2, -grown.height / 2)))
            << "still centred";
        box->close(false, false);
        step(0.4f);
    }
    // Restores the design size, so later tests see the screen they started with.
    view->setDesignResolutionSize(design.width, design.height, engine::kResolutionShowAll);
}

TEST_F(MessageBoxTest, ShortMessageAndTitleRules)
{
    // The title "News" matches SD_NEWS_TITLE, so the image title shows and the label hides.
    // "Anything" matches no title key and shows on the label.
    strings({{"SD_NEWS_TITLE", "News"}, {"SD_HELP_TITLE", "Help"}});
    PopupMessageBox* box = show(MBT_OK, "News", "short");
    ASSERT_NE(message(box), nullptr);
    EXPECT_STREQ(message(box)->getStringValue(), "short");
    EXPECT_EQ(box->seekWidgetByName("pnl_message")->getSize().height, 160);
    EXPECT_EQ(box->seekWidgetByName("Image_15")->getSize().height, 300);
    EXPECT_FALSE(box->seekWidgetByName("Image_4:lbl_title")->isVisible());
    EXPECT_TRUE(box->seekWidgetByName("Image_4:img_title")->isVisible());
    overlay->ClearPopup();

    box = show(MBT_OK, "Anything");
    auto* label = dynamic_cast<gui::Label*>(box->seekWidgetByName("Image_4:lbl_title").get());
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_STREQ(label->getStringValue(), "Anything");
    EXPECT_FALSE(box->seekWidgetByName("Image_4:img_title")->isVisible());
    overlay->ClearPopup();

    // Without a title the background loses the title bar's height less 25,
    // except in the box kind.
    const struct {
        MessageBoxType type;
        float height;
    } untitled[] = {{MBT_OK, 300 - (50 - 25)}, {MBT_BOX, 300}};
    for (const auto& c : untitled) {
        box = show(c.type, nullptr);
        EXPECT_FALSE(box->seekWidgetByName("Image_4")->isEnabled());
        EXPECT_EQ(box->seekWidgetByName("Image_15")->getSize().height, c.height) << c.type;
        overlay->ClearPopup();
    }
}

TEST_F(MessageBoxTest, ShowFormsPassTheUserObjectAndNeedIt)
{
    CCObject* item = new CCObject();
    // These two forms are given a null user object, and neither shows a box.
    ShowMessage("Use?", target, static_cast<SEL_CallFuncO>(&Target::okWith), MBT_OKCANCEL,
                static_cast<SEL_CallFuncO>(&Target::cancelWith), nullptr);
    ShowMessage("Use?", target, static_cast<SEL_CallFuncO>(&Target::okWith), static_cast<SEL_CallFuncO>(&Target::customWith),
                MBT_USEALL, nullptr);
    EXPECT_EQ(top(), nullptr) << "forms C and E need a user object";

    ShowMessage("Use?", target, static_cast<SEL_CallFuncO>(&Target::okWith), static_cast<SEL_CallFuncO>(&Target::customWith),
                MBT_USEALL, item);
    ASSERT_NE(top(), nullptr);
    // The caller's reference plus the box's own.
    EXPECT_EQ(item->retainCount(), 2u) << "the box holds the user object";
    tap(overlay, top()->seekWidgetByName("btn_custom"));
    EXPECT_EQ(target->calls, std::vector<std::string>{"custom"});
    EXPECT_EQ(target->objects, std::vector<CCObject*>{item});
    step(0.4f);
    drain();
    // After the tap, the fade and a drain, the box is gone and has released the object.
    EXPECT_EQ(item->retainCount(), 1u) << "and lets it go with itself";
    item->release();
}

TEST_F(MessageBoxTest, ScriptBoxRunsItsScriptHandlersAndForgetsThem)
{
    lua_State* L = CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
    // Compiles a chunk that returns a function, registers that function with tolua's reference
    // table, pops it and returns its id.
    auto handler = [L](const char* code) {
        luaL_loadstring(L, code);
        lua_pcall(L, 0, 1, 0);
        const int id = toluafix_ref_function(L, lua_gettop(L), 0);
        lua_pop(L, 1);
        return id;
    };
    const int ok = handler("return function() answer = 'yes' end");
    const int cancel = handler("return function() answer = 'no' end");
    // The handlers go by id; a 0 id means no handler.
    LShowMessage("Go?", nullptr, nullptr, MBT_OKCANCEL, ok, cancel, 0);
    ASSERT_NE(top(), nullptr);
    tap(overlay, top()->seekWidgetByName("btn_yes"));
    lua_getglobal(L, "answer");
    EXPECT_STREQ(lua_tostring(L, -1), "yes");
    lua_pop(L, 1);
    step(0.4f);
    drain();
    CCLuaStack* stack = CCLuaEngine::defaultEngine()->getLuaStack();
    // Both ids are gone from the Lua stack's registry once the box is destroyed, the unused cancel
    // id too.
    EXPECT_FALSE(stack->pushFunctionByHandler(ok)) << "the binder went with the box";
    EXPECT_FALSE(stack->pushFunctionByHandler(cancel));
}

TEST_F(MessageBoxTest, ServerLinkAndGameDataBoxes)
{
    // Installs the services, so the network and game-data message calls open message boxes on the
    // overlay.
    InstallUIFrameworkServices();
    std::vector<std::string> answers;
    netServices().showRetryBox("Retry?", [&] { answers.push_back("sure"); }, [&] { answers.push_back("cancel"); });
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->getType(), MBT_OKCANCEL);
    tap(overlay, top()->seekWidgetByName("btn_yes"));
    netServices().showRetryBox("Retry?", [&] { answers.push_back("sure"); }, [&] { answers.push_back("cancel"); });
    tap(overlay, top()->seekWidgetByName("btn_cancel"));
    EXPECT_EQ(answers, (std::vector<std::string>{"sure", "cancel"}));

    netServices().showMessage("Lost");
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(top()->getType(), MBT_OK);
    EXPECT_STREQ(message(top())->getStringValue(), "Lost");
    overlay->ClearPopup();
    // The box shows the message and not the title.
    gamedata::showMessage("data load error", "config [item.txt] load error!", nullptr);
    ASSERT_NE(top(), nullptr);
    EXPECT_STREQ(message(top())->getStringValue(), "config [item.txt] load error!");
}

TEST_F(MessageBoxTest, HelpTipsWithoutARecordShowTheKey)
{
    PopupHelpTips::ShowHelpTips("bag:btn_sort");
    PopupMessageBox* box = top();
    ASSERT_NE(box, nullptr);
    // The box shown has no parent popup, so no help popup is left under it.
    EXPECT_EQ(box->GetParent(), nullptr) << "no help popup stays behind";
    EXPECT_STREQ(message(box)->getStringValue(), "bag:btn_sort");
    EXPECT_EQ(visibleButtons(box), std::set<std::string>{"btn_close"});
}

TEST_F(MessageBoxTest, HelpTipsWithARecordOpenOnTheOverlayAndCloseOnATouch)
{
    HelpTips tips;
    tips.kind = 0;
    tips.path = layout(uifwtest::dialogDescription(), layoutgen::Generation::Newer);
    // The record is removed again right after the show, yet the popup stays open.
    TemplateHelpTips::SetData("bag:btn_sort", &tips);
    PopupHelpTips::ShowHelpTips("bag:btn_sort");
    TemplateHelpTips::SetData("bag:btn_sort", nullptr);
    auto* popup = dynamic_cast<PopupHelpTips*>(overlay->GetPopupStack());
    ASSERT_NE(popup, nullptr) << "the help is open, not dropped";
    EXPECT_EQ(popup->getZOrder(), 5000);
    EXPECT_NE(popup->GetRootWidget(), nullptr);
    // A touch outside ends the popup, and after half a second the overlay is empty.
    popup->OnTouchOutSide(popup, gui::TOUCH_EVENT_ENDED);
    step(0.5f);
    EXPECT_EQ(overlay->GetPopupStack(), nullptr);
}

TEST_F(MessageBoxTest, MissingLayoutShowsNothingAndKeepsNothing)
{
    // Deleting the box's layout and purging the cache leaves nothing for the box to load.
    std::remove((dir + "alert-yesnook.json").c_str());
    FuncAssemble::purge();
    testsupport::LogCapture log;
    ShowMessage("Nobody sees this", target, static_cast<SEL_CallFunc>(&Target::ok), MBT_OK, nullptr);
    EXPECT_EQ(top(), nullptr);
    // The failed box holds no reference to the target.
    EXPECT_EQ(target->retainCount(), 1u);
    // The message text goes to the log once instead.
    EXPECT_EQ(log.count("Nobody sees this"), 1);
}

} // namespace

} // namespace message_box_test
