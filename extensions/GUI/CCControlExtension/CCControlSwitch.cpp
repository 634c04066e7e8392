/*
 * Implements an on/off switch drawn as a masked strip. CCControlSwitchSprite lays the on and off
 * sprites and their optional labels side by side at a slider x offset and renders them into a
 * texture the size of the mask. It then draws that texture through the mask with a two-texture
 * shader, while the thumb is a real child placed on the seam. CCControlSwitch owns one strip,
 * turns touches into slider offsets, and on release or setOn moves the slider to the on or off
 * position. That move happens either directly or through a CCActionTween that calls back into
 * updateTweenAction. The slider x position, kept between the off and on positions, is the one
 * value both classes share.
 */
#include "extensions/GUI/CCControlExtension/CCControlSwitch.h"

#include <algorithm>
#include <cstddef>

#include "engine/CCDirector.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/misc_nodes/CCRenderTexture.h"
#include "engine/platform/CCCommon.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/shaders/ccShaders.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/touch_dispatcher/CCTouch.h"

namespace engine {
namespace extension {

namespace {

// Length in seconds of the slide that setOn starts when animated is true.
const float kSlideDuration = 0.2f;

} // namespace

// ---- the strip ----------------------------------------------------------------

CCControlSwitchSprite::CCControlSwitchSprite()
    : m_fSliderXPosition(0)
    , m_fOnPosition(0)
    , m_fOffPosition(0)
    , m_pMaskTexture(nullptr)
    , m_uTextureLocation(0)
    , m_uMaskLocation(0)
    , m_pOnSprite(nullptr)
    , m_pOffSprite(nullptr)
    , m_pThumbSprite(nullptr)
    , m_pOnLabel(nullptr)
    , m_pOffLabel(nullptr)
{
}

// Releases the references the setters took, including the mask texture.
CCControlSwitchSprite::~CCControlSwitchSprite()
{
    CC_SAFE_RELEASE(m_pOnSprite);
    CC_SAFE_RELEASE(m_pOffSprite);
    CC_SAFE_RELEASE(m_pThumbSprite);
    CC_SAFE_RELEASE(m_pOnLabel);
    CC_SAFE_RELEASE(m_pOffLabel);
    CC_SAFE_RELEASE(m_pMaskTexture);
}

CC_RETAINING_SETTER(CCControlSwitchSprite, MaskTexture, CCTexture2D*, m_pMaskTexture)
CC_RETAINING_SETTER(CCControlSwitchSprite, OnSprite, CCSprite*, m_pOnSprite)
CC_RETAINING_SETTER(CCControlSwitchSprite, OffSprite, CCSprite*, m_pOffSprite)
CC_RETAINING_SETTER(CCControlSwitchSprite, ThumbSprite, CCSprite*, m_pThumbSprite)
CC_RETAINING_SETTER(CCControlSwitchSprite, OnLabel, CCLabelTTF*, m_pOnLabel)
CC_RETAINING_SETTER(CCControlSwitchSprite, OffLabel, CCLabelTTF*, m_pOffLabel)

bool CCControlSwitchSprite::initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                               CCSprite* thumbSprite, CCLabelTTF* onLabel, CCLabelTTF* offLabel)
{
    // The labels may be null; the four sprites may not.
    if (!maskSprite || !onSprite || !offSprite || !thumbSprite) {
        CCLog("CCControlSwitch: the %s sprite is missing (check the image file names)",
              !maskSprite ? "mask" : (!onSprite ? "on" : (!offSprite ? "off" : "thumb")));
        return false;
    }
    // The strip sprite starts from the mask texture so its quad has the mask's size. needsLayout
    // later swaps in the rendered strip texture.
    if (!maskSprite->getTexture() || !CCSprite::initWithTexture(maskSprite->getTexture())) {
        CCLog("CCControlSwitch: the mask sprite has no usable texture");
        return false;
    }

    // The program starts with one reference from new, so each failure path below releases it.
    CCGLProgram* program = new CCGLProgram();
    if (!program->initWithVertexShaderByteArray(ccPositionTextureColor_vert, ccControlSwitch_frag)) {
        CCLog("CCControlSwitch: the mask shader does not compile");
        program->release();
        return false;
    }
    // Attributes are bound before linking so the standard position, colour and texcoord slots
    // apply to this program.
    program->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    program->addAttribute(kCCAttributeNameColor, kCCVertexAttrib_Color);
    program->addAttribute(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
    if (!program->link()) {
        program->release();
        return false;
    }
    // Fills in the built-in uniform locations that setUniformsForBuiltins uses in draw.
    program->updateUniforms();

    m_fOnPosition = 0;
    // On is offset 0 and off is negative. At the off position the thumb's centre sits half a thumb
    // width from the left edge. With an on width of 100 and a thumb width of 40, off is -80, and
    // the thumb centre travels from x 100 to x 20.
    m_fOffPosition = thumbSprite->getContentSize().width / 2 - onSprite->getContentSize().width;
    m_fSliderXPosition = m_fOnPosition;
    setOnSprite(onSprite);
    setOffSprite(offSprite);
    setThumbSprite(thumbSprite);
    setOnLabel(onLabel);
    setOffLabel(offLabel);
    // Only the thumb becomes a child. The halves and labels are kept just to be drawn into the
    // strip texture by needsLayout.
    addChild(thumbSprite);
    setMaskTexture(maskSprite->getTexture());

    setShaderProgram(program);
    // The node keeps the program through setShaderProgram, so the reference from new is dropped
    // here.
    program->release();
    // The sampler locations are read once; draw points them at texture units 0 and 1.
    m_uTextureLocation = static_cast<unsigned int>(program->getUniformLocationForName("u_texture"));
    m_uMaskLocation = static_cast<unsigned int>(program->getUniformLocationForName("u_mask"));

    setContentSize(m_pMaskTexture->getContentSize());
    needsLayout();
    return true;
}

void CCControlSwitchSprite::updateTweenAction(float value, const char* key)
{
    (void)key;
    // The tween started by CCControlSwitch::setOn passes each interpolated value here, so an
    // animated slide goes through the same clamping and layout.
    setSliderXPosition(value);
}

void CCControlSwitchSprite::setSliderXPosition(float sliderXPosition)
{
    // On is the upper bound and off the lower. With off at -80, a drag to -100 gives -80 and a
    // drag to 10 gives 0.
    m_fSliderXPosition = std::max(m_fOffPosition, std::min(m_fOnPosition, sliderXPosition));
    needsLayout();
}

void CCControlSwitchSprite::needsLayout()
{
    // Returns until all parts exist. Init sets the mask texture last and lays out once at the end.
    if (!m_pOnSprite || !m_pOffSprite || !m_pThumbSprite || !m_pMaskTexture) {
        return;
    }
    const float x = m_fSliderXPosition;
    const CCSize on = m_pOnSprite->getContentSize();
    const CCSize off = m_pOffSprite->getContentSize();
    const CCSize thumb = m_pThumbSprite->getContentSize();
    const CCSize mask = m_pMaskTexture->getContentSize();
    // The on half's left edge sits at the slider offset and the off half starts where it ends, so
    // both move together; the thumb is centred on their seam.
    m_pOnSprite->setPosition(CCPoint(x + on.width / 2, on.height / 2));
    m_pOffSprite->setPosition(CCPoint(x + on.width + off.width / 2, off.height / 2));
    m_pThumbSprite->setPosition(CCPoint(x + on.width, mask.height / 2));
    if (m_pOnLabel) {
        // Each label sits a sixth of the thumb width farther from the thumb than its half's
        // centre.
        m_pOnLabel->setPosition(CCPoint(m_pOnSprite->getPosition().x - thumb.width / 6, on.height / 2));
    }
    if (m_pOffLabel) {
        m_pOffLabel->setPosition(CCPoint(m_pOffSprite->getPosition().x + thumb.width / 6, off.height / 2));
    }

    // A new render texture the mask's size is made on every layout, because the content moves with
    // the slider.
    CCRenderTexture* strip =
        CCRenderTexture::create(static_cast<int>(mask.width), static_cast<int>(mask.height));
    if (!strip) {
        CCLog("CCControlSwitch: the strip texture (%dx%d) could not be made", static_cast<int>(mask.width),
              static_cast<int>(mask.height));
        return;
    }
    strip->begin();
    // The thumb is not drawn here; it stays a child drawn over the strip.
    m_pOnSprite->visit();
    m_pOffSprite->visit();
    if (m_pOnLabel) {
        m_pOnLabel->visit();
    }
    if (m_pOffLabel) {
        m_pOffLabel->visit();
    }
    strip->end();
    setTexture(strip->getSprite()->getTexture());
    // Render texture content is upside down relative to a sprite texture, so the strip is flipped
    // back.
    setFlipY(true);
}

void CCControlSwitchSprite::draw()
{
    CCGLProgram* program = getShaderProgram();
    // Skips drawing until the shader and both textures exist.
    if (!program || !getTexture() || !m_pMaskTexture) {
        return;
    }
    ccGLEnable(m_eGLServerState);
    program->use();
    program->setUniformsForBuiltins();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // The strip goes to unit 0 and the mask to unit 1, matching the u_texture and u_mask samplers.
    ccGLBindTexture2DN(0, getTexture()->getName());
    program->setUniformLocationWith1i(static_cast<GLint>(m_uTextureLocation), 0);
    ccGLBindTexture2DN(1, m_pMaskTexture->getName());
    program->setUniformLocationWith1i(static_cast<GLint>(m_uMaskLocation), 1);

    drawQuad();
    // Makes unit 0 the active texture unit again for whatever is drawn next.
    CC_GL(ActiveTexture)(GL_TEXTURE0);
}

// ---- the switch ---------------------------------------------------------------

CCControlSwitch::CCControlSwitch()
    : m_pSwitchSprite(nullptr), m_fInitialTouchXPosition(0), m_bMoved(false), m_bOn(false)
{
}

CCControlSwitch::~CCControlSwitch()
{
    // Drops the reference from new; addChild holds its own.
    CC_SAFE_RELEASE(m_pSwitchSprite);
}

CCControlSwitch* CCControlSwitch::create(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                         CCSprite* thumbSprite)
{
    // Forwards with null labels.
    return create(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

CCControlSwitch* CCControlSwitch::create(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                         CCSprite* thumbSprite, CCLabelTTF* onLabel, CCLabelTTF* offLabel)
{
    CCControlSwitch* control = new CCControlSwitch();
    if (!control->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel)) {
        delete control;
        return nullptr;
    }
    control->autorelease();
    return control;
}

bool CCControlSwitch::initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                         CCSprite* thumbSprite)
{
    return initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, nullptr, nullptr);
}

bool CCControlSwitch::initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                         CCSprite* thumbSprite, CCLabelTTF* onLabel, CCLabelTTF* offLabel)
{
    if (!CCControl::init()) {
        return false;
    }
    // The strip is created with one reference. It is released on failure and otherwise kept in
    // m_pSwitchSprite until the destructor.
    CCControlSwitchSprite* strip = new CCControlSwitchSprite();
    if (!strip->initWithMaskSprite(maskSprite, onSprite, offSprite, thumbSprite, onLabel, offLabel)) {
        strip->release();
        return false;
    }
    setTouchEnabled(true);
    // Starts on, matching the strip's slider, which init puts at the on position.
    m_bOn = true;
    m_pSwitchSprite = strip;
    const CCSize size = strip->getContentSize();
    // The strip is centred on the control's content, which takes the strip's size, and the control
    // is anchored at its centre.
    strip->setPosition(CCPoint(size.width / 2, size.height / 2));
    addChild(strip);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setContentSize(size);
    return true;
}

void CCControlSwitch::setOn(bool isOn)
{
    setOn(isOn, false);
}

void CCControlSwitch::setOn(bool isOn, bool animated)
{
    // The state changes at once even when animated, so isOn already reports the target while the
    // slide runs.
    m_bOn = isOn;
    if (m_pSwitchSprite) {
        const float target = isOn ? m_pSwitchSprite->getOnPosition() : m_pSwitchSprite->getOffPosition();
        if (animated) {
            // Slides from wherever the slider currently is, so an interrupted slide continues from
            // that point.
            m_pSwitchSprite->runAction(
                CCActionTween::create(kSlideDuration, "sliderXPosition", m_pSwitchSprite->getSliderXPosition(), target));
        } else {
            m_pSwitchSprite->setSliderXPosition(target);
        }
    }
    sendActionsForControlEvents(CCControlEventValueChanged);
}

void CCControlSwitch::setEnabled(bool enabled)
{
    m_bEnabled = enabled;
    if (m_pSwitchSprite) {
        // Shows the disabled state as opacity 128 out of 255.
        m_pSwitchSprite->setOpacity(enabled ? 255 : 128);
    }
}

CCPoint CCControlSwitch::locationFromTouch(CCTouch* touch)
{
    // The touch location in the control's node space, where the strip covers the content box from
    // the origin.
    return convertToNodeSpace(touch->getLocation());
}

bool CCControlSwitch::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (!isTouchInside(touch) || !isEnabled() || !isVisible()) {
        return false;
    }
    m_bMoved = false;
    const CCPoint location = locationFromTouch(touch);
    // Stores the grab offset from the slider so a drag keeps the same point under the finger. With
    // the slider at 0 and the touch at x 30 the offset is 30, and a move to x 10 sets the slider
    // to -20.
    m_fInitialTouchXPosition = location.x - m_pSwitchSprite->getSliderXPosition();
    m_pSwitchSprite->getThumbSprite()->setColor(kControlPressedColor);
    // Re-renders the strip at the current slider position.
    m_pSwitchSprite->needsLayout();
    return true;
}

void CCControlSwitch::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    (void)event;
    // Any move event marks a drag, however short, so the release snaps by position instead of
    // flipping.
    m_bMoved = true;
    const CCPoint location = locationFromTouch(touch);
    m_pSwitchSprite->setSliderXPosition(location.x - m_fInitialTouchXPosition);
}

void CCControlSwitch::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    (void)event;
    finishTouch(touch);
}

void CCControlSwitch::ccTouchCancelled(CCTouch* touch, CCEvent* event)
{
    (void)event;
    // A cancelled touch settles the switch the same way as an ended one.
    finishTouch(touch);
}

void CCControlSwitch::finishTouch(CCTouch* touch)
{
    m_pSwitchSprite->getThumbSprite()->setColor(ccWHITE);
    if (m_bMoved) {
        const CCPoint location = locationFromTouch(touch);
        // After a drag, the half of the control's width where the finger ended decides: width 100
        // and release x 60 turn it on. Both branches animate and send ValueChanged.
        setOn(location.x >= m_pSwitchSprite->getContentSize().width / 2, true);
    } else {
        setOn(!m_bOn, true);
    }
}

} // namespace extension
} // namespace engine
