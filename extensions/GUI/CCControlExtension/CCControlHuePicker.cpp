/*
 * Implements a hue ring control made of a ring sprite and a marker sprite, both added to a target
 * node given at init. The hue is kept both in degrees and as a fraction of 360. A touch inside the
 * ring's band sets the hue from the touch's angle, moves the marker and sends ValueChanged. setHue
 * from outside moves the marker without sending anything. Nothing moves until initWithTargetAndPos
 * has succeeded. Both sprites are retained through the setters and released in the destructor.
 */
#include "extensions/GUI/CCControlExtension/CCControlHuePicker.h"

#include <cmath>

#include "engine/sprite_nodes/CCSprite.h"
#include "engine/support/CCAngles.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "extensions/GUI/CCControlExtension/CCControlUtils.h"

namespace engine {
namespace extension {

namespace {

// The band of the ring that takes touches, around a point of the picker's
// space; the numbers fit the ring of the colour picker's sheet.
const double kRingCentreX = -10.0;
// Only distances strictly between these two radii count as hits.
const double kRingInnerRadius = 59.0;
const double kRingOuterRadius = 80.0;
// How far inside the ring's edge the marker runs.
const float kMarkerInset = 15.0f;

} // namespace

CCControlHuePicker::CCControlHuePicker()
    : m_hue(0), m_huePercentage(0), m_background(nullptr), m_slider(nullptr), m_startPos(0, 0)
{
}

CCControlHuePicker::~CCControlHuePicker()
{
    removeAllChildrenWithCleanup(true);
    CC_SAFE_RELEASE(m_background);
    CC_SAFE_RELEASE(m_slider);
}

bool CCControlHuePicker::initWithTargetAndPos(CCNode* target, CCPoint pos)
{
    if (!CCControl::init()) {
        return false;
    }
    CCSprite* background =
        CCControlUtils::addSpriteToTargetWithPosAndAnchor("huePickerBackground.png", target, pos, CCPoint(0, 0));
    if (!background) {
        return false;
    }
    CCSprite* slider =
        CCControlUtils::addSpriteToTargetWithPosAndAnchor("colourPicker.png", target, pos, CCPoint(0.5f, 0.5f));
    if (!slider) {
        // The ring is removed so a failed init leaves nothing in the target.
        background->removeFromParentAndCleanup(true);
        return false;
    }
    setTouchEnabled(true);
    setBackground(background);
    setSlider(slider);
    // Starts at the middle of the ring's left edge, the side where hue 0 lies, but without the
    // inset that setHuePercentage applies.
    slider->setPosition(CCPoint(pos.x, pos.y + background->boundingBox().size.height * 0.5f));
    m_startPos = pos;
    m_hue = 0.0f;
    m_huePercentage = 0.0f;
    return true;
}

void CCControlHuePicker::setBackground(CCSprite* sprite)
{
    if (m_background != sprite) {
        CC_SAFE_RETAIN(sprite);
        CC_SAFE_RELEASE(m_background);
        m_background = sprite;
    }
}

void CCControlHuePicker::setSlider(CCSprite* sprite)
{
    if (m_slider != sprite) {
        CC_SAFE_RETAIN(sprite);
        CC_SAFE_RELEASE(m_slider);
        m_slider = sprite;
    }
}

void CCControlHuePicker::setHue(float hueValue)
{
    m_hue = hueValue;
    // Goes through the fraction so both fields stay consistent; for example, 90 becomes 0.25,
    // which gives m_hue 90 again.
    setHuePercentage(m_hue / 360.0f);
}

void CCControlHuePicker::setHuePercentage(float hueValueInPercent)
{
    m_huePercentage = hueValueInPercent;
    m_hue = hueValueInPercent * 360.0f;
    // Before init, only the fields change.
    if (!m_background || !m_slider) {
        return;
    }
    const CCRect box = m_background->boundingBox();
    const CCPoint centre(m_startPos.x + box.size.width * 0.5f, m_startPos.y + box.size.height * 0.5f);
    const float limit = box.size.width * 0.5f - kMarkerInset;
    // Hue 0 maps to -180° (left), 90 to -90° (below) and 180 to 0° (right). With a 160-wide ring,
    // the limit is 65, so hue 90 puts the marker 65 below the centre.
    const float angle = (hueValueInPercent * 360.0f - 180.0f) * kDegreesToRadians;
    m_slider->setPosition(CCPoint(centre.x + limit * std::cos(angle), centre.y + limit * std::sin(angle)));
}

void CCControlHuePicker::setEnabled(bool enabled)
{
    CCControl::setEnabled(enabled);
    if (m_slider) {
        m_slider->setOpacity(enabled ? 255 : 128);
    }
}

void CCControlHuePicker::updateSliderPosition(CCPoint location)
{
    const CCRect box = m_background->boundingBox();
    const CCPoint centre(m_startPos.x + box.size.width * 0.5f, m_startPos.y + box.size.height * 0.5f);
    // atan2 gives -180..180°, so adding 180 yields 0..360. A touch straight below the centre gives
    // -90 + 180 = 90, the inverse of the mapping in setHuePercentage.
    const float angle = std::atan2(location.y - centre.y, location.x - centre.x);
    setHue(angle * kRadiansToDegrees + 180.0f);
    sendActionsForControlEvents(CCControlEventValueChanged);
}

bool CCControlHuePicker::checkSliderPosition(CCPoint location)
{
    // Distances are measured from the fixed point (kRingCentreX, 0), not from the centre computed
    // from the ring's box.
    const double dx = location.x - kRingCentreX;
    const double dy = location.y;
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (distance > kRingInnerRadius && distance < kRingOuterRadius) {
        updateSliderPosition(location);
        return true;
    }
    // A miss changes nothing and returns false, so ccTouchBegan declines the touch.
    return false;
}

bool CCControlHuePicker::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    (void)event;
    // Declined touches send no moves, so a disabled, hidden or uninitialised picker is never
    // dragged.
    if (!isEnabled() || !isVisible() || !m_background) {
        return false;
    }
    return checkSliderPosition(getTouchLocation(touch));
}

void CCControlHuePicker::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    (void)event;
    // Moves outside the band are ignored and leave the marker where it was.
    checkSliderPosition(getTouchLocation(touch));
}

} // namespace extension
} // namespace engine
