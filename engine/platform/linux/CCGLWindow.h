#pragma once

// The Linux platform view: an SDL window with an OpenGL ES 2.0 context. Only
// code under engine/platform/linux and proj.linux sees SDL; this header
// forward-declares what it needs. Without a display (tests, CI) SDL's
// "offscreen" video driver gives the same context on Mesa's software
// renderer. Main thread only.

#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

// What the window tells the application shell about the application's own
// life: focus lost and gained (resign and become active), minimised and
// restored (background and foreground), and a request to quit.
class CCWindowLifecycleListener {
public:
    virtual ~CCWindowLifecycleListener() {}
    virtual void windowFocusLost() {}
    virtual void windowFocusGained() {}
    virtual void windowMinimized() {}
    virtual void windowRestored() {}
    virtual void windowQuit() {}
};

class CCGLWindow {
public:
    // The listener of every window's lifecycle events (not owned; null
    // stops).
    static void setLifecycleListener(CCWindowLifecycleListener* listener);

    // Opens the window (hidden when `visible` is false) with an OpenGL ES 2.0
    // context: RGB565 colour, 24-bit depth and 8-bit stencil are asked for,
    // and whatever the driver gives at least is accepted. The window becomes
    // the shared one (an earlier one is closed). Null on failure, with the
    // reason logged.
    static CCGLWindow* create(const char* title, int width, int height, bool visible = true);
    // The shared window, or null.
    static CCGLWindow* sharedGLWindow();
    // Closes the shared window and its context.
    static void destroy();

    // The drawable's size in pixels.
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // The context's buffer depths as the driver made them.
    int getDepthBits() const { return m_depthBits; }
    int getStencilBits() const { return m_stencilBits; }

    // Presents the frame; a pending capture is written first. Without a
    // screen the frame is finished first, so that each frame's work is done
    // and let go of before the next one starts.
    void swapBuffers();
    // Writes the frame about to be presented at the next swap to a PNG file.
    void captureNextSwap(const std::string& pngPath);
    // Copies the frame about to be presented at the next swap into *rgba:
    // width x height RGBA pixels, rows bottom-up as GL reads them. A later
    // call before that swap replaces the earlier one.
    void readNextSwap(std::shared_ptr<std::vector<unsigned char>> rgba);
    // Reads the current frame buffer and writes it as an 8-bit RGB PNG.
    // False (logged) when the file can not be written.
    bool writeFramebufferToPNG(const std::string& pngPath);
    // Captures asked for with captureNextSwap that could not be written,
    // over the whole process.
    static int captureFailures();
    // True when nothing is shown on a screen: a hidden window, or a video
    // driver with no display behind it (offscreen, dummy). Without a
    // display and without SDL_VIDEODRIVER set, the offscreen driver is used.
    bool drawsOffscreen() const;

    // Handles the pending window events: the left mouse button and fingers
    // become touches of the GL view (in drawable pixels, y growing
    // downward), keyboard events go to the desktop input. False once the
    // user asked to quit.
    bool pollEvents();

    // Put pointer events into SDL's queue as the window system would (window
    // coordinates for the mouse, 0 to 1 across the window for fingers); the
    // next pollEvents() handles them. False (logged) when SDL refuses.
    enum PointerAction { kPointerDown, kPointerMove, kPointerUp };
    bool postMouseEvent(PointerAction action, int x, int y);
    bool postFingerEvent(PointerAction action, long long device, long long finger, float x, float y);
    // Puts the quit event into the queue, as the window system sends it when
    // the player closes the window.
    bool postQuit();
    // Puts a focus-lost event for the window into the queue.
    bool postFocusLost();
    // Puts a window event into the queue, as the window system would send it.
    enum WindowEvent { kWindowFocusLost, kWindowFocusGained, kWindowMinimized, kWindowRestored };
    bool postWindowEvent(WindowEvent which);

    // The platform touch id of the mouse; fingers get ids made from their
    // device and finger numbers.
    static const int kMouseTouchId = 0x7fffffff;

    void setTextInputActive(bool active);

    // Closes the window; use destroy() for the shared one.
    ~CCGLWindow();

private:
    CCGLWindow() = default;
    bool open(const char* title, int width, int height, bool visible);
    void handleEvent(const void* event);
    // Window coordinates to drawable pixels (they differ on high-density
    // screens).
    float toPixelsX(float x) const;
    float toPixelsY(float y) const;

    SDL_Window* m_window = nullptr;
    void* m_context = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_depthBits = 0;
    int m_stencilBits = 0;
    bool m_quit = false;
    bool m_visible = true;
    // Set at opening: nothing is shown on a screen (drawsOffscreen).
    bool m_offscreen = false;
    int m_openedBy = 0; // the process that opened the window
    bool m_mouseDown = false;
    float m_mouseX = 0;
    float m_mouseY = 0;
    std::string m_capturePath;
    std::shared_ptr<std::vector<unsigned char>> m_readTarget;
};

} // namespace engine
