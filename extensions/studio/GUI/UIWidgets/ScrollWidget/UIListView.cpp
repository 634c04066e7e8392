/*
 * A scroll view that keeps its children as an ordered item list and lays them out linearly,
 * vertically or horizontally. Items are clones of a retained model or widgets the caller gives.
 * Each one goes through insertItem, which sets its linear parameter and asks for a refresh. The
 * refresh runs inside sortAllChildren: it renumbers z-orders, resets every item's parameter and
 * sizes the inner container to hold the items and the gaps between them. Intercepted touches pick
 * the item under them and notify one listener.
 */
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"

#include "engine/platform/CCCommon.h"

namespace engine {
namespace gui {

// Selection starts at index zero, and the view starts dirty so the first sort runs a refresh.
ListView::ListView()
    : m_pModel(nullptr)
    , m_eGravity(LISTVIEW_GRAVITY_CENTER_HORIZONTAL)
    , m_fItemsMargin(0.0f)
    , m_pListViewEventListener(nullptr)
    , m_pfnListViewEventSelector(nullptr)
    , m_nCurSelectedIndex(0)
    , m_bRefreshViewDirty(true)
    , m_pItems(nullptr)
{
}

ListView::~ListView()
{
    m_pListViewEventListener = nullptr;
    m_pfnListViewEventSelector = nullptr;
    if (m_pItems) {
        m_pItems->removeAllObjects();
        m_pItems->release();
    }
    if (m_pModel) {
        m_pModel->release();
    }
}

ListView* ListView::create()
{
    ListView* widget = new ListView();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool ListView::init()
{
    if (!ScrollView::init()) {
        return false;
    }
    m_pItems = CCArray::create();
    m_pItems->retain();
    // The list starts with a vertical linear layout; setDirection keeps the layout type in step
    // with the scroll direction.
    setLayoutType(LAYOUT_LINEAR_VERTICAL);
    return true;
}

std::string ListView::getDescription() const
{
    return "ListView";
}

// ---- Items -------------------------------------------------------------------

void ListView::setItemModel(Widget* model)
{
    // A null model, or the current one, changes nothing. The new model is retained before the old
    // one is released.
    if (!model || model == m_pModel) {
        return;
    }
    model->retain();
    if (m_pModel) {
        m_pModel->release();
    }
    m_pModel = model;
}

void ListView::insertItem(Widget* item, unsigned int index)
{
    // The item joins the list before remedyLayoutParameter runs, so getIndex already sees its
    // position, and that position decides whether it gets the leading gap.
    m_pItems->insertObject(item, index);
    remedyLayoutParameter(item);
    addChild(item);
    requestRefreshView();
}

void ListView::pushBackDefaultItem()
{
    if (!m_pModel) {
        return;
    }
    if (Widget* item = m_pModel->clone()) {
        insertItem(item, m_pItems->count());
    }
}

void ListView::insertDefaultItem(int index)
{
    if (!m_pModel) {
        return;
    }
    // The index may equal the item count, which appends. With 3 items, 0 to 3 are accepted, and 4
    // is logged and ignored.
    if (index < 0 || static_cast<unsigned int>(index) > m_pItems->count()) {
        CCLog("ListView::insertDefaultItem: index %d is outside the list of %u items; nothing inserted", index,
              m_pItems->count());
        return;
    }
    if (Widget* item = m_pModel->clone()) {
        insertItem(item, static_cast<unsigned int>(index));
    }
}

void ListView::pushBackCustomItem(Widget* item)
{
    if (!canAdopt(item, "ListView::pushBackCustomItem")) {
        return;
    }
    insertItem(item, m_pItems->count());
}

void ListView::insertCustomItem(Widget* item, int index)
{
    if (!item) {
        return;
    }
    if (index < 0 || static_cast<unsigned int>(index) > m_pItems->count()) {
        CCLog("ListView::insertCustomItem: index %d is outside the list of %u items; nothing inserted", index,
              m_pItems->count());
        return;
    }
    if (!canAdopt(item, "ListView::insertCustomItem")) {
        return;
    }
    insertItem(item, static_cast<unsigned int>(index));
}

void ListView::removeItem(int index)
{
    Widget* item = getItem(static_cast<unsigned int>(index));
    if (!item) {
        return;
    }
    removeChild(item, true);
    requestRefreshView();
}

void ListView::removeLastItem()
{
    // On an empty list this passes -1. The cast in removeItem and the sign check in getItem turn
    // that into a no-op.
    removeItem(static_cast<int>(m_pItems->count()) - 1);
}

void ListView::removeAllItems()
{
    removeAllChildren();
}

Widget* ListView::getItem(unsigned int index)
{
    // Rejects indexes past the end, as well as indexes that were negative ints before the cast to
    // unsigned.
    if (static_cast<int>(index) < 0 || index >= m_pItems->count()) {
        return nullptr;
    }
    return static_cast<Widget*>(m_pItems->objectAtIndex(index));
}

int ListView::getIndex(Widget* item) const
{
    if (!item) {
        return -1;
    }
    const unsigned int index = m_pItems->indexOfObject(item);
    return index == CC_INVALID_INDEX ? -1 : static_cast<int>(index);
}

void ListView::removeChild(CCNode* child, bool cleanup)
{
    if (!child) {
        return;
    }
    // The child is retained across both removals so it survives until the base class has detached
    // it. A child that is not an item is only detached.
    child->retain();
    if (m_pItems) {
        m_pItems->removeObject(child);
    }
    ScrollView::removeChild(child, cleanup);
    child->release();
}

void ListView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

// The base removal runs first, then the item list is cleared, so no item stays listed once it is
// gone from the children.
void ListView::removeAllChildrenWithCleanup(bool cleanup)
{
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    if (m_pItems) {
        m_pItems->removeAllObjects();
    }
}

// ---- Arrangement ---------------------------------------------------------------

void ListView::setGravity(ListViewGravity gravity)
{
    // An unchanged gravity skips the refresh. A new one reaches each item's parameter at the next
    // refresh.
    if (m_eGravity == gravity) {
        return;
    }
    m_eGravity = gravity;
    requestRefreshView();
}

void ListView::setItemsMargin(float margin)
{
    // A new margin changes each item's leading gap and the inner container's length at the next
    // refresh.
    if (m_fItemsMargin == margin) {
        return;
    }
    m_fItemsMargin = margin;
    requestRefreshView();
}

void ListView::setDirection(SCROLLVIEW_DIR dir)
{
    // Only the two linear directions are accepted. Any other value returns before the scroll
    // direction changes.
    switch (dir) {
    case SCROLLVIEW_DIR_VERTICAL:
        setLayoutType(LAYOUT_LINEAR_VERTICAL);
        break;
    case SCROLLVIEW_DIR_HORIZONTAL:
        setLayoutType(LAYOUT_LINEAR_HORIZONTAL);
        break;
    default:
        return;
    }
    ScrollView::setDirection(dir);
    requestRefreshView();
}

// Sets the item's gravity from the list gravity and its margin from its position. Only cross-axis
// gravities apply, so in a vertical list a top or bottom gravity leaves the parameter's gravity as
// it was. The first item gets a zero margin. Every other item gets the items margin on its leading
// side: the top when vertical, the left when horizontal.
void ListView::remedyLayoutParameter(Widget* item)
{
    if (!item) {
        return;
    }
    LinearLayoutParameter* parameter =
        dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
    const bool existing = parameter != nullptr;
    // The position comes from the item list, so the item must already be in it. An item missing
    // from the list reads -1 and gets the gap.
    const bool first = getIndex(item) == 0;
    switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL: {
        if (!existing) {
            parameter = LinearLayoutParameter::create();
        }
        switch (m_eGravity) {
        case LISTVIEW_GRAVITY_LEFT:
            parameter->setGravity(LINEAR_GRAVITY_LEFT);
            break;
        case LISTVIEW_GRAVITY_RIGHT:
            parameter->setGravity(LINEAR_GRAVITY_RIGHT);
            break;
        case LISTVIEW_GRAVITY_CENTER_HORIZONTAL:
            parameter->setGravity(LINEAR_GRAVITY_CENTER_HORIZONTAL);
            break;
        default:
            break;
        }
        parameter->setMargin(first ? Margin() : Margin(0.0f, m_fItemsMargin, 0.0f, 0.0f));
        break;
    }
    case SCROLLVIEW_DIR_HORIZONTAL: {
        if (!existing) {
            parameter = LinearLayoutParameter::create();
        }
        switch (m_eGravity) {
        case LISTVIEW_GRAVITY_TOP:
            parameter->setGravity(LINEAR_GRAVITY_TOP);
            break;
        case LISTVIEW_GRAVITY_BOTTOM:
            parameter->setGravity(LINEAR_GRAVITY_BOTTOM);
            break;
        case LISTVIEW_GRAVITY_CENTER_VERTICAL:
            parameter->setGravity(LINEAR_GRAVITY_CENTER_VERTICAL);
            break;
        default:
            break;
        }
        parameter->setMargin(first ? Margin() : Margin(m_fItemsMargin, 0.0f, 0.0f, 0.0f));
        break;
    }
    // Any other direction sets nothing, and an item without a parameter stays without one.
    default:
        return;
    }
    // An existing parameter was changed in place; only a new one needs attaching.
    if (!existing) {
        item->setLayoutParameter(parameter);
    }
}

void ListView::refreshView()
{
    const unsigned int length = m_pItems->count();
    float totalHeight = 0.0f;
    float totalWidth = 0.0f;
    for (unsigned int i = 0; i < length; ++i) {
        Widget* item = static_cast<Widget*>(m_pItems->objectAtIndex(i));
        // Z-order follows list position, so the children sort into list order.
        item->setZOrder(static_cast<int>(i));
        remedyLayoutParameter(item);
        totalHeight += item->getSize().height;
        totalWidth += item->getSize().width;
    }
    // Gaps sit only between items, and the zero guards length - 1 from wrapping on an empty list.
    // With 3 items of height 40 and a margin of 10, the vertical inner height is 2 × 10 + 120 =
    // 140.
    const float gaps = length > 0 ? m_fItemsMargin * static_cast<float>(length - 1) : 0.0f;
    switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
        // Only the scrolling axis takes the summed length; the other axis keeps the view's own
        // size.
        setInnerContainerSize(CCSize(m_size.width, gaps + totalHeight));
        break;
    case SCROLLVIEW_DIR_HORIZONTAL:
        setInnerContainerSize(CCSize(gaps + totalWidth, m_size.height));
        break;
    default:
        break;
    }
}

void ListView::sortAllChildren()
{
    ScrollView::sortAllChildren();
    // The flag is cleared after the refresh, so one refresh covers every change made since the
    // last sort.
    if (m_bRefreshViewDirty) {
        refreshView();
        m_bRefreshViewDirty = false;
    }
}

// A new size changes the inner container's cross axis, so a refresh is requested.
void ListView::onSizeChanged()
{
    ScrollView::onSizeChanged();
    requestRefreshView();
}

// ---- Selection -------------------------------------------------------------------

void ListView::addEventListenerListView(CCObject* target, SEL_ListViewEvent selector)
{
    // One listener at a time: a new call replaces both the target and the selector.
    m_pListViewEventListener = target;
    m_pfnListViewEventSelector = selector;
}

void ListView::selectedItemEvent()
{
    if (m_pListViewEventListener && m_pfnListViewEventSelector) {
        (m_pListViewEventListener->*m_pfnListViewEventSelector)(this, LISTVIEW_ONSELECTEDITEM);
    }
}

void ListView::interceptTouchEvent(int handleState, Widget* sender, const CCPoint& touchPoint)
{
    ScrollView::interceptTouchEvent(handleState, sender, touchPoint);
    // State 1 goes to the scroll view only. Every other state updates the selection and fires the
    // event.
    if (handleState == 1) {
        return;
    }
    // The item is the sender's ancestor (or the sender) that sits directly
    // in the inner container.
    Widget* parent = sender;
    // Climbs the widget parents until one sits directly in the inner container. A widget outside
    // the list leaves the selected index unchanged, but the event still fires.
    while (parent) {
        if (parent->getParent() == m_pInnerContainer) {
            const int index = getIndex(parent);
            if (index >= 0) {
                m_nCurSelectedIndex = index;
            }
            break;
        }
        parent = parent->getWidgetParent();
    }
    selectedItemEvent();
}

// ---- Cloning ---------------------------------------------------------------------

Widget* ListView::createCloneInstance()
{
    return ListView::create();
}

void ListView::copyClonedWidgetChildren(Widget* model)
{
    ListView* listView = dynamic_cast<ListView*>(model);
    if (!listView) {
        return;
    }
    CCArray* items = listView->getItems();
    CCObject* obj = nullptr;
    // Each item is cloned and appended in order, so the copy keeps the model's item order.
    CCARRAY_FOREACH(items, obj)
    {
        if (Widget* copy = static_cast<Widget*>(obj)->clone()) {
            pushBackCustomItem(copy);
        }
    }
}

void ListView::copySpecialProperties(Widget* widget)
{
    ListView* listView = dynamic_cast<ListView*>(widget);
    if (!listView) {
        return;
    }
    ScrollView::copySpecialProperties(widget);
    // The copy shares the same model widget rather than a clone of it.
    setItemModel(listView->m_pModel);
    setItemsMargin(listView->m_fItemsMargin);
    setGravity(listView->m_eGravity);
}

void ListView::dropEventListener(CCObject* target)
{
    // Clears the list-view listener only when it is the given target, then lets the scroll view
    // drop its own.
    if (target && m_pListViewEventListener == target) {
        m_pListViewEventListener = nullptr;
        m_pfnListViewEventSelector = nullptr;
    }
    ScrollView::dropEventListener(target);
}

} // namespace gui
} // namespace engine
