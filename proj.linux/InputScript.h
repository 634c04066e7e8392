#pragma once

// Plays a small script of player input into the running client, so that a
// run can be driven without hands (the run command logs in this way, and a
// headless run can reach any screen for its screenshot). One step a line;
// "#" starts a comment line:
//
//   press NAME [N]              touch the middle of the widget NAME (a path
//                               "a:b" names b under a) once it is shown,
//                               enabled and touchable, at rest (where it was
//                               a frame before, or pulsing by itself about
//                               a middle that stays put) and the widget a touch
//                               there goes to (nothing over it takes the
//                               touch, its layer takes touches); up to 30 s.
//                               Of several such widgets the one drawn last,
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
//   expect-true SECS EXPRESSION go on once the rest of the line, a Lua
//                               expression run in the client's scripts,
//                               is true; when it is not within SECS
//                               seconds, the same as expect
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
//                               instead of ending the script; a press of a
//                               button is judged by its effect as in
//                               press-each
//   shot NAME                   name the current screen NAME, check what it
//                               shows, and write the next frame to NAME.png
//                               in the working folder, once the floating
//                               notices an earlier step set going have
//                               faded and the screen is at rest (at most
//                               6 s), as every picture
//   leave NAME                  press-each leaves the buttons under the
//                               widget NAME alone (a bar walked on its own)
//   press-each [NAME]           press each button that a player can reach
//                               on the dialog on top (else the scene; with
//                               NAME, under the shown widget NAME), the
//                               closing ones last, and judge each press by
//                               its effect alone: a message sent to the
//                               server, a dialog opened or closed, another
//                               scene, the button itself gone or disabled,
//                               a check box turned, or pixels changed inside
//                               the dialog's box (else the window) away
//                               from the button and from what moved by
//                               itself in two pictures taken just before
//                               and in pictures taken after. A press
//                               without one is a fault; each verdict is
//                               logged as a note. Once an effect is seen,
//                               the walk goes on when what it set going
//                               has come to rest (a message's answer in, no
//                               dialog or scene coming or going; bounded
//                               waits that pace the walk, never judge).
//                               When a press leaves the screen, the walk
//                               closes the dialogs above and plays again
//                               the steps that opened it (the route's
//                               presses and back keys since the last
//                               press-each or close), from the last of
//                               them that can be pressed now, else from
//                               the first, then goes on with the next
//                               button; one it cannot come back to is a
//                               fault. A dialog a press opens is pictured
//                               and walked the same way as the screen
//                               SCREEN.BUTTON (two levels deep), once a
//                               run: the same button opening the same
//                               dialog on another screen is judged, and
//                               noted as opening the dialog walked there.
//                               A button under a touchable widget drawn
//                               above it (a locked row's cover) is noted,
//                               not pressed. At the end the dialogs left
//                               above the screen are closed
//   no-action NAME REASON       the next press-each (with the dialogs it
//                               opens) leaves the buttons whose path, or
//                               path with "[N]", ends in NAME unpressed and
//                               notes the reason: a button the game gives
//                               no action here, or one the walk could not
//                               come back from (it is pressed by the route)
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
// for the screen to settle: half a second, or for a button the walk judges,
// until what the press set going has come to rest. "press-if-shown" is not judged:
// the route uses it for a press that may find its screen shown already.
//
// Main thread only.
#include <memory>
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
        enum Kind { Press, PressIfShown, Expect, ExpectTrue, Type, Erase, Wait, Back, Timeout, Shot, NoAction, PressEach, Close, Quit, Dump, Leave };
        Kind kind = Press;
        std::string name;    // press, expect, press-each: the widget's path
        std::string text;    // type: the text; no-action: the reason; expect-true: the expression
        std::vector<std::string> until; // press-if-shown: the widgets that end the wait
        float seconds = 0;   // press-if-shown, expect, expect-true, wait, timeout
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
    // Names the screen, checks it and pictures it, once the floating
    // notices of what came before have gone (see update).
    void shoot(const std::string& name);
    void takeShot();
    // One frame of a press-each step; true when the step is done.
    bool pressEach(float dt);
    // One frame of the judging of a press; true once the verdict is logged.
    bool judge(float dt);
    // Starts judging a press of the widget (its before-picture first).
    void beginTrial(const std::string& path, unsigned nth, const std::string& label);
    bool closeTop(bool forced);
    // One frame of closing the dialog above the screen being walked: once
    // its close button shows (or after a bound), presses it, or closes the
    // dialog outright when its close button did not close it before.
    void closeDialogAbove(engine::gui::Widget* top, float dt);
    void recordWay(const Step& step);
    // The next step waits frames drawn, then until the screen is at rest
    // (no dialog coming or going, no scene turning into the next), for at
    // most a bound: a pace, never a verdict.
    void settle(int frames);

    // A button to press: its path from the scene and, of several with that
    // path, which one in drawing order (1 the first).
    struct Target {
        std::string path;
        unsigned nth = 0;
        std::string label; // the path, with "[N]" when it is not the only one
    };
    // A step of the way to a screen: a press, the back key or a wait.
    struct Way {
        Step::Kind kind = Step::Press;
        std::string path;
        unsigned nth = 0;
        float seconds = 0;
    };
    // A screen or dialog that a press-each step walks.
    struct Frame {
        std::string screen;
        std::string dialog; // the path of its dialog; empty for a screen of the scene
        std::vector<Way> way;
        std::vector<Target> targets;
        size_t next = 0;
        int depth = 0;
        std::vector<unsigned char> moving; // one byte a pixel: moves by itself
        bool fullWay = false;              // the way back played from its start
        bool closed = false;               // closed by the walk at its end
    };
    // The press being judged.
    struct Trial {
        int phase = 0;
        Target target;
        float waited = 0;
        int frames = 0;                  // drawn since the press
        std::shared_ptr<std::vector<unsigned char>> before0, before, after, motion[2];
        int pictures = 0;                // taken after the press, for what moves by itself
        unsigned long sent = 0;
        bool sentByPress = false;        // a message went out while the touch was handled
        unsigned long received = 0;      // messages from the server before the press
        int answeredAt = -1;             // the frame an answer came in after the press
        float settled = 0;               // waited, once the effect was seen, for the screen to rest
        engine::CCNode* scene = nullptr;
        std::string dialog;              // the top dialog's path before the press
        int region[4] = {0, 0, 0, 0};    // pixels judged: left, bottom, right, top
        int own[4] = {0, 0, 0, 0};       // the button's own pixels, not judged
        std::vector<unsigned char>* moving = nullptr;
        std::string opened;              // the dialog the press opened, if any
        bool checked = false;            // a check box's state before the press
    };
    bool atHome(const Frame& frame, const Target* target);
    enum Phase { kList, kFind, kReturn, kReplay, kArrive, kTrial, kDone };

    std::vector<Step> m_steps;
    size_t m_next = 0;
    float m_waited = 0; // on the current step
    float m_settle = 0; // still to wait before the next step
    int m_settleFrames = 0; // frames still to draw before the next step
    std::string m_shot;     // the screen to picture once no floating notice shows
    float m_shotWait = 0;   // how long that picture has waited for the notices to go
    float m_restWait = 0;   // at most this long still waiting for the screen to rest
    float m_pressTimeout;
    bool m_skipMisses = false; // a press that cannot be done is a fault, not the end
    // The widget the current press step found last and its box then, to
    // tell when it is at rest; why it would not take the press, if so.
    const engine::gui::Widget* m_lastWidget = nullptr;
    engine::CCRect m_lastBox;
    engine::CCPoint m_lastMiddle;
    std::string m_refusal;
    std::vector<std::pair<std::string, std::string>> m_noAction; // name, reason
    std::vector<std::string> m_leave;
    std::vector<Way> m_way; // the route's steps since the last press-each or close
    std::vector<Frame> m_frames;
    int m_phase = kList;
    int m_count = 0;      // within a phase: pictures taken, dialogs closed, way steps played
    void* m_closing = nullptr; // the dialog whose close button was pressed last
    int m_judging = 0; // a route press being judged
    // The dialogs walked, by the button's path and the dialog's kind, with
    // the screen they were walked from: the same dialog opened by the same
    // button on another screen is not walked again.
    std::vector<std::pair<std::string, std::string>> m_walked;
    std::vector<unsigned char> m_routeMoving;
    Trial m_trial;
    std::vector<engine::CCNode*> m_trialDialogs; // shown before the press
    engine::gui::Widget* m_trialWidget = nullptr; // compared by address only
};
