#include "engine/platform/CCGLFingerprint.h"

#include <cstring>
#include <type_traits>
#include <unordered_map>

#include "engine/platform/CCGL.h"

namespace engine {

namespace {

// The entries' numbers, fed before each call's arguments.
enum Entry : uint64_t {
#define CC_GLFP_CORE_ENUM_(name) kEntry##name,
#define CC_GLFP_EXT_ENUM_(name, type) kEntry##name,
    CC_GL_CORE_FUNCTIONS(CC_GLFP_CORE_ENUM_) CC_GL_EXTENSION_FUNCTIONS(CC_GLFP_EXT_ENUM_)
#undef CC_GLFP_CORE_ENUM_
#undef CC_GLFP_EXT_ENUM_
};

struct Attrib {
    bool enabled = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const void* pointer = nullptr;
    GLuint buffer = 0; // the array buffer bound when the pointer was given
};

const int kMaxAttribs = 16;

struct VertexArray {
    Attrib attribs[kMaxAttribs];
    GLuint elementBuffer = 0;
};

struct State {
    bool installed = false;
    bool dryRun = false;
    bool paused = false;
    bool isVolatile = false;
    uint64_t hash = 0;
    CCGLFunctions next{};
    GLuint arrayBuffer = 0;
    GLuint framebuffer = 0;
    GLuint windowFramebuffer = 0;
    GLint unpackAlignment = 4;
    GLuint vertexArrayId = 0;
    std::unordered_map<GLuint, VertexArray> vertexArrays; // 0: the default one
};

State& state()
{
    static State s;
    return s;
}

VertexArray& currentVertexArray()
{
    State& s = state();
    return s.vertexArrays[s.vertexArrayId];
}

const uint64_t kMul = 0x9E3779B97F4A7C15ull;

inline uint64_t mix(uint64_t h, uint64_t v)
{
    h ^= v * 0xC2B2AE3D27D4EB4Full;
    h = (h << 31) | (h >> 33);
    return h * kMul;
}

void feed(uint64_t value)
{
    State& s = state();
    if (s.paused) {
        return;
    }
    s.hash = mix(s.hash, value);
}

void feedBytes(const void* data, size_t bytes)
{
    State& s = state();
    if (s.paused) {
        return;
    }
    feed(bytes);
    if (!data) {
        return;
    }
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t h = s.hash;
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = mix(h, w);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p + i, bytes - i);
    s.hash = mix(h, tail);
}

template <typename T>
void feedArg(T value)
{
    if constexpr (std::is_pointer_v<T>) {
        feed(reinterpret_cast<uintptr_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
        double d = value;
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        feed(bits);
    } else {
        feed(static_cast<uint64_t>(value));
    }
}

// Whether a draw or clear now lands in a framebuffer that keeps earlier
// frames' pixels.
void noteFramebufferWrite()
{
    State& s = state();
    if (s.framebuffer != s.windowFramebuffer) {
        s.isVolatile = true;
    }
}

size_t typeBytes(GLenum type)
{
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE:
        return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT:
        return 2;
    case GL_FLOAT:
    case GL_FIXED:
    case GL_UNSIGNED_INT:
    case GL_INT:
        return 4;
    default:
        return 0;
    }
}

// Bytes per pixel of client pixel data, 0 for a format the hash does not
// know.
size_t pixelBytes(GLenum format, GLenum type)
{
    switch (type) {
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
    case GL_UNSIGNED_SHORT_5_6_5:
        return 2;
    case GL_UNSIGNED_BYTE:
        switch (format) {
        case GL_ALPHA:
        case GL_LUMINANCE:
            return 1;
        case GL_LUMINANCE_ALPHA:
            return 2;
        case GL_RGB:
            return 3;
        case GL_RGBA:
            return 4;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

void feedPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels)
{
    if (!pixels || width <= 0 || height <= 0) {
        feed(0);
        return;
    }
    const size_t bpp = pixelBytes(format, type);
    if (bpp == 0) {
        state().isVolatile = true;
        return;
    }
    const size_t align = state().unpackAlignment > 0 ? static_cast<size_t>(state().unpackAlignment) : 1;
    const size_t row = static_cast<size_t>(width) * bpp;
    const size_t pitch = (row + align - 1) / align * align;
    feedBytes(pixels, pitch * static_cast<size_t>(height - 1) + row);
}

// The client-side vertex data a draw over [first, first + count) reads.
void feedClientVertices(GLint first, GLsizei count)
{
    if (count <= 0) {
        return;
    }
    const VertexArray& va = currentVertexArray();
    for (int i = 0; i < kMaxAttribs; ++i) {
        const Attrib& a = va.attribs[i];
        if (!a.enabled || a.buffer != 0) {
            continue;
        }
        const size_t elem = typeBytes(a.type) * static_cast<size_t>(a.size);
        if (elem == 0 || !a.pointer) {
            state().isVolatile = true;
            continue;
        }
        const size_t stride = a.stride > 0 ? static_cast<size_t>(a.stride) : elem;
        const unsigned char* start = static_cast<const unsigned char*>(a.pointer) + stride * static_cast<size_t>(first);
        feed(static_cast<uint64_t>(i));
        feedBytes(start, stride * static_cast<size_t>(count - 1) + elem);
    }
}

size_t highestIndex(const void* indices, size_t size, GLsizei count)
{
    size_t highest = 0;
    for (GLsizei i = 0; i < count; ++i) {
        size_t v = 0;
        if (size == 1) {
            v = static_cast<const GLubyte*>(indices)[i];
        } else if (size == 2) {
            v = static_cast<const GLushort*>(indices)[i];
        } else {
            v = static_cast<const GLuint*>(indices)[i];
        }
        highest = v > highest ? v : highest;
    }
    return highest;
}

bool drawsFromClientMemory()
{
    const VertexArray& va = currentVertexArray();
    for (const Attrib& a : va.attribs) {
        if (a.enabled && a.buffer == 0) {
            return true;
        }
    }
    return false;
}

// ---- The generic entry: name and arguments, then the call ----------------------

template <auto Member, uint64_t Id, typename Sig>
struct Hashed;

template <auto Member, uint64_t Id, typename R, typename... A>
struct Hashed<Member, Id, R (*)(A...)> {
    static R GL_APIENTRY call(A... args)
    {
        feed(Id);
        (feedArg(args), ...);
        return (state().next.*Member)(args...);
    }
};

#define NEXT(name) (state().next.name)

// ---- Entries that read memory or keep state --------------------------------------

void GL_APIENTRY hashedBindBuffer(GLenum target, GLuint buffer)
{
    feed(kEntryBindBuffer);
    feedArg(target);
    feedArg(buffer);
    if (target == GL_ARRAY_BUFFER) {
        state().arrayBuffer = buffer;
    } else if (target == GL_ELEMENT_ARRAY_BUFFER) {
        currentVertexArray().elementBuffer = buffer;
    }
    NEXT(BindBuffer)(target, buffer);
}

void GL_APIENTRY hashedBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    feed(kEntryBufferData);
    feedArg(target);
    feedArg(usage);
    feedBytes(data, size > 0 ? static_cast<size_t>(size) : 0);
    NEXT(BufferData)(target, size, data, usage);
}

void GL_APIENTRY hashedBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    feed(kEntryBufferSubData);
    feedArg(target);
    feedArg(offset);
    feedBytes(data, size > 0 ? static_cast<size_t>(size) : 0);
    NEXT(BufferSubData)(target, offset, size, data);
}

void GL_APIENTRY hashedTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                                  GLint border, GLenum format, GLenum type, const void* pixels)
{
    feed(kEntryTexImage2D);
    feedArg(target);
    feedArg(level);
    feedArg(internalformat);
    feedArg(width);
    feedArg(height);
    feedArg(border);
    feedArg(format);
    feedArg(type);
    feedPixels(width, height, format, type, pixels);
    NEXT(TexImage2D)(target, level, internalformat, width, height, border, format, type, pixels);
}

void GL_APIENTRY hashedTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                     GLenum format, GLenum type, const void* pixels)
{
    feed(kEntryTexSubImage2D);
    feedArg(target);
    feedArg(level);
    feedArg(x);
    feedArg(y);
    feedArg(width);
    feedArg(height);
    feedArg(format);
    feedArg(type);
    feedPixels(width, height, format, type, pixels);
    NEXT(TexSubImage2D)(target, level, x, y, width, height, format, type, pixels);
}

void GL_APIENTRY hashedCompressedTexImage2D(GLenum target, GLint level, GLenum internalformat, GLsizei width,
                                            GLsizei height, GLint border, GLsizei imageSize, const void* data)
{
    feed(kEntryCompressedTexImage2D);
    feedArg(target);
    feedArg(level);
    feedArg(internalformat);
    feedArg(width);
    feedArg(height);
    feedArg(border);
    feedBytes(data, imageSize > 0 ? static_cast<size_t>(imageSize) : 0);
    NEXT(CompressedTexImage2D)(target, level, internalformat, width, height, border, imageSize, data);
}

void GL_APIENTRY hashedCompressedTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width,
                                               GLsizei height, GLenum format, GLsizei imageSize, const void* data)
{
    feed(kEntryCompressedTexSubImage2D);
    feedArg(target);
    feedArg(level);
    feedArg(x);
    feedArg(y);
    feedArg(width);
    feedArg(height);
    feedArg(format);
    feedBytes(data, imageSize > 0 ? static_cast<size_t>(imageSize) : 0);
    NEXT(CompressedTexSubImage2D)(target, level, x, y, width, height, format, imageSize, data);
}

void GL_APIENTRY hashedCopyTexImage2D(GLenum target, GLint level, GLenum internalformat, GLint x, GLint y,
                                      GLsizei width, GLsizei height, GLint border)
{
    state().isVolatile = true;
    NEXT(CopyTexImage2D)(target, level, internalformat, x, y, width, height, border);
}

void GL_APIENTRY hashedCopyTexSubImage2D(GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y,
                                         GLsizei width, GLsizei height)
{
    state().isVolatile = true;
    NEXT(CopyTexSubImage2D)(target, level, xoffset, yoffset, x, y, width, height);
}

void GL_APIENTRY hashedPixelStorei(GLenum pname, GLint param)
{
    feed(kEntryPixelStorei);
    feedArg(pname);
    feedArg(param);
    if (pname == GL_UNPACK_ALIGNMENT) {
        state().unpackAlignment = param;
    }
    NEXT(PixelStorei)(pname, param);
}

void GL_APIENTRY hashedClear(GLbitfield mask)
{
    feed(kEntryClear);
    feedArg(mask);
    noteFramebufferWrite();
    if (!state().dryRun) {
        NEXT(Clear)(mask);
    }
}

void GL_APIENTRY hashedDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    feed(kEntryDrawArrays);
    feedArg(mode);
    feedArg(first);
    feedArg(count);
    noteFramebufferWrite();
    feedClientVertices(first, count);
    if (!state().dryRun) {
        NEXT(DrawArrays)(mode, first, count);
    }
}

void GL_APIENTRY hashedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    feed(kEntryDrawElements);
    feedArg(mode);
    feedArg(count);
    feedArg(type);
    feedArg(indices);
    noteFramebufferWrite();
    const size_t size = typeBytes(type);
    if (currentVertexArray().elementBuffer != 0) {
        // Indices in a buffer (hashed when they were given): the vertices
        // must come from buffers too, or the range they read is unknown.
        if (drawsFromClientMemory()) {
            state().isVolatile = true;
        }
    } else if (count > 0 && indices && size > 0 && type != GL_INT && type != GL_FIXED) {
        feedBytes(indices, size * static_cast<size_t>(count));
        // Paused, nothing is hashed and the range read need not be known.
        feedClientVertices(0, state().paused ? 1 : static_cast<GLsizei>(highestIndex(indices, size, count) + 1));
    } else if (count > 0) {
        state().isVolatile = true;
    }
    if (!state().dryRun) {
        NEXT(DrawElements)(mode, count, type, indices);
    }
}

void GL_APIENTRY hashedBindFramebuffer(GLenum target, GLuint framebuffer)
{
    feed(kEntryBindFramebuffer);
    feedArg(target);
    feedArg(framebuffer);
    state().framebuffer = framebuffer;
    NEXT(BindFramebuffer)(target, framebuffer);
}

void GL_APIENTRY hashedVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                           GLsizei stride, const void* pointer)
{
    feed(kEntryVertexAttribPointer);
    feedArg(index);
    feedArg(size);
    feedArg(type);
    feedArg(normalized);
    feedArg(stride);
    // Into a buffer: an offset. Into client memory: where the data lies
    // does not matter, what it holds is hashed when a draw reads it.
    feedArg(state().arrayBuffer != 0 ? pointer : nullptr);
    if (index < static_cast<GLuint>(kMaxAttribs)) {
        Attrib& a = currentVertexArray().attribs[index];
        a.size = size;
        a.type = type;
        a.stride = stride;
        a.pointer = pointer;
        a.buffer = state().arrayBuffer;
    } else {
        state().isVolatile = true;
    }
    NEXT(VertexAttribPointer)(index, size, type, normalized, stride, pointer);
}

void setAttribEnabled(GLuint index, bool enabled)
{
    if (index < static_cast<GLuint>(kMaxAttribs)) {
        currentVertexArray().attribs[index].enabled = enabled;
    } else {
        state().isVolatile = true;
    }
}

void GL_APIENTRY hashedEnableVertexAttribArray(GLuint index)
{
    feed(kEntryEnableVertexAttribArray);
    feedArg(index);
    setAttribEnabled(index, true);
    NEXT(EnableVertexAttribArray)(index);
}

void GL_APIENTRY hashedDisableVertexAttribArray(GLuint index)
{
    feed(kEntryDisableVertexAttribArray);
    feedArg(index);
    setAttribEnabled(index, false);
    NEXT(DisableVertexAttribArray)(index);
}

// glUniform{N}{f,i}v and glVertexAttrib{N}fv: N values per element.
template <auto Member, uint64_t Id, typename T, size_t N>
void GL_APIENTRY hashedUniformVector(GLint location, GLsizei count, const T* values)
{
    feed(Id);
    feedArg(location);
    feedBytes(values, count > 0 ? sizeof(T) * N * static_cast<size_t>(count) : 0);
    (state().next.*Member)(location, count, values);
}

template <auto Member, uint64_t Id, size_t N>
void GL_APIENTRY hashedUniformMatrix(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values)
{
    feed(Id);
    feedArg(location);
    feedArg(transpose);
    feedBytes(values, count > 0 ? sizeof(GLfloat) * N * N * static_cast<size_t>(count) : 0);
    (state().next.*Member)(location, count, transpose, values);
}

template <auto Member, uint64_t Id, size_t N>
void GL_APIENTRY hashedVertexAttribVector(GLuint index, const GLfloat* values)
{
    feed(Id);
    feedArg(index);
    feedBytes(values, sizeof(GLfloat) * N);
    (state().next.*Member)(index, values);
}

template <auto Member, uint64_t Id, typename T>
void GL_APIENTRY hashedTexParameterVector(GLenum target, GLenum pname, const T* params)
{
    feed(Id);
    feedArg(target);
    feedArg(pname);
    feedBytes(params, params ? sizeof(T) : 0);
    (state().next.*Member)(target, pname, params);
}

void GL_APIENTRY hashedShaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
    feed(kEntryShaderSource);
    feedArg(shader);
    for (GLsizei i = 0; strings && i < count; ++i) {
        const size_t n = lengths && lengths[i] >= 0 ? static_cast<size_t>(lengths[i])
                                                    : (strings[i] ? std::strlen(strings[i]) : 0);
        feedBytes(strings[i], n);
    }
    NEXT(ShaderSource)(shader, count, strings, lengths);
}

void GL_APIENTRY hashedBindAttribLocation(GLuint program, GLuint index, const GLchar* name)
{
    feed(kEntryBindAttribLocation);
    feedArg(program);
    feedArg(index);
    feedBytes(name, name ? std::strlen(name) : 0);
    NEXT(BindAttribLocation)(program, index, name);
}

void GL_APIENTRY hashedShaderBinary(GLsizei count, const GLuint* shaders, GLenum format, const void* binary,
                                    GLsizei length)
{
    feed(kEntryShaderBinary);
    feedBytes(shaders, count > 0 ? sizeof(GLuint) * static_cast<size_t>(count) : 0);
    feedArg(format);
    feedBytes(binary, length > 0 ? static_cast<size_t>(length) : 0);
    NEXT(ShaderBinary)(count, shaders, format, binary, length);
}

// glGen* and glDelete*: the names made or dropped.
template <auto Member, uint64_t Id>
void GL_APIENTRY hashedGen(GLsizei n, GLuint* ids)
{
    (state().next.*Member)(n, ids);
    feed(Id);
    feedBytes(ids, n > 0 ? sizeof(GLuint) * static_cast<size_t>(n) : 0);
}

template <auto Member, uint64_t Id>
void GL_APIENTRY hashedDelete(GLsizei n, const GLuint* ids)
{
    feed(Id);
    feedBytes(ids, n > 0 ? sizeof(GLuint) * static_cast<size_t>(n) : 0);
    (state().next.*Member)(n, ids);
}

void GL_APIENTRY hashedBindVertexArrayOES(GLuint array)
{
    feed(kEntryBindVertexArrayOES);
    feedArg(array);
    state().vertexArrayId = array;
    NEXT(BindVertexArrayOES)(array);
}

void GL_APIENTRY hashedDeleteVertexArraysOES(GLsizei n, const GLuint* arrays)
{
    feed(kEntryDeleteVertexArraysOES);
    feedBytes(arrays, n > 0 ? sizeof(GLuint) * static_cast<size_t>(n) : 0);
    State& s = state();
    for (GLsizei i = 0; arrays && i < n; ++i) {
        if (arrays[i] != 0) {
            s.vertexArrays.erase(arrays[i]);
            if (s.vertexArrayId == arrays[i]) {
                s.vertexArrayId = 0;
            }
        }
    }
    NEXT(DeleteVertexArraysOES)(n, arrays);
}

void* GL_APIENTRY hashedMapBufferOES(GLenum target, GLenum access)
{
    // What is written through the mapping is not seen.
    state().isVolatile = true;
    return NEXT(MapBufferOES)(target, access);
}

void GL_APIENTRY hashedDiscardFramebufferEXT(GLenum target, GLsizei count, const GLenum* attachments)
{
    feed(kEntryDiscardFramebufferEXT);
    feedArg(target);
    feedBytes(attachments, count > 0 ? sizeof(GLenum) * static_cast<size_t>(count) : 0);
    noteFramebufferWrite();
    if (!state().dryRun) {
        NEXT(DiscardFramebufferEXT)(target, count, attachments);
    }
}

#undef NEXT

} // namespace

void CCGLFingerprint::install()
{
    State& s = state();
    if (isInstalled()) {
        return;
    }
    s.next = g_ccGL;
    s.installed = true;
    s.isVolatile = true;
    s.dryRun = false;
    s.paused = false;
    GLint framebuffer = 0;
    s.next.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    s.framebuffer = s.windowFramebuffer = static_cast<GLuint>(framebuffer);
    GLint buffer = 0;
    s.next.GetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    s.arrayBuffer = static_cast<GLuint>(buffer);
    GLint alignment = 4;
    s.next.GetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    s.unpackAlignment = alignment;
    // Vertex attribute state given before now is not known: the first
    // spans are volatile, and the engine's state cache gives it again.
    s.vertexArrays.clear();
    s.vertexArrayId = 0;
    if (s.next.GetIntegerv) {
        GLint element = 0;
        s.next.GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element);
        currentVertexArray().elementBuffer = static_cast<GLuint>(element);
        for (int i = 0; i < kMaxAttribs; ++i) {
            GLint enabled = 0;
            s.next.GetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            Attrib& a = currentVertexArray().attribs[i];
            a.enabled = enabled != 0;
            if (a.enabled) {
                GLint size = 4, type = GL_FLOAT, stride = 0, bound = 0;
                void* pointer = nullptr;
                s.next.GetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
                s.next.GetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
                s.next.GetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
                s.next.GetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
                s.next.GetVertexAttribPointerv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
                a.size = size;
                a.type = static_cast<GLenum>(type);
                a.stride = stride;
                a.buffer = static_cast<GLuint>(bound);
                a.pointer = pointer;
            }
        }
        // GL errors from asking about attributes past the implementation's
        // count are not the caller's.
        while (s.next.GetError() != GL_NO_ERROR) {
        }
    }

#define CC_GLFP_WRAP_(name) \
    g_ccGL.name = &Hashed<&CCGLFunctions::name, kEntry##name, decltype(CCGLFunctions::name)>::call;
    // State-setting entries without pointers.
    CC_GLFP_WRAP_(ActiveTexture)
    CC_GLFP_WRAP_(AttachShader)
    CC_GLFP_WRAP_(BindRenderbuffer)
    CC_GLFP_WRAP_(BindTexture)
    CC_GLFP_WRAP_(BlendColor)
    CC_GLFP_WRAP_(BlendEquation)
    CC_GLFP_WRAP_(BlendEquationSeparate)
    CC_GLFP_WRAP_(BlendFunc)
    CC_GLFP_WRAP_(BlendFuncSeparate)
    CC_GLFP_WRAP_(ClearColor)
    CC_GLFP_WRAP_(ClearDepthf)
    CC_GLFP_WRAP_(ClearStencil)
    CC_GLFP_WRAP_(ColorMask)
    CC_GLFP_WRAP_(CompileShader)
    CC_GLFP_WRAP_(CreateProgram)
    CC_GLFP_WRAP_(CreateShader)
    CC_GLFP_WRAP_(CullFace)
    CC_GLFP_WRAP_(DeleteProgram)
    CC_GLFP_WRAP_(DeleteShader)
    CC_GLFP_WRAP_(DepthFunc)
    CC_GLFP_WRAP_(DepthMask)
    CC_GLFP_WRAP_(DepthRangef)
    CC_GLFP_WRAP_(DetachShader)
    CC_GLFP_WRAP_(Disable)
    CC_GLFP_WRAP_(Enable)
    CC_GLFP_WRAP_(FramebufferRenderbuffer)
    CC_GLFP_WRAP_(FramebufferTexture2D)
    CC_GLFP_WRAP_(FrontFace)
    CC_GLFP_WRAP_(GenerateMipmap)
    CC_GLFP_WRAP_(Hint)
    CC_GLFP_WRAP_(LineWidth)
    CC_GLFP_WRAP_(LinkProgram)
    CC_GLFP_WRAP_(PolygonOffset)
    CC_GLFP_WRAP_(ReleaseShaderCompiler)
    CC_GLFP_WRAP_(RenderbufferStorage)
    CC_GLFP_WRAP_(SampleCoverage)
    CC_GLFP_WRAP_(Scissor)
    CC_GLFP_WRAP_(StencilFunc)
    CC_GLFP_WRAP_(StencilFuncSeparate)
    CC_GLFP_WRAP_(StencilMask)
    CC_GLFP_WRAP_(StencilMaskSeparate)
    CC_GLFP_WRAP_(StencilOp)
    CC_GLFP_WRAP_(StencilOpSeparate)
    CC_GLFP_WRAP_(TexParameterf)
    CC_GLFP_WRAP_(TexParameteri)
    CC_GLFP_WRAP_(Uniform1f)
    CC_GLFP_WRAP_(Uniform1i)
    CC_GLFP_WRAP_(Uniform2f)
    CC_GLFP_WRAP_(Uniform2i)
    CC_GLFP_WRAP_(Uniform3f)
    CC_GLFP_WRAP_(Uniform3i)
    CC_GLFP_WRAP_(Uniform4f)
    CC_GLFP_WRAP_(Uniform4i)
    CC_GLFP_WRAP_(UseProgram)
    CC_GLFP_WRAP_(ValidateProgram)
    CC_GLFP_WRAP_(VertexAttrib1f)
    CC_GLFP_WRAP_(VertexAttrib2f)
    CC_GLFP_WRAP_(VertexAttrib3f)
    CC_GLFP_WRAP_(VertexAttrib4f)
    CC_GLFP_WRAP_(Viewport)
    if (s.next.UnmapBufferOES) {
        CC_GLFP_WRAP_(UnmapBufferOES)
    }
#undef CC_GLFP_WRAP_
    // Queries (Get*, Is*, GetError, CheckFramebufferStatus, ReadPixels) and
    // Flush/Finish change no picture: they are left as they are.

    g_ccGL.BindBuffer = &hashedBindBuffer;
    g_ccGL.BufferData = &hashedBufferData;
    g_ccGL.BufferSubData = &hashedBufferSubData;
    g_ccGL.TexImage2D = &hashedTexImage2D;
    g_ccGL.TexSubImage2D = &hashedTexSubImage2D;
    g_ccGL.CompressedTexImage2D = &hashedCompressedTexImage2D;
    g_ccGL.CompressedTexSubImage2D = &hashedCompressedTexSubImage2D;
    g_ccGL.CopyTexImage2D = &hashedCopyTexImage2D;
    g_ccGL.CopyTexSubImage2D = &hashedCopyTexSubImage2D;
    g_ccGL.PixelStorei = &hashedPixelStorei;
    g_ccGL.Clear = &hashedClear;
    g_ccGL.DrawArrays = &hashedDrawArrays;
    g_ccGL.DrawElements = &hashedDrawElements;
    g_ccGL.BindFramebuffer = &hashedBindFramebuffer;
    g_ccGL.VertexAttribPointer = &hashedVertexAttribPointer;
    g_ccGL.EnableVertexAttribArray = &hashedEnableVertexAttribArray;
    g_ccGL.DisableVertexAttribArray = &hashedDisableVertexAttribArray;
    g_ccGL.ShaderSource = &hashedShaderSource;
    g_ccGL.BindAttribLocation = &hashedBindAttribLocation;
    g_ccGL.ShaderBinary = &hashedShaderBinary;

#define CC_GLFP_VEC_(name, T, n) g_ccGL.name = &hashedUniformVector<&CCGLFunctions::name, kEntry##name, T, n>;
    CC_GLFP_VEC_(Uniform1fv, GLfloat, 1)
    CC_GLFP_VEC_(Uniform2fv, GLfloat, 2)
    CC_GLFP_VEC_(Uniform3fv, GLfloat, 3)
    CC_GLFP_VEC_(Uniform4fv, GLfloat, 4)
    CC_GLFP_VEC_(Uniform1iv, GLint, 1)
    CC_GLFP_VEC_(Uniform2iv, GLint, 2)
    CC_GLFP_VEC_(Uniform3iv, GLint, 3)
    CC_GLFP_VEC_(Uniform4iv, GLint, 4)
#undef CC_GLFP_VEC_
    g_ccGL.UniformMatrix2fv = &hashedUniformMatrix<&CCGLFunctions::UniformMatrix2fv, kEntryUniformMatrix2fv, 2>;
    g_ccGL.UniformMatrix3fv = &hashedUniformMatrix<&CCGLFunctions::UniformMatrix3fv, kEntryUniformMatrix3fv, 3>;
    g_ccGL.UniformMatrix4fv = &hashedUniformMatrix<&CCGLFunctions::UniformMatrix4fv, kEntryUniformMatrix4fv, 4>;
    g_ccGL.VertexAttrib1fv = &hashedVertexAttribVector<&CCGLFunctions::VertexAttrib1fv, kEntryVertexAttrib1fv, 1>;
    g_ccGL.VertexAttrib2fv = &hashedVertexAttribVector<&CCGLFunctions::VertexAttrib2fv, kEntryVertexAttrib2fv, 2>;
    g_ccGL.VertexAttrib3fv = &hashedVertexAttribVector<&CCGLFunctions::VertexAttrib3fv, kEntryVertexAttrib3fv, 3>;
    g_ccGL.VertexAttrib4fv = &hashedVertexAttribVector<&CCGLFunctions::VertexAttrib4fv, kEntryVertexAttrib4fv, 4>;
    g_ccGL.TexParameterfv =
        &hashedTexParameterVector<&CCGLFunctions::TexParameterfv, kEntryTexParameterfv, GLfloat>;
    g_ccGL.TexParameteriv = &hashedTexParameterVector<&CCGLFunctions::TexParameteriv, kEntryTexParameteriv, GLint>;

    g_ccGL.GenBuffers = &hashedGen<&CCGLFunctions::GenBuffers, kEntryGenBuffers>;
    g_ccGL.GenFramebuffers = &hashedGen<&CCGLFunctions::GenFramebuffers, kEntryGenFramebuffers>;
    g_ccGL.GenRenderbuffers = &hashedGen<&CCGLFunctions::GenRenderbuffers, kEntryGenRenderbuffers>;
    g_ccGL.GenTextures = &hashedGen<&CCGLFunctions::GenTextures, kEntryGenTextures>;
    g_ccGL.DeleteBuffers = &hashedDelete<&CCGLFunctions::DeleteBuffers, kEntryDeleteBuffers>;
    g_ccGL.DeleteFramebuffers = &hashedDelete<&CCGLFunctions::DeleteFramebuffers, kEntryDeleteFramebuffers>;
    g_ccGL.DeleteRenderbuffers = &hashedDelete<&CCGLFunctions::DeleteRenderbuffers, kEntryDeleteRenderbuffers>;
    g_ccGL.DeleteTextures = &hashedDelete<&CCGLFunctions::DeleteTextures, kEntryDeleteTextures>;

    if (s.next.BindVertexArrayOES) {
        g_ccGL.BindVertexArrayOES = &hashedBindVertexArrayOES;
    }
    if (s.next.GenVertexArraysOES) {
        g_ccGL.GenVertexArraysOES = &hashedGen<&CCGLFunctions::GenVertexArraysOES, kEntryGenVertexArraysOES>;
    }
    if (s.next.DeleteVertexArraysOES) {
        g_ccGL.DeleteVertexArraysOES = &hashedDeleteVertexArraysOES;
    }
    if (s.next.MapBufferOES) {
        g_ccGL.MapBufferOES = &hashedMapBufferOES;
    }
    if (s.next.DiscardFramebufferEXT) {
        g_ccGL.DiscardFramebufferEXT = &hashedDiscardFramebufferEXT;
    }
}

void CCGLFingerprint::uninstall()
{
    State& s = state();
    if (!isInstalled()) {
        s.installed = false;
        return;
    }
    g_ccGL = s.next;
    s.installed = false;
    s.dryRun = false;
    s.paused = false;
}

bool CCGLFingerprint::isInstalled()
{
    // A test that put back the default table has taken the entries out.
    return state().installed && g_ccGL.DrawElements == &hashedDrawElements;
}

void CCGLFingerprint::beginDryRun()
{
    state().dryRun = true;
}

void CCGLFingerprint::endDryRun()
{
    state().dryRun = false;
}

void CCGLFingerprint::pause()
{
    state().paused = true;
}

void CCGLFingerprint::resume()
{
    State& s = state();
    s.paused = false;
    s.hash = 0;
}

CCGLFingerprint::Span CCGLFingerprint::take()
{
    State& s = state();
    Span span{s.hash, s.isVolatile};
    s.hash = 0;
    s.isVolatile = false;
    return span;
}

void CCGLFingerprint::touch()
{
    state().isVolatile = true;
}

} // namespace engine
