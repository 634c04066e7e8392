#pragma once

// The base of every UI element. A widget is a colour node with a logical
// size kept apart from the node's own content size (getContentSize() answers
// the logical size, so the anchor point in points stays (0, 0) and the
// node's position is where its anchor lies), size and position given in
// points or as fractions of the parent widget, enabled, bright and focus
// states, a four-phase touch protocol reported to one listener, per-child
// layout parameters, plain render nodes kept apart from the widget children,
// and deep cloning.
//
// Only widgets are widget children: addChild() refuses anything else, and
// plain nodes go in through addNode(). getChildren() answers the widget
// children in drawing order (last = topmost) once the widget has been drawn.
//
// Main thread only.

#include <string>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base_nodes/CCNode.h"
#include "extensions/studio/GUI/Layouts/UILayoutParameter.h"

namespace engine {

class CCEvent;
class CCTouch;

namespace gui {

typedef enum {
    TOUCH_EVENT_BEGAN = 0,
    TOUCH_EVENT_MOVED = 1,
    TOUCH_EVENT_ENDED = 2,
    TOUCH_EVENT_CANCELED = 3,
} TouchEventType;

typedef enum {
    BRIGHT_NONE = -1,
    BRIGHT_NORMAL = 0,
    BRIGHT_HIGHLIGHT = 1,
} BrightStyle;

typedef enum {
    WidgetTypeWidget = 0,
    WidgetTypeContainer = 1,
} WidgetType;

typedef enum {
    SIZE_ABSOLUTE = 0,
    SIZE_PERCENT = 1,
} SizeType;

typedef enum {
    POSITION_ABSOLUTE = 0,
    POSITION_PERCENT = 1,
} PositionType;

// Where a widget image comes from.
typedef enum {
    UI_TEX_TYPE_LOCAL = 0,  // an image file
    UI_TEX_TYPE_PLIST = 1,  // a frame name in the shared sprite-frame cache
} TextureResType;

// A touch listener: a member function of the target taking the sender and
// the event. The target is not retained.
typedef void (CCObject::*SEL_TouchEvent)(CCObject*, TouchEventType);
#define toucheventselector(_SELECTOR) static_cast<engine::gui::SEL_TouchEvent>(&_SELECTOR)

class Widget : public CCNodeRGBA {
public:
    Widget();
    ~Widget() override;

    // Autoreleased; null when init fails.
    static Widget* create();
    bool init() override;

    // One function told of every widget as its destruction begins, so that
    // a table keyed by widgets can forget it; null for none.
    typedef void (*DestroyListener)(Widget* widget);
    static void setDestroyListener(DestroyListener listener);

    // ---- States ---------------------------------------------------------
    // A disabled widget is neither drawn nor hit; the value goes down to
    // every widget child.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return m_bEnabled; }
    // False shows the disabled look.
    void setBright(bool bright);
    bool isBright() const { return m_bBright; }
    void setBrightStyle(BrightStyle style);
    BrightStyle getBrightStyle() const { return m_eBrightStyle; }
    // Whether the widget takes part in hit testing (registers nothing).
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_bTouchEnabled; }
    // The pressed look follows the focus.
    bool isFocused() const { return m_bFocus; }
    void setFocused(bool focus);
    // Schedules or unschedules the per-frame update.
    void setUpdateEnabled(bool enabled);
    bool isUpdateEnabled() const { return m_bUpdateEnabled; }
    // Whether this widget clips its subtree (only containers can).
    virtual bool isClippingEnabled() { return false; }

    // ---- Children -------------------------------------------------------
    using CCNodeRGBA::removeChild;
    using CCNodeRGBA::removeChildByTag;
    // Only widgets are taken; anything else, and null, is ignored.
    void addChild(CCNode* child) override;
    void addChild(CCNode* child, int zOrder) override;
    void addChild(CCNode* child, int zOrder, int tag) override;
    // Among the widget children only.
    CCNode* getChildByTag(int tag) override;
    // The widget children.
    CCArray* getChildren() override;
    unsigned int getChildrenCount() const override;
    void removeFromParent() override;
    void removeFromParentAndCleanup(bool cleanup) override;
    void removeChild(CCNode* child, bool cleanup) override;
    void removeChildByTag(int tag, bool cleanup) override;
    void removeAllChildren() override;
    // Removes the widget children from the last; plain nodes stay.
    void removeAllChildrenWithCleanup(bool cleanup) override;
    // The first direct widget child of that exact name, or null.
    virtual Widget* getChildByName(const char* name);
    // The parent when it is a widget, else null.
    Widget* getWidgetParent();

    // ---- Plain render nodes -------------------------------------------
    virtual void addNode(CCNode* node);
    virtual void addNode(CCNode* node, int zOrder);
    virtual void addNode(CCNode* node, int zOrder, int tag);
    virtual CCNode* getNodeByTag(int tag);
    virtual CCArray* getNodes();
    virtual void removeNode(CCNode* node);
    virtual void removeNodeByTag(int tag);
    virtual void removeAllNodes();

    // ---- Geometry -------------------------------------------------------
    using CCNodeRGBA::setPosition;
    void setPosition(const CCPoint& pos) override;
    void setPositionPercent(const CCPoint& percent);
    const CCPoint& getPositionPercent() const { return m_positionPercent; }
    void setPositionType(PositionType type) { m_positionType = type; }
    PositionType getPositionType() const { return m_positionType; }
    virtual void setSize(const CCSize& size);
    virtual void setSizePercent(const CCPoint& percent);
    const CCSize& getSize() const { return m_size; }
    // The size that was asked for (the size may follow the content instead).
    const CCSize& getCustomSize() const { return m_customSize; }
    const CCPoint& getSizePercent() const { return m_sizePercent; }
    void setSizeType(SizeType type) { m_sizeType = type; }
    SizeType getSizeType() const { return m_sizeType; }
    // True: the size follows getContentSize() instead of the custom size.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return m_bIgnoreSize; }
    // The logical size (leaf widgets answer their renderer's size).
    const CCSize& getContentSize() const override;
    // The world point of the local (0, 0).
    CCPoint getWorldPosition();
    // Recomputes size and position from their types and the parent's size.
    void updateSizeAndPosition();
    // Sets the anchor point again so that renderers follow it.
    void updateAnchorPoint();
    float getLeftInParent();
    float getBottomInParent();
    float getRightInParent();
    float getTopInParent();
    virtual void setFlipX(bool flipX);
    virtual bool isFlipX();
    virtual void setFlipY(bool flipY);
    virtual bool isFlipY();

    // ---- Touch ------------------------------------------------------------
    // A new pair replaces the old; nothing is called unless both are set.
    void addTouchEventListener(CCObject* target, SEL_TouchEvent selector);
    // The listener's target, or null.
    CCObject* getTouchEventListener() const { return m_pTouchEventListener; }
    // Forgets the target in every listener family of the widget where it is
    // the listener (a listener that goes before its widget takes itself off).
    virtual void dropEventListener(CCObject* target);
    // Whether the world point lies in the widget's box, edges included.
    virtual bool hitTest(const CCPoint& pt);
    // False when a clipping ancestor (or one of its own clipping
    // ancestors) does not contain the point.
    bool clippingParentAreaContainPoint(const CCPoint& pt);
    virtual bool onTouchBegan(CCTouch* touch, CCEvent* event);
    virtual void onTouchMoved(CCTouch* touch, CCEvent* event);
    virtual void onTouchEnded(CCTouch* touch, CCEvent* event);
    virtual void onTouchCancelled(CCTouch* touch, CCEvent* event);
    virtual void onTouchLongClicked(const CCPoint& touchPoint);
    // Hands a child's touch phase (0 began, 1 moved, 2 ended) up the tree.
    virtual void checkChildInfo(int handleState, Widget* sender, const CCPoint& touchPoint);
    const CCPoint& getTouchStartPos() const { return m_touchStartPos; }
    const CCPoint& getTouchMovePos() const { return m_touchMovePos; }
    const CCPoint& getTouchEndPos() const { return m_touchEndPos; }
    void didNotSelectSelf() {}
    // Whether the last touch-began hit this widget.
    bool isHitted() const { return m_bHitted; }

    // ---- Identity -------------------------------------------------------
    void setName(const char* name) { m_strName = name ? name : ""; }
    const char* getName() const { return m_strName.c_str(); }
    int getWidgetType() const { return m_eWidgetType; }
    void setActionTag(int tag) { m_nActionTag = tag; }
    int getActionTag() const { return m_nActionTag; }
    virtual std::string getDescription() const;
    // The node that draws the widget (the widget itself here).
    virtual CCNode* getVirtualRenderer();

    // ---- Layout parameters ----------------------------------------------
    // Stored under its own kind, replacing one of the same kind; null is
    // ignored.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter(LayoutParameterType type);

    // ---- Cloning ----------------------------------------------------------
    // A new autoreleased widget of the same class with the same properties
    // and clones of the widget children. Touch listener, layout parameters,
    // plain nodes and user data are not copied.
    Widget* clone();

    // ---- Drawing and life cycle -----------------------------------------
    // Also brings the widget children list into drawing order.
    void sortAllChildren() override;
    // Nothing while disabled.
    void visit() override;
    void onEnter() override;
    void onExit() override;

protected:
    virtual void onSizeChanged();
    virtual void initRenderer();
    virtual void onPressStateChangedToNormal();
    virtual void onPressStateChangedToPressed();
    virtual void onPressStateChangedToDisabled();
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model);
    virtual void copyClonedWidgetChildren(Widget* model);
    void copyProperties(Widget* model);
    // The box in local coordinates: origin (-w * anchor.x, -h * anchor.y).
    CCRect localBoundsForCulling() override;

    // The size against which sizes and positions in percent are taken.
    CCSize parentSizeForPercent();
    void pushDownEvent();
    void moveEvent();
    void releaseUpEvent();
    void cancelUpEvent();

    bool m_bEnabled;
    bool m_bBright;
    bool m_bTouchEnabled;
    bool m_bFocus;
    BrightStyle m_eBrightStyle;
    bool m_bUpdateEnabled;
    CCPoint m_touchStartPos;
    CCPoint m_touchMovePos;
    CCPoint m_touchEndPos;
    CCObject* m_pTouchEventListener;
    SEL_TouchEvent m_pfnTouchEventSelector;
    std::string m_strName;
    WidgetType m_eWidgetType;
    int m_nActionTag;
    CCSize m_size;
    CCSize m_customSize;
    bool m_bIgnoreSize;
    bool m_bAffectByClipping;
    SizeType m_sizeType;
    CCPoint m_sizePercent;
    PositionType m_positionType;
    CCPoint m_positionPercent;
    bool m_bReorderWidgetChildDirty;
    bool m_bHitted;
    CCArray* m_widgetChildren;
    CCDictionary* m_pLayoutParameterDictionary;
    CCArray* m_pNodes;
};

// The holder in which lookups hand out a found widget. It neither retains
// nor releases; converting it to a widget class gives null when it holds
// null or a widget of another class.
class WidgetPtr {
public:
    WidgetPtr(Widget* widget = nullptr) : m_pWidget(widget) {}

    template <class T>
    operator T*() const
    {
        return dynamic_cast<T*>(m_pWidget);
    }
    Widget* get() const { return m_pWidget; }
    Widget* operator->() const { return m_pWidget; }
    explicit operator bool() const { return m_pWidget != nullptr; }

private:
    Widget* m_pWidget;
};

} // namespace gui
} // namespace engine
