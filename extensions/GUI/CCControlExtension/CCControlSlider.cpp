/*
 * A horizontal slider control. It holds retained background, progress and thumb sprites as
 * children, and a value clamped to a minimum and maximum. setValue stores the clamped value;
 * needsLayout then moves the thumb and crops the progress sprite's texture to end at the thumb,
 * and finally ValueChanged is sent. Touches are claimed inside the slider's box widened by half a
 * thumb. Their x, clamped to the background's width, maps linearly to a value that is then clamped
 * to the allowed range.
 */
#include "extensions/GUI/CCControlExtension/CCControlSlider.h"

#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "extensions/GUI/CCControlExtension/CCControlUtils.h"

namespace engine {
namespace extension {

CCControlSlider::CCControlSlider()
    : m_value(0)
    , m_minimumValue(0)
    , m_maximumValue(0)
    , m_minimumAllowedValue(0)
    , m_maximumAllowedValue(0)
    , m_thumbSprite(nullptr)
    , m_progressSprite(nullptr)
    , m_backgroundSprite(nullptr)
{
}

CCControlSlider::~CCControlSlider()
{
    // The setters retained these three, so each is released once here.
    CC_SAFE_RELEASE(m_thumbSprite);
    CC_SAFE_RELEASE(m_progressSprite);
    CC_SAFE_RELEASE(m_backgroundSprite);
}

CCControlSlider* CCControlSlider::create(const char* bgFile, const char* progressFile, const char* thumbFile)
{
    CCSprite* background = bgFile ? CCSprite::create(bgFile) : nullptr;
    CCSprite* progress = progressFile ? CCSprite::create(progressFile) : nullptr;
    CCSprite* thumb = thumbFile ? CCSprite::create(thumbFile) : nullptr;
    // A null name or a failed load reaches the sprite form as null and is logged there.
    return create(background, progress, thumb);
}

CCControlSlider* CCControlSlider::create(CCSprite* backgroundSprite, CCSprite* progressSprite,
                                         CCSprite* thumbSprite)
{
    CCControlSlider* slider = new CCControlSlider();
    if (!slider->initWithSprites(backgroundSprite, progressSprite, thumbSprite)) {
        // The slider has not been autoreleased yet, so it is deleted directly.
        delete slider;
        return nullptr;
    }
    slider->autorelease();
    return slider;
}

bool CCControlSlider::initWithSprites(CCSprite* backgroundSprite, CCSprite* progressSprite, CCSprite* thumbSprite)
{
    // The sprites are checked before CCControl::init, so a missing sprite leaves nothing retained;
    // the log names the first missing one.
    if (!backgroundSprite || !progressSprite || !thumbSprite) {
        CCLog("CCControlSlider: the %s sprite is missing (check the image file names)",
              !backgroundSprite ? "background" : (!progressSprite ? "progress" : "thumb"));
        return false;
    }
    if (!CCControl::init()) {
        return false;
    }
    // With the anchor point honoured, the slider's position places its anchor point.
    ignoreAnchorPointForPosition(false);
    setTouchEnabled(true);
    setBackgroundSprite(backgroundSprite);
    setProgressSprite(progressSprite);
    setThumbSprite(thumbSprite);

    // The content size covers both the track and the thumb, so a thumb taller than the track still
    // fits.
    const CCRect box = CCControlUtils::CCRectUnion(backgroundSprite->boundingBox(), thumbSprite->boundingBox());
    setContentSize(box.size);
    const CCSize size = getContentSize();

    backgroundSprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
    backgroundSprite->setPosition(CCPoint(size.width / 2, size.height / 2));
    addChild(backgroundSprite);
    // The progress bar is anchored at its left end at x 0, so cropping its width in needsLayout
    // shortens it from the right.
    progressSprite->setAnchorPoint(CCPoint(0.0f, 0.5f));
    progressSprite->setPosition(CCPoint(0.0f, size.height / 2));
    addChild(progressSprite);
    // The thumb starts at the track's left end; setValue below moves it to the value's place.
    thumbSprite->setPosition(CCPoint(0.0f, size.height / 2));
    addChild(thumbSprite);

    m_minimumValue = 0.0f;
    m_maximumValue = 1.0f;
    // Touches are clamped to the allowed range: it starts as the whole
    // range, or every touch on a fresh slider would give 0.
    m_minimumAllowedValue = m_minimumValue;
    m_maximumAllowedValue = m_maximumValue;
    setValue(m_minimumValue);
    return true;
}

void CCControlSlider::setThumbSprite(CCSprite* sprite)
{
    if (m_thumbSprite != sprite) {
        CC_SAFE_RETAIN(sprite);
        CC_SAFE_RELEASE(m_thumbSprite);
        m_thumbSprite = sprite;
    }
}

void CCControlSlider::setProgressSprite(CCSprite* sprite)
{
    if (m_progressSprite != sprite) {
        CC_SAFE_RETAIN(sprite);
        CC_SAFE_RELEASE(m_progressSprite);
        m_progressSprite = sprite;
    }
}

void CCControlSlider::setBackgroundSprite(CCSprite* sprite)
{
    if (m_backgroundSprite != sprite) {
        CC_SAFE_RETAIN(sprite);
        CC_SAFE_RELEASE(m_backgroundSprite);
        m_backgroundSprite = sprite;
    }
}

void CCControlSlider::setEnabled(bool enabled)
{
    CCControl::setEnabled(enabled);
    if (m_thumbSprite) {
        m_thumbSprite->setOpacity(enabled ? 255 : 128);
    }
}

void CCControlSlider::setValue(float value)
{
    if (value < m_minimumValue) {
        value = m_minimumValue;
    }
    if (value > m_maximumValue) {
        value = m_maximumValue;
    }
    m_value = value;
    // Layout runs before the event, so listeners see the thumb already in place.
    needsLayout();
    sendActionsForControlEvents(CCControlEventValueChanged);
}

void CCControlSlider::setMinimumValue(float minimumValue)
{
    m_minimumValue = minimumValue;
    m_minimumAllowedValue = minimumValue;
    // Example: minimum 2 with maximum 1 raises the maximum to 3. setValue then clamps the current
    // value into the new range and sends ValueChanged.
    if (m_minimumValue >= m_maximumValue) {
        m_maximumValue = m_minimumValue + 1.0f;
    }
    setValue(m_value);
}

void CCControlSlider::setMaximumValue(float maximumValue)
{
    m_maximumValue = maximumValue;
    m_maximumAllowedValue = maximumValue;
    // Example: maximum 0 with minimum 3 lowers the minimum to -1, and the current value is clamped
    // again.
    if (m_maximumValue <= m_minimumValue) {
        m_minimumValue = m_maximumValue - 1.0f;
    }
    setValue(m_value);
}

bool CCControlSlider::isTouchInside(CCTouch* touch)
{
    CCPoint location = touch->getLocation();
    // boundingBox is in the parent's space, so the touch is converted there too; without a parent,
    // the world location is used as it is.
    if (CCNode* parent = getParent()) {
        location = parent->convertToNodeSpace(location);
    }
    CCRect box = boundingBox();
    const float thumbWidth = m_thumbSprite ? m_thumbSprite->getContentSize().width : 0.0f;
    // Example: a box from x 0 to 200 and a thumb 20 wide accept x from -10 to 210.
    box.origin.x -= thumbWidth / 2;
    box.size.width += thumbWidth;
    return box.containsPoint(location);
}

CCPoint CCControlSlider::locationFromTouch(CCTouch* touch)
{
    CCPoint location = convertToNodeSpace(touch->getLocation());
    const float width = m_backgroundSprite ? m_backgroundSprite->getContentSize().width : 0.0f;
    // Only x is clamped, to 0 through the track's width, so a drag past either end pins the thumb
    // to that end.
    if (location.x < 0) {
        location.x = 0;
    } else if (location.x > width) {
        location.x = width;
    }
    return location;
}

float CCControlSlider::valueForLocation(CCPoint location)
{
    const float width = m_backgroundSprite ? m_backgroundSprite->getContentSize().width : 0.0f;
    // A track without width has only its start.
    float value = m_minimumValue;
    if (width > 0) {
        // Example: a width of 200, a range of 0 to 1 and x 50 give 0.25.
        value = m_minimumValue + (location.x / width) * (m_maximumValue - m_minimumValue);
    }
    // The maximum check runs first, so when the allowed minimum is above the allowed maximum, the
    // allowed minimum wins.
    if (value > m_maximumAllowedValue) {
        value = m_maximumAllowedValue;
    }
    if (value < m_minimumAllowedValue) {
        value = m_minimumAllowedValue;
    }
    return value;
}

bool CCControlSlider::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) {
        return false;
    }
    sliderBegan(locationFromTouch(touch));
    return true;
}

void CCControlSlider::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    (void)event;
    sliderMoved(locationFromTouch(touch));
}

void CCControlSlider::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    (void)touch;
    (void)event;
    // sliderEnded ignores its location, so a zero point is passed.
    sliderEnded(CCPoint(0, 0));
}

void CCControlSlider::sliderBegan(CCPoint location)
{
    setSelected(true);
    if (m_thumbSprite) {
        m_thumbSprite->setColor(kControlPressedColor);
    }
    setValue(valueForLocation(location));
}

void CCControlSlider::sliderMoved(CCPoint location)
{
    setValue(valueForLocation(location));
}

void CCControlSlider::sliderEnded(CCPoint location)
{
    (void)location;
    if (isSelected() && m_thumbSprite) {
        // needsLayout set the thumb's x, which maps back to a value. The final value is therefore
        // sent again with ValueChanged, kept within the allowed range.
        setValue(valueForLocation(m_thumbSprite->getPosition()));
    }
    if (m_thumbSprite) {
        m_thumbSprite->setColor(ccWHITE);
    }
    setSelected(false);
}

void CCControlSlider::needsLayout()
{
    // Layout waits until all three sprites exist, so calls made before initWithSprites move
    // nothing.
    if (!m_thumbSprite || !m_backgroundSprite || !m_progressSprite) {
        return;
    }
    const float range = m_maximumValue - m_minimumValue;
    const float percent = range > 0 ? (m_value - m_minimumValue) / range : 0.0f;
    CCPoint pos = m_thumbSprite->getPosition();
    // Example: a range of 0 to 10, a value of 2.5 and a track 200 wide place the thumb at x 50.
    pos.x = percent * m_backgroundSprite->getContentSize().width;
    m_thumbSprite->setPosition(pos);

    CCRect textureRect = m_progressSprite->getTextureRect();
    textureRect.size.width = pos.x;
    // The cropped rect's size is also passed as the sprite's size, so the bar is drawn at the
    // cropped width.
    m_progressSprite->setTextureRect(textureRect, m_progressSprite->isTextureRectRotated(), textureRect.size);
}

} // namespace extension
} // namespace engine
