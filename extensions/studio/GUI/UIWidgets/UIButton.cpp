/*
 * Implements a push button drawn from three image renderers, one per look, with a title label
 * drawn above them. Each load remembers the file name and source, loads the image, records its
 * native size and refits it to the widget size. Size changes refit all three images, and the
 * normal and pressed fits record the scale that the press zoom returns to. The widget's
 * press-state hooks then pick which image shows and run or snap the zoom. Switching scale-9 swaps
 * the renderers for the other kind and reloads them from the remembered names, and cloning replays
 * a model's settings through the same setters.
 */
#include "extensions/studio/GUI/UIWidgets/UIButton.h"

#include "engine/actions/CCActionTransform.h"
#include "engine/label_nodes/CCLabelTTF.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "extensions/studio/GUI/UIWidgets/UIWidgetRenderers.h"

namespace engine {
namespace gui {

using extension::CCScale9Sprite;

namespace {

// Images sit at a lower z than the title, so the title draws over whichever image is showing.
const int kImageZ = -2;
const int kTitleZ = -1;
// How long the zoom of a press takes, and how much it grows.
const float kZoomDuration = 0.05f;
const float kZoomGrowth = 0.1f;

// Every caller stops the node's running actions first, so a new zoom never competes with an
// unfinished one.
void zoomTo(CCNode* node, float scaleX, float scaleY)
{
    node->runAction(CCScaleTo::create(kZoomDuration, scaleX, scaleY));
}

} // namespace

// The renderers stay null until initRenderer creates them; the recorded scales start at 1, the
// unscaled size, until a plain fit reads others back.
Button::Button()
    : m_pButtonNormalRenderer(nullptr)
    , m_pButtonClickedRenderer(nullptr)
    , m_pButtonDisableRenderer(nullptr)
    , m_pTitleRenderer(nullptr)
    , m_strNormalFileName("")
    , m_strClickedFileName("")
    , m_strDisabledFileName("")
    , m_bPrevIgnoreSize(true)
    , m_bScale9Enabled(false)
    , m_capInsetsNormal(CCRect(0, 0, 0, 0))
    , m_capInsetsPressed(CCRect(0, 0, 0, 0))
    , m_capInsetsDisabled(CCRect(0, 0, 0, 0))
    , m_eNormalTexType(UI_TEX_TYPE_LOCAL)
    , m_ePressedTexType(UI_TEX_TYPE_LOCAL)
    , m_eDisabledTexType(UI_TEX_TYPE_LOCAL)
    , m_normalTextureSize(CCSize(0, 0))
    , m_pressedTextureSize(CCSize(0, 0))
    , m_disabledTextureSize(CCSize(0, 0))
    , m_bPressedActionEnabled(false)
    , m_titleColor(ccWHITE)
    , m_fNormalTextureScaleXInSize(1.0f)
    , m_fNormalTextureScaleYInSize(1.0f)
    , m_fPressedTextureScaleXInSize(1.0f)
    , m_fPressedTextureScaleYInSize(1.0f)
    , m_bNormalTextureLoaded(false)
    , m_bPressedTextureLoaded(false)
    , m_bDisabledTextureLoaded(false)
{
}

Button::~Button() {}

// On a failed init the widget is deleted and null is returned; on success it is autoreleased, so
// the caller must retain it or add it to a parent to keep it.
Button* Button::create()
{
    Button* widget = new Button();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool Button::init()
{
    return Widget::init();
}

// Plain sprites match the scale-9 flag's initial false; setScale9Enabled later replaces the three
// image renderers but never the title.
void Button::initRenderer()
{
    m_pButtonNormalRenderer = CCSprite::create();
    m_pButtonClickedRenderer = CCSprite::create();
    m_pButtonDisableRenderer = CCSprite::create();
    m_pTitleRenderer = CCLabelTTF::create();
    CCNodeRGBA::addChild(m_pButtonNormalRenderer, kImageZ, -1);
    CCNodeRGBA::addChild(m_pButtonClickedRenderer, kImageZ, -1);
    CCNodeRGBA::addChild(m_pButtonDisableRenderer, kImageZ, -1);
    CCNodeRGBA::addChild(m_pTitleRenderer, kTitleZ, -1);
}

// ---- Images ------------------------------------------------------------------

void Button::loadTextures(const char* normal, const char* selected, const char* disabled, TextureResType texType)
{
    loadTextureNormal(normal, texType);
    loadTexturePressed(selected, texType);
    loadTextureDisabled(disabled, texType);
}

void Button::loadTextureNormal(const char* normal, TextureResType texType)
{
    // A null or empty name returns before anything is stored, so the previous image, name and
    // loaded flag stay; setScale9Enabled and cloning rely on this to skip images that were never
    // set.
    if (!normal || normal[0] == '\0') {
        return;
    }
    m_strNormalFileName = normal;
    m_eNormalTexType = texType;
    renderers::loadImage(m_pButtonNormalRenderer, m_bScale9Enabled, normal, texType);
    // The stored normal insets go onto the newly loaded image; per the header they only show in
    // scale-9 mode.
    renderers::applyCapInsets(m_pButtonNormalRenderer, m_bScale9Enabled, m_capInsetsNormal);
    // The native size must be read before the refit below, which stretches from it; in ignore-size
    // mode that refit also makes it the widget size.
    m_normalTextureSize = m_pButtonNormalRenderer->getContentSize();
    renderers::cascadeColorAndOpacity(this);
    updateAnchorPoint();
    normalTextureScaleChangedWithSize();
    m_bNormalTextureLoaded = true;
}

void Button::loadTexturePressed(const char* selected, TextureResType texType)
{
    if (!selected || selected[0] == '\0') {
        return;
    }
    m_strClickedFileName = selected;
    m_ePressedTexType = texType;
    renderers::loadImage(m_pButtonClickedRenderer, m_bScale9Enabled, selected, texType);
    renderers::applyCapInsets(m_pButtonClickedRenderer, m_bScale9Enabled, m_capInsetsPressed);
    m_pressedTextureSize = m_pButtonClickedRenderer->getContentSize();
    renderers::cascadeColorAndOpacity(this);
    updateAnchorPoint();
    // Unlike the normal image, the pressed image's size never becomes the widget size; it only
    // feeds the stretch.
    pressedTextureScaleChangedWithSize();
    // From here on the press hooks swap to the pressed image instead of zooming the normal one.
    m_bPressedTextureLoaded = true;
}

void Button::loadTextureDisabled(const char* disabled, TextureResType texType)
{
    if (!disabled || disabled[0] == '\0') {
        return;
    }
    m_strDisabledFileName = disabled;
    m_eDisabledTexType = texType;
    renderers::loadImage(m_pButtonDisableRenderer, m_bScale9Enabled, disabled, texType);
    renderers::applyCapInsets(m_pButtonDisableRenderer, m_bScale9Enabled, m_capInsetsDisabled);
    m_disabledTextureSize = m_pButtonDisableRenderer->getContentSize();
    renderers::cascadeColorAndOpacity(this);
    updateAnchorPoint();
    // The disabled image has no recorded scale, as it is never zoomed.
    disabledTextureScaleChangedWithSize();
    m_bDisabledTextureLoaded = true;
}

// One rect for all three looks; each is stored, so it survives a later scale-9 switch.
void Button::setCapInsets(const CCRect& capInsets)
{
    setCapInsetsNormalRenderer(capInsets);
    setCapInsetsPressedRenderer(capInsets);
    setCapInsetsDisabledRenderer(capInsets);
}

void Button::setCapInsetsNormalRenderer(const CCRect& capInsets)
{
    m_capInsetsNormal = capInsets;
    renderers::applyCapInsets(m_pButtonNormalRenderer, m_bScale9Enabled, capInsets);
}

void Button::setCapInsetsPressedRenderer(const CCRect& capInsets)
{
    m_capInsetsPressed = capInsets;
    renderers::applyCapInsets(m_pButtonClickedRenderer, m_bScale9Enabled, capInsets);
}

void Button::setCapInsetsDisabledRenderer(const CCRect& capInsets)
{
    m_capInsetsDisabled = capInsets;
    renderers::applyCapInsets(m_pButtonDisableRenderer, m_bScale9Enabled, capInsets);
}

void Button::setScale9Enabled(bool enabled)
{
    // Returning early keeps the renderers, which would otherwise be rebuilt and reloaded for
    // nothing.
    if (m_bScale9Enabled == enabled) {
        return;
    }
    // With the style reset, getVirtualRenderer returns null while bright until a look is applied
    // again.
    m_eBrightStyle = BRIGHT_NONE;
    m_bScale9Enabled = enabled;
    // The old renderers are removed with cleanup, which stops their actions, and the members are
    // reassigned at once below.
    CCNodeRGBA::removeChild(m_pButtonNormalRenderer, true);
    CCNodeRGBA::removeChild(m_pButtonClickedRenderer, true);
    CCNodeRGBA::removeChild(m_pButtonDisableRenderer, true);
    if (m_bScale9Enabled) {
        m_pButtonNormalRenderer = CCScale9Sprite::create();
        m_pButtonClickedRenderer = CCScale9Sprite::create();
        m_pButtonDisableRenderer = CCScale9Sprite::create();
    } else {
        m_pButtonNormalRenderer = CCSprite::create();
        m_pButtonClickedRenderer = CCSprite::create();
        m_pButtonDisableRenderer = CCSprite::create();
    }
    CCNodeRGBA::addChild(m_pButtonNormalRenderer, kImageZ, -1);
    CCNodeRGBA::addChild(m_pButtonClickedRenderer, kImageZ, -1);
    CCNodeRGBA::addChild(m_pButtonDisableRenderer, kImageZ, -1);
    // Copies are taken so no reload reads from the member string it is about to overwrite; an
    // empty name makes its loader return early, leaving that renderer blank.
    const std::string normal = m_strNormalFileName;
    const std::string pressed = m_strClickedFileName;
    const std::string disabled = m_strDisabledFileName;
    loadTextureNormal(normal.c_str(), m_eNormalTexType);
    loadTexturePressed(pressed.c_str(), m_ePressedTexType);
    loadTextureDisabled(disabled.c_str(), m_eDisabledTexType);
    // Hands the helper the last accepted ignore-size value along with the new mode.
    renderers::followScale9(this, m_bScale9Enabled, m_bPrevIgnoreSize);
    setCapInsetsNormalRenderer(m_capInsetsNormal);
    setCapInsetsPressedRenderer(m_capInsetsPressed);
    setCapInsetsDisabledRenderer(m_capInsetsDisabled);
    updateAnchorPoint();
    // Called last, once the new renderers are loaded and fitted, so the look it applies lands on
    // them.
    setBright(m_bBright);
}

void Button::ignoreContentAdaptWithSize(bool ignore)
{
    // In scale-9 mode only a request to turn ignore-size on is dropped; turning it off passes
    // through.
    if (m_bScale9Enabled && ignore) {
        return;
    }
    Widget::ignoreContentAdaptWithSize(ignore);
    // Records only accepted values, which setScale9Enabled later hands to followScale9.
    m_bPrevIgnoreSize = ignore;
}

// ---- Fits --------------------------------------------------------------------

void Button::onSizeChanged()
{
    // After the base class has taken the new size, each image is refitted to it.
    Widget::onSizeChanged();
    normalTextureScaleChangedWithSize();
    pressedTextureScaleChangedWithSize();
    disabledTextureScaleChangedWithSize();
    // A new size moves the centre of the images: the title follows.
    placeTitle();
}

// The fits set the images' scales outright: a press zoom still running
// would otherwise finish later at the scale of the old size.
void Button::normalTextureScaleChangedWithSize()
{
    m_pButtonNormalRenderer->stopAllActions();
    // In ignore-size mode a plain normal image shows at native size and sets the widget size; a
    // scale-9 one is left as it is.
    if (m_bIgnoreSize) {
        if (!m_bScale9Enabled) {
            m_pButtonNormalRenderer->setScale(1.0f);
            m_fNormalTextureScaleXInSize = m_fNormalTextureScaleYInSize = 1.0f;
            m_size = m_normalTextureSize;
        }
        return;
    }
    if (m_bScale9Enabled) {
        // A scale-9 image is resized rather than scaled, so its recorded scale is 1 and the zoom
        // works from there.
        renderers::setPreferredSize(m_pButtonNormalRenderer, m_size);
        m_fNormalTextureScaleXInSize = m_fNormalTextureScaleYInSize = 1.0f;
        return;
    }
    // The recorded scales are read back from the renderer, so the zoom returns to whatever the
    // stretch chose; when the helper returns false the earlier ones are kept.
    if (renderers::stretchTo(m_pButtonNormalRenderer, m_normalTextureSize, m_size)) {
        m_fNormalTextureScaleXInSize = m_pButtonNormalRenderer->getScaleX();
        m_fNormalTextureScaleYInSize = m_pButtonNormalRenderer->getScaleY();
    }
}

void Button::pressedTextureScaleChangedWithSize()
{
    m_pButtonClickedRenderer->stopAllActions();
    // Unlike the normal fit, ignore-size never changes the widget size here.
    if (m_bIgnoreSize) {
        if (!m_bScale9Enabled) {
            m_pButtonClickedRenderer->setScale(1.0f);
            m_fPressedTextureScaleXInSize = m_fPressedTextureScaleYInSize = 1.0f;
        }
        return;
    }
    if (m_bScale9Enabled) {
        renderers::setPreferredSize(m_pButtonClickedRenderer, m_size);
        m_fPressedTextureScaleXInSize = m_fPressedTextureScaleYInSize = 1.0f;
        return;
    }
    if (renderers::stretchTo(m_pButtonClickedRenderer, m_pressedTextureSize, m_size)) {
        m_fPressedTextureScaleXInSize = m_pButtonClickedRenderer->getScaleX();
        m_fPressedTextureScaleYInSize = m_pButtonClickedRenderer->getScaleY();
    }
}

void Button::disabledTextureScaleChangedWithSize()
{
    // No actions are stopped and no scale is recorded, since the disabled image is never zoomed.
    if (m_bIgnoreSize) {
        if (!m_bScale9Enabled) {
            m_pButtonDisableRenderer->setScale(1.0f);
        }
        return;
    }
    if (m_bScale9Enabled) {
        renderers::setPreferredSize(m_pButtonDisableRenderer, m_size);
        return;
    }
    renderers::stretchTo(m_pButtonDisableRenderer, m_disabledTextureSize, m_size);
}

// ---- Looks -------------------------------------------------------------------

void Button::onPressStateChangedToNormal()
{
    m_pButtonNormalRenderer->setVisible(true);
    m_pButtonClickedRenderer->setVisible(false);
    m_pButtonDisableRenderer->setVisible(false);
    // With a pressed image the zoom back is optional and follows the pressed action; without one
    // the normal image always zooms back, since it is what grew while pressed.
    if (m_bPressedTextureLoaded) {
        if (m_bPressedActionEnabled) {
            m_pButtonNormalRenderer->stopAllActions();
            m_pButtonClickedRenderer->stopAllActions();
            zoomTo(m_pButtonNormalRenderer, m_fNormalTextureScaleXInSize, m_fNormalTextureScaleYInSize);
            // The hidden pressed image snaps back at once so the next press zooms from its fitted
            // scale.
            m_pButtonClickedRenderer->setScaleX(m_fPressedTextureScaleXInSize);
            m_pButtonClickedRenderer->setScaleY(m_fPressedTextureScaleYInSize);
        }
    } else {
        m_pButtonNormalRenderer->stopAllActions();
        zoomTo(m_pButtonNormalRenderer, m_fNormalTextureScaleXInSize, m_fNormalTextureScaleYInSize);
    }
}

void Button::onPressStateChangedToPressed()
{
    // Both targets come from the pressed image's fitted scale: fitted 2.0 by 1.0 gives 2.1 by 1.1.
    const float zoomX = m_fPressedTextureScaleXInSize + kZoomGrowth;
    const float zoomY = m_fPressedTextureScaleYInSize + kZoomGrowth;
    if (m_bPressedTextureLoaded) {
        m_pButtonNormalRenderer->setVisible(false);
        m_pButtonClickedRenderer->setVisible(true);
        m_pButtonDisableRenderer->setVisible(false);
        if (m_bPressedActionEnabled) {
            m_pButtonNormalRenderer->stopAllActions();
            m_pButtonClickedRenderer->stopAllActions();
            zoomTo(m_pButtonClickedRenderer, zoomX, zoomY);
            // The hidden normal image is set to the zoomed scale so that on release it shrinks
            // back from there, matching the pressed image.
            m_pButtonNormalRenderer->setScaleX(zoomX);
            m_pButtonNormalRenderer->setScaleY(zoomY);
        }
    } else {
        // Without a pressed image the normal image stays up and zooms itself, whatever the
        // pressed-action flag says.
        m_pButtonNormalRenderer->setVisible(true);
        m_pButtonClickedRenderer->setVisible(true);
        m_pButtonDisableRenderer->setVisible(false);
        m_pButtonNormalRenderer->stopAllActions();
        zoomTo(m_pButtonNormalRenderer, zoomX, zoomY);
    }
}

void Button::onPressStateChangedToDisabled()
{
    m_pButtonNormalRenderer->setVisible(false);
    m_pButtonClickedRenderer->setVisible(false);
    m_pButtonDisableRenderer->setVisible(true);
    // Scales are snapped back without animation so no part of a press zoom carries into the
    // disabled look.
    m_pButtonNormalRenderer->setScaleX(m_fNormalTextureScaleXInSize);
    m_pButtonNormalRenderer->setScaleY(m_fNormalTextureScaleYInSize);
    m_pButtonClickedRenderer->setScaleX(m_fPressedTextureScaleXInSize);
    m_pButtonClickedRenderer->setScaleY(m_fPressedTextureScaleYInSize);
}

// ---- Title -------------------------------------------------------------------

void Button::setTitleText(const std::string& text)
{
    m_pTitleRenderer->setString(text.c_str());
}

const char* Button::getTitleText() const
{
    return m_pTitleRenderer->getString();
}

void Button::setTitleColor(const ccColor3B& color)
{
    // Stored so setColor can restore it after tinting.
    m_titleColor = color;
    m_pTitleRenderer->updateDisplayedColor(color);
}

void Button::setTitleFontSize(float size)
{
    m_pTitleRenderer->setFontSize(size);
}

float Button::getTitleFontSize() const
{
    return m_pTitleRenderer->getFontSize();
}

void Button::setTitleFontName(const char* fontName)
{
    m_pTitleRenderer->setFontName(fontName);
}

const char* Button::getTitleFontName() const
{
    return m_pTitleRenderer->getFontName();
}

void Button::setColor(const ccColor3B& color)
{
    Widget::setColor(color);
    // Reapplied after the base tint so the title keeps the stored title colour rather than the
    // tint.
    m_pTitleRenderer->updateDisplayedColor(m_titleColor);
}

void Button::placeTitle()
{
    // Images are drawn at the widget origin with the same anchor, so their centre lies at (0.5 -
    // anchor) times the size: a 200 by 40 button anchored at (0, 0) puts the title at (100, 20),
    // and anchored at (0.5, 0.5) at the origin.
    const CCPoint& anchor = getAnchorPoint();
    m_pTitleRenderer->setPosition(
        CCPoint(m_size.width * (0.5f - anchor.x), m_size.height * (0.5f - anchor.y)));
}

// ---- Node overrides ----------------------------------------------------------

void Button::setFlipX(bool flipX)
{
    m_pTitleRenderer->setFlipX(flipX);
    // Scale-9 images are not flipped; only the title is.
    if (m_bScale9Enabled) {
        return;
    }
    renderers::setFlipX(m_pButtonNormalRenderer, flipX);
    renderers::setFlipX(m_pButtonClickedRenderer, flipX);
    renderers::setFlipX(m_pButtonDisableRenderer, flipX);
}

bool Button::isFlipX()
{
    // Read from the normal image, and always false in scale-9 mode even when the title was
    // flipped.
    return !m_bScale9Enabled && renderers::isFlipX(m_pButtonNormalRenderer);
}

void Button::setFlipY(bool flipY)
{
    m_pTitleRenderer->setFlipY(flipY);
    if (m_bScale9Enabled) {
        return;
    }
    renderers::setFlipY(m_pButtonNormalRenderer, flipY);
    renderers::setFlipY(m_pButtonClickedRenderer, flipY);
    renderers::setFlipY(m_pButtonDisableRenderer, flipY);
}

bool Button::isFlipY()
{
    return !m_bScale9Enabled && renderers::isFlipY(m_pButtonNormalRenderer);
}

void Button::setAnchorPoint(const CCPoint& pt)
{
    Widget::setAnchorPoint(pt);
    // Images take the widget's anchor so they line up with placeTitle's arithmetic.
    m_pButtonNormalRenderer->setAnchorPoint(pt);
    m_pButtonClickedRenderer->setAnchorPoint(pt);
    m_pButtonDisableRenderer->setAnchorPoint(pt);
    placeTitle();
}

const CCSize& Button::getContentSize() const
{
    // The normal image's native size, not the widget size; zero until a normal image loads.
    return m_normalTextureSize;
}

CCNode* Button::getVirtualRenderer()
{
    // Not being bright wins over the bright style; a bright widget in any style other than normal
    // or highlight, such as after a scale-9 switch, yields null.
    if (!m_bBright) {
        return m_pButtonDisableRenderer;
    }
    switch (m_eBrightStyle) {
    case BRIGHT_NORMAL:
        return m_pButtonNormalRenderer;
    case BRIGHT_HIGHLIGHT:
        return m_pButtonClickedRenderer;
    default:
        return nullptr;
    }
}

std::string Button::getDescription() const
{
    return "Button";
}

// ---- Cloning -----------------------------------------------------------------

Widget* Button::createCloneInstance()
{
    return Button::create();
}

void Button::copySpecialProperties(Widget* widget)
{
    Button* model = dynamic_cast<Button*>(widget);
    // A model that is not a Button leaves this one unchanged.
    if (!model) {
        return;
    }
    // Set before the switch so setScale9Enabled hands the model's ignore-size value to
    // followScale9.
    m_bPrevIgnoreSize = model->m_bPrevIgnoreSize;
    setScale9Enabled(model->m_bScale9Enabled);
    // Switching scale-9 on saved this clone's ignore-size; the model's is
    // the one to restore when scale-9 goes off.
    m_bPrevIgnoreSize = model->m_bPrevIgnoreSize;
    // Empty model names are skipped by the loaders, so images the model never set keep whatever
    // this clone already has.
    loadTextureNormal(model->m_strNormalFileName.c_str(), model->m_eNormalTexType);
    loadTexturePressed(model->m_strClickedFileName.c_str(), model->m_ePressedTexType);
    loadTextureDisabled(model->m_strDisabledFileName.c_str(), model->m_eDisabledTexType);
    setCapInsetsNormalRenderer(model->m_capInsetsNormal);
    setCapInsetsPressedRenderer(model->m_capInsetsPressed);
    setCapInsetsDisabledRenderer(model->m_capInsetsDisabled);
    setTitleText(model->getTitleText());
    setTitleFontName(model->getTitleFontName());
    setTitleFontSize(model->getTitleFontSize());
    setTitleColor(model->getTitleColor());
    setPressedActionEnabled(model->m_bPressedActionEnabled);
}

} // namespace gui
} // namespace engine
