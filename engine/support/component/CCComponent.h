#pragma once

// A named part attached to a node: told when it joins and leaves the node,
// and updated every frame while the node is scheduled.

#include <string>

#include "engine/base/CCObject.h"

namespace engine {

class CCNode;

class CCComponent : public CCObject {
protected:
    // Detached, unnamed and enabled.
    CCComponent();

public:
    ~CCComponent() override;

    // Answers true.
    virtual bool init();
    // Called once when the component joins a node, and once when it leaves.
    virtual void onEnter();
    virtual void onExit();
    // Reads the component's settings from a scene-file value; the base reads
    // nothing and answers true.
    virtual bool serialize(void* r);
    // The enabled flag is the component's own business: the container
    // updates disabled components as well.
    virtual bool isEnabled() const;
    virtual void setEnabled(bool b);

    // Called every frame while the owner is scheduled; the base does nothing.
    void update(float delta) override;

    const char* getName() const { return m_strName.c_str(); }
    // Copies the text; null gives the empty name.
    void setName(const char* pName);

    // The node the component is attached to (not retained), or null.
    CCNode* getOwner() const { return m_pOwner; }
    void setOwner(CCNode* pOwner) { m_pOwner = pOwner; }

protected:
    CCNode* m_pOwner;
    std::string m_strName;
    bool m_bEnabled;
};

} // namespace engine
