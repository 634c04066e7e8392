/*
 * Draws part of a sprite, as a slice swept around a midpoint (radial) or as a rectangle growing
 * from it (bar), by building its own vertex list over the sprite's quad. Positions are worked out
 * in the sprite's unit square and mapped into the quad's vertices and texture rect; the sprite is
 * only read for its quad, texture, colour and blend function. setPercentage and the setters for
 * midpoint and reverse direction rebuild the list through updateProgress, which dispatches on the
 * type, while setSprite and setType only drop it. Colour and opacity are kept on the sprite and
 * copied from its quad into every vertex.
 */
#include "engine/misc_nodes/CCProgressTimer.h"

#include <cfloat>
#include <cstdlib>

#include "engine/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCGL.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/support/CCAngles.h"
#include "engine/support/CCPointExtension.h"
#include "engine/textures/CCTexture2D.h"

namespace engine {

namespace {

// The four corners of the unit square walked clockwise from the top right
// (bits 2i+1, 2i), or counter-clockwise from the top left (bits 7-2i, 6-2i).
const char kProgressTextureCoords = 0x4b;
const int kProgressTextureCoordsCount = 4;

// The point a fraction t of the way from a to b; t 0.5 gives the point halfway.
CCPoint lerpPoint(const CCPoint& a, const CCPoint& b, float t)
{
    return CCPoint(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

} // namespace

CCProgressTimer::CCProgressTimer()
    : m_eType(kCCProgressTimerTypeRadial)
    , m_fPercentage(0)
    , m_pSprite(nullptr)
    , m_nVertexDataCount(0)
    , m_pVertexData(nullptr)
    , m_tMidpoint(0, 0)
    , m_tBarChangeRate(0, 0)
    , m_bReverseDirection(false)
{
}

CCProgressTimer::~CCProgressTimer()
{
    CC_SAFE_FREE(m_pVertexData);
    CC_SAFE_RELEASE(m_pSprite);
}

CCProgressTimer* CCProgressTimer::create(CCSprite* sp)
{
    CCProgressTimer* timer = new CCProgressTimer();
    if (timer->initWithSprite(sp)) {
        timer->autorelease();
        return timer;
    }
    delete timer;
    return nullptr;
}

bool CCProgressTimer::initWithSprite(CCSprite* sp)
{
    // Without a sprite there is no quad to read positions from.
    if (sp == nullptr) {
        CCLog("CCProgressTimer: a progress timer needs a sprite");
        return false;
    }
    setPercentage(0.0f);
    m_pVertexData = nullptr;
    m_nVertexDataCount = 0;
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_eType = kCCProgressTimerTypeRadial;
    m_bReverseDirection = false;
    // These setters run before the sprite is set, when there is no list to rebuild.
    setMidpoint(CCPoint(0.5f, 0.5f));
    setBarChangeRate(CCPoint(1, 1));
    setSprite(sp);
    // Unless the texture's visitShaderProgram returns true for this node, the
    // position-texture-colour program is set.
    CCTexture2D* texture = sp->getTexture();
    if (!(texture && texture->visitShaderProgram(this))) {
        setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
    }
    return true;
}

void CCProgressTimer::dropVertexData(bool rebuild)
{
    // A rebuild happens only when a list existed, so a timer that was never built stays empty.
    const bool showing = m_pVertexData != nullptr;
    CC_SAFE_FREE(m_pVertexData);
    m_nVertexDataCount = 0;
    if (rebuild && showing) {
        updateProgress();
    }
}

void CCProgressTimer::setPercentage(float fPercentage)
{
    if (m_fPercentage != fPercentage) {
        // The raw value is compared before clamping; 150 is stored as 100.
        m_fPercentage = clampf(fPercentage, 0, 100);
        updateProgress();
    }
}

void CCProgressTimer::setSprite(CCSprite* pSprite)
{
    if (m_pSprite == pSprite) {
        return;
    }
    CC_SAFE_RETAIN(pSprite);
    CC_SAFE_RELEASE(m_pSprite);
    m_pSprite = pSprite;
    // The node takes the sprite's size so its anchor and bounds match the drawn area.
    if (m_pSprite) {
        setContentSize(m_pSprite->getContentSize());
    }
    dropVertexData(false);
}

void CCProgressTimer::setType(CCProgressTimerType type)
{
    if (type != m_eType) {
        // Radial and bar lists differ in size and layout, so the list is dropped here and built on
        // the next updateProgress.
        dropVertexData(false);
        m_eType = type;
    }
}

void CCProgressTimer::setReverseProgress(bool reverse)
{
    if (m_bReverseDirection != reverse) {
        m_bReverseDirection = reverse;
        // Unlike setReverseDirection, this drops the list without rebuilding it.
        dropVertexData(false);
    }
}

void CCProgressTimer::setReverseDirection(bool bReverseDir)
{
    // The two directions of a bar have lists of different sizes: the old
    // list is never reused for the other direction.
    if (m_bReverseDirection != bReverseDir) {
        m_bReverseDirection = bReverseDir;
        dropVertexData(true);
    }
}

CCPoint CCProgressTimer::getMidpoint()
{
    return m_tMidpoint;
}

void CCProgressTimer::setMidpoint(CCPoint point)
{
    // Components are clamped into 0..1: (1.5, -0.2) becomes (1, 0).
    const CCPoint clamped = ccpClamp(point, CCPoint(0, 0), CCPoint(1, 1));
    if (clamped.x == m_tMidpoint.x && clamped.y == m_tMidpoint.y) {
        return;
    }
    m_tMidpoint = clamped;
    // Every vertex depends on the midpoint: a list that shows is rebuilt.
    dropVertexData(true);
}

void CCProgressTimer::setColor(const ccColor3B& color)
{
    // Colour lives on the sprite; updateColor then copies the quad's colour into the vertex list.
    if (m_pSprite) {
        m_pSprite->setColor(color);
    }
    updateColor();
}

const ccColor3B& CCProgressTimer::getColor()
{
    if (m_pSprite) {
        return m_pSprite->getColor();
    }
    // Without a sprite the node's own colour is reported.
    return CCNodeRGBA::getColor();
}

void CCProgressTimer::setOpacity(unsigned char opacity)
{
    if (m_pSprite) {
        m_pSprite->setOpacity(opacity);
    }
    updateColor();
}

unsigned char CCProgressTimer::getOpacity()
{
    return m_pSprite ? m_pSprite->getOpacity() : CCNodeRGBA::getOpacity();
}

ccTex2F CCProgressTimer::textureCoordFromAlphaPoint(CCPoint alpha)
{
    ccTex2F ret = {0.0f, 0.0f};
    if (!m_pSprite) {
        return ret;
    }
    // Maps a unit-square point into the sprite's texture rect, moving linearly from its
    // bottom-left to its top-right texture coordinate.
    const ccV3F_C4B_T2F_Quad quad = m_pSprite->getQuad();
    const CCPoint min(quad.bl.texCoords.u, quad.bl.texCoords.v);
    const CCPoint max(quad.tr.texCoords.u, quad.tr.texCoords.v);
    // A rotated texture rect has its axes swapped relative to the quad, so the point's axes are
    // swapped to match.
    if (m_pSprite->isTextureRectRotated()) {
        const float x = alpha.x;
        alpha.x = alpha.y;
        alpha.y = x;
    }
    ret.u = min.x * (1 - alpha.x) + max.x * alpha.x;
    ret.v = min.y * (1 - alpha.y) + max.y * alpha.y;
    return ret;
}

ccVertex2F CCProgressTimer::vertexFromAlphaPoint(CCPoint alpha)
{
    ccVertex2F ret = {0.0f, 0.0f};
    if (!m_pSprite) {
        return ret;
    }
    // The same mapping onto the quad's vertex box: (0.5, 0.5) lands at the quad's centre.
    const ccV3F_C4B_T2F_Quad quad = m_pSprite->getQuad();
    const CCPoint min(quad.bl.vertices.x, quad.bl.vertices.y);
    const CCPoint max(quad.tr.vertices.x, quad.tr.vertices.y);
    ret.x = min.x * (1 - alpha.x) + max.x * alpha.x;
    ret.y = min.y * (1 - alpha.y) + max.y * alpha.y;
    return ret;
}

void CCProgressTimer::updateColor()
{
    if (!m_pSprite || !m_pVertexData) {
        return;
    }
    // The top-left vertex colour stands for the whole sprite and goes to every vertex.
    const ccColor4B color = m_pSprite->getQuad().tl.colors;
    for (int i = 0; i < m_nVertexDataCount; ++i) {
        m_pVertexData[i].colors = color;
    }
}

void CCProgressTimer::updateProgress()
{
    // Types other than radial and bar leave the list as it is.
    switch (m_eType) {
    case kCCProgressTimerTypeRadial:
        updateRadial();
        break;
    case kCCProgressTimerTypeBar:
        updateBar();
        break;
    default:
        break;
    }
}

// Reads corner index as a pair of bits of kProgressTextureCoords, one for x and one for y;
// reversing reads the pairs from the other end of the byte. Indexes of 4 or more give (0, 0).
CCPoint CCProgressTimer::boundaryTexCoord(char index)
{
    if (index < kProgressTextureCoordsCount) {
        if (m_bReverseDirection) {
            return CCPoint(static_cast<float>((kProgressTextureCoords >> (7 - (index << 1))) & 1),
                           static_cast<float>((kProgressTextureCoords >> (7 - ((index << 1) + 1))) & 1));
        }
        return CCPoint(static_cast<float>((kProgressTextureCoords >> ((index << 1) + 1)) & 1),
                       static_cast<float>((kProgressTextureCoords >> (index << 1)) & 1));
    }
    return CCPoint(0, 0);
}

void CCProgressTimer::updateRadial()
{
    if (!m_pSprite) {
        return;
    }
    // Forward progress takes the angle from the remaining share, reverse from the filled share:
    // 25% forward gives 1.5π, reversed 0.5π.
    const float alpha = m_fPercentage / 100.0f;
    const float angle = kTwoPi * (m_bReverseDirection ? alpha : 1.0f - alpha);

    const CCPoint topMid(m_tMidpoint.x, 1.0f);
    // The sweep's end is found by rotating the top-middle point around the midpoint.
    const CCPoint percentagePt = ccpRotateByAngle(topMid, m_tMidpoint, angle);

    int index = 0;
    CCPoint hit;
    // Exact 0 and 100 percent skip the search: 0 gives a fan with no corners, 100 one that passes
    // all four corners back to the top middle.
    if (alpha == 0.0f) {
        hit = topMid;
        index = 0;
    } else if (alpha == 1.0f) {
        hit = topMid;
        index = 4;
    } else {
        float min_t = FLT_MAX;
        // Walks five edges, each from corner i to the corner before it; edges 0 and 4 are the
        // halves of the top edge, so the sweep starts and ends at the top middle. The crossing
        // nearest along the ray from the midpoint (smallest non-negative t) wins, and its edge
        // number becomes index, the count of corners the fan passes.
        for (int i = 0; i <= kProgressTextureCoordsCount; ++i) {
            const int pIndex = (i + (kProgressTextureCoordsCount - 1)) % kProgressTextureCoordsCount;
            CCPoint edgePtA = boundaryTexCoord(static_cast<char>(i % kProgressTextureCoordsCount));
            CCPoint edgePtB = boundaryTexCoord(static_cast<char>(pIndex));
            // The top edge is split at the top middle.
            if (i == 0) {
                edgePtB = lerpPoint(edgePtA, edgePtB, 1 - m_tMidpoint.x);
            } else if (i == 4) {
                edgePtA = lerpPoint(edgePtA, edgePtB, 1 - m_tMidpoint.x);
            }
            float s = 0;
            float t = 0;
            if (ccpLineIntersect(edgePtA, edgePtB, m_tMidpoint, percentagePt, &s, &t)) {
                // On the split top edges only a crossing inside the half (s in 0..1) counts, since
                // the line through a half also meets the ray beyond it.
                if ((i == 0 || i == 4) && !(0 <= s && s <= 1)) {
                    continue;
                }
                if (t >= 0 && t < min_t) {
                    min_t = t;
                    index = i;
                }
            }
        }
        // The hit point lies t of the way along the ray from the midpoint to the rotated point.
        hit = m_tMidpoint + (percentagePt - m_tMidpoint) * min_t;
    }

    bool sameIndexCount = true;
    // The fan holds the midpoint, the top middle, index corners and the hit point: index 2 gives 5
    // vertices. A different count needs a fresh list.
    if (m_nVertexDataCount != index + 3) {
        sameIndexCount = false;
        CC_SAFE_FREE(m_pVertexData);
        m_nVertexDataCount = 0;
    }
    if (!m_pVertexData) {
        m_nVertexDataCount = index + 3;
        m_pVertexData = static_cast<ccV2F_C4B_T2F*>(std::malloc(m_nVertexDataCount * sizeof(ccV2F_C4B_T2F)));
        if (!m_pVertexData) {
            CCLog("CCProgressTimer: no memory for %d vertices", m_nVertexDataCount);
            m_nVertexDataCount = 0;
            return;
        }
    }
    updateColor();

    auto setVertex = [this](int i, const CCPoint& p) {
        m_pVertexData[i].texCoords = textureCoordFromAlphaPoint(p);
        m_pVertexData[i].vertices = vertexFromAlphaPoint(p);
    };
    // With an unchanged count only the hit point moves; the first vertices depend only on the
    // midpoint and index, which is why setMidpoint drops the list.
    if (!sameIndexCount) {
        setVertex(0, m_tMidpoint);
        setVertex(1, topMid);
        for (int i = 0; i < index; ++i) {
            setVertex(i + 2, boundaryTexCoord(static_cast<char>(i)));
        }
    }
    setVertex(m_nVertexDataCount - 1, hit);
}

void CCProgressTimer::updateBar()
{
    if (!m_pSprite) {
        return;
    }
    const float alpha = m_fPercentage / 100.0f;
    // Per axis, a change rate of 1 makes the extent follow the percentage and 0 keeps it full; the
    // offset is half the extent. Example: rate (1, 0) at 40% gives (0.2, 0.5).
    const CCPoint alphaOffset =
        CCPoint(1.0f * (1.0f - m_tBarChangeRate.x) + alpha * m_tBarChangeRate.x,
                1.0f * (1.0f - m_tBarChangeRate.y) + alpha * m_tBarChangeRate.y) *
        0.5f;
    CCPoint min = m_tMidpoint - alphaOffset;
    CCPoint max = m_tMidpoint + alphaOffset;

    // A rectangle sticking out of the unit square is slid back in at full size: midpoint x 0 at
    // 40% gives min.x -0.2 and max.x 0.2, shifted to 0 and 0.4, so the bar grows from the left
    // edge.
    if (min.x < 0.f) {
        max.x += -min.x;
        min.x = 0.f;
    }
    if (max.x > 1.f) {
        min.x -= max.x - 1.f;
        max.x = 1.f;
    }
    if (min.y < 0.f) {
        max.y += -min.y;
        min.y = 0.f;
    }
    if (max.y > 1.f) {
        min.y -= max.y - 1.f;
        max.y = 1.f;
    }

    auto setVertex = [this](int i, const CCPoint& p) {
        m_pVertexData[i].texCoords = textureCoordFromAlphaPoint(p);
        m_pVertexData[i].vertices = vertexFromAlphaPoint(p);
    };
    // Forward bars need the four corners of the filled rectangle; reversed ones need eight, slots
    // 0-1 and 6-7 holding the sprite's left and right edges around the rectangle's corners in
    // slots 2-5.
    const int needed = m_bReverseDirection ? 8 : 4;
    if (m_pVertexData && m_nVertexDataCount != needed) {
        // A list of the other direction's size is never written into.
        CC_SAFE_FREE(m_pVertexData);
        m_nVertexDataCount = 0;
    }
    if (!m_pVertexData) {
        m_pVertexData = static_cast<ccV2F_C4B_T2F*>(std::malloc(needed * sizeof(ccV2F_C4B_T2F)));
        if (!m_pVertexData) {
            CCLog("CCProgressTimer: no memory for %d vertices", needed);
            return;
        }
        m_nVertexDataCount = needed;
        // The outer edges never move, so they are written only when the list is made.
        if (m_bReverseDirection) {
            setVertex(0, CCPoint(0, 1));
            setVertex(1, CCPoint(0, 0));
            setVertex(6, CCPoint(1, 1));
            setVertex(7, CCPoint(1, 0));
        }
    }
    const int first = m_bReverseDirection ? 2 : 0;
    setVertex(first + 0, CCPoint(min.x, max.y));
    setVertex(first + 1, CCPoint(min.x, min.y));
    setVertex(first + 2, CCPoint(max.x, max.y));
    setVertex(first + 3, CCPoint(max.x, min.y));
    // Colours are copied last, after the vertices, so a freshly allocated list gets them too.
    updateColor();
}

void CCProgressTimer::draw()
{
    // Nothing is drawn before a list has been built or while no sprite is set.
    if (!m_pVertexData || !m_pSprite) {
        return;
    }
    CCTexture2D* texture = m_pSprite->getTexture();
    if (!texture) {
        return;
    }
    CCGLProgram* program = getShaderProgram();
    if (!program) {
        return;
    }
    ccGLEnable(m_eGLServerState);
    program->use();
    program->setUniformsForBuiltins();

    // The sprite's own blend function is used, so the timer blends as the sprite would.
    const ccBlendFunc blend = m_pSprite->getBlendFunc();
    ccGLBlendFunc(blend.src, blend.dst);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    texture->bindTexture();

    // All three attributes are read interleaved from the one vertex array, one struct apart.
    const GLsizei stride = sizeof(ccV2F_C4B_T2F);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride, &m_pVertexData[0].vertices);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride, &m_pVertexData[0].texCoords);
    CC_GL(VertexAttribPointer)(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, &m_pVertexData[0].colors);

    // A radial list is a fan around the midpoint.
    if (m_eType == kCCProgressTimerTypeRadial) {
        CC_GL(DrawArrays)(GL_TRIANGLE_FAN, 0, m_nVertexDataCount);
    } else if (m_eType == kCCProgressTimerTypeBar) {
        if (!m_bReverseDirection) {
            CC_GL(DrawArrays)(GL_TRIANGLE_STRIP, 0, m_nVertexDataCount);
        } else {
            // A reversed bar is two strips of four: vertices 0-3 span from the left edge to the
            // rectangle's left side, 4-7 from its right side to the right edge, leaving the
            // rectangle itself unfilled; the second draw call is counted here.
            CC_GL(DrawArrays)(GL_TRIANGLE_STRIP, 0, m_nVertexDataCount / 2);
            CC_GL(DrawArrays)(GL_TRIANGLE_STRIP, 4, m_nVertexDataCount / 2);
            CC_INCREMENT_GL_DRAWS(1);
        }
    }
    CC_INCREMENT_GL_DRAWS(1);
}

void CCProgressTimer::dispose()
{
    // Forwarded to the sprite, which holds the texture this timer draws.
    if (m_pSprite) {
        m_pSprite->dispose();
    }
}

void CCProgressTimer::restore()
{
    if (m_pSprite) {
        m_pSprite->restore();
    }
}

} // namespace engine
