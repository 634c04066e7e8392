#pragma once

#include "engine/base/CCDataVisitor.h"
#include "engine/base/CCObject.h"

namespace engine {

// A boxed bool for the engine's containers. Immutable; copies are not made
// (copy() yields null) and equality is identity.
class CCBool : public CCObject {
public:
    CCBool(bool v) : m_bValue(v) {}
    bool getValue() const { return m_bValue; }

    static CCBool* create(bool v)
    {
        CCBool* pRet = new CCBool(v);
        pRet->autorelease();
        return pRet;
    }

    void acceptVisitor(CCDataVisitor& visitor) override { visitor.visit(this); }

private:
    bool m_bValue;
};

} // namespace engine
