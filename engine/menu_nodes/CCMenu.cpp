/*
 * A touch layer that owns menu items as children, highlights the item under a touch and activates
 * it on release. It also lays the items out in a line, in rows or in columns. Touch handling is a
 * small state machine: ccTouchBegan claims a touch only when it lands on a visible, enabled item,
 * and moves to tracking. Moves switch the highlighted item through itemForTouch; ending or
 * cancelling returns to waiting, and only ending activates. m_pSelectedItem is shared by these
 * handlers and is cleared by removeChild and onExit.
 */
#include "engine/menu_nodes/CCMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "engine/CCDirector.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCInteger.h"
#include "engine/menu_nodes/CCMenuItem.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

namespace engine {

CCMenu::CCMenu()
    : m_bEnabled(false)
    , m_eState(kCCMenuStateWaiting)
    , m_pSelectedItem(nullptr)
{
}

CCMenu::~CCMenu() {}

// A menu with no items.
CCMenu* CCMenu::create()
{
    return createWithArray(nullptr);
}

CCMenu* CCMenu::create(CCMenuItem* item, ...)
{
    va_list args;
    va_start(args, item);
    // createWithItems reads the rest of the list until a null, so the list must end with one.
    CCMenu* menu = createWithItems(item, args);
    va_end(args);
    return menu;
}

CCMenu* CCMenu::createWithArray(CCArray* pArrayOfItems)
{
    CCMenu* menu = new CCMenu();
    if (menu->initWithArray(pArrayOfItems)) {
        menu->autorelease();
        return menu;
    }
    // A menu whose init failed is never autoreleased, so it is deleted here.
    delete menu;
    return nullptr;
}

CCMenu* CCMenu::createWithItems(CCMenuItem* item, va_list args)
{
    CCArray* items = nullptr;
    // A null first item means no array: the menu is made empty and the rest of the list is not
    // read.
    if (item) {
        items = CCArray::create();
        items->addObject(item);
        while (CCMenuItem* next = va_arg(args, CCMenuItem*)) {
            items->addObject(next);
        }
    }
    return createWithArray(items);
}

CCMenu* CCMenu::createWithItem(CCMenuItem* item)
{
    // The null ends the variadic list after the single item.
    return create(item, nullptr);
}

bool CCMenu::init()
{
    return initWithArray(nullptr);
}

bool CCMenu::initWithArray(CCArray* pArrayOfItems)
{
    // Checked before the layer is initialised, so a bad array makes no menu at all.
    if (pArrayOfItems && !pArrayOfItems->holdsOnly<CCMenuItem>()) {
        CCLog("CCMenu: every element of the array must be a menu item; no menu made");
        return false;
    }
    if (!CCLayerRGBA::init()) {
        return false;
    }
    setTouchPriority(kCCMenuHandlerPriority);
    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);
    m_bEnabled = true;

    const CCSize s = CCDirector::sharedDirector()->getWinSize();
    // With the anchor ignored, the position puts the menu's origin at the window centre, and the
    // layout methods below place items around (0, 0).
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    setContentSize(s);
    setPosition(CCPoint(s.width / 2, s.height / 2));

    int z = 0;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(pArrayOfItems, object)
    {
        addChild(static_cast<CCNode*>(object), z);
        // Items take z orders 0, 1, 2 and so on, in array order.
        z++;
    }
    m_pSelectedItem = nullptr;
    m_eState = kCCMenuStateWaiting;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void CCMenu::removeChild(CCNode* child, bool cleanup)
{
    // Cleared first, so a tracked touch cannot reach an item that is no longer in the menu.
    if (child && child == m_pSelectedItem) {
        m_pSelectedItem = nullptr;
    }
    CCNode::removeChild(child, cleanup);
}

void CCMenu::onExit()
{
    // A touch still being tracked when the menu leaves is abandoned. The item loses its highlight
    // without being activated, and the next touch can begin.
    if (m_eState == kCCMenuStateTrackingTouch) {
        if (m_pSelectedItem) {
            m_pSelectedItem->unselected();
            m_pSelectedItem = nullptr;
        }
        m_eState = kCCMenuStateWaiting;
    }
    CCLayerRGBA::onExit();
}

// ---- Touches ---------------------------------------------------------------------

void CCMenu::setHandlerPriority(int newPriority)
{
    // Changes the priority of this menu's existing registration; the priority set in init is the
    // one used when registering.
    CCDirector::sharedDirector()->getTouchDispatcher()->setPriority(newPriority, this);
}

void CCMenu::registerWithTouchDispatcher()
{
    // The final true swallows each touch this menu claims, so it is not passed to lower-priority
    // handlers.
    CCDirector::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), true);
}

bool CCMenu::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    CC_UNUSED_PARAM(event);
    // Only one touch is tracked at a time; a second touch that begins while one is being tracked
    // is refused.
    if (m_eState != kCCMenuStateWaiting || !m_bVisible || !m_bEnabled) {
        return false;
    }
    // A hidden ancestor hides the menu too, so the whole parent chain is checked.
    for (CCNode* c = m_pParent; c != nullptr; c = c->getParent()) {
        if (!c->isVisible()) {
            return false;
        }
    }
    m_pSelectedItem = itemForTouch(touch);
    if (m_pSelectedItem) {
        m_eState = kCCMenuStateTrackingTouch;
        m_pSelectedItem->selected();
        // Claiming the touch is what makes the dispatcher send its moves and its end here.
        return true;
    }
    return false;
}

void CCMenu::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
    // An item's handler may take the menu away: it lasts to the end.
    retain();
    if (m_pSelectedItem) {
        m_pSelectedItem->unselected();
        // Unselected before activate, so the item's handler runs with the highlight already off.
        m_pSelectedItem->activate();
    }
    m_eState = kCCMenuStateWaiting;
    release();
}

void CCMenu::ccTouchCancelled(CCTouch* touch, CCEvent* event)
{
    CC_UNUSED_PARAM(touch);
    CC_UNUSED_PARAM(event);
    // Only the highlight is cleared; nothing is activated. The next ccTouchBegan overwrites
    // m_pSelectedItem.
    if (m_pSelectedItem) {
        m_pSelectedItem->unselected();
    }
    m_eState = kCCMenuStateWaiting;
}

void CCMenu::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    CC_UNUSED_PARAM(event);
    CCMenuItem* currentItem = itemForTouch(touch);
    // Sliding off every item leaves m_pSelectedItem null, so a release there activates nothing;
    // sliding back onto an item selects it again.
    if (currentItem != m_pSelectedItem) {
        if (m_pSelectedItem) {
            m_pSelectedItem->unselected();
        }
        m_pSelectedItem = currentItem;
        if (m_pSelectedItem) {
            m_pSelectedItem->selected();
        }
    }
}

CCMenuItem* CCMenu::itemForTouch(CCTouch* touch)
{
    const CCPoint touchLocation = touch->getLocation();
    if (m_pChildren == nullptr) {
        return nullptr;
    }
    CCObject* object = nullptr;
    // Children are checked in array order and the first hit wins; children that are not menu
    // items, are hidden or are disabled are skipped.
    CCARRAY_FOREACH(m_pChildren, object)
    {
        CCMenuItem* child = dynamic_cast<CCMenuItem*>(object);
        if (child && child->isVisible() && child->isEnabled()) {
            // The item's own box, edges included.
            const CCPoint local = child->convertToNodeSpace(touchLocation);
            const CCSize& size = child->getContentSize();
            if (local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height) {
                return child;
            }
        }
    }
    return nullptr;
}

// ---- Layout ----------------------------------------------------------------------

void CCMenu::alignItemsVertically()
{
    alignItemsVerticallyWithPadding(kDefaultPadding);
}

void CCMenu::alignItemsVerticallyWithPadding(float padding)
{
    // Starts at -padding so that n items get n - 1 gaps. Example: heights 40 and 20 at scale 1
    // with padding 5 give height = 65 and y = 32.5. The items are centred at 12.5 and -22.5,
    // spanning 32.5 down to -32.5.
    float height = -padding;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pChildren, object)
    {
        CCNode* child = static_cast<CCNode*>(object);
        height += child->getContentSize().height * child->getScaleY() + padding;
    }
    float y = height / 2.0f;
    CCARRAY_FOREACH(m_pChildren, object)
    {
        CCNode* child = static_cast<CCNode*>(object);
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(CCPoint(0, y - h / 2.0f));
        y -= h + padding;
    }
}

void CCMenu::alignItemsHorizontally()
{
    alignItemsHorizontallyWithPadding(kDefaultPadding);
}

void CCMenu::alignItemsHorizontallyWithPadding(float padding)
{
    // The same scheme across: widths 30 and 10 with padding 5 give width 45, x from -22.5, and
    // centres at -7.5 and 17.5.
    float width = -padding;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pChildren, object)
    {
        CCNode* child = static_cast<CCNode*>(object);
        width += child->getContentSize().width * child->getScaleX() + padding;
    }
    float x = -width / 2.0f;
    CCARRAY_FOREACH(m_pChildren, object)
    {
        CCNode* child = static_cast<CCNode*>(object);
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(CCPoint(x + w / 2.0f, 0));
        x += w + padding;
    }
}

bool CCMenu::readCounts(CCArray* counts, const char* operation, std::vector<unsigned int>* out)
{
    const unsigned int children = m_pChildren ? m_pChildren->count() : 0;
    // Summed in 64 bits, so many large counts cannot wrap around to match the child count.
    unsigned long long total = 0;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(counts, object)
    {
        CCInteger* count = dynamic_cast<CCInteger*>(object);
        // A count of 0 would make a row or column that never fills.
        if (count == nullptr || count->getValue() < 1) {
            CCLog("CCMenu::%s: every count must be a whole number of 1 or more; nothing moved", operation);
            // out may already hold some counts; callers discard it when false is returned.
            return false;
        }
        out->push_back(static_cast<unsigned int>(count->getValue()));
        total += static_cast<unsigned int>(count->getValue());
    }
    // An empty list of counts passes only for a menu with no children.
    if (total != children) {
        CCLog("CCMenu::%s: the counts add up to %llu items, the menu has %u; nothing moved", operation, total,
              children);
        return false;
    }
    return true;
}

void CCMenu::alignItemsInColumns(unsigned int columns, ...)
{
    va_list args;
    va_start(args, columns);
    CCArray* rows = CCArray::create();
    if (columns) {
        rows->addObject(CCInteger::create(static_cast<int>(columns)));
        // Zero ends the list. A first count of 0 gives an empty list, which readCounts accepts
        // only for an empty menu.
        while (unsigned int i = va_arg(args, unsigned int)) {
            rows->addObject(CCInteger::create(static_cast<int>(i)));
        }
    }
    va_end(args);
    alignItemsInColumnsWithArray(rows);
}

void CCMenu::alignItemsInColumnsWithArray(CCArray* rowsArray)
{
    std::vector<unsigned int> rows;
    if (!readCounts(rowsArray, "alignItemsInColumnsWithArray", &rows)) {
        return;
    }
    // First pass: the total height, starting at -5 so that n rows get n - 1 gaps of 5. A row's
    // height is its tallest item truncated to a whole number, and NaN heights are skipped.
    int height = -5;
    unsigned int row = 0;
    unsigned int rowHeight = 0;
    unsigned int columnsOccupied = 0;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pChildren, object)
    {
        CCNode* child = static_cast<CCNode*>(object);
        const float h = child->getContentSize().height;
        if (!std::isnan(h)) {
            rowHeight = std::max(rowHeight, static_cast<unsigned int>(h));
        }
        ++columnsOccupied;
        // readCounts made the counts add up to the child count, so the last child closes the last
        // row, rows is not read past its end, and columnsOccupied is 0 again for the second pass.
        if (columnsOccupied >= rows[row]) {
            height += static_cast<int>(rowHeight) + 5;
            columnsOccupied = 0;
            rowHeight = 0;
            ++row;
        }
    }

    const CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    row = 0;
    rowHeight = 0;
    unsigned int rowColumns = 0;
    float w = 0.0f;
    float x = 0.0f;
    // Example: counts {2, 1} with heights 30, 40 and 20 give height = -5 + 45 + 25 = 65, so y
    // starts at 32 after integer halving.
    float y = static_cast<float>(height / 2);
    CCARRAY_FOREACH(m_pChildren, object)
    {
        CCNode* child = static_cast<CCNode*>(object);
        if (rowColumns == 0) {
            rowColumns = rows[row];
            // A row's items share the window width evenly. Example: in a 480-wide window a row of
            // 2 gets w = 160, with items at 160 and 320, which become -80 and 80 once half the
            // width is subtracted.
            w = winSize.width / (1 + rowColumns);
            x = w;
        }
        const float h = child->getContentSize().height;
        if (!std::isnan(h)) {
            rowHeight = std::max(rowHeight, static_cast<unsigned int>(h));
        }
        // The row's top is y, and each item goes half of its own height below it.
        child->setPosition(CCPoint(x - winSize.width / 2, y - h / 2));
        x += w;
        ++columnsOccupied;
        if (columnsOccupied >= rowColumns) {
            // The next row starts below this row's tallest item plus the 5-unit gap.
            y -= rowHeight + 5;
            columnsOccupied = 0;
            rowColumns = 0;
            rowHeight = 0;
            ++row;
        }
    }
}

void CCMenu::alignItemsInRows(unsigned int rows, ...)
{
    va_list args;
    va_start(args, rows);
    CCArray* columns = CCArray::create();
    if (rows) {
        columns->addObject(CCInteger::create(static_cast<int>(rows)));
        // Zero ends the list, as in alignItemsInColumns.
        while (unsigned int i = va_arg(args, unsigned int)) {
            columns->addObject(CCInteger::create(static_cast<int>(i)));
        }
    }
    va_end(args);
    alignItemsInRowsWithArray(columns);
}

void CCMenu::alignItemsInRowsWithArray(CCArray* columnArray)
{
    std::vector<unsigned int> columns;
    if (!readCounts(columnArray, "alignItemsInRowsWithArray", &columns)) {
        return;
    }
    std::vector<unsigned int> columnWidths;
    std::vector<int> columnHeights;
    // First pass, for each column: the width of its widest item (truncated, NaN skipped), and a
    // height equal to the sum of the item heights plus 5 each, less 5. The total width starts at
    // -10 so that n columns get n - 1 gaps of 10.
    int width = -10;
    int columnHeight = -5;
    unsigned int column = 0;
    unsigned int columnWidth = 0;
    unsigned int rowsOccupied = 0;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pChildren, object)
    {
        CCNode* child = static_cast<CCNode*>(object);
        const float cw = child->getContentSize().width;
        if (!std::isnan(cw)) {
            columnWidth = std::max(columnWidth, static_cast<unsigned int>(cw));
        }
        // Each item's height plus 5 is truncated to an int before it is added.
        columnHeight += static_cast<int>(child->getContentSize().height + 5);
        ++rowsOccupied;
        if (rowsOccupied >= columns[column]) {
            columnWidths.push_back(columnWidth);
            columnHeights.push_back(columnHeight);
            width += static_cast<int>(columnWidth) + 10;
            rowsOccupied = 0;
            columnWidth = 0;
            columnHeight = -5;
            ++column;
        }
    }

    const CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    column = 0;
    columnWidth = 0;
    unsigned int columnRows = 0;
    // Example: a single column of items 50 wide gives width 50, so x starts at -25.
    float x = static_cast<float>(-width / 2);
    float y = 0.0f;
    CCARRAY_FOREACH(m_pChildren, object)
    {
        CCNode* child = static_cast<CCNode*>(object);
        if (columnRows == 0) {
            columnRows = columns[column];
            // Each column starts from its own height computed in the first pass.
            y = static_cast<float>(columnHeights[column]);
        }
        const float cw = child->getContentSize().width;
        if (!std::isnan(cw)) {
            columnWidth = std::max(columnWidth, static_cast<unsigned int>(cw));
        }
        // Placed by half of the column's recorded width (integer halving) and shifted down by half
        // the window height.
        child->setPosition(CCPoint(x + static_cast<float>(columnWidths[column] / 2), y - winSize.height / 2));
        y -= child->getContentSize().height + 10;
        ++rowsOccupied;
        if (rowsOccupied >= columnRows) {
            // Moves right by the widest item of the column just placed plus 5.
            x += columnWidth + 5;
            rowsOccupied = 0;
            columnRows = 0;
            columnWidth = 0;
            ++column;
        }
    }
}

} // namespace engine
