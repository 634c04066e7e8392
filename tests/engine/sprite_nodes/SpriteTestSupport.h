#pragma once

// Fixtures for the sprite, sheet and animation tests: a 64 x 64 sheet image
// holding one small picture four times (plain, stored rotated, and each of
// those again for trimmed frames), property lists describing it in each
// sheet format, and drawing a node into the test window.
//
// The picture is 16 x 8 pixels in four quadrants: red at the top left,
// green at the top right, blue at the bottom left, white at the bottom
// right. Drawn the right way up with its bottom left corner at (ox, oy) it
// shows those colours around (ox + 3, oy + 6), (ox + 12, oy + 6),
// (ox + 3, oy + 2) and (ox + 12, oy + 2).

#include <string>
#include <vector>

#include "engine/base/CCGeometry.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/base_nodes/CCNode.h"
#include "tests/engine/textures/TextureTestSupport.h"

namespace spritetest {

const unsigned int kRed = 0xFF0000FF, kGreen = 0x00FF00FF, kBlue = 0x0000FFFF, kWhite = 0xFFFFFFFF;
const int kPictureW = 16, kPictureH = 8;

// The picture's colour at (px, py), py counted from the top.
inline unsigned int pictureAt(int px, int py)
{
    const bool top = py < kPictureH / 2;
    const bool left = px < kPictureW / 2;
    return top ? (left ? kRed : kGreen) : (left ? kBlue : kWhite);
}

// Where each copy of the picture lies in the sheet image (pixels, y down).
struct Placement {
    int x, y;
    bool rotated;
};
const Placement kPlain{0, 0, false}, kRotated{16, 0, true}, kTrimmed{32, 0, false}, kRotatedTrimmed{48, 0, true};

// The sheet image: the four copies on transparent black.
inline std::vector<unsigned char> sheetPixels()
{
    std::vector<unsigned int> image(64 * 64, 0);
    for (const Placement& p : {kPlain, kRotated, kTrimmed, kRotatedTrimmed}) {
        const int w = p.rotated ? kPictureH : kPictureW;
        const int h = p.rotated ? kPictureW : kPictureH;
        for (int ty = 0; ty < h; ++ty) {
            for (int tx = 0; tx < w; ++tx) {
                // A rotated copy turns the picture a quarter clockwise: its
                // left column becomes the copy's top row.
                const unsigned int c = p.rotated ? pictureAt(ty, kPictureH - 1 - tx) : pictureAt(tx, ty);
                image[(p.y + ty) * 64 + p.x + tx] = c;
            }
        }
    }
    return texturetest::makePixels(64, 64, [&](int x, int y) { return image[y * 64 + x]; });
}

// A frame as a sheet describes it (pixels).
struct FrameSpec {
    const char* key;
    Placement at;
    float offsetX, offsetY;
    float originalW, originalH;
};

// Trimmed frames sit in a 32 x 32 picture, moved off centre.
const FrameSpec kFrames[] = {
    {"plain.png", kPlain, 0, 0, 16, 8},
    {"rotated.png", kRotated, 0, 0, 16, 8},
    {"trimmed.png", kTrimmed, 4, -2, 32, 32},
    {"rotated_trimmed.png", kRotatedTrimmed, -3, 5, 32, 32},
};

inline std::string fmt(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

inline std::string plistDocument(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + body +
           "</dict>\n</plist>\n";
}

// A sheet of the format describing the frames (formats 0 and 1 can not say
// "rotated", so rotated frames are left out of them). With `texture` empty
// there is no metadata at all.
inline std::string sheetPlist(int format, const std::string& texture)
{
    std::string frames;
    for (const FrameSpec& f : kFrames) {
        if (format < 2 && f.at.rotated) {
            continue;
        }
        const std::string rect = "{{" + fmt(f.at.x) + "," + fmt(f.at.y) + "},{" + fmt(kPictureW) + "," +
                                 fmt(kPictureH) + "}}";
        const std::string offset = "{" + fmt(f.offsetX) + "," + fmt(f.offsetY) + "}";
        const std::string original = "{" + fmt(f.originalW) + "," + fmt(f.originalH) + "}";
        frames += "<key>" + std::string(f.key) + "</key><dict>\n";
        switch (format) {
        case 0:
            frames += "<key>x</key><real>" + fmt(f.at.x) + "</real><key>y</key><real>" + fmt(f.at.y) +
                      "</real><key>width</key><real>16</real><key>height</key><real>8</real>"
                      "<key>offsetX</key><real>" + fmt(f.offsetX) + "</real><key>offsetY</key><real>" +
                      fmt(f.offsetY) + "</real>"
                      // Older sheets wrote negative original sizes.
                      "<key>originalWidth</key><integer>-" + fmt(f.originalW) +
                      "</integer><key>originalHeight</key><integer>" + fmt(f.originalH) + "</integer>\n";
            break;
        case 1:
        case 2:
            frames += "<key>frame</key><string>" + rect + "</string><key>offset</key><string>" + offset +
                      "</string><key>sourceSize</key><string>" + original + "</string>\n";
            if (format == 2) {
                frames += std::string("<key>rotated</key>") + (f.at.rotated ? "<true/>" : "<false/>") + "\n";
            }
            break;
        case 3:
            // textureRect's size is not used: spriteSize gives it.
            frames += "<key>textureRect</key><string>{{" + fmt(f.at.x) + "," + fmt(f.at.y) +
                      "},{1,1}}</string><key>spriteSize</key><string>{16,8}</string>"
                      "<key>spriteOffset</key><string>" + offset + "</string><key>spriteSourceSize</key><string>" +
                      original + "</string><key>textureRotated</key>" + (f.at.rotated ? "<true/>" : "<false/>") +
                      "<key>aliases</key><array><string>alias_" + f.key + "</string></array>\n";
            break;
        }
        frames += "</dict>\n";
    }
    std::string body = "<key>frames</key><dict>\n" + frames + "</dict>\n";
    if (!texture.empty()) {
        body += "<key>metadata</key><dict><key>format</key><integer>" + std::to_string(format) +
                "</integer><key>textureFileName</key><string>" + texture + "</string></dict>\n";
    }
    return plistDocument(body);
}

// Draws the node alone into a cleared frame, placed by its own transform.
inline void drawAlone(engine::CCNode* node)
{
    kmGLPushMatrix();
    node->transform();
    node->draw();
    kmGLPopMatrix();
}

// Checks the four quadrant colours of a picture drawn upright at (ox, oy);
// `expected` gives the colours at top left, top right, bottom left,
// bottom right as 0xRRGGBB.
inline ::testing::AssertionResult quadrantsAre(int ox, int oy, const std::vector<unsigned int>& expected,
                                               int tolerance = 10)
{
    const int xs[] = {ox + 3, ox + 12, ox + 3, ox + 12};
    const int ys[] = {oy + 6, oy + 6, oy + 2, oy + 2};
    for (int i = 0; i < 4; ++i) {
        const unsigned int c = expected[i];
        ::testing::AssertionResult r =
            texturetest::pixelIs(xs[i], ys[i], (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, tolerance);
        if (!r) {
            return r;
        }
    }
    return ::testing::AssertionSuccess();
}

const std::vector<unsigned int> kUpright = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

} // namespace spritetest
