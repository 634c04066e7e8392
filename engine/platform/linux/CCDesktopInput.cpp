/*
 * Links SDL keyboard events to the engine's text-input and keypad dispatchers, and can build such
 * events itself. handleEvent takes each SDL event. Typed text, Return and Backspace reach the
 * text-input dispatcher only while the keyboard flag is set. Escape and F1 become back and menu
 * keypad messages. setKeyboardShown changes that flag, switches the window's text input and
 * announces the change. postText and postKey build matching events and push them onto SDL's event
 * queue.
 */
#include "engine/platform/linux/CCDesktopInput.h"

#include <cstring>

#include <SDL2/SDL.h>

#include "engine/CCDirector.h"
#include "engine/keypad_dispatcher/CCKeypadDispatcher.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/text_input_node/CCIMEDispatcher.h"

namespace engine {

namespace {

// Starts false, so no text reaches the text-input dispatcher until something shows the keyboard.
bool s_keyboardShown = false;
CCDesktopInput::KeyboardNoticeObserver s_keyboardObserver = nullptr;

void insertText(const char* text, size_t len)
{
    // Empty text is not dispatched. The byte length is narrowed to int for the dispatcher.
    if (len > 0) {
        CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(text, static_cast<int>(len));
    }
}

SDL_Keycode keycodeOf(CCDesktopKey key)
{
    // Covers the four keys postKey can simulate; anything else maps to SDLK_UNKNOWN, which
    // handleKeyDown leaves unhandled.
    switch (key) {
    case kCCDesktopKeyBackspace:
        return SDLK_BACKSPACE;
    case kCCDesktopKeyReturn:
        return SDLK_RETURN;
    case kCCDesktopKeyEscape:
        return SDLK_ESCAPE;
    case kCCDesktopKeyF1:
        return SDLK_F1;
    }
    return SDLK_UNKNOWN;
}

void dispatchKeypad(ccKeypadMSGType type)
{
    CCDirector* director = CCDirector::existingDirector();
    // With no director, or no keypad dispatcher, the message is dropped.
    CCKeypadDispatcher* keypad = director ? director->getKeypadDispatcher() : nullptr;
    if (keypad) {
        keypad->dispatchKeypadMSG(type);
    }
}

bool handleKeyDown(const SDL_KeyboardEvent& key)
{
    switch (key.keysym.sym) {
    case SDLK_ESCAPE:
        // One press, one back key: a held key does not repeat it.
        if (!key.repeat) {
            dispatchKeypad(kTypeBackClicked);
        }
        // Returns true even when the message was dropped; the key counts as handled either way.
        return true;
    case SDLK_F1:
        if (!key.repeat) {
            dispatchKeypad(kTypeMenuClicked);
        }
        return true;
    case SDLK_BACKSPACE:
        // Held down, the key repeats and keeps deleting.
        if (s_keyboardShown) {
            CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
        }
        return true;
    // Return on either the main keyboard or the keypad inserts a newline. Repeats are ignored, so
    // holding the key gives one line break.
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        if (s_keyboardShown && !key.repeat) {
            insertText("\n", 1);
        }
        return true;
    default:
        return false;
    }
}

bool push(SDL_Event& event)
{
    if (SDL_PushEvent(&event) < 0) {
        CCLog("CCDesktopInput: SDL refused an input event (%s)", SDL_GetError());
        return false;
    }
    return true;
}

} // namespace

void CCDesktopInput::setKeyboardShown(bool bShown)
{
    // Setting the current state again does nothing, so the observer and the dispatcher hear each
    // change once.
    if (bShown == s_keyboardShown) {
        return;
    }
    s_keyboardShown = bShown;
    if (CCGLWindow* window = CCGLWindow::sharedGLWindow()) {
        window->setTextInputActive(bShown);
    }

    CCIMEKeyboardNotificationInfo info;
    info.duration = 0.0f;
    CCIMEDispatcher* dispatcher = CCIMEDispatcher::sharedDispatcher();
    // The observer hears first. The dispatcher then gets the will and did notices back to back,
    // with a duration of 0.
    if (s_keyboardObserver) {
        s_keyboardObserver(bShown, info);
    }
    if (bShown) {
        dispatcher->dispatchKeyboardWillShow(info);
        dispatcher->dispatchKeyboardDidShow(info);
    } else {
        dispatcher->dispatchKeyboardWillHide(info);
        dispatcher->dispatchKeyboardDidHide(info);
    }
}

void CCDesktopInput::setKeyboardNoticeObserver(KeyboardNoticeObserver observer)
{
    s_keyboardObserver = observer;
}

bool CCDesktopInput::isKeyboardShown()
{
    return s_keyboardShown;
}

bool CCDesktopInput::handleEvent(const void* sdlEvent)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    switch (event.type) {
    case SDL_TEXTINPUT:
        // SDL may deliver text even when nobody asked for the keyboard.
        if (s_keyboardShown) {
            // SDL ends the text with a zero byte, so strlen gives its length in bytes.
            insertText(event.text.text, std::strlen(event.text.text));
        }
        return true;
    case SDL_KEYDOWN:
        return handleKeyDown(event.key);
    default:
        return false;
    }
}

bool CCDesktopInput::postText(const char* utf8)
{
    if (!utf8) {
        return false;
    }
    // One SDL text event holds a short piece; longer text goes in pieces cut
    // between characters, as an input method delivers it.
    const size_t capacity = sizeof(SDL_TextInputEvent::text) - 1;
    // With SDL2's 32-byte text field, capacity is 31 bytes per piece, leaving room for the ending
    // zero.
    size_t len = std::strlen(utf8);
    while (len > 0) {
        size_t piece = len < capacity ? len : capacity;
        // Moves the cut back off UTF-8 continuation bytes (10xxxxxx) so no character is split. If
        // byte 31 continues a character that starts at byte 30, the piece is 30 bytes long.
        while (piece < len && piece > 0 && (static_cast<unsigned char>(utf8[piece]) & 0xC0) == 0x80) {
            --piece;
        }
        // piece reaches 0 only when every byte back to the start is a continuation byte. Returning
        // here stops the loop from pushing empty pieces forever.
        if (piece == 0) {
            CCLog("CCDesktopInput: a character longer than one text event can not be posted");
            return false;
        }
        SDL_Event event;
        // The zero fill ends the copied piece with a zero, since at most capacity bytes are
        // copied.
        std::memset(&event, 0, sizeof(event));
        event.type = SDL_TEXTINPUT;
        event.text.timestamp = SDL_GetTicks();
        std::memcpy(event.text.text, utf8, piece);
        // Pieces pushed before a refusal stay in the queue, so false can mean the text was sent
        // only in part.
        if (!push(event)) {
            return false;
        }
        utf8 += piece;
        len -= piece;
    }
    return true;
}

bool CCDesktopInput::postKey(CCDesktopKey key, bool bRepeat)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = SDL_KEYDOWN;
    event.key.timestamp = SDL_GetTicks();
    event.key.state = SDL_PRESSED;
    event.key.repeat = bRepeat ? 1 : 0;
    event.key.keysym.sym = keycodeOf(key);
    // The scancode is derived from the keycode so the event looks like a real key press;
    // handleKeyDown reads only sym and repeat.
    event.key.keysym.scancode = SDL_GetScancodeFromKey(event.key.keysym.sym);
    return push(event);
}

} // namespace engine
