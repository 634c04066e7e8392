/*
 * Hashes the GL calls the engine makes into a running fingerprint by swapping the entries of
 * g_ccGL for wrappers that feed each call's entry number, its non-pointer arguments and the memory
 * its pointers lead to, then forward to the table that was there before. Hooks also track the
 * state later calls depend on: bound buffers, framebuffer, unpack alignment and per-vertex-array
 * attribute setup, so that a draw from client memory hashes only the bytes it reads. take() hands
 * out the hash and a volatile flag, which is set whenever something the hash cannot see (a
 * framebuffer copy, a mapped buffer, an unknown format, drawing into a non-window framebuffer) may
 * change the picture. Dry runs hash drawing calls without sending them to GL, and pause stops
 * hashing while state is still tracked.
 */
#include "engine/platform/CCGLFingerprint.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <type_traits>
#include <unordered_map>

#include "engine/platform/CCGL.h"

namespace engine {

namespace {

// The entries' numbers, fed before each call's arguments.
enum Entry : uint64_t {
// Numbers follow the order of the two lists in CCGL.h, so adding or reordering an entry there
// changes later numbers and every hash taken before is no longer comparable.
#define CC_GLFP_CORE_ENUM_(name) kEntry##name,
#define CC_GLFP_EXT_ENUM_(name, type) kEntry##name,
    CC_GL_CORE_FUNCTIONS(CC_GLFP_CORE_ENUM_) CC_GL_EXTENSION_FUNCTIONS(CC_GLFP_EXT_ENUM_)
#undef CC_GLFP_CORE_ENUM_
#undef CC_GLFP_EXT_ENUM_
};

// The defaults are GL's initial attribute state, so a vertex array first seen through
// currentVertexArray starts as GL does.
struct Attrib {
    bool enabled = false;
    GLint size = 4;
    GLenum type = GL_FLOAT;
    GLsizei stride = 0;
    const void* pointer = nullptr;
    GLuint buffer = 0; // the array buffer bound when the pointer was given
};

// Attribute indices at or past this are not tracked; calls naming them mark the span volatile.
const int kMaxAttribs = 16;

struct VertexArray {
    Attrib attribs[kMaxAttribs];
    GLuint elementBuffer = 0;
};

// One per process, reached only through state(); next is the table the wrappers forward to, and
// windowFramebuffer is the binding seen at install, against which framebuffer writes are judged.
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

// operator[] creates a default entry for a vertex array not seen before, so a newly bound name
// starts with GL's defaults.
VertexArray& currentVertexArray()
{
    State& s = state();
    return s.vertexArrays[s.vertexArrayId];
}

const uint64_t kMul = 0x9E3779B97F4A7C15ull;

// Folds one 64-bit value in: multiply, XOR, rotate by 31 and multiply again, so the result depends
// on the order values arrive in.
inline uint64_t mix(uint64_t h, uint64_t v)
{
    h ^= v * 0xC2B2AE3D27D4EB4Full;
    h = (h << 31) | (h >> 33);
    return h * kMul;
}

void feed(uint64_t value)
{
    // While paused nothing is folded in; resume then restarts the hash from zero.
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
    // The length goes in first, so a null or empty block still changes the hash and two blocks fed
    // back to back cannot be cut differently to give the same hash.
    feed(bytes);
    if (!data) {
        return;
    }
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t h = s.hash;
    size_t i = 0;
    // Whole 8-byte words are read with memcpy, so unaligned data is fine; the last 0 to 7 bytes go
    // into a zero-padded word, and a copy of 0 bytes leaves tail at 0.
    for (; i + 8 <= bytes; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = mix(h, w);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p + i, bytes - i);
    s.hash = mix(h, tail);
}

// A pointer is not fed: where data lies does not change the picture, what
// it leads to is fed by the entry's hook.
template <typename T>
void feedArg(T value)
{
    // A pointer is skipped here; its target is fed by the entry's hook.
    if constexpr (std::is_pointer_v<T>) {
    } else if constexpr (std::is_floating_point_v<T>) {
        // Floats are widened to double first, so a float and a double of the same value feed the
        // same bits.
        double d = value;
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        feed(bits);
    } else {
        // Enums and integers are fed by value; a negative GLint is sign-extended by the
        // conversion.
        feed(static_cast<uint64_t>(value));
    }
}

// Whether a draw or clear now lands in a framebuffer that keeps earlier
// frames' pixels.
void noteFramebufferWrite()
{
    // Writes to the framebuffer bound at install do not mark the span volatile; any other binding,
    // such as a render target kept across frames, does.
    State& s = state();
    if (s.framebuffer != s.windowFramebuffer) {
        s.isVolatile = true;
    }
}

// Size of one component of a vertex attribute or index; 0 for a type not listed, which callers
// treat as unknown.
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
    // Texture storage given without data feeds a single 0 so the call still counts, with nothing
    // read.
    if (!pixels || width <= 0 || height <= 0) {
        feed(0);
        return;
    }
    const size_t bpp = pixelBytes(format, type);
    if (bpp == 0) {
        // Bytes whose size cannot be worked out are not hashed; the span is volatile instead.
        state().isVolatile = true;
        return;
    }
    const size_t align = state().unpackAlignment > 0 ? static_cast<size_t>(state().unpackAlignment) : 1;
    const size_t row = static_cast<size_t>(width) * bpp;
    // Rows are padded to the unpack alignment but the last row is not. Example: width 3 RGB
    // unsigned bytes gives row 9, alignment 4 gives pitch 12, so height 2 feeds 12 + 9 = 21 bytes.
    const size_t pitch = (row + align - 1) / align * align;
    feedBytes(pixels, pitch * static_cast<size_t>(height - 1) + row);
}

// The client-side vertex data a draw over [first, first + count) reads.
// Attributes interleaved in one array read overlapping bytes: those are
// hashed once, and each attribute as where in them it starts. Taken in the
// attributes' order, so that where separate arrays lie does not count.
void feedClientVertices(GLint first, GLsizei count)
{
    if (count <= 0) {
        return;
    }
    struct Read {
        int attrib;
        const unsigned char* begin;
        const unsigned char* end;
        int group;
    };
    Read reads[kMaxAttribs];
    int n = 0;
    const VertexArray& va = currentVertexArray();
    for (int i = 0; i < kMaxAttribs; ++i) {
        const Attrib& a = va.attribs[i];
        // Attributes read from a buffer are skipped: their bytes were hashed when the buffer was
        // filled.
        if (!a.enabled || a.buffer != 0) {
            continue;
        }
        const size_t elem = typeBytes(a.type) * static_cast<size_t>(a.size);
        // Without a known element size or a pointer the bytes read cannot be found, so the span is
        // volatile instead.
        if (elem == 0 || !a.pointer) {
            state().isVolatile = true;
            continue;
        }
        // Stride 0 means tightly packed, one element after the other.
        const size_t stride = a.stride > 0 ? static_cast<size_t>(a.stride) : elem;
        const unsigned char* begin = static_cast<const unsigned char*>(a.pointer) + stride * static_cast<size_t>(first);
        // The read runs from element first to the end of element first + count - 1, so it ends
        // elem bytes after the last stride step, not a whole stride.
        reads[n++] = Read{i, begin, begin + stride * static_cast<size_t>(count - 1) + elem, -1};
    }

    // Overlapping reads, in the order of where they begin, form one group.
    const std::less<const unsigned char*> before;
    Read* byBegin[kMaxAttribs];
    for (int k = 0; k < n; ++k) {
        byBegin[k] = &reads[k];
    }
    // Sorting by begin lets one pass merge overlaps. Example: stride 20, position at p (12 bytes)
    // and texture coordinates at p + 12 (8 bytes), count 3: reads [p, p+52) and [p+12, p+60) merge
    // into one group [p, p+60).
    std::sort(byBegin, byBegin + n, [&](const Read* x, const Read* y) { return before(x->begin, y->begin); });
    const unsigned char* groupBegin[kMaxAttribs];
    const unsigned char* groupEnd[kMaxAttribs];
    int groups = 0;
    for (int k = 0; k < n; ++k) {
        Read& r = *byBegin[k];
        // A read that begins at or after the current group's end starts a new group; otherwise it
        // joins and may stretch the end.
        if (groups == 0 || !before(r.begin, groupEnd[groups - 1])) {
            groupBegin[groups] = r.begin;
            groupEnd[groups] = r.end;
            ++groups;
        } else if (before(groupEnd[groups - 1], r.end)) {
            groupEnd[groups - 1] = r.end;
        }
        r.group = groups - 1;
    }

    int ordinal[kMaxAttribs];
    int seen = 0;
    std::fill(ordinal, ordinal + groups, -1);
    // Walking reads in attribute order, not begin order, numbers groups by first use. In the
    // example above this feeds attribute 0, group 0, 60 bytes, offset 0, then attribute 1, group
    // 0, offset 12.
    for (int k = 0; k < n; ++k) {
        const Read& r = reads[k];
        feed(static_cast<uint64_t>(r.attrib));
        if (ordinal[r.group] < 0) {
            ordinal[r.group] = seen++;
            feed(static_cast<uint64_t>(ordinal[r.group]));
            feedBytes(groupBegin[r.group], static_cast<size_t>(groupEnd[r.group] - groupBegin[r.group]));
        } else {
            feed(static_cast<uint64_t>(ordinal[r.group]));
        }
        feed(static_cast<uint64_t>(r.begin - groupBegin[r.group]));
    }
}

// Scans every index to find how many vertices a client-memory draw reads. Example: indices {0, 2,
// 1} answer 2, so vertices 0 to 2 are hashed.
size_t highestIndex(const void* indices, size_t size, GLsizei count)
{
    size_t highest = 0;
    for (GLsizei i = 0; i < count; ++i) {
        size_t v = 0;
        // Any size other than 1 or 2 is read as 32-bit indices.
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

// True when an enabled attribute reads from client memory rather than a buffer.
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

// ---- The entries: name and arguments, then what the pointers lead to --------------

// A hook runs after the name and arguments are fed and before the call: it
// feeds what the pointer arguments lead to (a pointer itself is not fed,
// where data lies does not change the picture) and follows the state later
// calls depend on.
//
// A drawing entry (Draws) lands in the bound framebuffer and is not passed
// on during a dry run.
template <auto Member, uint64_t Id, typename Sig, auto Hook = nullptr, bool Draws = false>
struct Hashed;

// Each wrapper is a distinct instantiation per entry, so its address can be stored in the table
// and compared later, as isInstalled does.
template <auto Member, uint64_t Id, auto Hook, bool Draws, typename R, typename... A>
struct Hashed<Member, Id, R (*)(A...), Hook, Draws> {
    static R GL_APIENTRY call(A... args)
    {
        feed(Id);
        (feedArg(args), ...);
        // Drawing entries are judged against the framebuffer bound before the hook runs.
        if constexpr (Draws) {
            noteFramebufferWrite();
        }
        if constexpr (!std::is_null_pointer_v<decltype(Hook)>) {
            Hook(args...);
        }
        if constexpr (Draws) {
            // A dry run returns here, after hashing and the hook, so the fingerprint is the same
            // as for a real run.
            if (state().dryRun) {
                return;
            }
        }
        return (state().next.*Member)(args...);
    }
};

// ---- Hooks -------------------------------------------------------------------------

void bindBuffer(GLenum target, GLuint buffer)
{
    // The array buffer binding is global, while the element buffer belongs to the bound vertex
    // array, as in GL.
    if (target == GL_ARRAY_BUFFER) {
        state().arrayBuffer = buffer;
    } else if (target == GL_ELEMENT_ARRAY_BUFFER) {
        currentVertexArray().elementBuffer = buffer;
    }
}

// A negative size is fed as an empty block; null data, storage without contents, feeds only its
// length.
void bufferData(GLenum, GLsizeiptr size, const void* data, GLenum)
{
    feedBytes(data, size > 0 ? static_cast<size_t>(size) : 0);
}

void bufferSubData(GLenum, GLintptr, GLsizeiptr size, const void* data)
{
    feedBytes(data, size > 0 ? static_cast<size_t>(size) : 0);
}

void texImage2D(GLenum, GLint, GLint, GLsizei width, GLsizei height, GLint, GLenum format, GLenum type,
                const void* pixels)
{
    feedPixels(width, height, format, type, pixels);
}

void texSubImage2D(GLenum, GLint, GLint, GLint, GLsizei width, GLsizei height, GLenum format, GLenum type,
                   const void* pixels)
{
    feedPixels(width, height, format, type, pixels);
}

// Compressed data is hashed as the opaque bytes GL was given, imageSize long.
void compressedTexImage2D(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei imageSize, const void* data)
{
    feedBytes(data, imageSize > 0 ? static_cast<size_t>(imageSize) : 0);
}

void compressedTexSubImage2D(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLsizei imageSize,
                             const void* data)
{
    feedBytes(data, imageSize > 0 ? static_cast<size_t>(imageSize) : 0);
}

// A copy from the framebuffer, a buffer written through a mapping: what
// they put there is not seen.
template <typename Sig>
struct Unseen;

// Used for entries whose effect comes from data the wrapper never sees: framebuffer copies and
// buffer mappings.
template <typename R, typename... A>
struct Unseen<R (*)(A...)> {
    static void hook(A...) { state().isVolatile = true; }
};

void pixelStorei(GLenum pname, GLint param)
{
    // Only the unpack alignment changes how many bytes feedPixels hashes; other settings are
    // passed on unrecorded.
    if (pname == GL_UNPACK_ALIGNMENT) {
        state().unpackAlignment = param;
    }
}

void drawArrays(GLenum, GLint first, GLsizei count)
{
    feedClientVertices(first, count);
}

void drawElements(GLenum, GLsizei count, GLenum type, const void* indices)
{
    // size is 0 for a type typeBytes does not know, which sends a client-memory draw to the
    // volatile branch below.
    const size_t size = typeBytes(type);
    if (currentVertexArray().elementBuffer != 0) {
        // Indices in a buffer (hashed when they were given), from this
        // offset: the vertices must come from buffers too, or the range
        // they read is unknown.
        feed(reinterpret_cast<uintptr_t>(indices));
        if (drawsFromClientMemory()) {
            state().isVolatile = true;
        }
    } else if (count > 0 && indices && size > 0 && type != GL_INT && type != GL_FIXED) {
        feedBytes(indices, size * static_cast<size_t>(count));
        // Paused, nothing is hashed and the range read need not be known.
        feedClientVertices(0, state().paused ? 1 : static_cast<GLsizei>(highestIndex(indices, size, count) + 1));
    } else if (count > 0) {
        // Client indices that are missing or of an unknown size cannot be hashed, so the draw is
        // volatile.
        state().isVolatile = true;
    }
}

// noteFramebufferWrite compares this binding with the window framebuffer recorded at install.
void bindFramebuffer(GLenum, GLuint framebuffer)
{
    state().framebuffer = framebuffer;
}

void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean, GLsizei stride, const void* pointer)
{
    // Into a buffer: an offset. Into client memory: where the data lies
    // does not matter, what it holds is hashed when a draw reads it.
    feedArg(state().arrayBuffer != 0 ? reinterpret_cast<uintptr_t>(pointer) : 0);
    if (index < static_cast<GLuint>(kMaxAttribs)) {
        Attrib& a = currentVertexArray().attribs[index];
        a.size = size;
        a.type = type;
        a.stride = stride;
        a.pointer = pointer;
        // The buffer bound now is kept with the attribute, since a later binding change does not
        // move data already pointed at.
        a.buffer = state().arrayBuffer;
    } else {
        state().isVolatile = true;
    }
}

template <bool Enabled>
void setAttribEnabled(GLuint index)
{
    // Enabling or disabling only changes which attributes a later draw reads.
    if (index < static_cast<GLuint>(kMaxAttribs)) {
        currentVertexArray().attribs[index].enabled = Enabled;
    } else {
        state().isVolatile = true;
    }
}

// glUniform{N}{f,i}v: N values per element.
template <typename T, size_t N>
void uniformVector(GLint, GLsizei count, const T* values)
{
    // count elements of N values; a non-positive count feeds an empty block.
    feedBytes(values, count > 0 ? sizeof(T) * N * static_cast<size_t>(count) : 0);
}

template <size_t N>
void uniformMatrix(GLint, GLsizei count, GLboolean, const GLfloat* values)
{
    feedBytes(values, count > 0 ? sizeof(GLfloat) * N * N * static_cast<size_t>(count) : 0);
}

template <size_t N>
void vertexAttribVector(GLuint, const GLfloat* values)
{
    feedBytes(values, sizeof(GLfloat) * N);
}

template <typename T>
void texParameterVector(GLenum, GLenum, const T* params)
{
    // Only one value is hashed from params.
    feedBytes(params, params ? sizeof(T) : 0);
}

void shaderSource(GLuint, GLsizei count, const GLchar* const* strings, const GLint* lengths)
{
    // A null or negative length means the string is zero-terminated, so strlen gives the length; a
    // null strings array feeds nothing.
    for (GLsizei i = 0; strings && i < count; ++i) {
        const size_t n = lengths && lengths[i] >= 0 ? static_cast<size_t>(lengths[i])
                                                    : (strings[i] ? std::strlen(strings[i]) : 0);
        feedBytes(strings[i], n);
    }
}

void bindAttribLocation(GLuint, GLuint, const GLchar* name)
{
    feedBytes(name, name ? std::strlen(name) : 0);
}

// Both the shader names and the binary are fed, each with its length.
void shaderBinary(GLsizei count, const GLuint* shaders, GLenum, const void* binary, GLsizei length)
{
    feedBytes(shaders, count > 0 ? sizeof(GLuint) * static_cast<size_t>(count) : 0);
    feedBytes(binary, length > 0 ? static_cast<size_t>(length) : 0);
}

// glDelete*: the names dropped.
void names(GLsizei n, const GLuint* ids)
{
    // The deleted names are fed, so deleting a different object changes the hash.
    feedBytes(ids, n > 0 ? sizeof(GLuint) * static_cast<size_t>(n) : 0);
}

void discardFramebuffer(GLenum, GLsizei count, const GLenum* attachments)
{
    feedBytes(attachments, count > 0 ? sizeof(GLenum) * static_cast<size_t>(count) : 0);
}

// Forgets deleted arrays' recorded state, and a bound array that is deleted falls back to the
// default array 0, as GL does.
void deleteVertexArrays(GLsizei n, const GLuint* arrays)
{
    names(n, arrays);
    State& s = state();
    for (GLsizei i = 0; arrays && i < n; ++i) {
        if (arrays[i] != 0) {
            // Array 0 is never erased: it is the default array.
            s.vertexArrays.erase(arrays[i]);
            if (s.vertexArrayId == arrays[i]) {
                s.vertexArrayId = 0;
            }
        }
    }
}

// Later attribute and element buffer calls land in this array's entry, created on first use.
void bindVertexArray(GLuint array)
{
    state().vertexArrayId = array;
}

// glGen*: the names made, known after the call.
template <auto Member, uint64_t Id>
void GL_APIENTRY hashedGen(GLsizei n, GLuint* ids)
{
    (state().next.*Member)(n, ids);
    feed(Id);
    names(n, ids);
}

using HashedDrawElements =
    Hashed<&CCGLFunctions::DrawElements, kEntryDrawElements, decltype(CCGLFunctions::DrawElements), &drawElements, true>;

} // namespace

// Repeating install while installed does nothing. Call with a current GL context: the current
// bindings are read through the table that is wrapped.
void CCGLFingerprint::install()
{
    State& s = state();
    if (isInstalled()) {
        return;
    }
    // Wrappers forward to the table as it is now, so entries a test replaced earlier stay in the
    // chain and uninstall puts them back.
    s.next = g_ccGL;
    s.installed = true;
    // State set before install is not known, so the first span is always volatile.
    s.isVolatile = true;
    s.dryRun = false;
    s.paused = false;
    GLint framebuffer = 0;
    s.next.GetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    // The framebuffer bound now is taken as the window's; draws into any other binding mark spans
    // volatile.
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
    // The attribute setup of the default array is read back from GL so client-memory draws can be
    // hashed straight away.
    if (s.next.GetIntegerv) {
        GLint element = 0;
        s.next.GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &element);
        currentVertexArray().elementBuffer = static_cast<GLuint>(element);
        // All 16 indices are asked about, even past the implementation's count; the error loop
        // after this drains what those queries leave.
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

// Stores the Hashed wrapper for one entry into g_ccGL; the trailing argument is the hook, or
// nullptr for none.
#define CC_GLFP_ENTRY_(name, draws, ...) \
    g_ccGL.name = &Hashed<&CCGLFunctions::name, kEntry##name, decltype(CCGLFunctions::name), __VA_ARGS__, draws>::call;
#define CC_GLFP_WRAP_(name) CC_GLFP_ENTRY_(name, false, nullptr)
#define CC_GLFP_HOOK_(name, ...) CC_GLFP_ENTRY_(name, false, __VA_ARGS__)
#define CC_GLFP_DRAW_(name, ...) CC_GLFP_ENTRY_(name, true, __VA_ARGS__)
// UNSEEN entries only mark the span volatile, for data the wrapper cannot read.
#define CC_GLFP_UNSEEN_(name) CC_GLFP_HOOK_(name, &Unseen<decltype(CCGLFunctions::name)>::hook)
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
    // Queries (Get*, Is*, GetError, CheckFramebufferStatus, ReadPixels) and
    // Flush/Finish change no picture: they are left as they are.

    // Entries that read memory or keep state.
    CC_GLFP_HOOK_(BindBuffer, &bindBuffer)
    CC_GLFP_HOOK_(BufferData, &bufferData)
    CC_GLFP_HOOK_(BufferSubData, &bufferSubData)
    CC_GLFP_HOOK_(TexImage2D, &texImage2D)
    CC_GLFP_HOOK_(TexSubImage2D, &texSubImage2D)
    CC_GLFP_HOOK_(CompressedTexImage2D, &compressedTexImage2D)
    CC_GLFP_HOOK_(CompressedTexSubImage2D, &compressedTexSubImage2D)
    CC_GLFP_UNSEEN_(CopyTexImage2D)
    CC_GLFP_UNSEEN_(CopyTexSubImage2D)
    CC_GLFP_HOOK_(PixelStorei, &pixelStorei)
    CC_GLFP_HOOK_(BindFramebuffer, &bindFramebuffer)
    CC_GLFP_HOOK_(VertexAttribPointer, &vertexAttribPointer)
    CC_GLFP_HOOK_(EnableVertexAttribArray, &setAttribEnabled<true>)
    CC_GLFP_HOOK_(DisableVertexAttribArray, &setAttribEnabled<false>)
    CC_GLFP_HOOK_(ShaderSource, &shaderSource)
    CC_GLFP_HOOK_(BindAttribLocation, &bindAttribLocation)
    CC_GLFP_HOOK_(ShaderBinary, &shaderBinary)
    CC_GLFP_HOOK_(Uniform1fv, &uniformVector<GLfloat, 1>)
    CC_GLFP_HOOK_(Uniform2fv, &uniformVector<GLfloat, 2>)
    CC_GLFP_HOOK_(Uniform3fv, &uniformVector<GLfloat, 3>)
    CC_GLFP_HOOK_(Uniform4fv, &uniformVector<GLfloat, 4>)
    CC_GLFP_HOOK_(Uniform1iv, &uniformVector<GLint, 1>)
    CC_GLFP_HOOK_(Uniform2iv, &uniformVector<GLint, 2>)
    CC_GLFP_HOOK_(Uniform3iv, &uniformVector<GLint, 3>)
    CC_GLFP_HOOK_(Uniform4iv, &uniformVector<GLint, 4>)
    CC_GLFP_HOOK_(UniformMatrix2fv, &uniformMatrix<2>)
    CC_GLFP_HOOK_(UniformMatrix3fv, &uniformMatrix<3>)
    CC_GLFP_HOOK_(UniformMatrix4fv, &uniformMatrix<4>)
    CC_GLFP_HOOK_(VertexAttrib1fv, &vertexAttribVector<1>)
    CC_GLFP_HOOK_(VertexAttrib2fv, &vertexAttribVector<2>)
    CC_GLFP_HOOK_(VertexAttrib3fv, &vertexAttribVector<3>)
    CC_GLFP_HOOK_(VertexAttrib4fv, &vertexAttribVector<4>)
    CC_GLFP_HOOK_(TexParameterfv, &texParameterVector<GLfloat>)
    CC_GLFP_HOOK_(TexParameteriv, &texParameterVector<GLint>)
    CC_GLFP_HOOK_(DeleteBuffers, &names)
    CC_GLFP_HOOK_(DeleteFramebuffers, &names)
    CC_GLFP_HOOK_(DeleteRenderbuffers, &names)
    CC_GLFP_HOOK_(DeleteTextures, &names)
    g_ccGL.GenBuffers = &hashedGen<&CCGLFunctions::GenBuffers, kEntryGenBuffers>;
    // Generating entries go through hashedGen, which runs the call before hashing so the new names
    // can be fed.
    g_ccGL.GenFramebuffers = &hashedGen<&CCGLFunctions::GenFramebuffers, kEntryGenFramebuffers>;
    g_ccGL.GenRenderbuffers = &hashedGen<&CCGLFunctions::GenRenderbuffers, kEntryGenRenderbuffers>;
    g_ccGL.GenTextures = &hashedGen<&CCGLFunctions::GenTextures, kEntryGenTextures>;

    // Drawing: not passed on in a dry run.
    CC_GLFP_DRAW_(Clear, nullptr)
    CC_GLFP_DRAW_(DrawArrays, &drawArrays)
    g_ccGL.DrawElements = &HashedDrawElements::call;

    // Extension entries are wrapped only when present, so a missing one stays null and callers'
    // null checks keep working.
    if (s.next.BindVertexArrayOES) {
        CC_GLFP_HOOK_(BindVertexArrayOES, &bindVertexArray)
    }
    if (s.next.GenVertexArraysOES) {
        g_ccGL.GenVertexArraysOES = &hashedGen<&CCGLFunctions::GenVertexArraysOES, kEntryGenVertexArraysOES>;
    }
    if (s.next.DeleteVertexArraysOES) {
        CC_GLFP_HOOK_(DeleteVertexArraysOES, &deleteVertexArrays)
    }
    if (s.next.MapBufferOES) {
        CC_GLFP_UNSEEN_(MapBufferOES)
    }
    if (s.next.UnmapBufferOES) {
        // Unmapping itself reads no client memory, so it is only hashed; the mapping already
        // marked the span volatile.
        CC_GLFP_WRAP_(UnmapBufferOES)
    }
    if (s.next.DiscardFramebufferEXT) {
        // Discarding changes framebuffer contents, so it counts as drawing: noted as a framebuffer
        // write and held back in a dry run.
        CC_GLFP_DRAW_(DiscardFramebufferEXT, &discardFramebuffer)
    }
#undef CC_GLFP_UNSEEN_
#undef CC_GLFP_DRAW_
#undef CC_GLFP_HOOK_
#undef CC_GLFP_WRAP_
#undef CC_GLFP_ENTRY_
}

void CCGLFingerprint::uninstall()
{
    State& s = state();
    if (!isInstalled()) {
        s.installed = false;
        return;
    }
    // The saved table goes back whole, dropping every wrapper; hash and volatile flag are left for
    // a final take.
    g_ccGL = s.next;
    s.installed = false;
    s.dryRun = false;
    s.paused = false;
}

bool CCGLFingerprint::isInstalled()
{
    // A test that put back the default table has taken the entries out.
    return state().installed && g_ccGL.DrawElements == &HashedDrawElements::call;
}

void CCGLFingerprint::beginDryRun()
{
    // Only drawing entries are held back; state-setting calls still reach GL.
    state().dryRun = true;
}

void CCGLFingerprint::endDryRun()
{
    state().dryRun = false;
}

void CCGLFingerprint::pause()
{
    // Hooks still track bindings and attributes, so hashing can resume without knowing less about
    // GL state.
    state().paused = true;
}

void CCGLFingerprint::resume()
{
    State& s = state();
    s.paused = false;
    // The volatile flag is kept, so a change made while paused is still reported.
    s.hash = 0;
}

CCGLFingerprint::Span CCGLFingerprint::take()
{
    State& s = state();
    // The span covers every call since the last take or resume; both values start over for the
    // next.
    Span span{s.hash, s.isVolatile};
    s.hash = 0;
    s.isVolatile = false;
    return span;
}

void CCGLFingerprint::touch()
{
    // For callers that change the picture in ways the wrappers cannot see.
    state().isVolatile = true;
}

} // namespace engine
