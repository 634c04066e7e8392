#pragma once

// A label of text in a system font: a sprite whose texture is the text
// rendered by the platform's text renderer (FreeType with fontconfig). Every
// change that alters the picture (text, font name, font size, alignments,
// wrap box) renders a new texture and shows it whole; a setter given the
// value the label already has renders nothing. Font size and box are
// multiplied by the content scale factor before rendering, so the picture
// is sharp while the label's size stays in points. Text is white; tint it
// with the sprite's colour.
//
// Main (GL) thread only.

#include <string>

#include "engine/CCProtocols.h"
#include "engine/base/CCGeometry.h"
#include "engine/base/ccTypes.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTexture2D.h"

namespace engine {

class CCLabelTTF : public CCSprite, public CCLabelProtocol {
public:
    CCLabelTTF();
    ~CCLabelTTF() override;

    // Autoreleased, or null when the label can not be set up. Without a
    // box the text is centred on its own lines; the vertical alignment is
    // top unless given.
    static CCLabelTTF* create();
    static CCLabelTTF* create(const char* string, const char* fontName, float fontSize);
    static CCLabelTTF* create(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                              CCTextAlignment hAlignment);
    static CCLabelTTF* create(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                              CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);

    // An empty label in "Helvetica" 12, left and top.
    bool init() override;
    // Left and top aligned, no box.
    bool initWithString(const char* string, const char* fontName, float fontSize);
    bool initWithString(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment);
    bool initWithString(const char* string, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);

    // Renders the text when it differs from the shown one (null: empty).
    void setString(const char* label) override;
    const char* getString(void) override { return m_string.c_str(); }

    CCTextAlignment getHorizontalAlignment() const { return m_hAlignment; }
    void setHorizontalAlignment(CCTextAlignment alignment);
    CCVerticalTextAlignment getVerticalAlignment() const { return m_vAlignment; }
    void setVerticalAlignment(CCVerticalTextAlignment verticalAlignment);
    // The wrap box in points; (0, 0) takes the text's own size.
    const CCSize& getDimensions() const { return m_tDimensions; }
    void setDimensions(const CCSize& dim);
    float getFontSize() const { return m_fFontSize; }
    void setFontSize(float fontSize);
    const char* getFontName() const { return m_pFontName.c_str(); }
    void setFontName(const char* fontName);

    // What the renderer is given: sizes in pixels when adjusting.
    ccFontDefinition _prepareTextDefinition(bool adjustForResolution);
    // Renders the text and shows it; always true.
    bool updateTexture();

    // How many times the text has been rendered (for tests and tools).
    unsigned int getRenderCount() const { return m_uRenderCount; }

protected:
    CCSize m_tDimensions;
    CCTextAlignment m_hAlignment;
    CCVerticalTextAlignment m_vAlignment;
    std::string m_pFontName;
    float m_fFontSize;
    std::string m_string;
    ccColor3B m_textFillColor;
    unsigned int m_uRenderCount;

private:
    CCLabelTTF(const CCLabelTTF&) = delete;
    CCLabelTTF& operator=(const CCLabelTTF&) = delete;
};

} // namespace engine
