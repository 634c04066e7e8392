#pragma once

// The components of one node, stored under their names. The first component
// added asks the node for its per-frame update (and so does the first one
// added after removeAll); the node's update then visits the container, which
// updates every component in the order they were added.

#include "engine/base/CCObject.h"

namespace engine {

class CCComponent;
class CCDictionary;
class CCNode;

// How a container reaches its owner node's per-frame update (the node's
// scheduleUpdate and unscheduleUpdate). The node tree installs these; until
// it does, containers schedule nothing.
struct CCComponentOwnerHooks {
    void (*scheduleUpdate)(CCNode* pOwner);
    void (*unscheduleUpdate)(CCNode* pOwner);
};

class CCComponentContainer {
public:
    // No components yet; pNode is not retained.
    explicit CCComponentContainer(CCNode* pNode);
    // Releases the components without calling their onExit (the node calls
    // removeAll first).
    virtual ~CCComponentContainer();

    // The component stored under pName, or null (also for a null name).
    virtual CCComponent* get(const char* pName) const;
    // Attaches pCom under its name and calls its onEnter; false (nothing
    // changed) when the name is taken or pCom is null.
    virtual bool add(CCComponent* pCom);
    // Detaches the component stored under pName (onExit, no owner) and
    // answers true; false when there is none.
    virtual bool remove(const char* pName);
    // Detaches every component, then stops the owner's per-frame update.
    virtual void removeAll();
    // Updates every component, in the order they were added.
    virtual void visit(float fDelta);

    bool isEmpty() const;

    // Installs the owner-update hooks for every container.
    static void setOwnerHooks(const CCComponentOwnerHooks& hooks);

private:
    CCComponentContainer(const CCComponentContainer&) = delete;
    CCComponentContainer& operator=(const CCComponentContainer&) = delete;

    // True while pCom is one of the stored components.
    bool holds(const CCComponent* pCom) const;

    CCDictionary* m_pComponents;
    CCNode* m_pOwner;
    // True from the add that scheduled the owner's update until removeAll
    // unschedules it.
    bool m_bOwnerScheduled;
};

} // namespace engine
