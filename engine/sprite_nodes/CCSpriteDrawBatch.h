#pragma once

// Joins the draws of consecutive sprites that share program, texture and
// blend function into one GL draw call.
//
// While the director draws a frame (between begin and end) a sprite that
// draws itself hands its quad here instead of drawing it. Quads wait as
// long as the sprites that follow have the same program, texture and blend
// function; the first GL call of anyone else (another node's draw, a stencil
// or scissor change, a uniform, a texture upload, a framebuffer switch)
// draws the waiting quads first, through the engine's GL table, so every
// pixel is drawn in the same order and with the same state as without the
// batch. A quad that waits alone is drawn exactly as the sprite would have
// drawn it; two or more are multiplied by their matrices here and drawn
// with one indexed call under an identity matrix. The draw counter counts
// the GL draw calls made.
//
// Only programs that place vertices by "CC_MVPMatrix" alone take part
// (CCGLProgram::placesVerticesByMVPOnly); other sprites draw at once.
// Main (GL) thread only.

#include <vector>

#include "engine/base/ccTypes.h"
#include "engine/math/kmMat4.h"
#include "engine/platform/CCGL.h"

namespace engine {

class CCGLProgram;
class CCTexture2D;

class CCSpriteDrawBatch {
public:
    static CCSpriteDrawBatch* shared();

    // Quads may wait from begin until end, which draws what waits. Calls
    // nest; the outermost end draws.
    void begin();
    void end();
    bool isActive() const { return m_depth > 0 && m_enabled; }

    // Takes the quad (in node space, placed by the current projection and
    // model-view matrices) to be drawn with the program, texture and blend
    // function. False when nothing is taken: outside a frame, with the
    // batch turned off, or for a program that cannot take part; the caller
    // then draws the quad itself.
    bool add(CCGLProgram* program, CCTexture2D* texture, const ccBlendFunc& blend, const ccV3F_C4B_T2F_Quad& quad);

    // Draws the waiting quads now.
    void flush();

    unsigned int waitingQuads() const { return m_count; }

    // Turned off, sprites draw one call each as before (for comparisons).
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }

private:
    CCSpriteDrawBatch();

    // A vertex multiplied by its matrix: clip coordinates, colour, texture
    // coordinates.
    struct ClipVertex {
        GLfloat x, y, z, w;
        ccColor4B colors;
        ccTex2F texCoords;
    };

    void appendClipQuad(const ccV3F_C4B_T2F_Quad& quad, const kmMat4& mvp);
    void drawWaiting();
    void hookGL();
    void unhookGL();

    int m_depth;
    bool m_enabled;
    bool m_drawing;
    bool m_hooked;
    // The run waiting: its state, its first quad as given with its matrix,
    // and (from the second quad on) every quad in clip coordinates.
    CCGLProgram* m_program;
    CCTexture2D* m_texture;
    ccBlendFunc m_blend;
    unsigned int m_count;
    ccV3F_C4B_T2F_Quad m_firstQuad;
    kmMat4 m_firstMVP;
    std::vector<ClipVertex> m_vertices;
    std::vector<GLushort> m_indices;
    // The GL table as it was when quads began to wait.
    CCGLFunctions m_savedGL;
    CCGLFunctions m_hookedGL;
};

} // namespace engine
