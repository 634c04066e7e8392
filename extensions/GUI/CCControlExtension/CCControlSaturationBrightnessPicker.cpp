/*
 * A saturation and brightness picking disc. Its sprites are placed into a target node given at
 * initialisation, not into the control itself. Touches on the disc move the marker sprite and read
 * saturation and brightness from where the touch falls inside a square box offset from the disc's
 * lower-left corner; each accepted touch sends ValueChanged. updateWithHSV and
 * updateDraggerWithHSV work the other way: they tint the disc for a hue and place the marker for a
 * saturation and brightness, without sending an event.
 */
#include "extensions/GUI/CCControlExtension/CCControlSaturationBrightnessPicker.h"

#include <cmath>

#include "engine/sprite_nodes/CCSprite.h"
#include "engine/touch_dispatcher/CCTouch.h"

namespace engine {
namespace extension {

namespace {

// The picking box starts this far from the disc's lower-left corner.
const int kBoxPosition = 35;

} // namespace

CCControlSaturationBrightnessPicker::CCControlSaturationBrightnessPicker()
    : m_saturation(0)
    , m_brightness(0)
    , m_background(nullptr)
    , m_overlay(nullptr)
    , m_shadow(nullptr)
    , m_slider(nullptr)
    , m_startPos(0, 0)
    , boxPos(0)
    , boxSize(0)
{
}

CCControlSaturationBrightnessPicker::~CCControlSaturationBrightnessPicker()
{
    // The sprites live in the target and were never retained, so the pointers are only cleared.
    removeAllChildrenWithCleanup(true);
    m_background = nullptr;
    m_overlay = nullptr;
    m_shadow = nullptr;
    m_slider = nullptr;
}

bool CCControlSaturationBrightnessPicker::initWithTargetAndPos(CCNode* target, CCPoint pos)
{
    if (!CCControl::init()) {
        return false;
    }
    const char* names[4] = {"colourPickerBackground.png", "colourPickerOverlay.png", "colourPickerShadow.png",
                            "colourPicker.png"};
    CCSprite* sprites[4] = {nullptr, nullptr, nullptr, nullptr};
    // The first three sprites are anchored at their lower-left corner on pos and the marker at its
    // centre. If one fails, the sprites already added are removed again, so the target is left as
    // it was.
    for (int i = 0; i < 4; ++i) {
        const CCPoint anchor = i < 3 ? CCPoint(0, 0) : CCPoint(0.5f, 0.5f);
        sprites[i] = CCControlUtils::addSpriteToTargetWithPosAndAnchor(names[i], target, pos, anchor);
        if (!sprites[i]) {
            for (int k = 0; k < i; ++k) {
                sprites[k]->removeFromParentAndCleanup(true);
            }
            return false;
        }
    }
    setTouchEnabled(true);
    m_background = sprites[0];
    m_overlay = sprites[1];
    m_shadow = sprites[2];
    m_slider = sprites[3];
    m_startPos = pos;
    // Example: a background 150 wide gives a box 75 wide, starting 35 from pos on each axis.
    boxPos = kBoxPosition;
    // At least one point, so that the values never divide by zero.
    boxSize = static_cast<int>(m_background->getContentSize().width / 2);
    if (boxSize < 1) {
        boxSize = 1;
    }
    return true;
}

void CCControlSaturationBrightnessPicker::setEnabled(bool enabled)
{
    CCControl::setEnabled(enabled);
    if (m_slider) {
        m_slider->setOpacity(enabled ? 255 : 128);
    }
}

void CCControlSaturationBrightnessPicker::updateWithHSV(HSV hsv)
{
    HSV hsvTemp;
    hsvTemp.h = hsv.h;
    // Only the hue is kept and saturation and value are forced to 1, so the tint is the pure hue
    // whatever the current saturation and brightness.
    hsvTemp.s = 1;
    hsvTemp.v = 1;
    const RGBA rgb = CCControlUtils::RGBfromHSV(hsvTemp);
    if (m_background) {
        m_background->setColor(ccc3(CCControlUtils::componentToByte(rgb.r), CCControlUtils::componentToByte(rgb.g),
                                    CCControlUtils::componentToByte(rgb.b)));
    }
}

void CCControlSaturationBrightnessPicker::updateDraggerWithHSV(HSV hsv)
{
    // Saturation 1 maps to the box's left and brightness 1 to its top. Example: with boxSize 75, s
    // 0.2 and v 0.5 give left + 60 and bottom + 37.5. updateSliderPosition then reads the values
    // back from that place.
    const CCPoint pos(static_cast<float>(m_startPos.x + boxPos + boxSize * (1 - hsv.s)),
                      static_cast<float>(m_startPos.y + boxPos + boxSize * hsv.v));
    updateSliderPosition(pos);
}

void CCControlSaturationBrightnessPicker::updateSliderPosition(CCPoint location)
{
    if (!m_background || !m_slider) {
        return;
    }
    const CCRect box = m_background->boundingBox();
    const float centreX = m_startPos.x + box.size.width * 0.5f;
    const float centreY = m_startPos.y + box.size.height * 0.5f;
    const float dx = location.x - centreX;
    const float dy = location.y - centreY;
    const float dist = std::sqrt(dx * dx + dy * dy);
    const float radius = box.size.width * 0.5f;
    // A place beyond the radius (half the background's width) is pulled along the same direction
    // onto the rim, so the marker never leaves the disc.
    if (dist > radius) {
        const float angle = std::atan2(dy, dx);
        location.x = std::cos(angle) * radius + centreX;
        location.y = std::sin(angle) * radius + centreY;
    }
    m_slider->setPosition(location);

    // The values come from a copy of the place clamped into the box, not from the marker's place.
    // A marker outside the box still gives values at the box's edge.
    const float left = m_startPos.x + boxPos;
    const float bottom = m_startPos.y + boxPos;
    if (location.x < left) {
        location.x = left;
    } else if (location.x > left + boxSize - 1) {
        location.x = left + boxSize - 1;
    }
    if (location.y < bottom) {
        location.y = bottom;
    } else if (location.y > bottom + boxSize) {
        location.y = bottom + boxSize;
    }
    // Example: with boxSize 75, a place 15 right of left and 60 above bottom gives saturation 0.8
    // and brightness 0.8. x stops one point short of the right edge, so the lowest saturation a
    // touch gives is 1/boxSize.
    m_saturation = 1.0f - std::fabs((left - location.x) / static_cast<float>(boxSize));
    m_brightness = std::fabs((bottom - location.y) / static_cast<float>(boxSize));
}

bool CCControlSaturationBrightnessPicker::checkSliderPosition(CCPoint location)
{
    if (!m_background) {
        return false;
    }
    const CCRect box = m_background->boundingBox();
    const float dx = location.x - (m_startPos.x + box.size.width * 0.5f);
    const float dy = location.y - (m_startPos.y + box.size.height * 0.5f);
    // Same centre and radius as updateSliderPosition; a place exactly on the rim counts.
    if (std::sqrt(dx * dx + dy * dy) <= box.size.width * 0.5f) {
        updateSliderPosition(location);
        sendActionsForControlEvents(CCControlEventValueChanged);
        return true;
    }
    return false;
}

bool CCControlSaturationBrightnessPicker::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (!isEnabled() || !isVisible()) {
        return false;
    }
    return checkSliderPosition(getTouchLocation(touch));
}

void CCControlSaturationBrightnessPicker::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    (void)event;
    // A move off the disc is ignored, and the marker and values stay where they were.
    checkSliderPosition(getTouchLocation(touch));
}

} // namespace extension
} // namespace engine
