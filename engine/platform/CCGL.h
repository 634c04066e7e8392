#pragma once

// The engine's door to OpenGL ES 2.0. Engine code calls GL through the table
// g_ccGL (written CC_GL(Name)(args...) for glName(args...)), so a test can
// count or fake any call by replacing an entry, and a release build pays one
// indirect call. The core entries point at the GL library's functions; the
// extension entries are null until the platform layer loads them for the
// current context (the state cache checks before it calls them).

#include <cstddef>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

// Core GL ES 2.0 entry points, one X(Name) per function glName.
#define CC_GL_CORE_FUNCTIONS(X) \
    X(ActiveTexture) \
    X(AttachShader) \
    X(BindAttribLocation) \
    X(BindBuffer) \
    X(BindFramebuffer) \
    X(BindRenderbuffer) \
    X(BindTexture) \
    X(BlendColor) \
    X(BlendEquation) \
    X(BlendEquationSeparate) \
    X(BlendFunc) \
    X(BlendFuncSeparate) \
    X(BufferData) \
    X(BufferSubData) \
    X(CheckFramebufferStatus) \
    X(Clear) \
    X(ClearColor) \
    X(ClearDepthf) \
    X(ClearStencil) \
    X(ColorMask) \
    X(CompileShader) \
    X(CompressedTexImage2D) \
    X(CompressedTexSubImage2D) \
    X(CopyTexImage2D) \
    X(CopyTexSubImage2D) \
    X(CreateProgram) \
    X(CreateShader) \
    X(CullFace) \
    X(DeleteBuffers) \
    X(DeleteFramebuffers) \
    X(DeleteProgram) \
    X(DeleteRenderbuffers) \
    X(DeleteShader) \
    X(DeleteTextures) \
    X(DepthFunc) \
    X(DepthMask) \
    X(DepthRangef) \
    X(DetachShader) \
    X(Disable) \
    X(DisableVertexAttribArray) \
    X(DrawArrays) \
    X(DrawElements) \
    X(Enable) \
    X(EnableVertexAttribArray) \
    X(Finish) \
    X(Flush) \
    X(FramebufferRenderbuffer) \
    X(FramebufferTexture2D) \
    X(FrontFace) \
    X(GenBuffers) \
    X(GenerateMipmap) \
    X(GenFramebuffers) \
    X(GenRenderbuffers) \
    X(GenTextures) \
    X(GetActiveAttrib) \
    X(GetActiveUniform) \
    X(GetAttachedShaders) \
    X(GetAttribLocation) \
    X(GetBooleanv) \
    X(GetBufferParameteriv) \
    X(GetError) \
    X(GetFloatv) \
    X(GetFramebufferAttachmentParameteriv) \
    X(GetIntegerv) \
    X(GetProgramiv) \
    X(GetProgramInfoLog) \
    X(GetRenderbufferParameteriv) \
    X(GetShaderiv) \
    X(GetShaderInfoLog) \
    X(GetShaderPrecisionFormat) \
    X(GetShaderSource) \
    X(GetString) \
    X(GetTexParameterfv) \
    X(GetTexParameteriv) \
    X(GetUniformfv) \
    X(GetUniformiv) \
    X(GetUniformLocation) \
    X(GetVertexAttribfv) \
    X(GetVertexAttribiv) \
    X(GetVertexAttribPointerv) \
    X(Hint) \
    X(IsBuffer) \
    X(IsEnabled) \
    X(IsFramebuffer) \
    X(IsProgram) \
    X(IsRenderbuffer) \
    X(IsShader) \
    X(IsTexture) \
    X(LineWidth) \
    X(LinkProgram) \
    X(PixelStorei) \
    X(PolygonOffset) \
    X(ReadPixels) \
    X(ReleaseShaderCompiler) \
    X(RenderbufferStorage) \
    X(SampleCoverage) \
    X(Scissor) \
    X(ShaderBinary) \
    X(ShaderSource) \
    X(StencilFunc) \
    X(StencilFuncSeparate) \
    X(StencilMask) \
    X(StencilMaskSeparate) \
    X(StencilOp) \
    X(StencilOpSeparate) \
    X(TexImage2D) \
    X(TexParameterf) \
    X(TexParameterfv) \
    X(TexParameteri) \
    X(TexParameteriv) \
    X(TexSubImage2D) \
    X(Uniform1f) \
    X(Uniform1fv) \
    X(Uniform1i) \
    X(Uniform1iv) \
    X(Uniform2f) \
    X(Uniform2fv) \
    X(Uniform2i) \
    X(Uniform2iv) \
    X(Uniform3f) \
    X(Uniform3fv) \
    X(Uniform3i) \
    X(Uniform3iv) \
    X(Uniform4f) \
    X(Uniform4fv) \
    X(Uniform4i) \
    X(Uniform4iv) \
    X(UniformMatrix2fv) \
    X(UniformMatrix3fv) \
    X(UniformMatrix4fv) \
    X(UseProgram) \
    X(ValidateProgram) \
    X(VertexAttrib1f) \
    X(VertexAttrib1fv) \
    X(VertexAttrib2f) \
    X(VertexAttrib2fv) \
    X(VertexAttrib3f) \
    X(VertexAttrib3fv) \
    X(VertexAttrib4f) \
    X(VertexAttrib4fv) \
    X(VertexAttribPointer) \
    X(Viewport)

// Extension entry points: X(Name, pointer type). Null until loaded.
#define CC_GL_EXTENSION_FUNCTIONS(X) \
    X(BindVertexArrayOES, PFNGLBINDVERTEXARRAYOESPROC) \
    X(GenVertexArraysOES, PFNGLGENVERTEXARRAYSOESPROC) \
    X(DeleteVertexArraysOES, PFNGLDELETEVERTEXARRAYSOESPROC) \
    X(MapBufferOES, PFNGLMAPBUFFEROESPROC) \
    X(UnmapBufferOES, PFNGLUNMAPBUFFEROESPROC) \
    X(DiscardFramebufferEXT, PFNGLDISCARDFRAMEBUFFEREXTPROC)

namespace engine {

struct CCGLFunctions {
#define CC_GL_DECLARE_CORE_(name) decltype(&::gl##name) name;
#define CC_GL_DECLARE_EXT_(name, type) type name;
    CC_GL_CORE_FUNCTIONS(CC_GL_DECLARE_CORE_)
    CC_GL_EXTENSION_FUNCTIONS(CC_GL_DECLARE_EXT_)
#undef CC_GL_DECLARE_CORE_
#undef CC_GL_DECLARE_EXT_
};

// The table every engine GL call goes through.
extern CCGLFunctions g_ccGL;

// The table as it is at start: the GL library's functions, no extensions.
// A test that wrapped entries puts the table back with
// g_ccGL = ccGLDefaultFunctions() (then reloads the extensions if it needs
// them).
CCGLFunctions ccGLDefaultFunctions();

// Looks up the extension entries with the platform's loader (a function that
// answers the address of a GL function by name, or null).
void ccGLLoadExtensions(void* (*getProcAddress)(const char* name));

// Set while drawn quads wait to be sent in one call (CCSpriteDrawBatch):
// the GL state cache and the programs' uniform caches call it before they
// change what they remember, so that the waiting quads are drawn under the
// state they were given with and the caches stay true to GL. Null
// otherwise.
extern void (*g_ccGLDrawWaiting)();
inline void ccGLDrawWaiting()
{
    if (g_ccGLDrawWaiting) {
        g_ccGLDrawWaiting();
    }
}

// Logs "OpenGL error 0x%04X in %s %d" for every pending GL error.
void ccGLCheckError(const char* file, int line);

// A byte offset into the bound buffer, in the pointer form the vertex
// attribute and draw calls take it.
inline const GLvoid* bufferOffset(size_t bytes)
{
    return reinterpret_cast<const GLvoid*>(bytes);
}

} // namespace engine

#define CC_GL(name) (engine::g_ccGL.name)
#define CHECK_GL_ERROR_DEBUG() engine::ccGLCheckError(__FILE__, __LINE__)
