#pragma once

// A widget showing text in a system font. Following its content (the
// default), the widget takes the size of the rendered text; with a size of
// its own, the text is stretched to it. An empty text is refused, so a
// label keeps showing its last text. While its touch scale change is on,
// the label grows by a fixed offset in each direction while pressed.
//
// Main thread only.

#include <string>

#include "engine/base/ccTypes.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {

class CCLabelTTF;

namespace gui {

class Label : public Widget {
public:
    Label();
    ~Label() override;

    static Label* create();
    bool init() override;

    // Null or empty: the old text stays.
    void setText(const char* text);
    void setText(const std::string& text) { setText(text.c_str()); }
    const char* getStringValue();
    // In bytes.
    int getStringLength();
    void setFontSize(int size);
    int getFontSize() const { return m_nFontSize; }
    void setFontName(const char* name);
    const char* getFontName() const { return m_strFontName.c_str(); }
    // The wrap box of the text; (0, 0) takes the text's own size.
    void setTextAreaSize(const CCSize& size);
    void setTextHorizontalAlignment(CCTextAlignment alignment);
    void setTextVerticalAlignment(CCVerticalTextAlignment alignment);
    // Remembers the current scale as the one to return to after a press.
    void setTouchScaleChangeEnabled(bool enabled);
    bool isTouchScaleChangeEnabled() const { return m_bTouchScaleChangeEnabled; }

    // Also the scale to return to after a press; the one-axis setters are
    // not.
    void setScale(float scale) override;
    using Widget::setScale;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setFlipX(bool flipX) override;
    bool isFlipX() override;
    void setFlipY(bool flipY) override;
    bool isFlipY() override;
    void setAnchorPoint(const CCPoint& pt) override;
    // The rendered text's size.
    const CCSize& getContentSize() const override;
    CCNode* getVirtualRenderer() override;
    std::string getDescription() const override;

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void labelScaleChangedWithSize();
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    bool m_bTouchScaleChangeEnabled;
    float m_fNormalScaleValueX;
    float m_fNormalScaleValueY;
    std::string m_strFontName;
    int m_nFontSize;
    float m_fOnSelectedScaleOffset;
    CCLabelTTF* m_pLabelRenderer;
};

} // namespace gui
} // namespace engine
