#pragma once

// Shows a widget and lets it take touches, or hides it and stops it taking
// them; a hidden widget that still took touches would catch taps on what
// lies under it. A null widget is ignored.
//
// Main thread only.
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

inline void showTouchable(engine::gui::Widget* widget, bool on)
{
    if (!widget) return;
    widget->setVisible(on);
    widget->setEnabled(on);
}
