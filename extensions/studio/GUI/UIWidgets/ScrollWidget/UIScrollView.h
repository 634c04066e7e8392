#pragma once

// A clipping panel whose items live in an inner container that the user
// drags vertically, horizontally or both. A release after a drag carries on
// with a decelerating glide (inertia); with bounce enabled the content may
// be dragged up to a third of the view past an edge and springs back to it
// in about 0.2 s. Programmatic scrolling glides (attenuated or at constant
// speed) or jumps to an edge, a corner or a percentage of the content.
//
// Positions below are those of the inner container in the view's space:
// with the view w x h and the content W x H (never smaller than the view),
// the top of the content shows at (x, h - H) and the bottom at (x, 0).
//
// Items are the inner container's children: every child operation of the
// view acts on it, so searches and clones see the items directly. A drag
// that begins on an item and travels more than 5 points takes the touch
// from the item (its release then reports a cancel).
//
// The motion runs in update(), scheduled while the view is on a running
// scene. Main thread only.

#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollInterface.h"

namespace engine {
namespace gui {

typedef enum {
    SCROLLVIEW_DIR_NONE = 0,
    SCROLLVIEW_DIR_VERTICAL = 1,
    SCROLLVIEW_DIR_HORIZONTAL = 2,
    SCROLLVIEW_DIR_BOTH = 3,
} SCROLLVIEW_DIR;

typedef enum {
    SCROLLVIEW_EVENT_SCROLL_TO_TOP = 0,
    SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM = 1,
    SCROLLVIEW_EVENT_SCROLL_TO_LEFT = 2,
    SCROLLVIEW_EVENT_SCROLL_TO_RIGHT = 3,
    SCROLLVIEW_EVENT_SCROLLING = 4,
    SCROLLVIEW_EVENT_BOUNCE_TOP = 5,
    SCROLLVIEW_EVENT_BOUNCE_BOTTOM = 6,
    SCROLLVIEW_EVENT_BOUNCE_LEFT = 7,
    SCROLLVIEW_EVENT_BOUNCE_RIGHT = 8,
} ScrollviewEventType;

// A scroll listener: a member function of the target taking the sender and
// the event. The target is not retained.
typedef void (CCObject::*SEL_ScrollViewEvent)(CCObject*, ScrollviewEventType);
#define scrollvieweventselector(_SELECTOR) static_cast<engine::gui::SEL_ScrollViewEvent>(&_SELECTOR)

class ScrollView : public Layout, public UIScrollInterface {
public:
    ScrollView();
    ~ScrollView() override;

    // Autoreleased; vertical, clipping, no bounce, inertia on.
    static ScrollView* create();
    bool init() override;

    // ---- Direction and behaviour ------------------------------------------
    virtual void setDirection(SCROLLVIEW_DIR dir);
    SCROLLVIEW_DIR getDirection() const { return m_eDirection; }
    void setBounceEnabled(bool enabled) { m_bBounceEnabled = enabled; }
    bool isBounceEnabled() const { return m_bBounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { m_bInertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return m_bInertiaScrollEnabled; }
    void addEventListenerScrollView(CCObject* target, SEL_ScrollViewEvent selector);
    void dropEventListener(CCObject* target) override;

    // ---- Content ------------------------------------------------------------
    Layout* getInnerContainer() { return m_pInnerContainer; }
    // A dimension below the view's is taken as the view's.
    void setInnerContainerSize(const CCSize& size);
    const CCSize& getInnerContainerSize() const;

    // ---- Programmatic scrolling -------------------------------------------
    // Glides there in `time` seconds; attenuated glides slow down to a stop
    // at the target, the others keep one speed. A time not above 0 places
    // the content at once. The corner and both-axes forms act only on a
    // view that scrolls both ways.
    void scrollToTop(float time, bool attenuated);
    void scrollToBottom(float time, bool attenuated);
    void scrollToLeft(float time, bool attenuated);
    void scrollToRight(float time, bool attenuated);
    void scrollToTopLeft(float time, bool attenuated);
    void scrollToTopRight(float time, bool attenuated);
    void scrollToBottomLeft(float time, bool attenuated);
    void scrollToBottomRight(float time, bool attenuated);
    // 0 shows the top (or left) of the content, 100 the bottom (or right).
    void scrollToPercentVertical(float percent, float time, bool attenuated);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    void scrollToPercentBothDirection(const CCPoint& percent, float time, bool attenuated);
    // Places the content at once, without events.
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToTopLeft();
    void jumpToTopRight();
    void jumpToBottomLeft();
    void jumpToBottomRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    void jumpToPercentBothDirection(const CCPoint& percent);

    // Moves the content by the offset within the limits, telling the
    // listener; false when an edge cut the offset short.
    virtual bool scrollChildren(float touchOffsetX, float touchOffsetY);
    // After a release: a bounce back, or an inertial glide.
    virtual void endRecordSlidAction();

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
    void onTouchLongClicked(const CCPoint& touchPoint) override;

    // ---- Children (the inner container's) ---------------------------------
    using Layout::removeChild;
    void addChild(CCNode* child) override;
    void addChild(CCNode* child, int zOrder) override;
    void addChild(CCNode* child, int zOrder, int tag) override;
    CCNode* getChildByTag(int tag) override;
    CCArray* getChildren() override;
    unsigned int getChildrenCount() const override;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Widget* getChildByName(const char* name) override;

    // The inner container's layout type; the view itself places nothing.
    void setLayoutType(LayoutType type) override;
    LayoutType getLayoutType() const override;
    void doLayout() override;
    void setClippingEnabled(bool enabled) override;

    // ---- Life cycle ---------------------------------------------------------
    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    std::string getDescription() const override;

    // For inspection: the glide and bounce in progress, the drag in progress.
    bool isAutoScrolling() const { return m_bAutoScroll; }
    bool isBouncing() const { return m_bBouncing; }
    bool isPressed() const { return m_bSlidEnabled; }
    float getAutoScrollOriginalSpeed() const { return m_fAutoScrollOriginalSpeed; }

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;
    void copyClonedWidgetChildren(Widget* model) override;

    void moveChildren(float offsetX, float offsetY);
    void autoScrollChildren(float dt);
    void bounceChildren(float dt);
    bool checkNeedBounce();
    void checkBounceBoundary();
    bool bounceScrollChildren(float touchOffsetX, float touchOffsetY);
    bool checkCustomScrollDestination(float* touchOffsetX, float* touchOffsetY);
    void startAutoScrollChildrenWithOriginalSpeed(const CCPoint& dir, float v, bool attenuated, float acceleration);
    void startAutoScrollChildrenWithDestination(const CCPoint& des, float time, bool attenuated);
    void jumpToDestination(const CCPoint& des);
    void stopAutoScrollChildren();
    void startBounceChildren(float v);
    void stopBounceChildren();
    void scrollToTopEvent();
    void scrollToBottomEvent();
    void scrollToLeftEvent();
    void scrollToRightEvent();
    void scrollingEvent();
    void bounceTopEvent();
    void bounceBottomEvent();
    void bounceLeftEvent();
    void bounceRightEvent();
    void sendScrollEvent(ScrollviewEventType event);

    Layout* m_pInnerContainer;
    SCROLLVIEW_DIR m_eDirection;
    CCPoint m_touchBeganPoint;
    CCPoint m_touchMovedPoint;
    CCPoint m_touchEndedPoint;
    CCPoint m_touchMovingPoint;
    CCPoint m_autoScrollDir;
    float m_fTopBoundary;
    float m_fBottomBoundary;
    float m_fLeftBoundary;
    float m_fRightBoundary;
    float m_fBounceTopBoundary;
    float m_fBounceBottomBoundary;
    float m_fBounceLeftBoundary;
    float m_fBounceRightBoundary;
    bool m_bAutoScroll;
    float m_fAutoScrollAddUpTime;
    float m_fAutoScrollOriginalSpeed;
    float m_fAutoScrollAcceleration;
    bool m_bIsAutoScrollSpeedAttenuated;
    bool m_bNeedCheckAutoScrollDestination;
    CCPoint m_autoScrollDestination;
    // The glide was asked for a target (not an inertial one).
    bool m_bHasAutoScrollDestination;
    bool m_bSlidEnabled;
    float m_fSlidTime;
    float m_fChildFocusCancelOffset;
    bool m_bLeftBounceNeeded;
    bool m_bTopBounceNeeded;
    bool m_bRightBounceNeeded;
    bool m_bBottomBounceNeeded;
    bool m_bBounceEnabled;
    bool m_bBouncing;
    CCPoint m_bounceDir;
    float m_fBounceOriginalSpeed;
    bool m_bInertiaScrollEnabled;
    CCObject* m_pScrollViewEventListener;
    SEL_ScrollViewEvent m_pfnScrollViewEventSelector;
};

} // namespace gui
} // namespace engine
