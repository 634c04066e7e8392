/*
 * Shows text through one CCLabelTTF child. Each text or layout setter passes its value to the
 * renderer and then calls labelScaleChangedWithSize, which either resets the renderer's scale and
 * makes the widget take the text's size, or stretches the text to the widget's own size. With the
 * touch scale change on, a press saves the current scale and adds a fixed offset to each axis, and
 * the return to normal restores the saved scale. A clone copies font, size, alignments and area
 * before the text.
 */
#include "extensions/studio/GUI/UIWidgets/UILabel.h"

#include <cstring>

#include "engine/label_nodes/CCLabelTTF.h"
#include "extensions/studio/GUI/UIWidgets/UIWidgetRenderers.h"

namespace engine {
namespace gui {

// A new label uses the "Thonburi" font at size 10, grows by 0.5 on each axis while pressed, and
// has a saved scale of 1.
Label::Label()
    : m_bTouchScaleChangeEnabled(false)
    , m_fNormalScaleValueX(1.0f)
    , m_fNormalScaleValueY(1.0f)
    , m_strFontName("Thonburi")
    , m_nFontSize(10)
    , m_fOnSelectedScaleOffset(0.5f)
    , m_pLabelRenderer(nullptr)
{
}

Label::~Label() {}

Label* Label::create()
{
    Label* widget = new Label();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool Label::init()
{
    return Widget::init();
}

void Label::initRenderer()
{
    m_pLabelRenderer = CCLabelTTF::create();
    CCNodeRGBA::addChild(m_pLabelRenderer, -1, -1);
}

void Label::setText(const char* text)
{
    // labelScaleChangedWithSize only runs when a text is accepted.
    if (!text || text[0] == '\0') {
        return;
    }
    m_pLabelRenderer->setString(text);
    labelScaleChangedWithSize();
}

const char* Label::getStringValue()
{
    return m_pLabelRenderer->getString();
}

int Label::getStringLength()
{
    // Counts bytes, not characters: a character stored as two UTF-8 bytes adds 2.
    return static_cast<int>(std::strlen(m_pLabelRenderer->getString()));
}

void Label::setFontSize(int size)
{
    m_nFontSize = size;
    // The int is kept for getFontSize, while the renderer holds a float that copySpecialProperties
    // reads back and truncates.
    m_pLabelRenderer->setFontSize(static_cast<float>(size));
    labelScaleChangedWithSize();
}

void Label::setFontName(const char* name)
{
    // A null name becomes an empty string, so the renderer always gets a valid pointer.
    m_strFontName = name ? name : "";
    m_pLabelRenderer->setFontName(m_strFontName.c_str());
    labelScaleChangedWithSize();
}

void Label::setTextAreaSize(const CCSize& size)
{
    // A new wrap box can change the rendered text's size, so the scale is recomputed.
    m_pLabelRenderer->setDimensions(size);
    labelScaleChangedWithSize();
}

void Label::setTextHorizontalAlignment(CCTextAlignment alignment)
{
    m_pLabelRenderer->setHorizontalAlignment(alignment);
    labelScaleChangedWithSize();
}

void Label::setTextVerticalAlignment(CCVerticalTextAlignment alignment)
{
    m_pLabelRenderer->setVerticalAlignment(alignment);
    labelScaleChangedWithSize();
}

void Label::setTouchScaleChangeEnabled(bool enabled)
{
    m_bTouchScaleChangeEnabled = enabled;
    // The current scale is saved both when turning the change on and off, so the next release
    // returns to the scale at this call.
    m_fNormalScaleValueX = getScaleX();
    m_fNormalScaleValueY = getScaleY();
}

void Label::setScale(float scale)
{
    Widget::setScale(scale);
    // Both saved axes follow, so a release after a press returns to this scale.
    m_fNormalScaleValueX = m_fNormalScaleValueY = scale;
}

void Label::setScaleX(float scaleX)
{
    // The saved scale is left as it was; the next press saves the current scale anyway.
    Widget::setScaleX(scaleX);
}

void Label::setScaleY(float scaleY)
{
    Widget::setScaleY(scaleY);
}

void Label::onPressStateChangedToNormal()
{
    if (!m_bTouchScaleChangeEnabled) {
        return;
    }
    // The base setters are called directly, so restoring the scale never touches the saved values.
    Widget::setScaleX(m_fNormalScaleValueX);
    Widget::setScaleY(m_fNormalScaleValueY);
}

void Label::onPressStateChangedToPressed()
{
    if (!m_bTouchScaleChangeEnabled) {
        return;
    }
    // The offset is added, not multiplied: a scale of 1 becomes 1.5 while pressed, and a scale of
    // 2 becomes 2.5.
    m_fNormalScaleValueX = getScaleX();
    m_fNormalScaleValueY = getScaleY();
    Widget::setScaleX(m_fNormalScaleValueX + m_fOnSelectedScaleOffset);
    Widget::setScaleY(m_fNormalScaleValueY + m_fOnSelectedScaleOffset);
}

// A disabled state leaves the scale as it is.
void Label::onPressStateChangedToDisabled() {}

void Label::setFlipX(bool flipX)
{
    m_pLabelRenderer->setFlipX(flipX);
}

bool Label::isFlipX()
{
    return m_pLabelRenderer->isFlipX();
}

void Label::setFlipY(bool flipY)
{
    m_pLabelRenderer->setFlipY(flipY);
}

bool Label::isFlipY()
{
    return m_pLabelRenderer->isFlipY();
}

void Label::setAnchorPoint(const CCPoint& pt)
{
    Widget::setAnchorPoint(pt);
    m_pLabelRenderer->setAnchorPoint(pt);
}

const CCSize& Label::getContentSize() const
{
    return m_pLabelRenderer->getContentSize();
}

CCNode* Label::getVirtualRenderer()
{
    return m_pLabelRenderer;
}

std::string Label::getDescription() const
{
    return "Label";
}

void Label::onSizeChanged()
{
    Widget::onSizeChanged();
    labelScaleChangedWithSize();
}

void Label::labelScaleChangedWithSize()
{
    // The scale goes back to 1 and the widget takes the rendered size: text rendered 60 x 14 makes
    // m_size 60 x 14.
    if (m_bIgnoreSize) {
        m_pLabelRenderer->setScale(1.0f);
        m_size = m_pLabelRenderer->getContentSize();
        return;
    }
    // Otherwise the rendered size is stretched to the widget's own size.
    renderers::stretchTo(m_pLabelRenderer, m_pLabelRenderer->getContentSize(), m_size);
}

Widget* Label::createCloneInstance()
{
    return Label::create();
}

void Label::copySpecialProperties(Widget* widget)
{
    Label* model = dynamic_cast<Label*>(widget);
    if (!model) {
        return;
    }
    // Every property before the text: the clone's renderer has no text
    // yet, so none of them renders, and the text renders once with all of
    // them.
    setFontName(model->m_strFontName.c_str());
    setFontSize(static_cast<int>(model->m_pLabelRenderer->getFontSize()));
    // The flag is copied, but the saved scale becomes the clone's current scale, not the model's.
    setTouchScaleChangeEnabled(model->m_bTouchScaleChangeEnabled);
    setTextHorizontalAlignment(model->m_pLabelRenderer->getHorizontalAlignment());
    setTextVerticalAlignment(model->m_pLabelRenderer->getVerticalAlignment());
    setTextAreaSize(model->m_pLabelRenderer->getDimensions());
    setText(model->getStringValue());
}

} // namespace gui
} // namespace engine
