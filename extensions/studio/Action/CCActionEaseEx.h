#pragma once

// Further eases for UI animation frames: polynomial (quadratic, cubic,
// quartic, quintic), circular and a cubic Bezier curve. Each runs its inner
// interval action on the eased fraction f(t); reverse() gives an ease of
// the same class around the reversed inner action (a Bezier ease with its
// four parameters in reverse order), and a copy holds a copy of the inner
// action (a Bezier copy keeps the parameters). The "in-out" circle and
// cubic eases pass the fraction on unchanged.
//
// Cubes, fourth and fifth powers use the single-precision power function;
// squares are products.

#include "engine/actions/CCActionEase.h"

namespace engine {
namespace extension {

// The shared part of the eases below: creation, copy, reverse and update
// through the curve of T (a member `float curve(float t) const`).
template <class T>
class CCEaseCurveAction : public CCActionEase {
public:
    // Autoreleased; null when there is no inner action.
    static T* create(CCActionInterval* pAction)
    {
        T* ease = new T();
        if (!ease->initWithAction(pAction)) {
            ease->release();
            return nullptr;
        }
        ease->autorelease();
        return ease;
    }

    CCObject* copyWithZone(CCZone* pZone) override
    {
        T* copy = actionCopyTarget<T>(pZone);
        CCZone zone(copy);
        CCActionEase::copyWithZone(&zone);
        return copy;
    }

    void update(float time) override { m_pInner->update(static_cast<const T*>(this)->curve(time)); }

    CCActionInterval* reverse(void) override { return T::create(m_pInner->reverse()); }
};

class CCEaseQuadraticActionIn : public CCEaseCurveAction<CCEaseQuadraticActionIn> {
public:
    float curve(float t) const;
};

class CCEaseQuadraticActionOut : public CCEaseCurveAction<CCEaseQuadraticActionOut> {
public:
    float curve(float t) const;
};

class CCEaseQuadraticActionInOut : public CCEaseCurveAction<CCEaseQuadraticActionInOut> {
public:
    float curve(float t) const;
};

class CCEaseQuarticActionIn : public CCEaseCurveAction<CCEaseQuarticActionIn> {
public:
    float curve(float t) const;
};

class CCEaseQuarticActionInOut : public CCEaseCurveAction<CCEaseQuarticActionInOut> {
public:
    float curve(float t) const;
};

class CCEaseQuinticActionIn : public CCEaseCurveAction<CCEaseQuinticActionIn> {
public:
    float curve(float t) const;
};

class CCEaseQuinticActionOut : public CCEaseCurveAction<CCEaseQuinticActionOut> {
public:
    float curve(float t) const;
};

class CCEaseQuinticActionInOut : public CCEaseCurveAction<CCEaseQuinticActionInOut> {
public:
    float curve(float t) const;
};

class CCEaseCircleActionIn : public CCEaseCurveAction<CCEaseCircleActionIn> {
public:
    float curve(float t) const;
};

class CCEaseCircleActionOut : public CCEaseCurveAction<CCEaseCircleActionOut> {
public:
    float curve(float t) const;
};

class CCEaseCircleActionInOut : public CCEaseCurveAction<CCEaseCircleActionInOut> {
public:
    float curve(float t) const { return t; }
};

class CCEaseCubicActionIn : public CCEaseCurveAction<CCEaseCubicActionIn> {
public:
    float curve(float t) const;
};

class CCEaseCubicActionOut : public CCEaseCurveAction<CCEaseCubicActionOut> {
public:
    float curve(float t) const;
};

class CCEaseCubicActionInOut : public CCEaseCurveAction<CCEaseCubicActionInOut> {
public:
    float curve(float t) const { return t; }
};

// p0 (1 - t)^3 + 3 p1 t (1 - t)^2 + 3 p2 t^2 (1 - t) + p3 t^3: starts at p0
// and ends at p3; all four are 0 until set.
class CCEaseBezierAction : public CCEaseCurveAction<CCEaseBezierAction> {
public:
    void setBezierParamer(float p0, float p1, float p2, float p3);
    float curve(float t) const;

    CCObject* copyWithZone(CCZone* pZone) override;
    CCActionInterval* reverse(void) override;

private:
    float m_p0 = 0, m_p1 = 0, m_p2 = 0, m_p3 = 0;
};

} // namespace extension
} // namespace engine
