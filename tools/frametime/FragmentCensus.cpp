// A measuring aid, loaded into the client with LD_PRELOAD on its own:
// every Nth frame drawn to the window, it writes each draw call of that
// frame with the pixels it covers, so that a software rasteriser's work can
// be put down to the nodes that cause it.
//
//   LD_PRELOAD=build/libfragcensus.so FRAGMENTS_LOG=FILE [FRAGMENTS_EVERY=N] scripts/run.sh ...
//
//   frame 900: 60 draws, 1719835 pixels (2.80 surfaces)
//     614400 program=19 texture=11 638x64 1908/1401 blend=1,303 stencil=1 scissor=0 fbo=0 vertices=4
//
// N is 150 unless given (1 to 100000). The pixels are the draw's triangles
// in window coordinates, clipped to the viewport and the scissor box
// (neither the stencil nor the depth test is taken into account), placed
// by the program's "CC_MVPMatrix". So that every vertex passes through the
// calls seen here, the client is told that vertex array objects and buffer
// mapping are missing: a run with this aid draws the same pixels, but its
// frame times are not the figures (use FrameTimeLog for those).
#include <dlfcn.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Attribute {
    GLint size = 0;
    GLenum type = 0;
    GLsizei stride = 0;
    const void* pointer = nullptr;
    GLuint buffer = 0;
    bool normalized = false;
};

struct TextureSize {
    GLsizei width = 0;
    GLsizei height = 0;
    GLint format = 0;
    GLenum type = 0;
};

struct Census {
    GLuint program = 0;
    std::map<GLuint, GLint> mvpLocation;                         // program -> location
    std::map<std::pair<GLuint, GLint>, std::vector<float>> matrices;  // (program, location) -> matrix
    std::map<GLuint, std::vector<unsigned char>> buffers;        // buffer -> its bytes
    GLuint arrayBuffer = 0;
    GLuint elementBuffer = 0;
    Attribute position;
    std::map<GLuint, TextureSize> textures;
    GLenum activeUnit = GL_TEXTURE0;
    GLuint texture = 0;  // bound to unit 0
    bool blend = false;
    bool scissor = false;
    bool stencil = false;
    GLenum src = GL_ONE;
    GLenum dst = GL_ZERO;
    bool fbo = false;
    GLint viewport[4] = {0, 0, 0, 0};
    GLint scissorBox[4] = {0, 0, 0, 0};
    double surface = 0;  // the largest viewport's pixels
    long frame = 0;
    long every = 150;
    std::vector<std::pair<double, std::string>> draws;
    double pixels = 0;
    FILE* log = nullptr;
};

Census& census()
{
    static Census c;
    static bool opened = false;
    if (!opened) {
        opened = true;
        if (const char* every = std::getenv("FRAGMENTS_EVERY")) {
            char* end = nullptr;
            const long n = std::strtol(every, &end, 10);
            if (end == every || *end != '\0' || n < 1 || n > 100000) {
                std::fprintf(stderr, "fragcensus: FRAGMENTS_EVERY=%s is not 1 to 100000; every 150th frame is written\n",
                             every);
            } else {
                c.every = n;
            }
        }
        const char* path = std::getenv("FRAGMENTS_LOG");
        if (path && *path) {
            c.log = std::fopen(path, "w");
            if (!c.log) {
                std::fprintf(stderr, "fragcensus: cannot write %s; no draws are logged\n", path);
            }
        }
    }
    return c;
}

bool sampling()
{
    const Census& c = census();
    return c.log && c.frame > 0 && c.frame % c.every == 0;
}

template <typename Fn>
Fn next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// The vertex's position (x, y, z, w); false when its bytes are not known.
bool positionOf(const Attribute& a, GLuint vertex, float out[4])
{
    // Missing components default to (0, 0, 0, 1), the values GL itself supplies for a short
    // position.
    out[0] = out[1] = out[2] = 0;
    out[3] = 1;
    // Only float positions of one to four components are read; any other type returns false and
    // leaves the default position.
    if (a.type != GL_FLOAT || a.size < 1 || a.size > 4) {
        return false;
    }
    // A stride of 0 means tightly packed: three floats make 12 bytes, so vertex 5 starts 60 bytes
    // in.
    const size_t stride = a.stride ? static_cast<size_t>(a.stride) : sizeof(float) * static_cast<size_t>(a.size);
    const size_t offset = stride * vertex;
    const unsigned char* bytes = nullptr;
    if (a.buffer) {
        const auto it = census().buffers.find(a.buffer);
        const size_t start = reinterpret_cast<size_t>(a.pointer);
        // The whole vertex must lie inside the mirrored bytes; a buffer never given data through
        // glBufferData is not found and gives false.
        if (it == census().buffers.end() || start + offset + sizeof(float) * a.size > it->second.size()) {
            return false;
        }
        bytes = it->second.data() + start + offset;
    } else if (a.pointer) {
        // Client-side arrays are read straight from the client's memory while the draw call is in
        // progress.
        bytes = static_cast<const unsigned char*>(a.pointer) + offset;
    } else {
        return false;
    }
    std::memcpy(out, bytes, sizeof(float) * static_cast<size_t>(a.size));
    return true;
}

// Works out the window pixels one draw covers and appends them, with a description of the state it
// was drawn in, to the frame's list. Each vertex is transformed by the current program's
// CC_MVPMatrix, or by the identity when none has been seen for it, then mapped to window
// coordinates and clamped, and the areas of the triangles are summed.
void noteDraw(GLenum mode, const std::vector<GLuint>& vertices)
{
    Census& c = census();
    std::vector<float> m(16, 0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    const auto location = c.mvpLocation.find(c.program);
    if (location != c.mvpLocation.end()) {
        const auto matrix = c.matrices.find({c.program, location->second});
        if (matrix != c.matrices.end()) {
            m = matrix->second;
        }
    }
    // The clip box is the viewport, narrowed to its overlap with the scissor box while the scissor
    // test is on. Vertices are clamped into it, so a triangle partly outside counts only its
    // clamped shape.
    double left = c.viewport[0], bottom = c.viewport[1];
    double right = left + c.viewport[2], top = bottom + c.viewport[3];
    if (c.scissor) {
        left = std::max(left, static_cast<double>(c.scissorBox[0]));
        bottom = std::max(bottom, static_cast<double>(c.scissorBox[1]));
        right = std::min(right, static_cast<double>(c.scissorBox[0] + c.scissorBox[2]));
        top = std::min(top, static_cast<double>(c.scissorBox[1] + c.scissorBox[3]));
    }
    // Turns false if any position could not be read; the draw is still summed with default
    // positions and its line is marked.
    bool known = true;
    const auto window = [&](GLuint vertex, double& x, double& y) {
        float p[4];
        known = positionOf(c.position, vertex, p) && known;
        // The matrix is column-major, as glUniformMatrix4fv uploads it, so m[12] and m[13] carry
        // the translation.
        const double cx = m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12] * p[3];
        const double cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13] * p[3];
        double cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15] * p[3];
        // A w of 0 would divide by zero, so it is treated as 1.
        if (cw == 0) {
            cw = 1;
        }
        // Normalized device coordinates to window: with viewport 0,0,640,480, x = 0 maps to 320
        // and x = -1 to 0.
        x = std::clamp(c.viewport[0] + (cx / cw + 1) * 0.5 * c.viewport[2], left, right);
        y = std::clamp(c.viewport[1] + (cy / cw + 1) * 0.5 * c.viewport[3], bottom, top);
    };
    double pixels = 0;
    const auto triangle = [&](size_t a, size_t b, size_t d) {
        double x[3], y[3];
        window(vertices[a], x[0], y[0]);
        window(vertices[b], x[1], y[1]);
        window(vertices[d], x[2], y[2]);
        // Half the absolute cross product of two edges: (0,0), (640,0) and (0,480) give 153600
        // pixels.
        pixels += std::fabs((x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0])) / 2;
    };
    const size_t n = vertices.size();
    // n vertices give n/3 triangles, rounded down, for GL_TRIANGLES and n - 2 for strips and fans.
    // Other modes, such as lines and points, add no pixels but are still listed.
    if (mode == GL_TRIANGLES) {
        for (size_t k = 0; k + 2 < n; k += 3) {
            triangle(k, k + 1, k + 2);
        }
    } else if (mode == GL_TRIANGLE_STRIP) {
        for (size_t k = 0; k + 2 < n; ++k) {
            triangle(k, k + 1, k + 2);
        }
    } else if (mode == GL_TRIANGLE_FAN) {
        for (size_t k = 1; k + 1 < n; ++k) {
            triangle(0, k, k + 1);
        }
    }
    // The texture bound to unit 0; operator[] inserts an all-zero entry for one never uploaded,
    // which prints as 0x0 0/0.
    const TextureSize& t = c.textures[c.texture];
    char text[256];
    // Formats, types and blend factors are printed in hex, prefixed with off: when blending is
    // disabled; the description is cut at 255 characters.
    std::snprintf(text, sizeof text,
                  "program=%u texture=%u %dx%d %x/%x blend=%s%x,%x stencil=%d scissor=%d fbo=%d vertices=%zu%s",
                  c.program, c.texture, t.width, t.height, static_cast<unsigned>(t.format), t.type,
                  c.blend ? "" : "off:", c.src, c.dst, c.stencil ? 1 : 0, c.scissor ? 1 : 0, c.fbo ? 1 : 0, n,
                  known ? "" : " (positions not seen)");
    c.draws.emplace_back(pixels, text);
    c.pixels += pixels;
}

// Writes the frame that just ended, if it was sampled and drew anything: a summary line, then one
// line per draw in call order, pixels first. Flushing after each frame puts every written frame in
// the file even when the client ends without closing it.
void writeFrame()
{
    Census& c = census();
    if (!sampling() || c.draws.empty()) {
        return;
    }
    std::fprintf(c.log, "frame %ld: %zu draws, %.0f pixels (%.2f surfaces)\n", c.frame, c.draws.size(), c.pixels,
                 c.surface > 0 ? c.pixels / c.surface : 0.0);
    for (const auto& draw : c.draws) {
        std::fprintf(c.log, "  %8.0f %s\n", draw.first, draw.second.c_str());
    }
    std::fflush(c.log);
}

// Names the client must not obtain: any containing VertexArray or MapBuffer. Without them it draws
// through the calls wrapped here.
bool hidden(const char* name)
{
    return name && (std::strstr(name, "VertexArray") || std::strstr(name, "MapBuffer"));
}

// The flag of a capability the census tells apart, or null.
bool* capability(GLenum cap)
{
    Census& c = census();
    switch (cap) {
    case GL_BLEND: return &c.blend;
    case GL_SCISSOR_TEST: return &c.scissor;
    case GL_STENCIL_TEST: return &c.stencil;
    default: return nullptr;
    }
}

} // namespace

extern "C" {

// Returns null for hidden names, as if the driver lacked them; every other name is passed through.
void* SDL_GL_GetProcAddress(const char* name)
{
    static auto fn = next<void* (*)(const char*)>("SDL_GL_GetProcAddress");
    return hidden(name) ? nullptr : fn(name);
}

const GLubyte* GL_APIENTRY glGetString(GLenum name)
{
    static auto fn = next<const GLubyte*(GL_APIENTRY*)(GLenum)>("glGetString");
    const GLubyte* value = fn(name);
    if (name != GL_EXTENSIONS || !value) {
        return value;
    }
    // Static, so the returned pointer stays valid after return; each GL_EXTENSIONS query rewrites
    // it.
    static std::string extensions;
    extensions = reinterpret_cast<const char*>(value);
    for (const char* gone : {"GL_OES_vertex_array_object", "GL_OES_mapbuffer"}) {
        size_t at;
        while ((at = extensions.find(gone)) != std::string::npos) {
            // Replaces only the first 3 characters, GL_, so GL_OES_mapbuffer becomes
            // GL_HIDDEN_OES_mapbuffer. The new name no longer contains the searched one, so the
            // loop ends.
            extensions.replace(at, 3, "GL_HIDDEN_");
        }
    }
    return reinterpret_cast<const GLubyte*>(extensions.c_str());
}

void GL_APIENTRY glUseProgram(GLuint program)
{
    census().program = program;
    static auto fn = next<void(GL_APIENTRY*)(GLuint)>("glUseProgram");
    fn(program);
}

GLint GL_APIENTRY glGetUniformLocation(GLuint program, const GLchar* name)
{
    static auto fn = next<GLint(GL_APIENTRY*)(GLuint, const GLchar*)>("glGetUniformLocation");
    const GLint location = fn(program, name);
    if (name && std::strcmp(name, "CC_MVPMatrix") == 0) {
        census().mvpLocation[program] = location;
    }
    return location;
}

void GL_APIENTRY glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* value)
{
    // Only the first of count matrices is kept. It is stored under the program current now, so a
    // location shared by two programs keeps a matrix for each.
    if (count >= 1 && value) {
        census().matrices[{census().program, location}].assign(value, value + 16);
    }
    static auto fn = next<void(GL_APIENTRY*)(GLint, GLsizei, GLboolean, const GLfloat*)>("glUniformMatrix4fv");
    fn(location, count, transpose, value);
}

void GL_APIENTRY glBindBuffer(GLenum target, GLuint buffer)
{
    (target == GL_ARRAY_BUFFER ? census().arrayBuffer : census().elementBuffer) = buffer;
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLuint)>("glBindBuffer");
    fn(target, buffer);
}

void GL_APIENTRY glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    if (size >= 0) {
        // Mirrors the upload into the copy for the buffer bound to that target; with null data the
        // copy is zero-filled to the given size.
        std::vector<unsigned char>& bytes =
            census().buffers[target == GL_ARRAY_BUFFER ? census().arrayBuffer : census().elementBuffer];
        bytes.assign(static_cast<size_t>(size), 0);
        if (data) {
            std::memcpy(bytes.data(), data, static_cast<size_t>(size));
        }
    }
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLsizeiptr, const void*, GLenum)>("glBufferData");
    fn(target, size, data, usage);
}

void GL_APIENTRY glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data)
{
    std::vector<unsigned char>& bytes =
        census().buffers[target == GL_ARRAY_BUFFER ? census().arrayBuffer : census().elementBuffer];
    // An update that would run past the end of the copy is left out of the mirror but still
    // forwarded.
    if (data && offset >= 0 && size >= 0 && static_cast<size_t>(offset + size) <= bytes.size()) {
        std::memcpy(bytes.data() + offset, data, static_cast<size_t>(size));
    }
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLintptr, GLsizeiptr, const void*)>("glBufferSubData");
    fn(target, offset, size, data);
}

void GL_APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                       const void* pointer)
{
    if (index == 0) {  // the position
        // The array buffer bound at this moment is recorded, as GL records it; the pointer is then
        // an offset into that buffer.
        census().position = Attribute{size, type, stride, pointer, census().arrayBuffer, normalized != 0};
    }
    static auto fn =
        next<void(GL_APIENTRY*)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)>("glVertexAttribPointer");
    fn(index, size, type, normalized, stride, pointer);
}

void GL_APIENTRY glActiveTexture(GLenum unit)
{
    census().activeUnit = unit;
    static auto fn = next<void(GL_APIENTRY*)(GLenum)>("glActiveTexture");
    fn(unit);
}

void GL_APIENTRY glBindTexture(GLenum target, GLuint texture)
{
    // Only unit 0 is tracked, so binds made while another unit is active leave the census
    // unchanged.
    if (target == GL_TEXTURE_2D && census().activeUnit == GL_TEXTURE0) {
        census().texture = texture;
    }
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLuint)>("glBindTexture");
    fn(target, texture);
}

void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                              GLint border, GLenum format, GLenum type, const void* pixels)
{
    // Sizes are recorded for the texture bound to unit 0, and only for level 0.
    if (target == GL_TEXTURE_2D && level == 0 && census().activeUnit == GL_TEXTURE0) {
        census().textures[census().texture] = TextureSize{width, height, internalFormat, type};
    }
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                                             const void*)>("glTexImage2D");
    fn(target, level, internalFormat, width, height, border, format, type, pixels);
}

void GL_APIENTRY glEnable(GLenum cap)
{
    if (bool* on = capability(cap)) *on = true;
    static auto fn = next<void(GL_APIENTRY*)(GLenum)>("glEnable");
    fn(cap);
}

void GL_APIENTRY glDisable(GLenum cap)
{
    if (bool* on = capability(cap)) *on = false;
    static auto fn = next<void(GL_APIENTRY*)(GLenum)>("glDisable");
    fn(cap);
}

void GL_APIENTRY glBlendFunc(GLenum src, GLenum dst)
{
    census().src = src;
    census().dst = dst;
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLenum)>("glBlendFunc");
    fn(src, dst);
}

void GL_APIENTRY glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    Census& c = census();
    c.viewport[0] = x;
    c.viewport[1] = y;
    c.viewport[2] = width;
    c.viewport[3] = height;
    // The surface keeps the largest viewport area seen in the run, framebuffer viewports included:
    // 640 by 960 gives 614400.
    c.surface = std::max(c.surface, static_cast<double>(width) * height);
    static auto fn = next<void(GL_APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glViewport");
    fn(x, y, width, height);
}

void GL_APIENTRY glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    Census& c = census();
    c.scissorBox[0] = x;
    c.scissorBox[1] = y;
    c.scissorBox[2] = width;
    c.scissorBox[3] = height;
    static auto fn = next<void(GL_APIENTRY*)(GLint, GLint, GLsizei, GLsizei)>("glScissor");
    fn(x, y, width, height);
}

void GL_APIENTRY glBindFramebuffer(GLenum target, GLuint framebuffer)
{
    census().fbo = framebuffer != 0;
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLuint)>("glBindFramebuffer");
    fn(target, framebuffer);
}

// A clear of the window's colour starts a frame.
void GL_APIENTRY glClear(GLbitfield mask)
{
    Census& c = census();
    // Clears of a framebuffer object, or of depth or stencil alone, do not start a frame. The
    // finished frame is written before its draws are dropped and the counter moves on.
    if (!c.fbo && (mask & GL_COLOR_BUFFER_BIT)) {
        writeFrame();
        c.draws.clear();
        c.pixels = 0;
        ++c.frame;
    }
    static auto fn = next<void(GL_APIENTRY*)(GLbitfield)>("glClear");
    fn(mask);
}

void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    // Only sampled frames pay for the vertex list: first = 4 and count = 3 give vertices 4, 5 and
    // 6.
    if (sampling() && first >= 0 && count > 0) {
        std::vector<GLuint> vertices(static_cast<size_t>(count));
        for (GLsizei k = 0; k < count; ++k) {
            vertices[static_cast<size_t>(k)] = static_cast<GLuint>(first + k);
        }
        noteDraw(mode, vertices);
    }
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    fn(mode, first, count);
}

void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    Census& c = census();
    // Only 16- and 8-bit indices are read; other index types leave the draw unlisted.
    if (sampling() && count > 0 && (type == GL_UNSIGNED_SHORT || type == GL_UNSIGNED_BYTE)) {
        const size_t size = type == GL_UNSIGNED_SHORT ? 2 : 1;
        const unsigned char* bytes = static_cast<const unsigned char*>(indices);
        // With an element buffer bound, indices is a byte offset into its copy. A range past the
        // end of the copy, or an unknown buffer that operator[] adds as empty, skips the draw.
        if (c.elementBuffer) {
            const std::vector<unsigned char>& buffer = c.buffers[c.elementBuffer];
            const size_t start = reinterpret_cast<size_t>(indices);
            bytes = start + size * static_cast<size_t>(count) <= buffer.size() ? buffer.data() + start : nullptr;
        }
        if (bytes) {
            std::vector<GLuint> vertices(static_cast<size_t>(count));
            for (size_t k = 0; k < vertices.size(); ++k) {
                // Byte indices are read directly. 16-bit ones are copied bytewise in the machine's
                // byte order, so an odd offset needs no alignment.
                GLushort index = bytes[k];
                if (size == 2) {
                    std::memcpy(&index, bytes + 2 * k, 2);
                }
                vertices[k] = index;
            }
            noteDraw(mode, vertices);
        }
    }
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    fn(mode, count, type, indices);
}

} // extern "C"
