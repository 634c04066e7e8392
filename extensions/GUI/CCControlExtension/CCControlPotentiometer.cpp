/*
 * A rotary dial control. It keeps retained references to a thumb sprite and a progress timer, adds
 * them and a track sprite as children, and holds a value clamped to a minimum and maximum. Every
 * value change goes through setValue, which clamps the value, sets the timer's percentage and the
 * thumb's rotation, and sends ValueChanged. A touch is claimed only near the timer's position,
 * which serves as the dial's centre. Each move then adds the signed turn since the previous
 * location, as a fraction of a full circle times the range.
 */
#include "extensions/GUI/CCControlExtension/CCControlPotentiometer.h"

#include <algorithm>
#include <cmath>

#include "engine/misc_nodes/CCProgressTimer.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/support/CCAngles.h"
#include "engine/touch_dispatcher/CCTouch.h"

namespace engine {
namespace extension {

// Only the initialiser sets the range to 0 to 1, so a dial that was never initialised has an empty
// range.
CCControlPotentiometer::CCControlPotentiometer()
    : m_pThumbSprite(nullptr)
    , m_pProgressTimer(nullptr)
    , m_obPreviousLocation(0, 0)
    , m_fValue(0)
    , m_fMinimumValue(0)
    , m_fMaximumValue(0)
{
}

CCControlPotentiometer::~CCControlPotentiometer()
{
    // The setters retained these two. The track sprite is not kept in a field, so nothing is
    // released for it here.
    CC_SAFE_RELEASE(m_pThumbSprite);
    CC_SAFE_RELEASE(m_pProgressTimer);
}

CCControlPotentiometer* CCControlPotentiometer::create(const char* backgroundFile, const char* progressFile,
                                                       const char* thumbFile)
{
    // Any file name may be null. A null name or a file that gives no sprite leaves that part null,
    // and the initialiser reports and rejects it. The timer is built only when the progress sprite
    // exists.
    CCSprite* track = backgroundFile ? CCSprite::create(backgroundFile) : nullptr;
    CCSprite* progress = progressFile ? CCSprite::create(progressFile) : nullptr;
    CCProgressTimer* timer = progress ? CCProgressTimer::create(progress) : nullptr;
    CCSprite* thumb = thumbFile ? CCSprite::create(thumbFile) : nullptr;
    CCControlPotentiometer* dial = new CCControlPotentiometer();
    // The dial has not been autoreleased yet, so a failed dial is deleted directly; a successful
    // one is returned autoreleased.
    if (!dial->initWithTrackSprite_ProgressTimer_ThumbSprite(track, timer, thumb)) {
        delete dial;
        return nullptr;
    }
    dial->autorelease();
    return dial;
}

bool CCControlPotentiometer::initWithTrackSprite_ProgressTimer_ThumbSprite(CCSprite* trackSprite,
                                                                           CCProgressTimer* progressTimer,
                                                                           CCSprite* thumbSprite)
{
    // The parts are checked before CCControl::init, so a missing part leaves nothing retained or
    // added. The log names the first missing part, in the order track, timer, thumb.
    if (!trackSprite || !progressTimer || !thumbSprite) {
        CCLog("CCControlPotentiometer: the %s is missing (check the image file names)",
              !trackSprite ? "track sprite" : (!progressTimer ? "progress timer" : "thumb sprite"));
        return false;
    }
    if (!CCControl::init()) {
        return false;
    }
    setTouchEnabled(true);
    setProgressTimer(progressTimer);
    setThumbSprite(thumbSprite);
    // The thumb sits on the timer's position, which touch tests and angles also use as the centre.
    // The z-orders draw the thumb above the progress and the progress above the track.
    thumbSprite->setPosition(progressTimer->getPosition());
    addChild(thumbSprite, 2);
    addChild(progressTimer, 1);
    addChild(trackSprite);
    // isTouchInside takes its radius from this size.
    setContentSize(trackSprite->getContentSize());
    m_fMinimumValue = 0.0f;
    m_fMaximumValue = 1.0f;
    // This call already sends ValueChanged, with the value at the minimum of the new 0 to 1 range.
    setValue(m_fMinimumValue);
    return true;
}

void CCControlPotentiometer::setThumbSprite(CCSprite* sprite)
{
    if (m_pThumbSprite != sprite) {
        CC_SAFE_RETAIN(sprite);
        CC_SAFE_RELEASE(m_pThumbSprite);
        m_pThumbSprite = sprite;
    }
}

void CCControlPotentiometer::setProgressTimer(CCProgressTimer* timer)
{
    if (m_pProgressTimer != timer) {
        CC_SAFE_RETAIN(timer);
        CC_SAFE_RELEASE(m_pProgressTimer);
        m_pProgressTimer = timer;
    }
}

void CCControlPotentiometer::setEnabled(bool enabled)
{
    CCControl::setEnabled(enabled);
    if (m_pThumbSprite) {
        // A disabled dial shows its thumb at about half opacity (128 of 255).
        m_pThumbSprite->setOpacity(enabled ? 255 : 128);
    }
}

void CCControlPotentiometer::setValue(float value)
{
    if (value < m_fMinimumValue) {
        value = m_fMinimumValue;
    }
    if (value > m_fMaximumValue) {
        value = m_fMaximumValue;
    }
    m_fValue = value;
    const float range = m_fMaximumValue - m_fMinimumValue;
    // Example: a range of 0 to 10 and a value of 2.5 give a percent of 0.25, so the timer shows 25
    // and the thumb turns 90 degrees. A zero or negative range shows 0 and nothing is divided.
    const float percent = range > 0 ? (value - m_fMinimumValue) / range : 0.0f;
    if (m_pProgressTimer) {
        m_pProgressTimer->setPercentage(percent * 100.0f);
    }
    if (m_pThumbSprite) {
        m_pThumbSprite->setRotation(percent * 360.0f);
    }
    // The event is sent on every call, even when the value is unchanged or was clamped.
    sendActionsForControlEvents(CCControlEventValueChanged);
}

void CCControlPotentiometer::setMinimumValue(float minimumValue)
{
    m_fMinimumValue = minimumValue;
    // The maximum moves to one unit above a minimum that reaches it, so the range stays positive.
    // Example: minimum 5 with maximum 1 gives maximum 6.
    if (m_fMinimumValue >= m_fMaximumValue) {
        m_fMaximumValue = m_fMinimumValue + 1.0f;
    }
    setValue(m_fMaximumValue);
}

void CCControlPotentiometer::setMaximumValue(float maximumValue)
{
    m_fMaximumValue = maximumValue;
    // Example: maximum 0 with minimum 3 lowers the minimum to -1.
    if (m_fMaximumValue <= m_fMinimumValue) {
        m_fMinimumValue = m_fMaximumValue - 1.0f;
    }
    setValue(m_fMinimumValue);
}

bool CCControlPotentiometer::isTouchInside(CCTouch* touch)
{
    if (!m_pProgressTimer) {
        return false;
    }
    // The touch is converted into the dial's own space, the same space as the timer's position.
    const CCPoint location = convertToNodeSpace(touch->getLocation());
    const float distance = distanceBetweenPointAndPoint(m_pProgressTimer->getPosition(), location);
    const CCSize size = getContentSize();
    // Example: a 100 by 80 dial accepts touches closer than 40 to the centre.
    return distance < std::min(size.width, size.height) / 2;
}

float CCControlPotentiometer::distanceBetweenPointAndPoint(CCPoint point1, CCPoint point2)
{
    const float dx = point1.x - point2.x;
    const float dy = point1.y - point2.y;
    return std::sqrt(dx * dx + dy * dy);
}

float CCControlPotentiometer::angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(
    CCPoint beginLineA, CCPoint endLineA, CCPoint beginLineB, CCPoint endLineB)
{
    const float a = endLineA.x - beginLineA.x;
    const float b = endLineA.y - beginLineA.y;
    const float c = endLineB.x - beginLineB.x;
    const float d = endLineB.y - beginLineB.y;
    // atan2 gets x before y, so each angle is measured from straight up and grows clockwise: a
    // line pointing right gives 90 and one pointing up gives 0. A minus B is the clockwise turn
    // from B to A.
    const float atanA = std::atan2(a, b);
    const float atanB = std::atan2(c, d);
    return (atanA - atanB) * 180.0f / kPi;
}

bool CCControlPotentiometer::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) {
        return false;
    }
    // The touch-down point becomes the first reference, so the first move measures its turn from
    // here.
    m_obPreviousLocation = convertToNodeSpace(touch->getLocation());
    potentiometerBegan(m_obPreviousLocation);
    return true;
}

void CCControlPotentiometer::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    (void)event;
    potentiometerMoved(convertToNodeSpace(touch->getLocation()));
}

void CCControlPotentiometer::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    (void)event;
    potentiometerEnded(convertToNodeSpace(touch->getLocation()));
}

void CCControlPotentiometer::potentiometerBegan(CCPoint location)
{
    (void)location;
    setSelected(true);
    if (m_pThumbSprite) {
        m_pThumbSprite->setColor(kControlPressedColor);
    }
}

void CCControlPotentiometer::potentiometerMoved(CCPoint location)
{
    const CCPoint centre = m_pProgressTimer ? m_pProgressTimer->getPosition() : CCPoint(0, 0);
    float angle =
        angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(centre, location, centre, m_obPreviousLocation);
    // Crossing straight below the centre makes the angle jump by a turn.
    if (angle > 180) {
        // Example: moving from just left of straight down (about -174 degrees) to just right of it
        // (about 174) gives 348. That becomes about -11, a small anticlockwise turn.
        angle -= 360;
    } else if (angle < -180) {
        angle += 360;
    }
    // A quarter turn on a 0 to 10 dial adds 2.5. setValue clamps, so turning past either end stops
    // the value there.
    setValue(m_fValue + angle / 360.0f * (m_fMaximumValue - m_fMinimumValue));
    // The reference moves on every step, so each move adds only its own increment.
    m_obPreviousLocation = location;
}

void CCControlPotentiometer::potentiometerEnded(CCPoint location)
{
    (void)location;
    if (m_pThumbSprite) {
        m_pThumbSprite->setColor(ccWHITE);
    }
    setSelected(false);
}

} // namespace extension
} // namespace engine
