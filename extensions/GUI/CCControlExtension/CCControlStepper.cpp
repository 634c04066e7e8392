/*
 * Implements a two-button numeric stepper: a minus sprite and a plus sprite sit side by side, each
 * with a text label, and move a double value by a fixed step. The value is either clamped to its
 * bounds or wrapped to the opposite bound. A press picks the half under the finger and, while
 * autorepeat is on, schedules update ticks that keep stepping that half. Moving off the control
 * stops the ticks, and moving back restarts them. Releasing inside applies one more step, chosen
 * by the release x position. Every change goes through setValueWithSendingEvent, which clamps or
 * wraps, recolours the labels to show which directions are open, and optionally sends
 * ValueChanged.
 */
#include "extensions/GUI/CCControlExtension/CCControlStepper.h"

#include "engine/CCScheduler.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "extensions/GUI/CCControlExtension/CCControlUtils.h"

namespace engine {
namespace extension {

namespace {

// Label tint for a direction that can still step; kLabelColorDisabled marks a reached bound when
// not wrapping.
const ccColor3B kLabelColorEnabled = {55, 55, 55};
const ccColor3B kLabelColorDisabled = {147, 147, 147};
const char kLabelFont[] = "CourierNewPSMT";
// Font and size of the "-" and "+" labels made in init.
const float kLabelFontSize = 40.0f;
// The repeat ticks every kAutorepeatInterval, the first one three intervals
// after the press.
const float kAutorepeatInterval = 0.15f;
const float kAutorepeatDelay = 0.45f;
// Ticks up to this count step every third tick, later ones every tick.
const int kAutorepeatIncreaseTimeIncrement = 12;

} // namespace

// Pointers start null, so the destructor's releases do nothing if init fails before the setters
// run.
CCControlStepper::CCControlStepper()
    : m_pMinusSprite(nullptr)
    , m_pPlusSprite(nullptr)
    , m_pMinusLabel(nullptr)
    , m_pPlusLabel(nullptr)
    , m_dValue(0)
    , m_bContinuous(false)
    , m_bAutorepeat(false)
    , m_bWraps(false)
    , m_dMinimumValue(0)
    , m_dMaximumValue(0)
    , m_dStepValue(0)
    , m_bTouchInsideFlag(false)
    , m_eTouchedPart(kCCControlStepperPartNone)
    , m_nAutorepeatCount(0)
{
}

CCControlStepper::~CCControlStepper()
{
    // Nothing to unschedule: the scheduler keeps a reference to the stepper
    // while the repeat runs, so a stepper being destroyed has no timer left
    // (or the scheduler itself is letting it go).
    CC_SAFE_RELEASE(m_pMinusSprite);
    CC_SAFE_RELEASE(m_pPlusSprite);
    CC_SAFE_RELEASE(m_pMinusLabel);
    CC_SAFE_RELEASE(m_pPlusLabel);
}

// On init failure the object is deleted directly because it was never autoreleased. On success it
// goes to the autorelease pool, so the caller must retain it or add it to the scene to keep it.
CCControlStepper* CCControlStepper::create(CCSprite* minusSprite, CCSprite* plusSprite)
{
    CCControlStepper* stepper = new CCControlStepper();
    if (!stepper->initWithMinusSpriteAndPlusSprite(minusSprite, plusSprite)) {
        delete stepper;
        return nullptr;
    }
    stepper->autorelease();
    return stepper;
}

bool CCControlStepper::initWithMinusSpriteAndPlusSprite(CCSprite* minusSprite, CCSprite* plusSprite)
{
    // The sprites are checked before CCControl::init, so a missing image fails without
    // initialising the base control.
    if (!minusSprite || !plusSprite) {
        CCLog("CCControlStepper: the %s sprite is missing (check the image file names)",
              !minusSprite ? "minus" : "plus");
        return false;
    }
    if (!CCControl::init()) {
        return false;
    }
    // Defaults are range 0..100, step 1, continuous events, autorepeat on and no wrapping.
    setTouchEnabled(true);
    m_bContinuous = true;
    m_bAutorepeat = true;
    m_dValue = 0;
    m_dMinimumValue = 0;
    m_dMaximumValue = 100;
    m_dStepValue = 1;
    m_bWraps = false;
    // The position is taken relative to the anchor point rather than the lower-left corner.
    ignoreAnchorPointForPosition(false);

    setMinusSprite(minusSprite);
    const CCSize minusSize = minusSprite->getContentSize();
    // The minus sprite's lower-left corner sits at the stepper's origin. Its label is a child of
    // the sprite, so it is centred in the sprite's own space.
    minusSprite->setPosition(CCPoint(minusSize.width / 2, minusSize.height / 2));
    addChild(minusSprite);
    setMinusLabel(CCLabelTTF::create("-", kLabelFont, kLabelFontSize));
    if (m_pMinusLabel) {
        // The minus label starts dim because the initial value 0 equals the minimum 0; the plus
        // label starts bright.
        m_pMinusLabel->setColor(kLabelColorDisabled);
        m_pMinusLabel->setPosition(CCPoint(minusSize.width / 2, minusSize.height / 2));
        minusSprite->addChild(m_pMinusLabel);
    }

    setPlusSprite(plusSprite);
    const CCSize plusSize = plusSprite->getContentSize();
    // The plus sprite starts where the minus sprite ends. For example, widths 60 and 60 put its
    // centre at x 90, at half the minus sprite's height.
    plusSprite->setPosition(CCPoint(minusSize.width + plusSize.width / 2, minusSize.height / 2));
    addChild(plusSprite);
    setPlusLabel(CCLabelTTF::create("+", kLabelFont, kLabelFontSize));
    if (m_pPlusLabel) {
        m_pPlusLabel->setColor(kLabelColorEnabled);
        m_pPlusLabel->setPosition(CCPoint(plusSize.width / 2, plusSize.height / 2));
        plusSprite->addChild(m_pPlusLabel);
    }

    // Width is the sum of both sprite widths. Height comes from the union of the two bounding
    // boxes, so the taller sprite decides it.
    const CCRect box = CCControlUtils::CCRectUnion(minusSprite->boundingBox(), plusSprite->boundingBox());
    setContentSize(CCSize(minusSize.width + plusSize.width, box.size.height));
    return true;
}

void CCControlStepper::setMinusSprite(CCSprite* sprite)
{
    // The stepper keeps its own reference besides the one addChild takes. The new sprite is
    // retained before the old one is released, and the destructor drops the last reference.
    if (m_pMinusSprite != sprite) {
        CC_SAFE_RETAIN(sprite);
        CC_SAFE_RELEASE(m_pMinusSprite);
        m_pMinusSprite = sprite;
    }
}

void CCControlStepper::setPlusSprite(CCSprite* sprite)
{
    if (m_pPlusSprite != sprite) {
        CC_SAFE_RETAIN(sprite);
        CC_SAFE_RELEASE(m_pPlusSprite);
        m_pPlusSprite = sprite;
    }
}

void CCControlStepper::setMinusLabel(CCLabelTTF* label)
{
    if (m_pMinusLabel != label) {
        CC_SAFE_RETAIN(label);
        CC_SAFE_RELEASE(m_pMinusLabel);
        m_pMinusLabel = label;
    }
}

void CCControlStepper::setPlusLabel(CCLabelTTF* label)
{
    if (m_pPlusLabel != label) {
        CC_SAFE_RETAIN(label);
        CC_SAFE_RELEASE(m_pPlusLabel);
        m_pPlusLabel = label;
    }
}

void CCControlStepper::setWraps(bool wraps)
{
    m_bWraps = wraps;
    // Wrapping opens both directions, so both labels go bright. When wrapping is turned off,
    // setValue below recolours them from the value.
    if (m_bWraps) {
        if (m_pMinusLabel) {
            m_pMinusLabel->setColor(kLabelColorEnabled);
        }
        if (m_pPlusLabel) {
            m_pPlusLabel->setColor(kLabelColorEnabled);
        }
    }
    // Re-applies the bounds and label colours to the current value; this also sends ValueChanged.
    setValue(m_dValue);
}

void CCControlStepper::setMinimumValue(double minimumValue)
{
    m_dMinimumValue = minimumValue;
    // Re-clamps the current value against the new bound. With wrapping on, a value below a raised
    // minimum jumps to the maximum: value 5 with the minimum set to 10 gives the maximum.
    setValue(m_dValue);
}

void CCControlStepper::setMaximumValue(double maximumValue)
{
    m_dMaximumValue = maximumValue;
    setValue(m_dValue);
}

void CCControlStepper::setValue(double value)
{
    setValueWithSendingEvent(value, true);
}

void CCControlStepper::setValueWithSendingEvent(double value, bool send)
{
    // Out-of-range values jump to the opposite bound when wrapping, without carrying the
    // remainder. With range 0..100, value 98 and step 7, the sum is 105, which becomes 0, not 5.
    if (value < m_dMinimumValue) {
        value = m_bWraps ? m_dMaximumValue : m_dMinimumValue;
    } else if (value > m_dMaximumValue) {
        value = m_bWraps ? m_dMinimumValue : m_dMaximumValue;
    }
    m_dValue = value;
    // Label colours are only updated when not wrapping; with wrapping they stay bright as setWraps
    // left them.
    if (!m_bWraps) {
        if (m_pMinusLabel) {
            m_pMinusLabel->setColor(value == m_dMinimumValue ? kLabelColorDisabled : kLabelColorEnabled);
        }
        if (m_pPlusLabel) {
            m_pPlusLabel->setColor(value == m_dMaximumValue ? kLabelColorDisabled : kLabelColorEnabled);
        }
    }
    // The event is sent even when the value did not change, for example on repeated steps against
    // a bound.
    if (send) {
        sendActionsForControlEvents(CCControlEventValueChanged);
    }
}

void CCControlStepper::startAutorepeat()
{
    // Starts at -1 so the first tick's increment lands on 0, a multiple of 3, which steps at once.
    m_nAutorepeatCount = -1;
    schedule(schedule_selector(CCControlStepper::update), kAutorepeatInterval, kCCRepeatForever,
             kAutorepeatDelay);
}

void CCControlStepper::stopAutorepeat()
{
    unschedule(schedule_selector(CCControlStepper::update));
}

void CCControlStepper::update(float dt)
{
    (void)dt;
    // Counts run 0, 1, 2 and so on from the first tick. A tick steps when the count is a multiple
    // of 3 while the pre-increment count is below 11, and on every tick after that. Steps
    // therefore come at counts 0, 3, 6, 9, 12, 13, 14 and onward. In time that is 0.45 s, 0.90 s,
    // 1.35 s and 1.80 s after the press, then every 0.15 s from 2.25 s.
    const int before = m_nAutorepeatCount++;
    if (before < kAutorepeatIncreaseTimeIncrement - 1 && (m_nAutorepeatCount % 3) != 0) {
        return;
    }
    // The part was fixed by the last touch-layout update. None (finger outside, or pressed at a
    // closed bound) makes the tick do nothing. With m_bContinuous false the value changes
    // silently.
    if (m_eTouchedPart == kCCControlStepperPartMinus) {
        setValueWithSendingEvent(m_dValue - m_dStepValue, m_bContinuous);
    } else if (m_eTouchedPart == kCCControlStepperPartPlus) {
        setValueWithSendingEvent(m_dValue + m_dStepValue, m_bContinuous);
    }
}

void CCControlStepper::updateLayoutUsingTouchLocation(CCPoint location)
{
    // The split between the halves is the minus sprite's width in stepper space. A width of 0 (no
    // sprite) sends every touch to the plus half.
    const float minusWidth = m_pMinusSprite ? m_pMinusSprite->getContentSize().width : 0.0f;
    ccColor3B minusColor = ccWHITE;
    ccColor3B plusColor = ccWHITE;
    // A half only counts as pressed while it can still move, so at the minimum the minus half
    // gives None and stays white, even when wrapping. For example, minus width 60, touch x 30,
    // value 0 and minimum 0 give None.
    if (location.x < minusWidth && m_dValue > m_dMinimumValue) {
        m_eTouchedPart = kCCControlStepperPartMinus;
        minusColor = kControlPressedColor;
    } else if (location.x >= minusWidth && m_dValue < m_dMaximumValue) {
        m_eTouchedPart = kCCControlStepperPartPlus;
        plusColor = kControlPressedColor;
    } else {
        m_eTouchedPart = kCCControlStepperPartNone;
    }
    if (m_pMinusSprite) {
        m_pMinusSprite->setColor(minusColor);
    }
    if (m_pPlusSprite) {
        m_pPlusSprite->setColor(plusColor);
    }
}

bool CCControlStepper::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    (void)event;
    // Returning false refuses the touch, so this control gets no moved or ended calls for it.
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) {
        return false;
    }
    updateLayoutUsingTouchLocation(getTouchLocation(touch));
    // Marks the finger as inside so ccTouchMoved only restarts the repeat on a re-entry.
    m_bTouchInsideFlag = true;
    if (m_bAutorepeat) {
        startAutorepeat();
    }
    return true;
}

void CCControlStepper::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (isTouchInside(touch)) {
        updateLayoutUsingTouchLocation(getTouchLocation(touch));
        // Only restarts on re-entry. Restarting on every move would reset the count and push the
        // first tick back 0.45 s each time.
        if (!m_bTouchInsideFlag) {
            m_bTouchInsideFlag = true;
            if (m_bAutorepeat) {
                startAutorepeat();
            }
        }
        return;
    }
    // Leaving the control drops the pressed part and tint and stops the repeat, so a finger held
    // outside does not step.
    m_bTouchInsideFlag = false;
    m_eTouchedPart = kCCControlStepperPartNone;
    if (m_pMinusSprite) {
        m_pMinusSprite->setColor(ccWHITE);
    }
    if (m_pPlusSprite) {
        m_pPlusSprite->setColor(ccWHITE);
    }
    if (m_bAutorepeat) {
        stopAutorepeat();
    }
}

void CCControlStepper::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (m_pMinusSprite) {
        m_pMinusSprite->setColor(ccWHITE);
    }
    if (m_pPlusSprite) {
        m_pPlusSprite->setColor(ccWHITE);
    }
    // The repeat stops first. The release step below comes in addition to any steps the repeat
    // already made.
    if (m_bAutorepeat) {
        stopAutorepeat();
    }
    // A release inside always steps once, toward the side of the release point, even at a closed
    // bound where the press gave None. setValue clamps or wraps the result and sends ValueChanged.
    if (isTouchInside(touch)) {
        const CCPoint location = getTouchLocation(touch);
        const float minusWidth = m_pMinusSprite ? m_pMinusSprite->getContentSize().width : 0.0f;
        setValue(m_dValue + (location.x < minusWidth ? -m_dStepValue : m_dStepValue));
    }
}

} // namespace extension
} // namespace engine
