#include "proj.linux/InputScript.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/CCDirector.h"
#include "engine/CCScheduler.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/layers_scenes_transitions_nodes/CCTransition.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/linux/CCDesktopInput.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace {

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

bool touchable(engine::gui::Widget* widget)
{
    if (!widget->isTouchEnabled()) return false;
    for (engine::CCNode* n = widget; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        auto* w = dynamic_cast<engine::gui::Widget*>(n);
        if (w && !w->isEnabled()) return false;
    }
    return true;
}

// Depth first in drawing order, so the last match is the one on top.
void collect(engine::CCNode* node, const std::vector<std::string>& parts, engine::gui::Widget** found)
{
    if (auto* w = dynamic_cast<engine::gui::Widget*>(node)) {
        if (matchesPath(w, parts) && touchable(w)) *found = w;
    }
    node->sortAllChildren();
    engine::CCArray* children = node->getChildren();
    if (!children) return;
    for (unsigned i = 0; i < children->count(); ++i)
        collect(static_cast<engine::CCNode*>(children->objectAtIndex(i)), parts, found);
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
        } else if (command == "press-if-shown") {
            step.kind = Step::PressIfShown;
            std::string seconds;
            if (!(words >> step.name >> seconds) || !parseSeconds(seconds, &step.seconds))
                return fail("press-if-shown needs a widget name and seconds");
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

void InputScript::play(std::vector<Step> steps)
{
    if (steps.empty()) return;
    InputScript* script = new InputScript(std::move(steps));
    // The scheduler retains its target until the script unschedules itself.
    engine::CCDirector::sharedDirector()->getScheduler()->scheduleUpdateForTarget(script, 0, false);
    script->release();
}

InputScript::InputScript(std::vector<Step> steps) : m_steps(std::move(steps)) {}

engine::gui::Widget* InputScript::findTouchable(engine::CCNode* root, const std::string& path)
{
    engine::gui::Widget* found = nullptr;
    if (root) collect(root, splitPath(path), &found);
    return found;
}

bool InputScript::press(const std::string& path)
{
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    engine::CCScene* scene = director->getRunningScene();
    // Nothing is pressed while one scene turns into the next.
    if (!scene || dynamic_cast<engine::CCTransitionScene*>(scene)) return false;
    engine::gui::Widget* widget = findTouchable(scene, path);
    engine::CCEGLView* view = director->getOpenGLView();
    if (!widget || !view) return false;
    const engine::CCSize size = widget->getSize();
    const engine::CCPoint middle = widget->convertToWorldSpace(engine::CCPoint(size.width / 2, size.height / 2));
    const engine::CCPoint ui = director->convertToUI(middle);
    const engine::CCRect& port = view->getViewPortRect();
    const float x = ui.x * view->getScaleX() + port.origin.x;
    const float y = ui.y * view->getScaleY() + port.origin.y;
    view->handleTouchesBegin(1, &kFinger, &x, &y);
    view->handleTouchesEnd(1, &kFinger, &x, &y);
    return true;
}

void InputScript::advance(float settle)
{
    ++m_next;
    m_waited = 0;
    m_settle = settle;
    if (finished()) {
        engine::CCLog("input script: done");
        engine::CCDirector::sharedDirector()->getScheduler()->unscheduleUpdateForTarget(this);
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
        if (press(step.name)) {
            engine::CCLog("input script: pressed \"%s\"", step.name.c_str());
            advance(kSettle);
        } else if (step.kind == Step::PressIfShown && m_waited >= step.seconds) {
            advance(0);
        } else if (step.kind == Step::Press && m_waited >= kPressTimeout) {
            engine::CCLog("input script, line %d: no widget \"%s\" could be pressed within %.0f s; the script stops",
                          step.line, step.name.c_str(), kPressTimeout);
            m_next = m_steps.size();
            engine::CCDirector::sharedDirector()->getScheduler()->unscheduleUpdateForTarget(this);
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
    }
}
