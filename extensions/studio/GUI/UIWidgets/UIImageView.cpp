/*
 * Shows one image through a single renderer child, which is a CCSprite in plain mode or a
 * CCScale9Sprite in scale-9 mode. loadTexture remembers the file name and source, loads the image
 * into the current renderer, records the image's size and refits it. setScale9Enabled swaps the
 * renderer and then replays the remembered name and insets into the new one, which is why they are
 * stored before any loading. Resizing and each load end in imageTextureScaleChangedWithSize, which
 * either fits the renderer to the widget's size or makes the widget take the image's size.
 */
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

#include "engine/sprite_nodes/CCSprite.h"
#include "extensions/GUI/CCControlExtension/CCScale9Sprite.h"
#include "extensions/studio/GUI/UIWidgets/UIWidgetRenderers.h"

namespace engine {
namespace gui {

using extension::CCScale9Sprite;

ImageView::ImageView()
    : m_bScale9Enabled(false)
    , m_bPrevIgnoreSize(true)
    , m_capInsets(CCRect(0, 0, 0, 0))
    , m_pImageRenderer(nullptr)
    , m_strTextureFile("")
    , m_imageTexType(UI_TEX_TYPE_LOCAL)
    , m_imageTextureSize(CCSize(0, 0))
{
}

ImageView::~ImageView() {}

// A failed init deletes the widget and returns nullptr; on success the widget is autoreleased, so
// a caller that keeps it must retain it or add it to a parent.
ImageView* ImageView::create()
{
    ImageView* widget = new ImageView();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

void ImageView::initRenderer()
{
    // z-order -1 puts the image below any child added at the default z-order of 0.
    m_pImageRenderer = CCSprite::create();
    CCNodeRGBA::addChild(m_pImageRenderer, -1, -1);
}

void ImageView::loadTexture(const char* fileName, TextureResType texType)
{
    // Returning before the name is stored means a later reload from setScale9Enabled, with no name
    // yet, also does nothing.
    if (!fileName || fileName[0] == '\0') {
        return;
    }
    m_strTextureFile = fileName;
    m_imageTexType = texType;
    renderers::loadImage(m_pImageRenderer, m_bScale9Enabled, fileName, texType, true);
    if (m_bScale9Enabled) {
        renderers::applyCapInsets(m_pImageRenderer, true, m_capInsets);
    }
    // This stored size is what getContentSize returns and the size a plain image is stretched
    // from.
    m_imageTextureSize = m_pImageRenderer->getContentSize();
    renderers::cascadeColorAndOpacity(this);
    updateAnchorPoint();
    imageTextureScaleChangedWithSize();
}

void ImageView::setTextureRect(const CCRect& rect)
{
    // In scale-9 mode the renderer is not a CCSprite, so the cast is only made in plain mode.
    if (!m_bScale9Enabled) {
        static_cast<CCSprite*>(m_pImageRenderer)->setTextureRect(rect);
    }
}

void ImageView::setScale9Enabled(bool enabled)
{
    // An unchanged mode returns early, so the renderer and its loaded image are not rebuilt.
    if (m_bScale9Enabled == enabled) {
        return;
    }
    m_bScale9Enabled = enabled;
    CCNodeRGBA::removeChild(m_pImageRenderer, true);
    m_pImageRenderer = nullptr;
    if (m_bScale9Enabled) {
        m_pImageRenderer = CCScale9Sprite::create();
    } else {
        m_pImageRenderer = CCSprite::create();
    }
    CCNodeRGBA::addChild(m_pImageRenderer, -1, -1);
    // Reloads the remembered image into the new renderer; with no name stored yet, loadTexture
    // returns at once.
    loadTexture(m_strTextureFile.c_str(), m_imageTexType);
    renderers::followScale9(this, m_bScale9Enabled, m_bPrevIgnoreSize);
    // Reapplies the remembered insets to the new renderer, with the scale-9 flag telling
    // applyCapInsets which kind it is.
    setCapInsets(m_capInsets);
    updateAnchorPoint();
}

void ImageView::ignoreContentAdaptWithSize(bool ignore)
{
    // Scale-9 needs a size of its own, so only a request to follow the content is refused; turning
    // it off still passes through.
    if (m_bScale9Enabled && ignore) {
        return;
    }
    Widget::ignoreContentAdaptWithSize(ignore);
    // Remembered so that it can be handed to followScale9 when scale-9 is switched off again.
    m_bPrevIgnoreSize = ignore;
}

void ImageView::setCapInsets(const CCRect& capInsets)
{
    m_capInsets = capInsets;
    renderers::applyCapInsets(m_pImageRenderer, m_bScale9Enabled, capInsets);
}

void ImageView::setFlipX(bool flipX)
{
    if (!m_bScale9Enabled) {
        renderers::setFlipX(m_pImageRenderer, flipX);
    }
}

bool ImageView::isFlipX()
{
    return !m_bScale9Enabled && renderers::isFlipX(m_pImageRenderer);
}

void ImageView::setFlipY(bool flipY)
{
    if (!m_bScale9Enabled) {
        renderers::setFlipY(m_pImageRenderer, flipY);
    }
}

bool ImageView::isFlipY()
{
    return !m_bScale9Enabled && renderers::isFlipY(m_pImageRenderer);
}

void ImageView::setAnchorPoint(const CCPoint& pt)
{
    Widget::setAnchorPoint(pt);
    m_pImageRenderer->setAnchorPoint(pt);
}

const CCSize& ImageView::getContentSize() const
{
    return m_imageTextureSize;
}

CCNode* ImageView::getVirtualRenderer()
{
    return m_pImageRenderer;
}

std::string ImageView::getDescription() const
{
    return "ImageView";
}

void ImageView::onSizeChanged()
{
    Widget::onSizeChanged();
    imageTextureScaleChangedWithSize();
}

void ImageView::imageTextureScaleChangedWithSize()
{
    // In plain mode the scale goes back to 1 and the widget takes the image's size: a 40 x 20
    // image makes m_size 40 x 20. In scale-9 mode nothing is changed here.
    if (m_bIgnoreSize) {
        if (!m_bScale9Enabled) {
            m_pImageRenderer->setScale(1.0f);
            m_size = m_imageTextureSize;
        }
        return;
    }
    if (m_bScale9Enabled) {
        renderers::setPreferredSize(m_pImageRenderer, m_size);
    } else {
        renderers::stretchTo(m_pImageRenderer, m_imageTextureSize, m_size);
    }
}

Widget* ImageView::createCloneInstance()
{
    return ImageView::create();
}

void ImageView::copySpecialProperties(Widget* widget)
{
    // A model of another type copies nothing.
    ImageView* model = dynamic_cast<ImageView*>(widget);
    if (!model) {
        return;
    }
    // Copied first so that setScale9Enabled, when it turns scale-9 off, hands the model's
    // remembered ignore-size to followScale9.
    m_bPrevIgnoreSize = model->m_bPrevIgnoreSize;
    setScale9Enabled(model->m_bScale9Enabled);
    // Switching scale-9 on saved this clone's ignore-size; the model's is
    // the one to restore when scale-9 goes off.
    m_bPrevIgnoreSize = model->m_bPrevIgnoreSize;
    // Loaded after the mode is set, so the image goes into a renderer of the model's kind.
    loadTexture(model->m_strTextureFile.c_str(), model->m_imageTexType);
    setCapInsets(model->m_capInsets);
}

} // namespace gui
} // namespace engine
