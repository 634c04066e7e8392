#pragma once

// A clipping panel that shows one full-size page at a time. Pages stand in
// a row, the current one at x = 0; a horizontal drag moves them all (never
// past the first or the last page), and the release turns to the next or
// previous page when the current one was dragged more than half the view
// width, otherwise springs back. A turn (or spring back) glides in 0.2 s
// and then tells the listener. A drag that begins on a widget in a page
// and travels more than 5 points sideways takes the touch from it.
//
// Main thread only; the glide runs in update() while on a running scene.

#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollInterface.h"

namespace engine {
namespace gui {

typedef enum {
    PAGEVIEW_EVENT_TURNING = 0,
} PageViewEventType;

typedef enum {
    PAGEVIEW_TOUCHLEFT = 0,
    PAGEVIEW_TOUCHRIGHT = 1,
} PVTouchDir;

// A page listener: a member function of the target taking the sender and
// the event. The target is not retained.
typedef void (CCObject::*SEL_PageViewEvent)(CCObject*, PageViewEventType);
#define pagevieweventselector(_SELECTOR) static_cast<engine::gui::SEL_PageViewEvent>(&_SELECTOR)

class PageView : public Layout, public UIScrollInterface {
public:
    PageView();
    ~PageView() override;

    // Autoreleased; clipping, no pages.
    static PageView* create();
    bool init() override;

    // ---- Pages ------------------------------------------------------------------
    // Ignored for null, for a widget that is not a container, for a page
    // already added and for one that has a parent elsewhere. The page takes
    // the view's size.
    void addPage(Layout* page);
    // A negative index is ignored; one at or past the end appends.
    void insertPage(Layout* page, int index);
    // Puts the widget in the page at pageIndex; past the last page, with
    // forceCreate, in a new page appended for it.
    void addWidgetToPage(Widget* widget, int pageIndex, bool forceCreate);
    void removePage(Layout* page);
    void removePageAtIndex(int index);
    void removeAllPages();
    // Glides to the page (ignored outside the list) and then tells the
    // listener.
    void scrollToPage(int idx);
    int getCurPageIndex() const { return m_nCurPageIdx; }
    CCArray* getPages() { return m_pages; }
    // Null outside the list.
    Layout* getPage(int index);
    void addEventListenerPageView(CCObject* target, SEL_PageViewEvent selector);
    void dropEventListener(CCObject* target) override;

    // Moves every page by dx, never past the first or last page; false when
    // a boundary cut it short or there is nothing to move.
    virtual bool scrollPages(float touchOffset);

    // ---- Touch takeover ---------------------------------------------------
    void handlePressLogic(const CCPoint& touchPoint) override;
    void handleMoveLogic(const CCPoint& touchPoint) override;
    void handleReleaseLogic(const CCPoint& touchPoint) override;
    void interceptTouchEvent(int handleState, Widget* sender, const CCPoint& touchPoint) override;
    void checkChildInfo(int handleState, Widget* sender, const CCPoint& touchPoint) override;

    bool onTouchBegan(CCTouch* touch, CCEvent* event) override;
    void onTouchMoved(CCTouch* touch, CCEvent* event) override;
    void onTouchEnded(CCTouch* touch, CCEvent* event) override;
    void onTouchCancelled(CCTouch* touch, CCEvent* event) override;

    // ---- Children -------------------------------------------------------------
    // Removing a page this way also drops it from the pages.
    using Layout::removeChild;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Pages are placed by the view: the layout type stays absolute.
    void setLayoutType(LayoutType type) override;
    LayoutType getLayoutType() const override;
    void doLayout() override;

    // ---- Life cycle -------------------------------------------------------------
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override;

    bool isAutoScrolling() const { return m_bAutoScroll; }

protected:
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void updateChildrenSize();
    void updateChildrenPosition();
    void updateBoundaryPages();
    void movePages(float offset);
    void pageTurningEvent();
    // Whether the page may join: a container, not a page yet, no parent.
    bool acceptsPage(Layout* page) const;

    int m_nCurPageIdx;
    CCArray* m_pages;
    PVTouchDir m_touchMoveDir;
    float m_fTouchStartLocation;
    float m_fTouchMoveStartLocation;
    Layout* m_pLeftChild;
    Layout* m_pRightChild;
    float m_fLeftBoundary;
    float m_fRightBoundary;
    bool m_bAutoScroll;
    float m_fAutoScrollDistance;
    float m_fAutoScrollSpeed;
    int m_nAutoScrollDir;
    float m_fChildFocusCancelOffset;
    CCObject* m_pPageViewEventListener;
    SEL_PageViewEvent m_pfnPageViewEventSelector;
    float m_fTurnThresholdRatio;
};

} // namespace gui
} // namespace engine
