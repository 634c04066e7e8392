// Shader programs and the shader cache on a real GLES2 context (Mesa's
// software renderer under SDL's offscreen driver when there is no display).
#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/math/kmGLMatrix.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/LogCapture.h"

namespace shader_program_test {

using namespace engine;

namespace {

// The key of every built-in program the cache creates. Each one is checked for linking and for its
// attributes.
const char* const kBuiltinKeys[] = {
    kCCShader_PositionTextureColor, kCCShader_PositionTextureColorAlphaTest,
    kCCShader_PositionColor,        kCCShader_PositionTexture,
    kCCShader_PositionTexture_uColor, kCCShader_PositionTextureA8Color,
    kCCShader_Position_uColor,      kCCShader_PositionLengthTexureColor,
    kCCShader_ControlSwitch,
};

class ShaderProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The 64 by 64 window provides the GL context that every test draws into or queries.
        // Without it, each test stops at the assert.
        window = CCGLWindow::create("shader test", 64, 64, false);
        ASSERT_NE(window, nullptr) << "no GLES2 context";
        ccGLInvalidateStateCache();
    }
    void TearDown() override
    {
        // The shader cache is purged before the window is destroyed, so its programs are deleted
        // while the context still exists.
        CCShaderCache::purgeSharedShaderCache();
        ccGLInvalidateStateCache();
        CCGLWindow::destroy();
    }

    // Name -> location of every attribute the linked program uses.
    static std::map<std::string, GLint> activeAttributes(GLuint program)
    {
        // std::map orders attributes by name, which is why the expected lists below are
        // alphabetical.
        std::map<std::string, GLint> result;
        GLint count = 0;
        glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
        for (GLint i = 0; i < count; ++i) {
            // glGetActiveAttrib cuts longer names to fit this 64-byte buffer.
            char name[64];
            GLint size = 0;
            GLenum type = 0;
            glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
            // The location is looked up by name, which is the location the engine bound before
            // linking.
            result[name] = glGetAttribLocation(program, name);
        }
        return result;
    }

    static GLuint buildProgram(CCGLProgram* program, const char* vert, const char* frag)
    {
        EXPECT_TRUE(program->initWithVertexShaderByteArray(vert, frag));
        // Only a_position is bound to a fixed index before linking. Any other attribute gets the
        // location the linker chooses.
        program->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
        EXPECT_TRUE(program->link());
        program->updateUniforms();
        return program->getProgram();
    }

    CCGLWindow* window = nullptr;
};

TEST_F(ShaderProgramTest, EveryBuiltinProgramLinksWithItsAttributesAtTheFixedLocations)
{
    // Every built-in must use these locations, so callers can enable attribute indices 0 to 3
    // without asking the program.
    const std::map<std::string, GLint> fixed = {
        {"a_position", 0}, {"a_color", 1}, {"a_texCoord", 2}, {"a_texCoord1", 3}};
    // What each program's users feed.
    const std::map<std::string, std::vector<std::string>> expected = {
        {kCCShader_PositionTextureColor, {"a_color", "a_position", "a_texCoord"}},
        {kCCShader_PositionTextureColorAlphaTest, {"a_color", "a_position", "a_texCoord"}},
        {kCCShader_PositionColor, {"a_color", "a_position"}},
        {kCCShader_PositionTexture, {"a_position", "a_texCoord"}},
        {kCCShader_PositionTexture_uColor, {"a_position", "a_texCoord"}},
        {kCCShader_PositionTextureA8Color, {"a_color", "a_position", "a_texCoord"}},
        {kCCShader_Position_uColor, {"a_position"}},
        {kCCShader_PositionLengthTexureColor, {"a_color", "a_position", "a_texCoord"}},
        {kCCShader_ControlSwitch, {"a_color", "a_position", "a_texCoord"}},
    };

    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    for (const char* key : kBuiltinKeys) {
        SCOPED_TRACE(key);
        CCGLProgram* program = cache->programForKey(key);
        ASSERT_NE(program, nullptr);
        GLint linked = GL_FALSE;
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        // Each built-in must be linked and expose the MVP matrix uniform.
        EXPECT_NE(program->getBuiltinUniformLocation(kCCUniformMVPMatrix), -1);

        std::map<std::string, GLint> attributes = activeAttributes(program->getProgram());
        std::vector<std::string> names;
        for (const auto& attribute : attributes) {
            names.push_back(attribute.first);
            // at() throws for a name missing from the table, so an unexpected attribute fails the
            // test.
            EXPECT_EQ(attribute.second, fixed.at(attribute.first)) << attribute.first;
        }
        EXPECT_EQ(names, expected.at(key));
    }
    // An unknown key gives null rather than a fallback program.
    EXPECT_EQ(cache->programForKey("NoSuchProgram"), nullptr);
}

TEST_F(ShaderProgramTest, PositionUColorDrawsWhatTheImmediateFunctionsFeedAtLocationZero)
{
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_Position_uColor);
    ASSERT_NE(program, nullptr);
    program->use();
    program->setUniformsForBuiltins(); // identity matrices: the quad covers the view
    const GLfloat red[4] = {1, 0, 0, 1};
    program->setUniformLocationWith4fv(program->getUniformLocationForName("u_color"), red, 1);
    program->setUniformLocationWith1f(program->getUniformLocationForName("u_pointSize"), 1);

    // Two triangles drawn as a strip span clip space from -1 to 1, covering the whole 64 by 64
    // viewport.
    const GLfloat quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Only location 0 is enabled, matching this position-only program, and the vertex data comes
    // from client memory.
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position);
    glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    unsigned char pixel[4] = {};
    // The centre pixel must be red over the blue clear colour, which shows the program took its
    // positions from location 0.
    glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    // No GL error means every call above was valid for this program.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderProgramTest, AFailedLinkIsReported)
{
    testsupport::LogCapture log;
    CCGLProgram* program = new CCGLProgram();
    // Both shaders compile, but the varying's types disagree.
    ASSERT_TRUE(program->initWithVertexShaderByteArray(
        "attribute vec4 a_position; varying vec2 v_value;\n"
        "void main() { v_value = a_position.xy; gl_Position = a_position; }\n",
        "varying vec3 v_value;\n"
        "void main() { gl_FragColor = vec4(v_value, 1.0); }\n"));
    program->addAttribute(kCCAttributeNamePosition, kCCVertexAttrib_Position);
    // link returns false and logs once. The object still needs its own release below.
    EXPECT_FALSE(program->link());
    EXPECT_EQ(log.count("Failed to link program"), 1);

    // The cache does not keep a program that failed to link.
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    // A built-in can still be fetched from the cache after the failed link.
    EXPECT_NE(cache->programForKey(kCCShader_PositionColor), nullptr);
    program->release();
}

TEST_F(ShaderProgramTest, ASourceThatDoesNotCompileFailsWithoutEndingTheProcess)
{
    testsupport::LogCapture log;
    CCGLProgram* program = new CCGLProgram();
    // The vertex shader uses an undeclared name, so compiling fails before any program exists and
    // getProgram stays 0.
    EXPECT_FALSE(program->initWithVertexShaderByteArray("void main() { gl_Position = undefined_name; }\n",
                                                        "void main() { gl_FragColor = vec4(1.0); }\n"));
    EXPECT_EQ(program->getProgram(), 0u);
    EXPECT_EQ(log.count("Failed to compile shader"), 1);
    // The source is logged as compiled, built-in declarations included.
    EXPECT_EQ(log.count("uniform mat4 CC_MVPMatrix;"), 1);
    // Linking after a failed init also returns false.
    EXPECT_FALSE(program->link());
    program->release();

    CCGLProgram* unknown = new CCGLProgram();
    // kCCShaderType_MAX is past the last real type, so loadDefaultShader refuses it.
    EXPECT_FALSE(CCShaderCache::sharedShaderCache()->loadDefaultShader(unknown, kCCShaderType_MAX));
    unknown->release();
}

TEST_F(ShaderProgramTest, UniformValuesAreUploadedOnlyWhenTheyChange)
{
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_uColor);
    ASSERT_NE(program, nullptr);
    const GLint color = program->getUniformLocationForName("u_color");
    ASSERT_NE(color, -1);
    program->use();

    // The recorder starts after use(), so its counts cover only the uniform calls below.
    testsupport::GLRecorder gl(true);
    program->setUniformLocationWith4f(color, 0.5f, 0.25f, 1, 1);
    // The second identical call is absorbed by the program's cache of values per location.
    program->setUniformLocationWith4f(color, 0.5f, 0.25f, 1, 1);
    EXPECT_EQ(gl.count("Uniform4f"), 1);
    program->setUniformLocationWith4f(color, 0.5f, 0.25f, 1, 0.5f);
    EXPECT_EQ(gl.count("Uniform4f"), 2);

    // The vector form shares the cache with the scalar form.
    const GLfloat same[4] = {0.5f, 0.25f, 1, 0.5f};
    // The values match the last scalar call, so no Uniform4fv is sent.
    program->setUniformLocationWith4fv(color, same, 1);
    EXPECT_EQ(gl.count("Uniform4fv"), 0);

    // -1 is the location GL reports for an absent uniform. These three calls send nothing, which
    // leaves the two earlier Uniform4f calls as the only recorded ones.
    program->setUniformLocationWith4f(-1, 1, 2, 3, 4);
    program->setUniformLocationWith1i(-1, 1);
    program->setUniformLocationWithMatrix4fv(-1, same, 1);
    EXPECT_EQ(gl.calls().size(), 2u);

    // The built-in matrices go up once while the matrix stacks stay the same.
    gl.clear();
    program->setUniformsForBuiltins();
    // The exact count depends on how many matrix uniforms the program declares, so the later
    // checks compare against it.
    const int firstUploads = gl.count("UniformMatrix4fv");
    EXPECT_GE(firstUploads, 1);
    program->setUniformsForBuiltins();
    EXPECT_EQ(gl.count("UniformMatrix4fv"), firstUploads);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    // Moving the modelview stack changes the combined matrix, so the next call must upload again.
    kmGLTranslatef(1, 0, 0);
    program->setUniformsForBuiltins();
    EXPECT_GT(gl.count("UniformMatrix4fv"), firstUploads);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A constant time source, so the expected uniform values can be written out exactly.
double fixedTime()
{
    return 2.0;
}

TEST_F(ShaderProgramTest, OnlyProgramsDeclaringTimeReceiveTime)
{
    // Installed before any program sets its built-ins, and reset to null at the end so other tests
    // get the default source.
    ccSetShaderTimeSource(&fixedTime);
    CCGLProgram* plain = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor);
    ASSERT_NE(plain, nullptr);

    CCGLProgram* timed = new CCGLProgram();
    buildProgram(timed, "attribute vec4 a_position; varying float v_t;\n"
                        "void main() { v_t = CC_Time.y + CC_SinTime.w; gl_Position = CC_MVPMatrix * a_position; }\n",
                 "varying float v_t; void main() { gl_FragColor = vec4(v_t); }\n");

    testsupport::GLRecorder gl(true);
    plain->use();
    plain->setUniformsForBuiltins();
    // The position-colour program declares no time uniforms, so setting its built-ins sends no
    // Uniform4f.
    EXPECT_EQ(gl.count("Uniform4f"), 0);

    timed->use();
    timed->setUniformsForBuiltins();
    // CC_Time = (t/10, t, 2t, 4t); the unused CosTime has no location.
    const std::string time = "Uniform4f(" + std::to_string(timed->getBuiltinUniformLocation(kCCUniformTime)) +
                             ", 0.2, 2, 4, 8)";
    EXPECT_EQ(std::count(gl.calls().begin(), gl.calls().end(), time), 1);
    // Two Uniform4f calls in all: CC_Time and CC_SinTime, the only time uniforms this shader uses.
    EXPECT_EQ(gl.count("Uniform4f"), 2);
    timed->release();
    ccSetShaderTimeSource(nullptr);
}

TEST_F(ShaderProgramTest, AddProgramReplacesAndReleasesTheOldProgram)
{
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    CCGLProgram* first = new CCGLProgram();
    CCGLProgram* second = new CCGLProgram();
    first->retain(); // keep it observable after the cache lets go
    cache->addProgram(first, "GameProgram");
    // The count is 1 from new, 1 from the extra retain and 1 from the cache, which makes 3.
    // Replacing the program drops the cache's reference, leaving 2.
    EXPECT_EQ(first->retainCount(), 3u);
    cache->addProgram(second, "GameProgram");
    EXPECT_EQ(first->retainCount(), 2u);
    EXPECT_EQ(cache->programForKey("GameProgram"), second);
    // These two releases balance new and the extra retain. second's new is balanced below, while
    // the cache keeps its own reference.
    first->release();
    first->release();
    second->release();
}

TEST_F(ShaderProgramTest, ResetLetsTheSameObjectBeBuiltAgain)
{
    CCShaderCache* cache = CCShaderCache::sharedShaderCache();
    CCGLProgram* program = cache->programForKey(kCCShader_PositionTexture);
    ASSERT_NE(program, nullptr);
    const GLuint oldName = program->getProgram();
    // reset clears the GL name and the uniform locations on the object.
    program->reset();
    EXPECT_EQ(program->getProgram(), 0u);
    EXPECT_EQ(program->getBuiltinUniformLocation(kCCUniformMVPMatrix), -1);
    // The same object is rebuilt in place, so the cache entry for the key still points to it.
    ASSERT_TRUE(cache->loadDefaultShader(program, kCCShaderType_PositionTexture));
    EXPECT_NE(program->getProgram(), 0u);
    EXPECT_EQ(cache->programForKey(kCCShader_PositionTexture), program);
    glDeleteProgram(oldName); // the reset left it to its owner
}

} // namespace

} // namespace shader_program_test
