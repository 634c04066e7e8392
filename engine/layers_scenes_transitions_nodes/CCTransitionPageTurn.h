#pragma once

// A scene change by a page curl: the outgoing scene curls away like a page,
// or, turned backwards, the incoming scene curls back in over it.

#include "engine/layers_scenes_transitions_nodes/CCTransition.h"

namespace engine {

class CCTransitionPageTurn : public CCTransitionScene {
public:
    CCTransitionPageTurn();
    // Autoreleased, or null.
    static CCTransitionPageTurn* create(float t, CCScene* scene, bool backwards);
    using CCTransitionScene::initWithDuration;
    virtual bool initWithDuration(float t, CCScene* scene, bool backwards);
    // The curl over the grid, reversed in time when turning backwards.
    CCActionInterval* actionWithSize(const CCSize& vector);
    void onEnter() override;

protected:
    // Backwards: the in scene is drawn on top.
    void sceneOrder() override;

    bool m_bBack;
};

} // namespace engine
