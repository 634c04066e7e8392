/*
 * Shows text in a bitmap font through one CCLabelBMFont child. The text is always stored, but it
 * reaches the renderer only after a font has loaded, so setText and setFntFile may be called in
 * either order. setFntFile reinitialises the renderer with an empty text, refits it, and then
 * replays the stored text through setText. A clone sets the font before the text.
 */
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"

#include "engine/label_nodes/CCLabelBMFont.h"
#include "extensions/studio/GUI/UIWidgets/UIWidgetRenderers.h"

namespace engine {
namespace gui {

// m_bFntFileHasInit stays false until a font loads, which holds texts back from the renderer.
LabelBMFont::LabelBMFont()
    : m_pLabelBMFontRenderer(nullptr)
    , m_bFntFileHasInit(false)
    , m_strFntFileName("")
    , m_strStringValue("")
{
}

LabelBMFont::~LabelBMFont() {}

LabelBMFont* LabelBMFont::create()
{
    LabelBMFont* widget = new LabelBMFont();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

void LabelBMFont::initRenderer()
{
    m_pLabelBMFontRenderer = CCLabelBMFont::create();
    CCNodeRGBA::addChild(m_pLabelBMFontRenderer, -1, -1);
}

void LabelBMFont::setFntFile(const char* fileName)
{
    // An empty name is refused before it is stored.
    if (!fileName || fileName[0] == '\0') {
        return;
    }
    // The name is stored even when the font fails to load, so a clone retries it.
    m_strFntFileName = fileName;
    // A font that can not be loaded leaves the renderer as it was; the text
    // then waits for a font that can.
    if (!m_pLabelBMFontRenderer->initWithString("", fileName, -1.0f, kCCTextAlignmentLeft, CCPoint(0, 0))) {
        return;
    }
    // Runs only after a successful load: colour and opacity, anchor, then the scale.
    renderers::cascadeColorAndOpacity(this);
    updateAnchorPoint();
    labelBMFontScaleChangedWithSize();
    m_bFntFileHasInit = true;
    // A copy is taken because setText assigns m_strStringValue from its argument, so a pointer
    // into that same string would be handed to it.
    const std::string text = m_strStringValue;
    setText(text.c_str());
}

void LabelBMFont::setText(const char* value)
{
    // Only null is refused; unlike Label, an empty text is accepted.
    if (!value) {
        return;
    }
    m_strStringValue = value;
    // Without a font the text is only stored, and setFntFile passes it on later.
    if (!m_bFntFileHasInit) {
        return;
    }
    m_pLabelBMFontRenderer->setString(value);
    labelBMFontScaleChangedWithSize();
}

void LabelBMFont::setAnchorPoint(const CCPoint& pt)
{
    Widget::setAnchorPoint(pt);
    m_pLabelBMFontRenderer->setAnchorPoint(pt);
}

const CCSize& LabelBMFont::getContentSize() const
{
    return m_pLabelBMFontRenderer->getContentSize();
}

CCNode* LabelBMFont::getVirtualRenderer()
{
    return m_pLabelBMFontRenderer;
}

std::string LabelBMFont::getDescription() const
{
    return "LabelBMFont";
}

void LabelBMFont::onSizeChanged()
{
    Widget::onSizeChanged();
    labelBMFontScaleChangedWithSize();
}

void LabelBMFont::labelBMFontScaleChangedWithSize()
{
    if (m_bIgnoreSize) {
        m_pLabelBMFontRenderer->setScale(1.0f);
        m_size = m_pLabelBMFontRenderer->getContentSize();
        return;
    }
    renderers::stretchTo(m_pLabelBMFontRenderer, m_pLabelBMFontRenderer->getContentSize(), m_size);
}

Widget* LabelBMFont::createCloneInstance()
{
    return LabelBMFont::create();
}

void LabelBMFont::copySpecialProperties(Widget* widget)
{
    LabelBMFont* model = dynamic_cast<LabelBMFont*>(widget);
    if (!model) {
        return;
    }
    // The font goes first so that the text then reaches the renderer.
    setFntFile(model->m_strFntFileName.c_str());
    setText(model->m_strStringValue.c_str());
}

} // namespace gui
} // namespace engine
