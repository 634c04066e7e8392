#pragma once

// Widget tests: a running scene on the hidden 960x640 GL window, touches at
// GL points, and a listener that writes down what reaches it.

#include <string>
#include <vector>

#include "engine/touch_dispatcher/CCTouch.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "tests/engine/SceneTestSupport.h"

namespace widgettest {

// The events a widget's listener wrote down, in order; take() hands them
// over and starts a new list.
class EventList : public engine::CCObject {
public:
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    std::vector<std::string> events;
};

// "<widget name> began" and so on, in order.
class TouchRecorder : public EventList {
public:
    void onTouch(engine::CCObject* sender, engine::gui::TouchEventType type)
    {
        static const char* const names[] = {"began", "moved", "ended", "canceled"};
        events.push_back(std::string(static_cast<engine::gui::Widget*>(sender)->getName()) + " " + names[type]);
    }
};

class WidgetSceneTest : public scenetest::GLSceneTest {
protected:
    void SetUp() override
    {
        scenetest::GLSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        scene = engine::CCScene::create();
        director->runWithScene(scene);
        director->mainLoop();
        touch = new engine::CCTouch();
    }
    void TearDown() override
    {
        if (touch) {
            touch->release();
        }
        scenetest::GLSceneTest::TearDown();
    }

    // Moves the test's finger to a GL point (y up) and answers it.
    engine::CCTouch* at(float x, float y)
    {
        touch->setTouchInfo(0, x, 640.0f - y);
        return touch;
    }

    // A widget with its own size (not following the content).
    static engine::gui::Widget* sized(const char* name, float w, float h)
    {
        engine::gui::Widget* widget = engine::gui::Widget::create();
        widget->setName(name);
        widget->ignoreContentAdaptWithSize(false);
        widget->setSize(engine::CCSize(w, h));
        return widget;
    }

    engine::CCScene* scene = nullptr;
    engine::CCTouch* touch = nullptr;
};

} // namespace widgettest
