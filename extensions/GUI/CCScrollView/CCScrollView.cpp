/*
 * Scrolls and zooms a container node inside a fixed view rectangle, where the container's position
 * is the content offset and its scale is the zoom. One finger drags the container once it has
 * moved past a small threshold, and two fingers pinch to zoom around their midpoint. When a
 * dragging finger lifts, a per-frame glide replays the last step with decay, then
 * relocateContainer bounces the container back inside its limits. During visit, scissor and
 * culling keep drawing inside the view's screen box. The delegate hears of every scroll and zoom,
 * and script handlers are kept per event type and handed back to the script engine when replaced,
 * removed or destroyed.
 */
#include "extensions/GUI/CCScrollView/CCScrollView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/CCDirector.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/base/CCArray.h"
#include "engine/base_nodes/CCCullingClip.h"
#include "engine/effects/CCGrid.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCDevice.h"
#include "engine/platform/CCEGLView.h"
#include "engine/platform/CCGL.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/support/CCPointExtension.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "engine/touch_dispatcher/CCTouchDispatcher.h"

namespace engine {
namespace extension {

namespace {

// The glide keeps this share of its speed from one frame to the next, and
// stops once a step is no longer than the stop distance (points).
const float kDecelerationFactor = 0.95f;
// Speed falls by a factor of 0.95 per frame, so a glide that starts at 20 points a frame drops to
// 1 point after about 59 frames and then stops.
const float kStopDistance = 1.0f;
// Bounces back and animated offsets or zooms.
const float kBounceDuration = 0.15f;
// How far past its edges the container may be dragged, as a share of the
// view size.
const float kInsetRatio = 0.2f;
// A finger has to travel this far (inches) before a drag scrolls.
const float kMoveInch = 7.0f / 160.0f;

// Scales the points by the mean of the GL view's X and Y scale and divides by the device DPI. At
// scale 1 and 160 DPI, a 7-point move gives 7/160 inches, exactly kMoveInch.
float pointsToInches(float points)
{
    CCEGLView* glView = CCEGLView::sharedOpenGLView();
    const float factor = (glView->getScaleX() + glView->getScaleY()) / 2;
    return points * factor / CCDevice::getDPI();
}

} // namespace

// Members stay null or zero until initWithViewSize runs. The touch array starts null, so the
// destructor and initWithViewSize check it before releasing.
CCScrollView::CCScrollView()
    : m_pDelegate(nullptr)
    , m_eDirection(kCCScrollViewDirectionBoth)
    , m_bDragging(false)
    , m_pContainer(nullptr)
    , m_bTouchMoved(false)
    , m_bBounceable(false)
    , m_bClippingToBounds(false)
    , m_fTouchLength(0.0f)
    , m_pTouches(nullptr)
    , m_fMinScale(0.0f)
    , m_fMaxScale(0.0f)
    , m_bScissorRestored(false)
{
}

// Both script handlers are unregistered so the script engine drops its references to them.
CCScrollView::~CCScrollView()
{
    // The user object may serve this view (a script delegate or data
    // source): it goes while the view is still whole.
    setUserObject(nullptr);
    if (m_pTouches) {
        m_pTouches->release();
    }
    unregisterScriptHandler(kScrollViewScroll);
    unregisterScriptHandler(kScrollViewZoom);
}

// On failure the half-built view is logged and deleted rather than autoreleased, and the caller
// gets null.
CCScrollView* CCScrollView::create(CCSize size, CCNode* container)
{
    CCScrollView* view = new CCScrollView();
    if (view->initWithViewSize(size, container)) {
        view->autorelease();
        return view;
    }
    CCLog("CCScrollView::create: the scroll view could not be set up (is there a director?)");
    delete view;
    return nullptr;
}

CCScrollView* CCScrollView::create()
{
    CCScrollView* view = new CCScrollView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    CCLog("CCScrollView::create: the scroll view could not be set up (is there a director?)");
    delete view;
    return nullptr;
}

bool CCScrollView::init()
{
    // A 200 by 200 view with a container layer of its own.
    return initWithViewSize(CCSize(200, 200), nullptr);
}

bool CCScrollView::initWithViewSize(CCSize size, CCNode* container)
{
    if (!CCLayer::init()) {
        return false;
    }
    // Without a container, a fresh layer is made with its anchor at the lower left, so its
    // position is the offset of its lower-left corner.
    m_pContainer = container;
    if (!m_pContainer) {
        m_pContainer = CCLayer::create();
        if (!m_pContainer) {
            return false;
        }
        m_pContainer->ignoreAnchorPointForPosition(false);
        m_pContainer->setAnchorPoint(CCPoint(0.0f, 0.0f));
    }
    setViewSize(size);
    setTouchEnabled(true);
    // Releases any touch array from an earlier init, so initialising twice does not keep two
    // arrays.
    if (m_pTouches) {
        m_pTouches->release();
    }
    m_pTouches = new CCArray();
    m_pTouches->init();
    m_pDelegate = nullptr;
    m_bBounceable = true;
    m_bClippingToBounds = true;
    m_eDirection = kCCScrollViewDirectionBoth;
    m_pContainer->setPosition(CCPoint(0.0f, 0.0f));
    m_fTouchLength = 0.0f;
    // Goes through this class's addChild, which sees the container itself and adds it to the
    // layer. Every other child goes into the container.
    addChild(m_pContainer);
    // Min and max scale both start at 1, so zooming has no effect until they are changed.
    m_fMinScale = m_fMaxScale = 1.0f;
    m_mapScriptHandler.clear();
    return true;
}

// ---- Offset and zoom --------------------------------------------------------------

bool CCScrollView::isNodeVisible(CCNode* node)
{
    // The visible area in container space is the negated offset divided by the zoom. For example,
    // offset (-100,-50), zoom 2 and a 200 by 100 view give the rect (50,25,100,50). The node's
    // bounding box is in its parent's space, so the test suits children of the container.
    if (!node) {
        return false;
    }
    const CCPoint offset = getContentOffset();
    const CCSize size = getViewSize();
    const float scale = getZoomScale();
    const CCRect viewRect(-offset.x / scale, -offset.y / scale, size.width / scale, size.height / scale);
    return viewRect.intersectsRect(node->boundingBox());
}

void CCScrollView::pause(CCObject* sender)
{
    (void)sender;
    // Only the container and its direct children are paused; deeper descendants keep running.
    m_pContainer->pauseSchedulerAndActions();
    CCObject* child = nullptr;
    CCARRAY_FOREACH(m_pContainer->getChildren(), child)
    {
        static_cast<CCNode*>(child)->pauseSchedulerAndActions();
    }
}

void CCScrollView::resume(CCObject* sender)
{
    (void)sender;
    CCObject* child = nullptr;
    CCARRAY_FOREACH(m_pContainer->getChildren(), child)
    {
        static_cast<CCNode*>(child)->resumeSchedulerAndActions();
    }
    m_pContainer->resumeSchedulerAndActions();
}

// Turning touches off drops the tracked touches and drag state, so a later touch starts fresh.
void CCScrollView::setTouchEnabled(bool e)
{
    CCLayer::setTouchEnabled(e);
    if (!e) {
        m_bDragging = false;
        m_bTouchMoved = false;
        if (m_pTouches) {
            m_pTouches->removeAllObjects();
        }
    }
}

void CCScrollView::setContentOffset(CCPoint offset, bool animated)
{
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    // Without bouncing the offset is clamped. With a 200-wide view and a 500-wide container at
    // scale 1, x must lie in [-300, 0], so -350 becomes -300.
    if (!m_bBounceable) {
        const CCPoint minOffset = minContainerOffset();
        const CCPoint maxOffset = maxContainerOffset();
        offset.x = std::max(minOffset.x, std::min(maxOffset.x, offset.x));
        offset.y = std::max(minOffset.y, std::min(maxOffset.y, offset.y));
    }
    m_pContainer->setPosition(offset);
    if (m_pDelegate) {
        m_pDelegate->scrollViewDidScroll(this);
    }
}

void CCScrollView::setContentOffsetInDuration(CCPoint offset, float dt)
{
    // A move followed by a callback. The per-frame performedAnimatedScroll tells the delegate
    // during the move, and stoppedAnimatedScroll ends that schedule once the move is done.
    CCFiniteTimeAction* scroll = CCMoveTo::create(dt, offset);
    CCFiniteTimeAction* expire = CCCallFuncN::create(this, callfuncN_selector(CCScrollView::stoppedAnimatedScroll));
    m_pContainer->runAction(CCSequence::createWithTwoActions(scroll, expire));
    schedule(schedule_selector(CCScrollView::performedAnimatedScroll));
}

CCPoint CCScrollView::getContentOffset()
{
    return m_pContainer->getPosition();
}

// Keeps the point under the zoom centre fixed. For example, the container is at (0,0) with scale 1
// and the centre is at world (100,100). Going to scale 2 puts that point at world (200,200), so
// the container shifts by (-100,-100).
void CCScrollView::setZoomScale(float s)
{
    // Compared before clamping, so a request beyond the limits still passes through and is clamped
    // below.
    if (m_pContainer->getScale() == s) {
        return;
    }
    CCPoint center;
    // A zero pinch length means no pinch is under way, so the view's middle is the centre.
    // Otherwise the pinch midpoint stored by the touch handlers is used.
    if (m_fTouchLength == 0.0f) {
        center = convertToWorldSpace(CCPoint(m_tViewSize.width * 0.5f, m_tViewSize.height * 0.5f));
    } else {
        center = m_tTouchPoint;
    }
    const CCPoint oldCenter = m_pContainer->convertToNodeSpace(center);
    m_pContainer->setScale(std::max(m_fMinScale, std::min(m_fMaxScale, s)));
    const CCPoint newCenter = m_pContainer->convertToWorldSpace(oldCenter);
    const CCPoint offset = center - newCenter;
    // The delegate hears of the zoom before the offset correction moves the container, and it then
    // hears of the scroll as well.
    if (m_pDelegate) {
        m_pDelegate->scrollViewDidZoom(this);
    }
    setContentOffset(m_pContainer->getPosition() + offset);
}

float CCScrollView::getZoomScale()
{
    return m_pContainer->getScale();
}

void CCScrollView::setZoomScale(float s, bool animated)
{
    if (animated) {
        setZoomScaleInDuration(s, kBounceDuration);
    } else {
        setZoomScale(s);
    }
}

void CCScrollView::setZoomScaleInDuration(float s, float dt)
{
    if (dt <= 0) {
        setZoomScale(s);
        return;
    }
    if (s != getZoomScale()) {
        // The tween calls updateTweenAction with the key "zoomScale" on each step, which sets the
        // scale through setZoomScale.
        runAction(CCActionTween::create(dt, "zoomScale", getZoomScale(), s));
    }
}

void CCScrollView::updateTweenAction(float value, const char* key)
{
    if (key && std::strcmp(key, "zoomScale") == 0) {
        setZoomScale(value);
    }
}

CCPoint CCScrollView::maxContainerOffset()
{
    // The container's lower-left corner may go no further right or up than the view's lower-left
    // corner.
    return CCPoint(0.0f, 0.0f);
}

CCPoint CCScrollView::minContainerOffset()
{
    // Uses the view size minus the scaled content size. A 200 by 100 view and a 500 by 300
    // container at scale 1 give (-300,-200).
    const CCSize& size = m_pContainer->getContentSize();
    return CCPoint(m_tViewSize.width - size.width * m_pContainer->getScaleX(),
                   m_tViewSize.height - size.height * m_pContainer->getScaleY());
}

void CCScrollView::relocateContainer(bool animated)
{
    const CCPoint oldPoint = m_pContainer->getPosition();
    const CCPoint minOffset = minContainerOffset();
    const CCPoint maxOffset = maxContainerOffset();
    float newX = oldPoint.x;
    float newY = oldPoint.y;
    // Only the axes the direction allows are pulled back inside the limits.
    if (m_eDirection == kCCScrollViewDirectionBoth || m_eDirection == kCCScrollViewDirectionHorizontal) {
        newX = std::min(std::max(newX, minOffset.x), maxOffset.x);
    }
    if (m_eDirection == kCCScrollViewDirectionBoth || m_eDirection == kCCScrollViewDirectionVertical) {
        newY = std::max(std::min(newY, maxOffset.y), minOffset.y);
    }
    // Nothing moves and no delegate call is made when the container is already inside its limits.
    if (newX != oldPoint.x || newY != oldPoint.y) {
        setContentOffset(CCPoint(newX, newY), animated);
    }
}

// Runs each frame after a dragging finger lifts. It adds the last drag step to the position,
// shrinks that step by the decay factor, and stops on a new drag, when the step gets small, or at
// an inset edge.
void CCScrollView::deaccelerateScrolling(float dt)
{
    (void)dt;
    if (m_bDragging) {
        unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        return;
    }
    m_pContainer->setPosition(m_pContainer->getPosition() + m_tScrollDistance);

    CCPoint maxInset, minInset;
    // A bouncing view may glide past its edges to the inset margins. The insets are set only by
    // updateInset, which setContentSize calls.
    if (m_bBounceable) {
        maxInset = m_fMaxInset;
        minInset = m_fMinInset;
    } else {
        maxInset = CCPoint(0.0f, 0.0f);
        minInset = minContainerOffset();
    }

    m_tScrollDistance = m_tScrollDistance * kDecelerationFactor;
    // Re-applies the position through setContentOffset, so a view that does not bounce gets
    // clamped and the delegate hears of each step.
    setContentOffset(m_pContainer->getPosition());

    const float x = m_pContainer->getPositionX();
    const float y = m_pContainer->getPositionY();
    const bool slow = std::fabs(m_tScrollDistance.x) <= kStopDistance && std::fabs(m_tScrollDistance.y) <= kStopDistance;
    const bool atInset = x >= maxInset.x || x <= minInset.x || y >= maxInset.y || y <= minInset.y;
    if (slow || atInset) {
        unschedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        // Bounces the container back inside its limits with an animation.
        relocateContainer(true);
    }
}

void CCScrollView::stoppedAnimatedScroll(CCNode* node)
{
    (void)node;
    // The animated move has finished, so the per-frame reporting stops and the delegate is told of
    // the final position.
    unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
    if (m_pDelegate) {
        m_pDelegate->scrollViewDidScroll(this);
    }
}

void CCScrollView::performedAnimatedScroll(float dt)
{
    (void)dt;
    // A new drag ends the per-frame reporting for an animated move.
    if (m_bDragging) {
        unschedule(schedule_selector(CCScrollView::performedAnimatedScroll));
        return;
    }
    if (m_pDelegate) {
        m_pDelegate->scrollViewDidScroll(this);
    }
}

// ---- Node --------------------------------------------------------------------------

const CCSize& CCScrollView::getContentSize() const
{
    // Reports the container's size, which is the scrollable content. The view's own size is kept
    // apart through setViewSize.
    if (m_pContainer) {
        return m_pContainer->getContentSize();
    }
    return CCLayer::getContentSize();
}

void CCScrollView::setContentSize(const CCSize& size)
{
    if (m_pContainer) {
        // The insets depend on the content size, so they are recomputed here.
        m_pContainer->setContentSize(size);
        updateInset();
    }
}

void CCScrollView::setViewSize(CCSize size)
{
    m_tViewSize = size;
    // The layer's own content size is the view size, which touch hit-testing and clipping rely on.
    CCLayer::setContentSize(size);
}

CCNode* CCScrollView::getContainer()
{
    return m_pContainer;
}

void CCScrollView::setContainer(CCNode* pContainer)
{
    if (!pContainer) {
        return;
    }
    // Checked before anything changes: the container becomes a child.
    if (!mayDraw(pContainer, "CCScrollView::setContainer")) {
        return;
    }
    // A container that already has another parent is refused and logged.
    if (pContainer->getParent() && pContainer->getParent() != this) {
        CCLog("CCScrollView::setContainer: the container already has a parent; remove it from there first");
        return;
    }
    // Held across the removal of the children, in case it is one of them.
    pContainer->retain();
    // Every child is removed with cleanup, the old container included.
    removeAllChildrenWithCleanup(true);
    m_pContainer = pContainer;
    m_pContainer->ignoreAnchorPointForPosition(false);
    m_pContainer->setAnchorPoint(CCPoint(0.0f, 0.0f));
    // Equal to m_pContainer now, so this addChild places it on the layer itself.
    addChild(m_pContainer);
    pContainer->release();
    setViewSize(m_tViewSize);
}

void CCScrollView::updateInset()
{
    if (!m_pContainer) {
        return;
    }
    // For example, a 200 by 100 view gives a margin of (40,20). With a 500 by 300 container the
    // insets are (40,20) and (-340,-220).
    const CCPoint margin(m_tViewSize.width * kInsetRatio, m_tViewSize.height * kInsetRatio);
    m_fMaxInset = maxContainerOffset() + margin;
    m_fMinInset = minContainerOffset() - margin;
}

void CCScrollView::addChild(CCNode* child, int zOrder, int tag)
{
    if (!canAdopt(child, "CCScrollView::addChild")) {
        return;
    }
    // Each child added through the view gets its anchor set to the lower left.
    child->ignoreAnchorPointForPosition(false);
    child->setAnchorPoint(CCPoint(0.0f, 0.0f));
    if (m_pContainer != child) {
        m_pContainer->addChild(child, zOrder, tag);
    } else {
        CCLayer::addChild(child, zOrder, tag);
    }
}

void CCScrollView::addChild(CCNode* child, int zOrder)
{
    if (!child) {
        CCLog("CCScrollView::addChild: the child is null");
        return;
    }
    // Keeps the child's own tag.
    addChild(child, zOrder, child->getTag());
}

void CCScrollView::addChild(CCNode* child)
{
    if (!child) {
        CCLog("CCScrollView::addChild: the child is null");
        return;
    }
    // Keeps the child's own z order and tag.
    addChild(child, child->getZOrder(), child->getTag());
}

CCRect CCScrollView::getViewRect()
{
    CCPoint screenPos = convertToWorldSpace(CCPoint(0.0f, 0.0f));
    float scaleX = getScaleX();
    float scaleY = getScaleY();
    // Multiplies in the scale of every ancestor, so the rect matches the view's size on screen.
    for (CCNode* p = m_pParent; p != nullptr; p = p->getParent()) {
        scaleX *= p->getScaleX();
        scaleY *= p->getScaleY();
    }
    // A mirrored view starts on its other side.
    if (scaleX < 0.0f) {
        // For example, a 200-wide view with total scale -1 whose origin maps to x 300 covers x 100
        // to 300 on screen.
        screenPos.x += m_tViewSize.width * scaleX;
        scaleX = -scaleX;
    }
    if (scaleY < 0.0f) {
        screenPos.y += m_tViewSize.height * scaleY;
        scaleY = -scaleY;
    }
    return CCRect(screenPos.x, screenPos.y, m_tViewSize.width * scaleX, m_tViewSize.height * scaleY);
}

void CCScrollView::beforeDraw()
{
    if (!m_bClippingToBounds) {
        return;
    }
    // Stays false unless a scissor was already on, so afterDraw either restores the outer rect or
    // turns scissoring off.
    m_bScissorRestored = false;
    const CCRect frame = getViewRect();
    CCEGLView* glView = CCEGLView::sharedOpenGLView();
    if (glView->isScissorEnabled()) {
        // Inside an enclosing clipped view: the intersection of both.
        m_bScissorRestored = true;
        m_tParentScissorRect = glView->getScissorRect();
        // Only an overlap narrows the scissor; otherwise the enclosing rect stays in force.
        if (frame.intersectsRect(m_tParentScissorRect)) {
            const float x = std::max(frame.getMinX(), m_tParentScissorRect.getMinX());
            const float y = std::max(frame.getMinY(), m_tParentScissorRect.getMinY());
            const float xx = std::min(frame.getMaxX(), m_tParentScissorRect.getMaxX());
            const float yy = std::min(frame.getMaxY(), m_tParentScissorRect.getMaxY());
            glView->setScissorInPoints(x, y, xx - x, yy - y);
        }
    } else {
        CC_GL(Enable)(GL_SCISSOR_TEST);
        glView->setScissorInPoints(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height);
    }
}

void CCScrollView::afterDraw()
{
    if (!m_bClippingToBounds) {
        return;
    }
    if (m_bScissorRestored) {
        CCEGLView::sharedOpenGLView()->setScissorInPoints(m_tParentScissorRect.origin.x, m_tParentScissorRect.origin.y,
                                                          m_tParentScissorRect.size.width,
                                                          m_tParentScissorRect.size.height);
    } else {
        CC_GL(Disable)(GL_SCISSOR_TEST);
    }
}

void CCScrollView::visit()
{
    if (!isVisible()) {
        return;
    }
    // Order matters here: matrix, grid, transform and scissor go on in this order and come off in
    // reverse after the children are drawn.
    kmGLPushMatrix();
    if (m_pGrid && m_pGrid->isActive()) {
        m_pGrid->beforeDraw();
    }
    transform();
    beforeDraw();
    // What lies outside the view's box shows nowhere: not drawn.
    std::optional<CCCullingClip> clip;
    if (m_bClippingToBounds) {
        clip.emplace(getViewRect());
    }

    CCArray* children = getChildren();
    if (children && children->count() > 0) {
        // Children with a negative z order are drawn before the view's own draw, and the rest
        // after it.
        sortAllChildren();
        unsigned int i = 0;
        for (; i < children->count(); i++) {
            CCNode* child = static_cast<CCNode*>(children->objectAtIndex(i));
            if (child->getZOrder() < 0) {
                child->visit();
            } else {
                break;
            }
        }
        draw();
        for (; i < children->count(); i++) {
            static_cast<CCNode*>(children->objectAtIndex(i))->visit();
        }
    } else {
        draw();
    }
    // Ends the culling before the scissor is undone, in the reverse order of setting them up.
    clip.reset();

    afterDraw();
    if (m_pGrid && m_pGrid->isActive()) {
        m_pGrid->afterDraw(this);
    }
    kmGLPopMatrix();
}

// ---- Touches -----------------------------------------------------------------------

void CCScrollView::registerWithTouchDispatcher()
{
    CCDirector* director = CCDirector::existingDirector();
    if (director && director->getTouchDispatcher()) {
        // Registered without swallowing, so other touch handlers still get the same touches.
        director->getTouchDispatcher()->addTargetedDelegate(this, getTouchPriority(), false);
    }
}

bool CCScrollView::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (!isVisible()) {
        return false;
    }
    const CCRect frame = getViewRect();
    // A new touch is refused while a drag is moving or when it lands outside the view's screen
    // box. The touch point is mapped through container space back to world space for the test.
    if (m_pTouches->count() > 2 || m_bTouchMoved ||
        !frame.containsPoint(m_pContainer->convertToWorldSpace(m_pContainer->convertTouchToNodeSpace(touch)))) {
        return false;
    }
    if (!m_pTouches->containsObject(touch)) {
        m_pTouches->addObject(touch);
    }
    // The first finger starts a drag and clears the glide step and the pinch length.
    if (m_pTouches->count() == 1) {
        m_tTouchPoint = convertTouchToNodeSpace(touch);
        m_bTouchMoved = false;
        m_bDragging = true;
        m_tScrollDistance = CCPoint(0.0f, 0.0f);
        m_fTouchLength = 0.0f;
    } else if (m_pTouches->count() == 2) {
        CCTouch* first = static_cast<CCTouch*>(m_pTouches->objectAtIndex(0));
        CCTouch* second = static_cast<CCTouch*>(m_pTouches->objectAtIndex(1));
        m_tTouchPoint = (convertTouchToNodeSpace(first) + convertTouchToNodeSpace(second)) * 0.5f;
        m_fTouchLength = ccpDistance(m_pContainer->convertTouchToNodeSpace(first),
                                     m_pContainer->convertTouchToNodeSpace(second));
        m_bDragging = false;
    }
    return true;
}

void CCScrollView::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (!isVisible() || !m_pTouches->containsObject(touch)) {
        return;
    }
    if (m_pTouches->count() == 1 && m_bDragging) {
        const CCRect frame = getViewRect();
        const CCPoint newPoint = convertTouchToNodeSpace(static_cast<CCTouch*>(m_pTouches->objectAtIndex(0)));
        CCPoint moveDistance = newPoint - m_tTouchPoint;

        float dis = 0.0f;
        // With both directions allowed, the straight-line distance counts toward the threshold.
        if (m_eDirection == kCCScrollViewDirectionVertical) {
            dis = moveDistance.y;
        } else if (m_eDirection == kCCScrollViewDirectionHorizontal) {
            dis = moveDistance.x;
        } else {
            dis = std::sqrt(moveDistance.x * moveDistance.x + moveDistance.y * moveDistance.y);
        }
        if (!m_bTouchMoved && std::fabs(pointsToInches(dis)) < kMoveInch) {
            return;
        }
        // The step that passes the threshold only starts the drag.
        if (!m_bTouchMoved) {
            // The step that crosses the threshold is dropped, so the content does not jump by the
            // threshold distance.
            moveDistance = CCPoint(0.0f, 0.0f);
        }
        m_tTouchPoint = newPoint;
        m_bTouchMoved = true;

        // The container only moves while the finger is inside the view. The step is kept as the
        // glide speed.
        if (frame.containsPoint(convertToWorldSpace(newPoint))) {
            if (m_eDirection == kCCScrollViewDirectionVertical) {
                moveDistance = CCPoint(0.0f, moveDistance.y);
            } else if (m_eDirection == kCCScrollViewDirectionHorizontal) {
                moveDistance = CCPoint(moveDistance.x, 0.0f);
            }
            m_tScrollDistance = moveDistance;
            setContentOffset(m_pContainer->getPosition() + moveDistance);
        }
    } else if (m_pTouches->count() == 2 && !m_bDragging) {
        // The distance is measured in container space, so zooming shrinks it. For example, fingers
        // 100 apart at scale 1 that spread to 150 give scale 1.5. On the next frame the same
        // fingers measure 150/1.5 = 100, the ratio is 1, and the scale holds.
        const float len =
            ccpDistance(m_pContainer->convertTouchToNodeSpace(static_cast<CCTouch*>(m_pTouches->objectAtIndex(0))),
                        m_pContainer->convertTouchToNodeSpace(static_cast<CCTouch*>(m_pTouches->objectAtIndex(1))));
        if (m_fTouchLength <= FLT_EPSILON) {
            // Two fingers that came down on one spot: the pinch is measured
            // from where they first part.
            m_fTouchLength = len;
            return;
        }
        setZoomScale(getZoomScale() * len / m_fTouchLength);
    }
}

void CCScrollView::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (!isVisible()) {
        return;
    }
    if (m_pTouches->containsObject(touch)) {
        // The glide starts only when the last finger lifts after a real drag. A tap or a pinch
        // does not glide.
        if (m_pTouches->count() == 1 && m_bTouchMoved) {
            schedule(schedule_selector(CCScrollView::deaccelerateScrolling));
        }
        m_pTouches->removeObject(touch);
    }
    // Drag state clears only once no tracked touch remains.
    if (m_pTouches->count() == 0) {
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

void CCScrollView::ccTouchCancelled(CCTouch* touch, CCEvent* event)
{
    (void)event;
    if (!isVisible()) {
        return;
    }
    // A cancelled touch never starts a glide.
    m_pTouches->removeObject(touch);
    if (m_pTouches->count() == 0) {
        m_bDragging = false;
        m_bTouchMoved = false;
    }
}

// ---- Script handlers -----------------------------------------------------------------

void CCScrollView::registerScriptHandler(int nFunID, int nScriptEventType)
{
    const int old = getScriptHandler(nScriptEventType);
    // The new handler is stored before the old one is handed back. Registering the same id again
    // keeps it.
    m_mapScriptHandler[nScriptEventType] = nFunID;
    if (old && old != nFunID) {
        releaseScriptHandler(old);
    }
}

void CCScrollView::unregisterScriptHandler(int nScriptEventType)
{
    const int old = getScriptHandler(nScriptEventType);
    m_mapScriptHandler.erase(nScriptEventType);
    if (old) {
        releaseScriptHandler(old);
    }
}

void CCScrollView::releaseScriptHandler(int nHandler)
{
    if (CCScriptEngineProtocol* engine = CCScriptEngineManager::sharedManager()->getScriptEngine()) {
        engine->removeScriptHandler(nHandler);
    }
}

int CCScrollView::getScriptHandler(int nScriptEventType)
{
    std::map<int, int>::const_iterator it = m_mapScriptHandler.find(nScriptEventType);
    // Zero means no handler is registered for that event type.
    return it != m_mapScriptHandler.end() ? it->second : 0;
}

} // namespace extension
} // namespace engine
