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

} // namespace engine
