#pragma once

// Text in a bitmap font: a sprite batch node whose children are one sprite
// per shown character, each showing its glyph's cell of the font's page
// image, so the whole label draws in one call. Text arrives as UTF-8 and is
// laid out in 16-bit units with kerning; it can wrap to a width, at word
// boundaries or anywhere, and each line can be aligned left, centred or
// right. Colour and opacity pass down to the glyph sprites.
//
// Glyph sprites are never removed: a text change hides them all and shows
// again the sprite whose tag is the character's index, so a changing
// number allocates nothing once its longest value has been shown.
//
// Wrapping keeps every line feed of the text, and in break-anywhere mode a
// glyph wider than the whole width stands alone on its line.
//
// Main (GL) thread only.

#include <string>
#include <vector>

#include "engine/CCProtocols.h"
#include "engine/base/ccTypes.h"
#include "engine/sprite_nodes/CCSpriteBatchNode.h"

namespace engine {

class CCBMFontConfiguration;
class CCSprite;

class CCLabelBMFont : public CCSpriteBatchNode, public CCLabelProtocol, public CCRGBAProtocol {
public:
    CCLabelBMFont();
    ~CCLabelBMFont() override;

    // Drops the shared font configurations.
    static void purgeCachedData();

    // Autoreleased, or null when the font can not be loaded. A width of 0
    // or below does not wrap.
    static CCLabelBMFont* create();
    static CCLabelBMFont* create(const char* str, const char* fntFile);
    static CCLabelBMFont* create(const char* str, const char* fntFile, float width, CCTextAlignment alignment);
    static CCLabelBMFont* create(const char* str, const char* fntFile, float width, CCTextAlignment alignment,
                                 CCPoint imageOffset);

    bool init() override;
    bool initWithString(const char* str, const char* fntFile, float width = -1,
                        CCTextAlignment alignment = kCCTextAlignmentLeft, CCPoint imageOffset = CCPoint(0, 0));

    // ---- Text ---------------------------------------------------------------
    void setString(const char* newString) override;
    virtual void setString(const char* newString, bool needUpdateLabel);
    // The text as units; with needUpdateLabel it is the user's text and
    // is wrapped and aligned, else it is laid out as it is.
    virtual void setString(const unsigned short* newString, bool needUpdateLabel);
    const char* getString(void) override { return m_sInitialStringUTF8.c_str(); }
    virtual void setCString(const char* label) { setString(label); }
    // The text as laid out (line feeds of the wrapping included).
    std::vector<unsigned short> getLaidOutString() const { return m_sString; }

    // Wraps and aligns the user's text again.
    virtual void updateLabel();
    virtual void setAlignment(CCTextAlignment alignment);
    virtual void setWidth(float width);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);
    void setScale(float scale) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setAnchorPoint(const CCPoint& var) override;
    // Lays the text out again when the page comes back: glyphs of text set
    // while it was disposed could not be made.
    void restore() override;

    // Another font; a file that can not be loaded keeps the current one
    // (logged).
    void setFntFile(const char* fntFile);
    const char* getFntFile() { return m_sFntFile.c_str(); }
    CCBMFontConfiguration* getConfiguration() const { return m_pConfiguration; }
    // Kerning between two units in pixels.
    int kerningAmountForFirst(unsigned short first, unsigned short second);

    // ---- Colour -------------------------------------------------------------
    bool isOpacityModifyRGB() override { return m_bIsOpacityModifyRGB; }
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    GLubyte getOpacity() override { return m_cRealOpacity; }
    GLubyte getDisplayedOpacity() override { return m_cDisplayedOpacity; }
    void setOpacity(GLubyte opacity) override;
    void updateDisplayedOpacity(GLubyte parentOpacity) override;
    // Always false: a colour set on a glyph is not multiplied by the
    // label's.
    bool isCascadeOpacityEnabled() override { return false; }
    void setCascadeOpacityEnabled(bool cascadeOpacityEnabled) override { m_bCascadeOpacityEnabled = cascadeOpacityEnabled; }
    const ccColor3B& getColor(void) override { return m_tRealColor; }
    const ccColor3B& getDisplayedColor() override { return m_tDisplayedColor; }
    void setColor(const ccColor3B& color) override;
    void updateDisplayedColor(const ccColor3B& parentColor) override;
    bool isCascadeColorEnabled() override { return false; }
    void setCascadeColorEnabled(bool cascadeColorEnabled) override { m_bCascadeColorEnabled = cascadeColorEnabled; }

protected:
    // Lays out m_sString: shows, places and creates glyph sprites.
    void createFontChars();
    // Wraps the laid-out text to the width.
    void wrapToWidth();
    // Shifts each line for centre or right alignment.
    void alignLines();
    CCSprite* glyphSprite(unsigned int index);

    std::vector<unsigned short> m_sString;
    std::string m_sFntFile;
    std::vector<unsigned short> m_sInitialString;
    std::string m_sInitialStringUTF8;
    CCTextAlignment m_pAlignment;
    float m_fWidth;
    CCBMFontConfiguration* m_pConfiguration;
    bool m_bLineBreakWithoutSpaces;
    CCPoint m_tImageOffset;
    GLubyte m_cDisplayedOpacity;
    GLubyte m_cRealOpacity;
    ccColor3B m_tDisplayedColor;
    ccColor3B m_tRealColor;
    bool m_bCascadeColorEnabled;
    bool m_bCascadeOpacityEnabled;
    bool m_bIsOpacityModifyRGB;
};

} // namespace engine
