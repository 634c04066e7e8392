/*
 * Owns the single SDL window with its OpenGL ES 2.0 context and turns SDL events into engine
 * touches and lifecycle calls. create replaces any existing window: SDL video starts once per
 * process, and open tries buffer depths from best to plainest until a window and a current context
 * come up. Each swapBuffers first serves a pending PNG capture or pixel readback set by
 * captureNextSwap or readNextSwap, then finishes offscreen frames, then swaps. pollEvents drains
 * SDL's queue into handleEvent, which hands keyboard and other unhandled events to CCDesktopInput.
 * The post methods push made-up events into that same queue.
 */
#include "engine/platform/linux/CCGLWindow.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

#include <SDL2/SDL.h>
#include <png.h>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCGL.h"
#include "engine/platform/CCGLFingerprint.h"
#include "engine/platform/linux/CCDesktopInput.h"

namespace engine {

namespace {

CCGLWindow* s_sharedWindow = nullptr;
CCWindowLifecycleListener* s_lifecycleListener = nullptr;
// Counts failed screenshot writes for the whole process; it is never reset.
int s_captureFailures = 0;

// Buffer depths to try, best first: what the engine asks for, then what a
// plainer driver offers.
struct BufferRequest {
    int depth;
    int stencil;
};
// The colour sizes set in open stay 5-6-5 for every entry; only depth and stencil step down,
// ending with neither.
const BufferRequest kBufferRequests[] = {{24, 8}, {16, 8}, {16, 0}, {0, 0}};

// libpng reports errors by a long jump back here; nothing in this frame
// changes after setjmp.
bool writePNG(png_structp png, png_infop info, FILE* file, png_uint_32 width, png_uint_32 height,
              png_bytep* rows)
{
    // setjmp needs a frame that is still live when libpng jumps, so this helper holds only the
    // writing calls. On a jump it returns false, and the caller destroys the structs and closes
    // the file.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

void* getProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

} // namespace

CCGLWindow* CCGLWindow::create(const char* title, int width, int height, bool visible)
{
    // Checked before destroy(), so a bad size leaves the current window open.
    if (width <= 0 || height <= 0) {
        CCLog("CCGLWindow: a window of %dx%d pixels can not be opened", width, height);
        return nullptr;
    }
    // The old window goes before the new one opens, so a failed open leaves no window at all and
    // sharedGLWindow returns null.
    destroy();
    std::unique_ptr<CCGLWindow> window(new CCGLWindow());
    if (!window->open(title ? title : "", width, height, visible)) {
        return nullptr;
    }
    s_sharedWindow = window.release();
    return s_sharedWindow;
}

void CCGLWindow::setLifecycleListener(CCWindowLifecycleListener* listener)
{
    s_lifecycleListener = listener;
}

int CCGLWindow::captureFailures()
{
    return s_captureFailures;
}

bool CCGLWindow::drawsOffscreen() const
{
    const char* driver = SDL_GetCurrentVideoDriver();
    // Hidden windows and SDL's offscreen and dummy drivers count as offscreen. open reads this
    // once, and the result drives the glFinish in swapBuffers.
    return !m_visible || (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0));
}

CCGLWindow* CCGLWindow::sharedGLWindow()
{
    return s_sharedWindow;
}

void CCGLWindow::destroy()
{
    delete s_sharedWindow;
    s_sharedWindow = nullptr;
}

// Brings up SDL's video and its GL library once for the whole process. They
// stay loaded when a window closes: the GL driver is not unloaded and loaded
// again for the next window, and what it keeps for the process stays
// reachable.
static bool initVideoOnce()
{
    // A failed start leaves s_ready false, so the next window tries again.
    static bool s_ready = false;
    if (s_ready) {
        return true;
    }
    // With no display to talk to, draw offscreen at once instead of letting
    // each window system's probe complain first.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!driver || !*driver) && (!x11 || !*x11) && (!wayland || !*wayland)) {
        // Only when SDL_VIDEODRIVER, DISPLAY and WAYLAND_DISPLAY are all unset or empty; an
        // explicit driver setting is left to SDL.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        CCLog("CCGLWindow: no video (%s); set SDL_VIDEODRIVER=offscreen to run without a display",
              SDL_GetError());
        return false;
    }
    // The platform backend picks its GL library (EGL for OpenGL ES) by the
    // profile asked for when it loads.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    // Null loads the default library for the profile set just above.
    if (SDL_GL_LoadLibrary(nullptr) != 0) {
        CCLog("OpenGL ES 2.O is required. (%s)", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    s_ready = true;
    return true;
}

bool CCGLWindow::open(const char* title, int width, int height, bool visible)
{
    if (!initVideoOnce()) {
        return false;
    }

    m_visible = visible;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    std::string lastError;
    for (const BufferRequest& request : kBufferRequests) {
        // Attributes are reset for each try so one attempt's settings do not carry into the next.
        // The reset also clears the ES 2.0 profile, so it is set again.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depth);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.stencil);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

        m_window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (!m_window) {
            lastError = SDL_GetError();
            continue;
        }
        m_context = SDL_GL_CreateContext(m_window);
        // The first request that gives both a window and a current context ends the loop. A failed
        // one tears both down and keeps SDL's error for the final log line.
        if (m_context && SDL_GL_MakeCurrent(m_window, m_context) == 0) {
            break;
        }
        lastError = SDL_GetError();
        if (m_context) {
            SDL_GL_DeleteContext(m_context);
            m_context = nullptr;
        }
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
    // Each failed try sets m_window back to null, so here it is set only after a successful try.
    if (!m_window) {
        CCLog("OpenGL ES 2.O is required. (%s)", lastError.c_str());
        return false;
    }

    // The drawable size in pixels can be larger than the window size on high-DPI screens;
    // toPixelsX and toPixelsY scale by the ratio of the two.
    SDL_GL_GetDrawableSize(m_window, &m_width, &m_height);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &m_depthBits);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &m_stencilBits);
    // Present at the pace of the application loop, not the monitor's.
    SDL_GL_SetSwapInterval(0);
    m_offscreen = drawsOffscreen();
    // Kept so swapBuffers can tell a child made by fork from the process that opened the context.
    m_openedBy = ::getpid();
    // Extension entry points are resolved through SDL once the context is current.
    ccGLLoadExtensions(&getProcAddress);
    CCLog("engine: surface size: %dx%d", m_width, m_height);
    CHECK_GL_ERROR_DEBUG();
    return true;
}

CCGLWindow::~CCGLWindow()
{
    if (m_window) {
        CCLog("engine: deallocing <CCGLWindow = %p | size = %dx%d>", static_cast<void*>(this), m_width, m_height);
    }
    if (m_context) {
        // The context is made not current before it is deleted.
        SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
    }
}

void CCGLWindow::swapBuffers()
{
    if (!m_capturePath.empty()) {
        std::string path;
        // The path is taken out before writing, so a capture runs once, on this swap, even if it
        // fails; a failure only raises the counter.
        path.swap(m_capturePath);
        if (!writeFramebufferToPNG(path)) {
            ++s_captureFailures;
        }
    }
    if (m_readTarget) {
        std::shared_ptr<std::vector<unsigned char>> target;
        target.swap(m_readTarget);
        // RGBA at width × height × 4 bytes: 1280×720 gives 3,686,400. Rows stay bottom-up, as GL
        // returns them.
        target->resize(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4);
        // Pack alignment 1 keeps rows tightly packed for any width.
        CC_GL(PixelStorei)(GL_PACK_ALIGNMENT, 1);
        CC_GL(ReadPixels)(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, target->data());
    }
    if (m_offscreen && ::getpid() == m_openedBy) {
        // An offscreen surface's swap presents nothing and hands nothing to
        // the driver, which would keep every frame's recorded commands and
        // the memory they hold. The frame is drawn to the end here, as a
        // presented one is. Not in a child made by fork: it has none of the
        // driver's worker threads, and waiting for them would never end.
        CC_GL(Finish)();
    }
    SDL_GL_SwapWindow(m_window);
}

void CCGLWindow::captureNextSwap(const std::string& pngPath)
{
    m_capturePath = pngPath;
    // After a swap the back buffer holds nothing to read: the next frame
    // is drawn, even one that shows what the last one did.
    CCGLFingerprint::touch();
}

void CCGLWindow::readNextSwap(std::shared_ptr<std::vector<unsigned char>> rgba)
{
    m_readTarget = std::move(rgba);
    CCGLFingerprint::touch();
}

bool CCGLWindow::writeFramebufferToPNG(const std::string& pngPath)
{
    const size_t width = static_cast<size_t>(m_width);
    const size_t height = static_cast<size_t>(m_height);
    std::vector<unsigned char> rgba(width * height * 4);
    CC_GL(PixelStorei)(GL_PACK_ALIGNMENT, 1);
    CC_GL(ReadPixels)(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    // GL rows run bottom-up; PNG rows top-down.
    std::vector<unsigned char> rgb(width * height * 3);
    for (size_t y = 0; y < height; ++y) {
        // PNG row y is GL row height-1-y: with height 720, PNG row 0 reads GL row 719.
        const unsigned char* src = &rgba[(height - 1 - y) * width * 4];
        unsigned char* dst = &rgb[y * width * 3];
        for (size_t x = 0; x < width; ++x) {
            // Alpha is dropped; the PNG is written as 8-bit RGB.
            dst[x * 3 + 0] = src[x * 4 + 0];
            dst[x * 3 + 1] = src[x * 4 + 1];
            dst[x * 3 + 2] = src[x * 4 + 2];
        }
    }

    FILE* file = std::fopen(pngPath.c_str(), "wb");
    if (!file) {
        CCLog("CCGLWindow: can not write the screenshot \"%s\"", pngPath.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        // Frees whichever structs exist; a missing info struct is passed as null.
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        CCLog("CCGLWindow: out of memory while writing \"%s\"", pngPath.c_str());
        return false;
    }
    std::vector<png_bytep> rows(height);
    for (size_t y = 0; y < height; ++y) {
        rows[y] = &rgb[y * width * 3];
    }
    bool ok = writePNG(png, info, file, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                       rows.data());
    png_destroy_write_struct(&png, &info);
    // A failed fclose can mean data never reached the file, so it fails the capture too.
    if (std::fclose(file) != 0) {
        ok = false;
    }
    if (!ok) {
        CCLog("CCGLWindow: writing the screenshot \"%s\" failed", pngPath.c_str());
        // The half-written file is removed rather than left behind.
        std::remove(pngPath.c_str());
    }
    return ok;
}

bool CCGLWindow::pollEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        handleEvent(&event);
    }
    // False once an SDL_QUIT was handled; nothing in this file sets m_quit back.
    return !m_quit;
}

float CCGLWindow::toPixelsX(float x) const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    // Window coordinates to drawable pixels: a 640-wide window over a 1280-pixel drawable maps
    // x=100 to 200. A zero window width leaves x unchanged.
    return w > 0 ? x * static_cast<float>(m_width) / static_cast<float>(w) : x;
}

float CCGLWindow::toPixelsY(float y) const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    return h > 0 ? y * static_cast<float>(m_height) / static_cast<float>(h) : y;
}

namespace {

enum TouchPhase { kBegan, kMoved, kEnded, kCancelled };

void deliverTouch(TouchPhase phase, int id, float x, float y)
{
    CCEGLView* view = CCEGLView::sharedOpenGLView();
    switch (phase) {
    case kBegan: view->handleTouchesBegin(1, &id, &x, &y); break;
    case kMoved: view->handleTouchesMove(1, &id, &x, &y); break;
    case kEnded: view->handleTouchesEnd(1, &id, &x, &y); break;
    case kCancelled: view->handleTouchesCancel(1, &id, &x, &y); break;
    }
}

// A stable id per finger of a touch device, never the mouse's.
int fingerTouchId(SDL_TouchID device, SDL_FingerID finger)
{
    // Mixes finger and device ids and keeps the low 30 bits, so the id is never negative.
    const unsigned long long mixed = static_cast<unsigned long long>(finger) * 0x9E3779B1u ^
                                     static_cast<unsigned long long>(device) * 31u;
    return static_cast<int>(mixed & 0x3fffffff);
}

} // namespace

void CCGLWindow::handleEvent(const void* rawEvent)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(rawEvent);
    switch (event.type) {
    case SDL_QUIT:
        m_quit = true;
        if (s_lifecycleListener) {
            s_lifecycleListener->windowQuit();
        }
        break;
    // The mouse events that SDL makes up from touches are skipped: the
    // finger events already carry them.
    case SDL_MOUSEBUTTONDOWN:
        // Only the left button starts a touch, and a press while one is down is ignored, so at
        // most one mouse touch is open.
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID && !m_mouseDown) {
            m_mouseDown = true;
            m_mouseX = toPixelsX(static_cast<float>(event.button.x));
            m_mouseY = toPixelsY(static_cast<float>(event.button.y));
            deliverTouch(kBegan, kMouseTouchId, m_mouseX, m_mouseY);
        }
        break;
    case SDL_MOUSEMOTION:
        // Motion with no press held is no touch and is dropped.
        if (m_mouseDown && event.motion.which != SDL_TOUCH_MOUSEID) {
            m_mouseX = toPixelsX(static_cast<float>(event.motion.x));
            m_mouseY = toPixelsY(static_cast<float>(event.motion.y));
            deliverTouch(kMoved, kMouseTouchId, m_mouseX, m_mouseY);
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID && m_mouseDown) {
            m_mouseDown = false;
            m_mouseX = toPixelsX(static_cast<float>(event.button.x));
            m_mouseY = toPixelsY(static_cast<float>(event.button.y));
            deliverTouch(kEnded, kMouseTouchId, m_mouseX, m_mouseY);
        }
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    // A finger up ends the touch; fingers never cancel, and they do not change the mouse-down
    // state.
    case SDL_FINGERUP: {
        // Finger positions come normalised to the window.
        const int id = fingerTouchId(event.tfinger.touchId, event.tfinger.fingerId);
        // Scaled by the drawable size, not the window's: x=0.5 over a 1280-pixel drawable gives
        // 640.
        const float x = event.tfinger.x * static_cast<float>(m_width);
        const float y = event.tfinger.y * static_cast<float>(m_height);
        deliverTouch(event.type == SDL_FINGERDOWN ? kBegan : event.type == SDL_FINGERMOTION ? kMoved : kEnded, id, x,
                     y);
        break;
    }
    case SDL_WINDOWEVENT:
        // Shown, exposed, resized: the window may need its picture again.
        CCGLFingerprint::touch();
        // A press that loses the window never sees its release.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && m_mouseDown) {
            m_mouseDown = false;
            deliverTouch(kCancelled, kMouseTouchId, m_mouseX, m_mouseY);
        }
        if (s_lifecycleListener) {
            switch (event.window.event) {
            case SDL_WINDOWEVENT_FOCUS_LOST: s_lifecycleListener->windowFocusLost(); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: s_lifecycleListener->windowFocusGained(); break;
            case SDL_WINDOWEVENT_MINIMIZED: s_lifecycleListener->windowMinimized(); break;
            case SDL_WINDOWEVENT_RESTORED: s_lifecycleListener->windowRestored(); break;
            default: break;
            }
        }
        break;
    default:
        // Every other event, keyboard and text among them, goes to the desktop input; whether it
        // was handled is not used here.
        CCDesktopInput::handleEvent(rawEvent);
        break;
    }
}

namespace {

bool pushEvent(SDL_Event& event, const char* what)
{
    // Stamped with the current tick count, as SDL's own events are. SDL_PushEvent returns 1 when
    // the event is queued, 0 when a filter drops it and a negative value on error.
    event.common.timestamp = SDL_GetTicks();
    if (SDL_PushEvent(&event) != 1) {
        CCLog("CCGLWindow: could not queue a %s event (%s)", what, SDL_GetError());
        return false;
    }
    return true;
}

} // namespace

bool CCGLWindow::postMouseEvent(PointerAction action, int x, int y)
{
    SDL_Event event{};
    const Uint32 windowId = SDL_GetWindowID(m_window);
    if (action == kPointerMove) {
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = windowId;
        // The button state follows m_mouseDown; handleEvent itself checks m_mouseDown, not this
        // field.
        event.motion.state = m_mouseDown ? SDL_BUTTON_LMASK : 0;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.type = action == kPointerDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = windowId;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = action == kPointerDown ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    return pushEvent(event, "mouse");
}

bool CCGLWindow::postFingerEvent(PointerAction action, long long device, long long finger, float x, float y)
{
    SDL_Event event{};
    // Any action other than down or move posts a finger up.
    event.type = action == kPointerDown ? SDL_FINGERDOWN : action == kPointerMove ? SDL_FINGERMOTION : SDL_FINGERUP;
    event.tfinger.touchId = static_cast<SDL_TouchID>(device);
    event.tfinger.fingerId = static_cast<SDL_FingerID>(finger);
    event.tfinger.x = x;
    event.tfinger.y = y;
    // Pressure is 1 while touching and 0 on release; handleEvent does not read it.
    event.tfinger.pressure = action == kPointerUp ? 0.0f : 1.0f;
    event.tfinger.windowID = SDL_GetWindowID(m_window);
    return pushEvent(event, "finger");
}

bool CCGLWindow::postFocusLost()
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    event.window.windowID = SDL_GetWindowID(m_window);
    return pushEvent(event, "window");
}

bool CCGLWindow::postQuit()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    return pushEvent(event, "quit");
}

bool CCGLWindow::postWindowEvent(WindowEvent which)
{
    static const Uint8 kEvents[] = {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED,
                                    SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED};
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    // The value of which indexes this table directly, so it must lie from 0 to 3, in the order
    // focus lost, focus gained, minimized, restored.
    event.window.event = kEvents[which];
    event.window.windowID = SDL_GetWindowID(m_window);
    return pushEvent(event, "window");
}

void CCGLWindow::setTextInputActive(bool active)
{
    if (active) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

} // namespace engine
