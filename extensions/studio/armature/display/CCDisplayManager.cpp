/*
 * Keeps a bone's display entries in an array and shows at most one of them. The current index
 * picks an entry; its node becomes the render node, which is retained, registered as drawn by the
 * bone, coloured from the bone and given the stored visibility. changeDisplayWithIndex switches
 * entries, and setCurrentDecorativeDisplay does the swap: collider activation, releasing the old
 * node, and linking or unlinking a nested armature. addDisplay fills or appends an entry and shows
 * it again when it is the current one; removing the current entry hides it first.
 */
#include "extensions/studio/armature/display/CCDisplayManager.h"

#include "engine/particle_nodes/CCParticleSystemQuad.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/armature/CCArmature.h"
#include "extensions/studio/armature/CCBone.h"
#include "extensions/studio/armature/display/CCDecorativeDisplay.h"
#include "extensions/studio/armature/display/CCDisplayFactory.h"
#include "extensions/studio/armature/display/CCSkin.h"
#include "extensions/studio/armature/physics/CCColliderDetector.h"
#include "extensions/studio/armature/utils/CCUtilMath.h"

namespace engine {
namespace extension {

CCDisplayManager* CCDisplayManager::create(CCBone* bone)
{
    CCDisplayManager* manager = new CCDisplayManager();
    // init always returns true.
    manager->init(bone);
    manager->autorelease();
    return manager;
}

CCDisplayManager::~CCDisplayManager()
{
    // The render node is unregistered from the bone, detached and released, balancing the retain
    // taken when it was shown.
    CC_SAFE_RELEASE(m_pDecoDisplayList);
    if (m_pDisplayRenderNode) {
        m_pDisplayRenderNode->removeDrawingOwner(m_pBone);
        m_pDisplayRenderNode->removeFromParentAndCleanup(true);
        m_pDisplayRenderNode->release();
    }
}

void CCDisplayManager::forgetBone()
{
    if (m_pDisplayRenderNode) {
        // Unregistered before the pointer is cleared, since removeDrawingOwner takes the bone.
        m_pDisplayRenderNode->removeDrawingOwner(m_pBone);
    }
    m_pBone = nullptr;
}

bool CCDisplayManager::init(CCBone* bone)
{
    // Set before initDisplayList, which passes m_pBone to the factory.
    m_pBone = bone;
    initDisplayList(bone ? bone->getBoneData() : nullptr);
    return true;
}

void CCDisplayManager::initDisplayList(CCBoneData* boneData)
{
    // Earlier entries are released and the list is rebuilt from empty.
    CC_SAFE_RELEASE(m_pDecoDisplayList);
    m_pDecoDisplayList = new CCArray();
    m_pDecoDisplayList->init();
    if (!boneData) {
        return;
    }
    CCObject* object = nullptr;
    CCARRAY_FOREACH(&boneData->displayDataList, object)
    {
        CCDecorativeDisplay* decoDisplay = CCDecorativeDisplay::create();
        decoDisplay->setDisplayData(static_cast<CCDisplayData*>(object));
        CCDisplayFactory::createDisplay(m_pBone, decoDisplay);
        // Appended in data order, so entry i matches the i-th display data.
        m_pDecoDisplayList->addObject(decoDisplay);
    }
}

CCDecorativeDisplay* CCDisplayManager::entryForIndex(int index)
{
    // Example with 3 entries: index 1 returns the entry there, while index 7 or -1 appends a new
    // one at index 3.
    if (index >= 0 && static_cast<unsigned int>(index) < m_pDecoDisplayList->count()) {
        return static_cast<CCDecorativeDisplay*>(m_pDecoDisplayList->objectAtIndex(index));
    }
    CCDecorativeDisplay* decoDisplay = CCDecorativeDisplay::create();
    m_pDecoDisplayList->addObject(decoDisplay);
    return decoDisplay;
}

void CCDisplayManager::refreshIndex(int index)
{
    // Clearing the current index stops changeDisplayWithIndex from returning early on an unchanged
    // index, so the refilled entry is shown again.
    if (index == m_iCurrentIndex) {
        m_iCurrentIndex = -1;
        changeDisplayWithIndex(index, false);
    }
}

void CCDisplayManager::addDisplay(CCDisplayData* displayData, int index)
{
    if (!displayData) {
        CCLog("CCDisplayManager: no display data to add to bone \"%s\"", m_pBone ? m_pBone->getName().c_str() : "");
        return;
    }
    CCDecorativeDisplay* decoDisplay = entryForIndex(index);
    // The real position is read back because an out-of-range index appends at the end; with 3
    // entries, index 7 gives 3.
    const int at = static_cast<int>(m_pDecoDisplayList->indexOfObject(decoDisplay));
    CCDisplayFactory::addDisplay(m_pBone, decoDisplay, displayData);
    refreshIndex(at);
}

void CCDisplayManager::addDisplay(CCNode* display, int index)
{
    if (!display) {
        CCLog("CCDisplayManager: no display node to add to bone \"%s\"", m_pBone ? m_pBone->getName().c_str() : "");
        return;
    }
    // Refused before an entry is made: the list stays as it was.
    if (!CCArmature::mayShowInBone(display, m_pBone)) {
        return;
    }
    // Computed before entryForIndex, because appending changes the count.
    const bool existing = index >= 0 && static_cast<unsigned int>(index) < m_pDecoDisplayList->count();
    CCDecorativeDisplay* decoDisplay = entryForIndex(index);
    const int at = static_cast<int>(m_pDecoDisplayList->indexOfObject(decoDisplay));

    CCDisplayData* displayData = nullptr;
    if (CCSkin* skin = dynamic_cast<CCSkin*>(display)) {
        skin->setBone(m_pBone);
        CCSpriteDisplayData* spriteData = CCSpriteDisplayData::create();
        spriteData->displayName = skin->getDisplayName();

        // The skin sits where the entry's previous sprite sat, else where the
        // nearest earlier sprite entry sits.
        CCSpriteDisplayData* previous = nullptr;
        if (existing) {
            previous = dynamic_cast<CCSpriteDisplayData*>(decoDisplay->getDisplayData());
        }
        // Scans from the second-to-last entry down to 0 and stops at the first with sprite data;
        // with 4 entries it looks at 2, 1, then 0.
        for (int i = static_cast<int>(m_pDecoDisplayList->count()) - 2; !previous && i >= 0; --i) {
            CCDecorativeDisplay* earlier = static_cast<CCDecorativeDisplay*>(m_pDecoDisplayList->objectAtIndex(i));
            previous = dynamic_cast<CCSpriteDisplayData*>(earlier->getDisplayData());
        }
        // With no earlier sprite entry, default base data is used.
        CCBaseData skinData;
        if (previous) {
            skinData.copy(&previous->skinData);
        }
        spriteData->skinData.copy(&skinData);
        displayData = spriteData;
        // Cleared so the skin's contours come only from its texture data.
        decoDisplay->setColliderDetector(nullptr);
        CCDisplayFactory::initSpriteDisplay(m_pBone, decoDisplay, spriteData->displayName.c_str(), skin);
        // Set after initSpriteDisplay, which sets only the anchor and contours.
        skin->setSkinData(skinData);
    } else if (CCParticleSystemQuad* particle = dynamic_cast<CCParticleSystemQuad*>(display)) {
        displayData = CCParticleDisplayData::create();
        // Same detach and reparenting as in the factory, keeping the system out of the node tree.
        particle->retain();
        particle->removeFromParentAndCleanup(true);
        if (m_pBone && m_pBone->getArmature()) {
            particle->setParent(m_pBone->getArmature());
        }
        particle->release();
    } else if (CCArmature* armature = dynamic_cast<CCArmature*>(display)) {
        CCArmatureDisplayData* armatureData = CCArmatureDisplayData::create();
        armatureData->displayName = armature->getName();
        displayData = armatureData;
        // Ties the nested armature to this bone.
        armature->setParentBone(m_pBone);
    } else {
        displayData = CCDisplayData::create();
    }
    decoDisplay->setDisplay(display);
    decoDisplay->setDisplayData(displayData);
    refreshIndex(at);
}

void CCDisplayManager::removeDisplay(int index)
{
    if (index < 0 || static_cast<unsigned int>(index) >= m_pDecoDisplayList->count()) {
        CCLog("CCDisplayManager: bone \"%s\" has no display %d to remove", m_pBone ? m_pBone->getName().c_str() : "",
              index);
        return;
    }
    // The current pointer is cleared before the array lets go of the entry, so it never refers to
    // a removed entry.
    if (index == m_iCurrentIndex) {
        setCurrentDecorativeDisplay(nullptr);
        m_iCurrentIndex = -1;
    }
    m_pDecoDisplayList->removeObjectAtIndex(index);
}

void CCDisplayManager::changeDisplayWithIndex(int index, bool force)
{
    // Negative indices pass through to hide the display; only indices past the end are refused.
    if (index >= 0 && static_cast<unsigned int>(index) >= m_pDecoDisplayList->count()) {
        // Said once for each index a bone is asked for, not every frame.
        if (index != m_iLastRefusedIndex) {
            CCLog("CCDisplayManager: bone \"%s\" has %u displays; display %d can not be shown",
                  m_pBone ? m_pBone->getName().c_str() : "", m_pDecoDisplayList->count(), index);
            // Remembering the index keeps a repeated request from logging every frame.
            m_iLastRefusedIndex = index;
        }
        return;
    }
    // The force flag is stored even when the index is unchanged.
    m_bForceChangeDisplay = force;
    // Same index: nothing to swap, which is why refreshIndex clears the index first.
    if (index == m_iCurrentIndex) {
        return;
    }
    m_iCurrentIndex = index;
    if (index < 0) {
        if (m_pDisplayRenderNode) {
            // Detached here; setCurrentDecorativeDisplay(nullptr) then releases it and clears the
            // type.
            m_pDisplayRenderNode->removeFromParentAndCleanup(true);
        }
        setCurrentDecorativeDisplay(nullptr);
        return;
    }
    setCurrentDecorativeDisplay(static_cast<CCDecorativeDisplay*>(m_pDecoDisplayList->objectAtIndex(index)));
}

void CCDisplayManager::setCurrentDecorativeDisplay(CCDecorativeDisplay* decoDisplay)
{
    // Only the shown entry's detector is active.
    if (m_pCurrentDecoDisplay && m_pCurrentDecoDisplay->getColliderDetector()) {
        m_pCurrentDecoDisplay->getColliderDetector()->setActive(false);
    }
    m_pCurrentDecoDisplay = decoDisplay;
    if (m_pCurrentDecoDisplay && m_pCurrentDecoDisplay->getColliderDetector()) {
        m_pCurrentDecoDisplay->getColliderDetector()->setActive(true);
    }

    CCNode* displayRenderNode = m_pCurrentDecoDisplay ? m_pCurrentDecoDisplay->getDisplay() : nullptr;
    // Skins are drawn through the atlas alone; any other node is drawn and
    // updated down its own tree, which must not lead back to this bone.
    if (displayRenderNode && !dynamic_cast<CCSkin*>(displayRenderNode) &&
        (!CCArmature::mayShowInBone(displayRenderNode, m_pBone) ||
         (m_pBone && !m_pBone->mayDraw(displayRenderNode, "CCDisplayManager")))) {
        // A refused node still leaves its entry current, but nothing is shown and the type becomes
        // DISPLAY_NONE.
        displayRenderNode = nullptr;
    }
    if (m_pDisplayRenderNode) {
        // The old node loses its drawing owner and any child-armature link, is detached and is
        // released, in that order.
        m_pDisplayRenderNode->removeDrawingOwner(m_pBone);
        if (dynamic_cast<CCArmature*>(m_pDisplayRenderNode) && m_pBone) {
            m_pBone->setChildArmature(nullptr);
        }
        m_pDisplayRenderNode->removeFromParentAndCleanup(true);
        m_pDisplayRenderNode->release();
    }
    m_pDisplayRenderNode = displayRenderNode;

    if (m_pDisplayRenderNode) {
        if (CCArmature* armature = dynamic_cast<CCArmature*>(m_pDisplayRenderNode)) {
            if (m_pBone) {
                // Hiding it cleared its parent bone; it is this bone's again.
                if (armature->getParentBone() != m_pBone) {
                    armature->setParentBone(m_pBone);
                }
                m_pBone->setChildArmature(armature);
            }
        } else if (CCParticleSystemQuad* particle = dynamic_cast<CCParticleSystemQuad*>(m_pDisplayRenderNode)) {
            // A particle system restarts every time it is shown.
            particle->resetSystem();
        }
        if (CCRGBAProtocol* rgba = dynamic_cast<CCRGBAProtocol*>(m_pDisplayRenderNode)) {
            if (m_pBone) {
                // Takes the bone's displayed colour and opacity, so switching displays keeps the
                // tint.
                rgba->setColor(m_pBone->getDisplayedColor());
                rgba->setOpacity(m_pBone->getDisplayedOpacity());
            }
        }
        // Balanced by the release when the node is replaced or the manager is destroyed.
        m_pDisplayRenderNode->retain();
        m_pDisplayRenderNode->addDrawingOwner(m_pBone);
        // The stored flag applies, so a newly shown node keeps an earlier hide.
        m_pDisplayRenderNode->setVisible(m_bVisible);
        CCDisplayData* data = m_pCurrentDecoDisplay->getDisplayData();
        // DISPLAY_NONE when the entry has no data.
        m_nDisplayType = data ? data->displayType : DISPLAY_NONE;
    } else {
        m_nDisplayType = DISPLAY_NONE;
    }
}

CCDecorativeDisplay* CCDisplayManager::getDecorativeDisplayByIndex(int index)
{
    if (index < 0 || static_cast<unsigned int>(index) >= m_pDecoDisplayList->count()) {
        return nullptr;
    }
    return static_cast<CCDecorativeDisplay*>(m_pDecoDisplayList->objectAtIndex(index));
}

void CCDisplayManager::setVisible(bool visible)
{
    // With nothing shown the call is dropped and the flag stays as it was.
    if (!m_pDisplayRenderNode) {
        return;
    }
    m_bVisible = visible;
    m_pDisplayRenderNode->setVisible(visible);
}

CCSize CCDisplayManager::getContentSize()
{
    return m_pDisplayRenderNode ? m_pDisplayRenderNode->getContentSize() : CCSize(0, 0);
}

CCRect CCDisplayManager::getBoundingBox()
{
    if (!m_pDisplayRenderNode) {
        return CCRect(0, 0, 0, 0);
    }
    if (CCArmature* armature = dynamic_cast<CCArmature*>(m_pDisplayRenderNode)) {
        // An armature display is measured through CCArmature's own boundingBox.
        return armature->boundingBox();
    }
    return m_pDisplayRenderNode->boundingBox();
}

CCPoint CCDisplayManager::getAnchorPoint()
{
    return m_pDisplayRenderNode ? m_pDisplayRenderNode->getAnchorPoint() : CCPoint(0, 0);
}

CCPoint CCDisplayManager::getAnchorPointInPoints()
{
    return m_pDisplayRenderNode ? m_pDisplayRenderNode->getAnchorPointInPoints() : CCPoint(0, 0);
}

bool CCDisplayManager::containPoint(CCPoint& point)
{
    // Only a visible, shown sprite display can be hit.
    if (!m_bVisible || m_iCurrentIndex < 0 || m_nDisplayType != DISPLAY_SPRITE) {
        return false;
    }
    CCSprite* sprite = dynamic_cast<CCSprite*>(m_pDisplayRenderNode);
    if (!sprite) {
        return false;
    }
    CCPoint inNode;
    // The point in the sprite's space is computed but not used.
    return isSpriteContainPoint(sprite, point, inNode);
}

bool CCDisplayManager::containPoint(float x, float y)
{
    // Wrapped because the other overload takes a non-const reference.
    CCPoint point(x, y);
    return containPoint(point);
}

} // namespace extension
} // namespace engine
