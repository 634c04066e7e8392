/*
 * Keeps one shared batch that collects sprite quads with the same program, texture and blend
 * function and draws them together. The first quad of a run retains program and texture, keeps the
 * quad with its matrix, and swaps the engine's GL table for entries that draw the run before
 * making their call. Later quads are stored in clip coordinates, and a change of state or a full
 * run flushes first. flush restores the saved table, draws, clears the run and releases what it
 * retained. The outermost end flushes too.
 */
#include "engine/sprite_nodes/CCSpriteDrawBatch.h"

#include <cstddef>
#include <cstring>

#include "engine/CCDirector.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/textures/CCTexture2D.h"

namespace engine {

namespace {

// 16-bit indices address 65536 vertices: four per quad.
const unsigned int kMaxQuadsPerDraw = 65536 / 4;

CCSpriteDrawBatch* s_shared = nullptr;

// The entry put into the GL table while quads wait: it draws them, which
// puts the table back, then makes the call it stands for.
template <typename F, F CCGLFunctions::*Member>
struct DrawWaitingFirst;

// Taking the member pointer's function type apart gives call exactly the signature of the entry it
// replaces.
template <typename R, typename... A, R(GL_APIENTRY* CCGLFunctions::*Member)(A...)>
struct DrawWaitingFirst<R(GL_APIENTRY*)(A...), Member> {
    static R GL_APIENTRY call(A... args)
    {
        // flush restores g_ccGL before the next line reads it, so the call reaches the saved entry
        // and not this hook again.
        s_shared->flush();
        return (g_ccGL.*Member)(args...);
    }
};

// Set as g_ccGLDrawWaiting only while the table is hooked.
void drawWaitingQuads()
{
    s_shared->flush();
}

} // namespace

CCSpriteDrawBatch* CCSpriteDrawBatch::shared()
{
    if (!s_shared) {
        s_shared = new CCSpriteDrawBatch();
    }
    return s_shared;
}

CCSpriteDrawBatch::CCSpriteDrawBatch()
    : m_depth(0)
    , m_enabled(true)
    , m_drawing(false)
    , m_hooked(false)
    , m_program(nullptr)
    , m_texture(nullptr)
    , m_blend{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
    , m_count(0)
    , m_firstQuad()
    , m_firstMVP()
    , m_savedGL()
    , m_hookedGL()
{
}

void CCSpriteDrawBatch::begin()
{
    ++m_depth;
}

void CCSpriteDrawBatch::end()
{
    // An unmatched end keeps the depth at zero instead of going negative, and still flushes.
    if (m_depth > 0) {
        --m_depth;
    }
    if (m_depth == 0) {
        flush();
    }
}

void CCSpriteDrawBatch::setEnabled(bool enabled)
{
    // Quads taken while enabled are drawn before the switch.
    flush();
    m_enabled = enabled;
}

bool CCSpriteDrawBatch::add(CCGLProgram* program, CCTexture2D* texture, const ccBlendFunc& blend,
                            const ccV3F_C4B_T2F_Quad& quad)
{
    // m_drawing refuses quads that arrive while a run is being drawn.
    if (!isActive() || m_drawing || !program || !texture || !program->placesVerticesByMVPOnly()) {
        return false;
    }
    kmMat4 projection;
    kmMat4 modelView;
    kmMat4 mvp;
    // The matrices are read now because the model-view changes before the next sprite.
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelView);
    kmMat4Multiply(&mvp, &projection, &modelView);

    // With the limit at 16384 quads, a run holds at most 65536 vertices, so its highest index,
    // 65535, still fits in a GLushort.
    if (m_count > 0 && (program != m_program || texture != m_texture || blend.src != m_blend.src ||
                        blend.dst != m_blend.dst || m_count >= kMaxQuadsPerDraw)) {
        flush();
    }
    if (m_count == 0) {
        // Kept alive until drawn: a texture released meanwhile is deleted
        // only after its quads are on the screen.
        program->retain();
        texture->retain();
        m_program = program;
        m_texture = texture;
        m_blend = blend;
        m_firstQuad = quad;
        m_firstMVP = mvp;
        m_count = 1;
        hookGL();
        return true;
    }
    // At the second quad the first is converted with its saved matrix, so every stored vertex is
    // drawn under one identity matrix. A run of one never fills m_vertices.
    if (m_count == 1) {
        m_vertices.clear();
        appendClipQuad(m_firstQuad, m_firstMVP);
    }
    appendClipQuad(quad, mvp);
    ++m_count;
    return true;
}

// The matrix is column-major, with translation in m[12..14]. For example, an identity matrix with
// m[12] = 10 maps (1, 2, 0) to x 11, y 2, w 1.
void CCSpriteDrawBatch::appendClipQuad(const ccV3F_C4B_T2F_Quad& quad, const kmMat4& mvp)
{
    // The order of the strip the sprite draws: tl, bl, tr, br.
    const ccV3F_C4B_T2F* corners[4] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
    const float* m = mvp.mat;
    for (const ccV3F_C4B_T2F* v : corners) {
        const float x = v->vertices.x, y = v->vertices.y, z = v->vertices.z;
        ClipVertex out;
        out.x = m[0] * x + m[4] * y + m[8] * z + m[12];
        out.y = m[1] * x + m[5] * y + m[9] * z + m[13];
        out.z = m[2] * x + m[6] * y + m[10] * z + m[14];
        out.w = m[3] * x + m[7] * y + m[11] * z + m[15];
        out.colors = v->colors;
        out.texCoords = v->texCoords;
        m_vertices.push_back(out);
    }
}

void CCSpriteDrawBatch::flush()
{
    if (m_drawing) {
        return;
    }
    // Unhooking comes before the count check, so the table is restored even when nothing waits.
    unhookGL();
    if (m_count == 0) {
        return;
    }
    m_drawing = true;
    drawWaiting();
    m_count = 0;
    m_vertices.clear();
    // The members are cleared before the releases, so anything the releases set off finds an empty
    // run.
    CCGLProgram* program = m_program;
    CCTexture2D* texture = m_texture;
    m_program = nullptr;
    m_texture = nullptr;
    texture->release();
    program->release();
    m_drawing = false;
}

void CCSpriteDrawBatch::drawWaiting()
{
    // The same steps as a sprite's own draw.
    m_program->use();
    const GLint mvpLocation = m_program->getBuiltinUniformLocation(kCCUniformMVPMatrix);
    ccGLBlendFunc(m_blend.src, m_blend.dst);
    m_texture->bindTexture();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);

    if (m_count == 1) {
        m_program->setUniformLocationWithMatrix4fv(mvpLocation, m_firstMVP.mat, 1);
        CCSprite::drawQuadStrip(m_firstQuad);
        return;
    }

    kmMat4 identity;
    kmMat4Identity(&identity);
    m_program->setUniformLocationWithMatrix4fv(mvpLocation, identity.mat, 1);
    // Two triangles per quad, tl-bl-tr and bl-tr-br, as the strip makes them.
    const size_t indexCount = static_cast<size_t>(m_count) * 6;
    // m_indices is kept between runs and only extended. After a run of 2, a run of 3 adds just
    // quad 2: 8, 9, 10, 9, 10, 11.
    for (size_t q = m_indices.size() / 6; q < m_count; ++q) {
        // q stays below 16384, so first + 3 is at most 65535.
        const GLushort first = static_cast<GLushort>(q * 4);
        const GLushort six[6] = {first,
                                 static_cast<GLushort>(first + 1),
                                 static_cast<GLushort>(first + 2),
                                 static_cast<GLushort>(first + 1),
                                 static_cast<GLushort>(first + 2),
                                 static_cast<GLushort>(first + 3)};
        m_indices.insert(m_indices.end(), six, six + 6);
    }
    const GLsizei stride = sizeof(ClipVertex);
    const char* base = reinterpret_cast<const char*>(m_vertices.data());
    // Position takes four floats because the vertices are already in clip coordinates, w included.
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Position, 4, GL_FLOAT, GL_FALSE, stride,
                               base + offsetof(ClipVertex, x));
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                               base + offsetof(ClipVertex, texCoords));
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                               base + offsetof(ClipVertex, colors));
    CC_GL(DrawElements)(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, m_indices.data());
    CC_INCREMENT_GL_DRAWS(1);
}

void CCSpriteDrawBatch::hookGL()
{
    if (m_hooked) {
        return;
    }
    // This copy is what unhookGL puts back, and what the table compare below leaves alone if it no
    // longer matches.
    m_savedGL = g_ccGL;
#define CC_HOOK_CORE_(name) \
    m_hookedGL.name = &DrawWaitingFirst<decltype(CCGLFunctions::name), &CCGLFunctions::name>::call;
// An extension entry missing from the saved table stays null in the hooked one.
#define CC_HOOK_EXT_(name, type) \
    m_hookedGL.name = m_savedGL.name ? &DrawWaitingFirst<type, &CCGLFunctions::name>::call : nullptr;
    CC_GL_CORE_FUNCTIONS(CC_HOOK_CORE_)
    CC_GL_EXTENSION_FUNCTIONS(CC_HOOK_EXT_)
#undef CC_HOOK_CORE_
#undef CC_HOOK_EXT_
    g_ccGL = m_hookedGL;
    g_ccGLDrawWaiting = &drawWaitingQuads;
    m_hooked = true;
}

void CCSpriteDrawBatch::unhookGL()
{
    if (!m_hooked) {
        return;
    }
    m_hooked = false;
    g_ccGLDrawWaiting = nullptr;
    // A table replaced meanwhile (a test's counting entries) is left as
    // its owner set it.
    if (std::memcmp(&g_ccGL, &m_hookedGL, sizeof(CCGLFunctions)) == 0) {
        g_ccGL = m_savedGL;
    }
}

} // namespace engine
