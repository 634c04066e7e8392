#pragma once

// What the tests of the walk's checks build their small screens with.

#include "engine/base/CCGeometry.h"
#include "engine/base_nodes/CCNode.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"

namespace walktest {

// A touchable button of the size, its middle at the point (the anchor is the
// centre), added to the parent.
inline engine::gui::Button* addButton(engine::CCNode* parent, const char* name, float x, float y, float w, float h)
{
    engine::gui::Button* button = engine::gui::Button::create();
    button->setName(name);
    button->setTouchEnabled(true);
    button->ignoreContentAdaptWithSize(false);
    button->setSize(engine::CCSize(w, h));
    button->setPosition(engine::CCPoint(x, y));
    parent->addChild(button);
    return button;
}

} // namespace walktest
