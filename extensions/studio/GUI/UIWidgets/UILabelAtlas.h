#pragma once

// A widget showing text drawn from a character map: one image cut into
// cells of a fixed size, the first cell showing the start character and
// the following cells the character codes after it. The renderer stays
// empty (and draws nothing) until setProperty gives it a map.
//
// Main thread only.

#include <string>

#include "engine/label_nodes/CCLabelAtlas.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {
namespace gui {

// The character-map node of the widget: created empty, drawn only once it
// has a map, and always showing the widget's displayed opacity.
class UICCLabelAtlas : public CCLabelAtlas {
public:
    // Autoreleased and not yet initialised.
    static UICCLabelAtlas* create();
    void draw() override;
    void updateDisplayedOpacity(GLubyte opacity) override;
    // Nothing before the node has a map.
    void setString(const char* label) override;
};

class LabelAtlas : public Widget {
public:
    LabelAtlas();
    ~LabelAtlas() override;

    static LabelAtlas* create();

    // The text, the map image, the cell size, and the character of the
    // first cell (the first byte of startCharMap, 0 when empty).
    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                     int itemHeight, const std::string& startCharMap);
    void setStringValue(const std::string& value);
    const char* getStringValue();

    void setAnchorPoint(const CCPoint& pt) override;
    // The size of the drawn text.
    const CCSize& getContentSize() const override;
    CCNode* getVirtualRenderer() override;
    std::string getDescription() const override;

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void labelAtlasScaleChangedWithSize();
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    UICCLabelAtlas* m_pLabelAtlasRenderer;
    std::string m_strStringValue;
    std::string m_strCharMapFileName;
    int m_nItemWidth;
    int m_nItemHeight;
    std::string m_strStartCharMap;
};

} // namespace gui
} // namespace engine
