#pragma once

// A scroll view whose items stand in one column (vertical) or one row
// (horizontal) with a fixed gap between them, aligned across the list by a
// gravity. New items are clones of a model widget or widgets of the
// caller's. A touch on an item makes it the selected one and tells the
// listener, at the press and again at the release.
//
// Changes to the items, the gravity, the gap, the direction or the size
// are applied together before the next drawing: every item gets its layout
// parameter again and the content is sized to hold them all.
//
// Main thread only.

#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"

namespace engine {
namespace gui {

typedef enum {
    LISTVIEW_GRAVITY_LEFT = 0,
    LISTVIEW_GRAVITY_RIGHT = 1,
    LISTVIEW_GRAVITY_CENTER_HORIZONTAL = 2,
    LISTVIEW_GRAVITY_TOP = 3,
    LISTVIEW_GRAVITY_BOTTOM = 4,
    LISTVIEW_GRAVITY_CENTER_VERTICAL = 5,
} ListViewGravity;

typedef enum {
    LISTVIEW_ONSELECTEDITEM = 0,
} ListViewEventType;

// A list listener: a member function of the target taking the sender and
// the event. The target is not retained.
typedef void (CCObject::*SEL_ListViewEvent)(CCObject*, ListViewEventType);
#define listvieweventselector(_SELECTOR) static_cast<engine::gui::SEL_ListViewEvent>(&_SELECTOR)

class ListView : public ScrollView {
public:
    ListView();
    ~ListView() override;

    // Autoreleased; vertical, items centred across the list, no gap.
    static ListView* create();
    bool init() override;

    // ---- Items ----------------------------------------------------------------
    // The widget cloned by the default-item operations; null is ignored.
    void setItemModel(Widget* model);
    Widget* getItemModel() { return m_pModel; }
    // Nothing without a model.
    void pushBackDefaultItem();
    void insertDefaultItem(int index);
    // A null item, or one that already has a parent, is ignored.
    void pushBackCustomItem(Widget* item);
    // index runs from 0 to the item count (the end); any other index is
    // refused with a log line and nothing changes.
    void insertCustomItem(Widget* item, int index);
    // Nothing for an index outside the list.
    void removeItem(int index);
    void removeLastItem();
    // Leaves the content size as it is until the next refresh.
    void removeAllItems();
    // Null outside the list.
    Widget* getItem(unsigned int index);
    CCArray* getItems() { return m_pItems; }
    // -1 for null or a widget that is not an item.
    int getIndex(Widget* item) const;

    // ---- Arrangement ----------------------------------------------------------
    void setGravity(ListViewGravity gravity);
    ListViewGravity getGravity() const { return m_eGravity; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return m_fItemsMargin; }
    // Vertical or horizontal; any other direction is ignored.
    void setDirection(SCROLLVIEW_DIR dir) override;
    // Applies the changes before the next drawing.
    void requestRefreshView() { m_bRefreshViewDirty = true; }
    // Applies them now.
    void refreshView();

    // ---- Selection ------------------------------------------------------------
    int getCurSelectedIndex() const { return m_nCurSelectedIndex; }
    void addEventListenerListView(CCObject* target, SEL_ListViewEvent selector);
    void dropEventListener(CCObject* target) override;
    void interceptTouchEvent(int handleState, Widget* sender, const CCPoint& touchPoint) override;

    // ---- Children -------------------------------------------------------------
    // Removing a child that is an item also drops it from the items.
    using ScrollView::removeChild;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void sortAllChildren() override;
    std::string getDescription() const override;

protected:
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    // Gives the item the gap before it and the list's gravity.
    void remedyLayoutParameter(Widget* item);
    // Adds the item to the items at index (within 0..count) and as a child.
    void insertItem(Widget* item, unsigned int index);
    void selectedItemEvent();

    Widget* m_pModel;
    ListViewGravity m_eGravity;
    float m_fItemsMargin;
    CCObject* m_pListViewEventListener;
    SEL_ListViewEvent m_pfnListViewEventSelector;
    int m_nCurSelectedIndex;
    bool m_bRefreshViewDirty;
    CCArray* m_pItems;
};

} // namespace gui
} // namespace engine
