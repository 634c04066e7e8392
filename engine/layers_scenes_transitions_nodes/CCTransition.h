#pragma once

// Scene transitions. A transition is itself a scene: it holds the incoming
// and the outgoing scene, draws both, animates them with actions for its
// duration and then asks the director to run the incoming scene. The
// director recognises a transition by its type and leaves the two scenes'
// enter and exit calls to it. Touches are not dispatched from the
// transition's onEnter to its onExit.
//
// A transition that can not set itself up while entering (a render texture
// it needs can not be made) finishes at once instead of waiting for actions
// that never run. Main thread only.

#include "engine/base/ccTypes.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"

namespace engine {

class CCActionInterval;
class CCFiniteTimeAction;
class CCNodeRGBA;

// Wraps a transition's main action in an ease.
class CCTransitionEaseScene {
public:
    virtual ~CCTransitionEaseScene() {}
    virtual CCActionInterval* easeActionWithAction(CCActionInterval* action) = 0;
};

typedef enum {
    kCCTransitionOrientationLeftOver = 0,
    kCCTransitionOrientationRightOver = 1,
    kCCTransitionOrientationUpOver = 0,
    kCCTransitionOrientationDownOver = 1,
} tOrientation;

class CCTransitionScene : public CCScene {
public:
    CCTransitionScene();
    ~CCTransitionScene() override;

    // Autoreleased, or null.
    static CCTransitionScene* create(float t, CCScene* scene);
    // The running scene (or a new empty one) goes out, `scene` comes in.
    virtual bool initWithDuration(float t, CCScene* scene);
    // In scene drawn last (on top).
    virtual void sceneOrder();

    void draw() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    // Puts both scenes back to rest and hands the in scene to the director
    // on the next tick.
    void finish();
    void hideOutShowIn();

    CCScene* getInScene() { return m_pInScene; }
    CCScene* getOutScene() { return m_pOutScene; }
    float getDuration() const { return m_fDuration; }
    bool isInSceneOnTop() const { return m_bIsInSceneOnTop; }

protected:
    void setNewScene(float dt);
    // Scene as seen by the director before a transition of the window size.
    static CCSize winSize();

    CCScene* m_pInScene;
    CCScene* m_pOutScene;
    float m_fDuration;
    bool m_bIsInSceneOnTop;
    bool m_bIsSendCleanupToScene;
    // Set once the in scene has been handed to the director.
    bool m_bHandedOver;
};

class CCTransitionSceneOriented : public CCTransitionScene {
public:
    CCTransitionSceneOriented();
    static CCTransitionSceneOriented* create(float t, CCScene* scene, tOrientation orientation);
    using CCTransitionScene::initWithDuration;
    virtual bool initWithDuration(float t, CCScene* scene, tOrientation orientation);

protected:
    tOrientation m_eOrientation;
};

// An autoreleased transition of class T over t seconds to scene; null when
// T's initWithDuration refuses.
template <class T>
T* createTransition(float t, CCScene* scene)
{
    T* transition = new T();
    if (transition->initWithDuration(t, scene)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

#define CC_TRANSITION_CREATE(Name) static Name* create(float t, CCScene* scene);
#define CC_TRANSITION_ORIENTED_CREATE(Name) static Name* create(float t, CCScene* scene, tOrientation o);

class CCTransitionRotoZoom : public CCTransitionScene {
public:
    CC_TRANSITION_CREATE(CCTransitionRotoZoom)
    void onEnter() override;
};

class CCTransitionJumpZoom : public CCTransitionScene {
public:
    CC_TRANSITION_CREATE(CCTransitionJumpZoom)
    void onEnter() override;
};

class CCTransitionMoveInL : public CCTransitionScene, public CCTransitionEaseScene {
public:
    CC_TRANSITION_CREATE(CCTransitionMoveInL)
    virtual void initScenes();
    virtual CCActionInterval* action();
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
    void onEnter() override;
};

class CCTransitionMoveInR : public CCTransitionMoveInL {
public:
    CC_TRANSITION_CREATE(CCTransitionMoveInR)
    void initScenes() override;
};

class CCTransitionMoveInT : public CCTransitionMoveInL {
public:
    CC_TRANSITION_CREATE(CCTransitionMoveInT)
    void initScenes() override;
};

class CCTransitionMoveInB : public CCTransitionMoveInL {
public:
    CC_TRANSITION_CREATE(CCTransitionMoveInB)
    void initScenes() override;
};

class CCTransitionSlideInL : public CCTransitionScene, public CCTransitionEaseScene {
public:
    CC_TRANSITION_CREATE(CCTransitionSlideInL)
    virtual void initScenes();
    virtual CCActionInterval* action();
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
    void sceneOrder() override;
    void onEnter() override;
};

class CCTransitionSlideInR : public CCTransitionSlideInL {
public:
    CC_TRANSITION_CREATE(CCTransitionSlideInR)
    void initScenes() override;
    CCActionInterval* action() override;
    void sceneOrder() override;
};

class CCTransitionSlideInT : public CCTransitionSlideInL {
public:
    CC_TRANSITION_CREATE(CCTransitionSlideInT)
    void initScenes() override;
    CCActionInterval* action() override;
    void sceneOrder() override;
};

class CCTransitionSlideInB : public CCTransitionSlideInL {
public:
    CC_TRANSITION_CREATE(CCTransitionSlideInB)
    void initScenes() override;
    CCActionInterval* action() override;
    void sceneOrder() override;
};

class CCTransitionShrinkGrow : public CCTransitionScene, public CCTransitionEaseScene {
public:
    CC_TRANSITION_CREATE(CCTransitionShrinkGrow)
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
    void onEnter() override;
};

class CCTransitionFlipX : public CCTransitionSceneOriented {
public:
    CC_TRANSITION_ORIENTED_CREATE(CCTransitionFlipX)
    void onEnter() override;
};

class CCTransitionFlipY : public CCTransitionSceneOriented {
public:
    CC_TRANSITION_ORIENTED_CREATE(CCTransitionFlipY)
    void onEnter() override;
};

class CCTransitionFlipAngular : public CCTransitionSceneOriented {
public:
    CC_TRANSITION_ORIENTED_CREATE(CCTransitionFlipAngular)
    void onEnter() override;
};

class CCTransitionZoomFlipX : public CCTransitionSceneOriented {
public:
    CC_TRANSITION_ORIENTED_CREATE(CCTransitionZoomFlipX)
    void onEnter() override;
};

class CCTransitionZoomFlipY : public CCTransitionSceneOriented {
public:
    CC_TRANSITION_ORIENTED_CREATE(CCTransitionZoomFlipY)
    void onEnter() override;
};

class CCTransitionZoomFlipAngular : public CCTransitionSceneOriented {
public:
    CC_TRANSITION_ORIENTED_CREATE(CCTransitionZoomFlipAngular)
    void onEnter() override;
};

// Through a colour: the out scene fades to the colour, the in scene fades
// in from it.
class CCTransitionFade : public CCTransitionScene {
public:
    CCTransitionFade();
    // Black.
    static CCTransitionFade* create(float duration, CCScene* scene);
    static CCTransitionFade* create(float duration, CCScene* scene, const ccColor3B& color);
    bool initWithDuration(float t, CCScene* scene) override;
    virtual bool initWithDuration(float t, CCScene* scene, const ccColor3B& color);
    void onEnter() override;
    void onExit() override;

protected:
    ccColor4B m_tColor;
};

// The pictures of both scenes, the old one fading out over the new.
class CCTransitionCrossFade : public CCTransitionScene {
public:
    CC_TRANSITION_CREATE(CCTransitionCrossFade)
    void draw() override;
    void onEnter() override;
    void onExit() override;
};

class CCTransitionTurnOffTiles : public CCTransitionScene, public CCTransitionEaseScene {
public:
    CC_TRANSITION_CREATE(CCTransitionTurnOffTiles)
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
    void sceneOrder() override;
    void onEnter() override;
};

class CCTransitionSplitCols : public CCTransitionScene, public CCTransitionEaseScene {
public:
    CC_TRANSITION_CREATE(CCTransitionSplitCols)
    virtual CCActionInterval* action();
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
    void onEnter() override;
};

class CCTransitionSplitRows : public CCTransitionSplitCols {
public:
    CC_TRANSITION_CREATE(CCTransitionSplitRows)
    CCActionInterval* action() override;
};

class CCTransitionFadeTR : public CCTransitionScene, public CCTransitionEaseScene {
public:
    CC_TRANSITION_CREATE(CCTransitionFadeTR)
    virtual CCActionInterval* actionWithSize(const CCSize& size);
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
    void sceneOrder() override;
    void onEnter() override;
};

class CCTransitionFadeBL : public CCTransitionFadeTR {
public:
    CC_TRANSITION_CREATE(CCTransitionFadeBL)
    CCActionInterval* actionWithSize(const CCSize& size) override;
};

class CCTransitionFadeUp : public CCTransitionFadeTR {
public:
    CC_TRANSITION_CREATE(CCTransitionFadeUp)
    CCActionInterval* actionWithSize(const CCSize& size) override;
};

class CCTransitionFadeDown : public CCTransitionFadeTR {
public:
    CC_TRANSITION_CREATE(CCTransitionFadeDown)
    CCActionInterval* actionWithSize(const CCSize& size) override;
};

#undef CC_TRANSITION_CREATE
#undef CC_TRANSITION_ORIENTED_CREATE

// The tags of the children some transitions add while they run.
const int kSceneFade = static_cast<int>(0xFADEFADEu);

} // namespace engine
