#pragma once

// The root of what the director shows: a node the size of the window,
// anchored at its centre and placed by its corner, which the director's
// scene stack holds and runs.

#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCScene : public CCNode {
public:
    CCScene();
    ~CCScene() override;

    // Content size = the director's window size. Answers true.
    bool init() override;
    // Autoreleased new scene, or null when init fails.
    static CCScene* create(void);
};

} // namespace engine
