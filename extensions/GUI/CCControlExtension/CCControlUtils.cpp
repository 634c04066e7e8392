/*
 * Small helpers for the control widgets: fetching a sprite from the sprite frame cache and placing
 * it, converting between RGBA and HSV, uniting two rectangles, and turning a colour component into
 * a byte. Hue is in degrees in [0, 360), saturation is a fraction of the value, and
 * componentToByte expects components in 0..1.
 */
#include "extensions/GUI/CCControlExtension/CCControlUtils.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"

namespace engine {
namespace extension {

CCSprite* CCControlUtils::addSpriteToTargetWithPosAndAnchor(const char* spriteName, CCNode* target, CCPoint pos,
                                                            CCPoint anchor)
{
    // A null name and an unknown frame both end in the log line and a null return. A null target
    // leaves the sprite unattached but still returns it.
    CCSpriteFrame* frame =
        spriteName ? CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(spriteName) : nullptr;
    CCSprite* sprite = frame ? CCSprite::createWithSpriteFrame(frame) : nullptr;
    if (!sprite) {
        CCLog("Controls: no sprite frame \"%s\" in the sprite frame cache (is its sheet loaded?)",
              spriteName ? spriteName : "(null)");
        return nullptr;
    }
    sprite->setPosition(pos);
    sprite->setAnchorPoint(anchor);
    if (target) {
        target->addChild(sprite);
    }
    return sprite;
}

HSV CCControlUtils::HSVfromRGB(RGBA value)
{
    HSV out;
    const double max = std::max(value.r, std::max(value.g, value.b));
    const double min = std::min(value.r, std::min(value.g, value.b));
    out.v = max;
    const double delta = max - min;
    // Black, or a NaN maximum (which fails the comparison), gives saturation 0 and hue -1.
    if (!(max > 0.0)) {
        out.s = 0.0;
        out.h = -1.0;
        return out;
    }
    out.s = delta / max;
    if (!(delta > 0.0)) {
        // A grey has no hue; 0 keeps it a number for whoever converts it.
        out.h = 0.0;
        return out;
    }
    // The hue sector follows the largest channel, with the sectors 120 degrees apart after
    // scaling. For r 1, g 0.5, b 0, delta is 1 and hue is 0.5, which times 60 gives 30 degrees.
    if (value.r >= max) {
        out.h = (value.g - value.b) / delta;
    } else if (value.g >= max) {
        out.h = 2.0 + (value.b - value.r) / delta;
    } else {
        out.h = 4.0 + (value.r - value.g) / delta;
    }
    out.h *= 60.0;
    // A red maximum with b above g gives a negative hue: r 1, g 0, b 0.5 gives -30, which shifts
    // to 330.
    if (out.h < 0.0) {
        out.h += 360.0;
    }
    return out;
}

RGBA CCControlUtils::RGBfromHSV(HSV value)
{
    RGBA out;
    out.a = 1.0;
    if (value.s <= 0.0) {
        // Without saturation the colour is the grey of its value, whatever
        // the hue says.
        out.r = out.g = out.b = value.v;
        return out;
    }
    // NaN and infinite hues become 0, and a hue of 360 or more also becomes 0.
    double hh = std::isfinite(value.h) ? value.h : 0.0;
    if (hh >= 360.0) {
        hh = 0.0;
    }
    hh /= 60.0;
    // i is the 60-degree sector and ff the fraction into it. Hue 30, s 1, v 1 gives i 0, ff 0.5, p
    // 0 and t 0.5, so case 0 yields r 1, g 0.5, b 0.
    const long i = static_cast<long>(hh);
    const double ff = hh - static_cast<double>(i);
    const double p = value.v * (1.0 - value.s);
    const double q = value.v * (1.0 - value.s * ff);
    const double t = value.v * (1.0 - value.s * (1.0 - ff));
    switch (i) {
    case 0:
        out.r = value.v, out.g = t, out.b = p;
        break;
    case 1:
        out.r = q, out.g = value.v, out.b = p;
        break;
    case 2:
        out.r = p, out.g = value.v, out.b = t;
        break;
    case 3:
        out.r = p, out.g = q, out.b = value.v;
        break;
    case 4:
        out.r = t, out.g = p, out.b = value.v;
        break;
    // Sector 5 lands here.
    default:
        out.r = value.v, out.g = p, out.b = q;
        break;
    }
    return out;
}

CCRect CCControlUtils::CCRectUnion(const CCRect& src1, const CCRect& src2)
{
    // For example, (0,0,10,10) and (5,5,10,10) give (0,0,15,15).
    const float x1 = std::min(src1.getMinX(), src2.getMinX());
    const float y1 = std::min(src1.getMinY(), src2.getMinY());
    const float x2 = std::max(src1.getMaxX(), src2.getMaxX());
    const float y2 = std::max(src1.getMaxY(), src2.getMaxY());
    return CCRect(x1, y1, x2 - x1, y2 - y1);
}

unsigned char CCControlUtils::componentToByte(double value)
{
    const double scaled = value * 255.0;
    // Negative, zero and NaN inputs give 0, and values of 1 or more give 255. The rest truncate,
    // so 0.5 gives 127.
    if (!(scaled > 0.0)) {
        return 0;
    }
    if (scaled >= 255.0) {
        return 255;
    }
    return static_cast<unsigned char>(scaled);
}

} // namespace extension
} // namespace engine
