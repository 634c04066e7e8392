// Text rendering for CCImage on Linux, with FreeType.
//
// The box rules: the text is split at "\n"; each piece is word-wrapped to
// the requested width and measured, its height held to the requested height
// in whole lines; the text is as wide as its widest line and as high as its
// pieces together. The picture is the requested size where that is larger,
// grown by the stroke and shadow padding; the text is drawn from the top
// left of the picture's drawing rectangle with the horizontal alignment,
// offset down by the vertical alignment, and shifted to make room for a
// shadow that falls to the left or upward.
//
// Line breaks fall after spaces and around Chinese, Japanese and Korean
// characters (never before closing or after opening punctuation); a word
// wider than the line is broken between characters. Glyphs the face lacks
// come from the default face, which covers Chinese. Shadows are black at one
// third opacity, blurred with a Gaussian whose deviation is half the blur.
#include "engine/platform/CCImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H
#include FT_ADVANCES_H

#include "engine/platform/CCCommon.h"
#include "engine/platform/linux/CCFontLookup.h"

namespace engine {

namespace {

// ------------------------------------------------------------ characters

std::vector<uint32_t> decodeUtf8(const char* text)
{
    // Decodes UTF-8 by lead byte: its high bits give the number of continuation bytes (zero to
    // three) and its remaining bits start the code point. For example, C3 A9 gives lead 0xC3, so c
    // = 0x03 and extra = 1; then c = (0x03 << 6) | 0x29 = 0xE9. Each of these yields one U+FFFD: a
    // lead byte of no known form, a continuation byte not of the form 10xxxxxx, or a result above
    // 0x10FFFF.
    std::vector<uint32_t> out;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        uint32_t c = *p;
        int extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            c &= 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++p;
            continue;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i) {
            // A bad continuation byte ends the loop without being consumed, so it is read again as
            // the next lead. The NUL terminator also fails this test, so a sequence cut short at
            // the end never reads past it.
            if ((*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        out.push_back(ok && c <= 0x10FFFF ? c : 0xFFFD);
    }
    return out;
}

bool isSpace(uint32_t c)
{
    // Spaces are where wrap may break a line, and they are trimmed from the width of a wrapped
    // line.
    return c == ' ' || c == '\t' || c == 0x3000;
}

bool isWide(uint32_t c)
{
    // Characters in these ranges allow a line break before or after them with no space between, as
    // breakBefore uses them.
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Closing punctuation stays with what comes before it.
bool noBreakBefore(uint32_t c)
{
    static const uint32_t kChars[] = {
        ',', '.', ';', ':', '!', '?', ')', ']', '}', '%', 0x2019, 0x201D, 0x2026, 0x00B7, 0x3001, 0x3002,
        0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0xFF01, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A,
        0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0x30FC,
    };
    return std::find(std::begin(kChars), std::end(kChars), c) != std::end(kChars);
}

// Opening punctuation stays with what comes after it.
bool noBreakAfter(uint32_t c)
{
    static const uint32_t kChars[] = {
        '(', '[', '{', 0x2018, 0x201C, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010, 0x3014, 0x3016, 0xFF08,
        0xFF3B, 0xFF5B,
    };
    return std::find(std::begin(kChars), std::end(kChars), c) != std::end(kChars);
}

// ------------------------------------------------------------ faces

class FaceCache {
public:
    // Faces are released before the library that opened them. Null entries are cached failed opens
    // and are skipped.
    ~FaceCache()
    {
        for (auto& entry : m_faces)
            if (entry.second)
                FT_Done_Face(entry.second);
        if (m_library)
            FT_Done_FreeType(m_library);
    }

    FT_Library library()
    {
        // The library is created on first use. A failed init leaves it null, so the next call
        // tries again.
        if (m_library == nullptr && FT_Init_FreeType(&m_library) != 0)
            m_library = nullptr;
        return m_library;
    }

    // Opened once per file and face index; null when FreeType can not open
    // it.
    FT_Face open(const CCFontFace& face)
    {
        // The key is the file plus the face index, for example "a.ttc#1". Faces of one collection
        // file are cached apart, and two names that resolve to one face share one FT_Face.
        std::string key = face.file + "#" + std::to_string(face.index);
        auto it = m_faces.find(key);
        if (it != m_faces.end())
            return it->second;
        FT_Face opened = nullptr;
        if (library() == nullptr || FT_New_Face(m_library, face.file.c_str(), face.index, &opened) != 0)
            opened = nullptr;
        // A failed open is cached as null, so a missing or unreadable file is tried only once.
        m_faces[key] = opened;
        return opened;
    }

    // The default face, looked up once.
    FT_Face defaultFace(std::string* family)
    {
        // The lookup runs once even when it fails; later calls get the same null face and empty
        // family.
        if (!m_defaultLooked) {
            m_defaultLooked = true;
            CCFontFace face;
            if (ccDefaultFontFace(&face)) {
                m_default = open(face);
                m_defaultFamily = face.family;
            }
        }
        *family = m_defaultFamily;
        return m_default;
    }

    // The face a font name stands for, looked up once per name; null when
    // the name stands for no installed face (logged the first time).
    FT_Face named(const std::string& name, const std::string& fallbackFamily)
    {
        // This map is keyed by the name as given, on top of open()'s cache by file. A null result
        // is remembered, so the missing-font line is logged once per name.
        auto it = m_named.find(name);
        if (it != m_named.end())
            return it->second;
        CCFontFace face;
        FT_Face opened = ccFindFontFace(name.c_str(), &face) ? open(face) : nullptr;
        if (opened == nullptr)
            CCLog("CCImage: font \"%s\" is not installed; using \"%s\"", name.c_str(),
                  fallbackFamily.empty() ? "nothing" : fallbackFamily.c_str());
        m_named[name] = opened;
        return opened;
    }

private:
    FT_Library m_library = nullptr;
    std::map<std::string, FT_Face> m_faces;
    std::map<std::string, FT_Face> m_named;
    bool m_defaultLooked = false;
    FT_Face m_default = nullptr;
    std::string m_defaultFamily;
};

// The lock is held across a whole text render, since the cached faces carry their pixel size and
// loaded glyph slot as shared state.
std::mutex g_renderLock;  // FreeType faces are used by one thread at a time

FaceCache& faces()
{
    // The cache is built on first use and destroyed at exit; its destructor then releases every
    // face and the library.
    static FaceCache cache;
    return cache;
}

// One shaped character: its code (a tab keeps its own code), the face that supplies it, its index
// in that face (0 when no face has it), and its unhinted advance in pixels.
struct Glyph {
    uint32_t code;
    FT_Face face;
    FT_UInt index;
    float advance;
};

// A half-open range [begin, end) of Layout::glyphs, with its measured width in pixels.
struct Line {
    size_t begin;
    size_t end;
    float width;
};

// paragraphs holds one glyph range per piece of text between newlines, plus the last piece, so it
// is never empty. lineHeight and ascent are whole pixels, rounded up.
struct Layout {
    std::vector<Glyph> glyphs;
    std::vector<std::pair<size_t, size_t>> paragraphs;  // glyph ranges
    int lineHeight = 0;
    int ascent = 0;
};

// Sums the advances over [begin, end). With trimming, trailing spaces are dropped first, so "ab  "
// measures the same as "ab".
float widthOf(const std::vector<Glyph>& glyphs, size_t begin, size_t end, bool trimTrailingSpace)
{
    if (trimTrailingSpace)
        while (end > begin && isSpace(glyphs[end - 1].code))
            --end;
    float w = 0;
    for (size_t i = begin; i < end; ++i)
        w += glyphs[i].advance;
    return w;
}

// Tells whether a line may start at glyph i; i must be at least 1, which wrap ensures by asking
// only for i > start. A space never starts a line, so spaces stay at the end of the line before. A
// break after a space is allowed even before closing punctuation. Otherwise a break needs a wide
// character on either side, unless the punctuation rules forbid it.
bool breakBefore(const std::vector<Glyph>& g, size_t i)
{
    if (isSpace(g[i].code))
        return false;
    uint32_t prev = g[i - 1].code;
    if (isSpace(prev))
        return true;
    if (noBreakBefore(g[i].code) || noBreakAfter(prev))
        return false;
    return isWide(prev) || isWide(g[i].code);
}

// Greedy word wrap of one paragraph at maxWidth. A wrapped line drops its
// trailing spaces from its width; the paragraph's last line keeps them.
std::vector<Line> wrap(const std::vector<Glyph>& g, size_t begin, size_t end, float maxWidth)
{
    // An empty paragraph still gives one empty line, so a blank line between two newlines takes a
    // row.
    std::vector<Line> lines;
    if (begin == end) {
        lines.push_back({begin, end, 0});
        return lines;
    }
    size_t start = begin;
    while (start < end) {
        float width = 0;
        // lastBreak is the latest position on this line where a new line may start.
        size_t lastBreak = 0;
        bool haveBreak = false;
        size_t i = start;
        for (; i < end; ++i) {
            if (i > start && breakBefore(g, i)) {
                lastBreak = i;
                haveBreak = true;
            }
            // Spaces never overflow, so trailing spaces may hang past maxWidth. The first glyph of
            // a line is always taken even when it is wider than maxWidth, so each line holds at
            // least one glyph and the loop ends. The 0.01 slack keeps a line measured at exactly
            // maxWidth from being broken by float rounding.
            if (i > start && !isSpace(g[i].code) && width + g[i].advance > maxWidth + 0.01f)
                break;
            width += g[i].advance;
        }
        if (i == end) {
            lines.push_back({start, end, widthOf(g, start, end, false)});
            break;
        }
        // Without a break point, the word is cut before the glyph that overflowed. Example:
        // maxWidth 20 and "ab cd" with each glyph 6 wide. At 'c' the width would be 18 + 6 = 24 >
        // 20, and lastBreak is 3, so the line is "ab " measured at 12, and "cd" starts the next
        // line.
        size_t stop = haveBreak ? lastBreak : i;
        lines.push_back({start, stop, widthOf(g, start, stop, true)});
        start = stop;
    }
    return lines;
}

// Looks up every character in the face, or in the default face when the
// face lacks it, and sets the line metrics from the faces used.
bool shape(const std::vector<uint32_t>& text, FT_Face primary, FT_Face fallback, int size, Layout* layout)
{
    // A newline closes a paragraph and makes no glyph. Other control characters except tab are
    // dropped. A tab is looked up as a space but keeps its own code.
    bool usedFallback = false;
    size_t paragraphStart = 0;
    for (uint32_t code : text) {
        if (code == '\n') {
            layout->paragraphs.emplace_back(paragraphStart, layout->glyphs.size());
            paragraphStart = layout->glyphs.size();
            continue;
        }
        if (code == '\r' || (code < 0x20 && code != '\t'))
            continue;  // control characters take no room
        uint32_t lookup = code == '\t' ? ' ' : code;
        FT_Face face = primary;
        FT_UInt index = FT_Get_Char_Index(primary, lookup);
        // The fallback face is used only when the primary lacks the character and the fallback has
        // it. When neither has it, the primary's index 0 stays.
        if (index == 0 && fallback && fallback != primary) {
            FT_UInt other = FT_Get_Char_Index(fallback, lookup);
            if (other != 0) {
                face = fallback;
                index = other;
                usedFallback = true;
            }
        }
        FT_Fixed advance = 0;
        // Without hinting and without FT_LOAD_NO_SCALE, the advance is 16.16 fixed point at the
        // set pixel size, so 0x60000 is 6 px. A failed lookup gives a glyph that takes no room.
        if (FT_Get_Advance(face, index, FT_LOAD_NO_HINTING, &advance) != 0)
            advance = 0;
        layout->glyphs.push_back({code, face, index, static_cast<float>(advance) / 65536.0f});
    }
    // This closes the last paragraph: text with no newline, even empty text, is one paragraph, and
    // text ending in a newline has an empty last paragraph.
    layout->paragraphs.emplace_back(paragraphStart, layout->glyphs.size());

    float ascent = 0;
    float height = 0;
    // Metrics come from the primary face, and from the fallback only when some glyph used it.
    // Values are 26.6 units divided by 64. The line is as tall as the largest line height, or
    // ascent plus descent, of the faces used.
    for (FT_Face face : {primary, usedFallback ? fallback : nullptr}) {
        if (face == nullptr)
            continue;
        float a = face->size->metrics.ascender / 64.0f;
        float d = -face->size->metrics.descender / 64.0f;
        float h = face->size->metrics.height / 64.0f;
        ascent = std::max(ascent, a);
        height = std::max({height, h, a + d});
    }
    // A face that reports no metrics gets the font size as its line height.
    if (height <= 0)
        height = static_cast<float>(size);
    layout->ascent = static_cast<int>(std::ceil(ascent));
    layout->lineHeight = static_cast<int>(std::ceil(height));
    return true;
}

// ------------------------------------------------------------ drawing

struct Coverage {
    // Coverage per pixel, from 0 to 1, row-major with row 0 at the top of the picture.
    int width;
    int height;
    std::vector<float> values;

    Coverage(int w, int h) : width(w), height(h), values(size_t(w) * h, 0.0f) {}

    // Adds a glyph bitmap with its top-left at (left, top). Pixels outside the picture are
    // clipped, and sums are capped at 1, so overlapping glyphs never pass full coverage. Mono
    // bitmaps are read one bit per pixel, most significant bit first; other modes are read as
    // 8-bit grey.
    void blit(const FT_Bitmap& bitmap, int left, int top)
    {
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            int y = top + static_cast<int>(row);
            if (y < 0 || y >= height)
                continue;
            const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                int x = left + static_cast<int>(col);
                if (x < 0 || x >= width)
                    continue;
                float v;
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    v = (src[col >> 3] & (0x80 >> (col & 7))) ? 1.0f : 0.0f;
                else
                    v = src[col] / 255.0f;
                float& dst = values[size_t(y) * width + x];
                dst = std::min(1.0f, dst + v);
            }
        }
    }
};

void drawGlyph(const Glyph& glyph, float penX, int baseline, FT_Stroker stroker, Coverage* fill, Coverage* stroke)
{
    // A space that no face has draws nothing, rather than the face's missing-glyph shape.
    if (glyph.index == 0 && isSpace(glyph.code))
        return;
    // Outlines come first (NO_BITMAP) so the stroker can use them. A glyph that fails that load is
    // loaded again with embedded bitmaps allowed; it then gets a fill but no stroke.
    if (FT_Load_Glyph(glyph.face, glyph.index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 &&
        FT_Load_Glyph(glyph.face, glyph.index, FT_LOAD_NO_HINTING) != 0)
        return;
    FT_Glyph source = nullptr;
    if (FT_Get_Glyph(glyph.face->glyph, &source) != 0)
        return;
    // Whole pixels of the pen position go into the bitmap's place, and the fraction goes into the
    // render origin in 26.6 units, which keeps subpixel spacing. Example: pen 10.3 gives x = 10
    // and an origin of lround(0.3 × 64) = 19.
    const float floorX = std::floor(penX);
    FT_Vector origin = {static_cast<FT_Pos>(std::lround((penX - floorX) * 64.0f)), 0};
    const int x = static_cast<int>(floorX);

    FT_Glyph filled = nullptr;
    // Rendering replaces the glyph it is given (destroy flag 1), so each pass works on its own
    // copy and source is kept for the stroke.
    if (FT_Glyph_Copy(source, &filled) == 0) {
        if (FT_Glyph_To_Bitmap(&filled, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
            FT_BitmapGlyph bitmap = reinterpret_cast<FT_BitmapGlyph>(filled);
            // bitmap->top is measured up from the baseline, so the bitmap's first row sits at
            // baseline - top in rows counted downward.
            fill->blit(bitmap->bitmap, x + bitmap->left, baseline - bitmap->top);
        }
        FT_Done_Glyph(filled);
    }
    // FT_Glyph_Stroke strokes both sides of the outline, so the stroke reaches the stroker radius
    // outside and inside the fill's edge.
    if (stroke && stroker && source->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Glyph outlined = nullptr;
        if (FT_Glyph_Copy(source, &outlined) == 0) {
            if (FT_Glyph_Stroke(&outlined, stroker, 1) == 0 &&
                FT_Glyph_To_Bitmap(&outlined, FT_RENDER_MODE_NORMAL, &origin, 1) == 0) {
                FT_BitmapGlyph bitmap = reinterpret_cast<FT_BitmapGlyph>(outlined);
                stroke->blit(bitmap->bitmap, x + bitmap->left, baseline - bitmap->top);
            }
            FT_Done_Glyph(outlined);
        }
    }
    FT_Done_Glyph(source);
}

// Separable Gaussian blur with standard deviation sigma.
void blur(std::vector<float>* values, int width, int height, float sigma)
{
    // A deviation under 0.25 leaves the values unchanged.
    if (sigma < 0.25f)
        return;
    // Taps beyond the picture add nothing, so a huge blur costs no more
    // than one as wide as the picture.
    int radius = static_cast<int>(std::min(std::ceil(sigma * 3.0f), static_cast<float>(std::max(width, height))));
    std::vector<float> kernel(size_t(radius) * 2 + 1);
    float sum = 0;
    // The kernel is normalised to sum 1, so an even area keeps its value. Near the picture's
    // edges, taps that fall outside are skipped but not renormalised, so values fade toward the
    // border.
    for (int i = -radius; i <= radius; ++i) {
        float k = std::exp(-(i * i) / (2.0f * sigma * sigma));
        kernel[size_t(i + radius)] = k;
        sum += k;
    }
    for (float& k : kernel)
        k /= sum;
    // A horizontal pass writes into tmp, then a vertical pass writes back into values; together
    // the two passes make the 2-D Gaussian.
    std::vector<float> tmp(values->size(), 0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float acc = 0;
            for (int i = -radius; i <= radius; ++i) {
                int sx = x + i;
                if (sx >= 0 && sx < width)
                    acc += (*values)[size_t(y) * width + sx] * kernel[size_t(i + radius)];
            }
            tmp[size_t(y) * width + x] = acc;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float acc = 0;
            for (int i = -radius; i <= radius; ++i) {
                int sy = y + i;
                if (sy >= 0 && sy < height)
                    acc += tmp[size_t(sy) * width + x] * kernel[size_t(i + radius)];
            }
            (*values)[size_t(y) * width + x] = acc;
        }
}

float clamp01(float v)
{
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

} // namespace

bool CCImage::initWithStringShadowStroke(const char* pText, int nWidth, int nHeight, ETextAlign eAlignMask,
                                         const char* pFontName, int nSize, float textTintR, float textTintG,
                                         float textTintB, bool shadow, float shadowOffsetX, float shadowOffsetY,
                                         float shadowOpacity, float shadowBlur, bool stroke, float strokeR,
                                         float strokeG, float strokeB, float strokeSize)
{
    (void)shadowOpacity;  // shadows are always one third opaque
    // Null text and sizes of zero or less are rejected before the lock is taken.
    if (pText == nullptr) {
        CCLog("CCImage: text rendering called without a text");
        return false;
    }
    if (nSize <= 0) {
        CCLog("CCImage: can not render text at font size %d", nSize);
        return false;
    }
    // Vertical placement is the high nibble and horizontal the low one, each from 1 to 3. As
    // applied below, vertical 1 is top, 3 is centre and 2 is bottom; horizontal 1 is left, 3 is
    // centre and 2 is right. For example, 0x33 centres the text both ways.
    const int alignment = static_cast<int>(eAlignMask);
    const int vertical = alignment >> 4;
    const int horizontal = alignment & 0x0F;
    if (alignment < 0 || vertical < 1 || vertical > 3 || horizontal < 1 || horizontal > 3) {
        CCLog("CCImage: can not render text with alignment 0x%x: it is none of the nine placements",
              static_cast<unsigned>(alignment));
        return false;
    }

    // The lock is held to the end, through shaping and drawing, because the shared faces are given
    // their pixel size here.
    std::lock_guard<std::mutex> hold(g_renderLock);
    FaceCache& cache = faces();

    // The face: the one named, else the default (which also lends its
    // glyphs to faces that lack some).
    std::string defaultFamily;
    // The default face is looked up first, so a missing named font's log line can name the family
    // used instead.
    FT_Face fallback = cache.defaultFace(&defaultFamily);
    FT_Face primary = nullptr;
    if (pFontName && pFontName[0])
        primary = cache.named(pFontName, fallback ? defaultFamily : std::string());
    if (primary == nullptr)
        primary = fallback;
    if (primary == nullptr) {
        CCLog("CCImage: no font is installed to render text");
        return false;
    }
    // Both faces are set to the size, since either may supply glyphs to this layout.
    if (FT_Set_Pixel_Sizes(primary, 0, static_cast<FT_UInt>(nSize)) != 0 ||
        (fallback && fallback != primary && FT_Set_Pixel_Sizes(fallback, 0, static_cast<FT_UInt>(nSize)) != 0)) {
        CCLog("CCImage: the font can not be set to size %d", nSize);
        return false;
    }

    Layout layout;
    shape(decodeUtf8(pText), primary, fallback, nSize, &layout);
    // lineHeight is at least 1, so the divisions by it below never divide by zero.
    const int lineHeight = std::max(1, layout.lineHeight);

    // Measure: each paragraph wrapped to the requested width, its height
    // held to the requested height in whole lines.
    const float maxWidth = nWidth > 0 ? static_cast<float>(nWidth) : 2147483648.0f;
    const long long maxHeight = nHeight > 0 ? nHeight : 2147483648LL;
    float widest = 0;
    long long textHeight = 0;
    for (const auto& paragraph : layout.paragraphs) {
        std::vector<Line> lines = wrap(layout.glyphs, paragraph.first, paragraph.second, maxWidth);
        for (const Line& line : lines)
            widest = std::max(widest, line.width);
        // Each paragraph keeps only the lines that fit the requested height, but at least one.
        // Example: height 50, lineHeight 20 and 4 lines: 2 lines fit, adding 40. The limit applies
        // to each paragraph alone, so several paragraphs together can pass the requested height.
        long long fitting = std::max<long long>(1, maxHeight / lineHeight);
        textHeight += std::min<long long>(static_cast<long long>(lines.size()), fitting) * lineHeight;
    }
    const long long textWidth = static_cast<long long>(std::ceil(widest));

    int offsetY = 0;
    // Only a requested height larger than the text moves the text. Example: nHeight 100,
    // textHeight 40, centred: offsetY is 30. A height of zero or less never moves it.
    if (nHeight > textHeight) {
        if (vertical == 1)
            offsetY = 0;
        else if (vertical == 3)
            offsetY = static_cast<int>((nHeight - textHeight) / 2);
        else
            offsetY = static_cast<int>(nHeight - textHeight);
    }

    // The box is the larger of the requested and measured sizes, plus padding on one side. The
    // padding is the stroke size rounded up; with a shadow, it is the larger of that and the
    // shadow offset truncated to whole pixels. Example: stroke 2.5 and shadow offset -4.7 give
    // padX = max(3, 4) = 4.
    long long boxWidth = (nWidth > 0 && nWidth > textWidth) ? nWidth : textWidth;
    long long boxHeight = (nHeight > 0 && nHeight > textHeight) ? nHeight : textHeight;
    const int strokePad = stroke ? static_cast<int>(std::ceil(std::max(0.0f, strokeSize))) : 0;
    int padX = strokePad;
    int padY = strokePad;
    if (shadow) {
        padX = std::max(strokePad, std::abs(static_cast<int>(shadowOffsetX)));
        padY = std::max(strokePad, std::abs(static_cast<int>(shadowOffsetY)));
    }
    boxWidth += padX;
    boxHeight += padY;
    if (boxWidth <= 0 || boxHeight <= 0) {
        CCLog("CCImage: text \"%.40s\" renders to an empty picture (%lldx%lld)", pText, boxWidth, boxHeight);
        return false;
    }
    // Each side must fit in 16 bits, and the pixel count must not pass kMaxMadePixels. The product
    // is taken in unsigned 64 bits.
    if (boxWidth > 0xFFFF || boxHeight > 0xFFFF ||
        static_cast<unsigned long long>(boxWidth) * static_cast<unsigned long long>(boxHeight) > kMaxMadePixels) {
        CCLog("CCImage: text \"%.40s\" would need a picture of %lldx%lld pixels, which is too large", pText,
              boxWidth, boxHeight);
        return false;
    }
    const int width = static_cast<int>(boxWidth);
    const int height = static_cast<int>(boxHeight);

    // The drawing rectangle, in rows from the top of the picture.
    const int rectX = shadowOffsetX < 0 ? padX : 0;
    const int rectY = padY + offsetY - (shadowOffsetY <= 0 ? padY : 0);
    // This is the larger of the requested width and the measured text width; lines are wrapped
    // again at this width for drawing.
    const float rectWidth = static_cast<float>(width - padX);
    const int rectHeight = height - padY;

    FT_Stroker stroker = nullptr;
    // The stroker radius is half the stroke size in 26.6 units: size 3 gives 96, which is 1.5 px.
    // A stroke size of zero or less, or a stroker that fails to be created, means no outline is
    // drawn.
    if (stroke && strokeSize > 0 && FT_Stroker_New(cache.library(), &stroker) == 0)
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(strokeSize * 0.5f * 64.0f)),
                       FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);

    Coverage fill(width, height);
    Coverage outline(width, height);
    int row = 0;
    // Rows are cut at what fits the drawing rectangle, counted across all paragraphs together,
    // with at least one row.
    const int rowsThatFit = std::max(1, rectHeight / lineHeight);
    for (const auto& paragraph : layout.paragraphs) {
        for (const Line& line : wrap(layout.glyphs, paragraph.first, paragraph.second, rectWidth)) {
            if (row >= rowsThatFit)
                break;
            float x = static_cast<float>(rectX);
            if (horizontal == 3)
                x += (rectWidth - line.width) / 2.0f;
            else if (horizontal == 2)
                x += rectWidth - line.width;
            // The baseline is the row's top plus the ascent. Example: rectY 0, row 2, lineHeight
            // 20, ascent 15 gives a baseline of 55.
            const int baseline = rectY + row * lineHeight + layout.ascent;
            for (size_t i = line.begin; i < line.end; ++i) {
                // Trailing spaces lie inside the line's range but draw nothing visible. Alignment
                // used the trimmed width, so they do not push right-aligned text to the left.
                drawGlyph(layout.glyphs[i], x, baseline, stroker, &fill, stroker ? &outline : nullptr);
                x += layout.glyphs[i].advance;
            }
            ++row;
        }
    }
    if (stroker)
        FT_Stroker_Done(stroker);

    // Composite: fill, then stroke over it, over the shadow; premultiplied.
    const size_t count = size_t(width) * height;
    const float fr = clamp01(textTintR), fg = clamp01(textTintG), fb = clamp01(textTintB);
    const float sr = clamp01(strokeR), sg = clamp01(strokeG), sb = clamp01(strokeB);
    std::vector<float> textAlpha(count);
    for (size_t i = 0; i < count; ++i) {
        // The stroke goes over the fill: alpha = as + af(1 - as). Full fill under a half stroke
        // gives 1; half fill with no stroke gives 0.5.
        float as = stroker ? outline.values[i] : 0.0f;
        textAlpha[i] = as + fill.values[i] * (1.0f - as);
    }
    std::vector<float> shadowAlpha;
    if (shadow) {
        shadowAlpha.assign(count, 0.0f);
        const int dx = static_cast<int>(std::lround(shadowOffsetX));
        // The shadow is the text alpha moved by the rounded offset. Example: offset (3, 2) samples
        // the text at x - 3, y + 2, so the shadow sits 3 px right and 2 px up. Pixels taken from
        // outside the picture stay empty.
        const int dy = -static_cast<int>(std::lround(shadowOffsetY));  // positive offsets go up
        for (int y = 0; y < height; ++y) {
            int sy = y - dy;
            if (sy < 0 || sy >= height)
                continue;
            for (int x = 0; x < width; ++x) {
                int sx = x - dx;
                if (sx >= 0 && sx < width)
                    shadowAlpha[size_t(y) * width + x] = textAlpha[size_t(sy) * width + sx];
            }
        }
        // The blur deviation is half of shadowBlur: blur 4 gives sigma 2, and so radius 6.
        blur(&shadowAlpha, width, height, shadowBlur / 2.0f);
    }

    // calloc zero-fills the buffer and checks count × 4 for overflow itself.
    unsigned char* pixels = static_cast<unsigned char*>(std::calloc(count, 4));
    if (pixels == nullptr) {
        CCLog("CCImage: no memory for a %dx%d text picture", width, height);
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        float af = fill.values[i];
        float as = stroker ? outline.values[i] : 0.0f;
        // Colours are premultiplied: the fill colour times its coverage under what the stroke
        // leaves, plus the stroke colour times the stroke's coverage. The black shadow adds alpha
        // only.
        float r = fr * af * (1.0f - as) + sr * as;
        float g = fg * af * (1.0f - as) + sg * as;
        float b = fb * af * (1.0f - as) + sb * as;
        float a = textAlpha[i];
        if (shadow) {
            // The shadow counts at one third of its blurred coverage and lies under the text. Text
            // alpha 0 with shadow 0.9 gives 0.3; where the text is opaque, the shadow adds
            // nothing.
            float ash = clamp01(shadowAlpha[i]) / 3.0f;
            a = a + ash * (1.0f - a);
        }
        unsigned char* p = pixels + i * 4;
        p[0] = static_cast<unsigned char>(std::lround(clamp01(r) * 255.0f));
        p[1] = static_cast<unsigned char>(std::lround(clamp01(g) * 255.0f));
        p[2] = static_cast<unsigned char>(std::lround(clamp01(b) * 255.0f));
        p[3] = static_cast<unsigned char>(std::lround(clamp01(a) * 255.0f));
    }
    // The pixels are premultiplied RGBA, with rows running top-down.
    adopt(pixels, width, height, 8, true, true);
    return true;
}

} // namespace engine
