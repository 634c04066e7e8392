#pragma once

// Scene changes that reveal or hide one scene's picture with a progress
// timer: the picture is drawn once into a render texture, and a timer over
// it sweeps (radial), wipes (horizontal, vertical) or grows from or shrinks
// to the centre while the other scene shows around it.
//
// When the render texture can not be made, the transition finishes at once.

#include "engine/layers_scenes_transitions_nodes/CCTransition.h"

namespace engine {

class CCProgressTimer;
class CCRenderTexture;

// The tag of the timer node while the transition runs.
const int kCCSceneRadial = 0xc001;

class CCTransitionProgress : public CCTransitionScene {
public:
    CCTransitionProgress();
    void onEnter() override;
    void onExit() override;

protected:
    // The timer over the picture; the base makes none and its transition
    // finishes at once.
    virtual CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture);
    // Which scene's picture is shown, and from and to which percentage.
    virtual void setupTransition();
    // The picture is drawn over the other scene.
    void sceneOrder() override;

    float m_fTo;
    float m_fFrom;
    CCScene* m_pSceneToBeModified; // one of the two scenes, not retained
};

// The old scene's picture swept away counter-clockwise from twelve o'clock.
class CCTransitionProgressRadialCCW : public CCTransitionProgress {
public:
    // Autoreleased, or null.
    static CCTransitionProgressRadialCCW* create(float t, CCScene* scene);

protected:
    CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

// The same, clockwise.
class CCTransitionProgressRadialCW : public CCTransitionProgress {
public:
    // Autoreleased, or null.
    static CCTransitionProgressRadialCW* create(float t, CCScene* scene);

protected:
    CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

// The old scene's picture wiped away towards its right edge.
class CCTransitionProgressHorizontal : public CCTransitionProgress {
public:
    // Autoreleased, or null.
    static CCTransitionProgressHorizontal* create(float t, CCScene* scene);

protected:
    CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

// The old scene's picture wiped away towards its bottom edge.
class CCTransitionProgressVertical : public CCTransitionProgress {
public:
    // Autoreleased, or null.
    static CCTransitionProgressVertical* create(float t, CCScene* scene);

protected:
    CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

// The new scene's picture growing from the centre.
class CCTransitionProgressInOut : public CCTransitionProgress {
public:
    // Autoreleased, or null.
    static CCTransitionProgressInOut* create(float t, CCScene* scene);

protected:
    CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
    void sceneOrder() override;
    void setupTransition() override;
};

// The old scene's picture shrinking to the centre.
class CCTransitionProgressOutIn : public CCTransitionProgress {
public:
    // Autoreleased, or null.
    static CCTransitionProgressOutIn* create(float t, CCScene* scene);

protected:
    CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
};

} // namespace engine
