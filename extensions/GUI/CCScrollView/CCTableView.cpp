/*
 * A table of cells laid out along the scroll view's axis, with the data source giving the count,
 * the sizes and the cells. _updateCellPositions caches each cell's start as running sums; the
 * content size, the cell positions and a binary search from offset to index all read that cache.
 * The table is its own scroll delegate, so every scroll reaches refreshVisibleCells. That method
 * recycles the used cells outside the visible index range into the free queue and builds the
 * missing ones. m_pIndices mirrors the indices of the used cells. Insert and remove renumber the
 * used cells and then call afterRenumbering.
 */
#include "extensions/GUI/CCScrollView/CCTableView.h"

#include <algorithm>

#include "engine/platform/CCCommon.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "extensions/GUI/CCScrollView/CCSorting.h"

namespace engine {
namespace extension {

// The old direction starts at None, so the first _updateContentSize after a direction is set
// resets the offset.
CCTableView::CCTableView()
    : m_pTouchedCell(nullptr)
    , m_eVordering(kCCTableViewFillBottomUp)
    , m_pCellsUsed(nullptr)
    , m_pCellsFreed(nullptr)
    , m_pDataSource(nullptr)
    , m_pTableViewDelegate(nullptr)
    , m_eOldDirection(kCCScrollViewDirectionNone)
{
}

CCTableView::~CCTableView()
{
    // The user object may serve this view (a script delegate or data
    // source): it goes while the view is still whole.
    setUserObject(nullptr);
    if (m_pCellsUsed) {
        m_pCellsUsed->release();
    }
    if (m_pCellsFreed) {
        m_pCellsFreed->release();
    }
    unregisterAllScriptHandler();
}

CCTableView* CCTableView::create(CCTableViewDataSource* dataSource, CCSize size)
{
    return create(dataSource, size, nullptr);
}

CCTableView* CCTableView::create(CCTableViewDataSource* dataSource, CCSize size, CCNode* container)
{
    // The table is not autoreleased yet, so a failed setup deletes it outright.
    CCTableView* table = new CCTableView();
    if (!table->initWithViewSize(size, container)) {
        CCLog("CCTableView::create: the table view could not be set up (is there a director?)");
        delete table;
        return nullptr;
    }
    table->autorelease();
    table->setDataSource(dataSource);
    // The positions come first: _updateContentSize reads the total length from the cache and only
    // trusts it when it has count + 1 entries.
    table->_updateCellPositions();
    table->_updateContentSize();
    return table;
}

bool CCTableView::initWithViewSize(CCSize size, CCNode* container)
{
    if (!CCScrollView::initWithViewSize(size, container)) {
        return false;
    }
    // Arrays from an earlier init are released, so a second init does not leak them.
    if (m_pCellsUsed) {
        m_pCellsUsed->release();
    }
    if (m_pCellsFreed) {
        m_pCellsFreed->release();
    }
    m_pCellsUsed = new CCArrayForObjectSorting();
    m_pCellsFreed = new CCArrayForObjectSorting();
    m_pIndices.clear();
    m_eVordering = kCCTableViewFillBottomUp;
    setDirection(kCCScrollViewDirectionVertical);
    // Makes the table its own scroll view delegate, so each scroll of the container reaches
    // scrollViewDidScroll.
    CCScrollView::setDelegate(this);
    return true;
}

void CCTableView::setVerticalFillOrder(CCTableViewVerticalFillOrder fillOrder)
{
    // With no cells in use there is nothing to lay out again; the next layout simply follows the
    // new order.
    if (m_eVordering != fillOrder) {
        m_eVordering = fillOrder;
        if (m_pCellsUsed->count() > 0) {
            reloadData();
        }
    }
}

unsigned int CCTableView::cellCount()
{
    const unsigned int count = m_pDataSource ? m_pDataSource->numberOfCellsInTableView(this) : 0;
    // Once the count is back in range the memory is cleared, so a later bad count is logged again.
    if (count <= kMaxCellCount) {
        m_refusedCount = 0;
        return count;
    }
    // Each cell has a position and a size kept: a count of billions is a
    // fault of the data source, not a table to lay out.
    if (count != m_refusedCount) {
        CCLog("CCTableView: the data source counts %u cells, more than %u; the table shows none", count,
              kMaxCellCount);
        m_refusedCount = count;
    }
    return 0;
}

CCArray* CCTableView::getCellsUsed()
{
    return m_pCellsUsed;
}

CCArray* CCTableView::getCellsFreed()
{
    return m_pCellsFreed;
}

void CCTableView::reloadData()
{
    // Setting the old direction to None makes _updateContentSize reset the offset: to (0, 0) for
    // horizontal, to the top for vertical.
    m_eOldDirection = kCCScrollViewDirectionNone;
    m_pTouchedCell = nullptr;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pCellsUsed, object)
    {
        CCTableViewCell* cell = static_cast<CCTableViewCell*>(object);
        if (m_pTableViewDelegate) {
            m_pTableViewDelegate->tableCellWillRecycle(this, cell);
        }
        // The free queue takes the cell before the container lets it go. Arrays release what they
        // remove, so they hold what they add.
        m_pCellsFreed->addObject(cell);
        cell->reset();
        if (cell->getParent() == getContainer()) {
            getContainer()->removeChild(cell, true);
        }
    }
    m_pIndices.clear();
    m_refusedRows.clear();
    m_pCellsUsed->release();
    m_pCellsUsed = new CCArrayForObjectSorting();

    _updateCellPositions();
    _updateContentSize();
    // An empty table builds nothing, so the refresh runs only when there are cells.
    if (cellCount() > 0) {
        scrollViewDidScroll(this);
    }
}

CCTableViewCell* CCTableView::cellAtIndex(unsigned int idx)
{
    // A set lookup rules out absent indices before the linear search of the used array.
    if (m_pIndices.find(idx) == m_pIndices.end()) {
        return nullptr;
    }
    return static_cast<CCTableViewCell*>(m_pCellsUsed->objectWithObjectID(idx));
}

void CCTableView::buildCell(unsigned int idx)
{
    CCTableViewCell* cell = m_pDataSource->tableCellAtIndex(this, idx);
    if (!cell) {
        // Once per row until the next reload: a scroll update asks again for
        // every missing row in sight.
        if (!m_refusedRows.insert(idx).second) {
            return;
        }
        CCLog("CCTableView: the data source gave no cell for index %u (a cell handler must return a CCTableViewCell); "
              "the row stays empty",
              idx);
        return;
    }
    // The index is set before the insert, because cellAtIndex finds cells in the used array by
    // their index taken as object ID.
    _setIndexForCell(idx, cell);
    _addCellIfNecessary(cell);
}

void CCTableView::updateCellAtIndex(unsigned int idx)
{
    if (idx == kInvalidIndex) {
        return;
    }
    const unsigned int count = cellCount();
    // Count 0 is tested first: count - 1 on an unsigned 0 would wrap to the largest value.
    if (count == 0 || idx > count - 1) {
        return;
    }
    if (CCTableViewCell* cell = cellAtIndex(idx)) {
        _moveCellOutOfSight(cell);
    }
    buildCell(idx);
}

void CCTableView::insertCellAtIndex(unsigned int idx)
{
    if (idx == kInvalidIndex) {
        return;
    }
    const unsigned int count = cellCount();
    // The data source must already count the new cell, so idx may be at most the new count - 1.
    if (count == 0 || idx > count - 1) {
        return;
    }
    // The positions are taken again so that the new cell and the shifted ones get their new
    // offsets.
    _updateCellPositions();
    // Every used cell from idx on moves one index up; the sorted order holds.
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pCellsUsed, object)
    {
        CCTableViewCell* cell = static_cast<CCTableViewCell*>(object);
        // Example: used cells 3, 4 and 5, with an insert at 4, become 3, 5 and 6, and a new cell
        // is then built at 4.
        if (cell->getIdx() >= idx) {
            cell->setIdx(cell->getIdx() + 1);
        }
    }
    m_pIndices.clear();
    CCARRAY_FOREACH(m_pCellsUsed, object)
    {
        m_pIndices.insert(static_cast<CCTableViewCell*>(object)->getIdx());
    }
    buildCell(idx);
    afterRenumbering();
}

void CCTableView::removeCellAtIndex(unsigned int idx)
{
    if (idx == kInvalidIndex) {
        return;
    }
    CCTableViewCell* cell = cellAtIndex(idx);
    if (!cell) {
        return;
    }
    // The cell is recycled before the renumbering, so its old index is not shifted along with the
    // rest.
    _moveCellOutOfSight(cell);
    _updateCellPositions();
    // Every used cell after it moves one index down; the sorted order holds.
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pCellsUsed, object)
    {
        CCTableViewCell* used = static_cast<CCTableViewCell*>(object);
        // Example: used cells 3, 5 and 6, with 5 removed, become 3 and 5.
        if (used->getIdx() > idx) {
            used->setIdx(used->getIdx() - 1);
        }
    }
    afterRenumbering();
}

void CCTableView::afterRenumbering()
{
    m_pIndices.clear();
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pCellsUsed, object)
    {
        m_pIndices.insert(static_cast<CCTableViewCell*>(object)->getIdx());
    }
    // The cells keep their distance from cell 0: a top-down column grows or
    // shrinks at its bottom, so its container moves by the change.
    CCNode* container = getContainer();
    // Read before _updateContentSize so that the change in height can be measured.
    const float oldHeight = container->getContentSize().height;
    _updateContentSize();
    if (getDirection() != kCCScrollViewDirectionHorizontal && m_eVordering == kCCTableViewFillTopDown) {
        // Example: top-down, the height goes from 400 to 440 and grown is 40. The container drops
        // by 40, so cell 0 stays where it was on screen.
        const float grown = container->getContentSize().height - oldHeight;
        container->setPosition(CCPoint(container->getPositionX(), container->getPositionY() - grown));
    }
    CCARRAY_FOREACH(m_pCellsUsed, object)
    {
        CCTableViewCell* cell = static_cast<CCTableViewCell*>(object);
        // The cache holds the new positions, so every used cell takes its place for its new index.
        cell->setPosition(_offsetFromIndex(cell->getIdx()));
    }
    // Back within the edges, and the cells that came into sight are built.
    relocateContainer(false);
    refreshVisibleCells();
}

CCTableViewCell* CCTableView::dequeueCell()
{
    if (m_pCellsFreed->count() == 0) {
        return nullptr;
    }
    // Index 0 is the cell recycled earliest, since recycling appends with addObject, not in sorted
    // order.
    CCTableViewCell* cell = static_cast<CCTableViewCell*>(m_pCellsFreed->objectAtIndex(0));
    // Held across the removal, which releases the cell, and then handed to the caller
    // autoreleased.
    cell->retain();
    m_pCellsFreed->removeObjectAtIndex(0);
    cell->autorelease();
    return cell;
}

void CCTableView::_updateCellPositions()
{
    const unsigned int count = cellCount();
    // count + 1 entries: each cell's start, plus the total length in the last one.
    m_vCellsPositions.resize(count + 1, 0.0f);
    m_vCellsSizes.resize(count);
    if (count == 0) {
        m_vCellsPositions[0] = 0.0f;
        return;
    }
    float currentPos = 0;
    // Example: vertical, heights 50, 30 and 20 give positions 0, 50, 80 and 100.
    for (unsigned int i = 0; i < count; i++) {
        m_vCellsPositions[i] = currentPos;
        const CCSize cellSize = m_pDataSource->tableCellSizeForIndex(this, i);
        m_vCellsSizes[i] = cellSize;
        currentPos += getDirection() == kCCScrollViewDirectionHorizontal ? cellSize.width : cellSize.height;
    }
    m_vCellsPositions[count] = currentPos;
}

void CCTableView::_updateContentSize()
{
    CCSize size(0, 0);
    const unsigned int count = cellCount();
    // A cache taken for another count is not trusted, and the content size then stays zero.
    if (count > 0 && m_vCellsPositions.size() == count + 1) {
        const float maxPosition = m_vCellsPositions[count];
        if (getDirection() == kCCScrollViewDirectionHorizontal) {
            // Along the axis the size is the total length; across it the size is the view's.
            size = CCSize(maxPosition, m_tViewSize.height);
        } else {
            size = CCSize(m_tViewSize.width, maxPosition);
        }
    }
    setContentSize(size);

    // The offset is reset only when the direction has changed since the last call, so later
    // updates keep the user's scroll.
    if (m_eOldDirection != m_eDirection) {
        if (m_eDirection == kCCScrollViewDirectionHorizontal) {
            setContentOffset(CCPoint(0, 0));
        } else {
            setContentOffset(CCPoint(0, minContainerOffset().y));
        }
        m_eOldDirection = m_eDirection;
    }
}

CCPoint CCTableView::__offsetFromIndex(unsigned int index)
{
    // An index beyond the cache reads as position 0.
    const float position = index < m_vCellsPositions.size() ? m_vCellsPositions[index] : 0.0f;
    if (getDirection() == kCCScrollViewDirectionHorizontal) {
        return CCPoint(position, 0);
    }
    return CCPoint(0, position);
}

CCPoint CCTableView::_offsetFromIndex(unsigned int index)
{
    CCPoint offset = __offsetFromIndex(index);
    if (m_eVordering == kCCTableViewFillTopDown) {
        // The sizes were taken with the positions: no call back per cell.
        const float height = index < m_vCellsSizes.size() ? m_vCellsSizes[index].height : 0.0f;
        // The y is flipped so that cell 0 sits at the top. Example: heights 50, 30 and 20 in a
        // container 100 high put cell 1 at 100 - 50 - 30 = 20 and cell 0 at 50.
        offset.y = getContainer()->getContentSize().height - offset.y - height;
    }
    return offset;
}

unsigned int CCTableView::positionedCellCount()
{
    // Counts the cells in the cache, which can differ from cellCount() until _updateCellPositions
    // runs again.
    return m_vCellsPositions.empty() ? 0 : static_cast<unsigned int>(m_vCellsPositions.size() - 1);
}

long CCTableView::__indexFromOffset(CCPoint offset)
{
    long low = 0;
    long high = static_cast<long>(positionedCellCount()) - 1;
    const float search = getDirection() == kCCScrollViewDirectionHorizontal ? offset.x : offset.y;
    // A binary search over [start, end] ranges. A point on a boundary matches either neighbour.
    // Example: positions 0, 50, 80 and 100 with search 65: the middle is 1 and [50, 80] holds it,
    // so the answer is 1.
    while (high >= low) {
        const long index = low + (high - low) / 2;
        const float cellStart = m_vCellsPositions[index];
        const float cellEnd = m_vCellsPositions[index + 1];
        if (search >= cellStart && search <= cellEnd) {
            return index;
        } else if (search < cellStart) {
            high = index - 1;
        } else {
            low = index + 1;
        }
    }
    // Below the first cell (for example -10) or an empty cache gives 0; beyond the last cell gives
    // -1.
    if (low <= 0) {
        return 0;
    }
    return -1;
}

unsigned int CCTableView::_indexFromOffset(CCPoint offset)
{
    const long maxIdx = static_cast<long>(positionedCellCount()) - 1;
    if (m_eVordering == kCCTableViewFillTopDown) {
        // Turns a top-down y back into a distance from the top, the measure the cache uses.
        offset.y = getContainer()->getContentSize().height - offset.y;
    }
    long index = __indexFromOffset(offset);
    if (index != -1) {
        index = std::max(0L, index);
        // With an empty cache maxIdx is -1, so index 0 still comes out as invalid.
        if (index > maxIdx) {
            return kInvalidIndex;
        }
        return static_cast<unsigned int>(index);
    }
    return kInvalidIndex;
}

void CCTableView::_moveCellOutOfSight(CCTableViewCell* cell)
{
    // The delegate hears of the cell while it is still in the container and still has its index.
    if (m_pTableViewDelegate) {
        m_pTableViewDelegate->tableCellWillRecycle(this, cell);
    }
    // The touched cell is cleared so that no highlight or tap goes to a recycled cell.
    if (cell == m_pTouchedCell) {
        m_pTouchedCell = nullptr;
    }
    m_pCellsFreed->addObject(cell);
    m_pIndices.erase(cell->getIdx());
    m_pCellsUsed->removeSortedObject(cell);
    cell->reset();
    if (cell->getParent() == getContainer()) {
        getContainer()->removeChild(cell, true);
    }
}

void CCTableView::_setIndexForCell(unsigned int index, CCTableViewCell* cell)
{
    // Anchored at the bottom left, so the position is the corner that the offsets describe.
    cell->setAnchorPoint(CCPoint(0, 0));
    cell->setPosition(_offsetFromIndex(index));
    cell->setIdx(index);
}

void CCTableView::_addCellIfNecessary(CCTableViewCell* cell)
{
    // The data source may hand back a cell that is already a child; adding it twice is avoided.
    if (cell->getParent() != getContainer()) {
        getContainer()->addChild(cell);
    }
    m_pCellsUsed->insertSortedObject(cell);
    m_pIndices.insert(cell->getIdx());
}

void CCTableView::scrollViewDidScroll(CCScrollView* view)
{
    (void)view;
    if (cellCount() == 0) {
        return;
    }
    // An empty table returns above, so the table delegate hears of scrolls only when there are
    // cells.
    if (m_pTableViewDelegate) {
        m_pTableViewDelegate->scrollViewDidScroll(this);
    }
    refreshVisibleCells();
}

void CCTableView::refreshVisibleCells()
{
    const unsigned int count = cellCount();
    if (count == 0) {
        return;
    }
    const unsigned int maxIdx = count - 1;
    CCNode* container = getContainer();
    // Negating the content offset gives the container point at the view's bottom left.
    CCPoint offset = getContentOffset() * -1;
    if (m_eVordering == kCCTableViewFillTopDown) {
        // Top-down tables start counting from the view's top edge, where cell 0 lies. The view
        // size is divided by the scale to put it in container units.
        offset.y = offset.y + m_tViewSize.height / container->getScaleY();
    }
    unsigned int startIdx = _indexFromOffset(offset);
    if (startIdx == kInvalidIndex) {
        // An offset past the cells gives the last index.
        startIdx = maxIdx;
    }
    if (m_eVordering == kCCTableViewFillTopDown) {
        offset.y -= m_tViewSize.height / container->getScaleY();
    } else {
        // Example: bottom-up, positions 0, 50, 80 and 100, view height 60, offset y -30. The start
        // is at 30 (cell 0) and the end at 90 (cell 2).
        offset.y += m_tViewSize.height / container->getScaleY();
    }
    offset.x += m_tViewSize.width / container->getScaleX();
    unsigned int endIdx = _indexFromOffset(offset);
    if (endIdx == kInvalidIndex) {
        endIdx = maxIdx;
    }

    // The used array is sorted by index, so cells below the range are trimmed from the front and
    // cells beyond it from the back.
    while (m_pCellsUsed->count() > 0) {
        CCTableViewCell* cell = static_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(0));
        if (cell->getIdx() < startIdx) {
            _moveCellOutOfSight(cell);
        } else {
            break;
        }
    }
    while (m_pCellsUsed->count() > 0) {
        CCTableViewCell* cell = static_cast<CCTableViewCell*>(m_pCellsUsed->lastObject());
        const unsigned int idx = cell->getIdx();
        if (idx <= maxIdx && idx > endIdx) {
            _moveCellOutOfSight(cell);
        } else {
            break;
        }
    }
    // Only the indices in range that have no cell yet are built.
    for (unsigned int i = startIdx; i <= endIdx; i++) {
        if (m_pIndices.find(i) == m_pIndices.end()) {
            updateCellAtIndex(i);
        }
    }
}

// ---- Touches -------------------------------------------------------------------------

bool CCTableView::ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent)
{
    if (!isVisible()) {
        return false;
    }
    const bool touchResult = CCScrollView::ccTouchBegan(pTouch, pEvent);
    // m_pTouches is read after the base call. A cell is highlighted only when this is the sole
    // touch; a second finger drops the highlight.
    if (m_pTouches->count() == 1) {
        const CCPoint point = getContainer()->convertTouchToNodeSpace(pTouch);
        const unsigned int index = _indexFromOffset(point);
        m_pTouchedCell = index == kInvalidIndex ? nullptr : cellAtIndex(index);
        if (m_pTouchedCell && m_pTableViewDelegate) {
            m_pTableViewDelegate->tableCellHighlight(this, m_pTouchedCell);
        }
    } else if (m_pTouchedCell) {
        if (m_pTableViewDelegate) {
            m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
        }
        m_pTouchedCell = nullptr;
    }
    return touchResult;
}

void CCTableView::ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent)
{
    CCScrollView::ccTouchMoved(pTouch, pEvent);
    // Once the base class has marked the touch as moved it is a drag, so the highlight is dropped
    // and no tap follows.
    if (m_pTouchedCell && isTouchMoved()) {
        if (m_pTableViewDelegate) {
            m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
        }
        m_pTouchedCell = nullptr;
    }
}

void CCTableView::ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent)
{
    if (!isVisible()) {
        return;
    }
    if (m_pTouchedCell) {
        CCRect bb = boundingBox();
        if (m_pParent) {
            bb.origin = m_pParent->convertToWorldSpace(bb.origin);
        }
        // A tap counts only when the touch ends inside the view's box, with its origin taken to
        // world space through the parent.
        if (bb.containsPoint(pTouch->getLocation()) && m_pTableViewDelegate) {
            m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
            m_pTableViewDelegate->tableCellTouched(this, m_pTouchedCell);
        }
        m_pTouchedCell = nullptr;
    }
    CCScrollView::ccTouchEnded(pTouch, pEvent);
}

void CCTableView::ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent)
{
    CCScrollView::ccTouchCancelled(pTouch, pEvent);
    // A cancelled touch drops the highlight without reporting a tap.
    if (m_pTouchedCell) {
        if (m_pTableViewDelegate) {
            m_pTableViewDelegate->tableCellUnhighlight(this, m_pTouchedCell);
        }
        m_pTouchedCell = nullptr;
    }
}

void CCTableView::unregisterAllScriptHandler()
{
    // Unregisters every kind value from kTableViewScroll to kNumberOfCellsInTableView, inclusive.
    for (int kind = kTableViewScroll; kind <= kNumberOfCellsInTableView; ++kind) {
        unregisterScriptHandler(kind);
    }
}

} // namespace extension
} // namespace engine
