// Setting a check box from code as a tap would: a change reaches the state
// listener, the same state does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/scene/hoverlayer/UIUtility.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "tests/extensions/studio/gui/WidgetTestSupport.h"

namespace check_box_event_test {

using namespace engine;
using namespace engine::gui;

namespace {

// Records each state event a check box reports, then sets a box from code to false, true, true and
// false, and also passes a null box. Only the two real changes should reach the listener, in
// order.
struct Listener : CCObject {
    void onState(CCObject*, CheckBoxEventType type)
    {
        heard.push_back(type == CHECKBOX_STATE_EVENT_SELECTED ? "selected" : "unselected");
    }
    std::vector<std::string> heard;
};

class CheckBoxEventTest : public widgettest::WidgetSceneTest {};

TEST_F(CheckBoxEventTest, AStateSetFromCodeIsReportedOnlyWhenItChanges)
{
    CheckBox* box = CheckBox::create();
    Listener listener;
    box->addEventListenerCheckBox(&listener, checkboxselectedeventselector(Listener::onState));

    // The expected list starts with "selected", so this first false is no change and must add
    // nothing.
    SetCheckBoxStateAndRiseEvent(box, false);
    SetCheckBoxStateAndRiseEvent(box, true);
    EXPECT_TRUE(box->getSelectedState());
    // Repeating true is no change; the false after it gives the second entry.
    SetCheckBoxStateAndRiseEvent(box, true);
    SetCheckBoxStateAndRiseEvent(box, false);
    EXPECT_FALSE(box->getSelectedState());
    // A null box must add no entry.
    SetCheckBoxStateAndRiseEvent(nullptr, true);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"selected", "unselected"}));
}

} // namespace

} // namespace check_box_event_test
