#pragma once

// What the leaf widgets share about their renderers: loading an image into a
// plain or scale-9 sprite, stretching a renderer to the widget's size, and
// passing the widget's colour and opacity on to a freshly loaded renderer.
//
// Main thread only.

#include "engine/base/CCGeometry.h"
#include "engine/base_nodes/CCNode.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {
namespace gui {
namespace renderers {

// Initialises the renderer (a CCSprite, or a CCScale9Sprite when scale9)
// from an image file or a sprite-frame name. Another source type loads
// nothing. A plain sprite asked for a frame name drops its texture first
// when clearFirst is set, so that a name that can not be found shows
// nothing rather than the previous image. Failures are logged by the
// texture and sprite-frame caches.
void loadImage(CCNode* renderer, bool scale9, const char* name, TextureResType type, bool clearFirst = false);

// Gives a scale-9 renderer its cap insets (nothing for a plain sprite).
void applyCapInsets(CCNode* renderer, bool scale9, const CCRect& capInsets);

// Stretches a plain renderer whose own size is textureSize to the widget
// size, X and Y apart; a texture with a side that is not above 0 is shown
// at scale 1. Answers false in that case (nothing stretched).
bool stretchTo(CCNode* renderer, const CCSize& textureSize, const CCSize& widgetSize);

// A scale-9 renderer takes the widget size as its preferred size.
void setPreferredSize(CCNode* renderer, const CCSize& size);

// Horizontal and vertical flip of a plain sprite (nothing for other nodes);
// false for other nodes.
void setFlipX(CCNode* renderer, bool flip);
void setFlipY(CCNode* renderer, bool flip);
bool isFlipX(CCNode* renderer);
bool isFlipY(CCNode* renderer);

// After a widget's renderers went to or from scale-9: a scale-9 widget
// takes its size as set, so its ignore-size goes off and the value it had
// is kept in prevIgnoreSize; going back to plain restores that value.
void followScale9(Widget* widget, bool scale9, bool& prevIgnoreSize);

// Shows the widget's displayed colour and opacity on its renderers again,
// taken from the widget's parent as setColor and setOpacity do, so that a
// renderer that was just initialised (back to white and opaque) matches
// the rest of the widget.
void cascadeColorAndOpacity(Widget* widget);

} // namespace renderers
} // namespace gui
} // namespace engine
