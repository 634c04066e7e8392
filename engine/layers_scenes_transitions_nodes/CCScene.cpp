/*
 * Makes window-sized scenes; create gives an autoreleased one or null, deleting it when init
 * fails.
 */
#include "engine/layers_scenes_transitions_nodes/CCScene.h"

#include "engine/CCDirector.h"
#include "engine/platform/CCPlatformMacros.h"

namespace engine {

CCScene::CCScene()
{
    // Placed by its lower-left corner while scaling and turning about its centre.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
}

CCScene::~CCScene() {}

bool CCScene::init()
{
    setContentSize(CCDirector::sharedDirector()->getWinSize());
    return true;
}

CCScene* CCScene::create()
{
    CCScene* pRet = new CCScene();
    if (pRet->init()) {
        pRet->autorelease();
        return pRet;
    }
    CC_SAFE_DELETE(pRet);
    return nullptr;
}

} // namespace engine
