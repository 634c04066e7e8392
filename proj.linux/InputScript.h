#pragma once

// Plays a small script of player input into the running client, so that a
// run can be driven without hands (the run command logs in this way, and a
// headless run can reach any screen for its screenshot). One step a line;
// "#" starts a comment line:
//
//   press NAME                  touch the middle of the widget NAME (a path
//                               "a:b" names b under a) once it is shown,
//                               enabled and touchable; up to 30 s
//   press-if-shown NAME SECS    the same, but go on without touching when
//                               the widget is not there within SECS seconds
//   type TEXT                   type the rest of the line
//   erase N                     press backspace N times
//   wait SECS                   do nothing for SECS seconds
//
// Touches go through the GL view as a finger's would, text through the
// window's text input; a step that cannot be done (its widget never shows)
// is logged once and ends the script. After each touch the script waits
// half a second for the screen to settle.
//
// Main thread only.
#include <string>
#include <vector>

#include "engine/base/CCObject.h"

namespace engine {
class CCNode;
namespace gui {
class Widget;
}
} // namespace engine

class InputScript : public engine::CCObject {
public:
    struct Step {
        enum Kind { Press, PressIfShown, Type, Erase, Wait };
        Kind kind = Press;
        std::string name;    // press: the widget's path
        std::string text;    // type: the text
        float seconds = 0;   // press-if-shown, wait
        unsigned count = 0;  // erase
        int line = 0;        // in the script, for the log
    };

    // Reads a script; false with "line N: why" in *error for a line it does
    // not understand (nothing is kept then).
    static bool parse(const std::string& text, std::vector<Step>* steps, std::string* error);

    // Reads and parses a script file; false with the reason in *error.
    static bool load(const std::string& path, std::vector<Step>* steps, std::string* error);
    // Plays the steps from the next frame on, on the director's scheduler.
    static void play(std::vector<Step> steps);

    explicit InputScript(std::vector<Step> steps);
    // One frame of the script: runs the current step when it can.
    void update(float dt);
    bool finished() const { return m_next >= m_steps.size(); }

    // The widget at the path that a player could touch now: shown (it and
    // every parent visible), enabled with every widget above it, touchable;
    // of several, the one drawn last. Null when there is none.
    static engine::gui::Widget* findTouchable(engine::CCNode* root, const std::string& path);

private:
    bool press(const std::string& path);
    void advance(float settle);

    std::vector<Step> m_steps;
    size_t m_next = 0;
    float m_waited = 0; // on the current step
    float m_settle = 0; // still to wait before the next step
};
