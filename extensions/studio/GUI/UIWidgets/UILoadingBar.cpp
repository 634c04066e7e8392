/*
 * Shows a percent by shrinking one renderer, either a plain sprite or a scale-9 sprite, that sits
 * as a child of the widget. loadTexture records the image name and source, loads the image and
 * keeps its own size. It then sets the anchor for the direction, refits the renderer to the widget
 * and cuts it to the stored percent. barRendererScaleChangedWithSize sets m_fTotalLength, and
 * setPercent refuses to work until that length is positive. setScale9Enabled swaps the renderer
 * type and replays the stored file, insets and percent, and copySpecialProperties replays the same
 * state on a clone.
 */
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"

#include "engine/sprite_nodes/CCSprite.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "extensions/studio/GUI/UIWidgets/UIWidgetRenderers.h"

namespace engine {
namespace gui {

using extension::CCScale9Sprite;

LoadingBar::LoadingBar()
    : m_nBarType(LoadingBarTypeLeft)
    , m_nPercent(100)
    , m_fTotalLength(0.0f)
    , m_pBarRenderer(nullptr)
    , m_eRenderBarTexType(UI_TEX_TYPE_LOCAL)
    , m_barRendererTextureSize(CCSize(0, 0))
    , m_bScale9Enabled(false)
    , m_bPrevIgnoreSize(true)
    , m_capInsets(CCRect(0, 0, 0, 0))
    , m_strTextureFile("")
{
}

LoadingBar::~LoadingBar() {}

LoadingBar* LoadingBar::create()
{
    LoadingBar* widget = new LoadingBar();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

// The bar starts as a plain sprite anchored at its left-middle point, which matches the default
// left direction. It is added at z -1.
void LoadingBar::initRenderer()
{
    m_pBarRenderer = CCSprite::create();
    CCNodeRGBA::addChild(m_pBarRenderer, -1, -1);
    m_pBarRenderer->setAnchorPoint(CCPoint(0.0f, 0.5f));
}

// For the left direction, the renderer's left edge is pinned at -total/2, so the bar grows
// rightward across a span centred on the origin. With a total of 200 the edge sits at -100, and a
// plain bar at 50% covers -100..0. The right direction pins the right edge at +100 instead. Only
// plain sprites are mirrored.
void LoadingBar::applyDirection()
{
    switch (m_nBarType) {
    case LoadingBarTypeLeft:
        m_pBarRenderer->setAnchorPoint(CCPoint(0.0f, 0.5f));
        m_pBarRenderer->setPosition(CCPoint(-m_fTotalLength * 0.5f, 0.0f));
        if (!m_bScale9Enabled) {
            renderers::setFlipX(m_pBarRenderer, false);
        }
        break;
    case LoadingBarTypeRight:
        m_pBarRenderer->setAnchorPoint(CCPoint(1.0f, 0.5f));
        m_pBarRenderer->setPosition(CCPoint(m_fTotalLength * 0.5f, 0.0f));
        if (!m_bScale9Enabled) {
            renderers::setFlipX(m_pBarRenderer, true);
        }
        break;
    default:
        break;
    }
}

void LoadingBar::setDirection(LoadingBarType direction)
{
    // An unchanged direction returns early and does not re-anchor the bar.
    if (m_nBarType == direction) {
        return;
    }
    m_nBarType = direction;
    applyDirection();
}

void LoadingBar::loadTexture(const char* texture, TextureResType texType)
{
    if (!texture || texture[0] == '\0') {
        return;
    }
    m_strTextureFile = texture;
    m_eRenderBarTexType = texType;
    renderers::loadImage(m_pBarRenderer, m_bScale9Enabled, texture, texType);
    // The stored insets are applied again because the renderer has just received a new image.
    renderers::applyCapInsets(m_pBarRenderer, m_bScale9Enabled, m_capInsets);
    renderers::cascadeColorAndOpacity(this);
    // The image's own size is read here, before the refit below, because that refit and setPercent
    // both measure from it.
    m_barRendererTextureSize = m_pBarRenderer->getContentSize();
    applyDirection();
    barRendererScaleChangedWithSize();
    // A freshly loaded image is whole: cut it to the percent the bar holds.
    setPercent(m_nPercent);
}

void LoadingBar::setScale9Enabled(bool enabled)
{
    if (m_bScale9Enabled == enabled) {
        return;
    }
    m_bScale9Enabled = enabled;
    // The old renderer is removed before its replacement of the other type is added at the same z.
    CCNodeRGBA::removeChild(m_pBarRenderer, true);
    m_pBarRenderer = nullptr;
    if (m_bScale9Enabled) {
        m_pBarRenderer = CCScale9Sprite::create();
    } else {
        m_pBarRenderer = CCSprite::create();
    }
    CCNodeRGBA::addChild(m_pBarRenderer, -1, -1);
    applyDirection();
    // The name is copied first so that loadTexture does not read from the member string it
    // assigns. An empty name makes loadTexture return at once, and the new renderer stays without
    // an image.
    const std::string file = m_strTextureFile;
    loadTexture(file.c_str(), m_eRenderBarTexType);
    renderers::followScale9(this, m_bScale9Enabled, m_bPrevIgnoreSize);
    setCapInsets(m_capInsets);
    setPercent(m_nPercent);
}

void LoadingBar::setCapInsets(const CCRect& capInsets)
{
    m_capInsets = capInsets;
    renderers::applyCapInsets(m_pBarRenderer, m_bScale9Enabled, capInsets);
}

void LoadingBar::ignoreContentAdaptWithSize(bool ignore)
{
    // Ignoring the content size is refused in scale-9 mode. m_bPrevIgnoreSize keeps the last
    // choice that was accepted and is passed to followScale9 when the mode changes.
    if (m_bScale9Enabled && ignore) {
        return;
    }
    Widget::ignoreContentAdaptWithSize(ignore);
    m_bPrevIgnoreSize = ignore;
}

void LoadingBar::setPercent(int percent)
{
    // A bar without a length has nothing to cut, and nothing is stored.
    if (percent < 0 || percent > 100 || m_fTotalLength <= 0.0f) {
        return;
    }
    // Scale-9: with a total of 200 at 30%, the preferred width becomes 60 at the widget's height.
    // Plain: with an image 200 wide, the texture rect shrinks to 60 and keeps its origin, so the
    // left 60 pixels stay visible. Any scale set by the refit still applies.
    m_nPercent = percent;
    const float fraction = static_cast<float>(percent) / 100.0f;
    if (m_bScale9Enabled) {
        renderers::setPreferredSize(m_pBarRenderer, CCSize(m_fTotalLength * fraction, m_size.height));
        return;
    }
    CCSprite* sprite = static_cast<CCSprite*>(m_pBarRenderer);
    CCRect rect = sprite->getTextureRect();
    rect.size.width = m_barRendererTextureSize.width * fraction;
    sprite->setTextureRect(rect, sprite->isTextureRectRotated(), rect.size);
}

void LoadingBar::onSizeChanged()
{
    Widget::onSizeChanged();
    barRendererScaleChangedWithSize();
}

void LoadingBar::barRendererScaleChangedWithSize()
{
    // When the size is ignored, a plain bar takes the image's own width as its length, drops its
    // scale and gives the widget the image's size. Otherwise the widget's width becomes the
    // length. If stretchTo reports false, the position is left unchanged.
    if (m_bIgnoreSize) {
        if (!m_bScale9Enabled) {
            m_fTotalLength = m_barRendererTextureSize.width;
            m_pBarRenderer->setScale(1.0f);
            m_size = m_barRendererTextureSize;
        }
    } else {
        m_fTotalLength = m_size.width;
        if (m_bScale9Enabled) {
            renderers::setPreferredSize(m_pBarRenderer,
                                        CCSize(m_fTotalLength * static_cast<float>(m_nPercent) / 100.0f, m_size.height));
        } else if (!renderers::stretchTo(m_pBarRenderer, m_barRendererTextureSize, m_size)) {
            return;
        }
    }
    switch (m_nBarType) {
    case LoadingBarTypeLeft:
        m_pBarRenderer->setPosition(CCPoint(-m_fTotalLength * 0.5f, 0.0f));
        break;
    case LoadingBarTypeRight:
        m_pBarRenderer->setPosition(CCPoint(m_fTotalLength * 0.5f, 0.0f));
        break;
    default:
        break;
    }
}

const CCSize& LoadingBar::getContentSize() const
{
    // This returns the image's own size, not the widget's size.
    return m_barRendererTextureSize;
}

CCNode* LoadingBar::getVirtualRenderer()
{
    return m_pBarRenderer;
}

std::string LoadingBar::getDescription() const
{
    return "LoadingBar";
}

Widget* LoadingBar::createCloneInstance()
{
    return LoadingBar::create();
}

void LoadingBar::copySpecialProperties(Widget* widget)
{
    LoadingBar* model = dynamic_cast<LoadingBar*>(widget);
    if (!model) {
        return;
    }
    // The model's value is set first so that setScale9Enabled passes it to followScale9. The mode
    // changes before the image loads so the image goes into the right kind of renderer, and the
    // direction is set last.
    m_bPrevIgnoreSize = model->m_bPrevIgnoreSize;
    setScale9Enabled(model->m_bScale9Enabled);
    // Switching scale-9 on saved this clone's ignore-size; the model's is
    // the one to restore when scale-9 goes off.
    m_bPrevIgnoreSize = model->m_bPrevIgnoreSize;
    loadTexture(model->m_strTextureFile.c_str(), model->m_eRenderBarTexType);
    setCapInsets(model->m_capInsets);
    setPercent(model->m_nPercent);
    setDirection(model->m_nBarType);
}

} // namespace gui
} // namespace engine
