#pragma once

// Looks over what the running scene shows the way a player meets it, for the
// walk through every screen (the input script's "shot" and "press-each"
// steps). Each fault found is logged once in a fixed form that the walk's
// report reads:
//
//   walk: fault SCREEN WIDGET: REASON
//   walk: note SCREEN WIDGET: REASON     (listed, not a fault)
//
// SCREEN is the name the script gave the current screen, WIDGET the path of
// widget names ("a:b:c") of what is at fault. Faults looked for, among what
// is drawn (shown and enabled: a disabled widget draws nothing), the
// widgets' renderers included: a widget a player must see or press (button,
// check box, text field, text) lying outside the design area; a button or
// text whose middle lies under a widget drawn later that is no part of it
// and draws a plate (a button's or image's picture, a panel's colour or
// picture) or, for a button, takes touches; a text wider than the button
// whose title it is or the plate it stands on, and a button's title that
// leaves less than 4 points free on either side; a text drawn (a label's, a
// button's title, a number font's, a rich text's) that still holds a format
// placeholder ("%s", "%d", "%u", "{0}", "#{...}").
//
// Each text drawn is also recorded for the report, which measures it
// against the screen's picture:
//
//   walk: text SCREEN WIDGET: at X,Y WxH in DWxDH colours #rrggbb[,...] [outlined] "TEXT"
//
// The scope of a check is the dialog on top when one is open (the screen
// below it is covered on purpose), else the whole scene.
//
// Main thread only.
#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class CCNode;
namespace gui {
class Widget;
}
} // namespace engine

class ScreenCheck {
public:
    // Names the screen that later faults are logged under.
    static void setScreen(const std::string& name);
    static const std::string& screen();

    // Checks the scope under root; the number of faults logged.
    static int check(engine::CCNode* root, float designWidth, float designHeight);

    // The dialog on top (the last one drawn that is shown and holds a
    // layout or a hosted screen), or null.
    static engine::gui::Widget* topDialog(engine::CCNode* root);
    // The top dialog, else root.
    static engine::CCNode* scope(engine::CCNode* root);

    // The last-drawn shown widget whose path ends in the given names ("a:b"),
    // or null.
    static engine::gui::Widget* findShown(engine::CCNode* root, const std::string& path);
    // Logs the path and kind of every shown widget under root.
    static void dump(engine::CCNode* root);

    // Whether a player can press the widget now: it takes touches, it and
    // every node above it are shown, and every widget among them is enabled.
    static bool touchable(engine::gui::Widget* widget);
    // The touchable buttons and check boxes under node, in drawing order.
    static std::vector<engine::gui::Widget*> buttons(engine::CCNode* node);
    // Whether a widget's name says that it closes what it is on ("close",
    // "back", "exit", "cancel", "return", "guanbi", "fanhui").
    static bool closes(const engine::gui::Widget* widget);

    // A digest of what is shown under root (nodes, their places and texts):
    // two differ when the screen changed between them.
    static size_t signature(engine::CCNode* root);

    // The widget's path of names from the scene down, for the log.
    static std::string path(const engine::gui::Widget* widget);
    // Whether the text holds a format placeholder.
    static bool hasPlaceholder(const std::string& text);

    // Logs a fault or a note of the current screen, once per screen, widget
    // and reason.
    static void fault(const std::string& widget, const std::string& reason);
    static void note(const std::string& widget, const std::string& reason);
};
