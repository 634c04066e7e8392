#pragma once

// The layer that hosts a widget tree and turns the engine's single touches
// into the widget touch protocol. While on a running scene it is a targeted,
// swallowing touch delegate at its touch priority. A touch selects at most
// one widget, the deepest topmost one it hits; that widget gets the moves
// and the end (or cancel) of every touch the layer holds until the next end.

#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {
namespace gui {

class TouchGroup : public CCLayer {
public:
    TouchGroup();
    ~TouchGroup() override;

    // Autoreleased; null when init fails.
    static TouchGroup* create();
    // The layer, the selected-widgets list and a plain root widget.
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    void addWidget(Widget* widget);
    void removeWidget(Widget* widget);
    Widget* getWidgetByTag(int tag);
    Widget* getWidgetByName(const char* name);
    Widget* getRootWidget() { return m_pRootWidget; }
    // Removes every widget; the root stays.
    virtual void clear();

    // Looks for the deepest topmost widget under the touch from widget down
    // and selects it; true when one was selected.
    bool checkTouchEvent(Widget* widget, CCTouch* touch, CCEvent* event);

protected:
    Widget* m_pRootWidget;
    CCArray* m_pSelectedWidgets;
};

} // namespace gui
} // namespace engine
