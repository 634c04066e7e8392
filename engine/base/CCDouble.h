#pragma once

#include "engine/base/CCDataVisitor.h"
#include "engine/base/CCObject.h"

namespace engine {

// A boxed double for the engine's containers. Immutable; copies are not made
// (copy() yields null) and equality is identity.
class CCDouble : public CCObject {
public:
    CCDouble(double v) : m_dValue(v) {}
    double getValue() const { return m_dValue; }

    static CCDouble* create(double v)
    {
        CCDouble* pRet = new CCDouble(v);
        pRet->autorelease();
        return pRet;
    }

    void acceptVisitor(CCDataVisitor& visitor) override { visitor.visit(this); }

private:
    double m_dValue;
};

} // namespace engine
