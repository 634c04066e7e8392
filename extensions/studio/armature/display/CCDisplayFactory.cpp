/*
 * Builds and refreshes the display nodes of bone display entries, dispatching on the display type:
 * sprite data gives a CCSkin, armature data a nested CCArmature, particle data a
 * CCParticleSystemQuad. The add functions first copy the caller's data into a new data object of
 * that kind and store it on the entry, then call the matching create function. The create
 * functions build the node from the data already on the entry. updateDisplay runs each frame on
 * the bone's shown node and, when dirty, moves the entry's collision contours with it.
 */
#include "extensions/studio/armature/display/CCDisplayFactory.h"

#include "engine/particle_nodes/CCParticleSystemQuad.h"
#include "extensions/studio/armature/CCArmature.h"
#include "extensions/studio/armature/CCBone.h"
#include "extensions/studio/armature/display/CCDecorativeDisplay.h"
#include "extensions/studio/armature/display/CCDisplayManager.h"
#include "extensions/studio/armature/display/CCSkin.h"
#include "extensions/studio/armature/physics/CCColliderDetector.h"
#include "extensions/studio/armature/utils/CCArmatureDataManager.h"
#include "extensions/studio/armature/utils/CCTransformHelp.h"

namespace engine {
namespace extension {

std::string CCDisplayFactory::stripExtension(const std::string& name)
{
    // Example: "hero.png" gives "hero", "a.b.png" gives "a.b", and "hero" comes back unchanged.
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void CCDisplayFactory::addDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData)
{
    // An unknown type does nothing, so the entry gets neither data nor node.
    switch (displayData->displayType) {
    case DISPLAY_SPRITE:
        addSpriteDisplay(bone, decoDisplay, displayData);
        break;
    case DISPLAY_ARMATURE:
        addArmatureDisplay(bone, decoDisplay, displayData);
        break;
    case DISPLAY_PARTICLE:
        addParticleDisplay(bone, decoDisplay, displayData);
        break;
    default:
        break;
    }
}

void CCDisplayFactory::createDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay)
{
    CCDisplayData* data = decoDisplay->getDisplayData();
    // Entries without data get no node.
    if (!data) {
        return;
    }
    switch (data->displayType) {
    case DISPLAY_SPRITE:
        createSpriteDisplay(bone, decoDisplay);
        break;
    case DISPLAY_ARMATURE:
        createArmatureDisplay(bone, decoDisplay);
        break;
    case DISPLAY_PARTICLE:
        createParticleDisplay(bone, decoDisplay);
        break;
    default:
        break;
    }
}

void CCDisplayFactory::updateDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, float dt, bool dirty)
{
    // Works on the bone's current render node, not on the entry's node; the entry only supplies
    // the collider detector.
    CCNode* display = bone->getDisplayRenderNode();
    if (!display) {
        return;
    }
    switch (bone->getDisplayRenderNodeType()) {
    case DISPLAY_SPRITE:
        // The skin's transform is recomputed only when the bone is dirty.
        if (dirty) {
            if (CCSkin* skin = dynamic_cast<CCSkin*>(display)) {
                skin->updateArmatureTransform();
            }
        }
        break;
    case DISPLAY_PARTICLE:
        updateParticleDisplay(bone, display, dt);
        break;
    case DISPLAY_ARMATURE:
        // A nested armature is sorted and stepped every frame, dirty or not.
        if (CCArmature* armature = dynamic_cast<CCArmature*>(display)) {
            armature->sortAllChildren();
            armature->update(dt);
        }
        break;
    default:
        // Any other node takes the bone's armature-space transform every frame.
        display->setAdditionalTransform(bone->nodeToArmatureTransform());
        break;
    }

    if (dirty && decoDisplay && decoDisplay->getColliderDetector()) {
        // The display's transform with its anchor point as origin, in the
        // armature's parent space.
        CCAffineTransform t = display->nodeToParentTransform();
        // The translation is replaced by where the anchor lands under t. Example: an anchor of
        // (10,20) in points with translation (100,50) and no rotation or scale gives tx=110,
        // ty=70.
        const CCPoint anchor = CCPointApplyAffineTransform(display->getAnchorPointInPoints(), t);
        t.tx = anchor.x;
        t.ty = anchor.y;
        if (CCArmature* armature = bone->getArmature()) {
            // Joining the armature's own transform takes the contours into the armature's parent
            // space.
            t = CCAffineTransformConcat(t, armature->nodeToParentTransform());
        }
        decoDisplay->getColliderDetector()->updateTransform(t);
    }
}

void CCDisplayFactory::addSpriteDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData)
{
    // The copy keeps the entry from sharing the caller's data object.
    CCSpriteDisplayData* data = CCSpriteDisplayData::create();
    data->copy(displayData);
    decoDisplay->setDisplayData(data);
    createSpriteDisplay(bone, decoDisplay);
}

void CCDisplayFactory::createSpriteDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay)
{
    CCDisplayData* displayData = decoDisplay->getDisplayData();
    const std::string name = stripExtension(displayData->displayName);
    // The extension is replaced with ".png" for the frame name, so "arm.jpg" looks up "arm.png";
    // an empty name gives a blank skin. The display is set and the detector cleared before the
    // null check, so a failed lookup leaves the entry with no node and no contours.
    CCSkin* skin = name.empty() ? CCSkin::create() : CCSkin::createWithSpriteFrameName((name + ".png").c_str());
    decoDisplay->setDisplay(skin);
    decoDisplay->setColliderDetector(nullptr);
    if (!skin) {
        return;
    }
    skin->setBone(bone);
    // Passed the unstripped name; initSpriteDisplay strips it itself.
    initSpriteDisplay(bone, decoDisplay, displayData->displayName.c_str(), skin);

    if (CCArmature* armature = bone->getArmature()) {
        CCArmatureData* armatureData = armature->getArmatureData();
        // From data version 0.3 on, the skin's offset comes from the sprite data; before that it
        // comes from the bone's data. Data of another kind leaves the skin data unset.
        if (armatureData && armatureData->dataVersion >= 0.3f) {
            if (CCSpriteDisplayData* spriteData = dynamic_cast<CCSpriteDisplayData*>(displayData)) {
                skin->setSkinData(spriteData->skinData);
            }
        } else {
            skin->setSkinData(*bone->getBoneData());
        }
    }
}

void CCDisplayFactory::initSpriteDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, const char* displayName,
                                         CCSkin* skin)
{
    const std::string name = stripExtension(displayName ? displayName : "");
    // Without texture data for the stripped name, the anchor and contours are left as they were.
    CCTextureData* textureData = CCArmatureDataManager::sharedArmatureDataManager()->getTextureData(name.c_str());
    if (!textureData) {
        return;
    }
    skin->setAnchorPoint(CCPoint(textureData->pivotX, textureData->pivotY));
    // A detector is made only when the texture has contours; otherwise the entry keeps whatever
    // detector it already had.
    if (textureData->contourDataList.count() > 0) {
        CCColliderDetector* detector = CCColliderDetector::create(bone);
        detector->addContourDataList(&textureData->contourDataList);
        decoDisplay->setColliderDetector(detector);
    }
}

void CCDisplayFactory::addArmatureDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData)
{
    CCArmatureDisplayData* data = CCArmatureDisplayData::create();
    data->copy(displayData);
    decoDisplay->setDisplayData(data);
    createArmatureDisplay(bone, decoDisplay);
}

void CCDisplayFactory::createArmatureDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay)
{
    // Null (logged by the armature) when no such armature is loaded.
    CCArmature* armature = CCArmature::create(decoDisplay->getDisplayData()->displayName.c_str(), bone);
    // Set even when null, replacing any earlier node.
    decoDisplay->setDisplay(armature);
}

void CCDisplayFactory::addParticleDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData)
{
    CCParticleDisplayData* data = CCParticleDisplayData::create();
    data->copy(displayData);
    decoDisplay->setDisplayData(data);
    createParticleDisplay(bone, decoDisplay);
}

void CCDisplayFactory::createParticleDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay)
{
    CCParticleSystemQuad* system =
        CCParticleSystemQuad::create(decoDisplay->getDisplayData()->displayName.c_str());
    if (system) {
        // The retain keeps the system alive across removeFromParentAndCleanup. setParent then
        // gives it the armature as parent without adding it to the armature's children, so it is
        // not visited as an ordinary child.
        system->retain();
        system->removeFromParentAndCleanup(true);
        if (bone->getArmature()) {
            system->setParent(bone->getArmature());
        }
        system->release();
    }
    decoDisplay->setDisplay(system);
}

void CCDisplayFactory::updateParticleDisplay(CCBone* bone, CCNode* display, float dt)
{
    CCParticleSystem* system = dynamic_cast<CCParticleSystem*>(display);
    if (!system) {
        return;
    }
    // The bone's armature-space matrix is decomposed, and only position and scale are passed on to
    // the system.
    CCBaseData node;
    CCTransformHelp::matrixToNode(bone->nodeToArmatureTransform(), node);
    system->setPosition(CCPoint(node.x, node.y));
    system->setScaleX(node.scaleX);
    system->setScaleY(node.scaleY);
    // Stepped here by dt together with the bone.
    system->update(dt);
}

} // namespace extension
} // namespace engine
