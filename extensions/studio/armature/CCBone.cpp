/*
 * Drives one bone of an armature. Each frame, update merges the tween's frame data with the bone's
 * rest data and the node's own position, scale, rotation and skew. It then folds in the parent
 * bone's world values and builds the world transform, refreshes the current display, and recurses
 * into the child bones. Child bones are kept in the bone's own array, linked by addChildBone and
 * removeChildBone, which refuse loops and trees deeper than kMaxBoneDepth. The bone owns its
 * tween, tween data, display manager, world info and bone data. Its colour reaches the render node
 * as the displayed colour scaled by the tween's colour.
 */
#include "extensions/studio/armature/CCBone.h"

#include <algorithm>

#include "engine/platform/CCCommon.h"
#include "engine/support/CCAngles.h"
#include "extensions/studio/armature/CCArmature.h"
#include "extensions/studio/armature/animation/CCArmatureAnimation.h"
#include "extensions/studio/armature/animation/CCTween.h"
#include "extensions/studio/armature/display/CCDecorativeDisplay.h"
#include "extensions/studio/armature/display/CCDisplayFactory.h"
#include "extensions/studio/armature/display/CCDisplayManager.h"
#include "extensions/studio/armature/display/CCSkin.h"
#include "extensions/studio/armature/physics/CCColliderDetector.h"
#include "extensions/studio/armature/utils/CCTransformHelp.h"

namespace engine {
namespace extension {

namespace {

// Scales a displayed channel by a tween channel taken as a fraction of 255, clamped to 0..255:
// displayed 200 with tween 128 gives 25600 / 255 = 100, and tween 300 with displayed 255 gives
// 300, clamped to 255.
GLubyte channel(int displayed, int tween)
{
    return static_cast<GLubyte>(std::min(255, std::max(0, displayed * tween / 255)));
}

} // namespace

CCBone* CCBone::create()
{
    return create(nullptr);
}

// Fails only when the node base init fails; the half-built bone is then deleted, not autoreleased.
CCBone* CCBone::create(const char* name)
{
    CCBone* bone = new CCBone();
    if (bone->init(name)) {
        bone->autorelease();
        return bone;
    }
    delete bone;
    return nullptr;
}

CCBone::CCBone()
{
    // The default blend, source one and destination one minus source alpha, is the usual blend for
    // premultiplied alpha.
    m_tWorldTransform = CCAffineTransformMakeIdentity();
    m_sBlendFunc.src = GL_ONE;
    m_sBlendFunc.dst = GL_ONE_MINUS_SRC_ALPHA;
}

CCBone::~CCBone()
{
    // Armatures shown by this bone may live on elsewhere: they stop
    // pointing at it.
    if (m_pDisplayManager && m_pDisplayManager->getDecorativeDisplayList()) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pDisplayManager->getDecorativeDisplayList(), object)
        {
            CCArmature* armature = dynamic_cast<CCArmature*>(static_cast<CCDecorativeDisplay*>(object)->getDisplay());
            if (armature && armature->getParentBone() == this) {
                armature->setParentBone(nullptr);
            }
        }
    }
    CC_SAFE_RELEASE(m_pTweenData);
    CC_SAFE_RELEASE(m_pTween);
    // A script may keep the manager: it no longer names this bone.
    if (m_pDisplayManager) {
        m_pDisplayManager->forgetBone();
    }
    CC_SAFE_RELEASE(m_pDisplayManager);
    CC_SAFE_RELEASE(m_pWorldInfo);
    CC_SAFE_RELEASE(m_pBoneData);
    CC_SAFE_RELEASE(m_pChildArmature);
    CC_SAFE_RELEASE(m_pChildBones);
}

bool CCBone::init()
{
    return init(nullptr);
}

// Each owned object is released before it is replaced, so init can run again on a live bone. A
// null name keeps the current name. The bone data starts as a default record until setBoneData
// supplies the real one.
bool CCBone::init(const char* name)
{
    if (!CCNodeRGBA::init()) {
        return false;
    }
    if (name) {
        m_strName = name;
    }
    CC_SAFE_RELEASE(m_pTweenData);
    m_pTweenData = new CCFrameData();

    CC_SAFE_RELEASE(m_pTween);
    m_pTween = new CCTween();
    m_pTween->init(this);

    CC_SAFE_RELEASE(m_pDisplayManager);
    m_pDisplayManager = new CCDisplayManager();
    m_pDisplayManager->init(this);

    CC_SAFE_RELEASE(m_pWorldInfo);
    m_pWorldInfo = new CCBaseData();

    CC_SAFE_RELEASE(m_pBoneData);
    m_pBoneData = new CCBoneData();
    m_pBoneData->init();
    return true;
}

// A null record is logged and ignored. Otherwise name and z order come from the record, and the
// display list is rebuilt from it. The z order is written straight to the field, so the base
// setZOrder is not called.
void CCBone::setBoneData(CCBoneData* boneData)
{
    if (!boneData) {
        CCLog("CCBone: no bone data for bone \"%s\"", m_strName.c_str());
        return;
    }
    if (boneData != m_pBoneData) {
        boneData->retain();
        CC_SAFE_RELEASE(m_pBoneData);
        m_pBoneData = boneData;
    }
    m_strName = m_pBoneData->name;
    m_nZOrder = m_pBoneData->zOrder;
    m_pDisplayManager->initDisplayList(m_pBoneData);
}

void CCBone::setArmature(CCArmature* armature)
{
    // An armature shown (at any depth) by this very bone can not own it:
    // its atlas and transform would come round to the bone again.
    int depth = 0;
    // Walks up from the new armature through each parent bone to that bone's armature, for at most
    // kMaxNesting + 1 steps; a chain longer than that is accepted without meeting this bone.
    for (CCArmature* holder = armature; holder && depth <= static_cast<int>(CCArmature::kMaxNesting); ++depth) {
        CCBone* parent = holder->getParentBone();
        if (parent == this) {
            CCLog("CCBone: bone \"%s\" can not belong to armature \"%s\", which the bone itself shows; its "
                  "armature stays",
                  m_strName.c_str(), armature->getName().c_str());
            return;
        }
        holder = parent ? parent->getArmature() : nullptr;
    }
    m_pArmature = armature;
    if (armature) {
        m_pTween->setAnimation(armature->getAnimation());
        // The data version picks between absolute (below 0.3) and rest-relative tween values in
        // update and updateZOrder; no armature data counts as version 0.
        m_fDataVersion = armature->getArmatureData() ? armature->getArmatureData()->dataVersion : 0;
        // Cached so that update can place this armature's bones inside the bone that shows the
        // armature.
        m_pArmatureParentBone = armature->getParentBone();
        // The skins draw into the atlases of the new owner.
        if (CCArray* list = m_pDisplayManager->getDecorativeDisplayList()) {
            CCObject* object = nullptr;
            CCARRAY_FOREACH(list, object)
            {
                if (CCSkin* skin = dynamic_cast<CCSkin*>(static_cast<CCDecorativeDisplay*>(object)->getDisplay())) {
                    skin->setBone(this);
                }
            }
        }
    } else {
        m_pArmatureParentBone = nullptr;
    }
}

void CCBone::addChildBone(CCBone* child)
{
    if (!child || child == this) {
        CCLog("CCBone: bone \"%s\" can not take that child bone", m_strName.c_str());
        return;
    }
    if (!m_pChildBones) {
        m_pChildBones = CCArray::createWithCapacity(4);
        m_pChildBones->retain();
    }
    // A child already present is ignored silently.
    if (m_pChildBones->containsObject(child)) {
        return;
    }
    // Every frame walks the bone tree by recursion: a child that is one of
    // this bone's ancestors would close a loop, and a tree deeper than
    // kMaxBoneDepth would run the stack out.
    int depth = 0;
    // Depth counts this bone and each ancestor: under root → A → this, depth is 3, and a child
    // whose subtree is 2 high makes 5, which is then compared with kMaxBoneDepth.
    for (CCBone* ancestor = this; ancestor; ancestor = ancestor->getParentBone()) {
        if (ancestor == child) {
            CCLog("CCBone: bone \"%s\" is an ancestor of bone \"%s\" and can not be its child", child->getName().c_str(),
                  m_strName.c_str());
            return;
        }
        ++depth;
    }
    if (depth + child->subtreeHeight() > kMaxBoneDepth) {
        CCLog("CCBone: bone \"%s\" under bone \"%s\" would make a bone tree deeper than %d; it is not added",
              child->getName().c_str(), m_strName.c_str(), kMaxBoneDepth);
        return;
    }
    m_pChildBones->addObject(child);
    child->setParentBone(this);
}

// A bone with no child bones has height 1; each level above adds one to the tallest child's
// height.
int CCBone::subtreeHeight() const
{
    int height = 0;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pChildBones, object)
    {
        height = std::max(height, static_cast<CCBone*>(object)->subtreeHeight());
    }
    return height + 1;
}

void CCBone::removeChildBone(CCBone* bone, bool recursion)
{
    if (!m_pChildBones || !bone || !m_pChildBones->containsObject(bone)) {
        return;
    }
    // Keeps the bone alive until the end, since removing it from the array may drop the last
    // reference.
    bone->retain();
    if (recursion) {
        CCArray* grandChildren = bone->getChildren();
        // Strips the bone's children from the last one first, each taking its own descendants with
        // it when recursion is set.
        while (grandChildren && grandChildren->count() > 0) {
            CCBone* child = static_cast<CCBone*>(grandChildren->lastObject());
            bone->removeChildBone(child, recursion);
        }
    }
    bone->setParentBone(nullptr);
    // Hidden with its index, so that showing a display later shows it.
    bone->getDisplayManager()->changeDisplayWithIndex(-1, false);
    m_pChildBones->removeObject(bone);
    bone->release();
}

void CCBone::removeFromParent(bool recursion)
{
    // A bone with no parent bone is left as it is.
    if (m_pParentBone) {
        m_pParentBone->removeChildBone(this, recursion);
    }
}

unsigned int CCBone::getChildrenCount() const
{
    return m_pChildBones ? m_pChildBones->count() : 0;
}

void CCBone::setChildArmature(CCArmature* armature)
{
    // The same armature again is a no-op; an armature refused by mayShowInBone leaves the current
    // one in place.
    if (armature == m_pChildArmature) {
        return;
    }
    if (armature && !CCArmature::mayShowInBone(armature, this)) {
        return;
    }
    // Clearing the slot also detaches the old armature from this bone.
    if (!armature && m_pChildArmature) {
        m_pChildArmature->setParentBone(nullptr);
    }
    CC_SAFE_RETAIN(armature);
    CC_SAFE_RELEASE(m_pChildArmature);
    m_pChildArmature = armature;
}

void CCBone::update(float dt)
{
    if (m_pParentBone) {
        // Dirtiness flows down: a moved parent bone, or the bone showing this armature, makes this
        // bone recompute.
        m_bTransformDirty = m_bTransformDirty || m_pParentBone->isTransformDirty();
    }
    if (m_pArmatureParentBone && !m_bTransformDirty) {
        m_bTransformDirty = m_pArmatureParentBone->isTransformDirty();
    }

    if (m_bTransformDirty) {
        // The tween's values are relative to the bone's rest transform from
        // version 0.3 on. They are combined here without touching the tween
        // data, so a bone whose tween has stopped writing (a held or
        // finished track) stays put while its parent moves.
        CCBaseData combined;
        combined.copy(m_pTweenData);
        if (m_fDataVersion >= 0.3f) {
            CCTransformHelp::nodeConcat(combined, *m_pBoneData);
            combined.scaleX -= 1;
            combined.scaleY -= 1;
        }

        // The node's own rotation and skew are degrees; the bone works in
        // radians.
        m_pWorldInfo->x = combined.x + m_obPosition.x;
        m_pWorldInfo->y = combined.y + m_obPosition.y;
        m_pWorldInfo->scaleX = combined.scaleX * m_fScaleX;
        m_pWorldInfo->scaleY = combined.scaleY * m_fScaleY;
        // Rotation adds to skewX and subtracts from skewY, so a rotation of 90 degrees adds π/2 to
        // skewX and −π/2 to skewY.
        m_pWorldInfo->skewX = combined.skewX + (m_fSkewX + m_fRotationX) * kDegreesToRadians;
        m_pWorldInfo->skewY = combined.skewY + (m_fSkewY - m_fRotationY) * kDegreesToRadians;

        if (m_pParentBone) {
            // The parent bone wins over the armature's parent bone; each parent bone's values were
            // computed earlier in the same pre-order walk.
            applyParentTransform(m_pParentBone);
        } else if (m_pArmatureParentBone) {
            applyParentTransform(m_pArmatureParentBone);
        }

        CCTransformHelp::nodeToMatrix(*m_pWorldInfo, m_tWorldTransform);

        if (m_pArmatureParentBone) {
            // Puts the bone in the space of the armature that shows it, through this armature's
            // own node transform.
            m_tWorldTransform = CCAffineTransformConcat(m_tWorldTransform, m_pArmature->nodeToParentTransform());
        }
    }

    // The display is placed again when only the armature moved, for example after a batch node
    // change.
    const bool dirty = m_bTransformDirty || (m_pArmature && m_pArmature->getArmatureTransformDirty());
    CCDisplayFactory::updateDisplay(this, m_pDisplayManager->getCurrentDecorativeDisplay(), dt, dirty);

    if (m_pChildBones) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pChildBones, object)
        {
            static_cast<CCBone*>(object)->update(dt);
        }
    }
    // Cleared only after the children ran, so they could still see that this bone was dirty.
    m_bTransformDirty = false;
}

void CCBone::applyParentTransform(CCBone* parent)
{
    // Runs the bone's position through the parent's linear part plus the parent's world position.
    // For a 90-degree parent (a=0, b=1, c=−1, d=0) at x 100, a local point (10, 0) lands at x 100,
    // y 10 plus the parent's y. Scales multiply and skews add.
    const float x = m_pWorldInfo->x;
    const float y = m_pWorldInfo->y;
    const CCAffineTransform& t = parent->m_tWorldTransform;
    const CCBaseData* info = parent->m_pWorldInfo;
    m_pWorldInfo->x = x * t.a + y * t.c + info->x;
    m_pWorldInfo->y = x * t.b + y * t.d + info->y;
    m_pWorldInfo->scaleX = m_pWorldInfo->scaleX * info->scaleX;
    m_pWorldInfo->scaleY = m_pWorldInfo->scaleY * info->scaleY;
    m_pWorldInfo->skewX = m_pWorldInfo->skewX + info->skewX;
    m_pWorldInfo->skewY = m_pWorldInfo->skewY + info->skewY;
}

void CCBone::updateZOrder()
{
    // From version 0.3 the tween's z order is an offset on the rest z order; before that it is
    // absolute.
    if (m_fDataVersion >= 0.3f) {
        setZOrder(m_pTweenData->zOrder + m_pBoneData->zOrder);
    } else {
        setZOrder(m_pTweenData->zOrder);
    }
}

void CCBone::setZOrder(int zOrder)
{
    // The base setter runs only on a real change, so an unchanged z order does not reorder the
    // parent.
    if (m_nZOrder != zOrder) {
        CCNode::setZOrder(zOrder);
    }
}

void CCBone::setBlendFunc(const ccBlendFunc& blendFunc)
{
    // Marks the blend dirty only on a real change; the armature uses that flag to flush the atlas
    // between bones.
    if (m_sBlendFunc.src != blendFunc.src || m_sBlendFunc.dst != blendFunc.dst) {
        m_sBlendFunc = blendFunc;
        m_bBlendDirty = true;
    }
}

CCAffineTransform CCBone::nodeToWorldTransform()
{
    // The world transform is in the armature's space; without an armature it is returned as it is.
    if (!m_pArmature) {
        return m_tWorldTransform;
    }
    return CCAffineTransformConcat(m_tWorldTransform, m_pArmature->nodeToWorldTransform());
}

void CCBone::setColor(const ccColor3B& color)
{
    CCNodeRGBA::setColor(color);
    updateColor();
}

void CCBone::setOpacity(unsigned char opacity)
{
    CCNodeRGBA::setOpacity(opacity);
    updateColor();
}

void CCBone::updateDisplayedColor(const ccColor3B& parentColor)
{
    // The real colour is forced to white, so the displayed colour comes from the parent alone; the
    // tween's tint is applied afterwards by updateColor.
    _realColor = ccc3(255, 255, 255);
    CCNodeRGBA::updateDisplayedColor(parentColor);
    updateColor();
}

void CCBone::updateDisplayedOpacity(unsigned char parentOpacity)
{
    _realOpacity = 255;
    CCNodeRGBA::updateDisplayedOpacity(parentOpacity);
    updateColor();
}

void CCBone::updateColor()
{
    // A render node without RGBA support, or no render node, is left untouched.
    CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(m_pDisplayManager->getDisplayRenderNode());
    if (!rgba) {
        return;
    }
    rgba->setColor(ccc3(channel(_displayedColor.r, m_pTweenData->r), channel(_displayedColor.g, m_pTweenData->g),
                        channel(_displayedColor.b, m_pTweenData->b)));
    rgba->setOpacity(channel(_displayedOpacity, m_pTweenData->a));
}

CCNode* CCBone::getDisplayRenderNode()
{
    return m_pDisplayManager->getDisplayRenderNode();
}

int CCBone::getDisplayRenderNodeType()
{
    return m_pDisplayManager->getDisplayRenderNodeType();
}

void CCBone::addDisplay(CCDisplayData* displayData, int index)
{
    m_pDisplayManager->addDisplay(displayData, index);
}

void CCBone::addDisplay(CCNode* display, int index)
{
    m_pDisplayManager->addDisplay(display, index);
}

void CCBone::removeDisplay(int index)
{
    m_pDisplayManager->removeDisplay(index);
}

void CCBone::changeDisplayWithIndex(int index, bool force)
{
    m_pDisplayManager->changeDisplayWithIndex(index, force);
}

CCArray* CCBone::getColliderBodyList()
{
    // Null when no display is current or the display has no collider detector.
    CCDecorativeDisplay* display = m_pDisplayManager->getCurrentDecorativeDisplay();
    if (display && display->getColliderDetector()) {
        return display->getColliderDetector()->getColliderBodyList();
    }
    return nullptr;
}

void CCBone::setDisplayManager(CCDisplayManager* manager)
{
    // A null manager is refused with a log line and the bone keeps its own; the same manager again
    // changes nothing.
    if (!manager) {
        CCLog("CCBone: bone \"%s\" needs a display manager; it keeps its own", m_strName.c_str());
        return;
    }
    if (manager == m_pDisplayManager) {
        return;
    }
    // The new manager is retained before the old one is released.
    CC_SAFE_RETAIN(manager);
    CC_SAFE_RELEASE(m_pDisplayManager);
    m_pDisplayManager = manager;
}

} // namespace extension
} // namespace engine
