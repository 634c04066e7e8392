#pragma once

#include "engine/base/CCDataVisitor.h"
#include "engine/base/CCObject.h"

namespace engine {

// A boxed int for the engine's containers. Immutable; copies are not made
// (copy() yields null) and equality is identity.
class CCInteger : public CCObject {
public:
    CCInteger(int v) : m_nValue(v) {}
    int getValue() const { return m_nValue; }

    static CCInteger* create(int v)
    {
        CCInteger* pRet = new CCInteger(v);
        pRet->autorelease();
        return pRet;
    }

    void acceptVisitor(CCDataVisitor& visitor) override { visitor.visit(this); }

private:
    int m_nValue;
};

} // namespace engine
