// The second half of the frame-time aid: with GLSTATES_LOG=FILE, each draw
// call whose GL state has not been drawn with before in the run is written
// to FILE as
//
//   HH:MM:SS.mmm program=P blend=SRC,DST tex=FORMAT/TYPE[/npot] filter=MIN,MAG
//                wrap=S,T fbo=0|1 scissor=0|1
//                stencil=0|FUNC/PASS mode=PRIMITIVE vertex=ATTRIBUTES
//
// (one line). A software GL driver compiles a new pipeline variant for
// such a state the first time it is drawn; the lines tell which screens
// meet states first.
#include <dlfcn.h>
#include <time.h>

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

// What a texture contributes to a draw's key. The filter and wrap defaults are GL's initial
// values, so a texture never given parameters is keyed as GL would sample it.
struct TextureInfo {
    GLint format = 0;
    GLenum type = 0;
    bool powerOfTwo = true; // both sides a power of two
    GLint minFilter = GL_NEAREST_MIPMAP_LINEAR;
    GLint magFilter = GL_LINEAR;
    GLint wrapS = GL_REPEAT;
    GLint wrapT = GL_REPEAT;
};

// The GL state mirrored from the client's calls, the keys already written and the log. There is
// one instance, reached through state().
struct State {
    GLuint program = 0;
    GLenum active = GL_TEXTURE0;
    // A unit never bound reads as texture 0 through operator[].
    std::map<GLenum, GLuint> bound; // texture unit -> texture
    std::map<GLuint, TextureInfo> textures;
    bool blend = false;
    GLenum src = GL_ONE;
    GLenum dst = GL_ZERO;
    bool fbo = false;
    bool scissor = false;
    bool stencil = false;
    GLenum stencilFunc = GL_ALWAYS;
    GLenum stencilPass = GL_KEEP;
    std::map<GLuint, std::string> attributes; // index -> size/type/normalized/stride
    // Every key written so far in the run; a draw whose key is already here writes nothing.
    std::set<std::string> seen;
    FILE* log = nullptr;
};

// Creates the state on first use and opens GLSTATES_LOG once. Without it, or when the file cannot
// be opened, state is still tracked but noteDraw writes nothing. The log is line-buffered, so each
// line reaches the file as it is written.
State& state()
{
    static State s;
    static bool opened = false;
    if (!opened) {
        opened = true;
        const char* path = std::getenv("GLSTATES_LOG");
        if (path && *path) {
            s.log = std::fopen(path, "w");
            if (!s.log) {
                std::fprintf(stderr, "frametime: cannot write %s; no GL states are logged\n", path);
            } else {
                setvbuf(s.log, nullptr, _IOLBF, 0);
            }
        }
    }
    return s;
}

// The entry for the texture bound to the active unit, created with defaults by operator[] when
// missing; texture 0 gets an entry like any other.
TextureInfo& boundTexture()
{
    State& s = state();
    return s.textures[s.bound[s.active]];
}

// Builds a key from the state that is part of each draw and writes it, with the local wall-clock
// time, the first time the key occurs. Only the texture on unit 0 enters the key.
void noteDraw(GLenum mode)
{
    State& s = state();
    if (!s.log) {
        return;
    }
    const TextureInfo& t = s.textures[s.bound[GL_TEXTURE0]];
    std::string layout;
    // Each attribute index ever given a pointer stays in the layout, in index order, as
    // index:size/type/normalized/stride.
    for (const auto& attribute : s.attributes) {
        layout += " " + attribute.second;
    }
    // Stencil reads 0 while the test is off; otherwise it is the function and the pass operation
    // in hex.
    char stencil[32] = "0";
    if (s.stencil) {
        std::snprintf(stencil, sizeof stencil, "%x/%x", s.stencilFunc, s.stencilPass);
    }
    char key[512];
    std::snprintf(key, sizeof key, "program=%u blend=%s%x,%x tex=%x/%x%s filter=%x,%x wrap=%x,%x fbo=%d scissor=%d stencil=%s mode=%x vertex=%s",
                  s.program, s.blend ? "" : "off:", s.src, s.dst, t.format, t.type, t.powerOfTwo ? "" : "/npot", t.minFilter, t.magFilter,
                  t.wrapS, t.wrapT, s.fbo ? 1 : 0, s.scissor ? 1 : 0, stencil, mode, layout.c_str());
    // insert returns false for a key already present, so each distinct state is written once per
    // run.
    if (!s.seen.insert(key).second) {
        return;
    }
    struct timespec wall;
    clock_gettime(CLOCK_REALTIME, &wall);
    struct tm parts;
    localtime_r(&wall.tv_sec, &parts);
    // The time is printed as HH:MM:SS.mmm, with the nanoseconds cut to milliseconds.
    std::fprintf(s.log, "%02d:%02d:%02d.%03ld %s\n", parts.tm_hour, parts.tm_min, parts.tm_sec,
                 wall.tv_nsec / 1000000, key);
}

// The flag of a capability the census tells apart, or null.
bool* capability(GLenum cap)
{
    State& s = state();
    switch (cap) {
    case GL_BLEND: return &s.blend;
    case GL_SCISSOR_TEST: return &s.scissor;
    case GL_STENCIL_TEST: return &s.stencil;
    default: return nullptr;
    }
}

// The definition of name that follows this library in the lookup order, which is the client's real
// entry point; each wrapper looks it up once into a function-local static.
template <typename Fn>
Fn next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" void GL_APIENTRY glUseProgram(GLuint program)
{
    state().program = program;
    static auto fn = next<void(GL_APIENTRY*)(GLuint)>("glUseProgram");
    fn(program);
}
extern "C" void GL_APIENTRY glBlendFunc(GLenum src, GLenum dst)
{
    state().src = src;
    state().dst = dst;
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLenum)>("glBlendFunc");
    fn(src, dst);
}
extern "C" void GL_APIENTRY glEnable(GLenum cap)
{
    if (bool* on = capability(cap)) *on = true;
    static auto fn = next<void(GL_APIENTRY*)(GLenum)>("glEnable");
    fn(cap);
}
extern "C" void GL_APIENTRY glDisable(GLenum cap)
{
    if (bool* on = capability(cap)) *on = false;
    static auto fn = next<void(GL_APIENTRY*)(GLenum)>("glDisable");
    fn(cap);
}
extern "C" void GL_APIENTRY glActiveTexture(GLenum unit)
{
    state().active = unit;
    static auto fn = next<void(GL_APIENTRY*)(GLenum)>("glActiveTexture");
    fn(unit);
}
extern "C" void GL_APIENTRY glBindTexture(GLenum target, GLuint texture)
{
    // Only 2D binds are tracked, one texture per active unit.
    if (target == GL_TEXTURE_2D) {
        State& s = state();
        s.bound[s.active] = texture;
    }
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLuint)>("glBindTexture");
    fn(target, texture);
}
extern "C" void GL_APIENTRY glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                                  GLint border, GLenum format, GLenum type, const void* pixels)
{
    if (target == GL_TEXTURE_2D && level == 0) {
        boundTexture().format = internalFormat;
        boundTexture().type = type;
        // n & (n - 1) clears the lowest set bit, leaving 0 only for powers of two: 64 passes and
        // 638 does not, so a 638x64 texture is keyed as npot.
        const auto pow2 = [](GLsizei n) { return n > 0 && (n & (n - 1)) == 0; };
        boundTexture().powerOfTwo = pow2(width) && pow2(height);
    }
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>("glTexImage2D");
    fn(target, level, internalFormat, width, height, border, format, type, pixels);
}
extern "C" void GL_APIENTRY glTexParameteri(GLenum target, GLenum name, GLint value)
{
    // Parameters go to the texture bound to the active unit, as in GL. Names other than the four
    // filters and wraps are forwarded without being recorded.
    if (target == GL_TEXTURE_2D) {
        TextureInfo& t = boundTexture();
        if (name == GL_TEXTURE_MIN_FILTER) {
            t.minFilter = value;
        } else if (name == GL_TEXTURE_MAG_FILTER) {
            t.magFilter = value;
        } else if (name == GL_TEXTURE_WRAP_S) {
            t.wrapS = value;
        } else if (name == GL_TEXTURE_WRAP_T) {
            t.wrapT = value;
        }
    }
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLenum, GLint)>("glTexParameteri");
    fn(target, name, value);
}
extern "C" void GL_APIENTRY glBindFramebuffer(GLenum target, GLuint framebuffer)
{
    state().fbo = framebuffer != 0;
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLuint)>("glBindFramebuffer");
    fn(target, framebuffer);
}
extern "C" void GL_APIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    // The state is noted before the draw is forwarded, so its line is written before the driver
    // handles the draw.
    noteDraw(mode);
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLint, GLsizei)>("glDrawArrays");
    fn(mode, first, count);
}
extern "C" void GL_APIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    noteDraw(mode);
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLsizei, GLenum, const void*)>("glDrawElements");
    fn(mode, count, type, indices);
}
extern "C" void GL_APIENTRY glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized,
                                                  GLsizei stride, const void* pointer)
{
    char text[64];
    // The new description replaces any earlier one for the same index.
    std::snprintf(text, sizeof text, "%u:%d/%x/%d/%d", index, size, type, normalized ? 1 : 0, stride);
    state().attributes[index] = text;
    static auto fn = next<void(GL_APIENTRY*)(GLuint, GLint, GLenum, GLboolean, GLsizei, const void*)>(
        "glVertexAttribPointer");
    fn(index, size, type, normalized, stride, pointer);
}
extern "C" void GL_APIENTRY glStencilFunc(GLenum func, GLint ref, GLuint mask)
{
    // Only the function enters the key; the reference value and the mask do not.
    state().stencilFunc = func;
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLint, GLuint)>("glStencilFunc");
    fn(func, ref, mask);
}
extern "C" void GL_APIENTRY glStencilOp(GLenum fail, GLenum depthFail, GLenum pass)
{
    // Only the operation for a passing stencil and depth test is kept.
    state().stencilPass = pass;
    static auto fn = next<void(GL_APIENTRY*)(GLenum, GLenum, GLenum)>("glStencilOp");
    fn(fail, depthFail, pass);
}
