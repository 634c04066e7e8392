#pragma once

// The engine's GL view: the single view through which the director learns the
// frame and design sizes, presents each frame and receives touches. On Linux
// it sits on the platform window (engine/platform/linux/CCGLWindow.h), which
// the process entry creates before the view is first asked for.

#include "engine/platform/CCEGLViewProtocol.h"

namespace engine {

class CCEGLView : public CCEGLViewProtocol {
public:
    // The single view, created on the first call with the platform window's
    // size as frame and design size (0 x 0 without a window); it lives until
    // the process ends.
    static CCEGLView* sharedOpenGLView();

    // True while the platform window with its GL context exists.
    bool isOpenGLReady() override;
    // Sets both scales to the factor. Allowed only before a design
    // resolution is set (a fatal error otherwise). Returns true.
    bool setContentScaleFactor(float contentScaleFactor);
    // Stops the display link and closes the platform window.
    void end() override;
    // Presents the frame.
    void swapBuffers() override;
    // Starts or stops the platform's text input.
    void setIMEKeyboardState(bool bOpen) override;

    ~CCEGLView() override;

private:
    CCEGLView();
};

} // namespace engine
