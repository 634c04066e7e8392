#pragma once

// Draws flat pictures for the sample data bundle from a compact
// description: filled and rounded rectangles, gradients, circles, text and
// buttons, in named colours. Used by the generator (tools/gen_picture.cpp)
// and by its tests. Text goes through the engine's text renderer, so it
// uses the same fonts as the client (the default face covers Chinese).
//
// Description text, one item per line; a line whose first non-blank
// character is "#" is a comment. Coordinates are pixels from the top left
// corner, y downwards; colours are "#RRGGBB", "#RRGGBBAA" or a name given
// before by a "colour" line (names carry over to later files).
//
//   colour gold #E8C060                       a named colour
//   picture ui/login_bg.png 960x640           starts a picture (transparent);
//                                             a .jpg one must be filled
//   fill COLOUR                               the whole picture
//   rect X,Y WxH COLOUR [radius=R] [border=COLOUR] [borderwidth=N]
//   gradient X,Y WxH FROM TO [dir=down|right] [radius=R]
//   circle X,Y R COLOUR                       X,Y is the centre
//   text X,Y "TEXT" [size=N] [colour=C] [align=left|centre|right]
//        [font=NAME] [stroke=C] [shadow=true] [width=W]
//                                             X is the left edge, centre or
//                                             right edge by align; Y the
//                                             middle of the text block
//   button X,Y WxH "TEXT" [colour=C] [textcolour=C] [size=N] [radius=R]
//                                             a raised, rounded button with
//                                             its caption centred
//   sheet ui/login0.png                       starts a sprite sheet: the
//   frame btn.png 200x64                      frames after it (drawn like
//                                             pictures) are packed into
//                                             ui/login0.png and listed in
//                                             ui/login0.plist; a "picture"
//                                             line ends the sheet
//   frame a_{x,y,z}_01.png 96x8               one frame drawn once and
//                                             listed under each name the
//                                             braces give (a_x_01.png,
//                                             a_y_01.png, a_z_01.png)
//
// Pictures are written as PNG (without alpha when every pixel is opaque) or,
// named .jpg, as JPEG.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <png.h>

#include "engine/platform/CCImage.h"
#include "tools/armature/ArmatureFileWriter.h"
#include "tools/DescriptionWords.h"

namespace picturegen {

struct Colour {
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Straight (not premultiplied) RGBA pixels.
struct Canvas {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;

    Canvas() = default;
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}

    Colour at(int x, int y) const
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        return Colour{p[0], p[1], p[2], p[3]};
    }

    // Lays a premultiplied colour of coverage alpha over the pixel.
    void blendPremultiplied(int x, int y, float r, float g, float b, float a)
    {
        if (x < 0 || y < 0 || x >= width || y >= height || a <= 0.f)
            return;
        uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
        const float da = p[3] / 255.f;
        const float keep = da * (1.f - a);
        const float outA = a + keep;
        if (outA <= 0.f)
            return;
        const float in[3] = {r, g, b};
        for (int i = 0; i < 3; ++i)
            p[i] = static_cast<uint8_t>(std::lround(std::clamp((in[i] + p[i] / 255.f * keep) / outA, 0.f, 1.f) * 255));
        p[3] = static_cast<uint8_t>(std::lround(std::clamp(outA, 0.f, 1.f) * 255));
    }

    void blend(int x, int y, Colour c, float coverage)
    {
        const float a = c.a / 255.f * coverage;
        blendPremultiplied(x, y, c.r / 255.f * a, c.g / 255.f * a, c.b / 255.f * a, a);
    }
};

inline Colour mix(Colour from, Colour to, float t)
{
    auto channel = [t](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::lround(a + (static_cast<float>(b) - a) * std::clamp(t, 0.f, 1.f)));
    };
    return Colour{channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), channel(from.a, to.a)};
}

// How much of the pixel (x, y) lies inside the rectangle with rounded
// corners (antialiased over one pixel at the curved edges).
inline float roundedCoverage(int x, int y, float left, float top, float w, float h, float radius)
{
    const float px = x + 0.5f, py = y + 0.5f;
    if (px < left || py < top || px > left + w || py > top + h)
        return 0.f;
    radius = std::clamp(radius, 0.f, std::min(w, h) / 2);
    const float cx = std::clamp(px, left + radius, left + w - radius);
    const float cy = std::clamp(py, top + radius, top + h - radius);
    const float dx = px - cx, dy = py - cy;
    if (dx == 0.f && dy == 0.f)
        return 1.f;
    return std::clamp(radius + 0.5f - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
}

// A rounded rectangle whose colour at a point comes from colourAt(u, v),
// u and v running 0..1 across and down the rectangle.
template <typename ColourAt>
void shape(Canvas& canvas, float left, float top, float w, float h, float radius, ColourAt colourAt)
{
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int x1 = std::min(canvas.width, static_cast<int>(std::ceil(left + w)));
    const int y1 = std::min(canvas.height, static_cast<int>(std::ceil(top + h)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float coverage = roundedCoverage(x, y, left, top, w, h, radius);
            if (coverage > 0.f) {
                const float u = w > 1 ? (x + 0.5f - left) / w : 0.f, v = h > 1 ? (y + 0.5f - top) / h : 0.f;
                canvas.blend(x, y, colourAt(u, v), coverage);
            }
        }
    }
}

inline void rect(Canvas& canvas, float x, float y, float w, float h, Colour fill, float radius = 0,
                 const Colour* border = nullptr, float borderWidth = 2)
{
    if (!border || borderWidth <= 0) {
        shape(canvas, x, y, w, h, radius, [&](float, float) { return fill; });
        return;
    }
    // The border is the ring between the outer and the inner outline, so a
    // see-through fill shows what lies under the rectangle, not the border.
    const float ix = x + borderWidth, iy = y + borderWidth, iw = w - 2 * borderWidth, ih = h - 2 * borderWidth;
    const float innerRadius = std::max(0.f, radius - borderWidth);
    const int x0 = std::max(0, static_cast<int>(std::floor(x))), y0 = std::max(0, static_cast<int>(std::floor(y)));
    const int x1 = std::min(canvas.width, static_cast<int>(std::ceil(x + w)));
    const int y1 = std::min(canvas.height, static_cast<int>(std::ceil(y + h)));
    for (int py = y0; py < y1; ++py) {
        for (int px = x0; px < x1; ++px) {
            const float outer = roundedCoverage(px, py, x, y, w, h, radius);
            const float inner = iw > 0 && ih > 0 ? roundedCoverage(px, py, ix, iy, iw, ih, innerRadius) : 0.f;
            canvas.blend(px, py, fill, inner);
            canvas.blend(px, py, *border, std::max(0.f, outer - inner));
        }
    }
}

inline void gradient(Canvas& canvas, float x, float y, float w, float h, Colour from, Colour to, bool across,
                     float radius = 0)
{
    shape(canvas, x, y, w, h, radius, [&](float u, float v) { return mix(from, to, across ? u : v); });
}

inline void circle(Canvas& canvas, float cx, float cy, float r, Colour c)
{
    shape(canvas, cx - r, cy - r, 2 * r, 2 * r, r, [&](float, float) { return c; });
}

struct TextStyle {
    int size = 20;
    Colour colour{255, 255, 255, 255};
    int align = 0;  // -1 left, 0 centre, 1 right
    std::string font;
    bool stroke = false;
    Colour strokeColour{0, 0, 0, 255};
    bool shadow = false;
    int width = 0;  // wrap width, 0: no wrapping
};

namespace detail {

// The text rendered alone (tinted, with shadow and stroke as asked), or null.
inline engine::CCImage* renderText(const std::string& content, const TextStyle& style, Colour tint, bool stroke)
{
    engine::CCImage* image = new engine::CCImage();
    const engine::CCImage::ETextAlign align = style.align < 0   ? engine::CCImage::kAlignLeft
                                              : style.align > 0 ? engine::CCImage::kAlignRight
                                                                : engine::CCImage::kAlignCenter;
    const Colour& s = style.strokeColour;
    const bool ok = image->initWithStringShadowStroke(
        content.c_str(), style.width, 0, align, style.font.empty() ? nullptr : style.font.c_str(), style.size,
        tint.r / 255.f, tint.g / 255.f, tint.b / 255.f, style.shadow && stroke == style.stroke, 2, -2, 0, 0, stroke,
        s.r / 255.f, s.g / 255.f, s.b / 255.f, std::max(1.5f, style.size / 10.f));
    if (!ok || !image->getData()) {
        image->release();
        return nullptr;
    }
    return image;
}

// Lays a rendered text over the canvas with its centre at (cx, cy).
inline void place(Canvas& canvas, engine::CCImage* image, float cx, float cy, float alpha)
{
    const int w = image->getWidth(), h = image->getHeight();
    const int left = static_cast<int>(std::lround(cx - w / 2.f)), top = static_cast<int>(std::lround(cy - h / 2.f));
    const unsigned char* data = image->getData();
    const bool premultiplied = image->isPremultipliedAlpha();
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            const unsigned char* p = data + (static_cast<size_t>(row) * w + col) * 4;
            const float a = p[3] / 255.f;
            const float scale = (premultiplied ? 1.f : a) / 255.f * alpha;
            canvas.blendPremultiplied(left + col, top + row, p[0] * scale, p[1] * scale, p[2] * scale, a * alpha);
        }
    }
}

} // namespace detail

// Draws text through the engine's renderer; false when it draws nothing.
// An outline is drawn as a stroked copy under the plain text, so thin
// strokes of the glyphs keep their fill colour.
inline bool text(Canvas& canvas, float x, float y, const std::string& content, const TextStyle& style)
{
    engine::CCImage* plain = detail::renderText(content, style, style.colour, false);
    if (!plain)
        return false;
    const float w = plain->getWidth();
    const float cx = style.align < 0 ? x + w / 2 : style.align > 0 ? x - w / 2 : x;
    const float alpha = style.colour.a / 255.f;
    if (style.stroke) {
        if (engine::CCImage* outline = detail::renderText(content, style, style.strokeColour, true)) {
            detail::place(canvas, outline, cx, y, alpha);
            outline->release();
        }
    }
    detail::place(canvas, plain, cx, y, alpha);
    plain->release();
    return true;
}

inline void button(Canvas& canvas, float x, float y, float w, float h, const std::string& caption, Colour colour,
                   Colour textColour, int size, float radius)
{
    const Colour black{0, 0, 0, 255}, white{255, 255, 255, 255};
    const Colour edge = mix(colour, black, 0.45f);
    rect(canvas, x, y, w, h, edge, radius);
    gradient(canvas, x + 2, y + 2, w - 4, h - 4, mix(colour, white, 0.3f), mix(colour, black, 0.15f), false,
             std::max(0.f, radius - 2));
    TextStyle style;
    style.size = size;
    style.colour = textColour;
    style.stroke = true;
    style.strokeColour = edge;
    text(canvas, x + w / 2, y + h / 2, caption, style);
}

// ---- Writing ------------------------------------------------------------------

// Writes the canvas as a PNG; RGB when every pixel is opaque.
inline bool writePng(const std::string& path, const Canvas& canvas)
{
    bool opaque = true;
    for (size_t i = 3; i < canvas.pixels.size() && opaque; i += 4)
        opaque = canvas.pixels[i] == 255;
    std::vector<uint8_t> rgb;
    const void* data = canvas.pixels.data();
    if (opaque) {
        rgb.reserve(canvas.pixels.size() / 4 * 3);
        for (size_t i = 0; i < canvas.pixels.size(); i += 4)
            rgb.insert(rgb.end(), canvas.pixels.begin() + static_cast<long>(i),
                       canvas.pixels.begin() + static_cast<long>(i) + 3);
        data = rgb.data();
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(canvas.width);
    image.height = static_cast<png_uint_32>(canvas.height);
    image.format = opaque ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    const std::string temp = path + ".part";
    if (!png_image_write_to_file(&image, temp.c_str(), 0, data, 0, nullptr)) {
        std::remove(temp.c_str());
        return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

inline bool isJpeg(const std::string& path)
{
    const std::string ext = std::filesystem::path(path).extension().string();
    return ext == ".jpg" || ext == ".jpeg";
}

// Writes the canvas as a PNG, or as a JPEG of the best quality when the
// path ends in .jpg or .jpeg. Answers why not ("" when written): a JPEG
// has no alpha, so its picture must be opaque.
inline std::string writePicture(const std::string& path, const Canvas& canvas)
{
    if (!isJpeg(path))
        return writePng(path, canvas) ? "" : "can not write " + path;
    for (size_t i = 3; i < canvas.pixels.size(); i += 4)
        if (canvas.pixels[i] != 255)
            return path + " is a JPEG, which keeps no see-through pixels: fill the picture first";
    std::vector<uint8_t> pixels = canvas.pixels;
    engine::CCImage* image = new engine::CCImage();
    const bool ok = image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()),
                                             engine::CCImage::kFmtRawData, canvas.width, canvas.height, 8) &&
                    image->saveToFileAs(path.c_str(), false, true);
    image->release();
    return ok ? "" : "can not write " + path;
}

// ---- Reading a description ------------------------------------------------------

struct Picture {
    std::string path;   // relative to the output folder; for a frame, its frame name
    Canvas canvas;
    std::string sheet;  // the sheet's picture path for a frame, else empty
    std::vector<std::string> alsoNamed;  // a frame's other names, at the same place
};

// A sprite sheet: its frames packed in rows, and where each one lies.
struct PackedSheet {
    std::string path;  // the sheet's picture; the property list is beside it
    Canvas canvas;
    armaturegen::SheetLayout layout;
};

// Packs the frames of each sheet (in order of first appearance) into rows
// at most 1024 pixels wide, two pixels apart so that filtering never mixes
// neighbours.
inline std::vector<PackedSheet> packSheets(const std::vector<Picture>& pictures)
{
    const int kGap = 2, kRowWidth = 1024;
    std::vector<PackedSheet> sheets;
    std::vector<int> rowTop, rowHeight;
    for (const Picture& p : pictures) {
        if (p.sheet.empty())
            continue;
        size_t i = 0;
        while (i < sheets.size() && sheets[i].path != p.sheet)
            ++i;
        if (i == sheets.size()) {
            sheets.push_back(PackedSheet{p.sheet, Canvas(), armaturegen::SheetLayout()});
            rowTop.push_back(0);
            rowHeight.push_back(0);
        }
        armaturegen::SheetLayout& layout = sheets[i].layout;
        int x = layout.slots.empty() ? 0 : layout.slots.back().x + layout.slots.back().w + kGap;
        if (x > 0 && x + p.canvas.width > kRowWidth) {
            rowTop[i] += rowHeight[i] + kGap;
            rowHeight[i] = 0;
            x = 0;
        }
        layout.slots.push_back({p.path, x, rowTop[i], p.canvas.width, p.canvas.height});
        for (const std::string& name : p.alsoNamed)
            layout.slots.push_back({name, x, rowTop[i], p.canvas.width, p.canvas.height});
        rowHeight[i] = std::max(rowHeight[i], p.canvas.height);
        layout.width = std::max(layout.width, x + p.canvas.width);
        layout.height = std::max(layout.height, rowTop[i] + rowHeight[i]);
    }
    for (PackedSheet& sheet : sheets) {
        sheet.canvas = Canvas(sheet.layout.width, sheet.layout.height);
        size_t slot = 0;
        for (const Picture& p : pictures) {
            if (p.sheet != sheet.path)
                continue;
            const auto& at = sheet.layout.slots[slot];
            slot += 1 + p.alsoNamed.size();
            for (int y = 0; y < p.canvas.height; ++y)
                std::copy_n(&p.canvas.pixels[static_cast<size_t>(y) * p.canvas.width * 4], p.canvas.width * 4,
                            &sheet.canvas.pixels[(static_cast<size_t>(at.y + y) * sheet.canvas.width + at.x) * 4]);
        }
    }
    return sheets;
}

namespace detail {

// The words of a description line; "#" belongs to a colour.
inline std::vector<std::pair<std::string, bool>> words(const std::string& line)
{
    return descriptiontext::words(line, descriptiontext::Hash::InWord);
}

inline float number(const std::string& text)
{
    size_t used = 0;
    float v = 0;
    try {
        v = std::stof(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !std::isfinite(v))
        throw std::runtime_error("expected a number, got \"" + text + "\"");
    return v;
}

inline std::pair<float, float> pair(const std::string& text, char separator, const char* what)
{
    const size_t at = text.find(separator);
    if (at == std::string::npos)
        throw std::runtime_error(std::string("expected ") + what + ", got \"" + text + "\"");
    return {number(text.substr(0, at)), number(text.substr(at + 1))};
}

} // namespace detail

// Reads descriptions and draws their pictures. Colour names stay known
// from one read to the next.
class DescriptionReader {
public:
    Colour colour(const std::string& text) const
    {
        if (!text.empty() && text[0] == '#') {
            const std::string hex = text.substr(1);
            if ((hex.size() == 6 || hex.size() == 8) && hex.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
                const unsigned long v = std::stoul(hex, nullptr, 16);
                if (hex.size() == 6)
                    return Colour{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 255};
                return Colour{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
            }
            throw std::runtime_error("a colour is #RRGGBB or #RRGGBBAA, not \"" + text + "\"");
        }
        const auto it = m_colours.find(text);
        if (it == m_colours.end())
            throw std::runtime_error("unknown colour \"" + text + "\" (name it with a colour line first)");
        return it->second;
    }

    // The pictures of one description; errors name the source and line.
    std::vector<Picture> read(const std::string& text, const std::string& source = "description")
    {
        std::vector<Picture> pictures;
        m_sheet.clear();
        std::stringstream lines(text);
        std::string line;
        int lineNo = 0;
        while (std::getline(lines, line)) {
            ++lineNo;
            const size_t first = line.find_first_not_of(" \t\r");
            if (first == std::string::npos || line[first] == '#')
                continue;
            try {
                apply(detail::words(line), pictures);
            } catch (const std::exception& e) {
                throw std::runtime_error(source + ":" + std::to_string(lineNo) + ": " + e.what());
            }
        }
        return pictures;
    }

private:
    using Words = std::vector<std::pair<std::string, bool>>;

    static std::map<std::string, std::string> options(const Words& w, size_t from)
    {
        std::map<std::string, std::string> out;
        for (size_t i = from; i < w.size(); ++i) {
            const size_t eq = w[i].first.find('=');
            if (eq == std::string::npos || eq == 0)
                throw std::runtime_error("expected key=value, got \"" + w[i].first + "\"");
            out[w[i].first.substr(0, eq)] = w[i].first.substr(eq + 1);
        }
        return out;
    }

    static void need(const Words& w, size_t count, const char* form)
    {
        if (w.size() < count)
            throw std::runtime_error(std::string("expected ") + form);
    }

    static void checkKeys(const std::map<std::string, std::string>& given, std::initializer_list<const char*> known)
    {
        for (const auto& option : given) {
            const std::string& key = option.first;
            if (std::none_of(known.begin(), known.end(), [&key](const char* k) { return key == k; }))
                throw std::runtime_error("unknown option \"" + key + "\"");
        }
    }

    static std::string safePath(const std::string& path, bool jpegToo)
    {
        const std::filesystem::path p(path);
        if (path.empty() || p.is_absolute())
            throw std::runtime_error("the picture path must be relative to the output folder: \"" + path + "\"");
        for (const auto& part : p)
            if (part == "..")
                throw std::runtime_error("the picture path must stay inside the output folder: \"" + path + "\"");
        if (p.extension() != ".png" && !(jpegToo && isJpeg(path)))
            throw std::runtime_error(jpegToo ? "a picture is a .png or .jpg file, not \"" + path + "\""
                                             : "a sheet is a .png file, not \"" + path + "\"");
        return path;
    }

    // The names a frame line gives: one, or one for each choice of the one
    // "{A,B,...}" in it.
    static std::vector<std::string> frameNames(const std::string& given)
    {
        std::vector<std::string> names;
        const size_t open = given.find('{'), close = given.find('}');
        if (open == std::string::npos && close == std::string::npos) {
            names.push_back(given);
        } else {
            if (open == std::string::npos || close == std::string::npos || close < open ||
                given.find_first_of("{}", open + 1) != close || given.find_first_of("{}", close + 1) != std::string::npos)
                throw std::runtime_error("a frame name holds at most one {A,B,...}: \"" + given + "\"");
            const std::string choices = given.substr(open + 1, close - open - 1) + ",";
            for (size_t from = 0, comma; (comma = choices.find(',', from)) != std::string::npos; from = comma + 1) {
                if (comma == from)
                    throw std::runtime_error("a frame name's {A,B,...} has an empty choice: \"" + given + "\"");
                names.push_back(given.substr(0, open) + choices.substr(from, comma - from) + given.substr(close + 1));
            }
        }
        for (const std::string& name : names)
            if (name.empty() || name.find_first_of("<>&\"") != std::string::npos)
                throw std::runtime_error("a frame name is plain text: \"" + given + "\"");
        return names;
    }

    void apply(const Words& w, std::vector<Picture>& pictures)
    {
        const std::string& keyword = w[0].first;
        if (keyword == "colour") {
            need(w, 3, "colour NAME #RRGGBB");
            if (w.size() > 3)
                throw std::runtime_error("colour takes a name and a value");
            m_colours[w[1].first] = colour(w[2].first);
            return;
        }
        if (keyword == "sheet") {
            need(w, 2, "sheet PATH");
            if (w.size() > 2)
                throw std::runtime_error("sheet takes a path");
            m_sheet = safePath(w[1].first, false);
            return;
        }
        if (keyword == "picture" || keyword == "frame") {
            const bool frame = keyword == "frame";
            need(w, 3, frame ? "frame NAME WxH" : "picture PATH WxH");
            if (w.size() > 3)
                throw std::runtime_error(keyword + " takes a name and a size");
            if (frame && m_sheet.empty())
                throw std::runtime_error("a frame line needs a sheet line before it");
            const std::vector<std::string> names = frame ? frameNames(w[1].first) : std::vector<std::string>();
            for (size_t n = 0; n < names.size(); ++n) {
                bool taken = std::find(names.begin(), names.begin() + n, names[n]) != names.begin() + n;
                for (const Picture& p : pictures)
                    taken = taken || (p.sheet == m_sheet && (p.path == names[n] || std::find(p.alsoNamed.begin(),
                                                                     p.alsoNamed.end(), names[n]) != p.alsoNamed.end()));
                if (taken)
                    throw std::runtime_error("the sheet already has a frame \"" + names[n] + "\"");
            }
            const auto size = detail::pair(w[2].first, 'x', "a size WxH");
            if (size.first < 1 || size.second < 1 || size.first > 4096 || size.second > 4096 ||
                size.first != std::floor(size.first) || size.second != std::floor(size.second))
                throw std::runtime_error("a picture is 1 to 4096 whole pixels wide and high");
            const Canvas canvas(static_cast<int>(size.first), static_cast<int>(size.second));
            if (frame) {
                pictures.push_back(Picture{names[0], canvas, m_sheet, {names.begin() + 1, names.end()}});
            } else {
                m_sheet.clear();
                pictures.push_back(Picture{safePath(w[1].first, true), canvas, "", {}});
            }
            return;
        }
        if (pictures.empty())
            throw std::runtime_error("\"" + keyword + "\" before the first picture line");
        Canvas& canvas = pictures.back().canvas;
        if (keyword == "fill") {
            need(w, 2, "fill COLOUR");
            rect(canvas, 0, 0, static_cast<float>(canvas.width), static_cast<float>(canvas.height), colour(w[1].first));
        } else if (keyword == "rect" || keyword == "gradient") {
            const bool isRect = keyword == "rect";
            need(w, isRect ? 4 : 5, isRect ? "rect X,Y WxH COLOUR" : "gradient X,Y WxH FROM TO");
            const auto at = detail::pair(w[1].first, ',', "a position X,Y");
            const auto size = detail::pair(w[2].first, 'x', "a size WxH");
            const auto o = options(w, isRect ? 4 : 5);
            const float radius = o.count("radius") ? detail::number(o.at("radius")) : 0.f;
            if (isRect) {
                checkKeys(o, {"radius", "border", "borderwidth"});
                Colour border;
                if (o.count("border"))
                    border = colour(o.at("border"));
                rect(canvas, at.first, at.second, size.first, size.second, colour(w[3].first), radius,
                     o.count("border") ? &border : nullptr,
                     o.count("borderwidth") ? detail::number(o.at("borderwidth")) : 2.f);
            } else {
                checkKeys(o, {"radius", "dir"});
                const std::string dir = o.count("dir") ? o.at("dir") : "down";
                if (dir != "down" && dir != "right")
                    throw std::runtime_error("dir is down or right, not \"" + dir + "\"");
                gradient(canvas, at.first, at.second, size.first, size.second, colour(w[3].first),
                         colour(w[4].first), dir == "right", radius);
            }
        } else if (keyword == "circle") {
            need(w, 4, "circle X,Y R COLOUR");
            const auto at = detail::pair(w[1].first, ',', "a centre X,Y");
            circle(canvas, at.first, at.second, detail::number(w[2].first), colour(w[3].first));
        } else if (keyword == "text" || keyword == "button") {
            const bool isText = keyword == "text";
            const size_t textAt = isText ? 2 : 3;
            need(w, textAt + 1, isText ? "text X,Y \"TEXT\"" : "button X,Y WxH \"TEXT\"");
            if (!w[textAt].second)
                throw std::runtime_error("the text is written in double quotes");
            const auto at = detail::pair(w[1].first, ',', "a position X,Y");
            const auto o = options(w, textAt + 1);
            if (isText) {
                checkKeys(o, {"size", "colour", "align", "font", "stroke", "shadow", "width"});
                TextStyle style;
                if (o.count("size"))
                    style.size = static_cast<int>(detail::number(o.at("size")));
                if (o.count("colour"))
                    style.colour = colour(o.at("colour"));
                if (o.count("align")) {
                    const std::string& a = o.at("align");
                    if (a != "left" && a != "centre" && a != "right")
                        throw std::runtime_error("align is left, centre or right, not \"" + a + "\"");
                    style.align = a == "left" ? -1 : a == "right" ? 1 : 0;
                }
                if (o.count("font"))
                    style.font = o.at("font");
                if (o.count("stroke")) {
                    style.stroke = true;
                    style.strokeColour = colour(o.at("stroke"));
                }
                style.shadow = o.count("shadow") && o.at("shadow") == "true";
                if (o.count("width"))
                    style.width = static_cast<int>(detail::number(o.at("width")));
                if (style.size < 4 || style.size > 256)
                    throw std::runtime_error("a text size is 4 to 256 pixels");
                if (!w[2].first.empty() && !text(canvas, at.first, at.second, w[2].first, style))
                    throw std::runtime_error("the text \"" + w[2].first + "\" could not be drawn");
            } else {
                checkKeys(o, {"colour", "textcolour", "size", "radius"});
                const auto size = detail::pair(w[2].first, 'x', "a size WxH");
                const int textSize = o.count("size") ? static_cast<int>(detail::number(o.at("size"))) : 24;
                if (textSize < 4 || textSize > 256)
                    throw std::runtime_error("a text size is 4 to 256 pixels");
                button(canvas, at.first, at.second, size.first, size.second, w[3].first,
                       o.count("colour") ? colour(o.at("colour")) : Colour{70, 110, 180, 255},
                       o.count("textcolour") ? colour(o.at("textcolour")) : Colour{255, 255, 255, 255}, textSize,
                       o.count("radius") ? detail::number(o.at("radius")) : 10.f);
            }
        } else {
            throw std::runtime_error("unknown line \"" + keyword + "\"");
        }
    }

    std::map<std::string, Colour> m_colours;
    std::string m_sheet;  // the sheet that frame lines go to
};

} // namespace picturegen
