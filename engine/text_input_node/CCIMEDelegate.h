#pragma once

// The interface of objects that take keyboard text from the input-method
// dispatcher. Any number of delegates are registered (each registers itself
// when constructed and leaves when destroyed); at most one is attached to the
// keyboard at a time and receives the inserted text and deletions. Keyboard
// show and hide notices go to every registered delegate.
//
// Main thread only.

#include "engine/base/CCGeometry.h"

namespace engine {

// Where the keyboard was and will be, in design points, and how long its
// animation takes (seconds).
struct CCIMEKeyboardNotificationInfo {
    CCRect begin;
    CCRect end;
    float duration;
};

class CCIMEDelegate {
public:
    virtual ~CCIMEDelegate();

    // Ask the dispatcher to attach this delegate to the keyboard, or to
    // detach it; the answer is the dispatcher's.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

    // Whether this delegate agrees to be attached (false by default), and
    // what it does once it is.
    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    // Likewise for leaving the keyboard.
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    // Text typed on the keyboard: len bytes of UTF-8 (not terminated).
    virtual void insertText(const char* text, int len)
    {
        (void)text;
        (void)len;
    }
    // The delete key.
    virtual void deleteBackward() {}
    // The text being edited, or null.
    virtual const char* getContentText() { return nullptr; }

    virtual void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidShow(CCIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardWillHide(CCIMEKeyboardNotificationInfo& info) { (void)info; }
    virtual void keyboardDidHide(CCIMEKeyboardNotificationInfo& info) { (void)info; }

protected:
    // Registers the new delegate with the dispatcher.
    CCIMEDelegate();

private:
    CCIMEDelegate(const CCIMEDelegate&) = delete;
    CCIMEDelegate& operator=(const CCIMEDelegate&) = delete;
};

} // namespace engine
