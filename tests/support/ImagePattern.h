#pragma once

// The synthetic picture every image fixture encodes: smooth-ish colour ramps
// and four alpha steps (0, 85, 170, 255), different per mipmap level. The
// fixture generator (tools/fixtures/gen_image_fixtures.cpp) writes it and
// the image tests compute it again from this one definition.

namespace imagetest {

struct RGBA {
    unsigned char r, g, b, a;
};

inline RGBA pattern(int x, int y, int level = 0)
{
    RGBA p;
    p.r = static_cast<unsigned char>((x * 37 + y * 11 + level * 50) & 0xFF);
    p.g = static_cast<unsigned char>((x * 5 + y * 47 + 80) & 0xFF);
    p.b = static_cast<unsigned char>((x * x * 3 + y * 19 + 160) & 0xFF);
    p.a = static_cast<unsigned char>(((x + y) % 4) * 85);
    return p;
}

} // namespace imagetest
