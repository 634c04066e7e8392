#pragma once

// A window (the view) onto a larger container node. One finger drags the
// container; a released drag glides on and slows down every frame; a
// container dragged beyond its edges springs back. Two fingers pinch, within
// fixed zoom limits of 1 and 1, so the container always stays at scale 1.
// Drawing is clipped to the view rectangle with the GL scissor test, and
// nested views clip to the intersection of their rectangles.
//
// A delegate hears of every scroll and zoom. Scripts keep one handler per
// event kind in the view; the script glue reads them through its delegate.
//
// Main (GL) thread only.

#include <map>

#include "engine/actions/CCActionTween.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"

namespace engine {

class CCArray;

namespace extension {

class CCScrollView;

// Script handler kinds.
enum { kScrollViewScroll = 0, kScrollViewZoom };

typedef enum {
    kCCScrollViewDirectionNone = -1,
    kCCScrollViewDirectionHorizontal = 0,
    kCCScrollViewDirectionVertical,
    kCCScrollViewDirectionBoth
} CCScrollViewDirection;

class CCScrollViewDelegate {
public:
    virtual ~CCScrollViewDelegate() {}
    virtual void scrollViewDidScroll(CCScrollView* view) = 0;
    virtual void scrollViewDidZoom(CCScrollView* view) = 0;
};

class CCScrollView : public CCLayer, public CCActionTweenDelegate {
public:
    CCScrollView();
    ~CCScrollView() override;

    // Autoreleased; null (logged) when the view can not be set up. A null
    // container gives a new empty layer as the container.
    static CCScrollView* create(CCSize size, CCNode* container = nullptr);
    // A 200 x 200 view with a new container.
    static CCScrollView* create();

    bool init() override;
    virtual bool initWithViewSize(CCSize size, CCNode* container = nullptr);

    // ---- Offset and zoom ---------------------------------------------------
    // Animated: a 0.15 s move. Otherwise the container moves at once (kept
    // within the edges when the view does not bounce) and the delegate hears
    // of it.
    void setContentOffset(CCPoint offset, bool animated = false);
    CCPoint getContentOffset();
    void setContentOffsetInDuration(CCPoint offset, float dt);

    // The scale is kept within the zoom limits; the point under the pinch
    // (or the view's centre) stays where it is.
    void setZoomScale(float s);
    void setZoomScale(float s, bool animated);
    float getZoomScale();
    void setZoomScaleInDuration(float s, float dt);

    // The lowest offset that still shows the container's far edge, and (0, 0).
    CCPoint minContainerOffset();
    CCPoint maxContainerOffset();
    // Whether the node's box meets the part of the container on show.
    bool isNodeVisible(CCNode* node);

    // Pause or resume the schedules and actions of the container and of its
    // children.
    void pause(CCObject* sender);
    void resume(CCObject* sender);

    // ---- Settings ------------------------------------------------------------
    bool isDragging() { return m_bDragging; }
    bool isTouchMoved() { return m_bTouchMoved; }
    bool isBounceable() { return m_bBounceable; }
    void setBounceable(bool bBounceable) { m_bBounceable = bBounceable; }
    bool isClippingToBounds() { return m_bClippingToBounds; }
    void setClippingToBounds(bool bClippingToBounds) { m_bClippingToBounds = bClippingToBounds; }
    CCSize getViewSize() { return m_tViewSize; }
    // Also the layer's own content size.
    void setViewSize(CCSize size);
    CCNode* getContainer();
    // Ignored when null; the old container and every other child go.
    void setContainer(CCNode* pContainer);
    CCScrollViewDirection getDirection() { return m_eDirection; }
    virtual void setDirection(CCScrollViewDirection eDirection) { m_eDirection = eDirection; }
    CCScrollViewDelegate* getDelegate() { return m_pDelegate; }
    // Not retained.
    void setDelegate(CCScrollViewDelegate* pDelegate) { m_pDelegate = pDelegate; }
    // The view rectangle in world coordinates.
    CCRect getViewRect();
    // Refreshes how far the container may be dragged past its edges.
    void updateInset();

    // ---- Node ---------------------------------------------------------------
    // The container's size; the view itself is as big as its view size.
    void setContentSize(const CCSize& size) override;
    const CCSize& getContentSize() const override;
    // Children go into the container (anchored at their bottom left).
    void addChild(CCNode* child, int zOrder, int tag) override;
    void addChild(CCNode* child, int zOrder) override;
    void addChild(CCNode* child) override;
    void visit() override;

    // ---- Touches --------------------------------------------------------------
    bool ccTouchBegan(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchMoved(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchEnded(CCTouch* pTouch, CCEvent* pEvent) override;
    void ccTouchCancelled(CCTouch* pTouch, CCEvent* pEvent) override;
    // Targeted at the touch priority, without swallowing.
    void registerWithTouchDispatcher() override;
    // Switching touches off ends any drag and forgets the tracked touches.
    void setTouchEnabled(bool e) override;

    void updateTweenAction(float value, const char* key) override;

    // ---- Script handlers -------------------------------------------------------
    using CCLayer::registerScriptHandler;
    using CCLayer::unregisterScriptHandler;
    // Replaces the handler of the kind. The view owns the handler ids it
    // holds: one that is replaced or unregistered, or that the view holds
    // when it goes, is given back to the script engine.
    void registerScriptHandler(int nFunID, int nScriptEventType);
    void unregisterScriptHandler(int nScriptEventType);
    // 0 when the kind has none.
    int getScriptHandler(int nScriptEventType);

protected:
    // Springs the container back within its edges.
    void relocateContainer(bool animated);
    // Gives a handler id back to the installed script engine.
    static void releaseScriptHandler(int nHandler);
    // The glide after a released drag, every frame.
    void deaccelerateScrolling(float dt);
    void performedAnimatedScroll(float dt);
    void stoppedAnimatedScroll(CCNode* node);
    // Scissor on (or narrowed) before the subtree, restored after it.
    void beforeDraw();
    void afterDraw();

    CCScrollViewDelegate* m_pDelegate;
    CCScrollViewDirection m_eDirection;
    bool m_bDragging;
    CCNode* m_pContainer;
    bool m_bTouchMoved;
    CCPoint m_fMaxInset;
    CCPoint m_fMinInset;
    bool m_bBounceable;
    bool m_bClippingToBounds;
    CCPoint m_tScrollDistance;
    CCPoint m_tTouchPoint;
    float m_fTouchLength;
    CCArray* m_pTouches;
    CCSize m_tViewSize;
    float m_fMinScale, m_fMaxScale;
    CCRect m_tParentScissorRect;
    bool m_bScissorRestored;
    std::map<int, int> m_mapScriptHandler;
};

} // namespace extension
} // namespace engine
