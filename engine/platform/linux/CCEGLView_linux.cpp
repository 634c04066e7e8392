/*
 * Binds the engine's single GL view to the shared SDL window. The view is made on first request
 * and takes its screen and design size from the window if one is open. Swaps, teardown and
 * keyboard requests are passed on to the window and the desktop input.
 */
#include <memory>

#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/platform/linux/CCDesktopInput.h"
#include "engine/platform/linux/CCGLWindow.h"

namespace engine {

namespace {
// Owns the single view; destroyed with the other statics at process exit.
std::unique_ptr<CCEGLView> s_view;
}

CCEGLView* CCEGLView::sharedOpenGLView()
{
    if (!s_view) {
        s_view.reset(new CCEGLView());
    }
    return s_view.get();
}

CCEGLView::CCEGLView()
{
    CCGLWindow* window = CCGLWindow::sharedGLWindow();
    // The size is read only here, so a view made before CCGLWindow::create keeps the size it
    // started with.
    if (window) {
        m_obScreenSize.setSize(static_cast<float>(window->getWidth()), static_cast<float>(window->getHeight()));
    }
    m_obDesignResolutionSize = m_obScreenSize;
}

CCEGLView::~CCEGLView()
{
}

bool CCEGLView::isOpenGLReady()
{
    return CCGLWindow::sharedGLWindow() != nullptr;
}

bool CCEGLView::setContentScaleFactor(float contentScaleFactor)
{
    CCAssert(m_eResolutionPolicy == kResolutionUnKnown, "m_eResolutionPolicy == kResolutionUnKnown");
    // Both axes get the same factor; the assert allows this only while no resolution policy is
    // chosen.
    m_fScaleX = m_fScaleY = contentScaleFactor;
    return true;
}

void CCEGLView::end()
{
    CCDirectorCaller::destroy();
    CCGLWindow::destroy();
}

void CCEGLView::swapBuffers()
{
    if (CCGLWindow* window = CCGLWindow::sharedGLWindow()) {
        window->swapBuffers();
    }
}

void CCEGLView::setIMEKeyboardState(bool bOpen)
{
    // The desktop keyboard: switches text input and sends the keyboard notices.
    CCDesktopInput::setKeyboardShown(bOpen);
}

} // namespace engine
