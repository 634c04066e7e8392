#pragma once

// Draws the colour picker's sprite sheet: a panel, a hue ring, a
// saturation/brightness disc with its overlay and shadow, and the marker,
// packed into one 512x512 PNG with a property list of its frames (format 2).
// The sizes fit the picker's geometry: the ring (160 wide, band 60 to 80
// from its centre) and the disc (120 wide) share a centre 10 points left of
// the panel's centre (panel 196x176).
//
// Header-only, so that tests can draw the sheet into a scratch folder; the
// gen_colour_picker_sheet tool writes it for a bundle.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <png.h>

namespace colourpicker {

struct Frame {
    const char* name;
    int x, y, w, h;
};

// Where each frame sits in the sheet.
inline const std::vector<Frame>& frames()
{
    static const std::vector<Frame> list = {
        {"menuColourPanelBackground.png", 0, 0, 196, 176},
        {"huePickerBackground.png", 200, 0, 160, 160},
        {"colourPickerBackground.png", 364, 0, 120, 120},
        {"colourPickerOverlay.png", 364, 124, 120, 120},
        {"colourPickerShadow.png", 0, 180, 120, 120},
        {"colourPicker.png", 124, 180, 16, 16},
    };
    return list;
}

const int kSheetSide = 512;

struct Pixels {
    std::vector<unsigned char> rgba = std::vector<unsigned char>(kSheetSide * kSheetSide * 4, 0);
    void set(int x, int y, double r, double g, double b, double a)
    {
        unsigned char* p = &rgba[(static_cast<size_t>(y) * kSheetSide + x) * 4];
        p[0] = static_cast<unsigned char>(r * 255.0 + 0.5);
        p[1] = static_cast<unsigned char>(g * 255.0 + 0.5);
        p[2] = static_cast<unsigned char>(b * 255.0 + 0.5);
        p[3] = static_cast<unsigned char>(a * 255.0 + 0.5);
    }
};

// Fully saturated, full-brightness colour of a hue in degrees.
inline void hueColour(double hue, double& r, double& g, double& b)
{
    const double h = std::fmod(hue < 0 ? hue + 360.0 : hue, 360.0) / 60.0;
    const int i = static_cast<int>(h);
    const double f = h - i;
    const double rising = f;
    const double falling = 1.0 - f;
    switch (i) {
    case 0: r = 1, g = rising, b = 0; break;
    case 1: r = falling, g = 1, b = 0; break;
    case 2: r = 0, g = 1, b = rising; break;
    case 3: r = 0, g = falling, b = 1; break;
    case 4: r = rising, g = 0, b = 1; break;
    default: r = 1, g = 0, b = falling; break;
    }
}

// Every frame drawn; in each frame y grows downward in the image (row 0 is
// the frame's top), as sheets are stored.
inline Pixels draw()
{
    Pixels px;
    for (const Frame& f : frames()) {
        const std::string name = f.name;
        const double cx = f.w / 2.0;
        const double cy = f.h / 2.0;
        for (int row = 0; row < f.h; ++row) {
            for (int col = 0; col < f.w; ++col) {
                const double dx = col + 0.5 - cx;
                // Up is positive, as in the engine's space.
                const double dy = cy - (row + 0.5);
                const double d = std::sqrt(dx * dx + dy * dy);
                double r = 0, g = 0, b = 0, a = 0;
                if (name == "menuColourPanelBackground.png") {
                    r = g = b = 0.78, a = 1;
                } else if (name == "huePickerBackground.png") {
                    if (d >= 60 && d <= 80) {
                        // Hue 0 at the left, 90 at the bottom, 180 at the right.
                        hueColour(std::atan2(dy, dx) * 180.0 / M_PI + 180.0, r, g, b);
                        a = 1;
                    }
                } else if (name == "colourPickerBackground.png") {
                    if (d <= 60) {
                        r = g = b = 1, a = 1;
                    }
                } else if (name == "colourPickerOverlay.png") {
                    if (d <= 60) {
                        // Over the tinted disc: the pure hue at the top
                        // left, white towards the right (less saturation),
                        // black towards the bottom (less brightness). With
                        // whiteness w and brightness b the result is
                        // b * (hue * (1 - w) + w): alpha 1 - b * (1 - w) and
                        // a grey of b * w / alpha.
                        const double w = (col + 0.5) / f.w;
                        const double up = 1.0 - (row + 0.5) / f.h;
                        a = 1.0 - up * (1.0 - w);
                        r = g = b = a > 0 ? std::min(1.0, up * w / a) : 0.0;
                    }
                } else if (name == "colourPickerShadow.png") {
                    if (d >= 56 && d <= 60) {
                        a = 0.5;
                    }
                } else if (name == "colourPicker.png") {
                    if (d <= 7) {
                        const bool rim = d > 5;
                        r = g = b = rim ? 0 : 1;
                        a = 1;
                    }
                }
                px.set(f.x + col, f.y + row, r, g, b, a);
            }
        }
    }
    return px;
}

inline bool writePng(const std::string& path, const Pixels& px)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, kSheetSide, kSheetSide, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = 0; row < kSheetSide; ++row) {
        png_write_row(png, const_cast<unsigned char*>(&px.rgba[static_cast<size_t>(row) * kSheetSide * 4]));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

inline std::string plist(const std::string& textureName)
{
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (const Frame& f : frames()) {
        char buf[512];
        std::snprintf(buf, sizeof buf,
                      "<key>%s</key>\n<dict>\n"
                      "<key>frame</key><string>{{%d,%d},{%d,%d}}</string>\n"
                      "<key>offset</key><string>{0,0}</string>\n"
                      "<key>rotated</key><false/>\n"
                      "<key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>\n"
                      "<key>sourceSize</key><string>{%d,%d}</string>\n"
                      "</dict>\n",
                      f.name, f.x, f.y, f.w, f.h, f.w, f.h, f.w, f.h);
        out += buf;
    }
    out += "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>2</integer>\n"
           "<key>textureFileName</key><string>" +
           textureName + "</string>\n</dict>\n</dict>\n</plist>\n";
    return out;
}

// Writes <root>/extensions/CCControlColourPickerSpriteSheet.png and .plist.
inline bool writeSheet(const std::string& root)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(root) / "extensions";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!writePng((dir / "CCControlColourPickerSpriteSheet.png").string(), draw())) {
        return false;
    }
    std::ofstream out(dir / "CCControlColourPickerSpriteSheet.plist", std::ios::binary);
    out << plist("CCControlColourPickerSpriteSheet.png");
    return static_cast<bool>(out.flush());
}

} // namespace colourpicker
