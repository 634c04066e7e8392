#pragma once

// What a container implements to take over touches that began on one of its
// items: the item passes its touch phases up through checkChildInfo(), and
// the container turns them into its own press, move and release.

#include "engine/base/CCGeometry.h"

namespace engine {
namespace gui {

class Widget;

class UIScrollInterface {
public:
    virtual ~UIScrollInterface() {}

    virtual void handlePressLogic(const CCPoint& touchPoint) = 0;
    virtual void handleMoveLogic(const CCPoint& touchPoint) = 0;
    virtual void handleReleaseLogic(const CCPoint& touchPoint) = 0;
    // handleState: 0 began, 1 moved, 2 ended, 3 cancelled.
    virtual void interceptTouchEvent(int handleState, Widget* sender, const CCPoint& touchPoint) = 0;
};

} // namespace gui
} // namespace engine
