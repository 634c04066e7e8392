/*
 * Tests the shared engine configuration. One part covers its build keys and typed getters with
 * defaults. Another checks that GPU facts stay unset until gatherGPUInfo runs, and drives
 * extension detection through fake GL entry points placed in g_ccGL. A last test gathers from a
 * real window context. TearDown purges the singleton and restores the default GL functions, so
 * each test starts from build keys and real GL. The ETC1_supported global lives outside the
 * configuration and survives a purge, which the extension test checks.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "engine/CCConfiguration.h"
#include "engine/base/CCBool.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCGL.h"
#include "engine/platform/linux/CCGLWindow.h"

namespace cc_configuration_test {

using namespace engine;

namespace {

// Gives every test a fresh configuration and the real GL table, whatever the previous test
// installed or stored.
class ConfigurationTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        CCConfiguration::purgeConfiguration();
        // Undoes the fake GetString, GetIntegerv and GetError entry points, so later tests do not
        // query a GPU that only exists in this file.
        g_ccGL = ccGLDefaultFunctions();
    }
};

TEST_F(ConfigurationTest, BuildKeysAndTypedReadsWithDefaults)
{
    CCConfiguration* config = CCConfiguration::sharedConfiguration();
    EXPECT_STREQ(config->getCString("engine.version"), "2.2.2");
    // The default of true shows that the stored false is what gets read, not the fallback.
    EXPECT_FALSE(config->getBool("engine.compiled_with_profiler", true));
    EXPECT_TRUE(config->getBool("engine.compiled_with_gl_state_cache"));

    // Missing keys give the caller's default.
    EXPECT_EQ(config->getNumber("engine.fps", 60), 60);
    EXPECT_FALSE(config->getBool("engine.display_fps", false));
    EXPECT_STREQ(config->getCString("engine.gl.projection", "3d"), "3d");

    // A key of another kind than asked for gives the default too.
    EXPECT_EQ(config->getNumber("engine.compiled_with_gl_state_cache", -1), -1);
    EXPECT_STREQ(config->getCString("engine.compiled_with_gl_state_cache", "x"), "x");
    // The version string "2.2.2" read as a number gives 2.2, so the number read takes the string's
    // leading number and stops at the second dot.
    EXPECT_EQ(config->getNumber("engine.version", 7), 2.2);

    // Strings are read as truth values and numbers.
    config->setObject("engine.texture.pvrv2_has_alpha_premultiplied", CCString::create("true"));
    EXPECT_TRUE(config->getBool("engine.texture.pvrv2_has_alpha_premultiplied", false));
    // Each kind of object stored under the same key replaces the one before, and getNumber reads
    // each of them: string, double and integer.
    config->setObject("engine.fps", CCString::create("24"));
    EXPECT_EQ(config->getNumber("engine.fps", 60), 24);
    config->setObject("engine.fps", CCDouble::create(30.5));
    EXPECT_EQ(config->getNumber("engine.fps", 60), 30.5);
    config->setObject("engine.fps", CCInteger::create(25));
    EXPECT_EQ(config->getNumber("engine.fps", 60), 25);
    config->setObject("engine.display_fps", CCBool::create(true));
    EXPECT_TRUE(config->getBool("engine.display_fps"));

    // A purge starts again with the build keys only.
    CCConfiguration::purgeConfiguration();
    config = CCConfiguration::sharedConfiguration();
    // A key set by the caller is gone after the purge, while the build keys come back.
    EXPECT_FALSE(config->getBool("engine.texture.pvrv2_has_alpha_premultiplied", false));
    EXPECT_STREQ(config->getCString("engine.version"), "2.2.2");
}

TEST_F(ConfigurationTest, BeforeGatheringTheGPUFactsAreUnknown)
{
    CCConfiguration* config = CCConfiguration::sharedConfiguration();
    EXPECT_EQ(config->getMaxTextureSize(), 0);
    EXPECT_FALSE(config->supportsPVRTC());
    EXPECT_FALSE(config->supportsNPOT());
    EXPECT_FALSE(config->checkForGLExtension("GL_OES_vertex_array_object"));
    // -1 is the state before any probe; the extension test shows gathering sets it to 0 or 1.
    EXPECT_EQ(ETC1_supported, -1);
}

// A GPU that reports a chosen extension list, limits and strings.
const char* s_extensions = nullptr;
// Returns fixed vendor, renderer and version strings, and whatever s_extensions holds for the
// extension list, including null.
const GLubyte* fakeGetString(GLenum name)
{
    switch (name) {
    case GL_VENDOR: return reinterpret_cast<const GLubyte*>("Test vendor");
    case GL_RENDERER: return reinterpret_cast<const GLubyte*>("Test renderer");
    case GL_VERSION: return reinterpret_cast<const GLubyte*>("OpenGL ES 2.0 test");
    case GL_EXTENSIONS: return reinterpret_cast<const GLubyte*>(s_extensions);
    default: return nullptr;
    }
}
void fakeGetIntegerv(GLenum name, GLint* value)
{
    switch (name) {
    case GL_MAX_TEXTURE_SIZE: *value = 4096; break;
    case GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS: *value = 8; break;
    case 0x8D57: *value = 4; break;
    // Any other limit answers -99, so a query the test does not expect would show up as a wrong
    // stored value.
    default: *value = -99; break;
    }
}
GLenum fakeGetError()
{
    // Gathering never sees a GL error, so only the extension list and the limits vary between
    // cases.
    return GL_NO_ERROR;
}

TEST_F(ConfigurationTest, ExtensionsDecideTheSupportFlags)
{
    g_ccGL.GetString = &fakeGetString;
    g_ccGL.GetIntegerv = &fakeGetIntegerv;
    g_ccGL.GetError = &fakeGetError;

    struct Case {
        const char* extensions;
        bool pvrtc, bgra, discard, vao;
        int etc1, samples;
    };
    // The first case lists every extension the flags look for, and it alone expects a sample count
    // of 4. The second case holds near-miss names that must not count. The last two give an empty
    // and a null list.
    const Case cases[] = {
        {"GL_IMG_texture_compression_pvrtc GL_IMG_texture_format_BGRA8888 GL_EXT_discard_framebuffer "
         "GL_OES_vertex_array_object GL_OES_compressed_ETC1_RGB8_texture GL_APPLE_framebuffer_multisample",
         true, true, true, true, 1, 4},
        // The other vendor's BGRA extension is a different name.
        {"GL_EXT_texture_format_BGRA8888 GL_OES_texture_npot", false, false, false, false, 0, 0},
        {"", false, false, false, false, 0, 0},
        // A driver that answers no extension string at all.
        {nullptr, false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions ? c.extensions : "(null)");
        s_extensions = c.extensions;
        // The purge clears the keys from the previous case, so each case's flags come from its own
        // extension list.
        CCConfiguration::purgeConfiguration();
        CCConfiguration* config = CCConfiguration::sharedConfiguration();
        config->gatherGPUInfo();
        EXPECT_EQ(config->supportsPVRTC(), c.pvrtc);
        EXPECT_EQ(config->getBool("gl.supports_PVRTC", !c.pvrtc), c.pvrtc);
        EXPECT_EQ(config->supportsBGRA8888(), c.bgra);
        EXPECT_EQ(config->getBool("gl.supports_BGRA8888", !c.bgra), c.bgra);
        EXPECT_EQ(config->getBool("gl.supports_discard_framebuffer", !c.discard), c.discard);
        EXPECT_EQ(config->getBool("gl.supports_vertex_array_object", !c.vao), c.vao);
        // NPOT is reported in every case, even with no extensions, so it does not depend on the
        // list.
        EXPECT_TRUE(config->supportsNPOT());
        EXPECT_TRUE(config->getBool("gl.supports_NPOT"));
        EXPECT_EQ(ETC1_supported, c.etc1);
        EXPECT_EQ(config->getNumber("gl.max_samples_allowed", -1), c.samples);

        EXPECT_EQ(config->getMaxTextureSize(), 4096);
        EXPECT_EQ(config->getNumber("gl.max_texture_size", 0), 4096.0);
        // The texture size is stored as a number, so reading it as a string gives the caller's
        // default.
        EXPECT_STREQ(config->getCString("gl.max_texture_size", "default"), "default");
        EXPECT_EQ(config->getNumber("gl.max_texture_units", 0), 8.0);
        EXPECT_STREQ(config->getCString("gl.vendor"), "Test vendor");
        EXPECT_STREQ(config->getCString("gl.renderer"), "Test renderer");
        EXPECT_STREQ(config->getCString("gl.version"), "OpenGL ES 2.0 test");
        config->dumpInfo();
    }
    // A purge keeps what was learnt about ETC1.
    CCConfiguration::purgeConfiguration();
    // The last case set ETC1_supported to 0, and the purge leaves it at 0 rather than resetting it
    // to -1.
    EXPECT_EQ(ETC1_supported, 0);
}

TEST_F(ConfigurationTest, GathersFromARealContext)
{
    // Creates a real GL context so gathering talks to an actual driver; the test stops here if no
    // window can be made.
    ASSERT_NE(CCGLWindow::create("configuration test", 32, 32, false), nullptr);
    CCConfiguration* config = CCConfiguration::sharedConfiguration();
    config->gatherGPUInfo();
    EXPECT_GE(config->getMaxTextureSize(), 64);
    EXPECT_GE(config->getNumber("gl.max_texture_units", 0), 2.0);
    EXPECT_NE(std::strlen(config->getCString("gl.version", "")), 0u);
    EXPECT_NE(ETC1_supported, -1);
    // Gathering must leave no GL error pending for the code that runs after it.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // Destroys the window so its context does not outlive this test.
    CCGLWindow::destroy();
}

} // namespace

} // namespace cc_configuration_test
