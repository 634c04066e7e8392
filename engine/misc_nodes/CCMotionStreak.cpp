/*
 * Keeps a fading ribbon in five parallel malloc'd arrays sized once in initWithFade: per point a
 * life state, a centre point, two strip vertices, two RGBA colours and two texture coordinates.
 * setPosition only records the next point. update, run each frame after scheduleUpdate, ages and
 * compacts the points, appends the recorded position when it lies far enough from the newest ones,
 * rebuilds strip vertices and, when the count changed, texture coordinates. draw then sends
 * twice-count entries of those arrays as one triangle strip. Points are kept oldest first, and
 * compaction keeps that order.
 */
#include "engine/misc_nodes/CCMotionStreak.h"

#include <cstdlib>

#include "engine/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCGL.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/support/CCPointExtension.h"
#include "engine/support/CCVertex.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

namespace {

// Squared distance, compared against m_fMinSeg, which initWithFade stores already squared, so no
// square root is needed.
float distanceSquared(const CCPoint& a, const CCPoint& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace

// The arrays stay null until initWithFade; freeArrays and the null checks in update and
// tintWithColor rely on that.
CCMotionStreak::CCMotionStreak()
    : m_bFastMode(false)
    , m_bStartingPositionInitialized(false)
    , m_pTexture(nullptr)
    , m_tBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}
    , m_tPositionR(CCPoint(0, 0))
    , m_fStroke(0)
    , m_fFadeDelta(0)
    , m_fMinSeg(0)
    , m_uMaxPoints(0)
    , m_uNuPoints(0)
    , m_uPreviousNuPoints(0)
    , m_pPointVertexes(nullptr)
    , m_pPointState(nullptr)
    , m_pVertices(nullptr)
    , m_pColorPointer(nullptr)
    , m_pTexCoords(nullptr)
{
}

CCMotionStreak::~CCMotionStreak()
{
    CC_SAFE_RELEASE(m_pTexture);
    freeArrays();
}

// Each array is freed and nulled, so initWithFade can call this before allocating and again when
// an allocation fails.
void CCMotionStreak::freeArrays()
{
    CC_SAFE_FREE(m_pPointState);
    CC_SAFE_FREE(m_pPointVertexes);
    CC_SAFE_FREE(m_pVertices);
    CC_SAFE_FREE(m_pColorPointer);
    CC_SAFE_FREE(m_pTexCoords);
}

CCMotionStreak* CCMotionStreak::create(float fade, float minSeg, float stroke, const ccColor3B& color,
                                       const char* path)
{
    // A null path and an image the cache can't load both end in the logged null return.
    CCTexture2D* texture = path ? CCTextureCache::sharedTextureCache()->addImage(path) : nullptr;
    if (texture == nullptr) {
        CCLog("CCMotionStreak: the image \"%s\" gives no texture; no streak is made", path ? path : "");
        return nullptr;
    }
    return create(fade, minSeg, stroke, color, texture);
}

CCMotionStreak* CCMotionStreak::create(float fade, float minSeg, float stroke, const ccColor3B& color,
                                       CCTexture2D* texture)
{
    CCMotionStreak* streak = new CCMotionStreak();
    // On failure the object was never autoreleased, so a plain delete frees it.
    if (streak->initWithFade(fade, minSeg, stroke, color, texture)) {
        streak->autorelease();
        return streak;
    }
    delete streak;
    return nullptr;
}

bool CCMotionStreak::initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color,
                                  CCTexture2D* texture)
{
    if (texture == nullptr) {
        CCLog("CCMotionStreak: a streak needs a texture");
        return false;
    }
    // The point bound comes from the fade: a fade that is not positive (or
    // absurdly long) gives no usable bound.
    if (!(fade > 0) || fade * 60 > 1e6f) {
        CCLog("CCMotionStreak: a fade of %g seconds is refused (it must be above 0)", fade);
        return false;
    }
    // The node is pinned to its parent's origin with no anchor offset, so ribbon points given in
    // parent space are drawn where they were given; CCNode::setPosition is named because the
    // override only records a ribbon point.
    CCNode::setPosition(CCPoint(0, 0));
    setAnchorPoint(CCPoint(0, 0));
    ignoreAnchorPointForPosition(true);
    m_bStartingPositionInitialized = false;
    m_tPositionR = CCPoint(0, 0);
    m_bFastMode = true;
    // Example: stroke 10 with minSeg -1 gives 2, stored squared as 4, so a new point must lie at
    // least 2 units from the newest one.
    m_fMinSeg = (minSeg == -1.0f) ? stroke / 5.0f : minSeg;
    m_fMinSeg *= m_fMinSeg;
    m_fStroke = stroke;
    // Point states start at 1 and lose delta times this each frame; fade 0.5 gives 2, so at 60
    // frames per second a point loses 1/30 per frame and lives 30 frames.
    m_fFadeDelta = 1.0f / fade;
    // One point per 60 Hz frame of the fade, plus 2: fade 0.5 gives 32 points.
    m_uMaxPoints = static_cast<unsigned int>(static_cast<int>(fade * 60.0f) + 2);
    m_uNuPoints = 0;
    m_uPreviousNuPoints = 0;

    freeArrays();
    m_pPointState = static_cast<float*>(std::malloc(sizeof(float) * m_uMaxPoints));
    m_pPointVertexes = static_cast<CCPoint*>(std::malloc(sizeof(CCPoint) * m_uMaxPoints));
    // Vertices and texture coordinates take two entries per point, one for each side of the strip;
    // colours take two RGBA quadruples, 8 bytes, per point.
    m_pVertices = static_cast<ccVertex2F*>(std::malloc(sizeof(ccVertex2F) * m_uMaxPoints * 2));
    m_pTexCoords = static_cast<ccTex2F*>(std::malloc(sizeof(ccTex2F) * m_uMaxPoints * 2));
    m_pColorPointer = static_cast<unsigned char*>(std::malloc(sizeof(unsigned char) * m_uMaxPoints * 2 * 4));
    if (!m_pPointState || !m_pPointVertexes || !m_pVertices || !m_pTexCoords || !m_pColorPointer) {
        CCLog("CCMotionStreak: no memory for %u ribbon points", m_uMaxPoints);
        freeArrays();
        return false;
    }

    m_tBlendFunc.src = GL_SRC_ALPHA;
    m_tBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
    setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    setTexture(texture);
    setColor(color);
    // update runs each frame from here on, but does nothing until setPosition has been called.
    scheduleUpdate();
    return true;
}

void CCMotionStreak::setPosition(const CCPoint& position)
{
    // Only flags that a point is waiting; update appends it, so several calls within one frame
    // keep just the last position.
    m_bStartingPositionInitialized = true;
    m_tPositionR = position;
}

void CCMotionStreak::tintWithColor(ccColor3B colors)
{
    setColor(colors);
    if (m_pColorPointer == nullptr) {
        return;
    }
    // Only live points are touched, two vertices each; byte 3 of each quadruple is alpha and keeps
    // what update set.
    for (unsigned int i = 0; i < m_uNuPoints * 2; ++i) {
        m_pColorPointer[i * 4 + 0] = colors.r;
        m_pColorPointer[i * 4 + 1] = colors.g;
        m_pColorPointer[i * 4 + 2] = colors.b;
    }
}

void CCMotionStreak::reset()
{
    // Old array contents stay but count as empty; m_uPreviousNuPoints is kept, so texture
    // coordinates are rebuilt only once the count differs from it.
    m_uNuPoints = 0;
}

void CCMotionStreak::setTexture(CCTexture2D* texture)
{
    // The early return leaves reference counts unchanged when the same texture is set again;
    // otherwise the new one is retained before the old one is released.
    if (m_pTexture == texture) {
        return;
    }
    CC_SAFE_RETAIN(texture);
    CC_SAFE_RELEASE(m_pTexture);
    m_pTexture = texture;
}

void CCMotionStreak::update(float delta)
{
    // Nothing ages or appears before the first setPosition, or when initWithFade never allocated.
    if (!m_bStartingPositionInitialized || m_pPointState == nullptr) {
        return;
    }
    // Turns seconds into the share of a point's life that passes this frame.
    delta *= m_fFadeDelta;

    unsigned int removed = 0;
    // Ages every point and compacts survivors in one pass: removed counts dead points seen so far
    // and each survivor moves down that many slots. Example: states 0.02, 0.5, 0.9 with a step of
    // 0.03 drop the first and move the others to slots 0 and 1.
    for (unsigned int i = 0; i < m_uNuPoints; ++i) {
        m_pPointState[i] -= delta;
        if (m_pPointState[i] <= 0) {
            ++removed;
            continue;
        }
        const unsigned int newIdx = i - removed;
        // Texture coordinates are not moved: they depend only on a point's index and the count.
        if (removed > 0) {
            m_pPointState[newIdx] = m_pPointState[i];
            m_pPointVertexes[newIdx] = m_pPointVertexes[i];
            m_pVertices[newIdx * 2] = m_pVertices[i * 2];
            m_pVertices[newIdx * 2 + 1] = m_pVertices[i * 2 + 1];
            for (unsigned int c = 0; c < 3; ++c) {
                m_pColorPointer[newIdx * 8 + c] = m_pColorPointer[i * 8 + c];
                m_pColorPointer[newIdx * 8 + 4 + c] = m_pColorPointer[i * 8 + 4 + c];
            }
        }
        // Alpha follows the remaining life: state 0.5 gives 127 on both sides of the strip.
        const unsigned char alpha = static_cast<unsigned char>(static_cast<int>(m_pPointState[newIdx] * 255.0f));
        m_pColorPointer[newIdx * 8 + 3] = alpha;
        m_pColorPointer[newIdx * 8 + 7] = alpha;
    }
    m_uNuPoints -= removed;

    bool append = true;
    // A full ribbon takes no new point this frame; it waits for old ones to fade.
    if (m_uNuPoints >= m_uMaxPoints) {
        append = false;
    } else if (m_uNuPoints > 0) {
        // The new position is skipped when it lies within the minimum segment of the newest point,
        // or within about 1.41 times it of the one before, since the squared threshold is doubled.
        const bool nearNewest = distanceSquared(m_pPointVertexes[m_uNuPoints - 1], m_tPositionR) < m_fMinSeg;
        const bool nearSecond =
            m_uNuPoints > 1 && distanceSquared(m_pPointVertexes[m_uNuPoints - 2], m_tPositionR) < m_fMinSeg * 2;
        append = !nearNewest && !nearSecond;
    }

    if (append) {
        const unsigned int n = m_uNuPoints;
        m_pPointVertexes[n] = m_tPositionR;
        m_pPointState[n] = 1.0f;
        const ccColor3B& color = getDisplayedColor();
        unsigned char* c = m_pColorPointer + n * 8;
        c[0] = c[4] = color.r;
        c[1] = c[5] = color.g;
        c[2] = c[6] = color.b;
        c[3] = c[7] = 255;
        // In fast mode only the new point's vertex pair is built (start n, count 1) and earlier
        // pairs are kept; with one earlier point both pairs are built from index 0. The first
        // point gets no vertices until a second arrives, and draw needs two points anyway.
        if (n > 0 && m_bFastMode) {
            if (n > 1) {
                ccVertexLineToPolygon(m_pPointVertexes, m_fStroke, m_pVertices, n, 1);
            } else {
                ccVertexLineToPolygon(m_pPointVertexes, m_fStroke, m_pVertices, 0, 2);
            }
        }
        m_uNuPoints = n + 1;
    }
    // Outside fast mode every pair is rebuilt from all live points each frame.
    if (!m_bFastMode) {
        ccVertexLineToPolygon(m_pPointVertexes, m_fStroke, m_pVertices, 0, m_uNuPoints);
    }

    // Texture v runs along the ribbon in steps of 1/count: 4 points give 0, 0.25, 0.5 and 0.75,
    // with u 0 on one side and 1 on the other.
    if (m_uNuPoints > 0 && m_uPreviousNuPoints != m_uNuPoints) {
        const float texDelta = 1.0f / m_uNuPoints;
        for (unsigned int i = 0; i < m_uNuPoints; ++i) {
            m_pTexCoords[i * 2] = {0, texDelta * i};
            m_pTexCoords[i * 2 + 1] = {1, texDelta * i};
        }
        m_uPreviousNuPoints = m_uNuPoints;
    }
}

void CCMotionStreak::draw()
{
    // A single point makes no strip.
    if (m_uNuPoints <= 1 || m_pTexture == nullptr) {
        return;
    }
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) {
        return;
    }
    ccGLEnable(m_eGLServerState);
    program->use();
    program->setUniformsForBuiltins();
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    ccGLBindTexture2D(m_pTexture->getName());
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, m_pVertices);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, m_pTexCoords);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, m_pColorPointer);
    // Each point gives two strip vertices, so n points draw 2n vertices.
    CC_GL(DrawArrays)(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(m_uNuPoints * 2));
    CC_INCREMENT_GL_DRAWS(1);
}

} // namespace engine
