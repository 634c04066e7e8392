#pragma once

// Scroll, list and page view tests: a touch group on the running scene fed
// with fingers through the GL view and the touch dispatcher, a stepped
// scheduler at the 1/24 s frame interval, and listeners that write down the
// scroll, list and page events they hear.

#include <functional>
#include <string>
#include <vector>

#include "engine/CCScheduler.h"
#include "engine/platform/CCEGLView.h"
#include "extensions/studio/GUI/System/UITouchGroup.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIPageView.h"
#include "tests/extensions/studio/gui/WidgetTestSupport.h"

namespace scrolltest {

const float kFrame = 1.0f / 24.0f;

// "scrolling", "top", "bounce top" and so on, in order.
class EventRecorder : public widgettest::EventList {
public:
    void onScroll(engine::CCObject*, engine::gui::ScrollviewEventType type)
    {
        static const char* const names[] = {"top",         "bottom",        "left",        "right",       "scrolling",
                                            "bounce top",  "bounce bottom", "bounce left", "bounce right"};
        events.push_back(names[type]);
    }
    void onList(engine::CCObject* sender, engine::gui::ListViewEventType)
    {
        events.push_back("selected " +
                         std::to_string(static_cast<engine::gui::ListView*>(sender)->getCurSelectedIndex()));
    }
    void onPage(engine::CCObject* sender, engine::gui::PageViewEventType)
    {
        events.push_back("turned " + std::to_string(static_cast<engine::gui::PageView*>(sender)->getCurPageIndex()));
    }
    // The events other than "scrolling".
    std::vector<std::string> takeEdges()
    {
        std::vector<std::string> out;
        for (const std::string& e : take()) {
            if (e != "scrolling") {
                out.push_back(e);
            }
        }
        return out;
    }
};

class ScrollSceneTest : public widgettest::WidgetSceneTest {
protected:
    void SetUp() override
    {
        widgettest::WidgetSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        group = engine::gui::TouchGroup::create();
        scene->addChild(group);
    }

    // Finger 0 at a GL point (y up), through the GL view and dispatcher.
    void down(float x, float y) { send(&engine::CCEGLView::handleTouchesBegin, x, y); }
    void move(float x, float y) { send(&engine::CCEGLView::handleTouchesMove, x, y); }
    void up(float x, float y) { send(&engine::CCEGLView::handleTouchesEnd, x, y); }

    template <class F>
    void send(F f, float x, float y)
    {
        int id = 0;
        float vy = 640.0f - y;
        std::invoke(f, view, 1, &id, &x, &vy);
    }

    // A press, one move by (dx, dy) and a release there, all in one frame.
    void drag(float x, float y, float dx, float dy)
    {
        down(x, y);
        move(x + dx, y + dy);
        up(x + dx, y + dy);
    }

    // Runs the scheduler for that many frames.
    void step(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            director->getScheduler()->update(kFrame);
        }
    }

    // A widget of its own size, anchored at its lower left corner.
    static engine::gui::Widget* item(const char* name, float w, float h)
    {
        engine::gui::Widget* widget = sized(name, w, h);
        widget->setAnchorPoint(engine::CCPoint(0, 0));
        return widget;
    }

    engine::gui::TouchGroup* group = nullptr;
    EventRecorder events;
    widgettest::TouchRecorder touches;
};

} // namespace scrolltest
