#pragma once

// Shared by the texture, texture cache, texture atlas and atlas node tests:
// a GLES2 context (offscreen under the test main), the configuration
// gathered from it, a 2D projection of the window in pixels, the two
// ETC1-alpha programs the application normally registers, and small helpers
// that write image files and read pixels back.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/AddressSanitizerBuild.h"

#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/math/kmMat4.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCGL.h"
#include "engine/platform/CCImage.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/engine/platform/FileTestSupport.h"

namespace texturetest {

const int kWindowSize = 64;

// An RGBA pixel as read back.
struct Pixel {
    int r, g, b, a;
};

// Reads one pixel of the frame buffer (origin bottom-left).
inline Pixel readPixel(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// True when every channel is within `tolerance` (the frame buffer may have
// as little as 5 bits a channel).
inline bool near(const Pixel& p, int r, int g, int b, int tolerance = 10)
{
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

inline ::testing::AssertionResult pixelIs(int x, int y, int r, int g, int b, int tolerance = 10)
{
    const Pixel p = readPixel(x, y);
    if (near(p, r, g, b, tolerance)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << p.r << ", " << p.g << ", "
                                         << p.b << "), expected (" << r << ", " << g << ", " << b << ")";
}

// RGBA pixels of w x h, each pixel from the function.
template <typename F>
std::vector<unsigned char> makePixels(int w, int h, F colourAt)
{
    std::vector<unsigned char> data(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned int c = colourAt(x, y);  // 0xRRGGBBAA
            unsigned char* p = &data[(size_t(y) * w + x) * 4];
            p[0] = static_cast<unsigned char>(c >> 24);
            p[1] = static_cast<unsigned char>(c >> 16);
            p[2] = static_cast<unsigned char>(c >> 8);
            p[3] = static_cast<unsigned char>(c);
        }
    }
    return data;
}

// Writes a PNG of w x h pixels of one colour (0xRRGGBBAA) or of the given
// pixels; returns the path.
inline std::string writePNG(const std::string& path, int w, int h, std::vector<unsigned char> pixels)
{
    engine::CCImage* image = new engine::CCImage();
    const bool made = image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()),
                                               engine::CCImage::kFmtRawData, w, h, 8);
    const bool saved = made && image->saveToFile(path.c_str(), false);
    image->release();
    EXPECT_TRUE(saved) << "could not write " << path;
    return path;
}

inline std::string writePNG(const std::string& path, int w, int h, unsigned int colour)
{
    return writePNG(path, w, h, makePixels(w, h, [colour](int, int) { return colour; }));
}

// A decoded image of w x h pixels of one colour.
inline engine::CCImage* makeImage(int w, int h, unsigned int colour)
{
    std::vector<unsigned char> pixels = makePixels(w, h, [colour](int, int) { return colour; });
    engine::CCImage* image = new engine::CCImage();
    EXPECT_TRUE(image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()),
                                         engine::CCImage::kFmtRawData, w, h, 8));
    return image;
}

// A simple program that shows the texture's colour with the alpha taken
// from the lower half of the image (atlas alpha) or from unit 1 (separate
// alpha), standing in for the application's programs.
inline void registerAlphaPrograms()
{
    static const char* vertex =
        "attribute vec4 a_position;\n"
        "attribute vec2 a_texCoord;\n"
        "attribute vec4 a_color;\n"
        "varying vec2 v_texCoord;\n"
        "void main() { gl_Position = CC_MVPMatrix * a_position; v_texCoord = a_texCoord; }\n";
    static const char* atlasFragment =
        "varying vec2 v_texCoord;\n"
        "uniform sampler2D CC_Texture0;\n"
        "void main() {\n"
        "  vec4 c = texture2D(CC_Texture0, vec2(v_texCoord.x, v_texCoord.y * 0.5));\n"
        "  float a = texture2D(CC_Texture0, vec2(v_texCoord.x, 0.5 + v_texCoord.y * 0.5)).r;\n"
        "  gl_FragColor = vec4(c.rgb, a);\n"
        "}\n";
    static const char* separateFragment =
        "varying vec2 v_texCoord;\n"
        "uniform sampler2D CC_Texture0;\n"
        "uniform sampler2D CC_Texture1;\n"
        "void main() {\n"
        "  gl_FragColor = vec4(texture2D(CC_Texture0, v_texCoord).rgb, texture2D(CC_Texture1, v_texCoord).r);\n"
        "}\n";
    const char* const keys[] = {kCCShader_PositionTexture_AtlasAlpha, kCCShader_PositionTexture_SeparateAlpha};
    const char* const fragments[] = {atlasFragment, separateFragment};
    for (int i = 0; i < 2; ++i) {
        engine::CCGLProgram* program = new engine::CCGLProgram();
        ASSERT_TRUE(program->initWithVertexShaderByteArray(vertex, fragments[i]));
        program->addAttribute(kCCAttributeNamePosition, engine::kCCVertexAttrib_Position);
        program->addAttribute(kCCAttributeNameColor, engine::kCCVertexAttrib_Color);
        program->addAttribute(kCCAttributeNameTexCoord, engine::kCCVertexAttrib_TexCoords);
        ASSERT_TRUE(program->link());
        program->updateUniforms();
        program->setUniformLocationWith1i(program->getUniformLocationForName("CC_Texture1"), 1);
        engine::CCShaderCache::sharedShaderCache()->addProgram(program, keys[i]);
        program->release();
    }
}

// A fresh temporary folder, removed at the end of the test.
using filetest::TempDir;

// Hands the test window to the director as its view, one point a pixel
// (sprites are culled against that view).
inline void directorOnWindow()
{
    engine::CCEGLView* view = engine::CCEGLView::sharedOpenGLView();
    view->setFrameSize(kWindowSize, kWindowSize);
    view->setDesignResolutionSize(kWindowSize, kWindowSize, engine::kResolutionShowAll);
    engine::CCDirector::sharedDirector()->setOpenGLView(view);
}

// A GLES2 context of kWindowSize pixels square with the engine set up to
// draw into it, torn down with every cache the tests fill.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = engine::CCGLWindow::create("texture test", kWindowSize, kWindowSize, false);
        ASSERT_NE(window, nullptr) << "no GLES2 context";
        engine::ccGLInvalidateStateCache();
        engine::CCConfiguration::sharedConfiguration()->gatherGPUInfo();
        registerAlphaPrograms();
        warmUpDriver();
        startFrame();
        texCountBefore = engine::CCTexture2D::getTexCount();
        texSizeBefore = engine::CCTexture2D::getTexSize();
    }

    void TearDown() override
    {
        engine::CCPoolManager::sharedPoolManager()->pop();
        engine::CCTextureCache::purgeSharedTextureCache();
        engine::CCShaderCache::purgeSharedShaderCache();
        engine::CCConfiguration::purgeConfiguration();
        engine::CCFileUtils::purgeFileUtils();
        engine::ccGLInvalidateStateCache();
        engine::CCGLWindow::destroy();
    }

    // Clears the frame to black and sets a projection of the window in
    // pixels, origin bottom-left.
    void startFrame()
    {
        glViewport(0, 0, window->getWidth(), window->getHeight());
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadIdentity();
        kmMat4 ortho;
        kmMat4OrthographicProjection(&ortho, 0, static_cast<float>(window->getWidth()), 0,
                                     static_cast<float>(window->getHeight()), -1024, 1024);
        kmGLMultMatrix(&ortho);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadIdentity();
    }

    // Mesa's software renderer keeps two small blocks from the first draw
    // with a program to the end of the process; they are the driver's, so
    // that first draw happens here, out of the leak report.
    void warmUpDriver()
    {
#if TEST_UNDER_ASAN
        __lsan::ScopedDisabler driverAllocations;
#endif
        const GLfloat vertices[] = {0, 0, 1, 0, 0, 1};
        engine::CCGLProgram* program =
            engine::CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
        program->use();
        program->setUniformsForBuiltins();
        engine::ccGLEnableVertexAttribs(engine::kCCVertexAttribFlag_Position);
        glVertexAttribPointer(engine::kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glFinish();
    }

    // Drains the autorelease pool, as the end of a frame does.
    void endFrame() { engine::CCPoolManager::sharedPoolManager()->pop(); }

    engine::CCGLWindow* window = nullptr;
    int texCountBefore = 0;
    unsigned int texSizeBefore = 0;
};

} // namespace texturetest
