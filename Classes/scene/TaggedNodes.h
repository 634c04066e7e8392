#pragma once

// Badges and effects are plain nodes kept under fixed tags. A widget keeps
// plain nodes apart from its widget children (addNode / getNodeByTag), any
// other node among its children; these helpers take either.
#include "engine/base_nodes/CCNode.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace tagged {

inline engine::CCNode* find(engine::CCNode* parent, int tag)
{
    if (!parent) return nullptr;
    if (engine::gui::Widget* w = dynamic_cast<engine::gui::Widget*>(parent)) {
        if (engine::CCNode* node = w->getNodeByTag(tag)) return node;
    }
    return parent->getChildByTag(tag);
}

inline void remove(engine::CCNode* parent, int tag)
{
    if (!parent) return;
    if (engine::gui::Widget* w = dynamic_cast<engine::gui::Widget*>(parent)) {
        if (w->getNodeByTag(tag)) {
            w->removeNodeByTag(tag);
            return;
        }
    }
    if (parent->getChildByTag(tag)) parent->removeChildByTag(tag, true);
}

inline void add(engine::CCNode* parent, engine::CCNode* child, int zOrder, int tag)
{
    if (!parent || !child) return;
    if (engine::gui::Widget* w = dynamic_cast<engine::gui::Widget*>(parent))
        w->addNode(child, zOrder, tag);
    else
        parent->addChild(child, zOrder, tag);
}

} // namespace tagged
