// The state cache must reach GL only when a call changes something. The GL
// table is wrapped by a recorder that does not forward, so no context is
// needed: the calls are counted, not executed.
#include <gtest/gtest.h>

#include "engine/shaders/ccGLStateCache.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace gl_state_cache_test {

using namespace engine;
using testsupport::GLRecorder;

namespace {

class GLStateCacheTest : public ::testing::Test {
protected:
    // Invalidating before and after each test keeps cached state from one test from suppressing
    // calls in the next.
    void SetUp() override { ccGLInvalidateStateCache(); }
    void TearDown() override { ccGLInvalidateStateCache(); }
    // Built with the fixture, so every GL call made by the test body is recorded.
    GLRecorder gl{false};
};

TEST_F(GLStateCacheTest, ProgramIsBoundOnceUntilItChangesOrIsDeleted)
{
    ccGLUseProgram(5);
    ccGLUseProgram(5);
    // Binding the same program twice reaches GL only once.
    EXPECT_EQ(gl.count("UseProgram"), 1);
    ccGLUseProgram(6);
    EXPECT_EQ(gl.count("UseProgram"), 2);

    // Deleting the current program makes the cache forget it; the program
    // name may come back from GL for a new program.
    ccGLDeleteProgram(6);
    ccGLUseProgram(6);
    EXPECT_EQ(gl.count("UseProgram"), 3);

    // Deleting another program leaves the current one cached.
    ccGLDeleteProgram(9);
    ccGLUseProgram(6);
    EXPECT_EQ(gl.count("UseProgram"), 3);
}

TEST_F(GLStateCacheTest, BlendOneZeroDisablesBlendingOnce)
{
    // GL_ONE with GL_ZERO counts as no blending: blending is disabled instead of setting a
    // function, and the repeated call is skipped.
    ccGLBlendFunc(GL_ONE, GL_ZERO);
    ccGLBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(gl.calls(), (std::vector<std::string>{"Disable(0x0BE2)"}));

    gl.clear();
    ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Any other pair turns blending back on before setting the function, and the repeated call is
    // skipped again.
    EXPECT_EQ(gl.calls(), (std::vector<std::string>{"Enable(0x0BE2)", "BlendFunc(0x0001, 0x0303)"}));
}

TEST_F(GLStateCacheTest, TextureBindsAreCachedPerUnitAndForgottenOnDelete)
{
    ccGLBindTexture2DN(1, 7);
    // Binding on unit 1 first selects that unit, GL_TEXTURE0 plus 1, and then binds the 2D
    // texture.
    EXPECT_EQ(gl.calls(), (std::vector<std::string>{"ActiveTexture(0x84C1)", "BindTexture(0x0DE1, 7)"}));
    gl.clear();

    ccGLBindTexture2DN(1, 7);
    EXPECT_TRUE(gl.calls().empty());

    // The same name on another unit is a separate binding.
    ccGLBindTexture2D(7);
    // ccGLBindTexture2D uses unit 0, so it switches the active unit back before binding.
    EXPECT_EQ(gl.calls(), (std::vector<std::string>{"ActiveTexture(0x84C0)", "BindTexture(0x0DE1, 7)"}));
    gl.clear();

    ccGLDeleteTexture(7);
    // Deleting goes straight to GL and removes the name from every unit's cache, so both binds
    // after it reach GL again.
    EXPECT_EQ(gl.calls(), (std::vector<std::string>{"DeleteTextures(1, 7)"}));
    gl.clear();
    ccGLBindTexture2DN(1, 7);
    ccGLBindTexture2DN(0, 7);
    EXPECT_EQ(gl.count("BindTexture"), 2);
}

TEST_F(GLStateCacheTest, TextureUnitOutsideTheCacheIsRefusedWithALog)
{
    testsupport::LogCapture log;
    // kCCMaxActiveTexture is one past the last cached unit. Both it and a far larger index are
    // refused before any GL call.
    ccGLBindTexture2DN(kCCMaxActiveTexture, 3);
    ccGLBindTexture2DN(1000000, 3);
    EXPECT_TRUE(gl.calls().empty());
    EXPECT_EQ(log.count("out of range"), 2);
}

TEST_F(GLStateCacheTest, VertexAttribEnablesFollowTheMask)
{
    // Each mask bit stands for attribute index 0 to 3, and only changes from the cached mask
    // produce calls.
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex | kCCVertexAttribFlag_TexCoords1);
    EXPECT_EQ(gl.calls(), (std::vector<std::string>{"EnableVertexAttribArray(0)", "EnableVertexAttribArray(1)",
                                                     "EnableVertexAttribArray(2)", "EnableVertexAttribArray(3)"}));
    gl.clear();

    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    // Dropping TexCoords1 disables index 3 alone, because the other three were already on.
    EXPECT_EQ(gl.calls(), (std::vector<std::string>{"DisableVertexAttribArray(3)"}));
    gl.clear();

    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    EXPECT_TRUE(gl.calls().empty());

    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    // Going from position, color and texture to position alone disables 1 and 2, in index order.
    EXPECT_EQ(gl.calls(),
              (std::vector<std::string>{"DisableVertexAttribArray(1)", "DisableVertexAttribArray(2)"}));
}

TEST_F(GLStateCacheTest, EnablingAttribsUnbindsAVertexArrayObjectFirst)
{
    ccGLBindVAO(4);
    ccGLBindVAO(4);
    // The repeated bind of the same VAO is skipped.
    EXPECT_EQ(gl.calls(), (std::vector<std::string>{"BindVertexArrayOES(4)"}));
    gl.clear();

    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    // Attribute enables are part of a VAO's state, so the bound VAO is replaced by 0 first and the
    // enable applies to the default state.
    EXPECT_EQ(gl.calls(), (std::vector<std::string>{"BindVertexArrayOES(0)", "EnableVertexAttribArray(0)"}));
}

TEST_F(GLStateCacheTest, InvalidatingMakesEveryKindReachGLAgain)
{
    ccGLUseProgram(3);
    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ccGLBindTexture2DN(2, 11);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    gl.clear();

    // After invalidation each kind is sent once more, even though the values are the same.
    ccGLInvalidateStateCache();
    ccGLUseProgram(3);
    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ccGLBindTexture2DN(2, 11);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    EXPECT_EQ(gl.count("UseProgram"), 1);
    EXPECT_EQ(gl.count("BlendFunc"), 1);
    EXPECT_EQ(gl.count("BindTexture"), 1);
    EXPECT_EQ(gl.count("EnableVertexAttribArray"), 1);
}

} // namespace

} // namespace gl_state_cache_test
