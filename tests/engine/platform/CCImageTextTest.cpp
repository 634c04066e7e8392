/*
 * Renders text into RGBA pictures through CCImage, and checks the font-name lookup that picks the
 * face for it. Each test builds pictures with initWithString or initWithStringShadowStroke, held
 * by the Image holder, then measures them with inkBox. inkBox reads four bytes per pixel and keeps
 * the bounding box of the pixels that a test accepts. Sizes are judged against a natural,
 * unconstrained rendering of the same text, so the checks do not depend on the exact metrics of
 * the installed face. The refusal test also requires that each failed init leaves no data and
 * writes exactly one log line.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCFontLookup.h"
#include "tests/support/LogCapture.h"

namespace cc_image_text_test {

using namespace engine;

namespace {

// Owns one CCImage for a test and releases it when the scope ends, so an ASSERT that returns early
// still frees it; p stays public for helpers that take a raw pointer.
struct Image {
    CCImage* p = new CCImage();
    ~Image() { p->release(); }
    CCImage* operator->() { return p; }
};

// Bounding box of the pixels that pass a test.
struct Box {
    // The edges start inverted so the first accepted pixel sets all four; maxX stays -1 until a
    // pixel is accepted, and empty() relies on that.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool empty() const { return maxX < 0; }
    // Centres are midpoints of inclusive pixel edges: minX 10 and maxX 19 give 14.5.
    float centreX() const { return (minX + maxX) / 2.0f; }
    float centreY() const { return (minY + maxY) / 2.0f; }
};

// The test is given a pointer to the pixel's four bytes, which callers read as R, G, B, A.
template <typename Test>
Box inkBox(CCImage* img, Test test)
{
    Box b;
    const unsigned char* d = img->getData();
    for (int y = 0; y < img->getHeight(); ++y)
        for (int x = 0; x < img->getWidth(); ++x) {
            // Rows are packed at four bytes per pixel, so pixel (3, 2) of a 10-wide picture starts
            // at byte (2*10+3)*4 = 92.
            const unsigned char* p = d + (size_t(y) * img->getWidth() + x) * 4;
            if (test(p)) {
                b.minX = std::min(b.minX, x);
                b.minY = std::min(b.minY, y);
                b.maxX = std::max(b.maxX, x);
                b.maxY = std::max(b.maxY, y);
            }
        }
    return b;
}

Box inkBox(CCImage* img)
{
    // Ink is any pixel with alpha above 40, so faint anti-aliased edges don't widen the box.
    return inkBox(img, [](const unsigned char* p) { return p[3] > 40; });
}

// Face name and point size shared by the tests; sizes are compared only between renderings that
// use the same pair.
const char* const kFont = "Helvetica";
const int kSize = 20;

} // namespace

TEST(FontLookup, GameFontNamesMapToInstalledFaces)
{
    // The default face is the reference: every Chinese name below must resolve to the same family
    // and file.
    CCFontFace fallback;
    ASSERT_TRUE(ccDefaultFontFace(&fallback));
    EXPECT_EQ(fallback.family, "WenQuanYi Micro Hei");

    // Lookup must accept different case, a non-Latin family name and a font file path, and all of
    // them must end at the default face's file.
    for (const char* name : {"simhei", "SimHei", "微软雅黑", "fonts/simhei.ttf"}) {
        SCOPED_TRACE(name);
        CCFontFace face;
        ASSERT_TRUE(ccFindFontFace(name, &face));
        EXPECT_EQ(face.family, "WenQuanYi Micro Hei");
        EXPECT_EQ(face.file, fallback.file);
    }
    // Latin names that are not installed must still map to one substitute family.
    for (const char* name : {"Helvetica", "arial", "Thonburi", "Marker Felt"}) {
        SCOPED_TRACE(name);
        CCFontFace face;
        ASSERT_TRUE(ccFindFontFace(name, &face));
        EXPECT_EQ(face.family, "DejaVu Sans");
    }
    CCFontFace none;
    // Unknown, empty and null names report failure here; falling back for such names happens only
    // when rendering, as ChineseTextHasInk and RefusalsAreLogged show.
    EXPECT_FALSE(ccFindFontFace("No Such Font Family", &none));
    EXPECT_FALSE(ccFindFontFace("", &none));
    EXPECT_FALSE(ccFindFontFace(nullptr, &none));
}

// Without a requested size the picture is the text: as wide as the wider
// line, as high as both lines.
TEST(TextRender, UnconstrainedTextMakesItsOwnBox)
{
    // Width and height 0 ask for the natural size of the text.
    Image one, two, both;
    ASSERT_TRUE(one->initWithString("Hello", 0, 0, CCImage::kAlignCenter, kFont, kSize));
    ASSERT_TRUE(two->initWithString("Wider line here", 0, 0, CCImage::kAlignCenter, kFont, kSize));
    ASSERT_TRUE(both->initWithString("Hello\nWider line here", 0, 0, CCImage::kAlignCenter, kFont, kSize));
    EXPECT_GT(one->getWidth(), 30);
    EXPECT_GT(two->getWidth(), one->getWidth());
    EXPECT_EQ(both->getWidth(), two->getWidth());
    // Lines stack with no extra spacing, so two lines are exactly the sum of two single-line
    // heights.
    EXPECT_EQ(both->getHeight(), one->getHeight() + two->getHeight());
    // A 20-point line must be between 20 and 40 pixels tall.
    EXPECT_GE(one->getHeight(), kSize);
    EXPECT_LE(one->getHeight(), kSize * 2);
    EXPECT_TRUE(both->hasAlpha());
    EXPECT_TRUE(both->isPremultipliedAlpha());
    EXPECT_EQ(both->getBitsPerComponent(), 8);

    // Centred: the short first line sits in the middle of the upper half.
    Image centred;
    ASSERT_TRUE(centred->initWithString("Hi\nWider line here", 0, 0, CCImage::kAlignCenter, kFont, kSize));
    // Both lines have the same height, so the upper half holds only the first line; only the x
    // edges are needed here.
    int half = centred->getHeight() / 2;
    Box upper;
    const unsigned char* d = centred->getData();
    for (int y = 0; y < half; ++y)
        for (int x = 0; x < centred->getWidth(); ++x)
            if (d[(size_t(y) * centred->getWidth() + x) * 4 + 3] > 40) {
                upper.minX = std::min(upper.minX, x);
                upper.maxX = std::max(upper.maxX, x);
            }
    // With 3 pixels of slack, the short line's ink must centre on the picture's middle column.
    EXPECT_NEAR(upper.centreX(), centred->getWidth() / 2.0f, 3.0f);
}

// A requested size larger than the text is kept, and the ink goes where
// the alignment says.
TEST(TextRender, AlignmentPlacesTheInk)
{
    // The box is larger than the word at 20 points, so every placement leaves free space on both
    // axes.
    const int W = 200, H = 100;
    struct Case {
        CCImage::ETextAlign align;
        int horizontal;  // -1 left, 0 centre, 1 right
        int vertical;    // -1 top, 0 centre, 1 bottom
    } cases[] = {
        {CCImage::kAlignTopLeft, -1, -1},     {CCImage::kAlignTop, 0, -1},      {CCImage::kAlignTopRight, 1, -1},
        {CCImage::kAlignLeft, -1, 0},         {CCImage::kAlignCenter, 0, 0},    {CCImage::kAlignRight, 1, 0},
        {CCImage::kAlignBottomLeft, -1, 1},   {CCImage::kAlignBottom, 0, 1},    {CCImage::kAlignBottomRight, 1, 1},
    };
    Image natural;
    ASSERT_TRUE(natural->initWithString("Align", 0, 0, CCImage::kAlignCenter, kFont, kSize));
    // The natural height of one line limits how far the ink may lie from the top or bottom edge.
    const int lineHeight = natural->getHeight();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.align));
        Image img;
        ASSERT_TRUE(img->initWithString("Align", W, H, c.align, kFont, kSize));
        ASSERT_EQ(img->getWidth(), W);
        ASSERT_EQ(img->getHeight(), H);
        Box ink = inkBox(img.p);
        ASSERT_FALSE(ink.empty());
        // Left and right placement allow about 4 pixels of margin; with W 200, right-aligned ink
        // must reach column 195.
        if (c.horizontal < 0)
            EXPECT_LE(ink.minX, 4);
        else if (c.horizontal > 0)
            EXPECT_GE(ink.maxX, W - 5);
        else
            EXPECT_NEAR(ink.centreX(), W / 2.0f, 3.0f);
        // Vertical centring allows half a line of slack, because the ink and the line box need not
        // share a centre.
        if (c.vertical < 0)
            EXPECT_LT(ink.maxY, lineHeight);
        else if (c.vertical > 0)
            EXPECT_GE(ink.minY, H - lineHeight);
        else
            EXPECT_NEAR(ink.centreY(), H / 2.0f, lineHeight / 2.0f);
    }
}

TEST(TextRender, WrapsToTheRequestedWidth)
{
    // Latin words wrap at spaces, Chinese between characters.
    struct Case {
        const char* text;
        const char* font;
        int width;
    } cases[] = {
        {"the quick brown fox jumps over the lazy dog", kFont, 120},
        {"春眠不觉晓处处闻啼鸟夜来风雨声花落知多少", "simhei", 90},
        {"混合 mixed 文字 text 换行", kFont, 70},
        {"Averyveryverylongwordwithoutanyspace", kFont, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Image single, wrapped;
        ASSERT_TRUE(single->initWithString(c.text, 0, 0, CCImage::kAlignLeft, c.font, kSize));
        ASSERT_TRUE(wrapped->initWithString(c.text, c.width, 0, CCImage::kAlignLeft, c.font, kSize));
        // Each text must be wider than the limit when unwrapped, or no wrapping would take place.
        EXPECT_GT(single->getWidth(), c.width);
        EXPECT_EQ(wrapped->getWidth(), c.width);
        int lines = wrapped->getHeight() / single->getHeight();
        EXPECT_EQ(wrapped->getHeight() % single->getHeight(), 0);
        EXPECT_GE(lines, single->getWidth() / c.width);
        EXPECT_LE(lines, single->getWidth() / c.width + 3);
        Box ink = inkBox(wrapped.p);
        // The bottom line must hold ink, so wrapping adds no empty trailing line.
        EXPECT_GT(ink.maxY, wrapped->getHeight() - single->getHeight());  // the last line has ink
        // Ink stays inside the limit, which forces the word without spaces to break between
        // characters.
        EXPECT_LT(ink.maxX, c.width);
    }
}

// Chinese text renders with the Chinese face, and with a Latin face whose
// missing glyphs come from the default face.
TEST(TextRender, ChineseTextHasInk)
{
    // Unknown and empty names still render here, although ccFindFontFace refuses them.
    for (const char* font : {"simhei", "微软雅黑", "Helvetica", "Marker Felt", "No Such Font", ""}) {
        SCOPED_TRACE(font);
        Image img;
        ASSERT_TRUE(img->initWithString("你好，世界", 0, 0, CCImage::kAlignCenter, font, 24));
        Box ink = inkBox(img.p);
        ASSERT_FALSE(ink.empty());
        // At 24 points, five glyphs must span more than four glyph widths, that is over 96 pixels.
        EXPECT_GT(ink.maxX - ink.minX, 24 * 4);  // five characters wide
        EXPECT_GT(ink.maxY - ink.minY, 12);
    }
}

TEST(TextRender, StrokeAndShadowGrowThePicture)
{
    const int size = 48;  // strokes wide enough to keep a white middle
    Image plain, stroked, shadowed;
    ASSERT_TRUE(plain->initWithString("Box", 0, 0, CCImage::kAlignTopLeft, kFont, size));
    // White fill with no shadow, and the stroke turned on in red (1, 0, 0) with size 1.5.
    ASSERT_TRUE(stroked->initWithStringShadowStroke("Box", 0, 0, CCImage::kAlignTopLeft, kFont, size, 1, 1, 1,
                                                    false, 0, 0, 0, 0, true, 1, 0, 0, 1.5f));
    // The growth is exact, so any change in how the stroke margin is rounded shows up here.
    EXPECT_EQ(stroked->getWidth(), plain->getWidth() + 2);
    EXPECT_EQ(stroked->getHeight(), plain->getHeight() + 2);
    // Red stroke around white fill.
    Box red = inkBox(stroked.p, [](const unsigned char* p) { return p[3] > 200 && p[0] > 200 && p[1] < 60; });
    Box white = inkBox(stroked.p, [](const unsigned char* p) { return p[3] > 200 && p[1] > 200; });
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(white.empty());

    // Stroke is off, and the shadow is on with offset (-4, 3) and two further shadow values, 1 and
    // 0.
    ASSERT_TRUE(shadowed->initWithStringShadowStroke("Box", 0, 0, CCImage::kAlignTopLeft, kFont, size, 1, 1, 1,
                                                     true, -4, 3, 1, 0, false, 1, 1, 1, 1));
    // The picture grows by the size of each offset, 4 and 3, on one side only.
    EXPECT_EQ(shadowed->getWidth(), plain->getWidth() + 4);
    EXPECT_EQ(shadowed->getHeight(), plain->getHeight() + 3);
    // The white text moves right by 4 (and down by 3, the shadow above it);
    // the black shadow sits 4 to the left of it and 3 up.
    auto isWhite = [](const unsigned char* p) { return p[3] > 128 && p[0] > 128; };
    // A shadow pixel is a third of the text pixel that casts it.
    auto isShadow = [](const unsigned char* p) { return p[3] > 43 && p[0] == 0; };
    Box plainInk = inkBox(plain.p, isWhite);
    Box textInk = inkBox(shadowed.p, isWhite);
    Box shadowInk = inkBox(shadowed.p, isShadow);
    ASSERT_FALSE(shadowInk.empty());
    // The offsets are checked exactly against the plain rendering's ink.
    EXPECT_EQ(textInk.minX, plainInk.minX + 4);
    EXPECT_EQ(textInk.minY, plainInk.minY + 3);
    EXPECT_EQ(shadowInk.minX, textInk.minX - 4);
    EXPECT_EQ(shadowInk.minY, textInk.minY - 3);
}

TEST(TextRender, ColourIsPremultiplied)
{
    Image img;
    // Fill (1, 0, 0), with no shadow and no stroke.
    ASSERT_TRUE(img->initWithStringShadowStroke("Red", 0, 0, CCImage::kAlignCenter, kFont, kSize, 1, 0, 0, false, 0,
                                                0, 0, 0, false, 1, 1, 1, 1));
    const unsigned char* d = img->getData();
    int inked = 0;
    for (int i = 0; i < img->getDataLen(); i += 4) {
        // Premultiplied storage means red never exceeds alpha, and pure red leaves green and blue
        // at zero.
        ASSERT_LE(d[i], d[i + 3]);
        ASSERT_EQ(d[i + 1], 0);
        ASSERT_EQ(d[i + 2], 0);
        // Fully covered pixels must be full red; more than 10 of them shows that the fill colour
        // arrived.
        inked += d[i + 3] == 255 && d[i] == 255;
    }
    EXPECT_GT(inked, 10);
}

TEST(TextRender, RefusalsAreLogged)
{
    struct Case {
        const char* name;
        const char* text;
        int width, height, size;
        const char* log;
        // Cases that don't test alignment keep centre.
        int align = CCImage::kAlignCenter;
    } cases[] = {
        {"no text", nullptr, 0, 0, 20, "without a text"},
        {"font size 0", "a", 0, 0, 0, "font size 0"},
        {"empty text, no size", "", 0, 0, 20, "empty picture"},
        {"too large", "a", 60000, 60000, 20, "too large"},
        // Alignments made from numbers that are none of the nine placements.
        {"no placement", "a", 40, 40, 20, "alignment 0x0:", 0x00},
        {"placement 4", "a", 40, 40, 20, "alignment 0x44:", 0x44},
        {"no horizontal part", "a", 40, 40, 20, "alignment 0x30:", 0x30},
        {"beyond a byte", "a", 40, 40, 20, "alignment 0x133:", 0x133},
        {"negative", "a", 40, 40, 20, "alignment 0xffffffcd:", -0x33},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Captures the log for this case only, so each refusal must produce exactly one line.
        testsupport::LogCapture log;
        Image img;
        EXPECT_FALSE(img->initWithString(c.text, c.width, c.height, static_cast<CCImage::ETextAlign>(c.align), kFont,
                                         c.size));
        // A refused init leaves no pixel data behind.
        EXPECT_EQ(img->getData(), nullptr);
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.log)) << (log.lines().empty() ? "" : log.lines()[0]);
    }
    // An empty text with a size is an empty picture of that size.
    Image blank;
    // The requested size alone is enough to make a picture when the text is empty.
    ASSERT_TRUE(blank->initWithString("", 30, 10, CCImage::kAlignCenter, kFont, kSize));
    EXPECT_EQ(blank->getWidth(), 30);
    EXPECT_TRUE(inkBox(blank.p).empty());

    // An unknown font falls back to the default face, logged once per name.
    testsupport::LogCapture log;
    Image a, b;
    EXPECT_TRUE(a->initWithString("x", 0, 0, CCImage::kAlignCenter, "Nonexistent Face", kSize));
    EXPECT_TRUE(b->initWithString("y", 0, 0, CCImage::kAlignCenter, "Nonexistent Face", kSize));
    // Two renders with the same unknown name must produce a single warning.
    EXPECT_EQ(log.count("font \"Nonexistent Face\" is not installed"), 1);
}

} // namespace cc_image_text_test
