#pragma once

// Named notifications broadcast to observers. Scripts register a handler
// under a notification name for a target object; posting that name runs the
// handler of every matching observer through the installed script engine,
// with the name as the handler's only argument.
//
// Main thread only. Observers may be registered and unregistered from inside
// a handler: a post walks a snapshot of the observers taken when it began.

#include <string>

#include "engine/base/CCObject.h"

namespace engine {

class CCArray;

class CCNotificationObserver : public CCObject {
public:
    // target and object are not retained; object filters senders (null: any).
    CCNotificationObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* object);
    ~CCNotificationObserver() override;

    // Calls the target's selector with object, or with the observer's own
    // object when object is null. Nothing without a target or a selector.
    void performSelector(CCObject* object);

    virtual CCObject* getTarget();
    virtual SEL_CallFuncO getSelector();
    virtual const char* getName();
    virtual CCObject* getObject();
    virtual int getHandler();
    virtual void setHandler(int handler);

private:
    CCObject* m_target;
    SEL_CallFuncO m_selector;
    CCObject* m_object;
    std::string m_name;
    int m_nHandler;
};

class CCNotificationCenter : public CCObject {
public:
    CCNotificationCenter();
    ~CCNotificationCenter() override;

    // The shared centre, created on first use.
    static CCNotificationCenter* sharedNotificationCenter();
    // Releases the shared centre; the next sharedNotificationCenter() builds
    // a new, empty one.
    static void purgeNotificationCenter();

    // Adds an observer of name for target that runs the script handler. A
    // (target, name) pair observes at most once: registering it again
    // changes nothing, not even the handler.
    void registerScriptObserver(CCObject* target, int handler, const char* name);
    // Removes the observer of name for target, if any.
    void unregisterScriptObserver(CCObject* target, const char* name);
    // Removes every observer of target; returns how many there were.
    int removeAllObservers(CCObject* target);

    // True when target observes name.
    bool observerExisted(CCObject* target, const char* name);

    void postNotification(const char* name);
    // Notifies, in registration order, every observer of name whose object
    // filter is null or equal to object (every one when object is null).
    void postNotification(const char* name, CCObject* object);

    // The centre's own script handler (0: none).
    int getScriptHandler() const { return m_scriptHandler; }
    // The handler of the first observer of name, in registration order; -1
    // for a null or empty name or when nobody observes it.
    int getObserverHandlerByName(const char* name);

private:
    CCNotificationCenter(const CCNotificationCenter&) = delete;
    CCNotificationCenter& operator=(const CCNotificationCenter&) = delete;

    CCArray* m_observers;
    int m_scriptHandler;
};

} // namespace engine
