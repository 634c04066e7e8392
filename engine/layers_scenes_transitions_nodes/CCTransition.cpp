/*
 * Scene transitions: a CCTransitionScene holds the scene going out and the scene coming in,
 * retains both, and draws both each frame in an order set by sceneOrder. On entering it switches
 * touch dispatch off, starts the incoming scene and runs actions on either scene or on itself. The
 * action that ends the transition calls finish, which resets both scenes and schedules
 * setNewScene, and setNewScene hands the incoming scene to the director. onExit then switches
 * touches back on and tells each scene its half of the change, and cleanup stops what a cut-short
 * transition left running. The subclasses differ in the actions, layers and drawing order they set
 * up.
 */
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"

#include "engine/CCCamera.h"
#include "engine/CCDirector.h"
#include "engine/actions/CCActionCamera.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionFadeTint.h"
#include "engine/actions/CCActionGrid.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionTiledGrid.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/misc_nodes/CCRenderTexture.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

namespace engine {

namespace {

// Makes, initialises and autoreleases an oriented transition; a failed initWithDuration deletes it
// and gives null.
template <class T>
T* createOriented(float t, CCScene* scene, tOrientation o)
{
    T* transition = new T();
    if (transition->initWithDuration(t, scene, o)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

// Switches event dispatch of the director's touch dispatcher, when there is one; onEnter turns it
// off and onExit back on, so no touches reach either scene while the transition runs.
void setTouchDispatch(bool on)
{
    if (CCTouchDispatcher* touches = CCDirector::sharedDirector()->getTouchDispatcher()) {
        touches->setDispatchEvents(on);
    }
}

// Grid of the tile transitions: 12 rows, as many columns as keep the tiles
// about square (12 x w / h, truncated).
CCSize tileGrid(const CCSize& win)
{
    // For a 480 x 320 window: 12 x 480 / 320 = 18 columns; for 1024 x 768 it is 16, and for a
    // portrait 320 x 480 it is 8.
    const float columns = 12.0f * win.width / win.height;
    return CCSize(static_cast<float>(static_cast<int>(columns)), 12);
}

} // namespace

// Each expands to the static create of one transition class, passing to createTransition or
// createOriented.
#define CC_TRANSITION_DEFINE_CREATE(Name) \
    Name* Name::create(float t, CCScene* scene) { return createTransition<Name>(t, scene); }
#define CC_TRANSITION_DEFINE_ORIENTED_CREATE(Name)                                                 \
    Name* Name::create(float t, CCScene* scene, tOrientation o) { return createOriented<Name>(t, scene, o); }

// ---- Base --------------------------------------------------------------------------

CCTransitionScene::CCTransitionScene()
    : m_pInScene(nullptr)
    , m_pOutScene(nullptr)
    , m_fDuration(0)
    , m_bIsInSceneOnTop(false)
    , m_bIsSendCleanupToScene(false)
    , m_bHandedOver(false)
{
}

// Drops the references taken in initWithDuration.
CCTransitionScene::~CCTransitionScene()
{
    CC_SAFE_RELEASE(m_pInScene);
    CC_SAFE_RELEASE(m_pOutScene);
}

CCTransitionScene* CCTransitionScene::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionScene>(t, scene);
}

// Checks run in order: a null scene is refused (logged) before the node is set up, then a scene
// that is already running or is this transition itself. With no running scene, a new empty scene
// serves as the outgoing one, so the subclasses always find two scenes. Both stay retained until
// the destructor.
bool CCTransitionScene::initWithDuration(float t, CCScene* scene)
{
    if (scene == nullptr) {
        CCLog("CCTransitionScene: a transition needs a scene to bring in");
        return false;
    }
    if (!CCScene::init()) {
        return false;
    }
    CCDirector* director = CCDirector::sharedDirector();
    if (scene == director->getRunningScene() || scene == this) {
        CCLog("CCTransitionScene: the incoming scene is already running");
        return false;
    }
    m_fDuration = t;
    m_pInScene = scene;
    m_pInScene->retain();
    m_pOutScene = director->getRunningScene();
    if (m_pOutScene == nullptr) {
        m_pOutScene = CCScene::create();
        if (m_pOutScene == nullptr) {
            // The incoming scene is already retained here; the destructor releases it.
            return false;
        }
    }
    m_pOutScene->retain();
    // Virtual: each subclass sets which scene draws on top; the base puts the incoming one on top.
    sceneOrder();
    return true;
}

void CCTransitionScene::sceneOrder()
{
    m_bIsInSceneOnTop = true;
}

// Draws the node's own content, then the lower scene and the upper one over it: with
// m_bIsInSceneOnTop true the outgoing scene is visited first.
void CCTransitionScene::draw()
{
    CCScene::draw();
    CCScene* first = m_bIsInSceneOnTop ? m_pOutScene : m_pInScene;
    CCScene* second = m_bIsInSceneOnTop ? m_pInScene : m_pOutScene;
    if (first) {
        first->visit();
    }
    if (second) {
        second->visit();
    }
}

// Reached from the last action of each transition. Puts both scenes back to the origin, scale 1,
// no rotation and restored cameras, leaves only the incoming one visible, and defers the hand-over
// to setNewScene on the next scheduler tick, outside the action that called it.
void CCTransitionScene::finish()
{
    if (m_pInScene) {
        m_pInScene->setVisible(true);
        m_pInScene->setPosition(CCPoint(0, 0));
        m_pInScene->setScale(1.0f);
        m_pInScene->setRotation(0.0f);
        m_pInScene->getCamera()->restore();
    }
    if (m_pOutScene) {
        m_pOutScene->setVisible(false);
        m_pOutScene->setPosition(CCPoint(0, 0));
        m_pOutScene->setScale(1.0f);
        m_pOutScene->setRotation(0.0f);
        m_pOutScene->getCamera()->restore();
    }
    schedule(schedule_selector(CCTransitionScene::setNewScene), 0);
}

void CCTransitionScene::setNewScene(float dt)
{
    CC_UNUSED_PARAM(dt);
    // Unscheduled at once so the hand-over happens a single time.
    unschedule(schedule_selector(CCTransitionScene::setNewScene));
    CCDirector* director = CCDirector::sharedDirector();
    // Recorded before replaceScene for cleanup, which uses it to decide whether to clean the
    // outgoing scene; m_bHandedOver tells cleanup that the incoming scene has gone to the
    // director.
    m_bIsSendCleanupToScene = director->isSendCleanupToScene();
    m_bHandedOver = true;
    director->replaceScene(m_pInScene);
    if (m_pOutScene) {
        // finish hid the outgoing scene; it is made visible again so it is not left hidden after
        // the transition.
        m_pOutScene->setVisible(true);
    }
}

// The midpoint swap used by the fades and splits: from here the incoming scene shows and the
// outgoing one does not.
void CCTransitionScene::hideOutShowIn()
{
    if (m_pInScene) {
        m_pInScene->setVisible(true);
    }
    if (m_pOutScene) {
        m_pOutScene->setVisible(false);
    }
}

// The outgoing scene is still running from before and only hears that its exit has begun; the
// incoming one is entered now so its actions and schedules run during the transition.
void CCTransitionScene::onEnter()
{
    CCScene::onEnter();
    setTouchDispatch(false);
    if (m_pOutScene) {
        m_pOutScene->onExitTransitionDidStart();
    }
    if (m_pInScene) {
        m_pInScene->onEnter();
    }
}

// The outgoing scene leaves the stage only now, and the incoming one hears its entry transition is
// over; touches flow again.
void CCTransitionScene::onExit()
{
    CCScene::onExit();
    setTouchDispatch(true);
    if (m_pOutScene) {
        m_pOutScene->onExit();
    }
    if (m_pInScene) {
        m_pInScene->onEnterTransitionDidFinish();
    }
}

void CCTransitionScene::cleanup()
{
    CCScene::cleanup();
    // m_bIsSendCleanupToScene is set only in setNewScene, so before the hand-over this is false
    // and the block below does the cleaning.
    if (m_bIsSendCleanupToScene && m_pOutScene) {
        m_pOutScene->cleanup();
    }
    if (!m_bHandedOver && m_pInScene && m_pOutScene) {
        // Torn down before it finished (the director ended, or another
        // scene replaced the transition): neither scene will run, so their
        // actions stop here instead of holding them forever.
        if (m_pInScene->isRunning()) {
            m_pInScene->onExit();
        }
        m_pInScene->cleanup();
        if (!m_bIsSendCleanupToScene) {
            m_pOutScene->cleanup();
        }
    }
}

// The director's window size, read afresh on each call.
CCSize CCTransitionScene::winSize()
{
    return CCDirector::sharedDirector()->getWinSize();
}

CCTransitionSceneOriented::CCTransitionSceneOriented() : m_eOrientation(kCCTransitionOrientationLeftOver) {}

CCTransitionSceneOriented* CCTransitionSceneOriented::create(float t, CCScene* scene, tOrientation orientation)
{
    return createOriented<CCTransitionSceneOriented>(t, scene, orientation);
}

// The orientation is stored only once the base has accepted the scenes.
bool CCTransitionSceneOriented::initWithDuration(float t, CCScene* scene, tOrientation orientation)
{
    if (!CCTransitionScene::initWithDuration(t, scene)) {
        return false;
    }
    m_eOrientation = orientation;
    return true;
}

// An instant action calling finish on this transition; each onEnter below puts it at the end of
// the sequence whose end is the end of the transition.
#define FINISH CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish))

// ---- Zooms -------------------------------------------------------------------------

CC_TRANSITION_DEFINE_CREATE(CCTransitionRotoZoom)

void CCTransitionRotoZoom::onEnter()
{
    CCTransitionScene::onEnter();
    // Both scenes turn about their centres. rotozoom shrinks by 0.001 while turning 720 degrees in
    // the first half, then waits the second half. Its reverse, run by the incoming scene, waits
    // first, then scales by 1000 (0.001 x 1000 = 1) and turns back 720 degrees, ending at full
    // size; finish follows.
    m_pInScene->setScale(0.001f);
    m_pOutScene->setScale(1.0f);
    m_pInScene->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_pOutScene->setAnchorPoint(CCPoint(0.5f, 0.5f));
    CCActionInterval* rotozoom = CCSequence::create(
        CCSpawn::create(CCScaleBy::create(m_fDuration / 2, 0.001f), CCRotateBy::create(m_fDuration / 2, 360 * 2),
                        nullptr),
        CCDelayTime::create(m_fDuration / 2), nullptr);
    m_pOutScene->runAction(rotozoom);
    m_pInScene->runAction(CCSequence::create(rotozoom->reverse(), FINISH, nullptr));
}

CC_TRANSITION_DEFINE_CREATE(CCTransitionJumpZoom)

void CCTransitionJumpZoom::onEnter()
{
    CCTransitionScene::onEnter();
    // The incoming scene waits off the right edge at half size. In the first half the outgoing
    // scene shrinks to 0.5 over a quarter of the time, then jumps a window width left, off screen;
    // in the second half the incoming one jumps a width left to the origin and grows back to 1,
    // then finish runs.
    const CCSize s = winSize();
    m_pInScene->setScale(0.5f);
    m_pInScene->setPosition(CCPoint(s.width, 0));
    m_pInScene->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_pOutScene->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // A new jump on each call, so each sequence owns its own action: for a 480-wide window, 480
    // points left in two hops 120 high, over a quarter of the duration.
    auto jump = [this, s] { return CCJumpBy::create(m_fDuration / 4, CCPoint(-s.width, 0), s.width / 4, 2); };
    CCActionInterval* jumpZoomOut = CCSequence::create(CCScaleTo::create(m_fDuration / 4, 0.5f), jump(), nullptr);
    CCActionInterval* jumpZoomIn = CCSequence::create(jump(), CCScaleTo::create(m_fDuration / 4, 1.0f), nullptr);
    m_pOutScene->runAction(jumpZoomOut);
    m_pInScene->runAction(CCSequence::create(CCDelayTime::create(m_fDuration / 2), jumpZoomIn, FINISH, nullptr));
}

// ---- Move in -----------------------------------------------------------------------

CC_TRANSITION_DEFINE_CREATE(CCTransitionMoveInL)
CC_TRANSITION_DEFINE_CREATE(CCTransitionMoveInR)
CC_TRANSITION_DEFINE_CREATE(CCTransitionMoveInT)
CC_TRANSITION_DEFINE_CREATE(CCTransitionMoveInB)

void CCTransitionMoveInL::onEnter()
{
    // Only the incoming scene moves: from where initScenes put it to the origin over the whole
    // duration, eased out at rate 2, then finish. The four variants here differ only in
    // initScenes.
    CCTransitionScene::onEnter();
    initScenes();
    m_pInScene->runAction(CCSequence::create(easeActionWithAction(action()), FINISH, nullptr));
}

CCActionInterval* CCTransitionMoveInL::action()
{
    // A move to the origin, so it fits whatever start initScenes chose.
    return CCMoveTo::create(m_fDuration, CCPoint(0, 0));
}

CCActionInterval* CCTransitionMoveInL::easeActionWithAction(CCActionInterval* action)
{
    return CCEaseOut::create(action, 2.0f);
}

void CCTransitionMoveInL::initScenes()
{
    // One window width to the left: (-480, 0) for a 480-wide window.
    m_pInScene->setPosition(CCPoint(-winSize().width, 0));
}

void CCTransitionMoveInR::initScenes()
{
    m_pInScene->setPosition(CCPoint(winSize().width, 0));
}

void CCTransitionMoveInT::initScenes()
{
    m_pInScene->setPosition(CCPoint(0, winSize().height));
}

void CCTransitionMoveInB::initScenes()
{
    m_pInScene->setPosition(CCPoint(0, -winSize().height));
}

// ---- Slide in ----------------------------------------------------------------------

// The scenes move by the window size less half a point, so that no seam
// shows between them.
const float kSlideGap = 0.5f;

CC_TRANSITION_DEFINE_CREATE(CCTransitionSlideInL)
CC_TRANSITION_DEFINE_CREATE(CCTransitionSlideInR)
CC_TRANSITION_DEFINE_CREATE(CCTransitionSlideInT)
CC_TRANSITION_DEFINE_CREATE(CCTransitionSlideInB)

void CCTransitionSlideInL::onEnter()
{
    // Both scenes move by the same amount with separate action instances, so they stay side by
    // side; finish ends the outgoing scene's move. For a 480-wide window the incoming scene starts
    // at -479.5 and both move 479.5 right: it ends at 0 and the outgoing one at 479.5.
    CCTransitionScene::onEnter();
    initScenes();
    m_pInScene->runAction(easeActionWithAction(action()));
    m_pOutScene->runAction(CCSequence::create(easeActionWithAction(action()), FINISH, nullptr));
}

void CCTransitionSlideInL::sceneOrder()
{
    // From the left and top the incoming scene draws under the outgoing one; from the right and
    // bottom over it.
    m_bIsInSceneOnTop = false;
}

void CCTransitionSlideInL::initScenes()
{
    m_pInScene->setPosition(CCPoint(-(winSize().width - kSlideGap), 0));
}

CCActionInterval* CCTransitionSlideInL::action()
{
    return CCMoveBy::create(m_fDuration, CCPoint(winSize().width - kSlideGap, 0));
}

CCActionInterval* CCTransitionSlideInL::easeActionWithAction(CCActionInterval* action)
{
    return CCEaseOut::create(action, 2.0f);
}

void CCTransitionSlideInR::sceneOrder()
{
    m_bIsInSceneOnTop = true;
}

void CCTransitionSlideInR::initScenes()
{
    // Mirror of the left case: it starts at 479.5 and both scenes move 479.5 left.
    m_pInScene->setPosition(CCPoint(winSize().width - kSlideGap, 0));
}

CCActionInterval* CCTransitionSlideInR::action()
{
    return CCMoveBy::create(m_fDuration, CCPoint(-(winSize().width - kSlideGap), 0));
}

void CCTransitionSlideInT::sceneOrder()
{
    m_bIsInSceneOnTop = false;
}

void CCTransitionSlideInT::initScenes()
{
    // A window height, less the gap, above the outgoing scene; both then move down by that much.
    m_pInScene->setPosition(CCPoint(0, winSize().height - kSlideGap));
}

CCActionInterval* CCTransitionSlideInT::action()
{
    return CCMoveBy::create(m_fDuration, CCPoint(0, -(winSize().height - kSlideGap)));
}

void CCTransitionSlideInB::sceneOrder()
{
    m_bIsInSceneOnTop = true;
}

void CCTransitionSlideInB::initScenes()
{
    m_pInScene->setPosition(CCPoint(0, -(winSize().height - kSlideGap)));
}

CCActionInterval* CCTransitionSlideInB::action()
{
    return CCMoveBy::create(m_fDuration, CCPoint(0, winSize().height - kSlideGap));
}

// ---- Shrink and grow -----------------------------------------------------------------

CC_TRANSITION_DEFINE_CREATE(CCTransitionShrinkGrow)

void CCTransitionShrinkGrow::onEnter()
{
    // The incoming scene grows from 0.001 to 1 about a point two thirds across while the outgoing
    // one shrinks to 0.01 about a point one third across, both over the full duration eased out at
    // rate 2; finish ends the shrink.
    CCTransitionScene::onEnter();
    m_pInScene->setScale(0.001f);
    m_pOutScene->setScale(1.0f);
    m_pInScene->setAnchorPoint(CCPoint(2 / 3.0f, 0.5f));
    m_pOutScene->setAnchorPoint(CCPoint(1 / 3.0f, 0.5f));
    m_pInScene->runAction(easeActionWithAction(CCScaleTo::create(m_fDuration, 1.0f)));
    m_pOutScene->runAction(
        CCSequence::create(easeActionWithAction(CCScaleTo::create(m_fDuration, 0.01f)), FINISH, nullptr));
}

CCActionInterval* CCTransitionShrinkGrow::easeActionWithAction(CCActionInterval* action)
{
    return CCEaseOut::create(action, 2.0f);
}

// ---- Flips ---------------------------------------------------------------------------

namespace {

// The orbit angles of a flip: the in half starts at 270 and turns by 90 with
// the variant's "over" orientation, else starts at 90 and turns by -90; the
// out half starts at 0 and turns by the same amount.
struct FlipAngles {
    // Starting turn of the incoming half, and the turn both halves make, in degrees.
    float inAngleZ, deltaZ;
};

FlipAngles flipAngles(bool over)
{
    return over ? FlipAngles{270, 90} : FlipAngles{90, -90};
}

// Both halves take d / 2. The outgoing scene's camera orbits from 0 by deltaZ at a tilt of
// outAngleX, then it hides and waits; the incoming scene, hidden at start, waits, shows and orbits
// from inAngleZ by deltaZ at a tilt of inAngleX, then finish. Over: out 0 to 90, in 270 to 360;
// else out 0 to -90, in 90 to 0. With zoom the outgoing scene also shrinks to 0.5 and the incoming
// one grows from 0.5 to 1; extraShow adds a second show after the grow.
void runFlip(CCTransitionScene* t, float d, bool over, float inAngleX, float outAngleX, bool zoom, bool extraShow)
{
    CCScene* in = t->getInScene();
    CCScene* out = t->getOutScene();
    const FlipAngles a = flipAngles(over);
    in->setVisible(false);
    // Built here because this free function has no this for the FINISH macro.
    CCCallFunc* finish = CCCallFunc::create(t, callfunc_selector(CCTransitionScene::finish));
    CCActionInterval* inOrbit = CCOrbitCamera::create(d / 2, 1, 0, a.inAngleZ, a.deltaZ, inAngleX, 0);
    CCActionInterval* outOrbit = CCOrbitCamera::create(d / 2, 1, 0, 0, a.deltaZ, outAngleX, 0);
    CCActionInterval* inAction;
    CCActionInterval* outAction;
    if (zoom) {
        CCActionInterval* grow = CCSpawn::create(inOrbit, CCScaleTo::create(d / 2, 1), CCShow::create(), nullptr);
        inAction = extraShow ? CCSequence::create(CCDelayTime::create(d / 2), grow, CCShow::create(), finish, nullptr)
                             : CCSequence::create(CCDelayTime::create(d / 2), grow, finish, nullptr);
        outAction = CCSequence::create(CCSpawn::create(outOrbit, CCScaleTo::create(d / 2, 0.5f), nullptr),
                                       CCHide::create(), CCDelayTime::create(d / 2), nullptr);
        in->setScale(0.5f);
    } else {
        inAction = CCSequence::create(CCDelayTime::create(d / 2), CCShow::create(), inOrbit, finish, nullptr);
        outAction = CCSequence::create(outOrbit, CCHide::create(), CCDelayTime::create(d / 2), nullptr);
    }
    in->runAction(inAction);
    out->runAction(outAction);
}

} // namespace

CC_TRANSITION_DEFINE_ORIENTED_CREATE(CCTransitionFlipX)
CC_TRANSITION_DEFINE_ORIENTED_CREATE(CCTransitionFlipY)
CC_TRANSITION_DEFINE_ORIENTED_CREATE(CCTransitionFlipAngular)
CC_TRANSITION_DEFINE_ORIENTED_CREATE(CCTransitionZoomFlipX)
CC_TRANSITION_DEFINE_ORIENTED_CREATE(CCTransitionZoomFlipY)
CC_TRANSITION_DEFINE_ORIENTED_CREATE(CCTransitionZoomFlipAngular)

void CCTransitionFlipX::onEnter()
{
    CCTransitionScene::onEnter();
    // Rightward flips turn over (270 to 360 for the incoming half); the camera tilt is 0 for both
    // halves.
    runFlip(this, m_fDuration, m_eOrientation == kCCTransitionOrientationRightOver, 0, 0, false, false);
}

void CCTransitionFlipY::onEnter()
{
    CCTransitionScene::onEnter();
    // Tilt 90 for both halves; an upward orientation turns over.
    runFlip(this, m_fDuration, m_eOrientation == kCCTransitionOrientationUpOver, 90, 90, false, false);
}

void CCTransitionFlipAngular::onEnter()
{
    CCTransitionScene::onEnter();
    // Tilts -45 for the incoming half and 45 for the outgoing one, giving a diagonal turn.
    runFlip(this, m_fDuration, m_eOrientation == kCCTransitionOrientationRightOver, -45, 45, false, false);
}

void CCTransitionZoomFlipX::onEnter()
{
    CCTransitionScene::onEnter();
    runFlip(this, m_fDuration, m_eOrientation == kCCTransitionOrientationRightOver, 0, 0, true, false);
}

void CCTransitionZoomFlipY::onEnter()
{
    CCTransitionScene::onEnter();
    runFlip(this, m_fDuration, m_eOrientation == kCCTransitionOrientationUpOver, 90, 90, true, false);
}

void CCTransitionZoomFlipAngular::onEnter()
{
    CCTransitionScene::onEnter();
    runFlip(this, m_fDuration, m_eOrientation == kCCTransitionOrientationRightOver, -45, 45, true, true);
}

// ---- Fade through a colour -------------------------------------------------------------

CCTransitionFade::CCTransitionFade() : m_tColor{0, 0, 0, 0} {}

CCTransitionFade* CCTransitionFade::create(float duration, CCScene* scene)
{
    // Fades through black.
    return create(duration, scene, ccc3(0, 0, 0));
}

CCTransitionFade* CCTransitionFade::create(float duration, CCScene* scene, const ccColor3B& color)
{
    CCTransitionFade* transition = new CCTransitionFade();
    if (transition->initWithDuration(duration, scene, color)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

bool CCTransitionFade::initWithDuration(float t, CCScene* scene)
{
    return initWithDuration(t, scene, ccc3(0, 0, 0));
}

bool CCTransitionFade::initWithDuration(float t, CCScene* scene, const ccColor3B& color)
{
    if (!CCTransitionScene::initWithDuration(t, scene)) {
        return false;
    }
    // Alpha 0: the colour layer starts clear and CCFadeIn brings it to full cover.
    m_tColor = ccc4(color.r, color.g, color.b, 0);
    return true;
}

// The colour layer sits at z 2 over the two scenes. It fades in for half the duration, the scenes
// swap while it covers everything, it fades out for the other half, then finish runs. The incoming
// scene stays hidden until the swap.
void CCTransitionFade::onEnter()
{
    CCTransitionScene::onEnter();
    CCLayerColor* layer = CCLayerColor::create(m_tColor);
    if (layer == nullptr) {
        // Nothing would run the actions that end the transition.
        CCLog("CCTransitionFade: no colour layer to fade through; the new scene runs at once");
        hideOutShowIn();
        finish();
        return;
    }
    m_pInScene->setVisible(false);
    addChild(layer, 2, kSceneFade);
    CCNode* f = getChildByTag(kSceneFade);
    f->runAction(CCSequence::create(CCFadeIn::create(m_fDuration / 2),
                                    CCCallFunc::create(this, callfunc_selector(CCTransitionScene::hideOutShowIn)),
                                    CCFadeOut::create(m_fDuration / 2), FINISH, nullptr));
}

void CCTransitionFade::onExit()
{
    CCTransitionScene::onExit();
    // Cut short, the colour's fade is still running: stop it with the layer.
    removeChildByTag(kSceneFade, !m_bHandedOver);
}

// ---- Cross fade ---------------------------------------------------------------------------

CC_TRANSITION_DEFINE_CREATE(CCTransitionCrossFade)

void CCTransitionCrossFade::draw()
{
    // The layer added in onEnter shows both pictures.
}

void CCTransitionCrossFade::onEnter()
{
    CCTransitionScene::onEnter();
    const CCSize size = winSize();
    // Transparent holder at z 2 for the two pictures; draw is empty, so only these pictures show
    // during the transition.
    CCLayerColor* layer = CCLayerColor::create(ccc4(0, 0, 0, 0));
    if (layer == nullptr) {
        CCLog("CCTransitionCrossFade: no colour layer to hold the scenes' pictures; the new scene runs at once");
        hideOutShowIn();
        finish();
        return;
    }

    // Window-sized in whole pixels: 480.5 wide gives 480. The second texture is tried only when
    // the first was made.
    CCRenderTexture* inTexture = CCRenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    CCRenderTexture* outTexture =
        inTexture ? CCRenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height)) : nullptr;
    if (inTexture == nullptr || outTexture == nullptr) {
        // Nothing could run the actions that end the transition: end it now.
        CCLog("CCTransitionCrossFade: no render texture for the scenes' pictures; the new scene runs at once");
        hideOutShowIn();
        finish();
        return;
    }
    for (CCRenderTexture* rt : {inTexture, outTexture}) {
        rt->getSprite()->setAnchorPoint(CCPoint(0.5f, 0.5f));
        rt->setPosition(CCPoint(size.width / 2, size.height / 2));
        rt->setAnchorPoint(CCPoint(0.5f, 0.5f));
    }
    // Each scene is drawn once into its texture here; the pictures stay still while they fade.
    inTexture->begin();
    m_pInScene->visit();
    inTexture->end();
    outTexture->begin();
    m_pOutScene->visit();
    outTexture->end();

    // The incoming picture is added onto what lies below; the outgoing one, added after it and so
    // drawn over it, is mixed by its alpha. As its opacity falls from 255 to 0 over the duration
    // the incoming picture shows through, then the scenes swap and finish runs.
    inTexture->getSprite()->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE});
    outTexture->getSprite()->setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->setOpacity(255);

    outTexture->getSprite()->runAction(
        CCSequence::create(CCFadeTo::create(m_fDuration, 0),
                           CCCallFunc::create(this, callfunc_selector(CCTransitionScene::hideOutShowIn)), FINISH,
                           nullptr));
    addChild(layer, 2, kSceneFade);
}

// Removes the picture layer; it is cleaned, stopping the outgoing picture's fade, only when the
// transition did not hand over.
void CCTransitionCrossFade::onExit()
{
    removeChildByTag(kSceneFade, !m_bHandedOver);
    CCTransitionScene::onExit();
}

// ---- Tiles ----------------------------------------------------------------------------------

CC_TRANSITION_DEFINE_CREATE(CCTransitionTurnOffTiles)

void CCTransitionTurnOffTiles::sceneOrder()
{
    // The outgoing scene draws on top, so turning its tiles off uncovers the incoming one.
    m_bIsInSceneOnTop = false;
}

void CCTransitionTurnOffTiles::onEnter()
{
    CCTransitionScene::onEnter();
    // Tiles on tileGrid's grid are switched off over the whole duration, with no easing here;
    // after finish, CCStopGrid takes the grid off the outgoing scene.
    CCActionInterval* toff = CCTurnOffTiles::create(m_fDuration, tileGrid(winSize()));
    m_pOutScene->runAction(CCSequence::create(easeActionWithAction(toff), FINISH, CCStopGrid::create(), nullptr));
}

CCActionInterval* CCTransitionTurnOffTiles::easeActionWithAction(CCActionInterval* action)
{
    return action;
}

CC_TRANSITION_DEFINE_CREATE(CCTransitionSplitCols)
CC_TRANSITION_DEFINE_CREATE(CCTransitionSplitRows)

void CCTransitionSplitCols::onEnter()
{
    CCTransitionScene::onEnter();
    // The split runs on the transition itself, so its grid carries both scenes as draw visits
    // them. The three columns fly apart over half the duration, the scenes swap, and the reversed
    // split brings them back with the incoming scene; the whole is eased in and out at rate 3,
    // then finish runs and the grid is removed.
    m_pInScene->setVisible(false);
    CCActionInterval* split = action();
    CCActionInterval* seq = CCSequence::create(
        split, CCCallFunc::create(this, callfunc_selector(CCTransitionScene::hideOutShowIn)), split->reverse(),
        nullptr);
    runAction(CCSequence::create(easeActionWithAction(seq), FINISH, CCStopGrid::create(), nullptr));
}

CCActionInterval* CCTransitionSplitCols::action()
{
    return CCSplitCols::create(m_fDuration / 2.0f, 3);
}

CCActionInterval* CCTransitionSplitCols::easeActionWithAction(CCActionInterval* action)
{
    return CCEaseInOut::create(action, 3.0f);
}

CCActionInterval* CCTransitionSplitRows::action()
{
    // Three rows instead of three columns, over half the duration.
    return CCSplitRows::create(m_fDuration / 2.0f, 3);
}

CC_TRANSITION_DEFINE_CREATE(CCTransitionFadeTR)
CC_TRANSITION_DEFINE_CREATE(CCTransitionFadeBL)
CC_TRANSITION_DEFINE_CREATE(CCTransitionFadeUp)
CC_TRANSITION_DEFINE_CREATE(CCTransitionFadeDown)

void CCTransitionFadeTR::sceneOrder()
{
    // Outgoing scene on top: its tiles fade away, in the direction the chosen action gives, to
    // uncover the incoming one. The four variants differ here only in actionWithSize.
    m_bIsInSceneOnTop = false;
}

void CCTransitionFadeTR::onEnter()
{
    CCTransitionScene::onEnter();
    // For a 480 x 320 window the grid is 18 x 12 tiles.
    CCActionInterval* action = actionWithSize(tileGrid(winSize()));
    m_pOutScene->runAction(CCSequence::create(easeActionWithAction(action), FINISH, CCStopGrid::create(), nullptr));
}

CCActionInterval* CCTransitionFadeTR::actionWithSize(const CCSize& size)
{
    return CCFadeOutTRTiles::create(m_fDuration, size);
}

CCActionInterval* CCTransitionFadeTR::easeActionWithAction(CCActionInterval* action)
{
    // No easing.
    return action;
}

CCActionInterval* CCTransitionFadeBL::actionWithSize(const CCSize& size)
{
    return CCFadeOutBLTiles::create(m_fDuration, size);
}

CCActionInterval* CCTransitionFadeUp::actionWithSize(const CCSize& size)
{
    return CCFadeOutUpTiles::create(m_fDuration, size);
}

CCActionInterval* CCTransitionFadeDown::actionWithSize(const CCSize& size)
{
    return CCFadeOutDownTiles::create(m_fDuration, size);
}

#undef FINISH

} // namespace engine
