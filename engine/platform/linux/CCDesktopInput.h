#pragma once

// The desktop keyboard in place of the device's on-screen keyboard and
// hardware keys:
//  - while the engine has asked for the keyboard (a text field is attached),
//    typed text goes to the input-method dispatcher, Backspace deletes
//    backward and Return inserts "\n" (the keyboard's return key);
//  - Escape is the back key and F1 the menu key of the keypad delegates.
// A desktop keyboard is always there, so asking for it or letting it go only
// switches SDL's text input and sends the four keyboard notices, with zero
// rectangles and no animation time.
//
// Main thread only. The interface carries no SDL types, so code outside this
// folder (tests among it) can use it.

namespace engine {

struct CCIMEKeyboardNotificationInfo;

enum CCDesktopKey {
    kCCDesktopKeyBackspace,
    kCCDesktopKeyReturn,
    kCCDesktopKeyEscape,
    kCCDesktopKeyF1,
};

class CCDesktopInput {
public:
    // Turns text input on (the keyboard "shows": will-show, then did-show)
    // or off (will-hide, then did-hide). Asking for the state already in
    // force changes nothing and sends no notice.
    static void setKeyboardShown(bool bShown);
    static bool isKeyboardShown();

    // What the window calls with each pending SDL event (an SDL_Event*).
    // True when the event was keyboard input handled here.
    static bool handleEvent(const void* sdlEvent);

    // Puts events into SDL's queue as if typed; the window's next
    // pollEvents() delivers them. False (logged) when SDL refuses them.
    static bool postText(const char* utf8);
    // Observes the will-show and will-hide notices (the application shell
    // shifts its view by them); null stops.
    typedef void (*KeyboardNoticeObserver)(bool willShow, const CCIMEKeyboardNotificationInfo& info);
    static void setKeyboardNoticeObserver(KeyboardNoticeObserver observer);
    static bool postKey(CCDesktopKey key, bool bRepeat = false);
};

} // namespace engine
