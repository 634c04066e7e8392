#pragma once

// Fixtures for the label tests: a character map of coloured cells, a
// bitmap font of block glyphs with its ".fnt" text, and drawing a node into
// the texture tests' window.

#include <string>
#include <vector>

#include "engine/base_nodes/CCNode.h"
#include "engine/math/kmGLMatrix.h"
#include "tests/engine/textures/TextureTestSupport.h"

namespace labeltest {

// A character map of 8 x 8 cells, 4 a row, 2 rows: cell i is filled with
// colour kCells[i].
const unsigned int kCells[8] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF,
                                0xFFFF00FF, 0x00FFFFFF, 0xFF00FFFF, 0x808080FF};

inline std::vector<unsigned char> cellPixels()
{
    return texturetest::makePixels(32, 16, [](int x, int y) { return kCells[(y / 8) * 4 + x / 8]; });
}

// The bitmap font: a page of 64 x 16 where glyph "A" is a red block, "V" a
// green one, "W" a blue block 24 wide, and blank an empty cell. Line height
// 16; every glyph cell is 8 x 8 at y offset 4 and advances 10 (W: 24 and
// 26), with a kerning of -2 for "AV".
inline std::vector<unsigned char> fontPagePixels()
{
    return texturetest::makePixels(64, 16, [](int x, int y) -> unsigned int {
        if (y >= 8) {
            return 0;
        }
        if (x < 8) {
            return 0xFF0000FF;  // A
        }
        if (x < 16) {
            return 0x00FF00FF;  // V
        }
        if (x >= 24 && x < 48) {
            return 0x0000FFFF;  // W
        }
        return 0;
    });
}

inline std::string fntText(const std::string& page, const std::string& lineEnd = "\n")
{
    return "info face=\"Blocks\" size=16 bold=0 italic=0 padding=1,2,3,4 spacing=0,0" + lineEnd +
           "common lineHeight=16 base=12 scaleW=64 scaleH=16 pages=1 packed=0" + lineEnd + "page id=0 file=\"" +
           page + "\"" + lineEnd + "chars count=4" + lineEnd +
           "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=4 xadvance=10 page=0" + lineEnd +
           "char id=86 x=8 y=0 width=8 height=8 xoffset=0 yoffset=4 xadvance=10 page=0" + lineEnd +
           "char id=87 x=24 y=0 width=24 height=8 xoffset=0 yoffset=4 xadvance=26 page=0" + lineEnd +
           "char id=32 x=56 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=10 page=0" + lineEnd +
           "kernings count=1" + lineEnd + "kerning first=65 second=86 amount=-2" + lineEnd;
}

// Draws the node alone at its own transform.
inline void drawAlone(engine::CCNode* node)
{
    kmGLPushMatrix();
    node->transform();
    node->draw();
    kmGLPopMatrix();
}

} // namespace labeltest
