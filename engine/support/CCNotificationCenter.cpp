/*
 * Keeps one shared list of observers, each tying a target and a name to either a member-function
 * selector or a script handler number. Observers are added here by registerScriptObserver, which
 * turns away null names, zero handlers and repeated (target, name) pairs. They are removed by pair
 * or by target. postNotification copies the list, filters it by name and by each observer's object
 * filter, then runs each match through the script engine or through performSelector. The shared
 * centre is created on first request and dropped by purgeNotificationCenter.
 */
#include "engine/support/CCNotificationCenter.h"

#include <cstring>

#include "engine/base/CCArray.h"
#include "engine/platform/CCCommon.h"
#include "engine/script_support/CCScriptSupport.h"

namespace engine {

namespace {
// Null until the first sharedNotificationCenter call, and again after purgeNotificationCenter.
CCNotificationCenter* s_sharedNotifCenter = nullptr;
} // namespace

// ---------------------------------------------------------------------------
// CCNotificationObserver

CCNotificationObserver::CCNotificationObserver(CCObject* target, SEL_CallFuncO selector, const char* name,
                                               CCObject* object)
    : m_target(target)
    , m_selector(selector)
    , m_object(object)
    , m_name(name ? name : "")
    , m_nHandler(0)
{
}

CCNotificationObserver::~CCNotificationObserver() {}

void CCNotificationObserver::performSelector(CCObject* object)
{
    // Script observers are built with a null selector, so they return here; postNotification sends
    // them to the script engine instead.
    if (!m_target || !m_selector) {
        return;
    }
    (m_target->*m_selector)(object ? object : m_object);
}

CCObject* CCNotificationObserver::getTarget()
{
    return m_target;
}

SEL_CallFuncO CCNotificationObserver::getSelector()
{
    return m_selector;
}

const char* CCNotificationObserver::getName()
{
    // The pointer lives as long as this observer, because m_name is only set in the constructor.
    return m_name.c_str();
}

CCObject* CCNotificationObserver::getObject()
{
    return m_object;
}

int CCNotificationObserver::getHandler()
{
    return m_nHandler;
}

void CCNotificationObserver::setHandler(int handler)
{
    m_nHandler = handler;
}

// ---------------------------------------------------------------------------
// CCNotificationCenter

CCNotificationCenter::CCNotificationCenter()
    : m_observers(CCArray::createWithCapacity(3))
    , m_scriptHandler(0)
{
    // Keeps the array owned by the centre for its whole life; the destructor's release balances
    // it.
    m_observers->retain();
}

CCNotificationCenter::~CCNotificationCenter()
{
    m_observers->release();
}

CCNotificationCenter* CCNotificationCenter::sharedNotificationCenter()
{
    if (!s_sharedNotifCenter) {
        // Created without locking, so this relies on main-thread use.
        s_sharedNotifCenter = new CCNotificationCenter();
    }
    return s_sharedNotifCenter;
}

void CCNotificationCenter::purgeNotificationCenter()
{
    // The static is cleared before the release, so nothing reaches a centre that is being
    // destroyed through sharedNotificationCenter.
    CCNotificationCenter* centre = s_sharedNotifCenter;
    s_sharedNotifCenter = nullptr;
    CC_SAFE_RELEASE(centre);
}

bool CCNotificationCenter::observerExisted(CCObject* target, const char* name)
{
    // A null name returns at once, without scanning the list.
    if (!name) {
        return false;
    }
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj)
    {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        // A match needs both an equal name and the very same target pointer; a null target matches
        // only observers registered with a null target.
        if (std::strcmp(observer->getName(), name) == 0 && observer->getTarget() == target) {
            return true;
        }
    }
    return false;
}

void CCNotificationCenter::registerScriptObserver(CCObject* target, int handler, const char* name)
{
    if (!name) {
        CCLog("CCNotificationCenter::registerScriptObserver: notification name is null; not registered");
        return;
    }
    if (handler == 0) {
        CCLog("CCNotificationCenter::registerScriptObserver: no script handler for \"%s\"; not registered", name);
        return;
    }
    // Checked before allocating, so a repeated pair creates no object and leaves the existing
    // handler as it is.
    if (observerExisted(target, name)) {
        return;
    }
    CCNotificationObserver* observer = new CCNotificationObserver(target, nullptr, name, nullptr);
    observer->autorelease();
    observer->setHandler(handler);
    // The array's retain keeps the autoreleased observer alive; from here m_observers is its
    // owner.
    m_observers->addObject(observer);
}

void CCNotificationCenter::unregisterScriptObserver(CCObject* target, const char* name)
{
    if (!name) {
        return;
    }
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj)
    {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (std::strcmp(observer->getName(), name) == 0 && observer->getTarget() == target) {
            // Returns straight after removing, so the loop never goes on over the changed array;
            // one removal is enough because registration keeps each pair unique.
            m_observers->removeObject(observer);
            return;
        }
    }
}

int CCNotificationCenter::removeAllObservers(CCObject* target)
{
    // Matches are gathered first and removed after the walk, so the array is not changed while it
    // is being iterated.
    CCArray* toRemove = CCArray::create();
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj)
    {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (observer->getTarget() == target) {
            toRemove->addObject(observer);
        }
    }
    m_observers->removeObjectsInArray(toRemove);
    // For example, with four observers of which two have this target, both are removed and 2 is
    // returned.
    return static_cast<int>(toRemove->count());
}

void CCNotificationCenter::postNotification(const char* name)
{
    postNotification(name, nullptr);
}

void CCNotificationCenter::postNotification(const char* name, CCObject* object)
{
    if (!name) {
        CCLog("CCNotificationCenter::postNotification: notification name is null; nothing posted");
        return;
    }
    // Handlers may change the observer list: walk a snapshot. Observers
    // removed meanwhile stay alive (and are notified) until it is released.
    CCArray* observers = CCArray::createWithCapacity(m_observers->count());
    observers->addObjectsFromArray(m_observers);

    CCObject* obj = nullptr;
    CCARRAY_FOREACH(observers, obj)
    {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (std::strcmp(name, observer->getName()) != 0) {
            continue;
        }
        // An observer is skipped only when both filters are set and differ: filter X with posted Y
        // is skipped, while filter X with a null post, or a null filter with Y, is delivered.
        if (observer->getObject() != object && observer->getObject() != nullptr && object != nullptr) {
            continue;
        }
        if (observer->getHandler() != 0) {
            CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine();
            if (!engine) {
                CCLog("CCNotificationCenter::postNotification: no script engine to run the observers of \"%s\"",
                      name);
                // Returning here ends the whole post, so later matching observers, selector ones
                // included, are not notified.
                return;
            }
            // Each observer runs its own handler.
            engine->executeNotificationEvent(this, name, observer->getHandler());
        } else {
            // The selector receives the posted object, or the observer's own object when the post
            // passed null.
            observer->performSelector(object);
        }
    }
}

int CCNotificationCenter::getObserverHandlerByName(const char* name)
{
    // The empty name is rejected too, although an observer built with a null name stores its name
    // as empty.
    if (!name || name[0] == '\0') {
        return -1;
    }
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj)
    {
        CCNotificationObserver* observer = static_cast<CCNotificationObserver*>(obj);
        if (std::strcmp(observer->getName(), name) == 0) {
            // Only the first match in registration order counts; this is 0 for an observer whose
            // handler was never set.
            return observer->getHandler();
        }
    }
    return -1;
}

} // namespace engine
