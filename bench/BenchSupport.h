#pragma once

// The benchmarks' window: a hidden 960x640 GL window (the offscreen video
// driver unless another is set) with the director drawing into it at the
// same design size. The process takes the client's allocator settings first.

#include <cstdlib>

#include "engine/CCDirector.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/platform/linux/CCHeapSettings.h"

namespace benchsupport {

// Opens the window and hands it to the director; false when there is no GL
// window to be had.
inline bool openWindow()
{
    // The client's allocator settings, so that the frames timed are the
    // client's frames.
    engine::keepHeapBetweenFrames();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (!engine::CCGLWindow::create("bench", 960, 640, false)) {
        return false;
    }
    engine::CCEGLView* view = engine::CCEGLView::sharedOpenGLView();
    view->setDesignResolutionSize(960, 640, engine::kResolutionShowAll);
    engine::CCDirector::sharedDirector()->setOpenGLView(view);
    return true;
}

// The window, opened by the first call that succeeds.
inline bool setUpDirector()
{
    static bool ready = false;
    if (!ready) {
        if (!openWindow()) {
            return false;
        }
        ready = true;
    }
    return true;
}

} // namespace benchsupport
