/*
 * Base behaviour shared by the controls: enabled, selected and highlighted flags plus a state
 * value. m_pDispatchTable maps each single event bit to an array of invocations, and
 * m_mapHandleOfControlEvent maps whole event masks to script function ids.
 * sendActionsForControlEvents walks the mask bit by bit, lowest first. For each bit it runs a copy
 * of that bit's invocation list, then the script handler stored under the full mask. The control
 * registers with the touch dispatcher as a swallowing targeted delegate.
 */
#include "extensions/GUI/CCControlExtension/CCControl.h"

#include "engine/CCDirector.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

namespace engine {
namespace extension {

CCControl::CCControl()
    : m_bIsOpacityModifyRGB(false)
    , m_eState(CCControlStateNormal)
    , m_bEnabled(false)
    , m_bSelected(false)
    , m_bHighlighted(false)
    , m_pDispatchTable(nullptr)
{
}

CCControl::~CCControl()
{
    // The table comes from new in init or dispatchListforControlEvent, so this control owns it.
    if (m_pDispatchTable) {
        m_pDispatchTable->release();
    }
}

bool CCControl::init()
{
    if (!CCLayerRGBA::init()) {
        return false;
    }
    m_eState = CCControlStateNormal;
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);
    setTouchPriority(1);
    // init may run on an already initialised control; the old table is released before a new empty
    // one replaces it.
    if (m_pDispatchTable) {
        m_pDispatchTable->release();
    }
    m_pDispatchTable = new CCDictionary();
    m_mapHandleOfControlEvent.clear();
    return true;
}

void CCControl::onEnter()
{
    CCLayerRGBA::onEnter();
}

void CCControl::onExit()
{
    CCLayerRGBA::onExit();
}

void CCControl::registerWithTouchDispatcher()
{
    // When there is no director or no dispatcher, the control is simply not registered for
    // touches.
    CCDirector* director = CCDirector::existingDirector();
    if (director && director->getTouchDispatcher()) {
        director->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
    }
}

void CCControl::setOpacityModifyRGB(bool bOpacityModifyRGB)
{
    m_bIsOpacityModifyRGB = bOpacityModifyRGB;
    CCArray* children = getChildren();
    if (!children) {
        return;
    }
    // Only children that implement CCRGBAProtocol are changed; the others are skipped.
    for (unsigned int i = 0; i < children->count(); ++i) {
        if (CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(children->objectAtIndex(i))) {
            rgba->setOpacityModifyRGB(bOpacityModifyRGB);
        }
    }
}

bool CCControl::isOpacityModifyRGB()
{
    return m_bIsOpacityModifyRGB;
}

void CCControl::setEnabled(bool bEnabled)
{
    m_bEnabled = bEnabled;
    // The state is overwritten either way. Enabling a highlighted or selected control therefore
    // sets it back to Normal.
    m_eState = bEnabled ? CCControlStateNormal : CCControlStateDisabled;
    needsLayout();
}

bool CCControl::isEnabled()
{
    return m_bEnabled;
}

void CCControl::setSelected(bool bSelected)
{
    m_bSelected = bSelected;
    needsLayout();
}

bool CCControl::isSelected()
{
    return m_bSelected;
}

void CCControl::setHighlighted(bool bHighlighted)
{
    m_bHighlighted = bHighlighted;
    needsLayout();
}

bool CCControl::isHighlighted()
{
    return m_bHighlighted;
}

void CCControl::needsLayout()
{
}

void CCControl::sendActionsForControlEvents(CCControlEvent controlEvents)
{
    // The control may lose its last owner inside a handler.
    retain();
    // Bits go from 0 to 8. For example, a mask of 0x21 runs the TouchDown list (bit 1) and then
    // the TouchUpInside list (bit 32).
    for (int i = 0; i < kControlEventTotalNumber; ++i) {
        const CCControlEvent bit = 1u << i;
        if ((controlEvents & bit) == 0) {
            continue;
        }
        // A handler may add or remove invocations: walk a snapshot.
        CCArray* snapshot = CCArray::createWithArray(dispatchListforControlEvent(bit));
        for (unsigned int k = 0; k < snapshot->count(); ++k) {
            static_cast<CCInvocation*>(snapshot->objectAtIndex(k))->invoke(this);
        }
        // The script path is taken only when the node's script type is not kScriptTypeNone.
        if (m_eScriptType == kScriptTypeNone) {
            continue;
        }
        // The lookup uses the whole mask, not the current bit. A handler stored under 0x21
        // therefore runs twice for a mask of 0x21, once per set bit.
        const int handler = getHandleOfControlEvent(controlEvents);
        // 0 is what getHandleOfControlEvent gives for a mask with no handler; -1 is skipped as
        // well.
        if (handler == 0 || handler == -1) {
            continue;
        }
        CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
        if (!engine) {
            continue;
        }
        // The script gets three arguments: an empty string, this control, and the single event bit
        // as an integer.
        CCArray* args = CCArray::createWithCapacity(3);
        args->addObject(CCString::create(""));
        args->addObject(this);
        args->addObject(CCInteger::create(static_cast<int>(bit)));
        engine->executeEventWithArgs(handler, args);
    }
    release();
}

void CCControl::addTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                    CCControlEvent controlEvents)
{
    // Each bit gets its own invocation, so a two-bit mask adds two invocations that can later be
    // removed bit by bit.
    for (int i = 0; i < kControlEventTotalNumber; ++i) {
        if (controlEvents & (1u << i)) {
            addTargetWithActionForControlEvent(target, action, 1u << i);
        }
    }
}

void CCControl::removeTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                       CCControlEvent controlEvents)
{
    for (int i = 0; i < kControlEventTotalNumber; ++i) {
        if (controlEvents & (1u << i)) {
            removeTargetWithActionForControlEvent(target, action, 1u << i);
        }
    }
}

CCPoint CCControl::getTouchLocation(CCTouch* touch)
{
    return convertToNodeSpace(touch->getLocation());
}

bool CCControl::isTouchInside(CCTouch* touch)
{
    CCPoint location = touch->getLocation();
    // boundingBox is in the parent's space, so the touch is converted there. Without a parent, the
    // world location is compared directly.
    if (CCNode* parent = getParent()) {
        location = parent->convertToNodeSpace(location);
    }
    return boundingBox().containsPoint(location);
}

CCArray* CCControl::dispatchListforControlEvent(CCControlEvent controlEvent)
{
    if (!m_pDispatchTable) {
        // Only an uninitialised control has no table; it gets one here so
        // that nothing below has to ask.
        m_pDispatchTable = new CCDictionary();
    }
    // The key is the single event bit. Passing a mask with several bits would find or create a
    // separate list stored under that mask value.
    CCArray* list = static_cast<CCArray*>(m_pDispatchTable->objectForKey(static_cast<intptr_t>(controlEvent)));
    if (!list) {
        // A missing list is created with room for one invocation and stored under the event, so
        // later adds find it.
        list = CCArray::createWithCapacity(1);
        m_pDispatchTable->setObject(list, static_cast<intptr_t>(controlEvent));
    }
    return list;
}

void CCControl::addTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                                   CCControlEvent controlEvent)
{
    dispatchListforControlEvent(controlEvent)->addObject(CCInvocation::create(target, action, controlEvent));
}

void CCControl::removeTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                                      CCControlEvent controlEvent)
{
    CCArray* list = dispatchListforControlEvent(controlEvent);
    // When both are null, the whole list is cleared without comparing anything.
    if (!target && !action) {
        list->removeAllObjects();
        return;
    }
    // The index advances only when nothing was removed, because a removal shifts the next
    // invocation into slot i.
    for (unsigned int i = 0; i < list->count();) {
        CCInvocation* invocation = static_cast<CCInvocation*>(list->objectAtIndex(i));
        // A null target matches every target. For example, passing a target with a null action
        // removes all of that target's invocations for the event.
        const bool targetMatches = !target || invocation->getTarget() == target;
        const bool actionMatches = !action || invocation->getAction() == action;
        if (targetMatches && actionMatches) {
            list->removeObjectAtIndex(i);
        } else {
            ++i;
        }
    }
}

bool CCControl::hasVisibleParents()
{
    // Only ancestors are checked; the control's own visibility is left to the caller.
    for (CCNode* parent = getParent(); parent; parent = parent->getParent()) {
        if (!parent->isVisible()) {
            return false;
        }
    }
    return true;
}

void CCControl::addHandleOfControlEvent(int nFunID, CCControlEvent controlEvent)
{
    // An existing entry for the same mask is overwritten.
    m_mapHandleOfControlEvent[static_cast<int>(controlEvent)] = nFunID;
}

void CCControl::removeHandleOfControlEvent(CCControlEvent controlEvent)
{
    m_mapHandleOfControlEvent.erase(static_cast<int>(controlEvent));
}

int CCControl::getHandleOfControlEvent(CCControlEvent controlEvent)
{
    auto it = m_mapHandleOfControlEvent.find(static_cast<int>(controlEvent));
    // A mask with no stored handler gives 0, which sendActionsForControlEvents treats as no
    // handler.
    return it == m_mapHandleOfControlEvent.end() ? 0 : it->second;
}

} // namespace extension
} // namespace engine
