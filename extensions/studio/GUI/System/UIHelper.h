#pragma once

// Searches of a widget tree. The first three go depth first, pre-order: the
// root itself, then each child subtree in getChildren() order; the first
// match wins. A null root or no match gives null.

#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {
namespace gui {

class UIHelper {
public:
    static Widget* seekWidgetByTag(Widget* root, int tag);
    // Names compare byte for byte.
    static Widget* seekWidgetByName(Widget* root, const char* name);
    static Widget* seekActionWidgetByActionTag(Widget* root, int tag);
    // Only the direct children of root: the first whose relative layout
    // parameter carries that relative name.
    static Widget* seekWidgetByRelativeName(Widget* root, const char* name);
};

} // namespace gui
} // namespace engine
