#include "Classes/scene/hoverlayer/UIUtility.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/CCDirector.h"
#include "engine/CCProtocols.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"
#include "engine/support/CCPointExtension.h"
#include "engine/support/ccTypeInfo.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"

CCUint64::~CCUint64() = default;

CCUint64* CCUint64::create(unsigned long long value)
{
    CCUint64* box = new CCUint64(value);
    box->autorelease();
    return box;
}

namespace {

// Addresses below this are never those of live objects: a corrupted child
// array, not a node.
const uintptr_t kLowestObjectAddress = 0x10000;

bool impossibleAddress(const void* p)
{
    return reinterpret_cast<uintptr_t>(p) < kLowestObjectAddress;
}

// The chain of ancestors from the root down to node: a widget as its name
// ("null" when it has none) and " - ", any other node as its class and "-".
std::string ancestorPath(engine::CCNode* node)
{
    std::vector<engine::CCNode*> chain;
    for (engine::CCNode* n = node; n; n = n->getParent()) chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (auto* widget = dynamic_cast<engine::gui::Widget*>(*it)) {
            const char* name = widget->getName();
            path += (name && *name) ? name : "null";
            path += " - ";
        } else {
            path += engine::readableTypeName(typeid(**it));
            path += "-";
        }
    }
    return path;
}

template <class Functor>
void walk(engine::CCNode* node, Functor& functor, bool logPath)
{
    if (!node) return;
    if (impossibleAddress(node)) {
        engine::CCLog("catch a error pointer !!!");
        return;
    }
    engine::CCArray* children = node->getChildren();
    if (!children) return;
    // The array may change under a functor that adds or removes children; it
    // is read afresh at every step.
    for (unsigned int i = 0; i < children->count(); ++i) {
        engine::CCObject* object = children->objectAtIndex(i);
        if (!object) break;
        if (impossibleAddress(object)) {
            engine::CCLog("catch a error pointer 2 %u!!!", static_cast<unsigned>(reinterpret_cast<uintptr_t>(object)));
            if (logPath) engine::CCLog("path = %s", ancestorPath(node).c_str());
            continue;
        }
        engine::CCNode* child = static_cast<engine::CCNode*>(object);
        functor(static_cast<engine::CCCopying*>(child));
        walk(child, functor, logPath);
        children = node->getChildren();
        if (!children) return;
    }
}

} // namespace

void TraverseAll(engine::CCNode* node, TraverseFunctor& functor)
{
    walk(node, functor, true);
}

void TraverseAll(engine::CCNode* node, TraverseFunctor const& functor)
{
    walk(node, functor, false);
}

namespace {

// Reads the touch points that a scroll view keeps for its subclasses.
class ScrollViewCheckPressedWrapper : public engine::gui::ScrollView {
public:
    // False while the view is pressed; otherwise whether the last touch
    // began and ended less than 32 points apart (in the view's space).
    static bool isClickValidate(engine::gui::ScrollView* view)
    {
        if (view->isPressed()) return false;
        const engine::CCPoint& began = view->*(&ScrollViewCheckPressedWrapper::m_touchBeganPoint);
        const engine::CCPoint& ended = view->*(&ScrollViewCheckPressedWrapper::m_touchEndedPoint);
        return ccpDistance(began, ended) < 32.0f;
    }
};

} // namespace

bool CheckScrollViewIsPressed(engine::gui::ScrollView* view)
{
    if (!view) return false;
    return !ScrollViewCheckPressedWrapper::isClickValidate(view);
}

bool NodeInViewPort(engine::CCNode* node)
{
    engine::CCDirector* director = engine::CCDirector::sharedDirector();
    if (!node || !director) return false;
    const engine::CCSize size = node->getContentSize();
    // The box in node space runs from (0,0) to the content size (the node's
    // transform places it by the anchor point); two
    // opposite corners in world space, normalised, bound it.
    const engine::CCPoint a = node->convertToWorldSpace(engine::CCPoint(0, 0));
    const engine::CCPoint b = node->convertToWorldSpace(engine::CCPoint(size.width, size.height));
    const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const float bottom = std::min(a.y, b.y), top = std::max(a.y, b.y);
    const engine::CCSize visible = director->getVisibleSize();
    return right >= 0 && left <= visible.width && top >= 0 && bottom <= visible.height;
}

namespace {

struct RestoreTexturesFunctor : TraverseFunctor {
    void operator()(engine::CCCopying* node) override
    {
        if (auto* cache = dynamic_cast<engine::CCCacheProtocol*>(node)) cache->restore();
    }
};

} // namespace

void TraverseRestoreTextures(engine::CCNode* node)
{
    RestoreTexturesFunctor restore;
    TraverseAll(node, restore);
}

namespace {

// Sets a check box's state and reports it, as a tap would.
struct CheckBoxEventRiser {
    static void setSelectedState(engine::gui::CheckBox* box, bool selected)
    {
        if (box->getSelectedState() == selected) return;
        box->setSelectedState(selected);
        if (selected) box->selectedEvent();
        else box->unSelectedEvent();
    }
};

} // namespace

void SetCheckBoxStateAndRiseEvent(engine::gui::CheckBox* box, bool selected)
{
    if (box) CheckBoxEventRiser::setSelectedState(box, selected);
}

void ShowTenThousands(engine::gui::Widget* label, const char* markName, unsigned int value)
{
    if (!label) return;
    char text[16];
    std::snprintf(text, sizeof text, "%u", value >= 10000 ? value / 10000 : value);
    if (auto* l = dynamic_cast<engine::gui::Label*>(label)) l->setText(text);
    else if (auto* b = dynamic_cast<engine::gui::LabelBMFont*>(label)) b->setText(text);
    if (engine::gui::Widget* mark = label->getChildByName(markName)) {
        mark->setVisible(value >= 10000);
        if (value >= 10000) mark->setPositionX(label->getContentSize().width + 10);
    }
}
