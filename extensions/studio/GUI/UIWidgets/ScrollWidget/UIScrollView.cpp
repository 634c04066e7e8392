/*
 * Scrolls a clipping panel's children by moving one inner container that holds them all; the
 * addChild, getChildren and removeChild overrides forward to that container. A drag moves the
 * container through scrollChildren, whether the drag is the view's own or one taken over from a
 * child through interceptTouchEvent. scrollChildren clamps the container to the view's edges, or
 * to bounce limits a third of the view inside them, and fires edge events. On release the content
 * either bounces back, when an edge shows a gap, or starts an inertial glide whose speed comes
 * from the drag's distance over its time. update() advances the glide, the bounce and the drag
 * timer each frame, and the scrollTo and jumpTo methods aim the container at positions computed
 * from its size and the view's.
 */
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/support/CCPointExtension.h"
#include "engine/touch_dispatcher/CCTouch.h"

namespace engine {
namespace gui {

namespace {

// Unit directions for an inertial glide along one axis.
const CCPoint kScrollUp(0.0f, 1.0f);
const CCPoint kScrollDown(0.0f, -1.0f);
const CCPoint kScrollLeft(-1.0f, 0.0f);
const CCPoint kScrollRight(1.0f, 0.0f);

// A drag shorter than this starts no inertial glide.
const float kMinSlideTime = 0.016f;
// Caps the start speed of an inertial glide, in points per second.
const float kMaxInertiaSpeed = 1000.0f;
// Deceleration of an inertial glide, in points per second squared. Starting from the 1000 cap, a
// glide lasts 1 s and covers 500 points.
const float kDefaultAcceleration = -1000.0f;
// A bounce brings the content back in this time, at a constant speed.
const float kBounceTime = 0.2f;

} // namespace

// Bounce starts off and inertia on.
ScrollView::ScrollView()
    : m_pInnerContainer(nullptr)
    , m_eDirection(SCROLLVIEW_DIR_VERTICAL)
    , m_touchBeganPoint(CCPoint(0, 0))
    , m_touchMovedPoint(CCPoint(0, 0))
    , m_touchEndedPoint(CCPoint(0, 0))
    , m_touchMovingPoint(CCPoint(0, 0))
    , m_autoScrollDir(CCPoint(0, 0))
    , m_fTopBoundary(0.0f)
    , m_fBottomBoundary(0.0f)
    , m_fLeftBoundary(0.0f)
    , m_fRightBoundary(0.0f)
    , m_fBounceTopBoundary(0.0f)
    , m_fBounceBottomBoundary(0.0f)
    , m_fBounceLeftBoundary(0.0f)
    , m_fBounceRightBoundary(0.0f)
    , m_bAutoScroll(false)
    , m_fAutoScrollAddUpTime(0.0f)
    , m_fAutoScrollOriginalSpeed(0.0f)
    , m_fAutoScrollAcceleration(kDefaultAcceleration)
    , m_bIsAutoScrollSpeedAttenuated(false)
    , m_bNeedCheckAutoScrollDestination(false)
    , m_autoScrollDestination(CCPoint(0, 0))
    , m_bHasAutoScrollDestination(false)
    , m_bSlidEnabled(false)
    , m_fSlidTime(0.0f)
    , m_fChildFocusCancelOffset(5.0f)
    , m_bLeftBounceNeeded(false)
    , m_bTopBounceNeeded(false)
    , m_bRightBounceNeeded(false)
    , m_bBottomBounceNeeded(false)
    , m_bBounceEnabled(false)
    , m_bBouncing(false)
    , m_bounceDir(CCPoint(0, 0))
    , m_fBounceOriginalSpeed(0.0f)
    , m_bInertiaScrollEnabled(true)
    , m_pScrollViewEventListener(nullptr)
    , m_pfnScrollViewEventSelector(nullptr)
{
}

ScrollView::~ScrollView()
{
    // The listener was never retained, so it is only cleared.
    m_pScrollViewEventListener = nullptr;
    m_pfnScrollViewEventSelector = nullptr;
}

ScrollView* ScrollView::create()
{
    ScrollView* widget = new ScrollView();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool ScrollView::init()
{
    // The inner container comes from initRenderer; init fails if it is missing.
    if (!Layout::init() || !m_pInnerContainer) {
        return false;
    }
    setUpdateEnabled(true);
    setTouchEnabled(true);
    setClippingEnabled(true);
    // Touch is disabled on the container itself; the view handles the touches.
    m_pInnerContainer->setTouchEnabled(false);
    return true;
}

void ScrollView::initRenderer()
{
    Layout::initRenderer();
    m_pInnerContainer = Layout::create();
    if (m_pInnerContainer) {
        // Layout::addChild is called directly because this class's addChild forwards to the
        // container itself.
        Layout::addChild(m_pInnerContainer, 1, 1);
    }
}

std::string ScrollView::getDescription() const
{
    return "ScrollView";
}

void ScrollView::onEnter()
{
    Layout::onEnter();
    setUpdateEnabled(true);
    setTouchEnabled(true);
}

void ScrollView::onExit()
{
    setUpdateEnabled(false);
    setTouchEnabled(false);
    Layout::onExit();
}

void ScrollView::setDirection(SCROLLVIEW_DIR dir)
{
    m_eDirection = dir;
}

void ScrollView::addEventListenerScrollView(CCObject* target, SEL_ScrollViewEvent selector)
{
    m_pScrollViewEventListener = target;
    m_pfnScrollViewEventSelector = selector;
}

// ---- Size ------------------------------------------------------------------

void ScrollView::onSizeChanged()
{
    Layout::onSizeChanged();
    // With bounce off, the content's edges may not cross the view's edges; with bounce on, they
    // may come a third of the view inside. A 300-point-high view gives bounce limits at 100
    // (bottom) and 200 (top).
    m_fTopBoundary = m_size.height;
    m_fRightBoundary = m_size.width;
    const float bounceBoundaryParameterX = m_size.width / 3.0f;
    const float bounceBoundaryParameterY = m_size.height / 3.0f;
    m_fBounceTopBoundary = m_size.height - bounceBoundaryParameterY;
    m_fBounceBottomBoundary = bounceBoundaryParameterY;
    m_fBounceLeftBoundary = bounceBoundaryParameterX;
    m_fBounceRightBoundary = m_size.width - bounceBoundaryParameterX;
    if (!m_pInnerContainer) {
        return;
    }
    const CCSize innerSize = m_pInnerContainer->getSize();
    // The container is at least the view's size and is placed with its top at the view's top: a
    // 500-high container in a 300-high view sits at y = 300 − 500 = −200.
    const float innerSizeWidth = std::max(m_size.width, innerSize.width);
    const float innerSizeHeight = std::max(m_size.height, innerSize.height);
    m_pInnerContainer->setSize(CCSize(innerSizeWidth, innerSizeHeight));
    m_pInnerContainer->setPosition(CCPoint(0, m_size.height - innerSizeHeight));
}

void ScrollView::setInnerContainerSize(const CCSize& size)
{
    if (!m_pInnerContainer) {
        return;
    }
    // A size below the view's is raised to the view's.
    const float innerSizeWidth = size.width < m_size.width ? m_size.width : size.width;
    const float innerSizeHeight = size.height < m_size.height ? m_size.height : size.height;
    const CCSize originalInnerSize = m_pInnerContainer->getSize();
    m_pInnerContainer->setSize(CCSize(innerSizeWidth, innerSizeHeight));
    // Keep the top (and, for a right edge inside the view, the right) of
    // the content where it was.
    const float offsetY = originalInnerSize.height - innerSizeHeight;
    // Growing from 500 to 800 high gives offsetY −300, which moves the content down so its top
    // stays put. scrollChildren still clamps this and may fire edge events.
    switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
        scrollChildren(0.0f, offsetY);
        break;
    case SCROLLVIEW_DIR_HORIZONTAL:
        if (m_pInnerContainer->getRightInParent() <= m_size.width) {
            scrollChildren(originalInnerSize.width - innerSizeWidth, 0.0f);
        }
        break;
    case SCROLLVIEW_DIR_BOTH: {
        float offsetX = 0.0f;
        if (m_pInnerContainer->getRightInParent() <= m_size.width) {
            offsetX = originalInnerSize.width - innerSizeWidth;
        }
        scrollChildren(offsetX, offsetY);
        break;
    }
    default:
        break;
    }
    // Then no gap may show between the content and an edge of the view.
    const CCSize innerSize = m_pInnerContainer->getSize();
    const CCPoint anchor = m_pInnerContainer->getAnchorPoint();
    if (m_pInnerContainer->getLeftInParent() > 0.0f) {
        // A gap at the left puts the left edge at 0; the anchor term turns that edge into the
        // position to set.
        m_pInnerContainer->setPosition(CCPoint(anchor.x * innerSize.width, m_pInnerContainer->getPosition().y));
    }
    if (m_pInnerContainer->getRightInParent() < m_size.width) {
        m_pInnerContainer->setPosition(
            CCPoint(m_size.width - (1.0f - anchor.x) * innerSize.width, m_pInnerContainer->getPosition().y));
    }
    if (m_pInnerContainer->getPosition().y > 0.0f) {
        m_pInnerContainer->setPosition(CCPoint(m_pInnerContainer->getPosition().x, anchor.y * innerSize.height));
    }
    if (m_pInnerContainer->getTopInParent() < m_size.height) {
        m_pInnerContainer->setPosition(
            CCPoint(m_pInnerContainer->getPosition().x, m_size.height - (1.0f - anchor.y) * innerSize.height));
    }
}

const CCSize& ScrollView::getInnerContainerSize() const
{
    return m_pInnerContainer->getSize();
}

// ---- Children ----------------------------------------------------------------

void ScrollView::addChild(CCNode* child)
{
    // Children always go into the inner container, which exists once init has succeeded.
    m_pInnerContainer->addChild(child);
}

void ScrollView::addChild(CCNode* child, int zOrder)
{
    m_pInnerContainer->addChild(child, zOrder);
}

void ScrollView::addChild(CCNode* child, int zOrder, int tag)
{
    m_pInnerContainer->addChild(child, zOrder, tag);
}

CCNode* ScrollView::getChildByTag(int tag)
{
    // Lookups by tag, by name and through the child list all see the container's children, not the
    // container.
    return m_pInnerContainer->getChildByTag(tag);
}

CCArray* ScrollView::getChildren()
{
    return m_pInnerContainer->getChildren();
}

unsigned int ScrollView::getChildrenCount() const
{
    return m_pInnerContainer->getChildrenCount();
}

void ScrollView::removeChild(CCNode* child, bool cleanup)
{
    m_pInnerContainer->removeChild(child, cleanup);
}

void ScrollView::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup)
{
    m_pInnerContainer->removeAllChildrenWithCleanup(cleanup);
}

Widget* ScrollView::getChildByName(const char* name)
{
    return m_pInnerContainer->getChildByName(name);
}

void ScrollView::setLayoutType(LayoutType type)
{
    // The layout type is the container's, since the container places the children.
    m_pInnerContainer->setLayoutType(type);
}

LayoutType ScrollView::getLayoutType() const
{
    return m_pInnerContainer->getLayoutType();
}

void ScrollView::doLayout()
{
    // Only clears the flag; the view runs no layout pass of its own over the container.
    m_bDoLayoutDirty = false;
}

void ScrollView::setClippingEnabled(bool enabled)
{
    Layout::setClippingEnabled(enabled);
}

// ---- Moving the content ------------------------------------------------------

void ScrollView::moveChildren(float offsetX, float offsetY)
{
    // Moves without bounds; scrollChildren is the bounded path.
    const CCPoint& pos = m_pInnerContainer->getPosition();
    m_pInnerContainer->setPosition(CCPoint(pos.x + offsetX, pos.y + offsetY));
}

bool ScrollView::scrollChildren(float touchOffsetX, float touchOffsetY)
{
    // The scrolling event fires on every call, even one that ends up not moving.
    scrollingEvent();
    bool scrollEnabled = true;
    // Without bounce the limits are 0 at the bottom and the view height at the top; with bounce
    // they lie a third of the view inside.
    const float topLimit = m_bBounceEnabled ? m_fBounceTopBoundary : m_fTopBoundary;
    const float bottomLimit = m_bBounceEnabled ? m_fBounceBottomBoundary : m_fBottomBoundary;
    const float leftLimit = m_bBounceEnabled ? m_fBounceLeftBoundary : m_fLeftBoundary;
    const float rightLimit = m_bBounceEnabled ? m_fBounceRightBoundary : m_fRightBoundary;
    float dx = touchOffsetX;
    float dy = touchOffsetY;
    auto checkBottom = [&]() {
        const float bottom = m_pInnerContainer->getBottomInParent();
        // Moving up, the bottom edge may rise only to the bottom limit. Bottom at −10, dy 30 and
        // limit 0 give dy 10, a scroll-to-bottom event and a false result.
        if (bottom + dy >= bottomLimit) {
            dy = bottomLimit - bottom;
            scrollToBottomEvent();
            scrollEnabled = false;
        }
    };
    auto checkTop = [&]() {
        const float top = m_pInnerContainer->getTopInParent();
        // Moving down, the top edge may fall only to the top limit.
        if (top + dy <= topLimit) {
            dy = topLimit - top;
            scrollToTopEvent();
            scrollEnabled = false;
        }
    };
    auto checkLeft = [&]() {
        const float left = m_pInnerContainer->getLeftInParent();
        if (left + dx >= leftLimit) {
            dx = leftLimit - left;
            scrollToLeftEvent();
            scrollEnabled = false;
        }
    };
    auto checkRight = [&]() {
        const float right = m_pInnerContainer->getRightInParent();
        if (right + dx <= rightLimit) {
            dx = rightLimit - right;
            scrollToRightEvent();
            scrollEnabled = false;
        }
    };
    switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
        // Vertical and horizontal run both checks for their axis whatever the sign of the offset.
        checkBottom();
        checkTop();
        moveChildren(0.0f, dy);
        break;
    case SCROLLVIEW_DIR_HORIZONTAL:
        checkRight();
        checkLeft();
        moveChildren(dx, 0.0f);
        break;
    case SCROLLVIEW_DIR_BOTH:
        // With both axes, only the edges the move heads toward are checked; a zero move checks
        // none and moves by zero.
        if (dx > 0.0f && dy > 0.0f) {
            checkLeft();
            checkBottom();
        } else if (dx < 0.0f && dy > 0.0f) {
            checkRight();
            checkBottom();
        } else if (dx < 0.0f && dy < 0.0f) {
            checkRight();
            checkTop();
        } else if (dx > 0.0f && dy < 0.0f) {
            checkLeft();
            checkTop();
        } else if (dx == 0.0f && dy > 0.0f) {
            checkBottom();
        } else if (dx == 0.0f && dy < 0.0f) {
            checkTop();
        } else if (dx < 0.0f && dy == 0.0f) {
            checkRight();
        } else if (dx > 0.0f && dy == 0.0f) {
            checkLeft();
        }
        moveChildren(dx, dy);
        break;
    default:
        break;
    }
    // False whenever any edge clamped the move; glides stop on it.
    return scrollEnabled;
}

// ---- Touches -----------------------------------------------------------------

bool ScrollView::onTouchBegan(CCTouch* touch, CCEvent* event)
{
    const bool pass = Layout::onTouchBegan(touch, event);
    // Only a touch that hit the view starts the drag.
    if (m_bHitted) {
        handlePressLogic(m_touchStartPos);
    }
    return pass;
}

void ScrollView::onTouchMoved(CCTouch* touch, CCEvent* event)
{
    Layout::onTouchMoved(touch, event);
    handleMoveLogic(m_touchMovePos);
}

void ScrollView::onTouchEnded(CCTouch* touch, CCEvent* event)
{
    Layout::onTouchEnded(touch, event);
    handleReleaseLogic(m_touchEndPos);
}

void ScrollView::onTouchCancelled(CCTouch* touch, CCEvent* event)
{
    Layout::onTouchCancelled(touch, event);
    handleReleaseLogic(touch->getLocation());
}

// Long clicks do nothing in a scroll view.
void ScrollView::onTouchLongClicked(const CCPoint&) {}

void ScrollView::handlePressLogic(const CCPoint& touchPoint)
{
    m_touchBeganPoint = convertToNodeSpace(touchPoint);
    m_touchMovingPoint = m_touchBeganPoint;
    // A press stops any glide or bounce, so the finger catches moving content. It also restarts
    // the drag timer that update() advances.
    stopAutoScrollChildren();
    stopBounceChildren();
    m_fSlidTime = 0.0f;
    m_bSlidEnabled = true;
}

void ScrollView::handleMoveLogic(const CCPoint& touchPoint)
{
    m_touchMovedPoint = convertToNodeSpace(touchPoint);
    // Each move scrolls by the distance since the previous move, not since the press.
    const CCPoint delta = m_touchMovedPoint - m_touchMovingPoint;
    m_touchMovingPoint = m_touchMovedPoint;
    switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
        scrollChildren(0.0f, delta.y);
        break;
    case SCROLLVIEW_DIR_HORIZONTAL:
        scrollChildren(delta.x, 0.0f);
        break;
    case SCROLLVIEW_DIR_BOTH:
        scrollChildren(delta.x, delta.y);
        break;
    default:
        break;
    }
}

void ScrollView::handleReleaseLogic(const CCPoint& touchPoint)
{
    m_touchEndedPoint = convertToNodeSpace(touchPoint);
    // The timer still holds the drag's length here; it stops only after endRecordSlidAction has
    // read it.
    endRecordSlidAction();
    m_bSlidEnabled = false;
}

void ScrollView::interceptTouchEvent(int handleState, Widget* sender, const CCPoint& touchPoint)
{
    switch (handleState) {
    case 0:
        handlePressLogic(touchPoint);
        break;
    case 1:
        // A child keeps the touch until the finger is more than 5 points (straight-line distance)
        // from where the child's touch began; the child then loses focus. The first move taken
        // over scrolls by the whole travel since the press, because m_touchMovingPoint still holds
        // the press point.
        if (sender && ccpDistance(sender->getTouchStartPos(), touchPoint) > m_fChildFocusCancelOffset) {
            sender->setFocused(false);
            handleMoveLogic(touchPoint);
        }
        break;
    case 2:
    case 3:
        // Cancelled is handled as a release.
        handleReleaseLogic(touchPoint);
        break;
    default:
        break;
    }
}

void ScrollView::checkChildInfo(int handleState, Widget* sender, const CCPoint& touchPoint)
{
    interceptTouchEvent(handleState, sender, touchPoint);
}

// ---- Release and glides --------------------------------------------------------

void ScrollView::endRecordSlidAction()
{
    // A needed bounce wins over inertia.
    if (checkNeedBounce()) {
        return;
    }
    // A drag of 0.016 s or less starts no glide.
    if (!m_bInertiaScrollEnabled || m_fSlidTime <= kMinSlideTime) {
        return;
    }
    float totalDis = 0.0f;
    CCPoint dir;
    switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
        totalDis = m_touchEndedPoint.y - m_touchBeganPoint.y;
        // A zero distance counts as up, with speed 0.
        dir = totalDis < 0.0f ? kScrollDown : kScrollUp;
        break;
    case SCROLLVIEW_DIR_HORIZONTAL:
        totalDis = m_touchEndedPoint.x - m_touchBeganPoint.x;
        dir = totalDis < 0.0f ? kScrollLeft : kScrollRight;
        break;
    case SCROLLVIEW_DIR_BOTH: {
        const CCPoint subVector = m_touchEndedPoint - m_touchBeganPoint;
        totalDis = ccpLength(subVector);
        dir = ccpNormalize(subVector);
        break;
    }
    default:
        break;
    }
    // Speed is the whole drag distance over its time, capped: 150 points in 0.1 s gives 1500, cut
    // to 1000.
    const float orSpeed = std::min(std::fabs(totalDis) / m_fSlidTime, kMaxInertiaSpeed);
    startAutoScrollChildrenWithOriginalSpeed(dir, orSpeed, true, kDefaultAcceleration);
    m_fSlidTime = 0.0f;
}

void ScrollView::startAutoScrollChildrenWithOriginalSpeed(const CCPoint& dir, float v, bool attenuated,
                                                          float acceleration)
{
    // Resets the elapsed time and clears any destination; callers with a target set it again
    // afterwards.
    stopAutoScrollChildren();
    m_bHasAutoScrollDestination = false;
    m_autoScrollDir = dir;
    m_bIsAutoScrollSpeedAttenuated = attenuated;
    m_fAutoScrollOriginalSpeed = v;
    m_bAutoScroll = true;
    m_fAutoScrollAcceleration = acceleration;
}

void ScrollView::startAutoScrollChildrenWithDestination(const CCPoint& des, float time, bool attenuated)
{
    if (!(time > 0.0f)) {
        // No time to glide in (the speed would be infinite): arrive now.
        stopAutoScrollChildren();
        jumpToDestination(des);
        return;
    }
    m_bNeedCheckAutoScrollDestination = false;
    m_autoScrollDestination = des;
    const CCPoint dis = des - m_pInnerContainer->getPosition();
    const CCPoint dir = ccpNormalize(dis);
    const float distance = ccpLength(dis);
    float orSpeed = 0.0f;
    float acceleration = kDefaultAcceleration;
    if (attenuated) {
        // An attenuated glide starts at 2d/t and slows at 2d/t², so the speed reaches 0 after
        // exactly t having covered d (2d − d = d). For d = 300 and t = 0.5 that is 1200 points/s
        // slowing at 2400.
        acceleration = -(2.0f * distance) / (time * time);
        orSpeed = 2.0f * distance / time;
    } else {
        // Otherwise the speed is a constant d/t, and each frame is checked against the destination
        // so the glide stops on it.
        m_bNeedCheckAutoScrollDestination = true;
        orSpeed = distance / time;
    }
    startAutoScrollChildrenWithOriginalSpeed(dir, orSpeed, attenuated, acceleration);
    // Set after starting, because startAutoScrollChildrenWithOriginalSpeed clears it.
    m_bHasAutoScrollDestination = true;
}

void ScrollView::stopAutoScrollChildren()
{
    m_bAutoScroll = false;
    m_fAutoScrollOriginalSpeed = 0.0f;
    m_fAutoScrollAddUpTime = 0.0f;
}

void ScrollView::autoScrollChildren(float dt)
{
    const float lastTime = m_fAutoScrollAddUpTime;
    // Elapsed time since the glide began; lastTime is where this frame starts.
    m_fAutoScrollAddUpTime += dt;
    bool stop = false;
    if (m_bIsAutoScrollSpeedAttenuated) {
        // Speed at the end of this frame, from the elapsed time.
        const float nowSpeed = m_fAutoScrollOriginalSpeed + m_fAutoScrollAcceleration * m_fAutoScrollAddUpTime;
        if (nowSpeed <= 0.0f) {
            // The speed runs out within this frame; a glide to a target
            // covers the rest of the way instead of stopping short of it.
            if (m_bHasAutoScrollDestination) {
                const CCPoint rest = m_autoScrollDestination - m_pInnerContainer->getPosition();
                if (rest.x != 0.0f || rest.y != 0.0f) {
                    scrollChildren(rest.x, rest.y);
                }
            }
            // Without a destination, the frame in which the speed runs out adds no travel.
            stop = true;
        } else {
            // The frame's travel is the speed at its midpoint times dt, which is exact under
            // constant deceleration. With v0 1000, a −1000 and a first frame of 0.1 s, that gives
            // (1000 − 50) × 0.1 = 95 points.
            const float timeParam = lastTime * 2.0f + dt;
            const float offset =
                (m_fAutoScrollOriginalSpeed + m_fAutoScrollAcceleration * timeParam * 0.5f) * dt;
            stop = !scrollChildren(offset * m_autoScrollDir.x, offset * m_autoScrollDir.y);
        }
    } else if (m_bNeedCheckAutoScrollDestination) {
        float xOffset = m_autoScrollDir.x * dt * m_fAutoScrollOriginalSpeed;
        float yOffset = m_autoScrollDir.y * dt * m_fAutoScrollOriginalSpeed;
        // The destination check trims the offsets first; scrollChildren may then trim them further
        // at an edge.
        const bool notDone = checkCustomScrollDestination(&xOffset, &yOffset);
        const bool scrollCheck = scrollChildren(xOffset, yOffset);
        stop = !notDone || !scrollCheck;
    } else {
        stop = !scrollChildren(m_autoScrollDir.x * dt * m_fAutoScrollOriginalSpeed,
                               m_autoScrollDir.y * dt * m_fAutoScrollOriginalSpeed);
    }
    // A stopped glide may have left a gap at an edge, and checkNeedBounce then starts the bounce
    // back.
    if (stop) {
        stopAutoScrollChildren();
        checkNeedBounce();
    }
}

bool ScrollView::checkCustomScrollDestination(float* touchOffsetX, float* touchOffsetY)
{
    bool scrollEnabled = true;
    const float left = m_pInnerContainer->getLeftInParent();
    const float bottom = m_pInnerContainer->getBottomInParent();
    // The destination is a position of the content; its left and bottom
    // edges are compared with it whichever way the content moves, so that
    // a glide stops there and not only at an edge of the view.
    auto checkX = [&](bool positive) {
        if (positive ? left + *touchOffsetX >= m_autoScrollDestination.x
                     : left + *touchOffsetX <= m_autoScrollDestination.x) {
            *touchOffsetX = m_autoScrollDestination.x - left;
            scrollEnabled = false;
        }
    };
    auto checkY = [&](bool positive) {
        if (positive ? bottom + *touchOffsetY >= m_autoScrollDestination.y
                     : bottom + *touchOffsetY <= m_autoScrollDestination.y) {
            *touchOffsetY = m_autoScrollDestination.y - bottom;
            scrollEnabled = false;
        }
    };
    // Vertical and horizontal take the side from the glide's direction. With both axes, the side
    // comes from the sign of each offset, and an axis that does not move is skipped.
    switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
        checkY(m_autoScrollDir.y > 0.0f);
        break;
    case SCROLLVIEW_DIR_HORIZONTAL:
        checkX(m_autoScrollDir.x > 0.0f);
        break;
    case SCROLLVIEW_DIR_BOTH:
        if (*touchOffsetX != 0.0f) {
            checkX(*touchOffsetX > 0.0f);
        }
        if (*touchOffsetY != 0.0f) {
            checkY(*touchOffsetY > 0.0f);
        }
        break;
    default:
        break;
    }
    // False once an offset was trimmed, meaning the destination is reached.
    return scrollEnabled;
}

void ScrollView::update(float dt)
{
    // Order within a frame: glide, then bounce, then the drag timer.
    if (m_bAutoScroll) {
        autoScrollChildren(dt);
    }
    if (m_bBouncing) {
        bounceChildren(dt);
    }
    if (m_bSlidEnabled) {
        m_fSlidTime += dt;
    }
}

// ---- Bounce ------------------------------------------------------------------

void ScrollView::checkBounceBoundary()
{
    // An edge needs a bounce when a gap shows between it and the view's edge: the bottom above 0,
    // the top below the height, and so on. Each edge found fires its scroll-to event.
    const float bottom = m_pInnerContainer->getBottomInParent();
    m_bBottomBounceNeeded = bottom > m_fBottomBoundary;
    if (m_bBottomBounceNeeded) {
        scrollToBottomEvent();
    }
    const float top = m_pInnerContainer->getTopInParent();
    m_bTopBounceNeeded = top < m_fTopBoundary;
    if (m_bTopBounceNeeded) {
        scrollToTopEvent();
    }
    const float right = m_pInnerContainer->getRightInParent();
    m_bRightBounceNeeded = right < m_fRightBoundary;
    if (m_bRightBounceNeeded) {
        scrollToRightEvent();
    }
    const float left = m_pInnerContainer->getLeftInParent();
    m_bLeftBounceNeeded = left > m_fLeftBoundary;
    if (m_bLeftBounceNeeded) {
        scrollToLeftEvent();
    }
}

bool ScrollView::checkNeedBounce()
{
    if (!m_bBounceEnabled) {
        return false;
    }
    checkBounceBoundary();
    if (!m_bTopBounceNeeded && !m_bBottomBounceNeeded && !m_bLeftBounceNeeded && !m_bRightBounceNeeded) {
        return false;
    }
    const float left = m_pInnerContainer->getLeftInParent();
    const float right = m_pInnerContainer->getRightInParent();
    const float top = m_pInnerContainer->getTopInParent();
    const float bottom = m_pInnerContainer->getBottomInParent();
    const float w = m_size.width;
    const float h = m_size.height;
    CCPoint back;
    // Two edges at a corner bounce back along both axes at once; otherwise only the one edge's
    // axis moves.
    if (m_bTopBounceNeeded && m_bLeftBounceNeeded) {
        back = CCPoint(0.0f, h) - CCPoint(left, top);
    } else if (m_bTopBounceNeeded && m_bRightBounceNeeded) {
        back = CCPoint(w, h) - CCPoint(right, top);
    } else if (m_bBottomBounceNeeded && m_bLeftBounceNeeded) {
        back = CCPoint(0.0f, 0.0f) - CCPoint(left, bottom);
    } else if (m_bBottomBounceNeeded && m_bRightBounceNeeded) {
        back = CCPoint(w, 0.0f) - CCPoint(right, bottom);
    } else if (m_bTopBounceNeeded) {
        back = CCPoint(0.0f, h - top);
    } else if (m_bBottomBounceNeeded) {
        back = CCPoint(0.0f, -bottom);
    } else if (m_bLeftBounceNeeded) {
        back = CCPoint(-left, 0.0f);
    } else {
        back = CCPoint(w - right, 0.0f);
    }
    // Every bounce takes 0.2 s: a 50-point gap at the top gives a speed of 250 points/s.
    m_bounceDir = ccpNormalize(back);
    startBounceChildren(ccpLength(back) / kBounceTime);
    // True tells endRecordSlidAction to skip the inertial glide.
    return true;
}

void ScrollView::startBounceChildren(float v)
{
    m_fBounceOriginalSpeed = v;
    m_bBouncing = true;
}

void ScrollView::stopBounceChildren()
{
    m_bBouncing = false;
    m_fBounceOriginalSpeed = 0.0f;
    m_bLeftBounceNeeded = false;
    m_bRightBounceNeeded = false;
    m_bTopBounceNeeded = false;
    m_bBottomBounceNeeded = false;
}

void ScrollView::bounceChildren(float dt)
{
    // A zero speed, as for a zero-length way back, just ends the bounce.
    if (m_fBounceOriginalSpeed <= 0.0f) {
        stopBounceChildren();
        return;
    }
    const CCPoint offset = m_bounceDir * (m_fBounceOriginalSpeed * dt);
    if (!bounceScrollChildren(offset.x, offset.y)) {
        stopBounceChildren();
    }
}

bool ScrollView::bounceScrollChildren(float touchOffsetX, float touchOffsetY)
{
    bool scrollEnabled = true;
    float dx = touchOffsetX;
    float dy = touchOffsetY;
    // The bounce moves content toward the view's edges, so each check stops an edge at its view
    // edge from inside. Moving up, for example, the top may rise only to the view height.
    auto checkTop = [&]() {
        const float top = m_pInnerContainer->getTopInParent();
        if (top + dy >= m_fTopBoundary) {
            dy = m_fTopBoundary - top;
            bounceTopEvent();
            scrollEnabled = false;
        }
    };
    auto checkBottom = [&]() {
        const float bottom = m_pInnerContainer->getBottomInParent();
        if (bottom + dy <= m_fBottomBoundary) {
            dy = m_fBottomBoundary - bottom;
            bounceBottomEvent();
            scrollEnabled = false;
        }
    };
    auto checkLeft = [&]() {
        const float left = m_pInnerContainer->getLeftInParent();
        if (left + dx <= m_fLeftBoundary) {
            dx = m_fLeftBoundary - left;
            bounceLeftEvent();
            scrollEnabled = false;
        }
    };
    auto checkRight = [&]() {
        const float right = m_pInnerContainer->getRightInParent();
        if (right + dx >= m_fRightBoundary) {
            dx = m_fRightBoundary - right;
            bounceRightEvent();
            scrollEnabled = false;
        }
    };
    // Only the edges the move heads toward are checked.
    if (dx > 0.0f && dy > 0.0f) {
        checkRight();
        checkTop();
    } else if (dx < 0.0f && dy > 0.0f) {
        checkLeft();
        checkTop();
    } else if (dx < 0.0f && dy < 0.0f) {
        checkLeft();
        checkBottom();
    } else if (dx > 0.0f && dy < 0.0f) {
        checkRight();
        checkBottom();
    } else if (dx == 0.0f && dy > 0.0f) {
        checkTop();
    } else if (dx == 0.0f && dy < 0.0f) {
        checkBottom();
    } else if (dx > 0.0f && dy == 0.0f) {
        checkRight();
    } else if (dx < 0.0f && dy == 0.0f) {
        checkLeft();
    } else {
        // A zero move changes nothing and lets the bounce go on.
        return true;
    }
    moveChildren(dx, dy);
    // False once an edge has landed, which ends the bounce.
    return scrollEnabled;
}

// ---- Programmatic scrolling ----------------------------------------------------

void ScrollView::jumpToDestination(const CCPoint& des)
{
    float finalOffsetX = des.x;
    float finalOffsetY = des.y;
    const CCSize& inner = m_pInnerContainer->getSize();
    switch (m_eDirection) {
    case SCROLLVIEW_DIR_VERTICAL:
        // Only a non-positive coordinate is clamped, to the lowest the content may go: view height
        // 300, content 800 and des.y −700 give max(−700, −500) = −500. A positive coordinate is
        // used as given.
        if (des.y <= 0.0f) {
            finalOffsetY = std::max(des.y, m_size.height - inner.height);
        }
        break;
    case SCROLLVIEW_DIR_HORIZONTAL:
        if (des.x <= 0.0f) {
            finalOffsetX = std::max(des.x, m_size.width - inner.width);
        }
        break;
    case SCROLLVIEW_DIR_BOTH:
        if (des.y <= 0.0f) {
            finalOffsetY = std::max(des.y, m_size.height - inner.height);
        }
        if (des.x <= 0.0f) {
            finalOffsetX = std::max(des.x, m_size.width - inner.width);
        }
        break;
    default:
        break;
    }
    m_pInnerContainer->setPosition(CCPoint(finalOffsetX, finalOffsetY));
}

namespace {

// The targets of the scroll and jump operations, in the view's space.
struct Targets {
    float x, y;         // the content's current position
    float top, bottom;  // y showing the top, the bottom of the content
    float left, right;  // x showing the left, the right of the content
};

Targets targetsOf(Layout* inner, const CCSize& view)
{
    const CCPoint& pos = inner->getPosition();
    const CCSize& size = inner->getSize();
    // top is the y that shows the content's top: view height 300 and content 800 give −500. right
    // is likewise view width minus content width.
    return Targets{pos.x, pos.y, view.height - size.height, 0.0f, 0.0f, view.width - size.width};
}

} // namespace

void ScrollView::scrollToTop(float time, bool attenuated)
{
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    startAutoScrollChildrenWithDestination(CCPoint(t.x, t.top), time, attenuated);
}

void ScrollView::scrollToBottom(float time, bool attenuated)
{
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    startAutoScrollChildrenWithDestination(CCPoint(t.x, t.bottom), time, attenuated);
}

void ScrollView::scrollToLeft(float time, bool attenuated)
{
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    startAutoScrollChildrenWithDestination(CCPoint(t.left, t.y), time, attenuated);
}

void ScrollView::scrollToRight(float time, bool attenuated)
{
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    startAutoScrollChildrenWithDestination(CCPoint(t.right, t.y), time, attenuated);
}

void ScrollView::scrollToTopLeft(float time, bool attenuated)
{
    // Corner targets need both axes; in any other direction the call does nothing.
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    startAutoScrollChildrenWithDestination(CCPoint(t.left, t.top), time, attenuated);
}

void ScrollView::scrollToTopRight(float time, bool attenuated)
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    startAutoScrollChildrenWithDestination(CCPoint(t.right, t.top), time, attenuated);
}

void ScrollView::scrollToBottomLeft(float time, bool attenuated)
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    startAutoScrollChildrenWithDestination(CCPoint(t.left, t.bottom), time, attenuated);
}

void ScrollView::scrollToBottomRight(float time, bool attenuated)
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    startAutoScrollChildrenWithDestination(CCPoint(t.right, t.bottom), time, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated)
{
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    // 0 percent is the top and 100 the bottom (y 0): with top −500, 50 percent gives −250.
    startAutoScrollChildrenWithDestination(CCPoint(t.x, t.top - percent * t.top / 100.0f), time, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated)
{
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    // 0 percent is the left (x 0) and 100 the right: with right −680, 25 percent gives −170.
    startAutoScrollChildrenWithDestination(CCPoint(percent * t.right / 100.0f, t.y), time, attenuated);
}

void ScrollView::scrollToPercentBothDirection(const CCPoint& percent, float time, bool attenuated)
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    startAutoScrollChildrenWithDestination(
        CCPoint(percent.x * t.right / 100.0f, t.top - percent.y * t.top / 100.0f), time, attenuated);
}

void ScrollView::jumpToTop()
{
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    // Jumps set the position at once through jumpToDestination, without a glide or events.
    jumpToDestination(CCPoint(t.x, t.top));
}

void ScrollView::jumpToBottom()
{
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    jumpToDestination(CCPoint(t.x, t.bottom));
}

void ScrollView::jumpToLeft()
{
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    jumpToDestination(CCPoint(t.left, t.y));
}

void ScrollView::jumpToRight()
{
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    jumpToDestination(CCPoint(t.right, t.y));
}

void ScrollView::jumpToTopLeft()
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    jumpToDestination(CCPoint(t.left, t.top));
}

void ScrollView::jumpToTopRight()
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    jumpToDestination(CCPoint(t.right, t.top));
}

void ScrollView::jumpToBottomLeft()
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    jumpToDestination(CCPoint(t.left, t.bottom));
}

void ScrollView::jumpToBottomRight()
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    jumpToDestination(CCPoint(t.right, t.bottom));
}

void ScrollView::jumpToPercentVertical(float percent)
{
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    jumpToDestination(CCPoint(t.x, t.top - percent * t.top / 100.0f));
}

void ScrollView::jumpToPercentHorizontal(float percent)
{
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    jumpToDestination(CCPoint(percent * t.right / 100.0f, t.y));
}

void ScrollView::jumpToPercentBothDirection(const CCPoint& percent)
{
    if (m_eDirection != SCROLLVIEW_DIR_BOTH) {
        return;
    }
    const Targets t = targetsOf(m_pInnerContainer, m_size);
    jumpToDestination(CCPoint(percent.x * t.right / 100.0f, t.top - percent.y * t.top / 100.0f));
}

// ---- Events --------------------------------------------------------------------

void ScrollView::sendScrollEvent(ScrollviewEventType event)
{
    // Both the target and the selector must be set; the target is not retained.
    if (m_pScrollViewEventListener && m_pfnScrollViewEventSelector) {
        (m_pScrollViewEventListener->*m_pfnScrollViewEventSelector)(this, event);
    }
}

void ScrollView::scrollToTopEvent()
{
    sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_TOP);
}

void ScrollView::scrollToBottomEvent()
{
    sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM);
}

void ScrollView::scrollToLeftEvent()
{
    sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_LEFT);
}

void ScrollView::scrollToRightEvent()
{
    sendScrollEvent(SCROLLVIEW_EVENT_SCROLL_TO_RIGHT);
}

void ScrollView::scrollingEvent()
{
    sendScrollEvent(SCROLLVIEW_EVENT_SCROLLING);
}

void ScrollView::bounceTopEvent()
{
    sendScrollEvent(SCROLLVIEW_EVENT_BOUNCE_TOP);
}

void ScrollView::bounceBottomEvent()
{
    sendScrollEvent(SCROLLVIEW_EVENT_BOUNCE_BOTTOM);
}

void ScrollView::bounceLeftEvent()
{
    sendScrollEvent(SCROLLVIEW_EVENT_BOUNCE_LEFT);
}

void ScrollView::bounceRightEvent()
{
    sendScrollEvent(SCROLLVIEW_EVENT_BOUNCE_RIGHT);
}

// ---- Cloning -------------------------------------------------------------------

Widget* ScrollView::createCloneInstance()
{
    return ScrollView::create();
}

void ScrollView::copyClonedWidgetChildren(Widget* model)
{
    Layout::copyClonedWidgetChildren(model);
}

void ScrollView::copySpecialProperties(Widget* widget)
{
    // Properties are copied only from another ScrollView.
    ScrollView* scrollView = dynamic_cast<ScrollView*>(widget);
    if (!scrollView) {
        return;
    }
    Layout::copySpecialProperties(widget);
    // The panel properties carry the view's own (absolute) type; the items
    // are placed by the inner container's.
    setLayoutType(scrollView->getLayoutType());
    // setInnerContainerSize reads m_eDirection, which at this point is still this view's own,
    // since the direction is copied next.
    setInnerContainerSize(scrollView->getInnerContainerSize());
    setDirection(scrollView->getDirection());
    // The bounce and inertia flags are copied directly, without setters.
    m_bBounceEnabled = scrollView->m_bBounceEnabled;
    m_bInertiaScrollEnabled = scrollView->m_bInertiaScrollEnabled;
}

void ScrollView::dropEventListener(CCObject* target)
{
    // Only a matching target is cleared; the base class still gets the call.
    if (target && m_pScrollViewEventListener == target) {
        m_pScrollViewEventListener = nullptr;
        m_pfnScrollViewEventSelector = nullptr;
    }
    Layout::dropEventListener(target);
}

} // namespace gui
} // namespace engine
