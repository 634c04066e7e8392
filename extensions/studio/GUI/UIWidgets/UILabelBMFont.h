#pragma once

// A widget showing text in a bitmap font. A text given before the font is
// kept and shown as soon as a font file has been loaded.
//
// Main thread only.

#include <string>

#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {

class CCLabelBMFont;

namespace gui {

class LabelBMFont : public Widget {
public:
    LabelBMFont();
    ~LabelBMFont() override;

    static LabelBMFont* create();

    // A null or empty name changes nothing. A file that can not be loaded
    // is remembered but shows nothing (the font loader says why).
    void setFntFile(const char* fileName);
    const char* getFntFile() const { return m_strFntFileName.c_str(); }
    // Null changes nothing; otherwise kept, and shown once a font exists.
    void setText(const char* value);
    const char* getStringValue() const { return m_strStringValue.c_str(); }

    void setAnchorPoint(const CCPoint& pt) override;
    // The size of the drawn text.
    const CCSize& getContentSize() const override;
    CCNode* getVirtualRenderer() override;
    std::string getDescription() const override;

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void labelBMFontScaleChangedWithSize();
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    CCLabelBMFont* m_pLabelBMFontRenderer;
    bool m_bFntFileHasInit;
    std::string m_strFntFileName;
    std::string m_strStringValue;
};

} // namespace gui
} // namespace engine
