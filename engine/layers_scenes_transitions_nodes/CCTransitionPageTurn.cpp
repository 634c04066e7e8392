/*
 * Builds a page-curl transition. create calls initWithDuration, which records the direction before
 * the base initialisation. onEnter picks a grid to match the window's shape and builds the curl
 * from actionWithSize. It then runs a sequence that plays the curl, calls finish and then removes
 * the grid. Going forwards the out scene carries this sequence; going backwards the in scene,
 * which is drawn on top, carries it.
 */
#include "engine/layers_scenes_transitions_nodes/CCTransitionPageTurn.h"

#include "engine/CCDirector.h"
#include "engine/actions/CCActionGrid.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionTiledGrid.h"

namespace engine {

CCTransitionPageTurn::CCTransitionPageTurn() : m_bBack(false) {}

CCTransitionPageTurn* CCTransitionPageTurn::create(float t, CCScene* scene, bool backwards)
{
    CCTransitionPageTurn* transition = new CCTransitionPageTurn();
    if (transition->initWithDuration(t, scene, backwards)) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

bool CCTransitionPageTurn::initWithDuration(float t, CCScene* scene, bool backwards)
{
    // The order of the scenes depends on the direction: set it first.
    m_bBack = backwards;
    return CCTransitionScene::initWithDuration(t, scene);
}

void CCTransitionPageTurn::sceneOrder()
{
    m_bIsInSceneOnTop = m_bBack;
}

CCActionInterval* CCTransitionPageTurn::actionWithSize(const CCSize& vector)
{
    CCActionInterval* curl = CCPageTurn3D::create(m_fDuration, vector);
    // Reversing in time plays the curl from its end to its start, so the page uncurls into place.
    return m_bBack ? static_cast<CCActionInterval*>(CCReverseTime::create(curl)) : curl;
}

void CCTransitionPageTurn::onEnter()
{
    CCTransitionScene::onEnter();
    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    // The grid is 16x12 for a landscape window and 12x16 otherwise, a square window included.
    const CCSize grid = s.width > s.height ? CCSize(16, 12) : CCSize(12, 16);
    CCActionInterval* action = actionWithSize(grid);
    CCCallFunc* finish = CCCallFunc::create(this, callfunc_selector(CCTransitionScene::finish));
    if (m_bBack) {
        // The in scene stays hidden until its sequence starts with CCShow, and only then runs the
        // reversed curl.
        m_pInScene->setVisible(false);
        m_pInScene->runAction(CCSequence::create(CCShow::create(), action, finish, CCStopGrid::create(), nullptr));
    } else {
        // CCStopGrid comes after finish in the sequence, so it runs once the curl and the finish
        // call are done.
        m_pOutScene->runAction(CCSequence::create(action, finish, CCStopGrid::create(), nullptr));
    }
}

} // namespace engine
