/*
 * Searches of a widget tree. Three of them share one recursive pre-order helper and differ only in
 * the match test they pass. The fourth looks only at the root's direct children and compares the
 * relative name held in each child's relative layout parameter.
 */
#include "extensions/studio/GUI/System/UIHelper.h"

#include <cstring>

namespace engine {
namespace gui {

namespace {

// The recursion goes as deep as the tree does, and a node with no children array ends its branch.
// Every node below the root is cast to Widget unchecked, so the whole subtree must hold widgets.
template <class Match>
Widget* seekPreOrder(Widget* root, const Match& match)
{
    if (!root) {
        return nullptr;
    }
    if (match(root)) {
        return root;
    }
    CCArray* children = root->getChildren();
    if (!children) {
        return nullptr;
    }
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(children, obj)
    {
        if (Widget* found = seekPreOrder(static_cast<Widget*>(obj), match)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

Widget* UIHelper::seekWidgetByTag(Widget* root, int tag)
{
    return seekPreOrder(root, [tag](Widget* w) { return w->getTag() == tag; });
}

Widget* UIHelper::seekWidgetByName(Widget* root, const char* name)
{
    // A null name gives null before any strcmp runs.
    if (!name) {
        return nullptr;
    }
    return seekPreOrder(root, [name](Widget* w) { return std::strcmp(w->getName(), name) == 0; });
}

Widget* UIHelper::seekActionWidgetByActionTag(Widget* root, int tag)
{
    return seekPreOrder(root, [tag](Widget* w) { return w->getActionTag() == tag; });
}

Widget* UIHelper::seekWidgetByRelativeName(Widget* root, const char* name)
{
    if (!root || !name) {
        return nullptr;
    }
    CCArray* children = root->getChildren();
    if (!children) {
        return nullptr;
    }
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(children, obj)
    {
        Widget* child = static_cast<Widget*>(obj);
        // Children that have no relative parameter are skipped.
        RelativeLayoutParameter* parameter =
            dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE));
        if (parameter && std::strcmp(parameter->getRelativeName(), name) == 0) {
            return child;
        }
    }
    return nullptr;
}

} // namespace gui
} // namespace engine
