#pragma once

#include "engine/base/CCDataVisitor.h"
#include "engine/base/CCObject.h"

namespace engine {

// A boxed float for the engine's containers. Immutable; copies are not made
// (copy() yields null) and equality is identity.
class CCFloat : public CCObject {
public:
    CCFloat(float v) : m_fValue(v) {}
    float getValue() const { return m_fValue; }

    static CCFloat* create(float v)
    {
        CCFloat* pRet = new CCFloat(v);
        pRet->autorelease();
        return pRet;
    }

    void acceptVisitor(CCDataVisitor& visitor) override { visitor.visit(this); }

private:
    float m_fValue;
};

} // namespace engine
