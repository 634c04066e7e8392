// The texture atlas: quad storage, index generation, lazy uploads and one
// draw call for any run of quads, with and without vertex array objects and
// buffer mapping.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/CCDirector.h"
#include "engine/textures/CCTextureAtlas.h"
#include "tests/engine/textures/TextureTestSupport.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace cc_texture_atlas_test {

using namespace engine;
using namespace texturetest;

namespace {

// A quad marked by its letter (kept in the x of its top-left vertex).
ccV3F_C4B_T2F_Quad lettered(char letter)
{
    // Value-initialising the quad zeroes every other field, so two quads with the same letter are
    // equal byte for byte and only the x of the top-left vertex carries the letter.
    ccV3F_C4B_T2F_Quad quad = {};
    quad.tl.vertices.x = static_cast<float>(letter);
    return quad;
}

// Reads one character per quad in use, up to getTotalQuads() and not the capacity. For example,
// after filling "ABC" into an atlas of 10 it returns "ABC". A zeroed quad reads back as '\0'.
std::string letters(CCTextureAtlas* atlas)
{
    std::string text;
    const ccV3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (unsigned int i = 0; i < atlas->getTotalQuads(); ++i) {
        text.push_back(static_cast<char>(quads[i].tl.vertices.x));
    }
    return text;
}

// Writes text[i] at index i through updateQuad. Filling "ABC" into an empty atlas therefore leaves
// its total at 3, which the later tests assume.
void fill(CCTextureAtlas* atlas, const std::string& text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        ccV3F_C4B_T2F_Quad quad = lettered(text[i]);
        atlas->updateQuad(&quad, static_cast<unsigned int>(i));
    }
}

// A quad covering the rectangle in window pixels, showing the whole texture
// in the colour.
ccV3F_C4B_T2F_Quad screenQuad(float x, float y, float w, float h, ccColor4B colour)
{
    // Left uninitialised because each of the four corners is assigned in full below.
    ccV3F_C4B_T2F_Quad quad;
    quad.bl = {{x, y, 0}, colour, {0, 1}};
    quad.br = {{x + w, y, 0}, colour, {1, 1}};
    quad.tl = {{x, y + h, 0}, colour, {0, 0}};
    quad.tr = {{x + w, y + h, 0}, colour, {1, 0}};
    return quad;
}

// Each test gets a fresh 4 x 4 white texture. With the colour program the drawn pixel is texture
// times vertex colour, so the pixel checks read the quad colours directly.
class TextureAtlasTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // On a fatal set-up failure no texture is made; TearDown still runs, and
        // CC_SAFE_RELEASE_NULL skips the null pointer.
        if (HasFatalFailure()) {
            return;
        }
        CCImage* image = makeImage(4, 4, 0xFFFFFFFF);
        white = new CCTexture2D();
        ASSERT_TRUE(white->initWithImage(image));
        // The fixture releases the image as soon as initWithImage returns and keeps only the
        // texture, which TearDown releases.
        image->release();
    }
    void TearDown() override
    {
        CC_SAFE_RELEASE_NULL(white);
        GLTest::TearDown();
    }

    // Draws with the program that multiplies the texture by the vertex
    // colour.
    void useColourProgram()
    {
        CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
        program->use();
        program->setUniformsForBuiltins();
        // GL_ONE, GL_ZERO replaces the destination with the source colour, so neither alpha nor
        // earlier draws change the pixels the tests read.
        ccGLBlendFunc(GL_ONE, GL_ZERO);
    }

    CCTexture2D* white = nullptr;
};

TEST_F(TextureAtlasTest, IndicesNameTheTwoTrianglesOfEachQuad)
{
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white, 3);
    ASSERT_NE(atlas, nullptr);
    // Quad k owns vertices 4k to 4k+3 and gives the triangles (4k, 4k+1, 4k+2) and (4k+3, 4k+2,
    // 4k+1). For k = 1 that is 4, 5, 6, 7, 6, 5.
    const GLushort expected[] = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5, 8, 9, 10, 11, 10, 9};
    EXPECT_EQ(std::vector<GLushort>(atlas->getIndices(), atlas->getIndices() + 18),
              std::vector<GLushort>(expected, expected + 18));

    // Resizing refills them for the new capacity.
    ASSERT_TRUE(atlas->resizeCapacity(kCCTextureAtlasMaxQuads));
    // The last quad's six indices start at (max - 1) * 6. The expected 65532, 65535 and 65533 are
    // its 4k, 4k+3 and 4k+1, so its top vertex is 65535, the largest GLushort.
    const GLushort* last = atlas->getIndices() + (kCCTextureAtlasMaxQuads - 1) * 6;
    EXPECT_EQ(last[0], 65532);
    EXPECT_EQ(last[3], 65535);
    EXPECT_EQ(last[5], 65533);
}

TEST_F(TextureAtlasTest, QuadOperationsMoveTheRightQuads)
{
    struct Case {
        const char* name;
        void (*apply)(CCTextureAtlas*);
        std::string expected;
    };
    // Worked case: moveQuadsFromIndex(5, 2, 1) lifts F and G to index 1 and shifts B to E right,
    // giving AFGBCDE. The total stays 7 in every case but the insert, the removals and the update
    // at 9.
    const Case cases[] = {
        {"run of two from 5 to 1", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(5, 2, 1); }, "AFGBCDE"},
        {"run of two from 1 to 4", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(1, 2, 4); }, "ADEFBCG"},
        {"one quad from 1 to 4", [](CCTextureAtlas* a) { a->insertQuadFromIndex(1, 4); }, "ACDEBFG"},
        {"one quad from 4 to 1", [](CCTextureAtlas* a) { a->insertQuadFromIndex(4, 1); }, "AEBCDFG"},
        {"insert at 2",
         [](CCTextureAtlas* a) {
             ccV3F_C4B_T2F_Quad q = lettered('X');
             a->insertQuad(&q, 2);
         },
         "ABXCDEFG"},
        {"remove at 0", [](CCTextureAtlas* a) { a->removeQuadAtIndex(0); }, "BCDEFG"},
        {"remove the last", [](CCTextureAtlas* a) { a->removeQuadAtIndex(6); }, "ABCDEF"},
        {"remove three at 2", [](CCTextureAtlas* a) { a->removeQuadsAtIndex(2, 3); }, "ABFG"},
        {"shift the tail from 5 to 3",
         [](CCTextureAtlas* a) {
             // Moving the tail from 5 (F, G) to 3 gives ABCFGFG with the total unchanged. Removing
             // two quads at 5 then drops the leftover copies and leaves ABCFG.
             a->moveQuadsFromIndex(5, 3);
             a->removeQuadsAtIndex(5, 2);
         },
         "ABCFG"},
        {"update at 9 grows the total",
         [](CCTextureAtlas* a) {
             // Index 9 lies past the total of 7, so the total becomes 10. Quads 7 and 8 were never
             // written and read back as two '\0' characters.
             ccV3F_C4B_T2F_Quad q = lettered('Z');
             a->updateQuad(&q, 9);
         },
         std::string("ABCDEFG") + '\0' + '\0' + 'Z'},
    };
    // Each case builds its own atlas of 10, so no case sees another's changes; the name goes into
    // the failure message.
    for (const Case& c : cases) {
        CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white, 10);
        ASSERT_NE(atlas, nullptr);
        fill(atlas, "ABCDEFG");
        c.apply(atlas);
        EXPECT_EQ(letters(atlas), c.expected) << c.name;
    }
}

TEST_F(TextureAtlasTest, OperationsReachingPastTheQuadsAreRefused)
{
    // A full atlas of three: every operation here names a quad at or past
    // the end of the storage, or one that holds nothing yet.
    struct Case {
        const char* name;
        void (*apply)(CCTextureAtlas*);
    };
    // Capacity and total are both 3. For example, removeQuadsAtIndex(2, 2) would touch indices 2
    // and 3, and 3 is past both.
    const Case cases[] = {
        {"update at the capacity",
         [](CCTextureAtlas* a) {
             ccV3F_C4B_T2F_Quad q = lettered('X');
             a->updateQuad(&q, 3);
         }},
        {"insert into a full atlas",
         [](CCTextureAtlas* a) {
             ccV3F_C4B_T2F_Quad q = lettered('X');
             a->insertQuad(&q, 1);
         }},
        {"move one quad to the capacity", [](CCTextureAtlas* a) { a->insertQuadFromIndex(0, 3); }},
        {"move one quad from past the end", [](CCTextureAtlas* a) { a->insertQuadFromIndex(7, 0); }},
        {"remove at the total", [](CCTextureAtlas* a) { a->removeQuadAtIndex(3); }},
        {"remove a run past the total", [](CCTextureAtlas* a) { a->removeQuadsAtIndex(2, 2); }},
        {"move a run past the end", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(0, 2, 2); }},
        {"shift the tail past the capacity", [](CCTextureAtlas* a) { a->moveQuadsFromIndex(1, 2); }},
        {"zero a run past the capacity", [](CCTextureAtlas* a) { a->fillWithEmptyQuadsFromIndex(2, 2); }},
        {"count quads past the capacity", [](CCTextureAtlas* a) { a->increaseTotalQuadsWith(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white, 3);
        ASSERT_NE(atlas, nullptr);
        fill(atlas, "ABC");
        // The capture starts after fill, so the only line counted is the refusal, which each case
        // must log exactly once while leaving "ABC" as it was.
        testsupport::LogCapture log;
        c.apply(atlas);
        EXPECT_EQ(letters(atlas), "ABC");
        EXPECT_EQ(log.count("CCTextureAtlas"), 1);
    }
}

TEST_F(TextureAtlasTest, UpdateQuadBeyondTheTotalExtendsIt)
{
    // With capacity 8, index 5 is inside the storage but past the total of 2; the new total is 5 +
    // 1 = 6.
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white, 8);
    fill(atlas, "AB");
    ccV3F_C4B_T2F_Quad quad = lettered('F');
    atlas->updateQuad(&quad, 5);
    EXPECT_EQ(atlas->getTotalQuads(), 6u);
}

TEST_F(TextureAtlasTest, ResizingCutsTheTotalOrZeroFillsNewQuads)
{
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white, 6);
    fill(atlas, "ABCDEF");

    // Shrinking below the total of 6 cuts the total to the new capacity of 4.
    ASSERT_TRUE(atlas->resizeCapacity(4));
    EXPECT_EQ(atlas->getCapacity(), 4u);
    EXPECT_EQ(letters(atlas), "ABCD");

    // Growing keeps the four quads in use. The new slots 4 to 11 must hold all-zero bytes, checked
    // with memcmp against a value-initialised quad.
    ASSERT_TRUE(atlas->resizeCapacity(12));
    EXPECT_EQ(letters(atlas), "ABCD");
    const ccV3F_C4B_T2F_Quad zero = {};
    for (unsigned int i = 4; i < 12; ++i) {
        EXPECT_EQ(std::memcmp(&atlas->getQuads()[i], &zero, sizeof(zero)), 0) << "quad " << i;
    }
}

TEST_F(TextureAtlasTest, CapacityZeroDrawsNothingAndGrowsLater)
{
    // A capacity of 0 is accepted. Neither draw may reach DrawElements, not even
    // drawNumberOfQuads(5), which asks for more quads than exist.
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white, 0);
    ASSERT_NE(atlas, nullptr);
    testsupport::GLRecorder gl(true);
    atlas->drawQuads();
    atlas->drawNumberOfQuads(5);
    EXPECT_EQ(gl.count("DrawElements"), 0);

    ASSERT_TRUE(atlas->resizeCapacity(10));
    fill(atlas, "ABC");
    EXPECT_EQ(letters(atlas), "ABC");
}

TEST_F(TextureAtlasTest, CapacityBeyondSixteenBitIndicesIsRefused)
{
    testsupport::LogCapture log;
    // One past the limit is refused with a null atlas and a single log line. The retain count of 1
    // checked below is the fixture's own reference.
    CCTextureAtlas* refused = CCTextureAtlas::createWithTexture(white, kCCTextureAtlasMaxQuads + 1);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(log.count("16-bit indices"), 1);
    EXPECT_EQ(white->retainCount(), 1u) << "a refused atlas keeps no texture";

    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white, kCCTextureAtlasMaxQuads);
    ASSERT_NE(atlas, nullptr);
    fill(atlas, "ABC");
    // A refused resize returns false and leaves both capacity and contents unchanged.
    EXPECT_FALSE(atlas->resizeCapacity(kCCTextureAtlasMaxQuads + 1));
    EXPECT_EQ(atlas->getCapacity(), kCCTextureAtlasMaxQuads);
    EXPECT_EQ(letters(atlas), "ABC");
}

TEST_F(TextureAtlasTest, AThousandQuadsDrawInOneDrawCall)
{
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white, 1000);
    ASSERT_NE(atlas, nullptr);
    // A 64 x 64 window: a grid of 1000 quads of 2 x 2 pixels, alternately
    // red and green, then blue quads stacked on the last cell.
    for (unsigned int i = 0; i < 1000; ++i) {
        // Quads form 32 columns of 2-pixel cells: quad i sits at column i % 32 and row i / 32.
        // Quad 999 gets x = 14 and y = 62, covering pixels 14..15 by 62..63.
        const float x = static_cast<float>((i % 32) * 2);
        const float y = static_cast<float>((i / 32) * 2);
        // Odd quads are green and even ones red, so quad 999 is green.
        const ccColor4B colour = (i % 2) ? ccc4(0, 255, 0, 255) : ccc4(255, 0, 0, 255);
        ccV3F_C4B_T2F_Quad quad = screenQuad(x, y, 2, 2, colour);
        atlas->updateQuad(&quad, i);
    }
    useColourProgram();
    // Zeroed just before the draw, so the expected 1 counts only this drawQuads.
    g_uNumberOfDraws = 0;

    testsupport::GLRecorder gl(true);
    atlas->drawQuads();
    EXPECT_EQ(gl.count("DrawElements"), 1);
    EXPECT_EQ(gl.count("DrawArrays"), 0);
    EXPECT_EQ(g_uNumberOfDraws, 1u);
    // 0x0004 is GL_TRIANGLES and 0x1403 GL_UNSIGNED_SHORT; 6000 is 1000 quads times 6 indices.
    ASSERT_EQ(gl.calls().back(), "DrawElements(0x0004, 6000, 0x1403)");

    EXPECT_TRUE(pixelIs(1, 1, 255, 0, 0));     // quad 0
    EXPECT_TRUE(pixelIs(3, 1, 0, 255, 0));     // quad 1
    EXPECT_TRUE(pixelIs(1, 3, 255, 0, 0));     // quad 32
    EXPECT_TRUE(pixelIs(15, 63, 0, 255, 0));   // quad 999 (row 31, column 7)
    // (17, 63) is column 8 of row 31, which would be quad 1000. That quad does not exist, so the
    // pixel stays black.
    EXPECT_TRUE(pixelIs(17, 63, 0, 0, 0));     // past the last quad
}

TEST_F(TextureAtlasTest, QuadsUploadOnlyWhenTheyChanged)
{
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white, 4);
    ccV3F_C4B_T2F_Quad quad = screenQuad(0, 0, 32, 32, ccc4(255, 0, 0, 255));
    atlas->updateQuad(&quad, 0);
    useColourProgram();

    testsupport::GLRecorder gl(true);
    // Whole-buffer and partial uploads are counted together, so the test holds whichever one the
    // atlas uses.
    auto uploads = [&gl] { return gl.count("BufferData") + gl.count("BufferSubData"); };

    atlas->drawQuads();
    const int first = uploads();
    EXPECT_GE(first, 1);
    EXPECT_FALSE(atlas->isDirty());
    EXPECT_TRUE(pixelIs(10, 10, 255, 0, 0));

    atlas->drawQuads();
    // The pixel checks elsewhere show an upload reached the GPU; this one shows a redraw with no
    // change sends nothing.
    EXPECT_EQ(uploads(), first) << "nothing changed, nothing uploaded";

    // A change made through the array is uploaded at the next draw.
    atlas->getQuads()[0] = screenQuad(0, 0, 32, 32, ccc4(0, 0, 255, 255));
    startFrame();
    useColourProgram();
    atlas->drawQuads();
    EXPECT_GT(uploads(), first);
    // The blue pixel shows the new quad itself reached the buffer, not merely that some upload
    // call was made.
    EXPECT_TRUE(pixelIs(10, 10, 0, 0, 255));

    // No quads in use: no draw at all.
    const int draws = gl.count("DrawElements");
    atlas->removeAllQuads();
    atlas->drawQuads();
    EXPECT_EQ(gl.count("DrawElements"), draws);
}

TEST_F(TextureAtlasTest, ADrawLargerThanTheLastUploadUploadsAgain)
{
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white, 4);
    ccV3F_C4B_T2F_Quad left = screenQuad(0, 0, 16, 16, ccc4(255, 0, 0, 255));
    ccV3F_C4B_T2F_Quad right = screenQuad(32, 0, 16, 16, ccc4(0, 255, 0, 255));
    atlas->updateQuad(&left, 0);
    useColourProgram();
    // This first draw uploads a buffer that holds only quad 0.
    atlas->drawQuads();

    // Written behind the atlas's back (as a node filling quads it counts
    // later would), then drawn: the buffer must hold it.
    atlas->getQuads();
    atlas->drawQuads();
    // The write goes through the raw array, and the total is raised afterwards.
    // drawNumberOfQuads(2, 0) must still upload quad 1 for the green pixel at (40, 8) to appear.
    std::memcpy(&atlas->getQuads()[1], &right, sizeof(right));
    atlas->increaseTotalQuadsWith(1);
    startFrame();
    useColourProgram();
    atlas->drawNumberOfQuads(2, 0);
    EXPECT_TRUE(pixelIs(8, 8, 255, 0, 0));
    EXPECT_TRUE(pixelIs(40, 8, 0, 255, 0));
}

// Every combination of the two optional GL extensions draws the same thing.
TEST_F(TextureAtlasTest, DrawsWithAndWithoutVertexArrayObjectsAndBufferMapping)
{
    struct Case {
        bool vao;
        bool map;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    // The full function table is copied once, restored before each case and again at the end, so
    // later tests get the real entry points back.
    const CCGLFunctions full = g_ccGL;
    ASSERT_NE(full.GenVertexArraysOES, nullptr) << "the platform loads the extension entry points";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "vao " << c.vao << ", map " << c.map);
        g_ccGL = full;
        // With these entries null the atlas must draw without vertex array objects; the
        // BindVertexArrayOES count checks that it did.
        if (!c.vao) {
            g_ccGL.GenVertexArraysOES = nullptr;
            g_ccGL.BindVertexArrayOES = nullptr;
            g_ccGL.DeleteVertexArraysOES = nullptr;
        }
        if (!c.map) {
            g_ccGL.MapBufferOES = nullptr;
            g_ccGL.UnmapBufferOES = nullptr;
        }
        // Clears the GL state cache so each combination starts without state cached by the
        // previous one.
        ccGLInvalidateStateCache();
        startFrame();
        {
            testsupport::GLRecorder gl(true);
            // Made with new rather than createWithTexture, so it can be released inside the case
            // before glGetError is read.
            CCTextureAtlas* atlas = new CCTextureAtlas();
            ASSERT_TRUE(atlas->initWithTexture(white, 3));
            ccV3F_C4B_T2F_Quad a = screenQuad(0, 0, 20, 20, ccc4(255, 0, 0, 255));
            ccV3F_C4B_T2F_Quad b = screenQuad(30, 30, 20, 20, ccc4(0, 0, 255, 255));
            atlas->updateQuad(&a, 0);
            atlas->updateQuad(&b, 1);
            useColourProgram();
            atlas->drawQuads();
            // A second draw after a change exercises the re-upload path.
            atlas->getQuads()[0] = screenQuad(0, 0, 20, 20, ccc4(0, 255, 0, 255));
            atlas->drawQuads();

            // Only "used at least once" is compared, because the recorder counts every call.
            EXPECT_EQ(gl.count("MapBufferOES") > 0, c.map);
            EXPECT_EQ(gl.count("BindVertexArrayOES") > 0, c.vao);
            EXPECT_EQ(gl.count("DrawElements"), 2);
            EXPECT_TRUE(pixelIs(10, 10, 0, 255, 0));
            EXPECT_TRUE(pixelIs(40, 40, 0, 0, 255));
            // Quad a covers 0..20 and quad b covers 30..50, so (25, 25) lies between them and
            // stays black.
            EXPECT_TRUE(pixelIs(25, 25, 0, 0, 0));
            atlas->release();
        }
        // Read after the atlas is released, so errors from drawing and from freeing it both count.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    g_ccGL = full;
}

TEST_F(TextureAtlasTest, DrawingAPartStartsAtItsFirstQuad)
{
    // Three yellow 16-pixel quads start at x = 0, 20 and 40.
    CCTextureAtlas* atlas = CCTextureAtlas::createWithTexture(white, 3);
    for (unsigned int i = 0; i < 3; ++i) {
        ccV3F_C4B_T2F_Quad q = screenQuad(static_cast<float>(i) * 20, 0, 16, 16, ccc4(255, 255, 0, 255));
        atlas->updateQuad(&q, i);
    }
    useColourProgram();
    testsupport::GLRecorder gl(true);
    // One quad from index 1 uses 6 indices, so only the middle quad, seen at pixel 28, turns
    // yellow.
    atlas->drawNumberOfQuads(1, 1);
    EXPECT_EQ(gl.calls().back(), "DrawElements(0x0004, 6, 0x1403)");
    EXPECT_TRUE(pixelIs(8, 8, 0, 0, 0));
    EXPECT_TRUE(pixelIs(28, 8, 255, 255, 0));
    EXPECT_TRUE(pixelIs(48, 8, 0, 0, 0));
}

TEST_F(TextureAtlasTest, InitWithFileTakesTheCachedTexture)
{
    TempDir dir;
    const std::string path = writePNG(dir.file("tiles.png"), 8, 8, 0x00FF00FF);
    // The file loads through the shared texture cache, so the atlas's texture is the one cached
    // under the full path writePNG returned.
    CCTextureAtlas* atlas = CCTextureAtlas::create(path.c_str(), 2);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getTexture(), CCTextureCache::sharedTextureCache()->textureForKey(path.c_str()));

    testsupport::LogCapture log;
    // A missing file gives no atlas, and the log names the file.
    EXPECT_EQ(CCTextureAtlas::create(dir.file("missing.png").c_str(), 2), nullptr);
    EXPECT_TRUE(log.contains("missing.png"));
}

} // namespace

} // namespace cc_texture_atlas_test
