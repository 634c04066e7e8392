#pragma once

// The main scene for the screen benchmarks: started over the scene overlay
// for the character already in the player data, as the login hands over.

#include "Classes/GameShaders.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/ExVersion.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "engine/CCDirector.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"

namespace benchsupport {

// Runs the main scene in the orientation given and lets three frames pass;
// null when it did not start. The game's own shaders are built first, as the
// client does at launch, so that rich texts draw as they do in the game.
inline SceneMain* runMainScene(ScreenOrientation orientation)
{
    buildGameShaders();
    UIHelperOverlayer::sharedLayerEx();
    overlayGlobals().currentOrientation = overlayGlobals().requestedOrientation = orientation;
    engine::CCScene* next = SceneMain::scene();
    if (!next) return nullptr;
    UIHelperOverlayer::attachToScene(next);
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    director->runWithScene(next);
    for (int i = 0; i < 3; ++i) director->mainLoop();
    return SceneMain::sharedSceneMain();
}

} // namespace benchsupport
