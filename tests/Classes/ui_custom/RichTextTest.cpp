// Rich text: the markup read into units (a table of markups, Chinese and
// Latin, the refused ones included), lines measured, wrapped and placed as
// vertices and images, drawn with the tag colours or the node's, the
// typewriter prefix, clickable images, and the glyph references it holds in
// the shared cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/CPObjectPool.h"
#include "Classes/CPSprite.h"
#include "Classes/GameShaders.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/ui_custom/CCTTFTextureManager.h"
#include "Classes/ui_custom/UISRTButton.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/extensions/studio/gui/LeafWidgetTestSupport.h"
#include "tests/support/LogCapture.h"

namespace rich_text_test {

using namespace engine;

namespace {

uint32_t codeOf(const std::string& utf8)
{
    uint32_t code = 0;
    for (unsigned char c : utf8) code = (code << 8) | c;
    return code;
}

// The lower left corner of each glyph quad, in unit order.
struct Quad {
    uint32_t code;
    float x, y, w, h;
    ccColor4B colour;
    float z;
};

std::vector<Quad> quads(CCStaticRichText* text)
{
    std::vector<Quad> out;
    std::map<int, size_t> next;
    for (const CCStaticRichText::ShowUnit& u : text->units()) {
        if (u.sprite) continue;
        auto g = text->glyphs().find(u.code);
        if (g == text->glyphs().end() || g->second->texIndex < 0) continue;
        const auto& group = text->texGroups().at(g->second->texIndex);
        size_t& at = next[g->second->texIndex];
        const ccV3F_C4B_T2F& bl = group.vertices[at];
        const ccV3F_C4B_T2F& tr = group.vertices[at + 2];
        out.push_back({u.code, bl.vertices.x, bl.vertices.y, tr.vertices.x - bl.vertices.x,
                       tr.vertices.y - bl.vertices.y, bl.colors, bl.vertices.z});
        at += 6;
    }
    return out;
}

class RichTextTest : public widgettest::LeafWidgetTest {
protected:
    void SetUp() override
    {
        widgettest::LeafWidgetTest::SetUp();
        if (HasFatalFailure()) return;
        buildGameShaders();
    }
    void TearDown() override
    {
        mainSceneHooks().playerVoiceMessage = nullptr;
        // Pooled objects outlive a test's director; the next test starts with
        // empty pools.
        ClearCPObjectPool();
        widgettest::LeafWidgetTest::TearDown();
        CCTTFTextureManager::releaseTTFTextureManager();
    }

    CCStaticRichText* make(const std::string& text, float maxWidth = 0)
    {
        CCStaticRichText* t = CCStaticRichText::createWithString("", "simhei", 25);
        EXPECT_NE(t, nullptr);
        if (!t) return nullptr;
        t->setMaxLineWidth(maxWidth);
        ok = t->setString(text);
        return t;
    }

    bool ok = false;
};

// A unit as "text|rrggbb|scale|centre|inTag", an image as "img|...".
std::string describe(const CCStaticRichText::ShowUnit& u)
{
    std::string text;
    if (u.sprite) {
        text = "img";
    } else if (u.code == '\n') {
        text = "LF";
    } else {
        for (int shift = 24; shift >= 0; shift -= 8)
            if (const char c = char((u.code >> shift) & 0xFF)) text += c;
    }
    char buf[64];
    snprintf(buf, sizeof buf, "|%02x%02x%02x|%.2g|%d|%d", u.color.r, u.color.g, u.color.b, u.scale, u.centre,
             u.inTag ? 1 : 0);
    return text + buf;
}

std::vector<std::string> describe(CCStaticRichText* t)
{
    std::vector<std::string> out;
    for (const auto& u : t->units()) out.push_back(describe(u));
    return out;
}

using Units = std::vector<std::string>;

TEST_F(RichTextTest, MarkupIsReadIntoUnits)
{
    const std::string missing = "/no/such/picture.png";
    struct Case {
        std::string markup;
        bool ok;
        Units units;
    } cases[] = {
        {"<c=ff4500>red</>ab", true,
         {"r|ff4500|1|0|1", "e|ff4500|1|0|1", "d|ff4500|1|0|1", "a|ffffff|1|0|0", "b|ffffff|1|0|0"}},
        {"<c=ff4500><s=30>\xe7\xba\xa2</>x</>", true,
         {"\xe7\xba\xa2|ff4500|1.2|0|1", "x|ff4500|1|0|1"}},
        {"<c=FfA0b1>x</>", true, {"x|ffa0b1|1|0|1"}},
        // A size that is never closed lasts to the end.
        {"<s=50>\xe5\xa4\xa7 a", true, {"\xe5\xa4\xa7|ffffff|2|0|1", " |ffffff|2|0|1", "a|ffffff|2|0|1"}},
        {"<ac>\xe4\xb8\xad</>b", true, {"\xe4\xb8\xad|ffffff|1|1|1", "b|ffffff|1|0|0"}},
        {"<acx>c", true, {"c|ffffff|1|1|1"}},
        // A backslash and n is a line feed.
        {"a\\nb\n", true, {"a|ffffff|1|0|0", "LF|ffffff|1|0|0", "b|ffffff|1|0|0", "LF|ffffff|1|0|0"}},
        // A four-byte character is a unit without a glyph.
        {"a\xf0\x9f\x98\x80", true, {"a|ffffff|1|0|0", "\xf0\x9f\x98\x80|ffffff|1|0|0"}},
        // An image that cannot be made leaves an opening tag that changes
        // nothing.
        {"<img=" + missing + ">x</>y", true, {"x|ffffff|1|0|1", "y|ffffff|1|0|0"}},
        {"", true, {}},
        // Refused.
        {"<>x", false, {}},
        {"<c=fff>x</>", false, {}},
        {"<c=ff45000>x</>", false, {}},
        {"<c=gg0000>x</>", false, {}},
        {"</>x", false, {}},
        {"x</>", false, {}},
        {"<x>y</>", false, {}},
        {"<q>y", false, {}},
        {"<s=0>y", false, {}},
        {"<s=big>y", false, {}},
        {"<c=ff0000>y", true, {"y|ff0000|1|0|1"}},
        {"ab<c=ff0000", false, {}},
        {"<C=FF0000>y", false, {}},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        CCStaticRichText* t = make(c.markup);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(ok, c.ok) << c.markup;
        EXPECT_EQ(describe(t), c.units) << c.markup;
        if (!c.ok) {
            EXPECT_EQ(t->getShowingUnitCount(), 0u) << c.markup;
            EXPECT_TRUE(t->texGroups().empty()) << c.markup;
            EXPECT_TRUE(t->glyphs().empty()) << c.markup << ": a refused text holds no glyphs";
            EXPECT_GE(log.count("rich text:"), 1) << c.markup;
        }
    }
    // The stored text holds the line feed.
    CCStaticRichText* t = make("a\\nb");
    EXPECT_EQ(t->getString(), "a\nb");
    EXPECT_EQ(CCStaticRichText::createWithString("<>", "simhei", 25), nullptr);
    EXPECT_EQ(htoa("fF", 2), 255);
    EXPECT_EQ(htoa("0g", 2), -1);
}

// With the cache at 25 points, the cell of the sample character is 25 x 30
// (checked first); "a" is 14 wide, "b" 15, "c" 12, a space 12 (half the
// font size), and every line of plain text advances 30 - (30 - 25) = 25.
TEST_F(RichTextTest, LinesAreMeasuredWrappedAndPlaced)
{
    make("");
    CCTTFTextureManager* cache = CCTTFTextureManager::sharedTTFTextureManager();
    ASSERT_EQ(cache->cellHeight(), 30);
    ASSERT_EQ(cache->getText('a')->rect.size.width, 18);
    ASSERT_EQ(cache->getText('b')->rect.size.width, 19);
    ASSERT_EQ(cache->getText('c')->rect.size.width, 16);

    struct Case {
        std::string markup;
        float maxWidth;
        CCSize size;
        std::vector<std::pair<float, float>> corners; // lower left of each glyph quad
    } cases[] = {
        {"abc", 0, CCSize(41, 25), {{-2, -2}, {12, -2}, {27, -2}}},
        {"a b", 0, CCSize(41, 25), {{-2, -2}, {24, -2}}},
        // c passes 30: it starts the next line; lines stack downwards.
        {"abc", 30, CCSize(29, 50), {{-2, 23}, {12, 23}, {-2, -2}}},
        {"abc", 29, CCSize(29, 50), {{-2, 23}, {12, 23}, {-2, -2}}},
        // A line that would end inside a word ends at its last blank, and the
        // word starts the next line; a word longer than a line is cut.
        {"a bc", 45, CCSize(27, 50), {{-2, 23}, {-2, -2}, {13, -2}}},
        {"a bc a", 45, CCSize(39, 75), {{-2, 48}, {-2, 23}, {13, 23}, {-2, -2}}},
        // The blank that passes the end stays behind: the next line starts
        // with its word (cut here, as it is longer than the line).
        {"ab cab", 30, CCSize(29, 75), {{-2, 48}, {12, 48}, {-2, 23}, {10, 23}, {-2, -2}}},
        // An empty line is font size x scale high.
        {"a\n\nb", 0, CCSize(15, 70), {{-2, 43}, {-2, -2}}},
        {"<s=50>a\n\nb", 0, CCSize(30, 155), {{-4, 96}, {-4, -4}}},
        // Scaled glyphs: twice as wide and high, the margin too.
        {"<s=50>ab</>c", 0, CCSize(70, 55), {{-4, -4}, {24, -4}, {56, -2}}},
        // Centred on the maximum width from the unscaled line width.
        {"<ac>ab</>", 100, CCSize(29, 25), {{33.5f, -2}, {47.5f, -2}}},
        // The centring takes the width of the whole line.
        {"c<ac>ab</>", 100, CCSize(41, 25), {{-2, -2}, {27.5f, -2}, {41.5f, -2}}},
        // A unit wider than the line stands on a line of its own.
        {"a<s=100>b</>c", 30, CCSize(60, 25 + 115 + 25), {{-2, 138}, {-8, 17}, {-2, -2}}},
        {"<s=100>bb</>", 30, CCSize(60, 230), {{-8, 107}, {-8, -8}}},
    };
    for (const Case& c : cases) {
        CCStaticRichText* t = make(c.markup, c.maxWidth);
        ASSERT_TRUE(ok) << c.markup;
        EXPECT_FLOAT_EQ(t->getContentSize().width, c.size.width) << c.markup;
        EXPECT_FLOAT_EQ(t->getContentSize().height, c.size.height) << c.markup;
        std::vector<std::pair<float, float>> corners;
        for (const Quad& q : quads(t)) corners.emplace_back(q.x, q.y);
        EXPECT_EQ(corners, c.corners) << c.markup;
    }
}

TEST_F(RichTextTest, AGlyphWithoutPixelsTakesNoRoom)
{
    // The ideographic space rasterises to nothing: an empty cell.
    const std::string blank = "\xe3\x80\x80";
    CCStaticRichText* t = make("a" + blank + "b");
    const TextCoord* record = t->glyphs().at(codeOf(blank));
    ASSERT_EQ(record->texIndex, -1);
    ASSERT_EQ(record->rect.size.width, 0);
    std::vector<Quad> q = quads(t);
    ASSERT_EQ(q.size(), 2u);
    EXPECT_FLOAT_EQ(q[1].x, 12) << "the pen never moves back";
    EXPECT_FLOAT_EQ(t->getContentSize().width, 29);
}

// Pixels of the last frame in a box (GL coordinates) that are mostly of one
// channel: 0 red, 1 green, 2 blue.
int countTinted(int x, int y, int w, int h, int channel)
{
    std::vector<unsigned char> rgba(size_t(w) * h * 4);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int n = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        const int v = rgba[i + channel], o1 = rgba[i + (channel + 1) % 3], o2 = rgba[i + (channel + 2) % 3];
        if (v > 120 && o1 < 60 && o2 < 60) ++n;
    }
    return n;
}

TEST_F(RichTextTest, DrawsTagColoursUntilTheNodeColourChangesAndOnlyTheShownUnits)
{
    const std::string dense = "\xe8\x97\x8f"; // the sample character, 25 x 30
    CCStaticRichText* t = make("<c=ff0000>" + dense + "</>" + dense);
    t->setAnchorPoint(CCPoint(0, 0));
    t->setPosition(CCPoint(200, 300));
    t->setColor(ccc3(0, 0, 255));
    t->setString("<c=ff0000>" + dense + "</>" + dense); // the node colour for untagged units
    scene->addChild(t);
    const unsigned int drawsBefore = g_uNumberOfDraws;
    drawFrame();
    EXPECT_GE(g_uNumberOfDraws - drawsBefore, 1u);
    // The first glyph covers about x 200..225, the second 225..250.
    EXPECT_GT(countTinted(200, 300, 25, 25, 0), 40) << "the tag's red";
    EXPECT_EQ(countTinted(200, 300, 25, 25, 2), 0);
    EXPECT_GT(countTinted(225, 300, 25, 25, 2), 40) << "the node's blue";
    EXPECT_EQ(countTinted(225, 300, 25, 25, 0), 0);

    // Only the first unit.
    t->setShowingUnitCount(1);
    drawFrame();
    EXPECT_GT(countTinted(200, 300, 25, 25, 0), 40);
    EXPECT_EQ(countTinted(225, 300, 25, 25, 2), 0);
    t->setShowingUnitCount(0);
    drawFrame();
    EXPECT_EQ(countTinted(200, 300, 25, 25, 0), 0);
    t->setShowingUnitCount(99);
    drawFrame();
    EXPECT_GT(countTinted(225, 300, 25, 25, 2), 40);

    // A new colour replaces the tag colours; the same colour changes nothing.
    t->setColor(ccc3(0, 255, 0));
    drawFrame();
    EXPECT_EQ(countTinted(200, 300, 50, 25, 0), 0);
    EXPECT_GT(countTinted(200, 300, 50, 25, 1), 80);
    for (const auto& group : t->texGroups())
        for (const auto& v : group.second.vertices) ASSERT_EQ(v.colors.g, 255);
    t->setOpacity(0);
    drawFrame();
    EXPECT_EQ(countTinted(200, 300, 50, 25, 1), 0) << "fully transparent";
    // A new text keeps the node's opacity.
    t->setString(dense + dense);
    drawFrame();
    EXPECT_EQ(countTinted(200, 300, 50, 25, 1), 0) << "a new text while faded stays faded";
    for (const auto& group : t->texGroups())
        for (const auto& v : group.second.vertices) ASSERT_EQ(v.colors.a, 0);

    // Without the border the outline is gone: no dark rim, only colour.
    t->setOpacity(255);
    t->enableBorder(false);
    drawFrame();
    EXPECT_GT(countTinted(200, 300, 50, 25, 1), 80);
}

TEST_F(RichTextTest, ImagesArePlacedInLineHiddenByThePrefixAndTakeClicks)
{
    const std::string pic = images.solid("pic.png", 40, 20, widgettest::kRedRGBA);
    std::vector<std::string> played;
    mainSceneHooks().playerVoiceMessage = [&played](const std::string& id) { played.push_back(id); };

    CCStaticRichText* t = make("a<img=" + pic + "#voiceid=9>b<img=" + pic + ">");
    ASSERT_TRUE(ok);
    ASSERT_EQ(t->getMaxUnitCount(), 4u);
    CCNode* clickable = t->units()[1].sprite;
    CCNode* plain = t->units()[3].sprite;
    ASSERT_NE(clickable, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(clickable->getParent(), t);
    // a is 14 wide; the image is 40 x 20 and centred on its box; the line is
    // 30 high (the glyphs) less 5.
    EXPECT_FLOAT_EQ(clickable->getPositionX(), 14 + 20);
    EXPECT_FLOAT_EQ(clickable->getPositionY(), 10);
    EXPECT_FLOAT_EQ(plain->getPositionX(), 14 + 40 + 15 + 20);
    EXPECT_EQ(clickable->getChildrenCount(), 1u);
    EXPECT_EQ(plain->getChildrenCount(), 0u);
    EXPECT_FLOAT_EQ(t->getContentSize().width, 14 + 40 + 15 + 40);

    t->setShowingUnitCount(2);
    EXPECT_TRUE(clickable->isVisible());
    EXPECT_FALSE(plain->isVisible());
    t->setShowingUnitCount(4);
    EXPECT_TRUE(plain->isVisible());

    t->setAnchorPoint(CCPoint(0, 0));
    t->setPosition(CCPoint(200, 300));
    scene->addChild(t);
    drawFrame();
    EXPECT_GT(countTinted(220, 302, 28, 16, 0), 300) << "the picture is drawn";
    tap(234, 310);
    tap(290, 310);
    EXPECT_EQ(played, std::vector<std::string>{"9"});

    // A new text takes the images away.
    clickable->retain();
    t->setString("c");
    EXPECT_EQ(clickable->getParent(), nullptr);
    EXPECT_EQ(t->getChildrenCount(), 0u);
    clickable->release();
}

TEST_F(RichTextTest, GlyphReferencesAreGivenBack)
{
    CCTTFTextureManager* cache = CCTTFTextureManager::sharedTTFTextureManager();
    CCStaticRichText* first = make("abca");
    first->retain();
    const size_t base = cache->recordCount();
    CCStaticRichText* second = make("ab");
    second->retain();
    EXPECT_EQ(cache->getText('a')->refCount, 2);
    EXPECT_EQ(cache->getText('c')->refCount, 1) << "one reference per distinct character";

    first->setString("b");
    EXPECT_EQ(cache->getText('a')->refCount, 1);
    EXPECT_EQ(cache->getText('b')->refCount, 2);
    second->release();
    drawFrame(); // the autorelease pool lets go of it
    EXPECT_EQ(cache->getText('b')->refCount, 1) << "a node gone gives its references back";
    first->clear();
    EXPECT_EQ(cache->getText('b')->refCount, 0);
    EXPECT_LE(cache->recordCount(), base);

    // A node that outlives the cache lets go of nothing it no longer has,
    // and a new cache does not lose counts to it.
    first->setString("xyz");
    CCTTFTextureManager::releaseTTFTextureManager();
    CCStaticRichText* third = make("x");
    third->retain();
    first->release();
    drawFrame();
    EXPECT_EQ(CCTTFTextureManager::sharedTTFTextureManager()->getText('x')->refCount, 1);
    third->release();
}

// Chinese and Latin mixed, wrapped at several widths: no line passes the
// maximum, lines follow each other 25 points apart from the top, and every
// glyph is kept in order.
TEST_F(RichTextTest, ChineseAndLatinWrapWithinTheWidthInOrder)
{
    const std::string text = "\xe4\xbd\xa0\xe5\xa5\xbd, world! \xe5\x8f\xb2\xe8\xaf\x97\xe8\x88\xac\xe7\x9a\x84"
                             "\xe5\x86\x92\xe9\x99\xa9 <c=ffcc00>\xe9\x87\x91\xe5\xb8\x81 x100</> done";
    for (float width : {60.0f, 100.0f, 160.0f, 2000.0f}) {
        CCStaticRichText* t = make(text, width);
        ASSERT_TRUE(ok);
        EXPECT_LE(t->getContentSize().width, width);
        std::vector<Quad> q = quads(t);
        ASSERT_EQ(q.size(), 25u) << "every visible character has its quad";
        float lineY = q[0].y, previousRight = -1e9f;
        int lines = 1;
        for (const Quad& g : q) {
            if (g.y != lineY) {
                EXPECT_FLOAT_EQ(g.y, lineY - 25) << "width " << width;
                lineY = g.y;
                previousRight = -1e9f;
                ++lines;
            }
            EXPECT_GE(g.x, previousRight - 0.01f) << "in order, no overlap";
            EXPECT_LE(g.x + g.w - 4, width + 0.01f) << "inside the line";
            previousRight = g.x + g.w - 4;
        }
        EXPECT_FLOAT_EQ(t->getContentSize().height, 25.0f * lines) << "width " << width;
        EXPECT_EQ(lines > 1, width < 1000) << "width " << width;
    }
}

TEST_F(RichTextTest, TheWidgetTakesTheTextSizeOnceAndPassesItsAnchorOn)
{
    UIStaticRichText* w = UIStaticRichText::createWithString("<c=00ff00>\xe7\xbb\xbf</>ab", 0, 0);
    ASSERT_NE(w, nullptr);
    CCStaticRichText* r = w->getStaticRichText();
    ASSERT_EQ(w->getVirtualRenderer(), r);
    EXPECT_EQ(r->getParent(), w);
    EXPECT_FLOAT_EQ(w->getSize().width, r->getContentSize().width);
    EXPECT_FLOAT_EQ(w->getSize().height, r->getContentSize().height);
    const CCSize before = w->getSize();
    w->setText("a much longer text than before");
    w->setText(nullptr);
    EXPECT_STREQ(w->getStringValue(), "a much longer text than before");
    EXPECT_FLOAT_EQ(w->getSize().width, before.width) << "the widget keeps its size";
    w->setAnchorPoint(CCPoint(0, 1));
    EXPECT_EQ(r->getAnchorPoint().x, 0);
    EXPECT_EQ(r->getAnchorPoint().y, 1);

    // A text that does not parse still gives a widget, showing nothing.
    UIStaticRichText* bad = UIStaticRichText::createWithString("<bad>", 200, 4);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->getStaticRichText()->getShowingUnitCount(), 0u);
    EXPECT_FLOAT_EQ(bad->getStaticRichText()->getMaxLineWidth(), 200);
    EXPECT_EQ(bad->getStaticRichText()->getLineMargin(), 4);
}

TEST_F(RichTextTest, AButtonTakesItsCaptionSizePlusTheMargin)
{
    UISRTButton* button = UISRTButton::createWithString("<c=ffcc00>OK</>");
    ASSERT_NE(button, nullptr);
    CCStaticRichText* caption = button->getStaticRichText();
    ASSERT_NE(caption, nullptr);
    EXPECT_NE(button->getChildByName("labText"), nullptr);
    const CCSize text = caption->getContentSize();
    EXPECT_FLOAT_EQ(button->getSize().width, text.width + 64);
    EXPECT_FLOAT_EQ(button->getSize().height, text.height + 32);
    EXPECT_TRUE(button->isTouchEnabled());

    button->setString("a much longer caption");
    EXPECT_FLOAT_EQ(button->getSize().width, caption->getContentSize().width + 64);
    EXPECT_GT(caption->getContentSize().width, text.width);
    button->setMargin(CCSize(10, 4));
    EXPECT_FLOAT_EQ(button->getSize().height, caption->getContentSize().height + 4);
}

TEST_F(RichTextTest, AnAnimationTagPlaysInlineInTheBoxOfItsFrames)
{
    // Two 30 x 16 frames of a red picture.
    const std::string pic = images.solid("frames.png", 60, 16, widgettest::kRedRGBA);
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(pic.c_str());
    ASSERT_NE(texture, nullptr);
    CCArray* frames = CCArray::create();
    frames->addObject(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 30, 16)));
    frames->addObject(CCSpriteFrame::createWithTexture(texture, CCRect(30, 0, 30, 16)));
    CCAnimationCache::sharedAnimationCache()->addAnimation(CCAnimation::createWithSpriteFrames(frames, 0.1f), "spark");

    CCStaticRichText* t = make("a<ani=spark>b<ani=nosuch>c</>");
    ASSERT_TRUE(ok);
    ASSERT_EQ(describe(t), (Units{"a|ffffff|1|0|0", "img|ffffff|1|0|0", "b|ffffff|1|0|0", "c|ffffff|1|0|1"}))
        << "an animation that does not exist opens a tag that changes nothing";
    CCNode* spark = t->units()[1].sprite;
    ASSERT_NE(spark, nullptr);
    EXPECT_EQ(spark->numberOfRunningActions(), 1u);
    EXPECT_FLOAT_EQ(spark->getContentSize().width, 30);
    EXPECT_FLOAT_EQ(spark->getPositionX(), 14 + 15);
    std::vector<Quad> q = quads(t);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_FLOAT_EQ(q[1].x, 14 + 30 - 2) << "b follows the animation";

    t->setAnchorPoint(CCPoint(0, 0));
    t->setPosition(CCPoint(200, 300));
    scene->addChild(t);
    drawFrame();
    drawFrame();
    EXPECT_GT(countTinted(216, 302, 26, 10, 0), 100) << "the frames are drawn";
}

} // namespace

} // namespace rich_text_test
