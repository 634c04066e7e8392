#pragma once

// A one-line label drawn from a character map: one image cut into equal
// cells, one cell per character code, row by row from a start character.
// Each byte of the text is one quad of the atlas node's texture atlas, so
// the whole label is one draw call. Cells are fixed width: no measuring,
// kerning or wrapping.
//
// The cell geometry and the image can also come from a small property list
// ("textureFilename", "itemWidth", "itemHeight", "firstChar"). The label
// takes part in texture dispose and restore: disposed, it draws nothing;
// restored, it rebuilds its quads for the text it has then.
//
// Main (GL) thread only.

#include <string>

#include "engine/CCProtocols.h"
#include "engine/base_nodes/CCAtlasNode.h"

namespace engine {

class CCLabelAtlas : public CCAtlasNode, public CCLabelProtocol {
public:
    CCLabelAtlas();
    ~CCLabelAtlas() override;

    // Autoreleased, or null when the label can not be set up.
    static CCLabelAtlas* create(const char* string, const char* charMapFile, unsigned int itemWidth,
                                unsigned int itemHeight, unsigned int startCharMap);
    static CCLabelAtlas* create(const char* string, const char* fntFile);

    // False (logged) for an image that can not be loaded or a cell of zero
    // width or height.
    bool initWithString(const char* string, const char* charMapFile, unsigned int itemWidth, unsigned int itemHeight,
                        unsigned int startCharMap);
    bool initWithString(const char* string, CCTexture2D* texture, unsigned int itemWidth, unsigned int itemHeight,
                        unsigned int startCharMap);
    // From a character-map property list; false (logged) when it can not
    // be read, lacks a key or names an unusable map.
    bool initWithString(const char* string, const char* fntFile);

    // Each byte is one character; null shows nothing.
    void setString(const char* label) override;
    const char* getString(void) override { return m_sString.c_str(); }

    void updateAtlasValues() override;
    // The texture again by name, then the quads for the current text.
    void restore() override;

    unsigned int getMapStartChar() const { return m_uMapStartChar; }

protected:
    std::string m_sString;
    unsigned int m_uMapStartChar;
};

} // namespace engine
