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
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelAtlas.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"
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
// Points a button's title leaves free on each side of it: a title that runs
// from edge to edge of its button reads as cut off.
const float kTitleMargin = 4.0f;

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

// Whether the node is drawn: it and every node above it are visible, and
// no widget among them is disabled (a disabled widget draws nothing).
bool shown(CCNode* node)
{
    for (CCNode* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        auto* w = dynamic_cast<Widget*>(n);
        if (w && !w->isEnabled()) return false;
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

// Every node under root that draws, in drawing order: beside a widget's
// widget children, its renderers (a label's text, a button's title and
// pictures) and the plain nodes added to it.
void everyDrawn(CCNode* node, const std::function<void(CCNode*)>& visit)
{
    visit(node);
    node->sortAllChildren();
    engine::CCArray* children = node->CCNode::getChildren();
    if (!children) return;
    for (unsigned i = 0; i < children->count(); ++i) everyDrawn(static_cast<CCNode*>(children->objectAtIndex(i)), visit);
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

// The text a node draws: a label's (a layout label's, a button's title, a
// number font's) or a rich text's markup; null for any other node.
const char* shownText(CCNode* node)
{
    if (auto* label = dynamic_cast<engine::CCLabelProtocol*>(node)) return label->getString();
    if (auto* rich = dynamic_cast<CCStaticRichText*>(node)) return rich->getString().c_str();
    return nullptr;
}

bool blank(const char* text)
{
    for (const char* c = text; *c; ++c) {
        if (!std::isspace(static_cast<unsigned char>(*c))) return false;
    }
    return true;
}

// Whether the widget is the text itself (its box is the text's), not a
// button or a plate holding a title.
bool isTextWidget(Widget* w)
{
    return dynamic_cast<engine::gui::Label*>(w) || dynamic_cast<UIStaticRichText*>(w) ||
           dynamic_cast<engine::gui::TextField*>(w) || dynamic_cast<engine::gui::LabelBMFont*>(w) ||
           dynamic_cast<engine::gui::LabelAtlas*>(w);
}

bool outside(const Box& box, const Box& area)
{
    return box.left < area.left - kEdgeSlack || box.bottom < area.bottom - kEdgeSlack ||
           box.right > area.right + kEdgeSlack || box.top > area.top + kEdgeSlack;
}

// Whether the widget draws something that hides what lies under it: a
// button's or an image's picture, a panel's colour or picture.
bool drawsPlate(Widget* w)
{
    if (w->getDisplayedOpacity() == 0) return false;
    if (auto* button = dynamic_cast<engine::gui::Button*>(w)) return *button->getNormalFile() != '\0';
    if (dynamic_cast<engine::gui::CheckBox*>(w)) return true;
    if (dynamic_cast<engine::gui::ImageView*>(w)) {
        CCNode* picture = w->getVirtualRenderer();
        return picture && picture->getContentSize().width > 0 && picture->getContentSize().height > 0;
    }
    if (auto* panel = dynamic_cast<engine::gui::Layout*>(w)) {
        return (panel->getBackGroundColorType() != engine::gui::LAYOUT_COLOR_NONE &&
                panel->getBackGroundColorOpacity() > 0) ||
               *panel->getBackGroundImageFileName() != '\0';
    }
    return false;
}

// The box a text must keep within: the button (or other widget) whose
// title it is, else the nearest widget above the text's own that draws a
// plate.
Widget* plateUnder(CCNode* text, Widget* owner)
{
    if (owner && !isTextWidget(owner) && owner->getSize().width > 0) return owner;
    CCNode* from = owner ? owner->getParent() : text->getParent();
    for (CCNode* n = from; n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (w && w->getSize().width > 0 && drawsPlate(w)) return w;
    }
    return nullptr;
}

std::string formatWidth(float width)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", width);
    return text;
}

// The part of the box that the clipping widgets above the node let show.
Box visiblePart(CCNode* node, Box box)
{
    for (CCNode* n = node->getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (!w || !w->isClippingEnabled()) continue;
        const Box clip = widgetBox(w);
        box.left = std::max(box.left, clip.left);
        box.bottom = std::max(box.bottom, clip.bottom);
        box.right = std::min(box.right, clip.right);
        box.top = std::min(box.top, clip.top);
    }
    return box;
}

// Logs what the walk's report needs to measure a text against the picture
// behind it: where it is drawn, in which colours, whether an outline rings
// its letters, and the text.
//
//   walk: text SCREEN WIDGET: at X,Y WxH in DWxDH colours #rrggbb[,#rrggbb...] [outlined] "TEXT"
//
// X,Y is the lower left corner in design units (y upwards). A number font's
// letters carry their own colours; it is not logged.
void textRecord(CCNode* node, const std::string& widget, const char* text, const Box& box, const char* design)
{
    if (box.width() < 1 || box.height() < 1) return;
    auto* label = dynamic_cast<engine::CCLabelTTF*>(node);
    auto* rich = dynamic_cast<CCStaticRichText*>(node);
    if (!label && !rich) return;
    auto* rgba = dynamic_cast<engine::CCRGBAProtocol*>(node);
    if (!rgba || rgba->getDisplayedOpacity() == 0) return;
    const engine::ccColor3B tint = rgba->getDisplayedColor();
    std::set<std::string> colours;
    auto add = [&](int r, int g, int b) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%02x%02x%02x", r * tint.r / 255, g * tint.g / 255, b * tint.b / 255);
        colours.insert(hex);
    };
    if (label) {
        add(255, 255, 255);
    } else {
        for (const CCStaticRichText::ShowUnit& unit : rich->units()) {
            if (unit.code && unit.code != ' ' && unit.code != '\n' && unit.code != '\r')
                add(unit.color.r, unit.color.g, unit.color.b);
            if (colours.size() >= 8) break;
        }
        if (colours.empty()) return;
    }
    std::string list;
    for (const std::string& c : colours) list += (list.empty() ? "" : ",") + c;
    std::string shown(text);
    for (char& c : shown) {
        if (c == '\n' || c == '\r' || c == '\t' || c == '"') c = ' ';
    }
    if (shown.size() > 80) shown = shown.substr(0, 80) + "...";
    engine::CCLog("walk: text %s %s: at %.0f,%.0f %.0fx%.0f in %s colours %s%s \"%s\"", g_screen.c_str(),
                  widget.c_str(), box.left, box.bottom, box.width(), box.height(), design, list.c_str(),
                  rich && rich->isBorderEnabled() ? " outlined" : "", shown.c_str());
}

// The text on one line: a line break in it (a text of two lines quoted in
// a reason) would cut the log line that the report reads.
std::string oneLine(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

void logOnce(const char* kind, const std::string& widget, const std::string& reason)
{
    static std::set<std::tuple<std::string, std::string, std::string>> seen;
    if (!seen.emplace(g_screen, widget, reason).second) return;
    engine::CCLog("walk: %s %s %s: %s", kind, g_screen.c_str(), widget.empty() ? "-" : widget.c_str(),
                  oneLine(reason).c_str());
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
    const Box design{0, 0, designWidth, designHeight};
    char designText[64];
    std::snprintf(designText, sizeof designText, "%.0fx%.0f", designWidth, designHeight);

    // What a player must see or press, and what may lie over it, in drawing
    // order.
    struct Seen {
        CCNode* node;
        Widget* owner;
        Box box;
        bool pressable;
        size_t order; // in drawing order
    };
    std::vector<Seen> mustSee;
    std::vector<Seen> over;
    size_t order = 0;
    everyDrawn(area, [&](CCNode* n) {
        ++order;
        if (!shown(n)) return;
        if (const char* text = shownText(n)) {
            Widget* owner = owningWidget(n);
            const std::string name = owner ? path(owner) : "(text)";
            if (hasPlaceholder(text)) report(name, std::string("shows a placeholder: \"") + text + "\"");
            if (!blank(text) && n->getContentSize().width > 0 && n->getContentSize().height > 0) {
                const Box box = worldBox(n, 0, 0, n->getContentSize().width, n->getContentSize().height);
                if (!owner || !isTextWidget(owner)) {
                    // A button's title or a text placed straight on a plate.
                } else if (owner->getSize().width > 0 && owner->getSize().height > 0 && !clipped(owner) &&
                           outside(widgetBox(owner), design)) {
                    report(name, "lies outside the design area " + std::string(designText) + " at " +
                                     formatBox(widgetBox(owner)));
                }
                if (Widget* plate = plateUnder(n, owner)) {
                    const Box plateBox = widgetBox(plate);
                    if (box.width() > plateBox.width() + kEdgeSlack)
                        report(name, "its text \"" + std::string(text) + "\" is wider than its box " + path(plate) +
                                         " (" + formatWidth(box.width()) + " in " + formatWidth(plateBox.width()) +
                                         ")");
                    else if (plate == owner && dynamic_cast<engine::gui::Button*>(owner) &&
                             box.width() > plateBox.width() - 2 * kTitleMargin)
                        report(name, "its title \"" + std::string(text) + "\" fills its button from edge to edge (" +
                                         formatWidth(box.width()) + " in " + formatWidth(plateBox.width()) +
                                         ", at least " + formatWidth(kTitleMargin) + " free on each side)");
                }
                textRecord(n, name, text, visiblePart(n, box), designText);
                mustSee.push_back({n, owner, box, false, order});
            }
        }
        auto* w = dynamic_cast<Widget*>(n);
        if (!w || w->getSize().width <= 0 || w->getSize().height <= 0) return;
        const bool pressable = isButtonLike(w) && touchable(w);
        const Box box = widgetBox(w);
        if (pressable && !clipped(w)) {
            if (outside(box, design))
                report(path(w), "lies outside the design area " + std::string(designText) + " at " + formatBox(box));
            mustSee.push_back({w, w, box, true, order});
        }
        if (touchable(w) || drawsPlate(w)) over.push_back({w, w, box, touchable(w), order});
    });

    // What a player must see or press whose middle lies under something
    // drawn later that is no part of it: a widget that draws a plate hides
    // it, one that takes touches takes the presses meant for a button.
    for (const Seen& item : mustSee) {
        if (clipped(item.node)) continue;
        const CCPoint middle((item.box.left + item.box.right) / 2, (item.box.bottom + item.box.top) / 2);
        for (const Seen& top : over) {
            if (top.order <= item.order || isAncestor(top.node, item.node) || isAncestor(item.node, top.node)) continue;
            if (item.owner && (isAncestor(top.node, item.owner) || isAncestor(item.owner, top.node))) continue;
            if (!top.box.contains(middle)) continue;
            if (!drawsPlate(static_cast<Widget*>(top.node)) && !item.pressable) continue;
            report(item.owner ? path(item.owner) : "(text)",
                   "is covered by " + path(static_cast<Widget*>(top.node)) + " at " + formatBox(top.box));
            break;
        }
    }
    return faults;
}
