// Cost of the GL state cache and the uniform cache on their hot paths: every
// draw asks for its program, blend function, texture and attributes, and sets
// the built-in matrices. GL itself is replaced by empty functions, so what is
// measured is the engine's own bookkeeping.
#include <string>

#include <benchmark/benchmark.h>

#include "engine/math/kmGLMatrix.h"
#include "engine/platform/CCGL.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/ccGLStateCache.h"

using namespace engine;

namespace {

int s_glCalls = 0;

void installEmptyGL()
{
    g_ccGL.UseProgram = [](GLuint) { ++s_glCalls; };
    g_ccGL.Enable = [](GLenum) { ++s_glCalls; };
    g_ccGL.Disable = [](GLenum) { ++s_glCalls; };
    g_ccGL.BlendFunc = [](GLenum, GLenum) { ++s_glCalls; };
    g_ccGL.ActiveTexture = [](GLenum) { ++s_glCalls; };
    g_ccGL.BindTexture = [](GLenum, GLuint) { ++s_glCalls; };
    g_ccGL.EnableVertexAttribArray = [](GLuint) { ++s_glCalls; };
    g_ccGL.DisableVertexAttribArray = [](GLuint) { ++s_glCalls; };
    g_ccGL.UniformMatrix4fv = [](GLint, GLsizei, GLboolean, const GLfloat*) { ++s_glCalls; };
    g_ccGL.Uniform4f = [](GLint, GLfloat, GLfloat, GLfloat, GLfloat) { ++s_glCalls; };
    // The three matrices have locations; the program declares no other
    // built-in.
    g_ccGL.GetUniformLocation = [](GLuint, const GLchar* name) -> GLint {
        const std::string uniform = name;
        return uniform == "CC_PMatrix" ? 0 : uniform == "CC_MVMatrix" ? 1 : uniform == "CC_MVPMatrix" ? 2 : -1;
    };
}

// What a run of sprites sharing one texture and program asks of the cache.
void BM_RepeatedDrawState(benchmark::State& state)
{
    installEmptyGL();
    ccGLInvalidateStateCache();
    s_glCalls = 0;
    for (auto _ : state) {
        ccGLUseProgram(4);
        ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        ccGLBindTexture2D(9);
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    }
    state.counters["gl_calls"] = s_glCalls;
    g_ccGL = ccGLDefaultFunctions();
}
BENCHMARK(BM_RepeatedDrawState);

// Alternating between two textures on two units: every bind reaches GL.
void BM_ChangingTextures(benchmark::State& state)
{
    installEmptyGL();
    ccGLInvalidateStateCache();
    GLuint name = 1;
    for (auto _ : state) {
        ccGLBindTexture2DN(0, name);
        ccGLBindTexture2DN(1, name + 1);
        name ^= 3;
    }
    g_ccGL = ccGLDefaultFunctions();
}
BENCHMARK(BM_ChangingTextures);

// The built-in matrices of a draw whose matrices did not change: three
// 64-byte comparisons, no upload.
void BM_BuiltinUniformsUnchanged(benchmark::State& state)
{
    installEmptyGL();
    CCGLProgram program;
    program.updateUniforms();
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    program.setUniformsForBuiltins();
    s_glCalls = 0;
    for (auto _ : state) {
        program.setUniformsForBuiltins();
    }
    state.counters["gl_calls"] = s_glCalls;
    g_ccGL = ccGLDefaultFunctions();
}
BENCHMARK(BM_BuiltinUniformsUnchanged);

} // namespace

BENCHMARK_MAIN();
