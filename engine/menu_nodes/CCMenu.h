#pragma once

// A full-screen layer holding menu items that turns single touches into
// presses: a touch that starts on an item selects it, moving the finger
// selects whatever item is under it, and lifting the finger activates the
// item under it (none when the finger left every item). It also lays its
// items out in a column, a row, or a grid given as item counts per row or
// per column; counts that do not match the items are refused.
//
// Main (GL) thread only.

#include <vector>

#include "engine/layers_scenes_transitions_nodes/CCLayer.h"

namespace engine {

class CCMenuItem;

typedef enum {
    kCCMenuStateWaiting,
    kCCMenuStateTrackingTouch
} tCCMenuState;

// The touch priority of menus.
const int kCCMenuHandlerPriority = -128;
// The padding of the one-line layouts.
const float kDefaultPadding = 5;

class CCMenu : public CCLayerRGBA {
public:
    CCMenu();
    ~CCMenu() override;

    static CCMenu* create();
    // The items, ended by null.
    static CCMenu* create(CCMenuItem* item, ...);
    static CCMenu* createWithArray(CCArray* pArrayOfItems);
    static CCMenu* createWithItem(CCMenuItem* item);
    static CCMenu* createWithItems(CCMenuItem* firstItem, va_list args);

    bool init() override;
    bool initWithArray(CCArray* pArrayOfItems);

    // ---- Layout ------------------------------------------------------------
    void alignItemsVertically();
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally();
    void alignItemsHorizontallyWithPadding(float padding);
    // Items per row, top row first: the counts must be 1 or more and add up
    // to the number of children, else nothing moves (logged).
    void alignItemsInColumnsWithArray(CCArray* rows);
    void alignItemsInColumns(unsigned int columns, ...);
    // Items per column, left column first, with the same checks.
    void alignItemsInRowsWithArray(CCArray* columns);
    void alignItemsInRows(unsigned int rows, ...);

    // ---- Touches -----------------------------------------------------------
    void setHandlerPriority(int newPriority);
    void registerWithTouchDispatcher() override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;

    using CCNode::addChild;
    void removeChild(CCNode* child, bool cleanup) override;
    using CCNode::removeChild;
    void onExit() override;

    void setOpacityModifyRGB(bool bValue) override { (void)bValue; }
    bool isOpacityModifyRGB(void) override { return false; }

    virtual bool isEnabled() { return m_bEnabled; }
    virtual void setEnabled(bool value) { m_bEnabled = value; }

    tCCMenuState getState() const { return m_eState; }
    CCMenuItem* getSelectedItem() const { return m_pSelectedItem; }

protected:
    // The enabled, visible item under the touch, first in child order.
    CCMenuItem* itemForTouch(CCTouch* touch);
    // The counts as unsigned values, or false (logged) when they are not
    // counts of 1 or more adding up to the number of children.
    bool readCounts(CCArray* counts, const char* operation, std::vector<unsigned int>* out);

    bool m_bEnabled;
    tCCMenuState m_eState;
    CCMenuItem* m_pSelectedItem;
};

} // namespace engine
