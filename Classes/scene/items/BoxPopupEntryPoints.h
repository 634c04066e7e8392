#pragma once

// The small popups about boxes, gems and a full bag, opened through free
// functions so that the main scene's item hub and JSON notices need only
// this header: the bag-full tip, the box that cannot be opened, the failed
// gem level-up, and the offer to open another box of the same template.
//
// Main thread only.
#include "Classes/scene/hoverlayer/UILayerEx.h"

void ShowBagFullTip(UILayerEx* owner, const char* text);
void ShowCanNotOpenBox(UILayerEx* owner, const char* text);
void ShowLevelUpGemFailed(UILayerEx* owner, const char* text);
// boxTemplateId: the template of the box just opened (0: none).
void ShowContinueOpenBox(UILayerEx* owner, const char* text, unsigned int boxTemplateId);
