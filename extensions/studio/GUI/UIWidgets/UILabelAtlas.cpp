/*
 * UICCLabelAtlas is a character-map node created without a map, so its drawing and its setString
 * wait until a map exists, and it takes the displayed opacity it is given as its own. LabelAtlas
 * keeps every setProperty argument, so a clone can replay the same call. setProperty checks the
 * cell size, initialises the renderer, then sets the anchor and refits the scale. setStringValue
 * changes only the text, and a later setProperty replaces that text with its own.
 */
#include "extensions/studio/GUI/UIWidgets/UILabelAtlas.h"

#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIWidgetRenderers.h"

namespace engine {
namespace gui {

// ---- UICCLabelAtlas ----------------------------------------------------------

UICCLabelAtlas* UICCLabelAtlas::create()
{
    // No init is called, so there is no failure path; m_pTextureAtlas stays null until
    // initWithString gives the node a map.
    UICCLabelAtlas* node = new UICCLabelAtlas();
    node->autorelease();
    return node;
}

void UICCLabelAtlas::draw()
{
    // Without a map there is nothing to draw, so drawing is skipped.
    if (!m_pTextureAtlas) {
        return;
    }
    CCLabelAtlas::draw();
}

void UICCLabelAtlas::updateDisplayedOpacity(GLubyte opacity)
{
    // The opacity handed down from the parent becomes this node's own opacity.
    CCLabelAtlas::setOpacity(opacity);
}

void UICCLabelAtlas::setString(const char* label)
{
    // A text set before the map exists is dropped.
    if (!m_pTextureAtlas) {
        return;
    }
    CCLabelAtlas::setString(label);
}

// ---- LabelAtlas --------------------------------------------------------------

LabelAtlas::LabelAtlas()
    : m_pLabelAtlasRenderer(nullptr)
    , m_strStringValue("")
    , m_strCharMapFileName("")
    , m_nItemWidth(0)
    , m_nItemHeight(0)
    , m_strStartCharMap("")
{
}

LabelAtlas::~LabelAtlas() {}

LabelAtlas* LabelAtlas::create()
{
    LabelAtlas* widget = new LabelAtlas();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

void LabelAtlas::initRenderer()
{
    m_pLabelAtlasRenderer = UICCLabelAtlas::create();
    CCNodeRGBA::addChild(m_pLabelAtlasRenderer, -1, -1);
}

void LabelAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap)
{
    // All values are stored before the check, so a clone replays even a rejected call and is
    // rejected the same way.
    m_strStringValue = stringValue;
    m_strCharMapFileName = charMapFile;
    m_nItemWidth = itemWidth;
    m_nItemHeight = itemHeight;
    m_strStartCharMap = startCharMap;
    // The start character is a byte: read unsigned, so that a map starting
    // at 0x80 or above keeps its code instead of a sign-extended one.
    const unsigned int startChar =
        startCharMap.empty() ? 0u : static_cast<unsigned int>(static_cast<unsigned char>(startCharMap[0]));
    // The sizes are cast to unsigned below, where a negative one would become a huge cell size;
    // zero passes.
    if (itemWidth < 0 || itemHeight < 0) {
        CCLog("LabelAtlas \"%s\": character cells of %d x %d points can not be cut from \"%s\"; give a positive "
              "cell size",
              getName(), itemWidth, itemHeight, charMapFile.c_str());
        return;
    }
    // With a startCharMap of "0", startChar is 48, so the first cell shows '0' and the next shows
    // '1'.
    m_pLabelAtlasRenderer->initWithString(stringValue.c_str(), charMapFile.c_str(),
                                          static_cast<unsigned int>(itemWidth),
                                          static_cast<unsigned int>(itemHeight), startChar);
    updateAnchorPoint();
    labelAtlasScaleChangedWithSize();
}

void LabelAtlas::setStringValue(const std::string& value)
{
    m_strStringValue = value;
    // Before setProperty the renderer drops the text, and a later setProperty replaces the stored
    // value.
    m_pLabelAtlasRenderer->setString(value.c_str());
    labelAtlasScaleChangedWithSize();
}

const char* LabelAtlas::getStringValue()
{
    return m_pLabelAtlasRenderer->getString();
}

void LabelAtlas::setAnchorPoint(const CCPoint& pt)
{
    Widget::setAnchorPoint(pt);
    m_pLabelAtlasRenderer->setAnchorPoint(pt);
}

const CCSize& LabelAtlas::getContentSize() const
{
    return m_pLabelAtlasRenderer->getContentSize();
}

CCNode* LabelAtlas::getVirtualRenderer()
{
    return m_pLabelAtlasRenderer;
}

std::string LabelAtlas::getDescription() const
{
    return "LabelAtlas";
}

void LabelAtlas::onSizeChanged()
{
    Widget::onSizeChanged();
    labelAtlasScaleChangedWithSize();
}

void LabelAtlas::labelAtlasScaleChangedWithSize()
{
    // The scale goes back to 1 and the widget takes the drawn text's size.
    if (m_bIgnoreSize) {
        m_pLabelAtlasRenderer->setScale(1.0f);
        m_size = m_pLabelAtlasRenderer->getContentSize();
        return;
    }
    renderers::stretchTo(m_pLabelAtlasRenderer, m_pLabelAtlasRenderer->getContentSize(), m_size);
}

Widget* LabelAtlas::createCloneInstance()
{
    return LabelAtlas::create();
}

void LabelAtlas::copySpecialProperties(Widget* widget)
{
    LabelAtlas* model = dynamic_cast<LabelAtlas*>(widget);
    if (!model) {
        return;
    }
    // Replays the model's last setProperty call, not any later setStringValue text.
    setProperty(model->m_strStringValue, model->m_strCharMapFileName, model->m_nItemWidth, model->m_nItemHeight,
                model->m_strStartCharMap);
}

} // namespace gui
} // namespace engine
