#pragma once

// Makes display nodes from display data and refreshes them every frame.

#include <string>

#include "extensions/studio/armature/datas/CCDatas.h"

namespace engine {
namespace extension {

class CCBone;
class CCDecorativeDisplay;
class CCSkin;

class CCDisplayFactory {
public:
    // Gives the entry a copy of the data (of the data's kind) and its node.
    static void addDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData);
    // The node for the entry's data.
    static void createDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay);
    // Brings the shown display up to date with the bone (and the contours
    // when `dirty`).
    static void updateDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, float dt, bool dirty);

    static void addSpriteDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData);
    static void createSpriteDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay);
    // Anchor point and contours of the skin from the texture data.
    static void initSpriteDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, const char* displayName,
                                  CCSkin* skin);

    static void addArmatureDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData);
    static void createArmatureDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay);

    static void addParticleDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay, CCDisplayData* displayData);
    static void createParticleDisplay(CCBone* bone, CCDecorativeDisplay* decoDisplay);
    static void updateParticleDisplay(CCBone* bone, CCNode* display, float dt);

    // A display name without its extension: cut at the last ".".
    static std::string stripExtension(const std::string& name);
};

} // namespace extension
} // namespace engine
