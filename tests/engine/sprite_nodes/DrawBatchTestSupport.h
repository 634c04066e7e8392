#pragma once

// For the tests of joined sprite draws: the GL draw calls counted through
// the engine's GL table, and the whole 960x640 frame read back so that a
// frame drawn with joined draws can be compared with one drawn without.

#include <string>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/platform/CCGL.h"
#include "engine/sprite_nodes/CCSpriteDrawBatch.h"

namespace drawbatchtest {

// Counts glDrawArrays and glDrawElements while it lives.
class DrawCallCounter {
public:
    DrawCallCounter()
    {
        s_original = engine::g_ccGL;
        s_calls = 0;
        engine::g_ccGL.DrawArrays = &drawArrays;
        engine::g_ccGL.DrawElements = &drawElements;
    }
    ~DrawCallCounter() { engine::g_ccGL = s_original; }
    int calls() const { return s_calls; }
    void reset() { s_calls = 0; }

private:
    static void GL_APIENTRY drawArrays(GLenum mode, GLint first, GLsizei count)
    {
        ++s_calls;
        s_original.DrawArrays(mode, first, count);
    }
    static void GL_APIENTRY drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
    {
        ++s_calls;
        s_original.DrawElements(mode, count, type, indices);
    }
    static inline engine::CCGLFunctions s_original{};
    static inline int s_calls = 0;
};

// The frame's RGBA bytes, bottom row first.
inline std::vector<unsigned char> readFrame(int width = 960, int height = 640)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// How one frame came out: its pixels and the GL draw calls it took.
struct Frame {
    std::vector<unsigned char> pixels;
    int drawCalls = 0;
};

// Draws one frame of the director with sprite draws joined or not.
inline Frame drawFrame(engine::CCDirector* director, bool joined)
{
    engine::CCSpriteDrawBatch::shared()->setEnabled(joined);
    Frame frame;
    {
        DrawCallCounter counter;
        director->mainLoop();
        frame.drawCalls = counter.calls();
    }
    frame.pixels = readFrame();
    engine::CCSpriteDrawBatch::shared()->setEnabled(true);
    return frame;
}

// "" when both frames have the same pixels, else where the first few differ.
inline std::string differences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b,
                               int width = 960)
{
    if (a.size() != b.size()) {
        return "frames of different sizes";
    }
    std::string out;
    int count = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3]) {
            if (count++ < 4) {
                const size_t p = i / 4;
                out += " (" + std::to_string(p % width) + ", " + std::to_string(p / width) + "): " +
                       std::to_string(a[i]) + "," + std::to_string(a[i + 1]) + "," + std::to_string(a[i + 2]) +
                       " vs " + std::to_string(b[i]) + "," + std::to_string(b[i + 1]) + "," + std::to_string(b[i + 2]);
            }
        }
    }
    if (count > 0) {
        out = std::to_string(count) + " pixels differ:" + out;
    }
    return out;
}

} // namespace drawbatchtest
