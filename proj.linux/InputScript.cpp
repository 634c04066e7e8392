#include "proj.linux/InputScript.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/CCDesktopInput.h"
#include "Classes/network/ServerLink.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "extensions/studio/GUI/System/UITouchGroup.h"
#include "proj.linux/ScreenCheck.h"

namespace {

// A step that could not be done (an "expect" that saw nothing, a press
// that found nothing to press): the run's exit status says so.
bool g_scriptFailed = false;
unsigned long g_framesAfter = 0;

const float kPressTimeout = 30.0f;
const float kSettle = 0.5f;
// A platform finger id no real input uses.
const int kFinger = 9001;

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

// Log lines written since the script began, to tell whether a press had an
// effect; the hook in place before is still called.
std::atomic<unsigned long> g_logLines{0};
engine::CCLogHook g_previousHook = nullptr;

void countLogLine(const char* message)
{
    ++g_logLines;
    if (g_previousHook) g_previousHook(message);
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

// The time a press of the walk waits for the screen to settle and answer.
const float kJudgeAfter = 1.0f;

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
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        g_previousHook = engine::CCLogSetHook(countLogLine);
    }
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
    // way (a plate still growing in, a dialog sliding away).
    const engine::CCRect box = worldBox(widget);
    const bool still = widget == m_lastWidget && box.equals(m_lastBox);
    m_lastWidget = widget;
    m_lastBox = box;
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
    ScreenCheck::fault(ScreenCheck::path(top), "has no visible way to close it");
    if (forced) {
        if (auto* popup = dynamic_cast<UILayerEx::UIPopupLayer*>(top)) popup->close(true, true);
    }
    return false;
}

bool InputScript::pressEach()
{
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    engine::CCScene* scene = director->getRunningScene();
    Each& each = m_each;
    if (!each.started) {
        each = Each();
        each.started = true;
        each.screen = ScreenCheck::screen();
        engine::CCNode* area = ScreenCheck::scope(scene);
        const std::string& under = m_steps[m_next].name;
        if (!under.empty()) {
            area = ScreenCheck::findShown(scene, under);
            if (!area) {
                ScreenCheck::fault(under, "is not shown, so its buttons cannot be pressed");
                each.started = false;
                return true;
            }
        }
        for (engine::gui::Widget* w : ScreenCheck::buttons(area)) {
            if (ScreenCheck::closes(w)) continue;
            bool skip = false;
            for (engine::CCNode* n = w->getParent(); n && !skip; n = n->getParent()) {
                auto* above = dynamic_cast<engine::gui::Widget*>(n);
                for (const std::string& name : m_leave) {
                    if (above && name == above->getName()) skip = true;
                }
            }
            for (const auto& entry : m_noAction) {
                if (entry.first == w->getName()) {
                    ScreenCheck::note(ScreenCheck::path(w), entry.second);
                    skip = true;
                }
            }
            if (!skip) each.paths.push_back(ScreenCheck::path(w));
        }
    }
    switch (each.phase) {
    case 0: {
        if (each.next >= each.paths.size()) {
            each.started = false;
            return true;
        }
        each.current = each.paths[each.next++];
        if (!scene || dynamic_cast<engine::CCTransitionScene*>(scene)) return false;
        engine::gui::Widget* widget = findTouchable(scene, each.current);
        if (!widget) return false; // gone with an earlier press: nothing to judge
        each.signature = ScreenCheck::signature(scene);
        each.sent = g_SentMessageCount();
        each.dialog = ScreenCheck::topDialog(scene);
        engine::CCLog("input script: pressed \"%s\"", each.current.c_str());
        each.logs = g_logLines.load();
        pressWidget(widget);
        each.phase = 1;
        m_settle = kJudgeAfter;
        return false;
    }
    case 1: {
        each.phase = 0;
        const bool logged = g_logLines.load() != each.logs;
        const bool sent = g_SentMessageCount() != each.sent;
        const bool changed = !scene || ScreenCheck::signature(scene) != each.signature;
        if (!logged && !sent && !changed)
            ScreenCheck::fault(each.current, "does nothing when pressed (no message, no dialog, no change, no log line)");
        engine::gui::Widget* top = ScreenCheck::topDialog(scene);
        if (top && top != each.dialog) {
            // A dialog opened: its picture and checks, then its close button.
            std::string button = each.current.substr(each.current.rfind(':') + 1);
            shoot(each.screen + "." + button);
            each.phase = 2;
            m_settle = 0.2f;
        }
        return false;
    }
    default: {
        closeTop(true);
        ScreenCheck::setScreen(each.screen);
        each.phase = 0;
        m_settle = kJudgeAfter;
        return false;
    }
    }
}

void InputScript::update(float dt)
{
    if (finished()) return;
    if (m_settle > 0) {
        m_settle -= dt;
        return;
    }
    const Step& step = m_steps[m_next];
    m_waited += dt;
    switch (step.kind) {
    case Step::Press:
    case Step::PressIfShown:
        if (press(step.name, step.kind == Step::Press ? step.count : 0)) {
            engine::CCLog("input script: pressed \"%s\"", step.name.c_str());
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
    case Step::Type:
        engine::CCDesktopInput::postText(step.text.c_str());
        advance(0);
        break;
    case Step::Erase:
        for (unsigned i = 0; i < step.count; ++i) engine::CCDesktopInput::postKey(engine::kCCDesktopKeyBackspace);
        advance(0);
        break;
    case Step::Wait:
        if (m_waited >= step.seconds) advance(0);
        break;
    case Step::Back:
        engine::CCDesktopInput::postKey(engine::kCCDesktopKeyEscape);
        advance(kSettle);
        break;
    case Step::Timeout:
        m_pressTimeout = step.seconds;
        m_skipMisses = true;
        advance(0);
        break;
    case Step::Shot:
        shoot(step.name);
        // The picture is taken at the end of the frame drawn next.
        advance(0.1f);
        break;
    case Step::NoAction:
        m_noAction.emplace_back(step.name, step.text);
        advance(0);
        break;
    case Step::PressEach:
        if (pressEach()) advance(0);
        break;
    case Step::Close:
        closeTop(false);
        advance(kJudgeAfter);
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
