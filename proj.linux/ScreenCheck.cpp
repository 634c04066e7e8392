#include "proj.linux/ScreenCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <tuple>

#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/CCProtocols.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "engine/label_nodes/CCLabelTTF.h"

using engine::CCNode;
using engine::CCPoint;
using engine::CCRect;
using engine::gui::Widget;

namespace {

// Pixels a widget may stand over the edge before it counts as cut off (the
// rounding of scaled layouts).
const float kEdgeSlack = 2.0f;

std::string g_screen = "start";

struct Box {
    float left, bottom, right, top;
    float width() const { return right - left; }
    float height() const { return top - bottom; }
    bool contains(const CCPoint& p) const { return p.x >= left && p.x <= right && p.y >= bottom && p.y <= top; }
};

// The node's local rectangle from (x,y), w by h, in world space.
Box worldBox(CCNode* node, float x, float y, float w, float h)
{
    const CCPoint corners[4] = {node->convertToWorldSpace(CCPoint(x, y)), node->convertToWorldSpace(CCPoint(x + w, y)),
                                node->convertToWorldSpace(CCPoint(x, y + h)),
                                node->convertToWorldSpace(CCPoint(x + w, y + h))};
    Box box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const CCPoint& c : corners) {
        box.left = std::min(box.left, c.x);
        box.right = std::max(box.right, c.x);
        box.bottom = std::min(box.bottom, c.y);
        box.top = std::max(box.top, c.y);
    }
    return box;
}

// A widget's own space has its anchor point at the origin (the rectangle
// its hit test uses).
Box widgetBox(Widget* w)
{
    const float width = w->getSize().width;
    const float height = w->getSize().height;
    const CCPoint& anchor = w->getAnchorPoint();
    return worldBox(w, -width * anchor.x, -height * anchor.y, width, height);
}

bool shown(CCNode* node)
{
    for (CCNode* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    return true;
}

// Whether something above the node clips it (a scroll or list view, a
// clipping panel): what lies outside the design area there is scrolled away,
// not cut off.
bool clipped(CCNode* node)
{
    for (CCNode* n = node->getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (w && w->isClippingEnabled()) return true;
    }
    return false;
}

// Whether a dialog without a layout of its own hosts a screen: a shown
// widget among its children (character creation hosts its layer so).
bool hostsScreen(CCNode* dialog)
{
    engine::CCArray* children = dialog->getChildren();
    if (!children) return false;
    for (unsigned i = 0; i < children->count(); ++i) {
        auto* w = dynamic_cast<Widget*>(static_cast<CCNode*>(children->objectAtIndex(i)));
        if (w && w->isVisible()) return true;
    }
    return false;
}

bool isAncestor(CCNode* above, CCNode* below)
{
    for (CCNode* n = below; n; n = n->getParent()) {
        if (n == above) return true;
    }
    return false;
}

Widget* owningWidget(CCNode* node)
{
    for (CCNode* n = node; n; n = n->getParent()) {
        if (auto* w = dynamic_cast<Widget*>(n)) return w;
    }
    return nullptr;
}

// Every node under root in drawing order (children sorted as drawn).
void inDrawingOrder(CCNode* node, const std::function<void(CCNode*)>& visit)
{
    visit(node);
    node->sortAllChildren();
    engine::CCArray* children = node->getChildren();
    if (!children) return;
    for (unsigned i = 0; i < children->count(); ++i) inDrawingOrder(static_cast<CCNode*>(children->objectAtIndex(i)), visit);
}

bool isButtonLike(Widget* w)
{
    return dynamic_cast<engine::gui::Button*>(w) || dynamic_cast<engine::gui::CheckBox*>(w) ||
           dynamic_cast<engine::gui::TextField*>(w);
}

std::string formatBox(const Box& b)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.0f,%.0f %.0fx%.0f", b.left, b.bottom, b.width(), b.height());
    return text;
}

void logOnce(const char* kind, const std::string& widget, const std::string& reason)
{
    static std::set<std::tuple<std::string, std::string, std::string>> seen;
    if (!seen.emplace(g_screen, widget, reason).second) return;
    engine::CCLog("walk: %s %s %s: %s", kind, g_screen.c_str(), widget.empty() ? "-" : widget.c_str(), reason.c_str());
}

} // namespace

bool ScreenCheck::touchable(Widget* widget)
{
    if (!widget->isTouchEnabled()) return false;
    for (CCNode* n = widget; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        auto* w = dynamic_cast<Widget*>(n);
        if (w && !w->isEnabled()) return false;
    }
    return true;
}

void ScreenCheck::setScreen(const std::string& name)
{
    g_screen = name;
}

const std::string& ScreenCheck::screen()
{
    return g_screen;
}

void ScreenCheck::fault(const std::string& widget, const std::string& reason)
{
    logOnce("fault", widget, reason);
}

void ScreenCheck::note(const std::string& widget, const std::string& reason)
{
    logOnce("note", widget, reason);
}

std::string ScreenCheck::path(const Widget* widget)
{
    std::string out;
    for (CCNode* n = const_cast<Widget*>(widget); n; n = n->getParent()) {
        const auto* w = dynamic_cast<const Widget*>(n);
        if (!w || !*w->getName() || std::string(w->getName()) == "default") continue;
        out = out.empty() ? std::string(w->getName()) : std::string(w->getName()) + ":" + out;
    }
    return out.empty() ? "(unnamed)" : out;
}

bool ScreenCheck::hasPlaceholder(const std::string& text)
{
    if (text.find("#{") != std::string::npos) return true;
    for (size_t i = 0; i + 2 < text.size() + 1; ++i) {
        if (text[i] == '{' && i + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1])) &&
            text[i + 2] == '}')
            return true;
        if (text[i] != '%') continue;
        size_t j = i + 1;
        while (j < text.size() && (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.' ||
                                   text[j] == '-' || text[j] == 'l'))
            ++j;
        if (j < text.size() && (text[j] == 's' || text[j] == 'd' || text[j] == 'u' || text[j] == 'f' ||
                                text[j] == 'x' || text[j] == 'i'))
            return true;
    }
    return false;
}

Widget* ScreenCheck::topDialog(CCNode* root)
{
    Widget* top = nullptr;
    if (!root) return top;
    inDrawingOrder(root, [&](CCNode* n) {
        auto* popup = dynamic_cast<UILayerEx::UIPopupLayer*>(n);
        if (popup && shown(popup) && (popup->GetRootWidget() || hostsScreen(popup))) top = popup;
    });
    return top;
}

CCNode* ScreenCheck::scope(CCNode* root)
{
    Widget* top = topDialog(root);
    return top ? top : root;
}

Widget* ScreenCheck::findShown(CCNode* root, const std::string& wanted)
{
    Widget* found = nullptr;
    if (!root) return found;
    inDrawingOrder(root, [&](CCNode* n) {
        auto* w = dynamic_cast<Widget*>(n);
        if (!w || !shown(w)) return;
        const std::string p = path(w);
        if (p == wanted || (p.size() > wanted.size() && p.compare(p.size() - wanted.size(), wanted.size(), wanted) == 0 &&
                            p[p.size() - wanted.size() - 1] == ':'))
            found = w;
    });
    return found;
}

void ScreenCheck::dump(CCNode* root)
{
    if (!root) return;
    inDrawingOrder(root, [&](CCNode* n) {
        auto* w = dynamic_cast<Widget*>(n);
        if (!w || !shown(w)) return;
        const char* kind = dynamic_cast<engine::gui::Button*>(w)      ? "button"
                           : dynamic_cast<engine::gui::Label*>(w)     ? "label"
                           : dynamic_cast<engine::gui::TextField*>(w) ? "text field"
                           : dynamic_cast<UILayerEx::UIPopupLayer*>(w) ? "dialog"
                                                                       : "widget";
        engine::CCLog("walk: dump %s %s%s", path(w).c_str(), kind, touchable(w) ? " (touchable)" : "");
    });
}

std::vector<Widget*> ScreenCheck::buttons(CCNode* node)
{
    std::vector<Widget*> out;
    if (!node) return out;
    inDrawingOrder(node, [&](CCNode* n) {
        auto* w = dynamic_cast<Widget*>(n);
        if (!w || !touchable(w)) return;
        if (dynamic_cast<engine::gui::Button*>(w) || dynamic_cast<engine::gui::CheckBox*>(w)) out.push_back(w);
    });
    return out;
}

bool ScreenCheck::closes(const Widget* widget)
{
    std::string name = widget->getName();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word : {"close", "back", "exit", "cancel", "return", "guanbi", "fanhui", "quxiao"}) {
        if (name.find(word) != std::string::npos) return true;
    }
    return false;
}

size_t ScreenCheck::signature(CCNode* root)
{
    size_t digest = 0;
    if (!root) return digest;
    auto mix = [&](size_t v) { digest ^= v + 0x9e3779b97f4a7c15ULL + (digest << 6) + (digest >> 2); };
    inDrawingOrder(root, [&](CCNode* n) {
        if (!shown(n)) return;
        mix(reinterpret_cast<size_t>(n));
        mix(static_cast<size_t>(std::lround(n->getPositionX())) * 31 + static_cast<size_t>(std::lround(n->getPositionY())));
        if (auto* label = dynamic_cast<engine::CCLabelProtocol*>(n)) {
            if (const char* text = label->getString()) mix(std::hash<std::string>()(text));
        }
    });
    return digest;
}

int ScreenCheck::check(CCNode* root, float designWidth, float designHeight)
{
    if (!root) return 0;
    CCNode* area = scope(root);
    int faults = 0;
    auto report = [&](const std::string& widget, const std::string& reason) {
        fault(widget, reason);
        ++faults;
    };

    std::vector<Widget*> pressables;
    inDrawingOrder(area, [&](CCNode* n) {
        if (!shown(n)) return;
        // Texts: a placeholder left in a shown text.
        const char* shownText = nullptr;
        if (auto* label = dynamic_cast<engine::CCLabelProtocol*>(n)) shownText = label->getString();
        // A rich text (message boxes, logs) draws its glyphs itself.
        else if (auto* rich = dynamic_cast<UIStaticRichText*>(n)) shownText = rich->getStringValue();
        else if (auto* richText = dynamic_cast<CCStaticRichText*>(n)) shownText = richText->getString().c_str();
        if (shownText && hasPlaceholder(shownText)) {
            Widget* owner = owningWidget(n);
            report(owner ? path(owner) : "(text)", std::string("shows a placeholder: \"") + shownText + "\"");
        }
        auto* w = dynamic_cast<Widget*>(n);
        if (!w) return;
        const bool pressable = isButtonLike(w) && touchable(w);
        auto* label = dynamic_cast<engine::gui::Label*>(w);
        const bool text = label && label->getStringValue() && *label->getStringValue();
        if (pressable) pressables.push_back(w);
        if (!pressable && !text) return;
        if (w->getSize().width <= 0 || w->getSize().height <= 0 || clipped(w)) return;
        const Box box = widgetBox(w);
        if (box.left < -kEdgeSlack || box.bottom < -kEdgeSlack || box.right > designWidth + kEdgeSlack ||
            box.top > designHeight + kEdgeSlack) {
            char area[64];
            std::snprintf(area, sizeof area, "%.0fx%.0f", designWidth, designHeight);
            report(path(w), "lies outside the design area " + std::string(area) + " at " + formatBox(box));
        }
        // A button's title wider than the button.
        if (auto* button = dynamic_cast<engine::gui::Button*>(w)) {
            engine::CCLabelTTF* title = button->getTitleRenderer();
            const char* titleText = button->getTitleText();
            if (title && titleText && *titleText && title->isVisible()) {
                const Box titleBox = worldBox(title, 0, 0, title->getContentSize().width, title->getContentSize().height);
                if (titleBox.width() > box.width() + kEdgeSlack)
                    report(path(w), "its label \"" + std::string(titleText) + "\" is wider than the button");
            }
        }
    });

    // A button whose middle lies under a later-drawn button that is not
    // part of it.
    for (size_t i = 0; i < pressables.size(); ++i) {
        Widget* below = pressables[i];
        if (clipped(below)) continue;
        const Box box = widgetBox(below);
        const CCPoint middle((box.left + box.right) / 2, (box.bottom + box.top) / 2);
        for (size_t j = i + 1; j < pressables.size(); ++j) {
            Widget* above = pressables[j];
            if (isAncestor(below, above) || isAncestor(above, below)) continue;
            if (widgetBox(above).contains(middle)) {
                report(path(below), "is covered by " + path(above));
                break;
            }
        }
    }
    return faults;
}
