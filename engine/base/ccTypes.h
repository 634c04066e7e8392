#pragma once

// Plain vertex types, laid out as the GPU reads them.

namespace engine {

struct _ccVertex2F {
    float x;
    float y;
};
typedef _ccVertex2F ccVertex2F;

// An RGB colour, one byte per channel.
struct _ccColor3B {
    unsigned char r;
    unsigned char g;
    unsigned char b;
};
typedef _ccColor3B ccColor3B;

inline ccColor3B ccc3(unsigned char r, unsigned char g, unsigned char b)
{
    ccColor3B c = {r, g, b};
    return c;
}

inline bool ccc3BEqual(const ccColor3B& a, const ccColor3B& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

static const ccColor3B ccWHITE = {255, 255, 255};
static const ccColor3B ccBLACK = {0, 0, 0};

// An RGBA colour, one byte per channel.
struct _ccColor4B {
    unsigned char r;
    unsigned char g;
    unsigned char b;
    unsigned char a;
};
typedef _ccColor4B ccColor4B;

inline ccColor4B ccc4(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    ccColor4B c = {r, g, b, a};
    return c;
}

// An RGBA colour, one float per channel (0 to 1).
struct _ccColor4F {
    float r;
    float g;
    float b;
    float a;
};
typedef _ccColor4F ccColor4F;

inline ccColor4F ccc4f(float r, float g, float b, float a)
{
    ccColor4F c = {r, g, b, a};
    return c;
}

inline ccColor4F ccc4FFromccc3B(ccColor3B c)
{
    ccColor4F c4 = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
    return c4;
}

inline ccColor4F ccc4FFromccc4B(ccColor4B c)
{
    ccColor4F c4 = {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
    return c4;
}

// A point in space.
struct _ccVertex3F {
    float x;
    float y;
    float z;
};
typedef _ccVertex3F ccVertex3F;

inline ccVertex3F vertex3(float x, float y, float z)
{
    ccVertex3F v = {x, y, z};
    return v;
}

// Texture coordinates.
struct _ccTex2F {
    float u;
    float v;
};
typedef _ccTex2F ccTex2F;

// A vertex of untextured 2D geometry with a colour and a per-vertex vector
// (position bytes 0-7, colour 8-11, vector 12-19; 20 bytes).
struct _ccV2F_C4B_T2F {
    ccVertex2F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};
typedef _ccV2F_C4B_T2F ccV2F_C4B_T2F;

// A quad in space: bottom-left, bottom-right, top-left, top-right (48 bytes).
struct _ccQuad3 {
    ccVertex3F bl;
    ccVertex3F br;
    ccVertex3F tl;
    ccVertex3F tr;
};
typedef _ccQuad3 ccQuad3;

// One vertex of a textured quad: position (bytes 0-11), colour (12-15),
// texture coordinates (16-23); 24 bytes.
struct _ccV3F_C4B_T2F {
    ccVertex3F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};
typedef _ccV3F_C4B_T2F ccV3F_C4B_T2F;

// A textured quad, its four vertices in the order top-left, bottom-left,
// top-right, bottom-right; 96 bytes.
struct _ccV3F_C4B_T2F_Quad {
    ccV3F_C4B_T2F tl;
    ccV3F_C4B_T2F bl;
    ccV3F_C4B_T2F tr;
    ccV3F_C4B_T2F br;
};
typedef _ccV3F_C4B_T2F_Quad ccV3F_C4B_T2F_Quad;

// A blend function: source and destination factors (GL enums).
struct _ccBlendFunc {
    unsigned int src;
    unsigned int dst;
};
typedef _ccBlendFunc ccBlendFunc;

// Horizontal alignment of text in its box.
enum CCTextAlignment {
    kCCTextAlignmentLeft = 0,
    kCCTextAlignmentCenter = 1,
    kCCTextAlignmentRight = 2,
};

// Vertical alignment of text in its box.
enum CCVerticalTextAlignment {
    kCCVerticalTextAlignmentTop = 0,
    kCCVerticalTextAlignmentCenter = 1,
    kCCVerticalTextAlignmentBottom = 2,
};

} // namespace engine
