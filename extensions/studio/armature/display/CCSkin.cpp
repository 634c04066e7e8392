/*
 * Builds and places sprite displays for armature bones. The create functions hand back an
 * autoreleased skin, or null when init fails. setSkinData turns the skin's offset, scale and skews
 * into a local transform, and setBone ties the skin to a bone, its armature and that armature's
 * atlas for the skin's texture. updateArmatureTransform chains the local transform with the bone's
 * and, under a batch node, the armature's. updateTransform and the world-transform overrides all
 * build on that chain. setSkinData calls updateArmatureTransform, but that call does nothing until
 * a bone is set, so setBone has to come first or the chain has to be updated again afterwards.
 */
#include "extensions/studio/armature/display/CCSkin.h"

#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/support/CCAngles.h"
#include "extensions/studio/armature/CCArmature.h"
#include "extensions/studio/armature/CCBone.h"
#include "extensions/studio/armature/display/CCBatchNode.h"

namespace engine {
namespace extension {

namespace {

// Shared by the three create functions: a skin whose init succeeds goes to the autorelease pool,
// and one whose init fails is deleted here and null is returned instead.
template <class Init>
CCSkin* made(Init init)
{
    CCSkin* skin = new CCSkin();
    if (init(skin)) {
        skin->autorelease();
        return skin;
    }
    delete skin;
    return nullptr;
}

} // namespace

CCSkin* CCSkin::create()
{
    return made([](CCSkin* s) { return s->init(); });
}

CCSkin* CCSkin::createWithSpriteFrameName(const char* frameName)
{
    return made([frameName](CCSkin* s) { return s->initWithSpriteFrameName(frameName); });
}

CCSkin* CCSkin::create(const char* fileName)
{
    return made([fileName](CCSkin* s) { return s->initWithFile(fileName); });
}

CCSkin::CCSkin()
{
    m_tSkinTransform = CCAffineTransformMakeIdentity();
    m_tArmatureTransform = CCAffineTransformMakeIdentity();
}

CCSkin::~CCSkin() = default;

bool CCSkin::initWithSpriteFrameName(const char* frameName)
{
    CCSpriteFrame* frame =
        frameName ? CCSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(frameName) : nullptr;
    if (!frame) {
        CCLog("CCSkin: no sprite frame \"%s\" is loaded (load the armature's sprite sheet first)",
              frameName ? frameName : "");
        return false;
    }
    const bool ok = initWithSpriteFrame(frame);
    // The name is stored even when initWithSpriteFrame fails; the returned result still reports
    // that failure.
    m_strDisplayName = frameName;
    return ok;
}

bool CCSkin::initWithFile(const char* fileName)
{
    const bool ok = CCSprite::initWithFile(fileName);
    m_strDisplayName = fileName ? fileName : "";
    return ok;
}

void CCSkin::setSkinData(const CCBaseData& data)
{
    m_sSkinData.copy(&data);
    setScaleX(data.scaleX);
    setScaleY(data.scaleY);
    // Skews are stored in radians and applied as rotations in degrees, with skewY negated, so
    // skewY 0.5 gives a Y rotation of about -28.6 degrees.
    setRotationX(data.skewX * kRadiansToDegrees);
    setRotationY(-data.skewY * kRadiansToDegrees);
    setPosition(CCPoint(data.x, data.y));
    m_tSkinTransform = nodeToParentTransform();
    updateArmatureTransform();
}

void CCSkin::setBone(CCBone* bone)
{
    m_pBone = bone;
    if (bone && bone->getArmature()) {
        m_pArmature = bone->getArmature();
        // The atlas is looked up by the skin's current texture, so the texture has to be set
        // before setBone for the quad to land in the matching atlas.
        setTextureAtlas(m_pArmature->getTexureAtlasWithTexture(getTexture()));
    }
}

void CCSkin::updateArmatureTransform()
{
    if (!m_pBone) {
        return;
    }
    // Skin first, then bone: a skin offset of (10, 0) ends up 10 units along the bone's own,
    // possibly rotated, x axis rather than along the armature's.
    m_tArmatureTransform = CCAffineTransformConcat(m_tSkinTransform, m_pBone->nodeToArmatureTransform());
    if (m_pArmature && m_pArmature->getBatchNode()) {
        m_tArmatureTransform = CCAffineTransformConcat(m_tArmatureTransform, m_pArmature->nodeToParentTransform());
    }
    // The node transform is the armature-space one from now on (so the
    // node's box is in the armature's space), until a setter changes it.
    m_sTransform = m_tArmatureTransform;
    m_bTransformDirty = false;
    m_bInverseDirty = true;
}

void CCSkin::updateTransform()
{
    const CCAffineTransform& t = m_tArmatureTransform;
    if (!m_bVisible) {
        // A hidden skin still writes a quad, collapsed to the origin, so the atlas gets an entry
        // that draws nothing.
        m_sQuad.bl.vertices = m_sQuad.br.vertices = m_sQuad.tl.vertices = m_sQuad.tr.vertices = vertex3(0, 0, 0);
    } else {
        // The corners are the sprite's rect at its offset, mapped as x' = a*x + c*y + tx, y' = b*x
        // + d*y + ty; with the identity transform, offset (2, 3) and a 10 by 20 rect give bl (2,
        // 3) and tr (12, 23).
        const float x1 = m_obOffsetPosition.x;
        const float y1 = m_obOffsetPosition.y;
        const float x2 = x1 + m_obRect.size.width;
        const float y2 = y1 + m_obRect.size.height;
        m_sQuad.bl.vertices = vertex3(t.a * x1 + t.c * y1 + t.tx, t.b * x1 + t.d * y1 + t.ty, m_fVertexZ);
        m_sQuad.br.vertices = vertex3(t.a * x2 + t.c * y1 + t.tx, t.b * x2 + t.d * y1 + t.ty, m_fVertexZ);
        m_sQuad.tr.vertices = vertex3(t.a * x2 + t.c * y2 + t.tx, t.b * x2 + t.d * y2 + t.ty, m_fVertexZ);
        m_sQuad.tl.vertices = vertex3(t.a * x1 + t.c * y2 + t.tx, t.b * x1 + t.d * y2 + t.ty, m_fVertexZ);
    }
    if (m_pobTextureAtlas) {
        m_pobTextureAtlas->updateQuad(&m_sQuad, m_pobTextureAtlas->getTotalQuads());
    }
}

CCAffineTransform CCSkin::nodeToWorldTransform()
{
    if (!m_pArmature) {
        return CCSprite::nodeToWorldTransform();
    }
    // Under a batch node the skin's transform already holds the armature's.
    CCNode* space = m_pArmature->getBatchNode() ? static_cast<CCNode*>(m_pArmature->getBatchNode()) : m_pArmature;
    return CCAffineTransformConcat(m_tArmatureTransform, space->nodeToWorldTransform());
}

CCAffineTransform CCSkin::nodeToWorldTransformAR()
{
    // The result keeps the rotation, scale and skew of the armature transform but moves its origin
    // to where the anchor point lands, so the returned transform starts at the skin's anchor
    // rather than its corner.
    const CCPoint anchor = CCPointApplyAffineTransform(m_obAnchorPointInPoints, m_tArmatureTransform);
    CCAffineTransform t = m_tArmatureTransform;
    t.tx = anchor.x;
    t.ty = anchor.y;
    CCNode* space = m_pArmature ? (m_pArmature->getBatchNode() ? static_cast<CCNode*>(m_pArmature->getBatchNode())
                                                               : static_cast<CCNode*>(m_pArmature))
                                : nullptr;
    return space ? CCAffineTransformConcat(t, space->nodeToWorldTransform()) : t;
}

} // namespace extension
} // namespace engine
