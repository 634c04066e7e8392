#include "proj.linux/InputScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <typeinfo>
#include <utility>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/CCDesktopInput.h"
#include "engine/script_support/CCScriptSupport.h"
#include "Classes/network/ServerLink.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "Classes/scene/main/SceneMain.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/System/UITouchGroup.h"
#include "proj.linux/ScreenCheck.h"

namespace {

// A step that could not be done (an "expect" that saw nothing, a press
// that found nothing to press): the run's exit status says so.
bool g_scriptFailed = false;
unsigned long g_framesAfter = 0;

const float kPressTimeout = 30.0f;
// A platform finger id no real input uses.
const int kFinger = 9001;
// Frames drawn after a "shot" before the next step: the picture is taken
// at the end of the next one.
const int kShotFrames = 2;
// A picture waits at most this long for the floating notices (a change of
// gold or diamonds, a level reached) to fade and for the screen to come to
// rest (a dialog closed by the step before fades out), so that it shows the
// screen itself and not what an earlier press left going over it; what
// never settles is pictured after this.
const float kNoticeWait = 6.0f;

// Whether a floating notice shows over the main scene, or the white flash
// of a pressed button (a copy of its picture the scene shows above all,
// at z-order 10000, while it fades).
bool noticesShown()
{
    SceneMain* main = SceneMain::sharedSceneMain();
    if (main && main->GetFloatLayer() && main->GetFloatLayer()->getChildrenCount() > 0) return true;
    engine::CCNode* scene = engine::CCDirector::sharedDirector()->getRunningScene();
    if (engine::CCArray* children = scene ? scene->getChildren() : nullptr) {
        for (unsigned i = 0; i < children->count(); ++i) {
            auto* child = static_cast<engine::CCNode*>(children->objectAtIndex(i));
            if (child->getZOrder() >= 10000 && child->numberOfRunningActions() > 0) return true;
        }
    }
    return false;
}

bool parseSeconds(const std::string& text, float* seconds)
{
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (*end != '\0' || !(value >= 0) || value > 3600) return false;
    *seconds = static_cast<float>(value);
    return true;
}

// The path's names in order: "a:b" is {"a", "b"}.
std::vector<std::string> splitPath(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(path);
    while (std::getline(in, part, ':')) parts.push_back(part);
    return parts;
}

// Whether the widget is named by the path: its own name is the last part,
// and the earlier parts name widgets above it, in order.
bool matchesPath(engine::gui::Widget* widget, const std::vector<std::string>& parts)
{
    if (parts.empty() || parts.back() != widget->getName()) return false;
    size_t want = parts.size() - 1;
    for (engine::CCNode* n = widget->getParent(); n && want > 0; n = n->getParent()) {
        auto* w = dynamic_cast<engine::gui::Widget*>(n);
        if (w && parts[want - 1] == w->getName()) --want;
    }
    return want == 0;
}

// Depth first in drawing order, so the last match is the one on top.
void collect(engine::CCNode* node, const std::vector<std::string>& parts, std::vector<engine::gui::Widget*>* found)
{
    if (auto* w = dynamic_cast<engine::gui::Widget*>(node)) {
        if (matchesPath(w, parts) && ScreenCheck::touchable(w)) found->push_back(w);
    }
    node->sortAllChildren();
    engine::CCArray* children = node->getChildren();
    if (!children) return;
    for (unsigned i = 0; i < children->count(); ++i)
        collect(static_cast<engine::CCNode*>(children->objectAtIndex(i)), parts, found);
}

// The widget a touch at the point (world space) goes to among the widget and
// those under it, as the touch group picks it: the topmost first, the first
// enabled, touchable widget it hits (shown or not, as the group does not ask).
engine::gui::Widget* takerAt(engine::gui::Widget* widget, const engine::CCPoint& point)
{
    // In drawing order, as the group finds them after a frame is drawn.
    widget->sortAllChildren();
    if (engine::CCArray* children = widget->getChildren()) {
        for (int i = static_cast<int>(children->count()) - 1; i >= 0; --i) {
            auto* child = dynamic_cast<engine::gui::Widget*>(children->objectAtIndex(static_cast<unsigned>(i)));
            if (!child) continue;
            if (engine::gui::Widget* taker = takerAt(child, point)) return taker;
        }
    }
    if (widget->isEnabled() && widget->isTouchEnabled() && widget->hitTest(point) &&
        widget->clippingParentAreaContainPoint(point))
        return widget;
    return nullptr;
}

// The widget's box in world space.
engine::CCRect worldBox(engine::gui::Widget* widget)
{
    const engine::CCSize size = widget->getSize();
    const engine::CCPoint& anchor = widget->getAnchorPoint();
    const engine::CCPoint low = widget->convertToWorldSpace(
        engine::CCPoint(-size.width * anchor.x, -size.height * anchor.y));
    const engine::CCPoint high = widget->convertToWorldSpace(
        engine::CCPoint(size.width * (1 - anchor.x), size.height * (1 - anchor.y)));
    return engine::CCRect(low.x, low.y, high.x - low.x, high.y - low.y);
}

} // namespace

bool InputScript::parse(const std::string& text, std::vector<Step>* steps, std::string* error)
{
    std::vector<Step> out;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream words(line.substr(start));
        std::string command;
        words >> command;
        Step step;
        step.line = number;
        std::string extra;
        if (command == "press") {
            step.kind = Step::Press;
            if (!(words >> step.name)) return fail("press needs a widget name");
            std::string nth;
            if (words >> nth) {
                char* end = nullptr;
                const unsigned long n = std::strtoul(nth.c_str(), &end, 10);
                if (*end != '\0' || nth[0] == '-' || nth[0] == '+' || n == 0 || n > 1000)
                    return fail("press wants the widget's place among its namesakes as 1 to 1000, not \"" + nth + "\"");
                step.count = static_cast<unsigned>(n);
            }
        } else if (command == "press-if-shown") {
            step.kind = Step::PressIfShown;
            std::string seconds;
            if (!(words >> step.name >> seconds) || !parseSeconds(seconds, &step.seconds))
                return fail("press-if-shown needs a widget name and seconds");
            std::string word;
            if (words >> word) {
                if (word != "until") return fail("unexpected \"" + word + "\" after the step");
                while (words >> word) step.until.push_back(word);
                if (step.until.empty()) return fail("press-if-shown ... until needs the names of the widgets");
            }
        } else if (command == "expect") {
            step.kind = Step::Expect;
            std::string seconds;
            if (!(words >> step.name >> seconds) || !parseSeconds(seconds, &step.seconds))
                return fail("expect needs a widget name and seconds");
        } else if (command == "expect-true") {
            step.kind = Step::ExpectTrue;
            std::string seconds;
            std::getline(words >> seconds, step.text);
            const size_t from = step.text.find_first_not_of(" \t");
            if (!parseSeconds(seconds, &step.seconds) || from == std::string::npos)
                return fail("expect-true needs seconds and a script expression");
            step.text = step.text.substr(from);
            out.push_back(step);
            continue;
        } else if (command == "type") {
            step.kind = Step::Type;
            const size_t at = line.find("type", start) + 4;
            step.text = at < line.size() ? line.substr(at + 1) : std::string();
            if (step.text.empty()) return fail("type needs a text");
            out.push_back(step);
            continue;
        } else if (command == "erase") {
            step.kind = Step::Erase;
            std::string count;
            char* end = nullptr;
            if (!(words >> count)) return fail("erase needs a count");
            const unsigned long n = std::strtoul(count.c_str(), &end, 10);
            if (*end != '\0' || count[0] == '-' || n == 0 || n > 1000) return fail("erase wants a count of 1 to 1000");
            step.count = static_cast<unsigned>(n);
        } else if (command == "back" || command == "close" || command == "quit" || command == "dump") {
            step.kind = command == "back" ? Step::Back
                      : command == "close" ? Step::Close
                      : command == "quit"  ? Step::Quit
                                           : Step::Dump;
        } else if (command == "leave") {
            step.kind = Step::Leave;
            if (!(words >> step.name)) return fail("leave needs a widget name");
        } else if (command == "press-each") {
            step.kind = Step::PressEach;
            words >> step.name;
        } else if (command == "timeout") {
            step.kind = Step::Timeout;
            std::string seconds;
            if (!(words >> seconds) || !parseSeconds(seconds, &step.seconds) || step.seconds <= 0)
                return fail("timeout needs seconds");
        } else if (command == "shot") {
            step.kind = Step::Shot;
            if (!(words >> step.name)) return fail("shot needs a screen name");
            if (step.name.find('/') != std::string::npos || step.name[0] == '.')
                return fail("a screen name is a file name in the working folder (no \"/\", no leading \".\")");
        } else if (command == "no-action") {
            step.kind = Step::NoAction;
            if (!(words >> step.name)) return fail("no-action needs a button name and a reason");
            std::getline(words, step.text);
            const size_t from = step.text.find_first_not_of(" \t");
            if (from == std::string::npos) return fail("no-action needs a button name and a reason");
            step.text = step.text.substr(from);
            out.push_back(step);
            continue;
        } else if (command == "wait") {
            step.kind = Step::Wait;
            std::string seconds;
            if (!(words >> seconds) || !parseSeconds(seconds, &step.seconds)) return fail("wait needs seconds");
        } else {
            return fail("unknown step \"" + command + "\"");
        }
        if (words >> extra) return fail("unexpected \"" + extra + "\" after the step");
        out.push_back(step);
    }
    *steps = std::move(out);
    return true;
}

bool InputScript::load(const std::string& path, std::vector<Step>* steps, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot be read";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str(), steps, error);
}

bool InputScript::failed()
{
    return g_scriptFailed;
}

void InputScript::play(std::vector<Step> steps, unsigned long framesAfter)
{
    g_scriptFailed = false;
    g_framesAfter = framesAfter;
    if (steps.empty()) return;
    InputScript* script = new InputScript(std::move(steps));
    // The scheduler retains its target until the script unschedules itself.
    engine::CCDirector::sharedDirector()->getScheduler()->scheduleUpdateForTarget(script, 0, false);
    script->release();
}

InputScript::InputScript(std::vector<Step> steps) : m_steps(std::move(steps)), m_pressTimeout(kPressTimeout)
{
}

engine::gui::Widget* InputScript::findTouchable(engine::CCNode* root, const std::string& path, unsigned nth)
{
    std::vector<engine::gui::Widget*> found;
    if (root) collect(root, splitPath(path), &found);
    if (found.empty() || nth > found.size()) return nullptr;
    return nth == 0 ? found.back() : found[nth - 1];
}

bool InputScript::press(const std::string& path, unsigned nth)
{
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    engine::CCScene* scene = director->getRunningScene();
    // Nothing is pressed while one scene turns into the next.
    if (!scene || dynamic_cast<engine::CCTransitionScene*>(scene)) return false;
    engine::gui::Widget* widget = findTouchable(scene, path, nth);
    if (!widget) {
        m_refusal.clear();
        return false;
    }
    if (!takesPress(widget)) return false;
    return pressWidget(widget);
}

const char* InputScript::refusal(engine::gui::Widget* widget)
{
    const engine::CCPoint middle = pressPoint(widget);
    engine::gui::TouchGroup* group = nullptr;
    for (engine::CCNode* n = widget->getParent(); n && !group; n = n->getParent())
        group = dynamic_cast<engine::gui::TouchGroup*>(n);
    if (!group || !group->isRunning() || !group->isTouchEnabled()) return "its layer takes no touches";
    engine::gui::Widget* taker = takerAt(group->getRootWidget(), middle);
    if (!taker) return "a touch at its middle misses it";
    // A part of it (a text field in its panel) takes the touch for it.
    for (engine::CCNode* n = taker; n; n = n->getParent())
        if (n == widget) return nullptr;
    return "another widget over it takes the touch";
}

bool InputScript::takesPress(engine::gui::Widget* widget)
{
    // At rest: where it was a frame ago, so that no move or growth is under
    // way (a plate still growing in, a dialog sliding away). A button that
    // pulses by itself for ever (one that calls for the player's press)
    // never rests, but its middle stays put: it takes the press there.
    const engine::CCRect box = worldBox(widget);
    const engine::CCPoint middle = pressPoint(widget);
    const bool pulses = middle.equals(m_lastMiddle) && widget->numberOfRunningActions() > 0;
    const bool still = widget == m_lastWidget && (box.equals(m_lastBox) || pulses);
    m_lastWidget = widget;
    m_lastBox = box;
    m_lastMiddle = middle;
    const char* why = still ? refusal(widget) : "it is still moving";
    if (why) m_refusal = why;
    return !why;
}

engine::CCPoint InputScript::pressPoint(engine::gui::Widget* widget)
{
    // A widget's own space has its anchor point at the origin.
    const engine::CCSize size = widget->getSize();
    const engine::CCPoint& anchor = widget->getAnchorPoint();
    return widget->convertToWorldSpace(
        engine::CCPoint(size.width * (0.5f - anchor.x), size.height * (0.5f - anchor.y)));
}

bool InputScript::pressWidget(engine::gui::Widget* widget)
{
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    engine::CCEGLView* view = director->getOpenGLView();
    if (!widget || !view) return false;
    const engine::CCPoint ui = director->convertToUI(pressPoint(widget));
    const engine::CCRect& port = view->getViewPortRect();
    const float x = ui.x * view->getScaleX() + port.origin.x;
    const float y = ui.y * view->getScaleY() + port.origin.y;
    view->handleTouchesBegin(1, &kFinger, &x, &y);
    view->handleTouchesEnd(1, &kFinger, &x, &y);
    return true;
}

const std::string* InputScript::shownInstead(const std::vector<std::string>& names)
{
    engine::CCNode* scene = engine::CCDirector::sharedDirector()->getRunningScene();
    for (const std::string& name : names)
        if (ScreenCheck::findShown(scene, name)) return &name;
    return nullptr;
}

void InputScript::advance(float settle)
{
    ++m_next;
    m_refusal.clear();
    m_lastWidget = nullptr;
    m_waited = 0;
    m_settle = settle;
    if (finished()) {
        engine::CCLog("input script: done");
        ended();
    }
}

void InputScript::stop()
{
    m_next = m_steps.size();
    ended();
}

void InputScript::fail()
{
    g_scriptFailed = true;
    stop();
    if (engine::CCGLWindow* window = engine::CCGLWindow::sharedGLWindow()) window->postQuit();
}

void InputScript::ended()
{
    engine::CCDirector::sharedDirector()->getScheduler()->unscheduleUpdateForTarget(this);
    // The frames after the script are counted from the next one on.
    if (g_framesAfter > 0)
        engine::CCApplication::setFrameLimit(engine::CCApplication::getFramesDone() + 1 + g_framesAfter);
}

void InputScript::shoot(const std::string& name)
{
    m_shot = name;
    m_shotWait = 0;
}

void InputScript::takeShot()
{
    const std::string name = m_shot;
    m_shot.clear();
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    ScreenCheck::setScreen(name);
    engine::CCLog("walk: screen %s", name.c_str());
    const engine::CCSize design = director->getWinSize();
    ScreenCheck::check(director->getRunningScene(), design.width, design.height);
    if (engine::CCGLWindow* window = engine::CCGLWindow::sharedGLWindow()) window->captureNextSwap(name + ".png");
}

// Presses the close button of the dialog on top; with forced, a dialog
// without one is closed all the same (after the fault is logged), so that a
// walk can go on.
bool InputScript::closeTop(bool forced)
{
    engine::CCNode* scene = engine::CCDirector::sharedDirector()->getRunningScene();
    engine::gui::Widget* top = ScreenCheck::topDialog(scene);
    if (!top) return false; // a screen of the scene: nothing to close
    engine::CCNode* area = top;
    engine::gui::Widget* closer = nullptr;
    for (engine::gui::Widget* w : ScreenCheck::buttons(area)) {
        if (ScreenCheck::closes(w)) closer = w;
    }
    if (closer) {
        engine::CCLog("input script: pressed \"%s\"", ScreenCheck::path(closer).c_str());
        return pressWidget(closer);
    }
    // A dialog is named by its layout (the dialog itself has no name).
    auto* popup = dynamic_cast<UILayerEx::UIPopupLayer*>(top);
    ScreenCheck::fault(ScreenCheck::path(popup && popup->GetRootWidget() ? popup->GetRootWidget() : top),
                       "has no visible way to close it");
    if (forced && popup) popup->close(true, true);
    return false;
}

namespace {

// What a press of the walk is judged by.
const int kBeforeFrames = 2;      // between the two pictures before a press
const float kJudgeFor = 0.7f;     // a press without another effect: its pixels are compared then
// Frames drawn after a press before it is judged, whatever the time: on a
// busy machine a second may pass in a few frames.
const int kEffectFrames = 4;
const int kJudgeFrames = 20;
const int kSendFrames = 2;
// A press whose pixels changed is judged against what moves by itself:
// pictures taken after it, this far apart, on a screen of the scene (the
// fight moves more, and less often) and over a dialog.
const int kScenePictures = 6;
const float kScenePictureGap = 0.3f;
const int kDialogPictures = 3;
const float kDialogPictureGap = 0.25f;
// After a press sent a message, the walk waits for a message from the
// server (its answer may open a dialog), at most this long.
const float kAnswerWait = 2.0f;
// Waits for the screen to come to rest (a dialog's fade in or out, a
// scene's transition) are bounded: the walk goes on after this long. A
// pace, never a verdict.
const float kRestWait = 1.2f;
// A dialog a press opens is pictured and walked once it has settled; one
// still coming in shows its close button a moment later.
const float kDialogSettle = 0.8f;
// Frames drawn after a step of the way back to a screen, and after a
// route's step, before the next (then the screen's rest is waited for).
const int kWayFrames = 3;
// The route's presses that are not judged wait this long after the touch
// (a panel's tap answers without a dialog to wait for).
const float kSettle = 0.5f;
// A pixel changed when a channel moved by more than this; a press changed
// its screen when at least kChangedPixels such pixels lie in the screen's
// box, away from the button and from what moves by itself (grown by
// kMotionMargin pixels each way).
const int kPixelDelta = 40;
const int kChangedPixels = 40;
const int kMotionMargin = 4;
// Dialogs opened by presses are walked this deep below the route's screen.
const int kMaxDepth = 2;
// Dialogs closed, one by one, on the way back to a screen.
const int kMaxCloses = 8;
// Seconds a step of the way back waits for its widget.
const float kWayWait = 5.0f;

// The shown dialogs (popups) of the scene.
std::vector<engine::CCNode*> shownDialogs(engine::CCNode* node, bool shownSoFar, std::vector<engine::CCNode*>* out)
{
    if (!node) return *out;
    const bool shown = shownSoFar && node->isVisible();
    if (shown && dynamic_cast<UILayerEx::UIPopupLayer*>(node)) out->push_back(node);
    if (engine::CCArray* children = node->getChildren()) {
        for (unsigned i = 0; i < children->count(); ++i)
            shownDialogs(static_cast<engine::CCNode*>(children->objectAtIndex(i)), shown, out);
    }
    return *out;
}

std::vector<engine::CCNode*> shownDialogs(engine::CCNode* scene)
{
    std::vector<engine::CCNode*> out;
    return shownDialogs(scene, true, &out);
}

bool contains(const std::vector<engine::CCNode*>& list, engine::CCNode* node)
{
    return std::find(list.begin(), list.end(), node) != list.end();
}

// Whether the screen is at rest: no scene turning into the next, no shown
// dialog fading in or out.
bool atRest(engine::CCNode* scene)
{
    if (!scene || dynamic_cast<engine::CCTransitionScene*>(scene)) return false;
    for (engine::CCNode* d : shownDialogs(scene)) {
        if (d->numberOfRunningActions() > 0) return false;
        auto* popup = dynamic_cast<UILayerEx::UIPopupLayer*>(d);
        if (popup && popup->isClosing()) return false;
    }
    return true;
}

// Whether the dialog shows a button that closes it (one still coming in,
// or going, shows none yet).
bool showsCloser(engine::gui::Widget* dialog)
{
    for (engine::gui::Widget* w : ScreenCheck::buttons(dialog))
        if (ScreenCheck::closes(w)) return true;
    return false;
}

// What tells the dialog on top from others: its kind and its layout's
// name (dialogs have no names of their own). Empty when none is open.
std::string dialogPath(engine::CCNode* scene)
{
    engine::gui::Widget* top = ScreenCheck::topDialog(scene);
    if (!top) return std::string();
    std::string id = typeid(*top).name();
    if (auto* popup = dynamic_cast<UILayerEx::UIPopupLayer*>(top)) {
        if (popup->GetRootWidget()) id += std::string(" ") + popup->GetRootWidget()->getName();
    }
    return id;
}

// The widget's box (its hit rectangle) in the window's pixels, GL's way up:
// left, bottom, right, top, clamped to the window; grown by margin pixels.
void pixelBox(engine::gui::Widget* w, int margin, int out[4])
{
    engine::CCEGLView* view = engine::CCDirector::sharedDirector()->getOpenGLView();
    engine::CCGLWindow* window = engine::CCGLWindow::sharedGLWindow();
    out[0] = out[1] = out[2] = out[3] = 0;
    if (!view || !window) return;
    const engine::CCSize size = w->getSize();
    const engine::CCPoint& anchor = w->getAnchorPoint();
    const float x0 = -size.width * anchor.x, y0 = -size.height * anchor.y;
    const engine::CCPoint corners[4] = {w->convertToWorldSpace(engine::CCPoint(x0, y0)),
                                        w->convertToWorldSpace(engine::CCPoint(x0 + size.width, y0)),
                                        w->convertToWorldSpace(engine::CCPoint(x0, y0 + size.height)),
                                        w->convertToWorldSpace(engine::CCPoint(x0 + size.width, y0 + size.height))};
    float left = corners[0].x, right = left, bottom = corners[0].y, top = bottom;
    for (const engine::CCPoint& c : corners) {
        left = std::min(left, c.x);
        right = std::max(right, c.x);
        bottom = std::min(bottom, c.y);
        top = std::max(top, c.y);
    }
    const engine::CCRect& port = view->getViewPortRect();
    auto px = [&](float x) { return static_cast<int>(std::lround(x * view->getScaleX() + port.origin.x)); };
    auto py = [&](float y) { return static_cast<int>(std::lround(y * view->getScaleY() + port.origin.y)); };
    out[0] = std::max(0, px(left) - margin);
    out[1] = std::max(0, py(bottom) - margin);
    out[2] = std::min(window->getWidth(), px(right) + margin);
    out[3] = std::min(window->getHeight(), py(top) + margin);
}

bool changedPixel(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, size_t i)
{
    for (size_t c = 0; c < 3; ++c) {
        if (std::abs(int(a[i * 4 + c]) - int(b[i * 4 + c])) > kPixelDelta) return true;
    }
    return false;
}

// Marks in moving (one byte a pixel) every pixel that changed between the
// two pictures, grown by kMotionMargin pixels each way.
void addMotion(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int width, int height,
               std::vector<unsigned char>* moving)
{
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (a.size() != pixels * 4 || b.size() != pixels * 4) return;
    if (moving->size() != pixels) moving->assign(pixels, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!changedPixel(a, b, static_cast<size_t>(y) * width + x)) continue;
            for (int yy = std::max(0, y - kMotionMargin); yy <= std::min(height - 1, y + kMotionMargin); ++yy) {
                unsigned char* row = &(*moving)[static_cast<size_t>(yy) * width];
                for (int xx = std::max(0, x - kMotionMargin); xx <= std::min(width - 1, x + kMotionMargin); ++xx)
                    row[xx] = 1;
            }
        }
    }
}

// Pixels changed between the pictures inside region, outside own and
// outside what moves by itself.
int changedPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int width, int height,
                  const int region[4], const int own[4], const std::vector<unsigned char>& moving)
{
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (a.size() != pixels * 4 || b.size() != pixels * 4) return 0;
    int changed = 0;
    for (int y = region[1]; y < region[3]; ++y) {
        for (int x = region[0]; x < region[2]; ++x) {
            if (x >= own[0] && x < own[2] && y >= own[1] && y < own[3]) continue;
            const size_t i = static_cast<size_t>(y) * width + x;
            if (moving.size() == pixels && moving[i]) continue;
            if (changedPixel(a, b, i)) ++changed;
        }
    }
    return changed;
}

void readFrame(std::shared_ptr<std::vector<unsigned char>>* into)
{
    *into = std::make_shared<std::vector<unsigned char>>();
    if (engine::CCGLWindow* window = engine::CCGLWindow::sharedGLWindow()) window->readNextSwap(*into);
}

// The touchable widgets under node in drawing order.
void touchables(engine::CCNode* node, std::vector<engine::gui::Widget*>* out)
{
    if (!node->isVisible()) return;
    if (auto* w = dynamic_cast<engine::gui::Widget*>(node)) {
        if (ScreenCheck::touchable(w)) out->push_back(w);
    }
    node->sortAllChildren();
    engine::CCArray* children = node->getChildren();
    if (!children) return;
    for (unsigned i = 0; i < children->count(); ++i) touchables(static_cast<engine::CCNode*>(children->objectAtIndex(i)), out);
}

bool related(engine::CCNode* a, engine::CCNode* b)
{
    for (engine::CCNode* n = a; n; n = n->getParent()) {
        if (n == b) return true;
    }
    for (engine::CCNode* n = b; n; n = n->getParent()) {
        if (n == a) return true;
    }
    return false;
}

// The touchable widget drawn after the button that takes the touches of
// its middle (a cover such as a locked row's), or null.
engine::gui::Widget* coverOf(engine::gui::Widget* button, const std::vector<engine::gui::Widget*>& drawn)
{
    auto at = std::find(drawn.begin(), drawn.end(), button);
    if (at == drawn.end()) return nullptr;
    int box[4];
    pixelBox(button, 0, box);
    const int x = (box[0] + box[2]) / 2, y = (box[1] + box[3]) / 2;
    for (auto it = at + 1; it != drawn.end(); ++it) {
        if (related(*it, button)) continue;
        int above[4];
        pixelBox(*it, 0, above);
        if (x >= above[0] && x < above[2] && y >= above[1] && y < above[3]) return *it;
    }
    return nullptr;
}

std::string lastName(const std::string& path)
{
    return path.substr(path.rfind(':') + 1);
}

bool endsWithName(const std::string& path, const std::string& name)
{
    return path == name || (path.size() > name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0 &&
                            path[path.size() - name.size() - 1] == ':');
}

} // namespace

void InputScript::beginTrial(const std::string& path, unsigned nth, const std::string& label)
{
    m_trial = Trial();
    m_trial.target.path = path;
    m_trial.target.nth = nth;
    m_trial.target.label = label;
}

bool InputScript::judge(float dt)
{
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    engine::CCScene* scene = director->getRunningScene();
    Trial& t = m_trial;
    engine::CCGLWindow* window = engine::CCGLWindow::sharedGLWindow();
    const int width = window ? window->getWidth() : 0, height = window ? window->getHeight() : 0;
    switch (t.phase) {
    case 0:
        // Two pictures before the press, a few frames apart: what changes
        // between them (a panel still sliding in) moves by itself.
        readFrame(&t.before0);
        m_settleFrames = kBeforeFrames;
        t.phase = 1;
        return false;
    case 1:
        readFrame(&t.before);
        t.phase = 2;
        return false;
    case 2: {
        if (!scene || dynamic_cast<engine::CCTransitionScene*>(scene)) return false;
        engine::gui::Widget* widget = findTouchable(scene, t.target.path, t.target.nth);
        if (!widget) {
            ScreenCheck::fault(t.target.label, "could not be pressed: it went away before its turn");
            return true;
        }
        if (t.moving && t.before0) addMotion(*t.before0, *t.before, width, height, t.moving);
        t.sent = g_SentMessageCount();
        t.received = g_ReceivedMessageCount();
        t.scene = scene;
        t.dialog = dialogPath(scene);
        // The box judged: the dialog on top, else the whole window (a screen
        // of the scene fills it).
        engine::gui::Widget* box = ScreenCheck::topDialog(scene);
        if (auto* popup = dynamic_cast<UILayerEx::UIPopupLayer*>(box)) {
            if (popup->GetRootWidget()) box = popup->GetRootWidget();
        }
        if (box) {
            pixelBox(box, 0, t.region);
        } else {
            t.region[0] = t.region[1] = 0;
            t.region[2] = width;
            t.region[3] = height;
        }
        auto* check = dynamic_cast<engine::gui::CheckBox*>(widget);
        t.checked = check && check->getSelectedState();
        pixelBox(widget, kMotionMargin, t.own);
        m_trialDialogs = shownDialogs(scene);
        m_trialWidget = widget;
        engine::CCLog("input script: pressed \"%s\"", t.target.label.c_str());
        pressWidget(widget);
        t.waited = 0;
        t.phase = 3;
        return false;
    }
    case 3: {
        t.waited += dt;
        ++t.frames;
        std::string effect;
        const std::vector<engine::CCNode*> dialogs = scene ? shownDialogs(scene) : std::vector<engine::CCNode*>();
        engine::gui::Widget* top = ScreenCheck::topDialog(scene);
        // A message counts when the press's own handling sent it (the frames
        // the touch is handled in): the screens' requests and answers go on
        // by themselves meanwhile.
        if (t.frames <= kSendFrames && g_SentMessageCount() != t.sent) t.sentByPress = true;
        if (t.answeredAt < 0 && g_ReceivedMessageCount() != t.received) t.answeredAt = t.frames;
        if (t.sentByPress) {
            effect = "sends a message to the server";
        } else if (scene != t.scene) {
            effect = "changes the scene";
        } else if (top && !contains(m_trialDialogs, top)) {
            auto* popup = dynamic_cast<UILayerEx::UIPopupLayer*>(top);
            effect = "opens the dialog " + (popup && popup->GetRootWidget() ? ScreenCheck::path(popup->GetRootWidget())
                                                                            : ScreenCheck::path(top));
        } else {
            for (engine::CCNode* d : m_trialDialogs) {
                if (!contains(dialogs, d)) effect = "closes its dialog";
            }
            engine::gui::Widget* now = scene && !dynamic_cast<engine::CCTransitionScene*>(scene)
                                           ? findTouchable(scene, t.target.path, t.target.nth)
                                           : nullptr;
            auto* check = dynamic_cast<engine::gui::CheckBox*>(now);
            if (effect.empty() && now != m_trialWidget)
                effect = "changes its screen (the button is no longer there to press)";
            else if (effect.empty() && check && check->getSelectedState() != t.checked)
                effect = check->getSelectedState() ? "is checked" : "is unchecked";
        }
        if (!effect.empty()) {
            // The verdict is in; the walk goes on once what the press set
            // going has come to rest: a message's answer (which may open a
            // dialog) has come in, and no dialog or scene is still coming in
            // or going. These waits are bounded, and pace the walk only.
            if (t.frames < kEffectFrames) return false;
            if (t.sentByPress && t.answeredAt < 0 && t.waited < kAnswerWait) return false;
            if (t.answeredAt >= 0 && t.frames < t.answeredAt + kEffectFrames) return false;
            if (!atRest(scene) && (t.settled += dt) < kRestWait) return false;
            top = ScreenCheck::topDialog(scene);
            if (top && !contains(m_trialDialogs, top)) {
                // A dialog just opened shows its close button a moment
                // later.
                if (!showsCloser(top) && (t.settled += dt) < kDialogSettle) return false;
                t.opened = dialogPath(scene);
            }
            ScreenCheck::note(t.target.label, "pressed: " + effect);
            return true;
        }
        if (t.waited < kJudgeFor || t.frames < kJudgeFrames) return false;
        readFrame(&t.after);
        t.phase = 4;
        return false;
    }
    default: {
        // Pixels changed inside the screen's box, away from the button and
        // from what moves by itself: learnt from pictures taken after the
        // press, one after another (the press changed nothing else, so
        // what still changes among them moves by itself). What is below
        // the bound is a dead press at once; what stays above it through
        // every picture is the press's change.
        static const std::vector<unsigned char> none;
        std::vector<unsigned char>& moving = t.moving ? *t.moving : m_routeMoving;
        const auto& latest = t.pictures == 0 ? t.after : t.motion[(t.pictures - 1) & 1];
        const auto& earlier = t.pictures <= 1 ? t.after : t.motion[t.pictures & 1];
        if (t.pictures > 0) addMotion(*earlier, *latest, width, height, &moving);
        const int changed = changedPixels(*t.before, *t.after, width, height, t.region, t.own, moving);
        // What moves by itself and was not caught in the pictures is small
        // beside what a press changes: a five-hundredth of the box.
        const long area = static_cast<long>(t.region[2] - t.region[0]) * (t.region[3] - t.region[1]);
        if (changed < std::max<long>(kChangedPixels, area / 500)) {
            ScreenCheck::fault(t.target.label, "does nothing when pressed (no message to the server, no dialog opened "
                                               "or closed, no other scene, nothing changed on its screen)");
            return true;
        }
        const bool overDialog = t.region[2] - t.region[0] < width || t.region[3] - t.region[1] < height;
        if (t.pictures >= (overDialog ? kDialogPictures : kScenePictures)) {
            ScreenCheck::note(t.target.label, "pressed: changes " + std::to_string(changed) + " pixels of its screen");
            return true;
        }
        readFrame(&t.motion[t.pictures & 1]);
        ++t.pictures;
        m_settle = overDialog ? kDialogPictureGap : kScenePictureGap;
        return false;
    }
    }
}

// Whether the frame's screen is shown as the walk left it: its dialog on top
// (a screen of the scene: no dialog), and the target (else any of its
// buttons) there to press.
bool InputScript::atHome(const Frame& frame, const Target* target)
{
    engine::CCScene* scene = engine::CCDirector::sharedDirector()->getRunningScene();
    if (!scene || dynamic_cast<engine::CCTransitionScene*>(scene)) return false;
    if (dialogPath(scene) != frame.dialog) return false;
    if (target) return findTouchable(scene, target->path, target->nth) != nullptr;
    for (const Target& t : frame.targets) {
        if (findTouchable(scene, t.path, t.nth)) return true;
    }
    return frame.targets.empty();
}

bool InputScript::pressEach(float dt)
{
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    engine::CCScene* scene = director->getRunningScene();
    if (m_frames.empty()) {
        Frame root;
        root.screen = ScreenCheck::screen();
        root.way = m_way;
        const std::string& under = m_steps[m_next].name;
        if (!under.empty() && !ScreenCheck::findShown(scene, under)) {
            ScreenCheck::fault(under, "is not shown, so its buttons cannot be pressed");
            return true;
        }
        m_frames.push_back(root);
        m_phase = kList;
    }
    Frame& frame = m_frames.back();
    switch (m_phase) {
    case kList: {
        if (!scene || dynamic_cast<engine::CCTransitionScene*>(scene)) return false;
        frame.dialog = dialogPath(scene);
        engine::CCNode* area = ScreenCheck::scope(scene);
        const std::string& under = m_steps[m_next].name;
        if (m_frames.size() == 1 && !under.empty()) area = ScreenCheck::findShown(scene, under);
        std::vector<Target> closing;
        std::vector<engine::gui::Widget*> drawn;
        touchables(scene, &drawn);
        for (engine::gui::Widget* w : ScreenCheck::buttons(area)) {
            bool skip = false;
            for (engine::CCNode* n = w->getParent(); n && !skip; n = n->getParent()) {
                auto* above = dynamic_cast<engine::gui::Widget*>(n);
                for (const std::string& name : m_leave) {
                    if (above && name == above->getName()) skip = true;
                }
            }
            if (skip) continue;
            Target target;
            target.path = ScreenCheck::path(w);
            std::vector<engine::gui::Widget*> namesakes;
            collect(scene, splitPath(target.path), &namesakes);
            for (size_t i = 0; i < namesakes.size(); ++i) {
                if (namesakes[i] == w) target.nth = static_cast<unsigned>(i + 1);
            }
            target.label = target.path;
            if (namesakes.size() > 1) target.label += "[" + std::to_string(target.nth) + "]";
            for (const auto& entry : m_noAction) {
                if (endsWithName(target.path, entry.first) || endsWithName(target.label, entry.first)) {
                    ScreenCheck::note(target.label, "not pressed: " + entry.second);
                    skip = true;
                }
            }
            if (engine::gui::Widget* cover = skip ? nullptr : coverOf(w, drawn)) {
                ScreenCheck::note(target.label, "not pressed: a player cannot reach it, " + ScreenCheck::path(cover) +
                                                    " above it takes its touches");
                skip = true;
            }
            if (skip || target.nth == 0) continue;
            (ScreenCheck::closes(w) ? closing : frame.targets).push_back(target);
        }
        // The closing buttons last: each of them ends the screen.
        frame.targets.insert(frame.targets.end(), closing.begin(), closing.end());
        m_phase = kFind;
        m_count = 0;
        return false;
    }
    case kFind: {
        ScreenCheck::setScreen(frame.screen);
        if (frame.next >= frame.targets.size()) {
            if (m_frames.size() > 1 && !frame.closed && dialogPath(scene) == frame.dialog) {
                // A dialog its walk left open (it has no close button, or
                // that did nothing) is closed here, under its own name.
                frame.closed = true;
                closeTop(true);
                settle(kWayFrames);
                return false;
            }
            if (m_frames.size() > 1) {
                m_frames.pop_back();
                ScreenCheck::setScreen(m_frames.back().screen);
                return false;
            }
            m_phase = kDone;
            m_count = 0;
            m_waited = 0;
            return false;
        }
        const Target& target = frame.targets[frame.next];
        if (atHome(frame, &target)) {
            beginTrial(target.path, target.nth, target.label);
            m_trial.moving = &frame.moving;
            m_phase = kTrial;
        } else {
            m_phase = kReturn;
            m_count = 0;
            m_waited = 0;
            m_closing = nullptr;
        }
        return false;
    }
    case kReturn: {
        // Back to the screen: the dialogs above it closed one by one, then
        // the way to it played again.
        const Target& target = frame.targets[frame.next];
        if (atHome(frame, &target)) {
            m_phase = kFind;
            return false;
        }
        engine::gui::Widget* top = ScreenCheck::topDialog(scene);
        if (top && m_count < kMaxCloses) {
            closeDialogAbove(top, dt);
            return false;
        }
        m_phase = kReplay;
        m_count = 0;
        m_waited = 0;
        if (!frame.fullWay) {
            // The way is played from its last press that can be done now
            // (the steps before it led to where the walk already is); when
            // that does not bring the screen back, from its start.
            for (size_t i = frame.way.size(); i-- > 0;) {
                const Way& way = frame.way[i];
                if ((way.kind == Step::Press || way.kind == Step::PressIfShown) && findTouchable(scene, way.path, way.nth)) {
                    m_count = static_cast<int>(i);
                    break;
                }
            }
        }
        return false;
    }
    case kReplay: {
        const Target& target = frame.targets[frame.next];
        if (static_cast<size_t>(m_count) >= frame.way.size()) {
            m_phase = kArrive;
            m_waited = 0;
            return false;
        }
        const Way& way = frame.way[m_count];
        if (way.kind == Step::Back) {
            engine::CCDesktopInput::postKey(engine::kCCDesktopKeyEscape);
            ++m_count;
            settle(kWayFrames);
        } else if (way.kind == Step::Wait) {
            // The next press waits for its widget, the arrival for the
            // screen: the route's waits need not be played.
            ++m_count;
        } else if (press(way.path, way.nth)) {
            engine::CCLog("input script: pressed \"%s\" (on the way back to %s)", way.path.c_str(), frame.screen.c_str());
            ++m_count;
            m_waited = 0;
            settle(kWayFrames);
        } else if (way.kind == Step::PressIfShown && (m_waited += dt) >= std::min(way.seconds, kWayWait)) {
            ++m_count; // not needed this time
            m_waited = 0;
        } else if (way.kind != Step::PressIfShown && (m_waited += dt) >= kWayWait) {
            ScreenCheck::fault(target.label, "could not be pressed: on the way back to its screen, \"" + way.path +
                                                 "\" was not there to press");
            ++frame.next;
            frame.fullWay = false;
            m_phase = kFind;
        }
        return false;
    }
    case kArrive: {
        // The way played: the screen is back once its dialog is on top and
        // the button there to press (a dialog opened by a message's answer
        // comes a moment later).
        const Target& target = frame.targets[frame.next];
        if (atHome(frame, &target) && atRest(scene)) {
            frame.fullWay = false;
            m_phase = kFind;
            return false;
        }
        if ((m_waited += dt) < kWayWait) return false;
        if (!frame.fullWay) {
            frame.fullWay = true;
            m_phase = kReturn;
            m_count = 0;
            m_waited = 0;
            m_closing = nullptr;
            return false;
        }
        if (atHome(frame, nullptr))
            ScreenCheck::note(target.label, "not pressed: no longer there when the walk came back to its "
                                            "screen (an earlier press took it away)");
        else
            ScreenCheck::fault(target.label, "could not be pressed: the walk could not come back to its "
                                             "screen after an earlier press");
        ++frame.next;
        frame.fullWay = false;
        m_phase = kFind;
        return false;
    }
    case kTrial: {
        if (!judge(dt)) return false;
        ++frame.next;
        m_phase = kFind;
        const std::string opened = m_trial.opened;
        scene = director->getRunningScene();
        if (!opened.empty() && dialogPath(scene) == opened && frame.depth < kMaxDepth) {
            // A dialog opened: walked as a screen of its own, unless the
            // same button opened it on another screen, where it was walked.
            const std::string key = m_trial.target.path + " " + opened;
            const std::string screen = frame.screen + "." + lastName(m_trial.target.path);
            auto walked = std::find_if(m_walked.begin(), m_walked.end(),
                                       [&](const std::pair<std::string, std::string>& w) { return w.first == key; });
            if (walked != m_walked.end() && walked->second != frame.screen) {
                ScreenCheck::note(m_trial.target.label, "its dialog is the one walked as " + walked->second + "." +
                                                            lastName(m_trial.target.path));
                return false;
            }
            if (walked == m_walked.end()) m_walked.emplace_back(key, frame.screen);
            Frame child;
            child.screen = screen;
            child.depth = frame.depth + 1;
            child.way = frame.way;
            Way press;
            press.kind = Step::Press;
            press.path = m_trial.target.path;
            press.nth = m_trial.target.nth;
            child.way.push_back(press);
            shoot(child.screen);
            m_frames.push_back(child);
            m_phase = kList;
            m_settleFrames = kShotFrames;
        }
        return false;
    }
    default: {
        // The end: the dialogs a press left above the screen are closed.
        engine::gui::Widget* top = ScreenCheck::topDialog(scene);
        if (top && dialogPath(scene) != frame.dialog && m_count < kMaxCloses) {
            closeDialogAbove(top, dt);
            return false;
        }
        ScreenCheck::setScreen(frame.screen);
        m_frames.clear();
        m_noAction.clear();
        m_way.clear();
        return true;
    }
    }
}

void InputScript::closeDialogAbove(engine::gui::Widget* top, float dt)
{
    // A dialog still coming in, or going, shows its close button a moment
    // later.
    if (!showsCloser(top) && (m_waited += dt) < kDialogSettle * 2) return;
    m_waited = 0;
    if (top == m_closing) {
        // Its close button did not close it.
        if (auto* popup = dynamic_cast<UILayerEx::UIPopupLayer*>(top)) popup->close(true, true);
    } else {
        closeTop(true);
    }
    m_closing = top;
    ++m_count;
    settle(kWayFrames);
}

void InputScript::settle(int frames)
{
    m_settleFrames = frames;
    m_restWait = kRestWait;
}

// Keeps a step of the route as a step of the way to the screen the next
// press-each walks.
void InputScript::recordWay(const Step& step)
{
    Way way;
    way.kind = step.kind;
    way.path = step.name;
    way.nth = step.kind == Step::Press ? step.count : 0;
    way.seconds = step.seconds;
    m_way.push_back(way);
}

void InputScript::update(float dt)
{
    if (finished()) return;
    if (!m_shot.empty()) {
        // A dialog a step closed fades out before the picture, as the
        // floating notices do.
        const bool settling =
            noticesShown() || !atRest(engine::CCDirector::sharedDirector()->getRunningScene());
        if (settling && (m_shotWait += dt) < kNoticeWait) return;
        takeShot();
        m_settleFrames = kShotFrames;
        return;
    }
    if (m_settle > 0) {
        m_settle -= dt;
        return;
    }
    if (m_settleFrames > 0) {
        --m_settleFrames;
        return;
    }
    if (m_restWait > 0) {
        if (!atRest(engine::CCDirector::sharedDirector()->getRunningScene())) {
            m_restWait -= dt;
            return;
        }
        m_restWait = 0;
    }
    const Step& step = m_steps[m_next];
    m_waited += dt;
    switch (step.kind) {
    case Step::Press:
    case Step::PressIfShown: {
        const unsigned nth = step.kind == Step::Press ? step.count : 0;
        if (m_judging > 0) {
            // A button of the walk's route: judged by its effect too.
            if (judge(dt)) {
                m_judging = 0;
                recordWay(step);
                advance(0);
                settle(kWayFrames);
            }
            break;
        }
        engine::gui::Widget* widget =
            m_skipMisses && step.kind == Step::Press
                ? findTouchable(engine::CCDirector::sharedDirector()->getRunningScene(), step.name, nth)
                : nullptr;
        if (widget && (dynamic_cast<engine::gui::Button*>(widget) || dynamic_cast<engine::gui::CheckBox*>(widget))) {
            beginTrial(step.name, nth, step.name);
            m_routeMoving.clear();
            m_trial.moving = &m_routeMoving;
            m_judging = 1;
            break;
        }
        if (press(step.name, nth)) {
            engine::CCLog("input script: pressed \"%s\"", step.name.c_str());
            recordWay(step);
            advance(kSettle);
        } else if (step.kind == Step::PressIfShown && m_waited >= step.seconds) {
            advance(0);
        } else if (const std::string* other = shownInstead(step.until)) {
            engine::CCLog("input script: \"%s\" is shown; \"%s\" is not pressed", other->c_str(), step.name.c_str());
            advance(0);
        } else if (step.kind == Step::Press && m_waited >= m_pressTimeout) {
            if (m_skipMisses) {
                char why[96];
                std::snprintf(why, sizeof why, "is not there to press within %.0f s", m_pressTimeout);
                ScreenCheck::fault(step.name, why);
                advance(0);
                break;
            }
            if (m_refusal.empty())
                engine::CCLog("input script, line %d: no widget \"%s\" could be pressed within %.0f s; the run "
                              "ends with status 1 (what the screen shows instead is in the lines above)",
                              step.line, step.name.c_str(), m_pressTimeout);
            else
                engine::CCLog("input script, line %d: \"%s\" is shown but would not take a press within %.0f s "
                              "(%s); the run ends with status 1",
                              step.line, step.name.c_str(), m_pressTimeout, m_refusal.c_str());
            fail();
        }
        break;
    }
    case Step::Expect:
        if (ScreenCheck::findShown(engine::CCDirector::sharedDirector()->getRunningScene(), step.name)) {
            advance(0);
        } else if (m_waited >= step.seconds) {
            engine::CCLog("input script, line %d: \"%s\" did not show within %.0f s; the run ends with status 1 "
                          "(what the screen shows instead is in the lines above)",
                          step.line, step.name.c_str(), step.seconds);
            fail();
        }
        break;
    case Step::ExpectTrue: {
        // 2 when true, 1 when not (yet), also while the expression fails
        // (a table not made yet); 0 when it does not compile, logged by the
        // scripts, or when there are none.
        engine::CCScriptEngineProtocol* scripts = engine::CCScriptEngineManager::sharedManager()->getScriptEngine();
        const std::string chunk = "return (function() local ok, v = pcall(function() return (" + step.text +
                                  ") end) if ok and v == true then return 2 end return 1 end)()";
        const int answer = scripts ? scripts->executeString(chunk.c_str()) : 0;
        if (answer == 2) {
            advance(0);
        } else if (answer == 0) {
            engine::CCLog("input script, line %d: \"%s\" cannot be run by the client's scripts; the run ends with "
                          "status 1",
                          step.line, step.text.c_str());
            fail();
        } else if (m_waited >= step.seconds) {
            engine::CCLog("input script, line %d: \"%s\" was not true within %.0f s; the run ends with status 1",
                          step.line, step.text.c_str(), step.seconds);
            fail();
        }
        break;
    }
    case Step::Type:
        engine::CCDesktopInput::postText(step.text.c_str());
        advance(0);
        break;
    case Step::Erase:
        for (unsigned i = 0; i < step.count; ++i) engine::CCDesktopInput::postKey(engine::kCCDesktopKeyBackspace);
        advance(0);
        break;
    case Step::Wait:
        if (m_waited >= step.seconds) {
            recordWay(step);
            advance(0);
        }
        break;
    case Step::Back:
        engine::CCDesktopInput::postKey(engine::kCCDesktopKeyEscape);
        recordWay(step);
        advance(kSettle);
        break;
    case Step::Timeout:
        m_pressTimeout = step.seconds;
        m_skipMisses = true;
        advance(0);
        break;
    case Step::Shot:
        shoot(step.name);
        advance(0);
        m_settleFrames = kShotFrames;
        break;
    case Step::NoAction:
        m_noAction.emplace_back(step.name, step.text);
        advance(0);
        break;
    case Step::PressEach:
        if (pressEach(dt)) advance(0);
        break;
    case Step::Close:
        closeTop(false);
        m_way.clear();
        advance(0);
        settle(kWayFrames);
        break;
    case Step::Leave:
        m_leave.push_back(step.name);
        advance(0);
        break;
    case Step::Dump:
        ScreenCheck::dump(engine::CCDirector::sharedDirector()->getRunningScene());
        advance(0);
        break;
    case Step::Quit:
        engine::CCLog("input script: quit");
        if (engine::CCGLWindow* window = engine::CCGLWindow::sharedGLWindow()) window->postQuit();
        advance(0);
        break;
    }
}
