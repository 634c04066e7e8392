#pragma once

// Helpers shared by the controls: colour-space conversion between RGB and
// HSV, the union of two rectangles, and placing a sprite from the sprite
// frame cache on a node.

#include "engine/base/CCGeometry.h"

namespace engine {

class CCNode;
class CCSprite;

namespace extension {

// Red, green, blue and alpha, each 0 to 1.
struct RGBA {
    double r;
    double g;
    double b;
    double a;
};

// Hue in degrees (0 up to 360; -1 for black, which has none), saturation and
// value 0 to 1.
struct HSV {
    double h;
    double s;
    double v;
};

class CCControlUtils {
public:
    // A sprite of the cached frame of that name, placed at pos with the
    // anchor and added to target; null (logged, target unchanged) when the
    // cache has no such frame.
    static CCSprite* addSpriteToTargetWithPosAndAnchor(const char* spriteName, CCNode* target, CCPoint pos,
                                                       CCPoint anchor);
    // Black gives hue -1; any other grey (no colour difference) hue 0 with
    // saturation 0.
    static HSV HSVfromRGB(RGBA value);
    // Saturation 0 (or less) gives the grey of the value whatever the hue; a
    // hue that is not a number counts as 0. Alpha is 1.
    static RGBA RGBfromHSV(HSV value);
    // The smallest rectangle holding both (an empty one at the origin takes
    // part like any other).
    static CCRect CCRectUnion(const CCRect& src1, const CCRect& src2);
    // A colour component 0 to 1 as a byte: scaled by 255 and truncated, with
    // anything out of range (or not a number) clamped.
    static unsigned char componentToByte(double value);
};

} // namespace extension
} // namespace engine
