#pragma once

// The one function through which the guild and friend screens open the view
// of another player, so that they need no more than this header of it.
//
// Main thread only.
#include "Classes/scene/hoverlayer/UILayerEx.h"

// The view of another player, by role id, over the owner layer.
void ShowViewPlayer(UILayerEx* owner, unsigned long long roleId);
