#pragma once

// A scroll view that shows a long list of cells in one column (or one row)
// and makes only the cells that are in sight. A data source says how many
// cells there are and how big each is, and builds the cell for an index;
// cells that leave sight wait in a reuse queue, from which the data source
// takes them back (dequeueCell). A delegate hears of scrolling and of
// touches on cells.
//
// Main (GL) thread only.

#include <set>
#include <vector>

#include "extensions/GUI/CCScrollView/CCScrollView.h"
#include "extensions/GUI/CCScrollView/CCTableViewCell.h"

namespace engine {
namespace extension {

class CCTableView;
class CCArrayForObjectSorting;

typedef enum {
    // Index 0 at the top.
    kCCTableViewFillTopDown,
    // Index 0 at the bottom.
    kCCTableViewFillBottomUp
} CCTableViewVerticalFillOrder;

class CCTableViewDelegate : public CCScrollViewDelegate {
public:
    virtual void tableCellTouched(CCTableView* table, CCTableViewCell* cell) = 0;
    virtual void tableCellHighlight(CCTableView* table, CCTableViewCell* cell) = 0;
    virtual void tableCellUnhighlight(CCTableView* table, CCTableViewCell* cell) = 0;
    virtual void tableCellWillRecycle(CCTableView* table, CCTableViewCell* cell) = 0;
};

class CCTableViewDataSource {
public:
    virtual ~CCTableViewDataSource() {}
    // By default every cell has the size of cellSizeForTable.
    virtual CCSize tableCellSizeForIndex(CCTableView* table, unsigned int idx)
    {
        (void)idx;
        return cellSizeForTable(table);
    }
    virtual CCSize cellSizeForTable(CCTableView* table)
    {
        (void)table;
        return CCSize(0, 0);
    }
    // A new cell, or one from dequeueCell. A null cell is refused.
    virtual CCTableViewCell* tableCellAtIndex(CCTableView* table, unsigned int idx) = 0;
    virtual unsigned int numberOfCellsInTableView(CCTableView* table) = 0;
};

class CCTableView : public CCScrollView, public CCScrollViewDelegate {
public:
    // The index no cell has.
    static const unsigned int kInvalidIndex = 0xFFFFFFFFu;
    // Most cells a table lays out.
    static const unsigned int kMaxCellCount = 1000000;

    // Script handler kinds.
    enum {
        kTableViewScroll = 0,
        kTableViewZoom,
        kTableCellTouched,
        kTableCellHighLight,
        kTableCellUnhighLight,
        kTableCellWillRecycle,
        kTableCellSizeForIndex,
        kTableCellSizeAtIndex,
        kNumberOfCellsInTableView,
    };

    CCTableView();
    ~CCTableView() override;

    // Autoreleased, filled from the data source (not retained); null (logged)
    // when the view can not be set up.
    static CCTableView* create(CCTableViewDataSource* dataSource, CCSize size);
    static CCTableView* create(CCTableViewDataSource* dataSource, CCSize size, CCNode* container);

    // Vertical, index 0 at the bottom, the table its own scroll delegate.
    bool initWithViewSize(CCSize size, CCNode* container = nullptr) override;

    CCTableViewDataSource* getDataSource() { return m_pDataSource; }
    void setDataSource(CCTableViewDataSource* source) { m_pDataSource = source; }
    CCTableViewDelegate* getDelegate() { return m_pTableViewDelegate; }
    // Not retained.
    void setDelegate(CCTableViewDelegate* pDelegate) { m_pTableViewDelegate = pDelegate; }

    // A change of order with cells on show reloads the table.
    void setVerticalFillOrder(CCTableViewVerticalFillOrder order);
    CCTableViewVerticalFillOrder getVerticalFillOrder() { return m_eVordering; }

    // Rebuilds the cell of that index (when it is a valid index).
    void updateCellAtIndex(unsigned int idx);
    // After the data source's count has grown by one: the cells from idx on
    // move one index up, and the cell for idx is built.
    void insertCellAtIndex(unsigned int idx);
    // After the data source's count has shrunk by one: the cell of idx leaves
    // sight and the cells after it move one index down. Nothing when no cell
    // of idx is in use.
    void removeCellAtIndex(unsigned int idx);
    // Recycles every cell, goes back to the start and fills the view anew.
    void reloadData();
    // A cell waiting for reuse (autoreleased), or null.
    CCTableViewCell* dequeueCell();
    // The cell of that index when it is in use, else null.
    CCTableViewCell* cellAtIndex(unsigned int idx);

    // Forgets the script handlers of every table-view kind.
    void unregisterAllScriptHandler();

    // The used cells in ascending index order (for inspection).
    CCArray* getCellsUsed();
    // The cells waiting for reuse, in the order they left sight.
    CCArray* getCellsFreed();

    // ---- Scroll delegate -------------------------------------------------------
    // Recycles the cells that left the visible range and builds the missing
    // ones.
    void scrollViewDidScroll(CCScrollView* view) override;
    void scrollViewDidZoom(CCScrollView* view) override { (void)view; }

    bool ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent) override;

protected:
    // The data source's count (0 without a data source, and 0, logged once,
    // for a count above kMaxCellCount).
    unsigned int cellCount();
    // The count the positions were last built for; index lookups use it, so
    // scrolling does not ask the data source.
    unsigned int positionedCellCount();
    long __indexFromOffset(CCPoint offset);
    unsigned int _indexFromOffset(CCPoint offset);
    CCPoint __offsetFromIndex(unsigned int index);
    CCPoint _offsetFromIndex(unsigned int index);
    void _moveCellOutOfSight(CCTableViewCell* cell);
    void _setIndexForCell(unsigned int index, CCTableViewCell* cell);
    void _addCellIfNecessary(CCTableViewCell* cell);
    void _updateCellPositions();
    void _updateContentSize();
    // Asks the data source for the cell of idx and puts it in place; a null
    // cell is refused, with a log line the first time for the row.
    void buildCell(unsigned int idx);
    // After an insert or a removal: the indices set follows the used cells,
    // the content size and every used cell's place follow the positions, the
    // cells keep their distance from cell 0 (within the edges), and the
    // visible range is refilled.
    void afterRenumbering();
    // Steps of the scroll update after the delegate is told.
    void refreshVisibleCells();

    CCTableViewCell* m_pTouchedCell;
    CCTableViewVerticalFillOrder m_eVordering;
    std::set<unsigned int> m_pIndices;
    // Rows whose null cell was logged since the last reload.
    std::set<unsigned int> m_refusedRows;
    // Entry i: where cell i starts along the scrolling axis; the last entry:
    // where the last cell ends.
    std::vector<float> m_vCellsPositions;
    // The size of each cell, as the data source gave it with the positions.
    std::vector<CCSize> m_vCellsSizes;
    CCArrayForObjectSorting* m_pCellsUsed;
    CCArrayForObjectSorting* m_pCellsFreed;
    CCTableViewDataSource* m_pDataSource;
    CCTableViewDelegate* m_pTableViewDelegate;
    CCScrollViewDirection m_eOldDirection;
    unsigned int m_refusedCount = 0; // the refused count last logged
};

} // namespace extension
} // namespace engine
