#pragma once

// The leaf-widget tests: a running scene with a touch group, fingers that
// go through the GL view and the touch dispatcher, images written for the
// test, and a read-back of the frame just drawn.

#include "engine/platform/CCEGLView.h"
#include "extensions/studio/GUI/System/UITouchGroup.h"
#include "tests/extensions/studio/gui/WidgetImages.h"
#include "tests/extensions/studio/gui/WidgetTestSupport.h"

namespace widgettest {

const unsigned int kRedRGBA = 0xFF0000FF;
const unsigned int kGreenRGBA = 0x00FF00FF;
const unsigned int kBlueRGBA = 0x0000FFFF;

class LeafWidgetTest : public WidgetSceneTest {
protected:
    void SetUp() override
    {
        WidgetSceneTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        group = engine::gui::TouchGroup::create();
        scene->addChild(group);
    }

    // Puts the widget on screen at (x, y) with its anchor at its bottom left.
    template <class W>
    W* place(W* widget, float x, float y)
    {
        widget->setAnchorPoint(engine::CCPoint(0, 0));
        widget->setPosition(engine::CCPoint(x, y));
        group->addWidget(widget);
        return widget;
    }

    // Draws one frame, leaving it in the back buffer for readPixel.
    void drawFrame() { director->mainLoop(); }

    // A finger at a GL point (y up), through the GL view and dispatcher.
    void down(float x, float y) { send(&engine::CCEGLView::handleTouchesBegin, x, y); }
    void move(float x, float y) { send(&engine::CCEGLView::handleTouchesMove, x, y); }
    void up(float x, float y) { send(&engine::CCEGLView::handleTouchesEnd, x, y); }
    void tap(float x, float y)
    {
        down(x, y);
        up(x, y);
    }

    template <class F>
    void send(F f, float x, float y)
    {
        int id = 0;
        float vy = 640.0f - y;
        std::invoke(f, view, 1, &id, &x, &vy);
    }

    engine::gui::TouchGroup* group = nullptr;
    WidgetImages images;
};

} // namespace widgettest
