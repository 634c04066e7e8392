/*
 * Transitions that draw one scene once into a window-sized render texture and then animate a
 * progress timer over that picture. onEnter calls the virtual setupTransition to choose the scene
 * and the start and end percentages. It then renders that scene and asks the virtual
 * progressTimerNodeWithRenderTexture for the timer; each subclass sets the timer's type, midpoint
 * and change rate on a node built by the shared timerOver helper. The timer runs a from-to
 * progress action followed by finish, and onExit removes it by its tag. The base class supplies no
 * timer, so it ends as soon as it enters.
 */
#include "engine/layers_scenes_transitions_nodes/CCTransitionProgress.h"

#include "engine/CCDirector.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionProgressTimer.h"
#include "engine/misc_nodes/CCProgressTimer.h"
#include "engine/misc_nodes/CCRenderTexture.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSprite.h"

namespace engine {

namespace {

// A timer over the render texture's sprite, flipped (the texture holds the
// picture upside down), at the window centre.
CCProgressTimer* timerOver(CCRenderTexture* texture, CCProgressTimerType type, float percentage)
{
    // The timer uses the render texture's sprite as its image; a failed creation is passed on as
    // null, which onEnter treats as having no picture.
    CCProgressTimer* node = CCProgressTimer::create(texture->getSprite());
    if (node == nullptr) {
        return nullptr;
    }
    node->getSprite()->setFlipY(true);
    node->setType(type);
    node->setPercentage(percentage);
    // Centred on the window, like the render texture in onEnter, so the picture lies exactly where
    // the scene was drawn.
    const CCSize size = CCDirector::sharedDirector()->getWinSize();
    node->setPosition(CCPoint(size.width / 2, size.height / 2));
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    return node;
}

} // namespace

// Zero percentages and no scene until setupTransition runs from onEnter.
CCTransitionProgress::CCTransitionProgress() : m_fTo(0), m_fFrom(0), m_pSceneToBeModified(nullptr) {}

void CCTransitionProgress::onEnter()
{
    CCTransitionScene::onEnter();
    // Must run after the base onEnter and before any drawing: it decides which scene
    // m_pSceneToBeModified names and the percentages the action uses below.
    setupTransition();

    const CCSize size = CCDirector::sharedDirector()->getWinSize();
    CCRenderTexture* texture = CCRenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    CCProgressTimer* node = nullptr;
    if (texture) {
        texture->getSprite()->setAnchorPoint(CCPoint(0.5f, 0.5f));
        texture->setPosition(CCPoint(size.width / 2, size.height / 2));
        texture->setAnchorPoint(CCPoint(0.5f, 0.5f));
        // An opaque black backdrop, then the chosen scene drawn once between begin and end; the
        // picture does not follow later changes to that scene.
        texture->clear(0, 0, 0, 1);
        texture->begin();
        m_pSceneToBeModified->visit();
        texture->end();
        node = progressTimerNodeWithRenderTexture(texture);
    }
    if (node == nullptr) {
        // Without the picture nothing would ever end the transition: the
        // new scene runs at once.
        CCLog("CCTransitionProgress: no picture of the scene to reveal; the new scene runs at once");
        hideOutShowIn();
        finish();
        return;
    }
    // When the picture is of the old scene, the old scene itself is hidden and the new one shown
    // at once, so only the timer's copy of the old scene lies over it. When the picture is of the
    // new scene, the old one is left showing around it.
    if (m_pSceneToBeModified == m_pOutScene) {
        hideOutShowIn();
    }
    // For the base setup the percentage goes from 100 to 0 over m_fDuration, then finish runs;
    // InOut goes from 0 to 100.
    node->runAction(CCSequence::create(CCProgressFromTo::create(m_fDuration, m_fFrom, m_fTo),
                                       CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish)),
                                       nullptr));
    // Z order 2 and the tag kCCSceneRadial, which onExit uses to find and remove it.
    addChild(node, 2, kCCSceneRadial);
}

void CCTransitionProgress::onExit()
{
    // Removed before the base exit so the timer and its picture do not outlive the transition.
    removeChildByTag(kCCSceneRadial, true);
    CCTransitionScene::onExit();
}

void CCTransitionProgress::sceneOrder()
{
    // The new scene is not put on top of the old one.
    m_bIsInSceneOnTop = false;
}

void CCTransitionProgress::setupTransition()
{
    // The old scene's picture goes from fully shown (100) to gone (0).
    m_pSceneToBeModified = m_pOutScene;
    m_fFrom = 100;
    m_fTo = 0;
}

CCProgressTimer* CCTransitionProgress::progressTimerNodeWithRenderTexture(CCRenderTexture* texture)
{
    (void)texture;
    // No timer: onEnter logs, swaps the scenes and finishes at once.
    return nullptr;
}

CCTransitionProgressRadialCCW* CCTransitionProgressRadialCCW::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionProgressRadialCCW>(t, scene);
}

CCProgressTimer* CCTransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture)
{
    // Starts at 100 to match m_fFrom of the base setup, so the first frame shows the whole
    // picture.
    CCProgressTimer* node = timerOver(texture, kCCProgressTimerTypeRadial, 100);
    if (node) {
        node->setReverseDirection(false);
    }
    return node;
}

CCTransitionProgressRadialCW* CCTransitionProgressRadialCW::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionProgressRadialCW>(t, scene);
}

CCProgressTimer* CCTransitionProgressRadialCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture)
{
    CCProgressTimer* node = timerOver(texture, kCCProgressTimerTypeRadial, 100);
    if (node) {
        // The only difference from the counter-clockwise type: the sweep runs the other way.
        node->setReverseDirection(true);
    }
    return node;
}

CCTransitionProgressHorizontal* CCTransitionProgressHorizontal::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionProgressHorizontal>(t, scene);
}

CCProgressTimer* CCTransitionProgressHorizontal::progressTimerNodeWithRenderTexture(CCRenderTexture* texture)
{
    CCProgressTimer* node = timerOver(texture, kCCProgressTimerTypeBar, 100);
    if (node) {
        // A bar that changes only in x, measured from a midpoint at x = 1.
        node->setMidpoint(CCPoint(1, 0));
        node->setBarChangeRate(CCPoint(1, 0));
    }
    return node;
}

CCTransitionProgressVertical* CCTransitionProgressVertical::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionProgressVertical>(t, scene);
}

CCProgressTimer* CCTransitionProgressVertical::progressTimerNodeWithRenderTexture(CCRenderTexture* texture)
{
    CCProgressTimer* node = timerOver(texture, kCCProgressTimerTypeBar, 100);
    if (node) {
        // A bar that changes only in y, measured from a midpoint at y = 0.
        node->setMidpoint(CCPoint(0, 0));
        node->setBarChangeRate(CCPoint(0, 1));
    }
    return node;
}

CCTransitionProgressInOut* CCTransitionProgressInOut::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionProgressInOut>(t, scene);
}

void CCTransitionProgressInOut::sceneOrder()
{
    m_bIsInSceneOnTop = false;
}

void CCTransitionProgressInOut::setupTransition()
{
    // Here the new scene's picture is animated, from nothing (0) to whole (100). onEnter does not
    // hide the old scene in this case.
    m_pSceneToBeModified = m_pInScene;
    m_fFrom = 0;
    m_fTo = 100;
}

CCProgressTimer* CCTransitionProgressInOut::progressTimerNodeWithRenderTexture(CCRenderTexture* texture)
{
    // Starts at 0, matching m_fFrom of this setup; the bar changes in both axes about the centre.
    CCProgressTimer* node = timerOver(texture, kCCProgressTimerTypeBar, 0);
    if (node) {
        node->setMidpoint(CCPoint(0.5f, 0.5f));
        node->setBarChangeRate(CCPoint(1, 1));
    }
    return node;
}

CCTransitionProgressOutIn* CCTransitionProgressOutIn::create(float t, CCScene* scene)
{
    return createTransition<CCTransitionProgressOutIn>(t, scene);
}

CCProgressTimer* CCTransitionProgressOutIn::progressTimerNodeWithRenderTexture(CCRenderTexture* texture)
{
    // Same bar as InOut, but under the base setup it shrinks from 100 to 0 over the old scene's
    // picture.
    CCProgressTimer* node = timerOver(texture, kCCProgressTimerTypeBar, 100);
    if (node) {
        node->setMidpoint(CCPoint(0.5f, 0.5f));
        node->setBarChangeRate(CCPoint(1, 1));
    }
    return node;
}

} // namespace engine
