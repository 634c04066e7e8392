#pragma once

// Scene transitions: a transition is itself a scene that shows the outgoing
// and the incoming scene while it runs, and makes their exit and enter calls
// itself. The director recognises one by its type and then leaves those
// calls to it.

#include "engine/layers_scenes_transitions_nodes/CCScene.h"

namespace engine {

class CCTransitionScene : public CCScene {
};

} // namespace engine
