/*
 * Replaces entries of the engine's global GL table with lambdas that format their arguments into a
 * call string and, when forwarding, pass the call to the saved original. The lambdas capture
 * nothing and reach the recorder through the static s_active, which the constructor sets and the
 * destructor clears. The destructor also copies the saved table back. Extension entries are
 * replaced only when present, and GenTextures invents names when not forwarding, so that code run
 * without a context still gets results.
 */
#include "tests/support/GLRecorder.h"

#include <cstdint>
#include <cstdio>

namespace testsupport {

// Null whenever no recorder lives; the wrappers dereference it without checking, and they are
// installed only while it is set.
GLRecorder* GLRecorder::s_active = nullptr;

namespace {

// At least four upper-case hex digits after 0x, e.g. 3553 gives 0x0DE1; 16 bytes hold any 32-bit
// value with its prefix.
std::string hex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%04X", value);
    return text;
}

// Widening to long long lets every GL integer type, signed or unsigned, print in decimal.
std::string num(long long value)
{
    return std::to_string(value);
}

// %g gives six significant digits in the shorter of fixed or exponent form, e.g. 0.5 stays 0.5 and
// 1e7 becomes 1e+07.
std::string flt(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

void rec(const std::string& call)
{
    GLRecorder::active()->record(call);
}

const engine::CCGLFunctions& real()
{
    return GLRecorder::active()->original();
}

bool fwd()
{
    return GLRecorder::active()->forwarding();
}

} // namespace

// The table is copied into m_saved before any entry is replaced, so original() holds the functions
// as they were.
GLRecorder::GLRecorder(bool forward) : m_saved(engine::g_ccGL), m_forward(forward)
{
    s_active = this;
    engine::CCGLFunctions& gl = engine::g_ccGL;

    // Each wrapper records before forwarding, so a call shows in calls() whether or not it reaches
    // GL.
    gl.UseProgram = [](GLuint p) {
        rec("UseProgram(" + num(p) + ")");
        if (fwd()) real().UseProgram(p);
    };
    gl.DeleteProgram = [](GLuint p) {
        rec("DeleteProgram(" + num(p) + ")");
        if (fwd()) real().DeleteProgram(p);
    };
    gl.Enable = [](GLenum cap) {
        rec("Enable(" + hex(cap) + ")");
        if (fwd()) real().Enable(cap);
    };
    gl.Disable = [](GLenum cap) {
        rec("Disable(" + hex(cap) + ")");
        if (fwd()) real().Disable(cap);
    };
    gl.BlendFunc = [](GLenum s, GLenum d) {
        rec("BlendFunc(" + hex(s) + ", " + hex(d) + ")");
        if (fwd()) real().BlendFunc(s, d);
    };
    gl.ActiveTexture = [](GLenum unit) {
        rec("ActiveTexture(" + hex(unit) + ")");
        if (fwd()) real().ActiveTexture(unit);
    };
    gl.BindTexture = [](GLenum target, GLuint name) {
        rec("BindTexture(" + hex(target) + ", " + num(name) + ")");
        if (fwd()) real().BindTexture(target, name);
    };
    gl.DeleteTextures = [](GLsizei n, const GLuint* names) {
        // Only the count and the first name are written, e.g. deleting {4, 9} gives
        // DeleteTextures(2, 4); with n of 0 the array is not read and 0 is written.
        rec("DeleteTextures(" + num(n) + ", " + num(n > 0 ? names[0] : 0) + ")");
        if (fwd()) real().DeleteTextures(n, names);
    };
    gl.EnableVertexAttribArray = [](GLuint index) {
        rec("EnableVertexAttribArray(" + num(index) + ")");
        if (fwd()) real().EnableVertexAttribArray(index);
    };
    gl.DisableVertexAttribArray = [](GLuint index) {
        rec("DisableVertexAttribArray(" + num(index) + ")");
        if (fwd()) real().DisableVertexAttribArray(index);
    };
    gl.BindVertexArrayOES = [](GLuint vao) {
        rec("BindVertexArrayOES(" + num(vao) + ")");
        // This wrapper is installed whether or not the platform loaded the entry, so it forwards
        // only when the saved table has one.
        if (fwd() && real().BindVertexArrayOES) real().BindVertexArrayOES(vao);
    };
    gl.Uniform1i = [](GLint location, GLint v) {
        rec("Uniform1i(" + num(location) + ", " + num(v) + ")");
        if (fwd()) real().Uniform1i(location, v);
    };
    gl.Uniform1f = [](GLint location, GLfloat v) {
        rec("Uniform1f(" + num(location) + ", " + flt(v) + ")");
        if (fwd()) real().Uniform1f(location, v);
    };
    gl.Uniform4f = [](GLint location, GLfloat a, GLfloat b, GLfloat c, GLfloat d) {
        rec("Uniform4f(" + num(location) + ", " + flt(a) + ", " + flt(b) + ", " + flt(c) + ", " + flt(d) + ")");
        if (fwd()) real().Uniform4f(location, a, b, c, d);
    };
    gl.Uniform4fv = [](GLint location, GLsizei count, const GLfloat* v) {
        // Only location and count are written, not the values.
        rec("Uniform4fv(" + num(location) + ", " + num(count) + ")");
        if (fwd()) real().Uniform4fv(location, count, v);
    };
    gl.UniformMatrix4fv = [](GLint location, GLsizei count, GLboolean transpose, const GLfloat* v) {
        rec("UniformMatrix4fv(" + num(location) + ", " + num(count) + ")");
        if (fwd()) real().UniformMatrix4fv(location, count, transpose, v);
    };
    gl.Viewport = [](GLint x, GLint y, GLsizei w, GLsizei h) {
        rec("Viewport(" + num(x) + ", " + num(y) + ", " + num(w) + ", " + num(h) + ")");
        if (fwd()) real().Viewport(x, y, w, h);
    };
    gl.Scissor = [](GLint x, GLint y, GLsizei w, GLsizei h) {
        rec("Scissor(" + num(x) + ", " + num(y) + ", " + num(w) + ", " + num(h) + ")");
        if (fwd()) real().Scissor(x, y, w, h);
    };
    gl.DrawArrays = [](GLenum mode, GLint first, GLsizei count) {
        rec("DrawArrays(" + hex(mode) + ", " + num(first) + ", " + num(count) + ")");
        if (fwd()) real().DrawArrays(mode, first, count);
    };
    gl.DrawElements = [](GLenum mode, GLsizei count, GLenum type, const void* indices) {
        rec("DrawElements(" + hex(mode) + ", " + num(count) + ", " + hex(type) + ")");
        if (fwd()) real().DrawElements(mode, count, type, indices);
    };
    // The pointer is written as a number: an offset into the bound buffer, or
    // an address in client memory.
    gl.VertexAttribPointer = [](GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                const void* pointer) {
        rec("VertexAttribPointer(" + num(index) + ", " + num(size) + ", " + hex(type) + ", " + num(normalized) +
            ", " + num(stride) + ", " + num(reinterpret_cast<long long>(pointer)) + ")");
        if (fwd()) real().VertexAttribPointer(index, size, type, normalized, stride, pointer);
    };
    gl.BindBuffer = [](GLenum target, GLuint name) {
        rec("BindBuffer(" + hex(target) + ", " + num(name) + ")");
        if (fwd()) real().BindBuffer(target, name);
    };
    gl.BufferData = [](GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
        rec("BufferData(" + hex(target) + ", " + num(size) + ", " + hex(usage) + ")");
        if (fwd()) real().BufferData(target, size, data, usage);
    };
    gl.BindFramebuffer = [](GLenum target, GLuint name) {
        rec("BindFramebuffer(" + hex(target) + ", " + num(name) + ")");
        if (fwd()) real().BindFramebuffer(target, name);
    };
    gl.FramebufferTexture2D = [](GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) {
        rec("FramebufferTexture2D(" + hex(target) + ", " + hex(attachment) + ", " + hex(textarget) + ", " +
            num(texture) + ", " + num(level) + ")");
        if (fwd()) real().FramebufferTexture2D(target, attachment, textarget, texture, level);
    };
    gl.ClearColor = [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
        rec("ClearColor(" + flt(r) + ", " + flt(g) + ", " + flt(b) + ", " + flt(a) + ")");
        if (fwd()) real().ClearColor(r, g, b, a);
    };
    gl.BufferSubData = [](GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
        rec("BufferSubData(" + hex(target) + ", " + num(offset) + ", " + num(size) + ")");
        if (fwd()) real().BufferSubData(target, offset, size, data);
    };
    // Extension entries are wrapped only when the platform loaded them, so
    // that code testing for them sees the same answer.
    if (gl.MapBufferOES) {
        gl.MapBufferOES = [](GLenum target, GLenum access) -> void* {
            rec("MapBufferOES(" + hex(target) + ", " + hex(access) + ")");
            // Without forwarding there is no buffer to map, so null comes back; the unmap wrapper
            // likewise returns GL_FALSE.
            return fwd() ? real().MapBufferOES(target, access) : nullptr;
        };
    }
    if (gl.UnmapBufferOES) {
        gl.UnmapBufferOES = [](GLenum target) -> GLboolean {
            rec("UnmapBufferOES(" + hex(target) + ")");
            return fwd() ? real().UnmapBufferOES(target) : GLboolean(GL_FALSE);
        };
    }
    gl.GenTextures = [](GLsizei n, GLuint* names) {
        rec("GenTextures(" + num(n) + ")");
        if (fwd()) {
            real().GenTextures(n, names);
        } else {
            // Made-up names, so that code without a context can go on.
            static GLuint next = 1000;
            for (GLsizei i = 0; i < n; ++i) names[i] = next++;
        }
    };
    gl.TexImage2D = [](GLenum target, GLint level, GLint internalFormat, GLsizei w, GLsizei h, GLint border,
                       GLenum format, GLenum type, const void* pixels) {
        // The target is left out of the text, and the GLint internal format is cast to unsigned
        // for hex.
        rec("TexImage2D(" + num(level) + ", " + hex(static_cast<unsigned>(internalFormat)) + ", " + num(w) + ", " +
            num(h) + ", " + hex(format) + ", " + hex(type) + ")");
        if (fwd()) real().TexImage2D(target, level, internalFormat, w, h, border, format, type, pixels);
    };
    gl.CompressedTexImage2D = [](GLenum target, GLint level, GLenum internalFormat, GLsizei w, GLsizei h,
                                 GLint border, GLsizei size, const void* data) {
        rec("CompressedTexImage2D(" + num(level) + ", " + hex(internalFormat) + ", " + num(w) + ", " + num(h) +
            ", " + num(size) + ")");
        if (fwd()) real().CompressedTexImage2D(target, level, internalFormat, w, h, border, size, data);
    };
    gl.PixelStorei = [](GLenum name, GLint value) {
        rec("PixelStorei(" + hex(name) + ", " + num(value) + ")");
        if (fwd()) real().PixelStorei(name, value);
    };
}

GLRecorder::~GLRecorder()
{
    // One assignment restores every entry, the unwrapped extension entries included.
    engine::g_ccGL = m_saved;
    s_active = nullptr;
}

int GLRecorder::count(const std::string& function) const
{
    int n = 0;
    // Matching the name together with "(" keeps count("Uniform4f") from also counting Uniform4fv
    // calls.
    const std::string prefix = function + "(";
    for (const std::string& call : m_calls) {
        if (call.compare(0, prefix.size(), prefix) == 0) {
            ++n;
        }
    }
    return n;
}

} // namespace testsupport
