#pragma once

// Hands keyboard input to the one input-method delegate attached to the
// keyboard and keyboard show/hide notices to all registered delegates. The
// GL view feeds it: typed text, the delete key and the keyboard notices.
//
// Main thread only.

#include <list>

#include "engine/text_input_node/CCIMEDelegate.h"

namespace engine {

class CCIMEDispatcher {
public:
    // The single dispatcher, created on first use and destroyed at exit.
    static CCIMEDispatcher* sharedDispatcher();

    // Registers a delegate at the front of the list; null and delegates
    // already listed are ignored.
    void addDelegate(CCIMEDelegate* pDelegate);
    // Unregisters a delegate. When it is the attached one the keyboard has no
    // delegate any more (without a didDetachWithIME call).
    void removeDelegate(CCIMEDelegate* pDelegate);

    // Attaches a listed delegate when it agrees to attach and the attached
    // one, if any, agrees to leave (it is detached first). True on success.
    bool attachDelegateWithIME(CCIMEDelegate* pDelegate);
    // Detaches the attached delegate when it agrees. True on success.
    bool detachDelegateWithIME(CCIMEDelegate* pDelegate);

    // To the attached delegate: text (ignored when null, when len <= 0 or
    // when nothing is attached) and the delete key.
    void dispatchInsertText(const char* pText, int nLen);
    void dispatchDeleteBackward();

    // To every listed delegate, front to back, attached or not.
    void dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info);

    // Inspection.
    CCIMEDelegate* getAttachedDelegate() const { return m_pDelegateWithIme; }
    bool isRegistered(CCIMEDelegate* pDelegate) const;
    const std::list<CCIMEDelegate*>& getDelegates() const { return m_delegates; }

    // The dispatcher while it exists; null before first use and after its
    // destruction at exit (delegates that outlive it use this).
    static CCIMEDispatcher* existingDispatcher();

    ~CCIMEDispatcher();

private:
    CCIMEDispatcher();
    CCIMEDispatcher(const CCIMEDispatcher&) = delete;
    CCIMEDispatcher& operator=(const CCIMEDispatcher&) = delete;

    typedef void (CCIMEDelegate::*KeyboardNotice)(CCIMEKeyboardNotificationInfo&);
    void dispatchKeyboardNotice(KeyboardNotice notice, CCIMEKeyboardNotificationInfo& info);

    std::list<CCIMEDelegate*> m_delegates;
    CCIMEDelegate* m_pDelegateWithIme;
};

} // namespace engine

// Height of the text field that is asking for the keyboard, in design points
// above the bottom of the game area: set by the text field around its
// keyboard request and read by the application layer while the keyboard
// notices are delivered, to lift the view above the keyboard. 0 when idle.
extern int imeEx_inputOffset;
