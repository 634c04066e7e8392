/*
 * Keeps the single input-method dispatcher and the delegate side of its protocol. Each delegate
 * registers in its constructor and unregisters in its destructor. Attach and detach requests go
 * through the dispatcher, which asks both delegates' can-callbacks before it changes the attached
 * pointer, then calls the did-callbacks. The dispatcher is created on first use and deleted by a
 * function-local owner at process exit, after which existingDispatcher answers null so delegates
 * destroyed later leave it alone. Keyboard notices walk a snapshot of the list, so callbacks may
 * change the list.
 */
#include "engine/text_input_node/CCIMEDispatcher.h"

#include <algorithm>
#include <vector>

// Defined outside the engine namespace to match the global extern declared in the header.
int imeEx_inputOffset = 0;

namespace engine {

namespace {

CCIMEDispatcher* s_pDispatcher = nullptr;
// Set once the exit owner has deleted the dispatcher; existingDispatcher reads it to answer null
// from then on.
bool s_bDestroyed = false;

// Destroys the dispatcher when the process exits.
struct DispatcherOwner {
    ~DispatcherOwner()
    {
        delete s_pDispatcher;
        s_bDestroyed = true;
    }
};

} // namespace

// ---- CCIMEDelegate --------------------------------------------------------

CCIMEDelegate::CCIMEDelegate()
{
    CCIMEDispatcher::sharedDispatcher()->addDelegate(this);
}

CCIMEDelegate::~CCIMEDelegate()
{
    // existingDispatcher rather than sharedDispatcher: a delegate destroyed after exit teardown
    // must not create a dispatcher just to leave it.
    if (CCIMEDispatcher* pDispatcher = CCIMEDispatcher::existingDispatcher()) {
        pDispatcher->removeDelegate(this);
    }
}

bool CCIMEDelegate::attachWithIME()
{
    return CCIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool CCIMEDelegate::detachWithIME()
{
    return CCIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

// ---- CCIMEDispatcher ------------------------------------------------------

CCIMEDispatcher::CCIMEDispatcher()
    : m_pDelegateWithIme(nullptr)
{
}

CCIMEDispatcher::~CCIMEDispatcher()
{
    if (s_pDispatcher == this) {
        s_pDispatcher = nullptr;
    }
}

CCIMEDispatcher* CCIMEDispatcher::sharedDispatcher()
{
    // Constructed on the first call, so its destructor runs at process exit and deletes the
    // dispatcher created below.
    static DispatcherOwner s_owner;
    if (!s_pDispatcher) {
        s_pDispatcher = new CCIMEDispatcher();
        s_bDestroyed = false;
    }
    return s_pDispatcher;
}

CCIMEDispatcher* CCIMEDispatcher::existingDispatcher()
{
    return s_bDestroyed ? nullptr : s_pDispatcher;
}

bool CCIMEDispatcher::isRegistered(CCIMEDelegate* pDelegate) const
{
    return std::find(m_delegates.begin(), m_delegates.end(), pDelegate) != m_delegates.end();
}

void CCIMEDispatcher::addDelegate(CCIMEDelegate* pDelegate)
{
    if (!pDelegate || isRegistered(pDelegate)) {
        return;
    }
    // Front insertion means the newest delegate receives keyboard notices first.
    m_delegates.push_front(pDelegate);
}

void CCIMEDispatcher::removeDelegate(CCIMEDelegate* pDelegate)
{
    if (!pDelegate) {
        return;
    }
    auto it = std::find(m_delegates.begin(), m_delegates.end(), pDelegate);
    if (it == m_delegates.end()) {
        return;
    }
    // Cleared so the attached pointer never outlives a delegate that is being destroyed.
    if (m_pDelegateWithIme == pDelegate) {
        m_pDelegateWithIme = nullptr;
    }
    m_delegates.erase(it);
}

bool CCIMEDispatcher::attachDelegateWithIME(CCIMEDelegate* pDelegate)
{
    if (!pDelegate || !isRegistered(pDelegate)) {
        return false;
    }
    if (m_pDelegateWithIme) {
        if (!m_pDelegateWithIme->canDetachWithIME() || !pDelegate->canAttachWithIME()) {
            return false;
        }
        CCIMEDelegate* pOld = m_pDelegateWithIme;
        // Cleared before didDetachWithIME so the callback sees no attached delegate, and an attach
        // it starts begins from that empty state.
        m_pDelegateWithIme = nullptr;
        pOld->didDetachWithIME();
    } else if (!pDelegate->canAttachWithIME()) {
        return false;
    }
    // The detached delegate's callback may have unregistered the new one.
    if (!isRegistered(pDelegate)) {
        return false;
    }
    m_pDelegateWithIme = pDelegate;
    pDelegate->didAttachWithIME();
    return true;
}

bool CCIMEDispatcher::detachDelegateWithIME(CCIMEDelegate* pDelegate)
{
    // Only the attached delegate can be detached, and only when it agrees.
    if (!pDelegate || m_pDelegateWithIme != pDelegate || !pDelegate->canDetachWithIME()) {
        return false;
    }
    m_pDelegateWithIme = nullptr;
    pDelegate->didDetachWithIME();
    return true;
}

void CCIMEDispatcher::dispatchInsertText(const char* pText, int nLen)
{
    if (!pText || nLen <= 0 || !m_pDelegateWithIme) {
        return;
    }
    m_pDelegateWithIme->insertText(pText, nLen);
}

void CCIMEDispatcher::dispatchDeleteBackward()
{
    if (m_pDelegateWithIme) {
        m_pDelegateWithIme->deleteBackward();
    }
}

void CCIMEDispatcher::dispatchKeyboardNotice(KeyboardNotice notice, CCIMEKeyboardNotificationInfo& info)
{
    // A delegate may register or leave (even be destroyed) while it handles
    // a notice: walk a copy and skip whoever is no longer listed.
    const std::vector<CCIMEDelegate*> snapshot(m_delegates.begin(), m_delegates.end());
    for (CCIMEDelegate* pDelegate : snapshot) {
        // A delegate removed by an earlier callback, even one destroyed, is skipped without being
        // touched, because only its pointer value is compared with the list.
        if (isRegistered(pDelegate)) {
            (pDelegate->*notice)(info);
        }
    }
}

void CCIMEDispatcher::dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info)
{
    dispatchKeyboardNotice(&CCIMEDelegate::keyboardWillShow, info);
}

void CCIMEDispatcher::dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info)
{
    dispatchKeyboardNotice(&CCIMEDelegate::keyboardDidShow, info);
}

void CCIMEDispatcher::dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info)
{
    dispatchKeyboardNotice(&CCIMEDelegate::keyboardWillHide, info);
}

void CCIMEDispatcher::dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info)
{
    dispatchKeyboardNotice(&CCIMEDelegate::keyboardDidHide, info);
}

} // namespace engine
