// Bitmap fonts: the .fnt reader (line kinds, repeated glyphs, kerning keys,
// carriage returns, malformed files), the shared configuration cache, and
// the label's glyph placement read back headless: kerning, line alignment,
// wrapping in both modes, line feeds, colour and a font change that fails.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/label_nodes/CCBMFontConfiguration.h"
#include "engine/label_nodes/CCLabelBMFont.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "tests/engine/label_nodes/LabelTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace cc_label_bm_font_test {

using namespace engine;
using namespace texturetest;

namespace {

// Each byte is widened to one unsigned short, the form getLaidOutString is compared in. The
// unsigned char cast keeps bytes above 127 from becoming negative.
std::vector<unsigned short> units(const char* text)
{
    std::vector<unsigned short> out;
    for (const char* p = text; *p; ++p) {
        out.push_back(static_cast<unsigned char>(*p));
    }
    return out;
}

class BMFontTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The font text names its page "blocks.png", written next to it in the same directory.
        filetest::writeFile(dir.file("blocks.fnt"), labeltest::fntText("blocks.png"));
        writePNG(dir.file("blocks.png"), 64, 16, labeltest::fontPagePixels());
        fnt = dir.file("blocks.fnt");
    }
    void TearDown() override
    {
        // Clearing the shared configuration cache keeps configurations loaded in one test from
        // being reused by the next.
        FNTConfigRemoveCache();
        GLTest::TearDown();
    }

    CCLabelBMFont* label(const char* text, float width = -1, CCTextAlignment alignment = kCCTextAlignmentLeft)
    {
        CCLabelBMFont* l = CCLabelBMFont::create(text, fnt.c_str(), width, alignment);
        EXPECT_NE(l, nullptr);
        if (l) {
            // Anchor (0, 0) puts the bottom-left corner of the content at the node's position,
            // which row() then reads from.
            l->setAnchorPoint(CCPoint(0, 0));
        }
        return l;
    }

    void draw(CCNode* node)
    {
        startFrame();
        node->visit();
    }

    // The colour at (x, 8) on the first line, as 'R', 'G', 'B' or '.'.
    std::string row(int y, int from, int to)
    {
        std::string out;
        for (int x = from; x < to; ++x) {
            const Pixel p = readPixel(x, y);
            // When more than one channel is bright, red wins over green and green over blue.
            out += p.r > 128 ? 'R' : p.g > 128 ? 'G' : p.b > 128 ? 'B' : '.';
        }
        return out;
    }

    TempDir dir;
    std::string fnt;
};

TEST_F(BMFontTest, TheReaderTakesEveryLineKind)
{
    for (const char* lineEnd : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineEnd[0] == '\r' ? "CR LF" : "LF");
        // A configuration made directly, outside the cache, parses the text. A second "char id=65"
        // with xadvance 12 is appended to the standard font.
        CCBMFontConfiguration* config = new CCBMFontConfiguration();
        ASSERT_TRUE(config->parseConfigText(labeltest::fntText("blocks.png", lineEnd) +
                                                "char id=65 x=8 y=0 width=8 height=8 xoffset=1 yoffset=4 "
                                                "xadvance=12 page=0" + lineEnd,
                                            fnt.c_str()));
        EXPECT_EQ(config->m_nCommonHeight, 16);
        // The page name is stored as a path in the directory of the .fnt file.
        EXPECT_EQ(config->m_sAtlasName, dir.file("blocks.png"));
        EXPECT_EQ(config->m_tPadding.top, 1);
        EXPECT_EQ(config->m_tPadding.left, 4);
        // The four glyphs are A, V, W and blank. The repeated A replaces the first definition
        // rather than adding a fifth glyph.
        EXPECT_EQ(config->getCharacterSet()->size(), 4u) << "\"chars count\" is no glyph";
        ASSERT_NE(config->fontDefForChar('A'), nullptr);
        EXPECT_EQ(config->fontDefForChar('A')->xAdvance, 12) << "the later definition wins";
        // Kerning is keyed by the ordered pair, so only A followed by V is moved.
        EXPECT_EQ(config->kerningAmount('A', 'V'), -2);
        EXPECT_EQ(config->kerningAmount('V', 'A'), 0);
        config->release();
    }
}

TEST_F(BMFontTest, MalformedFilesLoadNothingAndLogOnce)
{
    const std::string good = labeltest::fntText("blocks.png");
    // If the searched text is absent, the expectation fails and the unchanged good file is
    // returned.
    auto replace = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    // Each case breaks one field of the good file. xadvance=26 is W's advance.
    const Case cases[] = {
        {"no common line", replace("common lineHeight=16", "comment"), "no \"common lineHeight\" line"},
        {"no page line", replace("page id=0", "pages id=0"), "no \"page id\" line"},
        {"unquoted page", replace("file=\"blocks.png\"", "file=blocks.png"), "no quoted page file name"},
        {"line height 0", replace("lineHeight=16", "lineHeight=0"), "\"lineHeight=0\" is not a usable number"},
        {"char without xadvance", replace("xoffset=0 yoffset=4 xadvance=10 page=0", "xoffset=0 yoffset=4"),
         "no \"xadvance=\""},
        {"negative width", replace("width=8 height=8", "width=-8 height=8"), "\"width=-8\" is not a usable number"},
        {"text for a number", replace("x=8 y=0", "x=eight y=0"), "\"x=eight\" is not a usable number"},
        {"huge advance", replace("xadvance=26", "xadvance=99999"), "\"xadvance=99999\" is not a usable number"},
        {"kerning without amount", replace("amount=-2", ""), "no \"amount=\""},
        {"info without padding", replace("padding=1,2,3,4", "padding=1,2"), "no usable \"padding=\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        filetest::writeFile(dir.file("bad.fnt"), c.text);
        testsupport::LogCapture log;
        EXPECT_EQ(FNTConfigLoadFile(dir.file("bad.fnt").c_str()), nullptr);
        EXPECT_EQ(CCLabelBMFont::create("A", dir.file("bad.fnt").c_str()), nullptr);
        // Two lines mean a failed parse is not cached: FNTConfigLoadFile and create each parse
        // again, and each logs once.
        EXPECT_EQ(log.count(c.says), 2) << (log.lines().empty() ? "" : log.lines()[0]);  // once per attempt
    }
}

// A font that is not there is a gap of the bundle: noted once in the form
// every missing file takes, however often a layout asks for it; one that is
// there but can not be read says so on each attempt.
TEST_F(BMFontTest, AnAbsentFontIsNotedAsAMissingFileOnce)
{
    // A directory with a font's name exists but can not be read as a file.
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("folder.fnt")));
    struct Case {
        const char* file;
        int missingLines, unreadableLines;
    } cases[] = {{"absent.fnt", 1, 0}, {"folder.fnt", 0, 3}};
    // The absent file gives one missing-file line over three attempts. The directory gives no such
    // line, but a read failure on each of the three.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.file(c.file);
        testsupport::LogCapture log;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(CCLabelBMFont::create("A", path.c_str()), nullptr);
        }
        EXPECT_EQ(log.count("missing file: \"" + path + "\""), c.missingLines);
        EXPECT_EQ(log.count(std::string(c.file) + "\" can not be read"), c.unreadableLines);
    }
}

TEST_F(BMFontTest, LabelsShareConfigurationsUntilTheCacheIsPurged)
{
    // Both labels name the same .fnt path, so the cache hands both the same configuration object.
    CCBMFontConfiguration* first = label("A")->getConfiguration();
    EXPECT_EQ(label("V")->getConfiguration(), first);
    CCLabelBMFont::purgeCachedData();
    // After the purge the file is parsed again into a different object; only the addresses are
    // compared.
    EXPECT_NE(label("A")->getConfiguration(), first);
}

TEST_F(BMFontTest, KerningPullsTheSecondGlyphBack)
{
    CCLabelBMFont* kerned = label("AV");
    // A advances 10 and the kerning of -2 puts V at 8. V's advance of 10 ends the label at 18, and
    // the height is the line height of 16.
    EXPECT_TRUE(kerned->getContentSize().equals(CCSize(18, 16)));
    draw(kerned);
    // A over x 0..8, V over 8..16 (10..18 without the kerning).
    EXPECT_EQ(row(8, 0, 20), "RRRRRRRRGGGGGGGG....");
    // yoffset 4 puts the 8-high cell 4 to 12 pixels below the 16-pixel line's top. That is rows 4
    // to 11 from the bottom, so row 3 stays empty.
    EXPECT_EQ(row(3, 0, 4), "....") << "cells sit 4 pixels below the line's top";

    CCLabelBMFont* plain = label("VA");
    draw(plain);
    // V then A has no kerning pair, so A starts at V's advance of 10.
    EXPECT_EQ(row(8, 0, 20), "GGGGGGGG..RRRRRRRR..");
}

TEST_F(BMFontTest, LinesAlignInTheLabelsWidth)
{
    struct Case {
        CCTextAlignment alignment;
        std::string top, bottom;
    };
    // "A" above "AV", 18 wide.
    const Case cases[] = {
        {kCCTextAlignmentLeft, "RRRRRRRR..........", "RRRRRRRRGGGGGGGG.."},
        {kCCTextAlignmentRight, "..........RRRRRRRR", "..RRRRRRRRGGGGGGGG"},
        {kCCTextAlignmentCenter, ".....RRRRRRRR.....", ".RRRRRRRRGGGGGGGG."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        // Alignment uses each line's inked extent. "A" inks 8 of the 18, so right alignment shifts
        // it 10 and centring shifts it 5. "AV" inks 16, shifted 2 and 1.
        CCLabelBMFont* l = label("A\nAV", -1, c.alignment);
        // The longer line sets the width at 18, and two lines of 16 give 32. The top line's cells
        // cover rows 20 to 27 and the bottom's rows 4 to 11, hence rows 24 and 8.
        EXPECT_TRUE(l->getContentSize().equals(CCSize(18, 32)));
        draw(l);
        EXPECT_EQ(row(24, 0, 18), c.top);
        EXPECT_EQ(row(8, 0, 18), c.bottom);
    }
}

TEST_F(BMFontTest, WrappingByWordsAndAnywhere)
{
    struct Case {
        const char* name;
        const char* text;
        float width;
        bool anywhere;
        const char* laidOut;
    };
    // At width 25, "AV AV" would ink to 44 (second A at 28, V at 36 to 44), so each "AV" gets its
    // own line. Breaking anywhere at width 20, "AVA" inks to 26 while "AV" inks to 16.
    const Case cases[] = {
        {"words move whole", "AV AV AV", 25, false, "AV\nAV\nAV"},
        {"a long word stays whole", "AVAVAV AV", 25, false, "AVAVAV\nAV"},
        {"no width, no wrap", "AV AV AV", 0, false, "AV AV AV"},
        {"explicit line feeds kept", "AV\n\nAV", 100, false, "AV\n\nAV"},
        {"line feeds kept when breaking", "AV\n\nAV AV AV", 25, false, "AV\n\nAV\nAV\nAV"},
        {"anywhere breaks inside words", "AVAVAV", 20, true, "AV\nAV\nAV"},
        // W alone is wider than the width: it stands on a line of its own.
        {"a glyph wider than the line", "AWA", 20, true, "A\nW\nA"},
        {"wide glyphs only", "WW", 20, true, "W\nW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The label is made empty, then its mode and width are set. One setString then lays out
        // under the final settings.
        CCLabelBMFont* l = CCLabelBMFont::create(nullptr, fnt.c_str());
        ASSERT_NE(l, nullptr);
        l->setLineBreakWithoutSpace(c.anywhere);
        l->setWidth(c.width);
        l->setString(c.text);
        // The laid-out string carries the inserted line feeds, while getString returns the text as
        // given.
        EXPECT_EQ(l->getLaidOutString(), units(c.laidOut));
        EXPECT_STREQ(l->getString(), c.text);
    }
    // Consecutive line feeds make empty lines of their own.
    CCLabelBMFont* gaps = label("A\n\nA", 100);
    // The height is three lines of 16, the middle one empty.
    EXPECT_FLOAT_EQ(gaps->getContentSize().height, 48.0f);

    // Scaled by 2, glyph edges are measured at twice their size.
    CCLabelBMFont* scaled = label("AVAV", 40, kCCTextAlignmentLeft);
    scaled->setLineBreakWithoutSpace(true);
    // At scale 1, "AVAV" inks to 34 (A at 0, V at 8, A at 18, V from 26 to 34), which fits within
    // 40.
    EXPECT_EQ(scaled->getLaidOutString(), units("AVAV"));
    scaled->setScale(2);
    // Doubled, "AVA" would reach 52 pixels, past 40, so the text breaks after the first "AV" at
    // 32.
    EXPECT_EQ(scaled->getLaidOutString(), units("AV\nAV"));
}

TEST_F(BMFontTest, ShorterTextsHideGlyphsAndColourReachesThem)
{
    CCLabelBMFont* l = label("AVAV");
    // There is one sprite per glyph.
    ASSERT_EQ(l->getChildrenCount(), 4u);
    l->setString("A");
    EXPECT_EQ(l->getChildrenCount(), 4u) << "glyph sprites are kept";
    int visible = 0;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(l->getChildren(), object)
    {
        visible += static_cast<CCNode*>(object)->isVisible() ? 1 : 0;
    }
    // Sprites beyond the new text are hidden, not removed.
    EXPECT_EQ(visible, 1);
    const CCSize before = l->getContentSize();
    l->setString("");
    // Empty text leaves the content size unchanged.
    EXPECT_TRUE(l->getContentSize().equals(before));

    l->setString("AV");
    l->setColor(ccc3(255, 0, 0));
    draw(l);
    EXPECT_EQ(row(8, 0, 18), "RRRRRRRR..........") << "green times red is black";
    CCSprite* v = static_cast<CCSprite*>(l->getChildByTag(1));
    v->setColor(ccc3(0, 255, 0));
    EXPECT_EQ(v->getDisplayedColor().g, 255) << "the label does not cascade into a glyph's own colour";
}

TEST_F(BMFontTest, TextSetWhileThePageIsDisposedShowsOnceItIsRestored)
{
    // A reference label with the final text is drawn to capture the expected row over 40 pixels.
    CCLabelBMFont* expected = label("AVVA");
    draw(expected);
    const std::string shown = row(8, 0, 40);

    CCLabelBMFont* l = label("AV");
    l->dispose();
    // The two new glyphs can not be made without the page.
    l->setString("AVVA");
    EXPECT_EQ(l->getChildrenCount(), 2u);
    l->restore();
    // Restore makes the two missing glyph sprites, and the drawn row then matches the reference.
    EXPECT_EQ(l->getChildrenCount(), 4u);
    draw(l);
    EXPECT_EQ(row(8, 0, 40), shown);
}

TEST_F(BMFontTest, AFontThatCanNotBeLoadedKeepsTheOldOne)
{
    CCLabelBMFont* l = label("AV");
    CCBMFontConfiguration* config = l->getConfiguration();
    // A file with only an info line has no common or page line, so it fails to load.
    filetest::writeFile(dir.file("bad.fnt"), "info face=\"x\"\n");
    testsupport::LogCapture log;
    l->setFntFile(dir.file("bad.fnt").c_str());
    // On failure the label keeps both the configuration and the file name it had.
    EXPECT_EQ(l->getConfiguration(), config);
    EXPECT_EQ(l->getFntFile(), fnt);
    EXPECT_EQ(log.count("the label keeps"), 1);
    l->setString("VA");
    draw(l);
    // Later text still lays out with the old font: V from 0 to 8, then the gap before A at 10.
    EXPECT_EQ(row(8, 0, 10), "GGGGGGGG..");
}

} // namespace

} // namespace cc_label_bm_font_test
