#pragma once

// The animated "new" badge the HUD and the screens put on buttons and rows.
#include "engine/base_nodes/CCNode.h"
#include "engine/base/CCGeometry.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

// The frame "icon_img_N.png" holding the looping ten-frame animation
// "new_%02u.png" of "new.plist" (z 10, tag -100) at its centre; null when the
// frame is not loaded.
engine::CCNode* makeNewBadge();

// Removes the badge kept on parent under tag; with show, puts a new one there
// at position and z.
void replaceNewBadge(engine::gui::Widget* parent, int tag, int z, const engine::CCPoint& position, bool show);

// The same, at the centre of the widget.
void replaceNewBadgeAtCentre(engine::gui::Widget* widget, int tag, int z, bool show);
