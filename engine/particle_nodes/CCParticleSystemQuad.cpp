/*
 * The drawable form of the particle system turns each live particle into a coloured, optionally
 * rotated square of four vertices. A standalone system owns a CPU quad array, a fixed index array
 * (two triangles per quad) and two GPU buffers, plus a vertex array object where the platform
 * offers one; postStep uploads the quads and draw issues one indexed call for the particles the
 * last update wrote. Joining a batch node frees all of these and copies the quads into the batch
 * atlas from the atlas index on, and leaving it allocates them again. Pool sizes are capped at
 * what 16-bit indices can address.
 */
#include "engine/particle_nodes/CCParticleSystemQuad.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "engine/CCConfiguration.h"
#include "engine/CCDirector.h"
#include "engine/particle_nodes/CCParticleBatchNode.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/support/CCAngles.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureAtlas.h"

namespace engine {

namespace {

// Describes the interleaved vertex layout of the buffer currently bound to GL_ARRAY_BUFFER, so the
// vertex buffer must be bound first. Only two position components are read even though each vertex
// stores three.
void setupVertexAttributes()
{
    const GLsizei stride = sizeof(ccV3F_C4B_T2F);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride,
                               bufferOffset(offsetof(ccV3F_C4B_T2F, vertices)));
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                               bufferOffset(offsetof(ccV3F_C4B_T2F, colors)));
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                               bufferOffset(offsetof(ccV3F_C4B_T2F, texCoords)));
}

// Each quad takes four vertex indices stored as GLushort, so the pool is capped at
// kCCTextureAtlasMaxQuads; a larger count is logged and refused.
bool poolFits(unsigned int n)
{
    if (n <= kCCTextureAtlasMaxQuads) {
        return true;
    }
    CCLog("CCParticleSystemQuad: %u particles are more than 16-bit indices address (at most %u)", n,
          kCCTextureAtlasMaxQuads);
    return false;
}

} // namespace

CCParticleSystemQuad::CCParticleSystemQuad()
    : m_pQuads(nullptr), m_pIndices(nullptr), m_uVAOname(0), m_pBuffersVBO{0, 0}, m_bUsesVAO(false)
{
}

// A batched system gave up its arrays and buffers when it joined the batch, so only a standalone
// one frees them here.
CCParticleSystemQuad::~CCParticleSystemQuad()
{
    if (m_pBatchNode == nullptr) {
        CC_SAFE_FREE(m_pQuads);
        CC_SAFE_FREE(m_pIndices);
        releaseBuffers();
    }
}

CCParticleSystemQuad* CCParticleSystemQuad::create(const char* plistFile)
{
    CCParticleSystemQuad* system = new CCParticleSystemQuad();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    // A failed system may already be scheduled; the scheduler lets it go
    // before it is destroyed.
    system->unscheduleUpdate();
    delete system;
    return nullptr;
}

CCParticleSystemQuad* CCParticleSystemQuad::create()
{
    CCParticleSystemQuad* system = new CCParticleSystemQuad();
    if (system->init()) {
        system->autorelease();
        return system;
    }
    // A failed system may already be scheduled; the scheduler lets it go
    // before it is destroyed.
    system->unscheduleUpdate();
    delete system;
    return nullptr;
}

// The size check runs before the base allocates anything. The base sets m_uTotalParticles, which
// allocMemory, initIndices and setupVBOandVAO all read, so it must run first.
bool CCParticleSystemQuad::initWithTotalParticles(unsigned int numberOfParticles)
{
    if (!poolFits(numberOfParticles)) {
        return false;
    }
    if (!CCParticleSystem::initWithTotalParticles(numberOfParticles)) {
        return false;
    }
    if (!allocMemory()) {
        return false;
    }
    initIndices();
    setupVBOandVAO();
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    return true;
}

bool CCParticleSystemQuad::allocMemory()
{
    CC_SAFE_FREE(m_pQuads);
    CC_SAFE_FREE(m_pIndices);
    // At least one element is allocated, because calloc with a zero count may return null, which
    // the check below would take for a failure.
    const size_t n = m_uTotalParticles ? m_uTotalParticles : 1;
    m_pQuads = static_cast<ccV3F_C4B_T2F_Quad*>(std::calloc(n, sizeof(ccV3F_C4B_T2F_Quad)));
    m_pIndices = static_cast<GLushort*>(std::calloc(n * 6, sizeof(GLushort)));
    if (m_pQuads == nullptr || m_pIndices == nullptr) {
        CCLog("CCParticleSystemQuad: no memory for %u particle quads", m_uTotalParticles);
        CC_SAFE_FREE(m_pQuads);
        CC_SAFE_FREE(m_pIndices);
        return false;
    }
    return true;
}

// Quad i uses vertices 4i to 4i+3 as triangles (0,1,2) and (3,2,1). For example, i = 2 gives 8, 9,
// 10, 11, 10, 9. The cap from poolFits keeps 4i inside GLushort.
void CCParticleSystemQuad::initIndices()
{
    for (unsigned int i = 0; i < m_uTotalParticles; ++i) {
        const GLushort base = static_cast<GLushort>(i * 4);
        GLushort* idx = m_pIndices + i * 6;
        idx[0] = base;
        idx[1] = base + 1;
        idx[2] = base + 2;
        idx[3] = base + 3;
        idx[4] = base + 2;
        idx[5] = base + 1;
    }
}

// Only names that were created are deleted. They are zeroed afterwards, so a second call does
// nothing. Binding VAO 0 keeps the state cache from holding a deleted name.
void CCParticleSystemQuad::releaseBuffers()
{
    if (m_pBuffersVBO[0] || m_pBuffersVBO[1]) {
        CC_GL(DeleteBuffers)(2, m_pBuffersVBO);
        m_pBuffersVBO[0] = m_pBuffersVBO[1] = 0;
    }
    if (m_uVAOname) {
        CC_GL(DeleteVertexArraysOES)(1, &m_uVAOname);
        m_uVAOname = 0;
        ccGLBindVAO(0);
    }
}

void CCParticleSystemQuad::setupVBOandVAO()
{
    releaseBuffers();
    ccGLBindVAO(0);
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    // The VAO path is taken only when the configuration allows it and all three extension entry
    // points are loaded; otherwise draw sets the attributes itself.
    m_bUsesVAO = conf->supportsShareableVAO() && CC_GL(GenVertexArraysOES) && CC_GL(BindVertexArrayOES) &&
                 CC_GL(DeleteVertexArraysOES);

    const GLsizeiptr quadBytes = static_cast<GLsizeiptr>(sizeof(ccV3F_C4B_T2F_Quad) * m_uTotalParticles);
    const GLsizeiptr indexBytes = static_cast<GLsizeiptr>(sizeof(GLushort) * 6 * m_uTotalParticles);
    // The VAO is bound before the buffers, so the attribute pointers and the element buffer
    // binding below are recorded into it.
    if (m_bUsesVAO) {
        CC_GL(GenVertexArraysOES)(1, &m_uVAOname);
        ccGLBindVAO(m_uVAOname);
    }
    CC_GL(GenBuffers)(2, m_pBuffersVBO);
    CC_GL(BindBuffer)(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    // Uploads the current quads, which are zero after a fresh allocation, at the full pool size.
    CC_GL(BufferData)(GL_ARRAY_BUFFER, quadBytes, m_pQuads, GL_DYNAMIC_DRAW);
    if (m_bUsesVAO) {
        CC_GL(EnableVertexAttribArray)(kCCVertexAttrib_Position);
        CC_GL(EnableVertexAttribArray)(kCCVertexAttrib_Color);
        CC_GL(EnableVertexAttribArray)(kCCVertexAttrib_TexCoords);
        setupVertexAttributes();
    }
    CC_GL(BindBuffer)(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    CC_GL(BufferData)(GL_ELEMENT_ARRAY_BUFFER, indexBytes, m_pIndices, GL_STATIC_DRAW);
    // The element buffer binding belongs to the vertex array object: leave
    // the object before unbinding the buffers.
    ccGLBindVAO(0);
    CC_GL(BindBuffer)(GL_ELEMENT_ARRAY_BUFFER, 0);
    CC_GL(BindBuffer)(GL_ARRAY_BUFFER, 0);
    CHECK_GL_ERROR_DEBUG();
}

// The start of this system's quads: its range inside the batch atlas, or its own array.
ccV3F_C4B_T2F_Quad* CCParticleSystemQuad::targetQuads()
{
    if (m_pBatchNode) {
        return m_pBatchNode->getTextureAtlas()->getQuads() + m_uAtlasIndex;
    }
    return m_pQuads;
}

// Converts the rect from points to pixels with the content scale factor, then divides by the
// texture's pixel size. For example, at scale 2 a 32x32 point rect on a 64x64 texture becomes
// 64x64 pixels, so it spans 0 to 1. Without a texture the rect's own point size is the divisor,
// and a zero size returns early to avoid dividing by zero.
void CCParticleSystemQuad::initTexCoordsWithRect(const CCRect& pointRect)
{
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    const CCRect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                      pointRect.size.height * scale);
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    if (m_pTexture) {
        wide = static_cast<float>(m_pTexture->getPixelsWide());
        high = static_cast<float>(m_pTexture->getPixelsHigh());
    }
    if (wide == 0 || high == 0) {
        return;
    }
    const float left = rect.origin.x / wide;
    const float right = left + rect.size.width / wide;
    const float top = rect.origin.y / high;
    const float bottom = top + rect.size.height / high;

    ccV3F_C4B_T2F_Quad* quads = targetQuads();
    if (quads == nullptr) {
        return;
    }
    // Every slot in the pool is written, not only live ones, so particles born later already have
    // their coordinates.
    for (unsigned int i = 0; i < m_uTotalParticles; ++i) {
        quads[i].bl.texCoords = {left, bottom};
        quads[i].br.texCoords = {right, bottom};
        quads[i].tl.texCoords = {left, top};
        quads[i].tr.texCoords = {right, top};
    }
}

void CCParticleSystemQuad::setTextureWithRect(CCTexture2D* texture, const CCRect& rect)
{
    if (texture == nullptr) {
        CCLog("CCParticleSystemQuad: a null texture is refused");
        return;
    }
    // The base texture is switched only when the GL name differs, but the coordinates are always
    // recomputed from the rect.
    if (m_pTexture == nullptr || texture->getName() != m_pTexture->getName()) {
        CCParticleSystem::setTexture(texture);
    }
    initTexCoordsWithRect(rect);
}

void CCParticleSystemQuad::setTexture(CCTexture2D* texture)
{
    if (texture == nullptr) {
        CCLog("CCParticleSystemQuad: a null texture is refused");
        return;
    }
    const CCSize size = texture->getContentSize();
    setTextureWithRect(texture, CCRect(0, 0, size.width, size.height));
}

void CCParticleSystemQuad::setDisplayFrame(CCSpriteFrame* frame)
{
    // Only the frame's texture is taken, and it is applied only when its GL name differs;
    // setTexture then maps the whole texture.
    CCTexture2D* texture = frame ? frame->getTexture() : nullptr;
    if (texture == nullptr) {
        CCLog("CCParticleSystemQuad: a sprite frame without a texture is refused");
        return;
    }
    if (m_pTexture == nullptr || texture->getName() != m_pTexture->getName()) {
        setTexture(texture);
    }
}

void CCParticleSystemQuad::updateQuadWithParticle(sCCParticle* particle, const CCPoint& newPosition)
{
    ccV3F_C4B_T2F_Quad* quad;
    // A batched particle writes at the system's atlas index plus its own atlas index. A standalone
    // one writes at m_uParticleIdx, the count of particles written so far in this update, which
    // packs live quads at the front for draw.
    if (m_pBatchNode) {
        quad = m_pBatchNode->getTextureAtlas()->getQuads() + m_uAtlasIndex + particle->atlasIndex;
    } else {
        quad = m_pQuads + m_uParticleIdx;
    }

    const ccColor4F& c = particle->color;
    ccColor4B color;
    // The RGB values are premultiplied by alpha and truncated. For example, colour (1, 0.5, 0,
    // 0.5) gives (127, 63, 0, 127), and without premultiplying it gives (255, 127, 0, 127).
    if (m_bOpacityModifyRGB) {
        color = ccc4(static_cast<GLubyte>(c.r * c.a * 255), static_cast<GLubyte>(c.g * c.a * 255),
                     static_cast<GLubyte>(c.b * c.a * 255), static_cast<GLubyte>(c.a * 255));
    } else {
        color = ccc4(static_cast<GLubyte>(c.r * 255), static_cast<GLubyte>(c.g * 255),
                     static_cast<GLubyte>(c.b * 255), static_cast<GLubyte>(c.a * 255));
    }
    quad->bl.colors = color;
    quad->br.colors = color;
    quad->tl.colors = color;
    quad->tr.colors = color;

    const float half = particle->size / 2;
    const float x = newPosition.x;
    const float y = newPosition.y;
    // Corners are rotated by the negated angle around the particle position. For example, at
    // rotation 90 with half 5 at the origin, bl (-5,-5) moves to (-5,5).
    if (particle->rotation != 0) {
        const float r = -particle->rotation * kDegreesToRadians;
        const float cr = std::cos(r);
        const float sr = std::sin(r);
        auto corner = [&](ccVertex3F& v, float ox, float oy) {
            v.x = x + ox * cr - oy * sr;
            v.y = y + ox * sr + oy * cr;
        };
        corner(quad->bl.vertices, -half, -half);
        corner(quad->br.vertices, half, -half);
        corner(quad->tr.vertices, half, half);
        corner(quad->tl.vertices, -half, half);
    } else {
        quad->bl.vertices.x = x - half;
        quad->bl.vertices.y = y - half;
        quad->br.vertices.x = x + half;
        quad->br.vertices.y = y - half;
        quad->tl.vertices.x = x - half;
        quad->tl.vertices.y = y + half;
        quad->tr.vertices.x = x + half;
        quad->tr.vertices.y = y + half;
    }
}

void CCParticleSystemQuad::postStep()
{
    // A batched system has freed its quads and buffers, so there is nothing to upload.
    if (m_pQuads == nullptr || m_pBuffersVBO[0] == 0) {
        return;
    }
    // A new store of the same size rather than a write into the old one,
    // which the GPU may still be reading from the last frame.
    CC_GL(BindBuffer)(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    CC_GL(BufferData)(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sizeof(ccV3F_C4B_T2F_Quad) * m_uTotalParticles),
                      m_pQuads, GL_DYNAMIC_DRAW);
    CC_GL(BindBuffer)(GL_ARRAY_BUFFER, 0);
}

void CCParticleSystemQuad::draw()
{
    // A batched system is drawn by its batch node, so only a standalone system with a texture and
    // a buffer draws here.
    if (m_pTexture == nullptr || m_pBatchNode || m_pBuffersVBO[0] == 0) {
        return;
    }
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) {
        return;
    }
    ccGLEnable(m_eGLServerState);
    program->use();
    program->setUniformsForBuiltins();
    ccGLBindTexture2D(m_pTexture->getName());
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);

    // Six indices for each live particle. Quads beyond m_uParticleIdx stay in the buffer but are
    // not drawn.
    const GLsizei indexCount = static_cast<GLsizei>(m_uParticleIdx * 6);
    // With a VAO the recorded attribute and element-buffer state is reused; without one it is
    // bound and described again on every draw, then unbound.
    if (m_bUsesVAO) {
        ccGLBindVAO(m_uVAOname);
        CC_GL(DrawElements)(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
    } else {
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
        CC_GL(BindBuffer)(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
        setupVertexAttributes();
        CC_GL(BindBuffer)(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
        CC_GL(DrawElements)(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
        CC_GL(BindBuffer)(GL_ARRAY_BUFFER, 0);
        CC_GL(BindBuffer)(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    CC_INCREMENT_GL_DRAWS(1);
}

void CCParticleSystemQuad::setTotalParticles(unsigned int totalParticles)
{
    // An oversized count is ignored, and the system keeps its current size.
    if (!poolFits(totalParticles)) {
        return;
    }
    const unsigned int oldTotal = m_uTotalParticles;
    // Growing past the allocation reallocates the particles and, when standalone, the quads and
    // indices. If any step fails, m_uTotalParticles is left unchanged.
    if (totalParticles > m_uAllocatedParticles) {
        sCCParticle* particles =
            static_cast<sCCParticle*>(std::realloc(static_cast<void*>(m_pParticles), sizeof(sCCParticle) * totalParticles));
        if (particles == nullptr) {
            CCLog("CCParticleSystemQuad: no memory for %u particles; the system keeps %u", totalParticles,
                  m_uTotalParticles);
            return;
        }
        m_pParticles = particles;
        if (m_pBatchNode == nullptr) {
            ccV3F_C4B_T2F_Quad* quads = static_cast<ccV3F_C4B_T2F_Quad*>(
                std::realloc(m_pQuads, sizeof(ccV3F_C4B_T2F_Quad) * totalParticles));
            if (quads == nullptr) {
                CCLog("CCParticleSystemQuad: no memory for %u particle quads; the system keeps %u", totalParticles,
                      m_uTotalParticles);
                return;
            }
            m_pQuads = quads;
            GLushort* indices =
                static_cast<GLushort*>(std::realloc(m_pIndices, sizeof(GLushort) * 6 * totalParticles));
            if (indices == nullptr) {
                CCLog("CCParticleSystemQuad: no memory for %u particle indices; the system keeps %u",
                      totalParticles, m_uTotalParticles);
                return;
            }
            m_pIndices = indices;
            // The grown arrays are cleared, so every live particle is dropped and the count goes
            // to zero.
            std::memset(m_pQuads, 0, sizeof(ccV3F_C4B_T2F_Quad) * totalParticles);
            std::memset(m_pIndices, 0, sizeof(GLushort) * 6 * totalParticles);
        }
        std::memset(static_cast<void*>(m_pParticles), 0, sizeof(sCCParticle) * totalParticles);
        m_uParticleCount = 0;
        m_uAllocatedParticles = totalParticles;
        m_uTotalParticles = totalParticles;
        // The index array, the GPU buffers and the texture coordinates are rebuilt at the new size
        // for a standalone system.
        if (m_pBatchNode == nullptr) {
            initIndices();
            setupVBOandVAO();
            if (m_pTexture) {
                const CCSize size = m_pTexture->getContentSize();
                initTexCoordsWithRect(CCRect(0, 0, size.width, size.height));
            }
        }
    } else {
        // Shrinking keeps the larger allocation, so later growth up to m_uAllocatedParticles needs
        // no reallocation.
        m_uTotalParticles = totalParticles;
        // Particles beyond the new total have no slot any more.
        if (m_uParticleCount > totalParticles) {
            m_uParticleCount = totalParticles;
        }
    }

    if (m_pBatchNode && totalParticles != oldTotal) {
        // A batched system owns a fixed range of the shared atlas: the range
        // is rebuilt at the new size instead of writing past it into the
        // next system's quads.
        for (unsigned int i = 0; i < m_uTotalParticles; ++i) {
            // Renumbers the particles to slots 0 to total-1 of the system's new atlas range.
            m_pParticles[i].atlasIndex = i;
        }
        // When the batch cannot resize the range, the total goes back to the old size.
        if (!m_pBatchNode->resizeChildRange(this, oldTotal)) {
            m_uTotalParticles = oldTotal;
        }
        if (CCTexture2D* texture = m_pBatchNode->getTexture()) {
            const CCSize size = texture->getContentSize();
            initTexCoordsWithRect(CCRect(0, 0, size.width, size.height));
        }
    }
    // Every path that changed the size restarts emission.
    resetSystem();
}

void CCParticleSystemQuad::setBatchNode(CCParticleBatchNode* batchNode)
{
    if (m_pBatchNode == batchNode) {
        return;
    }
    CCParticleBatchNode* oldBatch = m_pBatchNode;
    CCParticleSystem::setBatchNode(batchNode);

    // On leaving a batch, the system allocates its own arrays, takes the old batch's texture so
    // its new quads get coordinates, and only then creates the GPU buffers, so their first upload
    // already contains them.
    if (batchNode == nullptr) {
        if (allocMemory()) {
            initIndices();
            CCTexture2D* texture = oldBatch ? oldBatch->getTexture() : nullptr;
            if (texture) {
                setTexture(texture);
            }
            setupVBOandVAO();
        }
    } else if (oldBatch == nullptr) {
        CCTextureAtlas* atlas = batchNode->getTextureAtlas();
        // The sum is done in 64 bits so that a large index plus total cannot wrap around and pass
        // the capacity check.
        if (static_cast<unsigned long long>(m_uAtlasIndex) + m_uTotalParticles > atlas->getCapacity()) {
            // The batch had no room for this range: the system keeps its own.
            CCLog("CCParticleSystemQuad: quads %u to %u lie past the batch's %u; the system stays on its own",
                  m_uAtlasIndex, m_uAtlasIndex + m_uTotalParticles, atlas->getCapacity());
            CCParticleSystem::setBatchNode(nullptr);
            return;
        }
        ccV3F_C4B_T2F_Quad* batchQuads = atlas->getQuads();
        // Existing quads, with their colours and texture coordinates, are copied into the system's
        // atlas range before the system's own copies are freed.
        if (m_pQuads) {
            std::memcpy(batchQuads + m_uAtlasIndex, m_pQuads, sizeof(ccV3F_C4B_T2F_Quad) * m_uTotalParticles);
        }
        CC_SAFE_FREE(m_pQuads);
        CC_SAFE_FREE(m_pIndices);
        releaseBuffers();
    }
}

} // namespace engine
