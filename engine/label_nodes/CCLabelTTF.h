#pragma once

// A label of text in a system font, as far as the text field builds on it:
// the label keeps its text, font, box, alignment and colour.
//
// This is the part of the label that the engine core needs today. It does not
// yet render the text into a texture: that comes with the full label (a
// sprite showing a texture made by the texture-from-text service), which
// replaces this class with the same interface; until then draw() shows
// nothing.

#include <string>

#include "engine/base/CCGeometry.h"
#include "engine/base/ccTypes.h"
#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCLabelTTF : public CCNodeRGBA {
public:
    CCLabelTTF();
    ~CCLabelTTF() override;

    // The label with the text in the font at the size (points), no box, left
    // and top aligned. True on success.
    bool initWithString(const char* text, const char* fontName, float fontSize);
    // The same with a box (zero: the text's own size) and the horizontal
    // alignment in it.
    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment);

    // Replaces the shown text (null shows nothing).
    virtual void setString(const char* text);
    virtual const char* getString(void);

    const char* getFontName() const { return m_fontName.c_str(); }
    float getFontSize() const { return m_fFontSize; }
    const CCSize& getDimensions() const { return m_tDimensions; }
    CCTextAlignment getHorizontalAlignment() const { return m_hAlignment; }

private:
    CCLabelTTF(const CCLabelTTF&) = delete;
    CCLabelTTF& operator=(const CCLabelTTF&) = delete;

    std::string m_string;
    std::string m_fontName;
    float m_fFontSize;
    CCSize m_tDimensions;
    CCTextAlignment m_hAlignment;
};

} // namespace engine
