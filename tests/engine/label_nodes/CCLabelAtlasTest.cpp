// The character-map label: cells read back headless, codes below the start
// character wrapping around, the quad capacity following the longest text,
// the property-list form, unusable maps refused, and dispose and restore.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/label_nodes/CCLabelAtlas.h"
#include "engine/textures/CCTextureAtlas.h"
#include "tests/engine/label_nodes/LabelTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace cc_label_atlas_test {

using namespace engine;
using namespace texturetest;

namespace {

class LabelAtlasTest : public GLTest {
protected:
    void SetUp() override
    {
        // GLTest::SetUp can fail fatally; returning then skips building the map for a test that
        // will not run.
        GLTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        map = writePNG(dir.file("cells.png"), 32, 16, labeltest::cellPixels());
    }

    void draw(CCNode* node)
    {
        startFrame();
        labeltest::drawAlone(node);
    }

    TempDir dir;
    std::string map;
};

TEST_F(LabelAtlasTest, EachCharacterShowsItsCellInOneDraw)
{
    // Each character selects cell (code - '0'), so seven 8-wide characters give a label 56 wide
    // and one cell high.
    CCLabelAtlas* label = CCLabelAtlas::create("0213675", map.c_str(), 8, 8, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getContentSize().equals(CCSize(56, 8)));
    testsupport::GLRecorder gl(true);
    draw(label);
    // All seven quads go out from the texture atlas in a single draw call.
    EXPECT_EQ(gl.count("DrawElements"), 1);
    // Cells 0, 2, 1, 3 on the first row of the map, 6, 7, 5 on the second.
    const int expected[7][3] = {{255, 0, 0},   {0, 0, 255},     {0, 255, 0},  {255, 255, 255},
                                {255, 0, 255}, {128, 128, 128}, {0, 255, 255}};
    // Each sample is the middle of a cell: x = 4, 12, and so on up to 52, at y = 4.
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(pixelIs(i * 8 + 4, 4, expected[i][0], expected[i][1], expected[i][2])) << i;
    }
    // x = 60 lies past the 56-pixel label, so it stays black.
    EXPECT_TRUE(pixelIs(60, 4, 0, 0, 0));

    // A blank comes before "0": it wraps to cell 240, row 60 of the map.
    label->setString(" ");
    // ' ' is 32, which is 16 below '0' (48). As an unsigned byte this wraps to 240. At four cells
    // a row that is row 60, whose top is 60 x 8 = 480 pixels, or 30 heights of the 16-pixel map.
    EXPECT_FLOAT_EQ(label->getTextureAtlas()->getQuads()[0].tl.texCoords.v, 30.0f);
}

TEST_F(LabelAtlasTest, QuadsFollowTheLongestText)
{
    CCLabelAtlas* label = CCLabelAtlas::create("12", map.c_str(), 8, 8, '0');
    ASSERT_NE(label, nullptr);
    // The atlas starts with one quad per character.
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 2u);
    label->setString("12345");
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 5u);
    EXPECT_EQ(label->getQuadsToDraw(), 5u);
    label->setString("3");
    // Capacity grows to the longest text and never shrinks. Only the number of quads drawn follows
    // the current text.
    EXPECT_EQ(label->getTextureAtlas()->getCapacity(), 5u);
    EXPECT_EQ(label->getQuadsToDraw(), 1u);
    EXPECT_STREQ(label->getString(), "3");
    label->setString("");
    EXPECT_EQ(label->getQuadsToDraw(), 0u);
    // Empty text gives zero width but keeps the cell height.
    EXPECT_TRUE(label->getContentSize().equals(CCSize(0, 8)));

    // No text at all: the one fixed log line, and a label that shows nothing.
    testsupport::LogCapture log;
    CCLabelAtlas* blank = CCLabelAtlas::create(nullptr, map.c_str(), 8, 8, '0');
    ASSERT_NE(blank, nullptr);
    // The log must hold exactly this one line and nothing else.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"===============================dsjkfkajsdfkljasdklfjaklsdfj"});
    EXPECT_EQ(blank->getQuadsToDraw(), 0u);
}

TEST_F(LabelAtlasTest, PropertyListFormAndUnusableMaps)
{
    filetest::writeFile(dir.file("digits.plist"),
                        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                        "<key>version</key><integer>1</integer>"
                        "<key>textureFilename</key><string>cells.png</string>"
                        "<key>itemWidth</key><integer>8</integer><key>itemHeight</key><integer>8</integer>"
                        "<key>firstChar</key><integer>48</integer></dict></plist>");
    // The two-argument form takes cell size, first character 48 ('0') and the map's name from the
    // list. The map named there is found beside the list file.
    CCLabelAtlas* label = CCLabelAtlas::create("30", dir.file("digits.plist").c_str());
    ASSERT_NE(label, nullptr);
    draw(label);
    // '3' picks cell 3, white, and '0' picks cell 0, red.
    EXPECT_TRUE(pixelIs(4, 4, 255, 255, 255));
    EXPECT_TRUE(pixelIs(12, 4, 255, 0, 0));

    filetest::writeFile(dir.file("short.plist"),
                        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                        "<key>textureFilename</key><string>cells.png</string>"
                        "<key>itemWidth</key><integer>8</integer></dict></plist>");
    struct Case {
        const char* name;
        std::function<CCLabelAtlas*()> make;
        const char* says;
    };
    // Each unusable setup must make create return null and log exactly one line containing the
    // expected phrase.
    const Case cases[] = {
        {"list without keys", [&] { return CCLabelAtlas::create("1", dir.file("short.plist").c_str()); },
         "has no \"itemHeight\""},
        {"missing list", [&] { return CCLabelAtlas::create("1", dir.file("none.plist").c_str()); }, "can not be read"},
        {"zero width", [&] { return CCLabelAtlas::create("1", map.c_str(), 0, 8, '0'); }, "can not be drawn"},
        {"zero height", [&] { return CCLabelAtlas::create("1", map.c_str(), 8, 0, '0'); }, "can not be drawn"},
        {"missing map", [&] { return CCLabelAtlas::create("1", dir.file("none.png").c_str(), 8, 8, '0'); },
         "can not be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        EXPECT_EQ(c.make(), nullptr);
        EXPECT_EQ(log.count(c.says), 1);
    }
}

TEST_F(LabelAtlasTest, TextSetWhileDisposedShowsAfterRestore)
{
    CCLabelAtlas* label = CCLabelAtlas::create("00", map.c_str(), 8, 8, '0');
    ASSERT_NE(label, nullptr);
    // The retain keeps the label alive through dispose, restore and the frames drawn, until the
    // release at the end.
    label->retain();
    label->dispose();
    EXPECT_EQ(label->getTexture(), nullptr);
    // Text set while disposed still builds its two quads; only the texture is missing.
    label->setString("33");
    EXPECT_EQ(label->getQuadsToDraw(), 2u);
    testsupport::GLRecorder gl(true);
    draw(label);
    // With no texture, no draw call is issued.
    EXPECT_EQ(gl.count("DrawElements"), 0);
    label->restore();
    draw(label);
    // After restore the text set while disposed, "33", shows as two white cells.
    EXPECT_TRUE(pixelIs(4, 4, 255, 255, 255));
    EXPECT_TRUE(pixelIs(12, 4, 255, 255, 255));
    label->release();
}

} // namespace

} // namespace cc_label_atlas_test
