#pragma once

// Plays a small script of player input into the running client, so that a
// run can be driven without hands (the run command logs in this way, and a
// headless run can reach any screen for its screenshot). One step a line;
// "#" starts a comment line:
//
//   press NAME [N]              touch the middle of the widget NAME (a path
//                               "a:b" names b under a) once it is shown,
//                               enabled and touchable, at rest (where it was
//                               a frame before) and the widget a touch
//                               there goes to (nothing over it takes the
//                               touch, its layer takes touches); up to 30 s.
//                               Of
//                               several such widgets the one drawn last,
//                               or with N the N-th drawn (1 is the first:
//                               the top row of a list)
//   press-if-shown NAME SECS [until OTHER...]
//                               the same, but go on without touching when
//                               the widget is not there within SECS seconds,
//                               or as soon as one of the OTHER widgets is
//                               shown (what comes instead of NAME: the step
//                               waits for whichever comes, however long the
//                               machine takes, up to SECS)
//   expect NAME SECS            go on once the widget NAME is shown; when it
//                               is not within SECS seconds, say so in one
//                               line and end the run with status 1 (a login
//                               that was refused ends a headless run)
//   type TEXT                   type the rest of the line
//   erase N                     press backspace N times
//   wait SECS                   do nothing for SECS seconds
//   back                        press the Escape key (a phone's back key)
//
// Steps of the walk through every screen (see scripts/walk.sh), which log
// what they find in the forms of ScreenCheck.h:
//
//   timeout SECS                from here on a press waits SECS seconds, and
//                               a widget that does not show in that time is
//                               logged as a fault of the screen and skipped
//                               instead of ending the script
//   shot NAME                   name the current screen NAME, check what it
//                               shows, and write the next frame to NAME.png
//                               in the working folder
//   no-action NAME REASON       press-each leaves the button NAME unpressed
//                               and notes the reason
//   leave NAME                  press-each leaves the buttons under the
//                               widget NAME alone (a bar walked on its own)
//   press-each [NAME]           press once each button that a player can
//                               see on the dialog on top (else the scene;
//                               with NAME, under the shown widget NAME),
//                               leaving the closing ones; a press with no
//                               effect (no message to the server, no log
//                               line, nothing changed on screen) is a
//                               fault; a dialog it opens is pictured as
//                               SCREEN.BUTTON, checked and closed by its
//                               close button (none is a fault)
//   close                       press the close button of the dialog on top
//                               (none is a fault); nothing when no dialog
//                               is open
//   quit                        close the window: the run ends
//   dump                        log the path of every widget shown, for
//                               writing a route
//
// Touches go through the GL view as a finger's would, text through the
// window's text input; a step that cannot be done (its widget never shows)
// is logged once and ends the run with status 1. After each touch the script waits
// half a second for the screen to settle.
//
// Main thread only.
#include <string>
#include <utility>
#include <vector>

#include "engine/base/CCObject.h"
#include "engine/base/CCGeometry.h"

namespace engine {
class CCNode;
namespace gui {
class Widget;
}
} // namespace engine

class InputScript : public engine::CCObject {
public:
    struct Step {
        enum Kind { Press, PressIfShown, Expect, Type, Erase, Wait, Back, Timeout, Shot, NoAction, PressEach, Close, Quit, Dump, Leave };
        Kind kind = Press;
        std::string name;    // press, expect, press-each: the widget's path
        std::string text;    // type: the text; no-action: the reason
        std::vector<std::string> until; // press-if-shown: the widgets that end the wait
        float seconds = 0;   // press-if-shown, expect, wait, timeout
        unsigned count = 0;  // erase: the presses; press: which match (0 the last)
        int line = 0;        // in the script, for the log
    };

    // Reads a script; false with "line N: why" in *error for a line it does
    // not understand (nothing is kept then).
    static bool parse(const std::string& text, std::vector<Step>* steps, std::string* error);

    // Reads and parses a script file; false with the reason in *error.
    static bool load(const std::string& path, std::vector<Step>* steps, std::string* error);
    // Plays the steps from the next frame on, on the director's scheduler.
    // With framesAfter, the run ends that many frames after the script has
    // ended (done or stopped), however long the script took.
    static void play(std::vector<Step> steps, unsigned long framesAfter = 0);

    explicit InputScript(std::vector<Step> steps);
    // One frame of the script: runs the current step when it can.
    void update(float dt);
    bool finished() const { return m_next >= m_steps.size(); }
    // Whether a step of the script played last could not be done (an
    // "expect" that saw nothing, a press with nothing to press): the run
    // then ends with status 1.
    static bool failed();

    // The widget at the path that a player could touch now: shown (it and
    // every parent visible), enabled with every widget above it, touchable;
    // of several, the one drawn last, or with nth above 0 the nth drawn.
    // Null when there is none.
    static engine::gui::Widget* findTouchable(engine::CCNode* root, const std::string& path, unsigned nth = 0);

    // Why a touch at the widget's middle would not go to it or a widget
    // within it now (its layer takes no touches, another widget over it
    // takes the touch, the touch misses it), or null when it would.
    static const char* refusal(engine::gui::Widget* widget);

private:
    bool press(const std::string& path, unsigned nth = 0);
    // Whether the widget would take a press now: at rest since the frame
    // before, and the one a touch at its middle goes to.
    bool takesPress(engine::gui::Widget* widget);
    static engine::CCPoint pressPoint(engine::gui::Widget* widget);
    // The first of the names whose widget is shown, or null.
    static const std::string* shownInstead(const std::vector<std::string>& names);
    bool pressWidget(engine::gui::Widget* widget);
    void advance(float settle);
    void stop();
    // Stops the script and ends the run with status 1.
    void fail();
    void ended();
    void shoot(const std::string& name);
    // One frame of a press-each step; true when the step is done.
    bool pressEach();
    bool closeTop(bool forced);

    // A press-each step under way.
    struct Each {
        bool started = false;
        std::vector<std::string> paths; // the buttons to press
        size_t next = 0;
        int phase = 0;                  // 0 press, 1 judge, 2 close the dialog it opened
        std::string screen;             // the screen the step began on
        std::string current;            // the button pressed last
        size_t signature = 0;
        unsigned long logs = 0;
        unsigned long sent = 0;
        engine::gui::Widget* dialog = nullptr; // the top dialog before the press
    };

    std::vector<Step> m_steps;
    size_t m_next = 0;
    float m_waited = 0; // on the current step
    float m_settle = 0; // still to wait before the next step
    float m_pressTimeout;
    bool m_skipMisses = false; // a press that cannot be done is a fault, not the end
    // The widget the current press step found last and its box then, to
    // tell when it is at rest; why it would not take the press, if so.
    const engine::gui::Widget* m_lastWidget = nullptr;
    engine::CCRect m_lastBox;
    std::string m_refusal;
    std::vector<std::pair<std::string, std::string>> m_noAction; // name, reason
    std::vector<std::string> m_leave;
    Each m_each;
};
