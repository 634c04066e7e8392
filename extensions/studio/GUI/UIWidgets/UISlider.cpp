/*
 * Implements a slider from three children. The bar sits at z -3, the progress image at z -2, and a
 * plain node at z -1 holds three ball sprites, one shown for each press state.
 * barRendererScaleChangedWithSize sets m_fBarLength from the bar. setPercent uses that length to
 * place the ball and to cut or resize the progress image, and getPercentWithBallPos uses it to
 * turn a touch x into a percent. Image loads record their names and sources, so setScale9Enabled
 * can rebuild and reload both bars and copySpecialProperties can replay everything on a clone.
 * Touch begin and move set the percent and then notify the single listener.
 */
#include "extensions/studio/GUI/UIWidgets/UISlider.h"

#include "engine/sprite_nodes/CCSprite.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "extensions/studio/GUI/UIWidgets/UIWidgetRenderers.h"

namespace engine {
namespace gui {

using extension::CCScale9Sprite;

namespace {

// These z values draw the bar under the progress image and the ball above both.
const int kBarZ = -3;
const int kProgressZ = -2;
const int kBallZ = -1;

} // namespace

Slider::Slider()
    : m_pBarRenderer(nullptr)
    , m_pProgressBarRenderer(nullptr)
    , m_progressBarTextureSize(CCSize(0, 0))
    , m_pSlidBallNormalRenderer(nullptr)
    , m_pSlidBallPressedRenderer(nullptr)
    , m_pSlidBallDisabledRenderer(nullptr)
    , m_pSlidBallRenderer(nullptr)
    , m_fBarLength(0.0f)
    , m_nPercent(0)
    , m_bScale9Enabled(false)
    , m_bPrevIgnoreSize(true)
    , m_capInsetsBarRenderer(CCRect(0, 0, 0, 0))
    , m_capInsetsProgressBarRenderer(CCRect(0, 0, 0, 0))
    , m_pSliderEventListener(nullptr)
    , m_pfnSliderEventSelector(nullptr)
    , m_eBarTexType(UI_TEX_TYPE_LOCAL)
    , m_eProgressBarTexType(UI_TEX_TYPE_LOCAL)
    , m_eBallNTexType(UI_TEX_TYPE_LOCAL)
    , m_eBallPTexType(UI_TEX_TYPE_LOCAL)
    , m_eBallDTexType(UI_TEX_TYPE_LOCAL)
{
}

Slider::~Slider()
{
    m_pSliderEventListener = nullptr;
    m_pfnSliderEventSelector = nullptr;
}

Slider* Slider::create()
{
    Slider* widget = new Slider();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

void Slider::createBars()
{
    // Both bars are built in the current mode; this runs from initRenderer and from
    // setScale9Enabled.
    if (m_bScale9Enabled) {
        m_pBarRenderer = CCScale9Sprite::create();
        m_pProgressBarRenderer = CCScale9Sprite::create();
    } else {
        m_pBarRenderer = CCSprite::create();
        m_pProgressBarRenderer = CCSprite::create();
    }
    // The progress image is anchored at its left edge, so cutting or shrinking it keeps its start
    // fixed where the bar begins.
    m_pProgressBarRenderer->setAnchorPoint(CCPoint(0.0f, 0.5f));
    CCNodeRGBA::addChild(m_pBarRenderer, kBarZ, -1);
    CCNodeRGBA::addChild(m_pProgressBarRenderer, kProgressZ, -1);
}

void Slider::initRenderer()
{
    createBars();
    m_pSlidBallNormalRenderer = CCSprite::create();
    m_pSlidBallPressedRenderer = CCSprite::create();
    m_pSlidBallPressedRenderer->setVisible(false);
    m_pSlidBallDisabledRenderer = CCSprite::create();
    m_pSlidBallDisabledRenderer->setVisible(false);
    // One parent node holds the three ball sprites, so a single setPosition moves all of them.
    // Only the normal sprite is visible at first.
    m_pSlidBallRenderer = CCNode::create();
    m_pSlidBallRenderer->addChild(m_pSlidBallNormalRenderer);
    m_pSlidBallRenderer->addChild(m_pSlidBallPressedRenderer);
    m_pSlidBallRenderer->addChild(m_pSlidBallDisabledRenderer);
    CCNodeRGBA::addChild(m_pSlidBallRenderer, kBallZ, -1);
}

// ---- Images ------------------------------------------------------------------

void Slider::loadBarTexture(const char* fileName, TextureResType texType)
{
    if (!fileName || fileName[0] == '\0') {
        return;
    }
    m_strTextureFile = fileName;
    m_eBarTexType = texType;
    renderers::loadImage(m_pBarRenderer, m_bScale9Enabled, fileName, texType);
    renderers::cascadeColorAndOpacity(this);
    // The refit resets m_fBarLength from the new image and applies the percent again, which moves
    // the ball.
    barRendererScaleChangedWithSize();
}

void Slider::loadProgressBarTexture(const char* fileName, TextureResType texType)
{
    if (!fileName || fileName[0] == '\0') {
        return;
    }
    m_strProgressBarTextureFile = fileName;
    m_eProgressBarTexType = texType;
    renderers::loadImage(m_pProgressBarRenderer, m_bScale9Enabled, fileName, texType);
    renderers::cascadeColorAndOpacity(this);
    // The progress image's own size is recorded before the refit. setPercent cuts the plain
    // progress image from this width.
    m_pProgressBarRenderer->setAnchorPoint(CCPoint(0.0f, 0.5f));
    m_progressBarTextureSize = m_pProgressBarRenderer->getContentSize();
    progressBarRendererScaleChangedWithSize();
}

void Slider::loadSlidBallTextures(const char* normal, const char* pressed, const char* disabled,
                                  TextureResType texType)
{
    loadSlidBallTextureNormal(normal, texType);
    loadSlidBallTexturePressed(pressed, texType);
    loadSlidBallTextureDisabled(disabled, texType);
}

void Slider::loadSlidBallTextureNormal(const char* normal, TextureResType texType)
{
    if (!normal || normal[0] == '\0') {
        return;
    }
    m_strSlidBallNormalTextureFile = normal;
    m_eBallNTexType = texType;
    // Ball images are always loaded as plain sprites, whatever the scale-9 mode.
    renderers::loadImage(m_pSlidBallNormalRenderer, false, normal, texType);
    renderers::cascadeColorAndOpacity(this);
}

void Slider::loadSlidBallTexturePressed(const char* pressed, TextureResType texType)
{
    if (!pressed || pressed[0] == '\0') {
        return;
    }
    m_strSlidBallPressedTextureFile = pressed;
    m_eBallPTexType = texType;
    renderers::loadImage(m_pSlidBallPressedRenderer, false, pressed, texType);
    renderers::cascadeColorAndOpacity(this);
}

void Slider::loadSlidBallTextureDisabled(const char* disabled, TextureResType texType)
{
    if (!disabled || disabled[0] == '\0') {
        return;
    }
    m_strSlidBallDisabledTextureFile = disabled;
    m_eBallDTexType = texType;
    renderers::loadImage(m_pSlidBallDisabledRenderer, false, disabled, texType);
    renderers::cascadeColorAndOpacity(this);
}

void Slider::setScale9Enabled(bool enabled)
{
    if (m_bScale9Enabled == enabled) {
        return;
    }
    m_bScale9Enabled = enabled;
    // Both bars are replaced together so that they always share one renderer type.
    CCNodeRGBA::removeChild(m_pBarRenderer, true);
    CCNodeRGBA::removeChild(m_pProgressBarRenderer, true);
    m_pBarRenderer = nullptr;
    m_pProgressBarRenderer = nullptr;
    createBars();
    // The names are copied so that the load calls do not read from the members they assign. An
    // empty name leaves the rebuilt bar without an image.
    const std::string bar = m_strTextureFile;
    const std::string progress = m_strProgressBarTextureFile;
    loadBarTexture(bar.c_str(), m_eBarTexType);
    loadProgressBarTexture(progress.c_str(), m_eProgressBarTexType);
    renderers::followScale9(this, m_bScale9Enabled, m_bPrevIgnoreSize);
    // The insets are reapplied after loading because the new renderers have not received them yet.
    setCapInsetsBarRenderer(m_capInsetsBarRenderer);
    setCapInsetProgressBarRebderer(m_capInsetsProgressBarRenderer);
}

void Slider::setCapInsets(const CCRect& capInsets)
{
    // This applies the same insets to both bars.
    setCapInsetsBarRenderer(capInsets);
    setCapInsetProgressBarRebderer(capInsets);
}

void Slider::setCapInsetsBarRenderer(const CCRect& capInsets)
{
    m_capInsetsBarRenderer = capInsets;
    renderers::applyCapInsets(m_pBarRenderer, m_bScale9Enabled, capInsets);
}

void Slider::setCapInsetProgressBarRebderer(const CCRect& capInsets)
{
    m_capInsetsProgressBarRenderer = capInsets;
    renderers::applyCapInsets(m_pProgressBarRenderer, m_bScale9Enabled, capInsets);
}

void Slider::ignoreContentAdaptWithSize(bool ignore)
{
    // Ignoring the content size is refused in scale-9 mode. m_bPrevIgnoreSize keeps the last
    // choice that was accepted.
    if (m_bScale9Enabled && ignore) {
        return;
    }
    Widget::ignoreContentAdaptWithSize(ignore);
    m_bPrevIgnoreSize = ignore;
}

// ---- Percent -----------------------------------------------------------------

void Slider::setPercent(int percent)
{
    if (percent > 100) {
        percent = 100;
    }
    if (percent < 0) {
        percent = 0;
    }
    m_nPercent = percent;
    const float fraction = static_cast<float>(percent) / 100.0f;
    // With a bar length of 200 at 25%, the ball lands at -100 + 50 = -50. A scale-9 progress image
    // then gets a width of 50 at its own image height. A plain one has its texture rect cut to a
    // quarter of its image width. A bar length of 0 puts the ball at the origin.
    m_pSlidBallRenderer->setPosition(CCPoint(-m_fBarLength * 0.5f + fraction * m_fBarLength, 0.0f));
    if (m_bScale9Enabled) {
        renderers::setPreferredSize(m_pProgressBarRenderer,
                                    CCSize(fraction * m_fBarLength, m_progressBarTextureSize.height));
        return;
    }
    CCSprite* progress = static_cast<CCSprite*>(m_pProgressBarRenderer);
    CCRect rect = progress->getTextureRect();
    rect.size.width = m_progressBarTextureSize.width * fraction;
    progress->setTextureRect(rect, progress->isTextureRectRotated(), rect.size);
}

int Slider::getPercentWithBallPos(float x) const
{
    // A bar of no length has no position to measure against.
    if (m_fBarLength <= 0.0f) {
        return 0;
    }
    // With a bar length of 200, x = -50 gives (50 / 200) * 100 = 25. x = 130 gives 115, which is
    // held at 100, and x = -99.5 gives 0.25, which truncates to 0.
    const float percent = (x + m_fBarLength * 0.5f) / m_fBarLength * 100.0f;
    // Kept within range before the conversion, which truncates toward zero.
    if (!(percent > 0.0f)) {
        return 0;
    }
    if (percent >= 100.0f) {
        return 100;
    }
    return static_cast<int>(percent);
}

void Slider::addEventListenerSlider(CCObject* target, SEL_SlidPercentChangedEvent selector)
{
    // A single pair is stored, and a later call replaces it.
    m_pSliderEventListener = target;
    m_pfnSliderEventSelector = selector;
}

void Slider::percentChangedEvent()
{
    if (m_pSliderEventListener && m_pfnSliderEventSelector) {
        (m_pSliderEventListener->*m_pfnSliderEventSelector)(this, SLIDER_PERCENTCHANGED);
    }
}

// ---- Touch -------------------------------------------------------------------

bool Slider::onTouchBegan(CCTouch* touch, CCEvent* event)
{
    const bool pass = Widget::onTouchBegan(touch, event);
    // If the base class marked the touch as a hit, the touch's start point is taken into node
    // space and chosen as the percent. That percent is reported even when it has not changed.
    if (m_bHitted) {
        const CCPoint nsp = convertToNodeSpace(m_touchStartPos);
        setPercent(getPercentWithBallPos(nsp.x));
        percentChangedEvent();
    }
    return pass;
}

void Slider::onTouchMoved(CCTouch* touch, CCEvent*)
{
    m_touchMovePos = touch->getLocation();
    const CCPoint nsp = convertToNodeSpace(m_touchMovePos);
    // setPercent then places the ball again at the truncated percent, so it ends on whole-percent
    // positions within the bar.
    m_pSlidBallRenderer->setPosition(CCPoint(nsp.x, 0.0f));
    setPercent(getPercentWithBallPos(nsp.x));
    percentChangedEvent();
}

void Slider::onTouchEnded(CCTouch* touch, CCEvent* event)
{
    Widget::onTouchEnded(touch, event);
}

void Slider::onTouchCancelled(CCTouch* touch, CCEvent* event)
{
    Widget::onTouchCancelled(touch, event);
}

// ---- Fits --------------------------------------------------------------------

void Slider::onSizeChanged()
{
    Widget::onSizeChanged();
    // The bar is refit first because it sets m_fBarLength, which the progress image's position and
    // cut depend on.
    barRendererScaleChangedWithSize();
    progressBarRendererScaleChangedWithSize();
}

void Slider::barRendererScaleChangedWithSize()
{
    if (m_bIgnoreSize) {
        // With the size ignored, the bar keeps scale 1 and the widget takes the bar image's size.
        // Any refit that reaches the end reapplies the percent so the ball follows the new length.
        m_pBarRenderer->setScale(1.0f);
        m_size = m_pBarRenderer->getContentSize();
        m_fBarLength = m_size.width;
    } else {
        m_fBarLength = m_size.width;
        if (m_bScale9Enabled) {
            renderers::setPreferredSize(m_pBarRenderer, m_size);
        } else if (!renderers::stretchTo(m_pBarRenderer, m_pBarRenderer->getContentSize(), m_size)) {
            return;
        }
    }
    setPercent(m_nPercent);
}

void Slider::progressBarRendererScaleChangedWithSize()
{
    if (m_bIgnoreSize) {
        // Before a progress image has been loaded its size is zero: it then
        // stays at scale 1.
        if (!m_bScale9Enabled) {
            // Here m_size already holds the bar's size, because the bar was refit first, so a
            // plain progress image is stretched to match the bar.
            renderers::stretchTo(m_pProgressBarRenderer, m_progressBarTextureSize, m_size);
        }
    } else if (m_bScale9Enabled) {
        // This preferred size is overridden at once by setPercent, which sets the width to the
        // percent of the bar length at the image's height.
        renderers::setPreferredSize(m_pProgressBarRenderer, m_size);
    } else if (!renderers::stretchTo(m_pProgressBarRenderer, m_progressBarTextureSize, m_size)) {
        return;
    }
    // The progress image's left edge is pinned at the bar's start, -length/2.
    m_pProgressBarRenderer->setPosition(CCPoint(-m_fBarLength * 0.5f, 0.0f));
    setPercent(m_nPercent);
}

// ---- Looks -------------------------------------------------------------------

void Slider::onPressStateChangedToNormal()
{
    // Exactly one ball sprite is visible in each of the three states.
    m_pSlidBallNormalRenderer->setVisible(true);
    m_pSlidBallPressedRenderer->setVisible(false);
    m_pSlidBallDisabledRenderer->setVisible(false);
}

void Slider::onPressStateChangedToPressed()
{
    m_pSlidBallNormalRenderer->setVisible(false);
    m_pSlidBallPressedRenderer->setVisible(true);
    m_pSlidBallDisabledRenderer->setVisible(false);
}

void Slider::onPressStateChangedToDisabled()
{
    m_pSlidBallNormalRenderer->setVisible(false);
    m_pSlidBallPressedRenderer->setVisible(false);
    m_pSlidBallDisabledRenderer->setVisible(true);
}

// ---- Node overrides ----------------------------------------------------------

const CCSize& Slider::getContentSize() const
{
    // The slider reports the bar renderer's size as its own.
    return m_pBarRenderer->getContentSize();
}

CCNode* Slider::getVirtualRenderer()
{
    return m_pBarRenderer;
}

std::string Slider::getDescription() const
{
    return "Slider";
}

Widget* Slider::createCloneInstance()
{
    return Slider::create();
}

void Slider::copySpecialProperties(Widget* widget)
{
    Slider* model = dynamic_cast<Slider*>(widget);
    if (!model) {
        return;
    }
    m_bPrevIgnoreSize = model->m_bPrevIgnoreSize;
    // The mode is set first so the images below load into renderers of the matching type. The
    // percent is set last, after those renderers have been rebuilt.
    setScale9Enabled(model->m_bScale9Enabled);
    // Switching scale-9 on saved this clone's ignore-size; the model's is
    // the one to restore when scale-9 goes off.
    m_bPrevIgnoreSize = model->m_bPrevIgnoreSize;
    loadBarTexture(model->m_strTextureFile.c_str(), model->m_eBarTexType);
    loadProgressBarTexture(model->m_strProgressBarTextureFile.c_str(), model->m_eProgressBarTexType);
    loadSlidBallTextureNormal(model->m_strSlidBallNormalTextureFile.c_str(), model->m_eBallNTexType);
    loadSlidBallTexturePressed(model->m_strSlidBallPressedTextureFile.c_str(), model->m_eBallPTexType);
    loadSlidBallTextureDisabled(model->m_strSlidBallDisabledTextureFile.c_str(), model->m_eBallDTexType);
    setPercent(model->getPercent());
}

void Slider::dropEventListener(CCObject* target)
{
    // The listener is cleared only if it is the given target, and the call is always passed on to
    // the base.
    if (target && m_pSliderEventListener == target) {
        m_pSliderEventListener = nullptr;
        m_pfnSliderEventSelector = nullptr;
    }
    Widget::dropEventListener(target);
}

} // namespace gui
} // namespace engine
