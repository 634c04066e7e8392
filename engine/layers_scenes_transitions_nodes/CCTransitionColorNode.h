#pragma once

// A window-sized plane of one colour whose opacity fade actions drive: the
// colour the fade transition passes through, and the holder of the cross
// fade's two pictures.

#include "engine/base_nodes/CCNode.h"

namespace engine {

class CCTransitionColorNode : public CCNodeRGBA {
public:
    // Autoreleased; the alpha is the starting opacity.
    static CCTransitionColorNode* create(const ccColor4B& color);
    bool initWithColor(const ccColor4B& color);
    void draw() override;
};

} // namespace engine
