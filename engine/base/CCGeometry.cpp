/*
 * Implements the point, size and rectangle value types. Arithmetic always returns new values,
 * comparisons allow a small tolerance, and the rectangle queries are built on the min/mid/max edge
 * getters. Points and sizes convert into each other field by field: x to width and y to height.
 * getAngle uses ccpNormalize from the point extensions to reduce both vectors to unit length
 * before it measures the angle.
 */
#include "engine/base/CCGeometry.h"

#include <cfloat>
#include <cmath>

#include "engine/support/CCPointExtension.h"

namespace engine {

// CCPoint

CCPoint::CCPoint() : x(0), y(0) {}
CCPoint::CCPoint(float x_, float y_) : x(x_), y(y_) {}
CCPoint::CCPoint(const CCPoint& other) : x(other.x), y(other.y) {}
CCPoint::CCPoint(const CCSize& size) : x(size.width), y(size.height) {}

CCPoint& CCPoint::operator=(const CCPoint& other)
{
    x = other.x;
    y = other.y;
    return *this;
}

CCPoint& CCPoint::operator=(const CCSize& size)
{
    x = size.width;
    y = size.height;
    return *this;
}

CCPoint CCPoint::operator+(const CCPoint& right) const { return CCPoint(x + right.x, y + right.y); }
CCPoint CCPoint::operator-(const CCPoint& right) const { return CCPoint(x - right.x, y - right.y); }
CCPoint CCPoint::operator-() const { return CCPoint(-x, -y); }
CCPoint CCPoint::operator*(float a) const { return CCPoint(x * a, y * a); }
// A zero divisor is passed straight to the float division; no check is made.
CCPoint CCPoint::operator/(float a) const { return CCPoint(x / a, y / a); }

void CCPoint::setPoint(float x_, float y_)
{
    x = x_;
    y = y_;
}

bool CCPoint::equals(const CCPoint& target) const
{
    // FLT_EPSILON is an absolute tolerance of about 1.19e-7. For coordinates well above 1 this
    // acts as exact equality: near 1000, neighbouring floats are about 6e-5 apart.
    return std::fabs(x - target.x) < FLT_EPSILON && std::fabs(y - target.y) < FLT_EPSILON;
}

bool CCPoint::fuzzyEquals(const CCPoint& b, float var) const
{
    // Example: for this point (10, 10) and var 0.5, b = (10.5, 9.5) matches but (10.6, 10) does
    // not. A negative var matches nothing.
    return x - var <= b.x && b.x <= x + var && y - var <= b.y && b.y <= y + var;
}

float CCPoint::getAngle(const CCPoint& other) const
{
    const CCPoint a = ccpNormalize(*this);
    const CCPoint b = ccpNormalize(other);
    // atan2 takes the cross product and the dot product of the unit vectors, giving a signed angle
    // in (-pi, pi]. Example: from (1, 0) to (0, 1) the cross product is 1 and the dot product is
    // 0, so the angle is pi/2.
    const float angle = std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
    if (std::fabs(angle) < FLT_EPSILON) return 0.f;
    return angle;
}

CCPoint CCPoint::rotateByAngle(const CCPoint& pivot, float angle) const
{
    const float dx = x - pivot.x;
    const float dy = y - pivot.y;
    const float s = std::sin(angle);
    const float k = std::cos(angle);
    // The offset from the pivot goes through the 2D rotation matrix and is then moved back.
    // Example: (2, 1) about (1, 1) by pi/2 has offset (1, 0), which becomes (0, 1), giving (1, 2).
    return CCPoint(pivot.x + k * dx - s * dy, pivot.y + s * dx + k * dy);
}

// CCSize

CCSize::CCSize() : width(0), height(0) {}
CCSize::CCSize(float w, float h) : width(w), height(h) {}
CCSize::CCSize(const CCSize& other) : width(other.width), height(other.height) {}
CCSize::CCSize(const CCPoint& point) : width(point.x), height(point.y) {}

CCSize& CCSize::operator=(const CCSize& other)
{
    width = other.width;
    height = other.height;
    return *this;
}

CCSize& CCSize::operator=(const CCPoint& point)
{
    width = point.x;
    height = point.y;
    return *this;
}

CCSize CCSize::operator+(const CCSize& right) const { return CCSize(width + right.width, height + right.height); }
CCSize CCSize::operator-(const CCSize& right) const { return CCSize(width - right.width, height - right.height); }
CCSize CCSize::operator*(float a) const { return CCSize(width * a, height * a); }
CCSize CCSize::operator/(float a) const { return CCSize(width / a, height / a); }

void CCSize::setSize(float w, float h)
{
    width = w;
    height = h;
}

bool CCSize::equals(const CCSize& target) const
{
    // The same absolute FLT_EPSILON tolerance as CCPoint::equals, applied to both extents.
    return std::fabs(width - target.width) < FLT_EPSILON && std::fabs(height - target.height) < FLT_EPSILON;
}

// CCRect

CCRect::CCRect() {}
CCRect::CCRect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
CCRect::CCRect(const CCRect& other) : origin(other.origin), size(other.size) {}

CCRect& CCRect::operator=(const CCRect& other)
{
    origin = other.origin;
    size = other.size;
    return *this;
}

void CCRect::setRect(float x, float y, float width, float height)
{
    origin.setPoint(x, y);
    size.setSize(width, height);
}

bool CCRect::equals(const CCRect& rect) const { return origin.equals(rect.origin) && size.equals(rect.size); }

float CCRect::getMinX() const { return origin.x; }
// 0.5 is a double literal, so the sum is done in double and then narrowed back to float.
float CCRect::getMidX() const { return static_cast<float>(origin.x + size.width * 0.5); }
float CCRect::getMaxX() const { return origin.x + size.width; }
float CCRect::getMinY() const { return origin.y; }
float CCRect::getMidY() const { return static_cast<float>(origin.y + size.height * 0.5); }
float CCRect::getMaxY() const { return origin.y + size.height; }

bool CCRect::containsPoint(const CCPoint& p) const
{
    // Both ranges are closed. Example: rect (0, 0, 10, 10) contains (10, 10) but not (10.01, 5).
    return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
}

bool CCRect::intersectsRect(const CCRect& r) const
{
    // The rects miss only when one lies wholly to one side of the other. The strict < makes shared
    // edges count as overlap. Example: (0, 0, 10, 10) and (10, 0, 5, 5): MaxX 10 is not < MinX 10,
    // so they intersect.
    return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
             r.getMaxY() < getMinY());
}

} // namespace engine
