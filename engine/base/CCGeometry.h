#pragma once

// The engine's value types for positions, extents and rectangles, in points
// as single-precision floats. Negative extents are kept as given.

namespace engine {

class CCSize;

class CCPoint {
public:
    float x;
    float y;

    CCPoint();
    CCPoint(float x, float y);
    CCPoint(const CCPoint& other);
    CCPoint(const CCSize& size); // (width, height)
    CCPoint& operator=(const CCPoint& other);
    CCPoint& operator=(const CCSize& size);

    CCPoint operator+(const CCPoint& right) const;
    CCPoint operator-(const CCPoint& right) const;
    CCPoint operator-() const;
    CCPoint operator*(float a) const;
    CCPoint operator/(float a) const;

    void setPoint(float x, float y);
    // Both coordinates differ by less than FLT_EPSILON.
    bool equals(const CCPoint& target) const;
    // Both coordinates lie within variance of this point's, ends included.
    bool fuzzyEquals(const CCPoint& target, float variance) const;
    // Signed angle in radians from this vector to other (a zero vector
    // counts as (1, 0)); angles below FLT_EPSILON in magnitude give 0.
    float getAngle(const CCPoint& other) const;
    // This point rotated about pivot by angle radians.
    CCPoint rotateByAngle(const CCPoint& pivot, float angle) const;
};

class CCSize {
public:
    float width;
    float height;

    CCSize();
    CCSize(float width, float height);
    CCSize(const CCSize& other);
    CCSize(const CCPoint& point); // (x, y)
    CCSize& operator=(const CCSize& other);
    CCSize& operator=(const CCPoint& point);

    CCSize operator+(const CCSize& right) const;
    CCSize operator-(const CCSize& right) const;
    CCSize operator*(float a) const;
    CCSize operator/(float a) const;

    void setSize(float width, float height);
    bool equals(const CCSize& target) const;
};

class CCRect {
public:
    CCPoint origin;
    CCSize size;

    CCRect();
    CCRect(float x, float y, float width, float height);
    CCRect(const CCRect& other);
    CCRect& operator=(const CCRect& other);

    void setRect(float x, float y, float width, float height);
    bool equals(const CCRect& rect) const;

    float getMinX() const;
    float getMidX() const;
    float getMaxX() const;
    float getMinY() const;
    float getMidY() const;
    float getMaxY() const;

    // Borders count as inside; a rect with a negative extent holds nothing.
    bool containsPoint(const CCPoint& point) const;
    // Touching edges count as intersecting.
    bool intersectsRect(const CCRect& rect) const;
};

} // namespace engine
