/*
 * Keeps an array of full-size pages in a row, each at x = (its index − current index) × view
 * width, so the current page sits at x = 0. Drags move every page together through scrollPages,
 * which stops the first and last pages at the view's edges; a drag can be the view's own or one
 * taken over from a widget in a page through interceptTouchEvent. On release the view picks the
 * next, previous or same page, and scrollToPage arms a glide. update() runs that glide frame by
 * frame and then sends the turning event. Adding, inserting and removing pages keep the array, the
 * children and the cached first and last pages in step.
 */
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIPageView.h"

#include <cmath>

#include "engine/platform/CCCommon.h"
#include "engine/touch_dispatcher/CCTouch.h"

namespace engine {
namespace gui {

namespace {

// A turn or spring back takes this long, at a constant speed.
const float kPageTurnTime = 0.2f;

} // namespace

// The 5-point takeover offset and the 0.5 turn ratio are fixed here; the class has no setter for
// them.
PageView::PageView()
    : m_nCurPageIdx(0)
    , m_pages(nullptr)
    , m_touchMoveDir(PAGEVIEW_TOUCHLEFT)
    , m_fTouchStartLocation(0.0f)
    , m_fTouchMoveStartLocation(0.0f)
    , m_pLeftChild(nullptr)
    , m_pRightChild(nullptr)
    , m_fLeftBoundary(0.0f)
    , m_fRightBoundary(0.0f)
    , m_bAutoScroll(false)
    , m_fAutoScrollDistance(0.0f)
    , m_fAutoScrollSpeed(0.0f)
    , m_nAutoScrollDir(0)
    , m_fChildFocusCancelOffset(5.0f)
    , m_pPageViewEventListener(nullptr)
    , m_pfnPageViewEventSelector(nullptr)
    , m_fTurnThresholdRatio(0.5f)
{
}

PageView::~PageView()
{
    // The listener was never retained, so it is only cleared.
    m_pPageViewEventListener = nullptr;
    m_pfnPageViewEventSelector = nullptr;
    // m_pages is null when init failed before creating it.
    if (m_pages) {
        m_pages->removeAllObjects();
        m_pages->release();
    }
}

PageView* PageView::create()
{
    PageView* widget = new PageView();
    // On a failed init the widget is deleted outright, since it is not yet autoreleased.
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool PageView::init()
{
    if (!Layout::init()) {
        return false;
    }
    // CCArray::create returns an autoreleased array, so it is retained here and released in the
    // destructor.
    m_pages = CCArray::create();
    m_pages->retain();
    setClippingEnabled(true);
    // update() drives the glide, so it must tick; onEnter switches this on again after onExit
    // stopped it.
    setUpdateEnabled(true);
    setTouchEnabled(true);
    return true;
}

std::string PageView::getDescription() const
{
    return "PageView";
}

void PageView::onEnter()
{
    Layout::onEnter();
    setUpdateEnabled(true);
    setTouchEnabled(true);
}

void PageView::onExit()
{
    setUpdateEnabled(false);
    setTouchEnabled(false);
    Layout::onExit();
}

void PageView::addEventListenerPageView(CCObject* target, SEL_PageViewEvent selector)
{
    m_pPageViewEventListener = target;
    m_pfnPageViewEventSelector = selector;
}

// ---- Pages -------------------------------------------------------------------

bool PageView::acceptsPage(Layout* page) const
{
    // A page already in the array is refused so it cannot appear twice; the remaining checks are
    // left to canAdopt.
    if (!page || page->getWidgetType() != WidgetTypeContainer || m_pages->containsObject(page)) {
        return false;
    }
    return canAdopt(page, "PageView");
}

void PageView::addPage(Layout* page)
{
    if (!acceptsPage(page)) {
        return;
    }
    const CCSize& pvSize = getSize();
    if (!page->getSize().equals(pvSize)) {
        page->setSize(pvSize);
    }
    const float width = pvSize.width;
    // The page is placed at (count − current index) widths: with 3 pages, current index 1 and
    // width 200, the new page goes to x = 400, two widths right of the one shown.
    page->setPosition(CCPoint(width * static_cast<float>(static_cast<int>(m_pages->count()) - m_nCurPageIdx), 0));
    m_pages->addObject(page);
    addChild(page);
    // The last page changed, so the cached boundary pages are refreshed.
    updateBoundaryPages();
}

void PageView::insertPage(Layout* page, int index)
{
    if (index < 0 || !acceptsPage(page)) {
        return;
    }
    const int pageCount = static_cast<int>(m_pages->count());
    // Inserting at or past the end is an append, which addPage positions itself.
    if (index >= pageCount) {
        addPage(page);
        return;
    }
    m_pages->insertObject(page, static_cast<unsigned int>(index));
    const float width = getSize().width;
    // The page takes the slot of the page that held this index, at (index − current index) widths.
    page->setPosition(CCPoint(width * static_cast<float>(index - m_nCurPageIdx), 0));
    addChild(page);
    const CCSize& pvSize = getSize();
    if (!page->getSize().equals(pvSize)) {
        page->setSize(pvSize);
    }
    const unsigned int length = m_pages->count();
    // Every later page moves one width right, which keeps x = (index − current index) × width for
    // all pages. Inserting before the current page therefore shows whichever page now has the
    // current index.
    for (unsigned int i = static_cast<unsigned int>(index) + 1; i < length; ++i) {
        Layout* behindPage = static_cast<Layout*>(m_pages->objectAtIndex(i));
        const CCPoint formerPos = behindPage->getPosition();
        behindPage->setPosition(CCPoint(formerPos.x + width, 0));
    }
    updateBoundaryPages();
}

void PageView::addWidgetToPage(Widget* widget, int pageIndex, bool forceCreate)
{
    if (!widget || pageIndex < 0) {
        return;
    }
    const int pageCount = static_cast<int>(m_pages->count());
    // An existing page just takes the widget as a child.
    if (pageIndex < pageCount) {
        static_cast<Layout*>(m_pages->objectAtIndex(static_cast<unsigned int>(pageIndex)))->addChild(widget);
        return;
    }
    // Without forceCreate, a pageIndex past the end does nothing. With it, one new page is
    // appended, however far pageIndex lies past the count.
    if (forceCreate) {
        Layout* newPage = Layout::create();
        if (!newPage) {
            return;
        }
        newPage->setSize(getSize());
        newPage->addChild(widget);
        addPage(newPage);
    }
}

void PageView::removePage(Layout* page)
{
    if (!page) {
        return;
    }
    // removeChild drops the page from the array and lays out the rest again.
    removeChild(page, true);
    updateChildrenPosition();
    updateBoundaryPages();
}

void PageView::removePageAtIndex(int index)
{
    if (Layout* page = getPage(index)) {
        removePage(page);
    }
}

void PageView::removeAllPages()
{
    // Also removes any child that is not a page.
    removeAllChildren();
}

Layout* PageView::getPage(int index)
{
    if (index < 0 || index >= static_cast<int>(m_pages->count())) {
        return nullptr;
    }
    return static_cast<Layout*>(m_pages->objectAtIndex(static_cast<unsigned int>(index)));
}

void PageView::removeChild(CCNode* child, bool cleanup)
{
    if (!child) {
        return;
    }
    // The child is retained across the removal, because the array and the parent both release it.
    // This keeps it alive until the pages have been laid out again.
    child->retain();
    const bool wasPage = m_pages && m_pages->containsObject(child);
    if (wasPage) {
        m_pages->removeObject(child);
    }
    Layout::removeChild(child, cleanup);
    if (wasPage) {
        // The boundary pages are not held: never keep one that left.
        updateChildrenPosition();
        updateBoundaryPages();
    }
    child->release();
}

void PageView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void PageView::removeAllChildrenWithCleanup(bool cleanup)
{
    if (m_pages) {
        // The array is emptied first so that it holds no page once the children are gone.
        m_pages->removeAllObjects();
    }
    Layout::removeAllChildrenWithCleanup(cleanup);
    // Back to the first page, so that pages added later show from it.
    updateChildrenPosition();
    updateBoundaryPages();
}

// The layout type is fixed; only this class places the pages.
void PageView::setLayoutType(LayoutType) {}

LayoutType PageView::getLayoutType() const
{
    return LAYOUT_ABSOLUTE;
}

void PageView::doLayout()
{
    // Only clears the dirty flag, so Layout never lays out the pages itself.
    m_bDoLayoutDirty = false;
}

// ---- Placement -----------------------------------------------------------------

void PageView::onSizeChanged()
{
    Layout::onSizeChanged();
    // The right boundary follows the width; the left one stays 0.
    m_fRightBoundary = getSize().width;
    // Before init creates the array there are no pages to resize or place.
    if (!m_pages) {
        return;
    }
    updateChildrenSize();
    updateChildrenPosition();
}

void PageView::updateChildrenSize()
{
    const CCSize selfSize = getSize();
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_pages, obj)
    {
        static_cast<Layout*>(obj)->setSize(selfSize);
    }
}

void PageView::updateChildrenPosition()
{
    const int pageCount = static_cast<int>(m_pages->count());
    if (pageCount <= 0) {
        m_nCurPageIdx = 0;
        return;
    }
    // The current index is clamped to the last page: after removals leave 2 pages with index 3, it
    // becomes 1.
    if (m_nCurPageIdx >= pageCount) {
        m_nCurPageIdx = pageCount - 1;
    }
    const float pageWidth = getSize().width;
    for (int i = 0; i < pageCount; ++i) {
        Layout* page = static_cast<Layout*>(m_pages->objectAtIndex(static_cast<unsigned int>(i)));
        page->setPosition(CCPoint(static_cast<float>(i - m_nCurPageIdx) * pageWidth, 0));
    }
}

void PageView::updateBoundaryPages()
{
    // With no pages both cached ends are cleared, which makes scrollPages refuse to move.
    if (!m_pages || m_pages->count() <= 0) {
        m_pLeftChild = nullptr;
        m_pRightChild = nullptr;
        return;
    }
    m_pLeftChild = static_cast<Layout*>(m_pages->objectAtIndex(0));
    m_pRightChild = static_cast<Layout*>(m_pages->lastObject());
}

// ---- Dragging --------------------------------------------------------------------

void PageView::movePages(float offset)
{
    // Moves without any bound check; scrollPages is the bounded path.
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_pages, obj)
    {
        Layout* page = static_cast<Layout*>(obj);
        page->setPosition(CCPoint(page->getPosition().x + offset, page->getPosition().y));
    }
}

bool PageView::scrollPages(float touchOffset)
{
    if (!m_pages || m_pages->count() <= 0 || !m_pLeftChild || !m_pRightChild) {
        return false;
    }
    // The edge checked is chosen by m_touchMoveDir, not by the sign of touchOffset, so the glide
    // in update() is bounded by the direction of the last drag.
    float realOffset = touchOffset;
    switch (m_touchMoveDir) {
    case PAGEVIEW_TOUCHLEFT:
        // TOUCHLEFT moves the content left, and the last page's right edge may not pass the view's
        // right edge. With width 320, that edge at 330 and an offset of −20, the pages move only
        // −10 and false is returned.
        if (m_pRightChild->getRightInParent() + touchOffset <= m_fRightBoundary) {
            realOffset = m_fRightBoundary - m_pRightChild->getRightInParent();
            movePages(realOffset);
            return false;
        }
        break;
    case PAGEVIEW_TOUCHRIGHT:
        // TOUCHRIGHT mirrors this for the first page's left edge against 0.
        if (m_pLeftChild->getLeftInParent() + touchOffset >= m_fLeftBoundary) {
            realOffset = m_fLeftBoundary - m_pLeftChild->getLeftInParent();
            movePages(realOffset);
            return false;
        }
        break;
    }
    movePages(realOffset);
    return true;
}

bool PageView::onTouchBegan(CCTouch* touch, CCEvent* event)
{
    const bool pass = Layout::onTouchBegan(touch, event);
    // Layout decides whether the touch hit; only a hit starts tracking.
    if (m_bHitted) {
        handlePressLogic(touch->getLocation());
    }
    return pass;
}

void PageView::onTouchMoved(CCTouch* touch, CCEvent*)
{
    m_touchMovePos = touch->getLocation();
    handleMoveLogic(m_touchMovePos);
    // The move is also passed up as state 1, so an enclosing scrolling container can take the
    // touch over.
    if (Widget* parent = getWidgetParent()) {
        parent->checkChildInfo(1, this, m_touchMovePos);
    }
    moveEvent();
}

void PageView::onTouchEnded(CCTouch* touch, CCEvent* event)
{
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(m_touchEndPos);
}

void PageView::onTouchCancelled(CCTouch* touch, CCEvent* event)
{
    Layout::onTouchCancelled(touch, event);
    handleReleaseLogic(touch->getLocation());
}

void PageView::handlePressLogic(const CCPoint& touchPoint)
{
    const CCPoint nsp = convertToNodeSpace(touchPoint);
    // Both the start x and the last-move x are kept in the view's own space.
    m_fTouchMoveStartLocation = nsp.x;
    m_fTouchStartLocation = nsp.x;
}

void PageView::handleMoveLogic(const CCPoint& touchPoint)
{
    const CCPoint nsp = convertToNodeSpace(touchPoint);
    const float offset = nsp.x - m_fTouchMoveStartLocation;
    m_fTouchMoveStartLocation = nsp.x;
    // A zero offset keeps the previous direction.
    if (offset < 0.0f) {
        m_touchMoveDir = PAGEVIEW_TOUCHLEFT;
    } else if (offset > 0.0f) {
        m_touchMoveDir = PAGEVIEW_TOUCHRIGHT;
    }
    scrollPages(offset);
}

void PageView::handleReleaseLogic(const CCPoint&)
{
    const int pageCount = static_cast<int>(m_pages->count());
    if (pageCount <= 0) {
        return;
    }
    Layout* curPage = getPage(m_nCurPageIdx);
    if (!curPage) {
        return;
    }
    const float curPageLocation = curPage->getPosition().x;
    // With width 320 and ratio 0.5 the threshold is 160. The current page at −170 turns to the
    // next page, at −100 it springs back, and at 170 it turns to the previous one.
    const float boundary = getSize().width * m_fTurnThresholdRatio;
    if (curPageLocation <= -boundary) {
        // At the last page (or, below, the first) there is nothing to turn to. scrollPages moves
        // the pages back by the page's offset at once, without a glide or a turning event.
        if (m_nCurPageIdx >= pageCount - 1) {
            scrollPages(-curPageLocation);
        } else {
            scrollToPage(m_nCurPageIdx + 1);
        }
    } else if (curPageLocation >= boundary) {
        if (m_nCurPageIdx <= 0) {
            scrollPages(-curPageLocation);
        } else {
            scrollToPage(m_nCurPageIdx - 1);
        }
    } else {
        scrollToPage(m_nCurPageIdx);
    }
}

void PageView::interceptTouchEvent(int handleState, Widget* sender, const CCPoint& touchPoint)
{
    switch (handleState) {
    case 0:
        handlePressLogic(touchPoint);
        break;
    case 1:
        // Only horizontal travel counts. A widget in a page keeps the touch until the finger has
        // moved more than 5 points sideways from where its touch began; the widget then loses
        // focus and the view drags.
        if (sender && std::fabs(sender->getTouchStartPos().x - touchPoint.x) > m_fChildFocusCancelOffset) {
            sender->setFocused(false);
            handleMoveLogic(touchPoint);
        }
        break;
    case 2:
        handleReleaseLogic(touchPoint);
        break;
    default:
        break;
    }
}

void PageView::checkChildInfo(int handleState, Widget* sender, const CCPoint& touchPoint)
{
    interceptTouchEvent(handleState, sender, touchPoint);
}

// ---- Turning -----------------------------------------------------------------------

void PageView::scrollToPage(int idx)
{
    Layout* page = getPage(idx);
    if (!page) {
        return;
    }
    m_nCurPageIdx = idx;
    const float curPageLocation = page->getPosition().x;
    // Dir 1 means the target page lies left of 0, so the pages must move right by a positive
    // distance.
    m_nAutoScrollDir = curPageLocation < 0.0f ? 1 : 0;
    m_fAutoScrollDistance = -curPageLocation;
    // The speed is constant over 0.2 s: a page at −120 gives distance 120 and speed 600 points/s.
    m_fAutoScrollSpeed = std::fabs(m_fAutoScrollDistance) / kPageTurnTime;
    m_bAutoScroll = true;
}

void PageView::update(float dt)
{
    if (!m_bAutoScroll) {
        return;
    }
    // At 60 frames per second, a 600 points/s glide steps 10 points a frame. The last step is cut
    // to what remains, so the page lands exactly at 0.
    float step = m_fAutoScrollSpeed * dt;
    if (m_nAutoScrollDir == 1) {
        if (m_fAutoScrollDistance - step <= 0.0f) {
            step = m_fAutoScrollDistance;
            m_fAutoScrollDistance = 0.0f;
            m_bAutoScroll = false;
        } else {
            m_fAutoScrollDistance -= step;
        }
        scrollPages(step);
    } else {
        if (m_fAutoScrollDistance + step >= 0.0f) {
            step = -m_fAutoScrollDistance;
            m_fAutoScrollDistance = 0.0f;
            m_bAutoScroll = false;
        } else {
            m_fAutoScrollDistance += step;
        }
        scrollPages(-step);
    }
    // The turning event fires once, on the frame the glide ends, including after a spring back to
    // the same page.
    if (!m_bAutoScroll) {
        pageTurningEvent();
    }
}

void PageView::pageTurningEvent()
{
    // Both target and selector must be set; the target is not retained.
    if (m_pPageViewEventListener && m_pfnPageViewEventSelector) {
        (m_pPageViewEventListener->*m_pfnPageViewEventSelector)(this, PAGEVIEW_EVENT_TURNING);
    }
}

// ---- Cloning -----------------------------------------------------------------------

Widget* PageView::createCloneInstance()
{
    return PageView::create();
}

void PageView::copyClonedWidgetChildren(Widget* model)
{
    PageView* pageView = dynamic_cast<PageView*>(model);
    if (!pageView) {
        return;
    }
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(pageView->getPages(), obj)
    {
        // Each page of the model is cloned and appended, so the clone's pages keep the model's
        // order.
        if (Layout* copy = dynamic_cast<Layout*>(static_cast<Layout*>(obj)->clone())) {
            addPage(copy);
        }
    }
}

void PageView::copySpecialProperties(Widget* widget)
{
    // Properties are copied only from another PageView.
    if (dynamic_cast<PageView*>(widget)) {
        Layout::copySpecialProperties(widget);
    }
}

void PageView::dropEventListener(CCObject* target)
{
    // Only a matching target is cleared; the base class still gets the call for its own listeners.
    if (target && m_pPageViewEventListener == target) {
        m_pPageViewEventListener = nullptr;
        m_pfnPageViewEventSelector = nullptr;
    }
    Layout::dropEventListener(target);
}

} // namespace gui
} // namespace engine
