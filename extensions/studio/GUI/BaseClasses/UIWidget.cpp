/*
 * Implements the base UI widget on top of a colour node. Widget children are tracked in
 * m_widgetChildren alongside the engine's child list, and plain render nodes in m_pNodes. Both
 * arrays and the layout-parameter dictionary are created and retained in init() and released in
 * the destructor, so most methods assume init() has run. Size and position are kept both in points
 * and as fractions of the parent size, and onEnter() and onSizeChanged() recompute them down the
 * tree through updateSizeAndPosition(). Touch handlers hit-test, move the focus and with it the
 * pressed look, pass the phase up through checkChildInfo(), and then call the single listener
 * pair.
 */
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

#include "engine/touch_dispatcher/CCTouch.h"

namespace engine {
namespace gui {

// Only plain values are set here; the three containers stay null until init() creates them, which
// is why several methods test them for null.
Widget::Widget()
    : m_bEnabled(true)
    , m_bBright(true)
    , m_bTouchEnabled(false)
    , m_bFocus(false)
    , m_eBrightStyle(BRIGHT_NONE)
    , m_bUpdateEnabled(false)
    , m_touchStartPos(CCPoint(0, 0))
    , m_touchMovePos(CCPoint(0, 0))
    , m_touchEndPos(CCPoint(0, 0))
    , m_pTouchEventListener(nullptr)
    , m_pfnTouchEventSelector(nullptr)
    , m_strName("default")
    , m_eWidgetType(WidgetTypeWidget)
    , m_nActionTag(0)
    , m_size(CCSize(0, 0))
    , m_customSize(CCSize(0, 0))
    , m_bIgnoreSize(false)
    , m_bAffectByClipping(false)
    , m_sizeType(SIZE_ABSOLUTE)
    , m_sizePercent(CCPoint(0, 0))
    , m_positionType(POSITION_ABSOLUTE)
    , m_positionPercent(CCPoint(0, 0))
    , m_bReorderWidgetChildDirty(true)
    , m_bHitted(false)
    , m_widgetChildren(nullptr)
    , m_pLayoutParameterDictionary(nullptr)
    , m_pNodes(nullptr)
{
}

namespace {
// Shared by all widgets; setDestroyListener() sets it, and every destructor calls it first.
Widget::DestroyListener s_destroyListener = nullptr;
}

void Widget::setDestroyListener(DestroyListener listener)
{
    s_destroyListener = listener;
}

Widget::~Widget()
{
    // Called before any teardown, so the listener still sees a whole widget.
    if (s_destroyListener) s_destroyListener(this);
    // The user object may be a listener of this widget: it goes while the
    // widget is still whole enough to take it off.
    setUserObject(nullptr);
    m_pTouchEventListener = nullptr;
    m_pfnTouchEventSelector = nullptr;
    // removeAllObjects() releases the array's reference to each entry before the array itself is
    // released.
    if (m_widgetChildren) {
        m_widgetChildren->removeAllObjects();
        m_widgetChildren->release();
    }
    if (m_pLayoutParameterDictionary) {
        m_pLayoutParameterDictionary->removeAllObjects();
        m_pLayoutParameterDictionary->release();
    }
    if (m_pNodes) {
        m_pNodes->removeAllObjects();
        m_pNodes->release();
    }
}

// On success the widget is autoreleased, so a caller that keeps it past the current pool must
// retain it; a failed init deletes it directly, since nothing else holds it.
Widget* Widget::create()
{
    Widget* widget = new Widget();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool Widget::init()
{
    if (!CCNodeRGBA::init()) {
        return false;
    }
    m_widgetChildren = CCArray::create();
    m_widgetChildren->retain();
    m_pLayoutParameterDictionary = CCDictionary::create();
    m_pLayoutParameterDictionary->retain();
    m_pNodes = CCArray::create();
    m_pNodes->retain();
    // The containers already exist here, so a renderer that a subclass adds in initRenderer() can
    // be recorded in them.
    initRenderer();
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setBright(true);
    ignoreContentAdaptWithSize(true);
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    return true;
}

// ---- States ----------------------------------------------------------------

void Widget::setEnabled(bool enabled)
{
    // Recurses through every widget descendant; plain nodes in m_pNodes are untouched. The
    // unchecked cast relies on addChild() admitting only widgets.
    m_bEnabled = enabled;
    if (!m_widgetChildren) {
        return;
    }
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_widgetChildren, obj)
    {
        static_cast<Widget*>(obj)->setEnabled(enabled);
    }
}

void Widget::setBright(bool bright)
{
    m_bBright = bright;
    // Going bright forces BRIGHT_NORMAL directly, bypassing setBrightStyle()'s equality check, so
    // the normal look is applied again even when the style was already normal; going dark leaves
    // m_eBrightStyle as it was.
    if (m_bBright) {
        m_eBrightStyle = BRIGHT_NORMAL;
        onPressStateChangedToNormal();
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setBrightStyle(BrightStyle style)
{
    // Setting the same style again does nothing; BRIGHT_NONE is stored but changes no look.
    if (m_eBrightStyle == style) {
        return;
    }
    m_eBrightStyle = style;
    switch (m_eBrightStyle) {
    case BRIGHT_NORMAL:
        onPressStateChangedToNormal();
        break;
    case BRIGHT_HIGHLIGHT:
        onPressStateChangedToPressed();
        break;
    default:
        break;
    }
}

void Widget::setTouchEnabled(bool enabled)
{
    m_bTouchEnabled = enabled;
}

void Widget::setFocused(bool focus)
{
    // When bright, focus changes the look only through setBrightStyle(): true gives pressed, false
    // gives normal. A dark widget applies the disabled look again instead.
    if (focus == m_bFocus) {
        return;
    }
    m_bFocus = focus;
    if (m_bBright) {
        setBrightStyle(m_bFocus ? BRIGHT_HIGHLIGHT : BRIGHT_NORMAL);
    } else {
        onPressStateChangedToDisabled();
    }
}

void Widget::setUpdateEnabled(bool enabled)
{
    // The guard keeps scheduleUpdate() and unscheduleUpdate() from being called twice in a row.
    if (enabled == m_bUpdateEnabled) {
        return;
    }
    m_bUpdateEnabled = enabled;
    if (enabled) {
        scheduleUpdate();
    } else {
        unscheduleUpdate();
    }
}

// ---- Children --------------------------------------------------------------

void Widget::addChild(CCNode* child)
{
    // Keeps the child's own z-order and tag.
    if (child) {
        addChild(child, child->getZOrder(), child->getTag());
    }
}

void Widget::addChild(CCNode* child, int zOrder)
{
    if (child) {
        addChild(child, zOrder, child->getTag());
    }
}

void Widget::addChild(CCNode* child, int zOrder, int tag)
{
    // Non-widget nodes are dropped without notice; they have to go through addNode().
    Widget* widget = dynamic_cast<Widget*>(child);
    if (!widget) {
        return;
    }
    CCNodeRGBA::addChild(child, zOrder, tag);
    // The engine refuses a child that has a parent elsewhere (and logs it).
    if (widget->getParent() == this && !m_widgetChildren->containsObject(widget)) {
        // The containsObject() check keeps one widget from being listed twice.
        m_widgetChildren->addObject(widget);
    }
}

CCNode* Widget::getChildByTag(int tag)
{
    // Only widget children are searched, so a plain node added with addNode() is not found even
    // when its tag matches; the first match in list order wins.
    if (!m_widgetChildren) {
        return nullptr;
    }
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_widgetChildren, obj)
    {
        CCNode* child = static_cast<CCNode*>(obj);
        if (child->getTag() == tag) {
            return child;
        }
    }
    return nullptr;
}

CCArray* Widget::getChildren()
{
    // Hands out the internal array itself, so adding or removing children while iterating it
    // changes the array underneath.
    return m_widgetChildren;
}

unsigned int Widget::getChildrenCount() const
{
    return m_widgetChildren ? m_widgetChildren->count() : 0;
}

void Widget::removeFromParent()
{
    // Removing this way always cleans up the widget's actions and schedules.
    removeFromParentAndCleanup(true);
}

void Widget::removeFromParentAndCleanup(bool cleanup)
{
    CCNodeRGBA::removeFromParentAndCleanup(cleanup);
}

void Widget::removeChild(CCNode* child, bool cleanup)
{
    if (!child) {
        return;
    }
    // Both lists hold a reference; keep the child alive across the two.
    child->retain();
    CCNodeRGBA::removeChild(child, cleanup);
    if (m_widgetChildren) {
        // Removing an object the array does not hold leaves the array unchanged, so this method
        // serves both widget children and plain nodes.
        m_widgetChildren->removeObject(child);
    }
    // A plain node that leaves by itself (an effect that removes itself at
    // its end) must not stay behind in the node list.
    if (m_pNodes) {
        m_pNodes->removeObject(child);
    }
    child->release();
}

void Widget::removeChildByTag(int tag, bool cleanup)
{
    // Looks only among widget children; a plain node with this tag is not removed.
    CCNode* child = getChildByTag(tag);
    if (child) {
        removeChild(child, cleanup);
    }
}

void Widget::removeAllChildren()
{
    removeAllChildrenWithCleanup(true);
}

void Widget::removeAllChildrenWithCleanup(bool cleanup)
{
    if (!m_widgetChildren) {
        return;
    }
    // Walks from the last index down, so removing entry i never shifts the entries still to visit
    // (count 3 visits 2, 1, 0). The bound check skips an index that no longer exists if one
    // removal takes out more than one entry.
    for (int i = static_cast<int>(m_widgetChildren->count()) - 1; i >= 0; --i) {
        if (static_cast<unsigned int>(i) < m_widgetChildren->count()) {
            removeChild(static_cast<CCNode*>(m_widgetChildren->objectAtIndex(i)), cleanup);
        }
    }
    // Clears whatever the loop did not reach.
    m_widgetChildren->removeAllObjects();
}

Widget* Widget::getChildByName(const char* name)
{
    // An exact, case-sensitive comparison of std::string against the C string; only direct
    // children are searched.
    if (!name || !m_widgetChildren) {
        return nullptr;
    }
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_widgetChildren, obj)
    {
        Widget* child = static_cast<Widget*>(obj);
        if (child->m_strName == name) {
            return child;
        }
    }
    return nullptr;
}

Widget* Widget::getWidgetParent()
{
    // dynamic_cast yields null both for a plain-node parent and for no parent.
    return dynamic_cast<Widget*>(getParent());
}

// ---- Plain render nodes ----------------------------------------------------

void Widget::addNode(CCNode* node)
{
    if (node) {
        addNode(node, node->getZOrder(), node->getTag());
    }
}

void Widget::addNode(CCNode* node, int zOrder)
{
    if (node) {
        addNode(node, zOrder, node->getTag());
    }
}

void Widget::addNode(CCNode* node, int zOrder, int tag)
{
    // Unlike addChild(), any node is accepted, widgets included, but it is recorded only in
    // m_pNodes, so getChildren(), setEnabled() and onSizeChanged() never see it.
    if (!node) {
        return;
    }
    // The engine refuses a node that has a parent elsewhere (and logs it).
    CCNodeRGBA::addChild(node, zOrder, tag);
    if (node->getParent() == this && !m_pNodes->containsObject(node)) {
        m_pNodes->addObject(node);
    }
}

CCNode* Widget::getNodeByTag(int tag)
{
    // There is no null check on m_pNodes here or in the other node methods, so they need init() to
    // have run.
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_pNodes, obj)
    {
        CCNode* node = static_cast<CCNode*>(obj);
        if (node->getTag() == tag) {
            return node;
        }
    }
    return nullptr;
}

CCArray* Widget::getNodes()
{
    return m_pNodes;
}

void Widget::removeNode(CCNode* node)
{
    if (!node) {
        return;
    }
    node->retain();
    // Always cleans up, stopping the node's actions and schedules.
    CCNodeRGBA::removeChild(node, true);
    m_pNodes->removeObject(node);
    node->release();
}

void Widget::removeNodeByTag(int tag)
{
    CCNode* node = getNodeByTag(tag);
    if (node) {
        removeNode(node);
    }
}

void Widget::removeAllNodes()
{
    // Same reverse walk and bound check as removeAllChildrenWithCleanup().
    for (int i = static_cast<int>(m_pNodes->count()) - 1; i >= 0; --i) {
        if (static_cast<unsigned int>(i) < m_pNodes->count()) {
            removeNode(static_cast<CCNode*>(m_pNodes->objectAtIndex(i)));
        }
    }
    m_pNodes->removeAllObjects();
}

// ---- Geometry --------------------------------------------------------------

CCSize Widget::parentSizeForPercent()
{
    // A widget parent answers its logical size, a plain-node parent its content size, and no
    // parent gives (0, 0), which the fraction helpers turn into zero fractions.
    if (Widget* parent = getWidgetParent()) {
        return parent->getSize();
    }
    if (CCNode* parent = getParent()) {
        return parent->getContentSize();
    }
    return CCSize(0, 0);
}

namespace {

// The fraction of the parent size; 0 for a dimension that is not above 0.
CCPoint fractionOf(const CCSize& size, const CCSize& parent)
{
    // Example: a size of 50x20 in a parent of 200x0 gives (0.25, 0), since a zero height yields 0
    // instead of a division by zero.
    return CCPoint(parent.width > 0.0f ? size.width / parent.width : 0.0f,
                   parent.height > 0.0f ? size.height / parent.height : 0.0f);
}

// A position as a fraction of the parent size; (0, 0) unless both
// dimensions are above 0.
CCPoint positionFractionOf(const CCPoint& pos, const CCSize& parent)
{
    // Both dimensions must be positive: position (50, 10) in a 200x100 parent gives (0.25, 0.1),
    // but in a 200x0 parent it gives (0, 0), x included.
    if (parent.width <= 0.0f || parent.height <= 0.0f) {
        return CCPoint(0, 0);
    }
    return CCPoint(pos.x / parent.width, pos.y / parent.height);
}

} // namespace

void Widget::setSize(const CCSize& size)
{
    // The requested size is always stored, and the logical size takes it only when content is not
    // ignored. The fraction is refreshed only while running; onEnter() recomputes it through
    // updateSizeAndPosition() anyway.
    m_customSize = size;
    m_size = m_bIgnoreSize ? getContentSize() : m_customSize;
    if (isRunning()) {
        m_sizePercent = fractionOf(m_customSize, parentSizeForPercent());
    }
    // Lets every widget child recompute against the new size.
    onSizeChanged();
}

void Widget::setSizePercent(const CCPoint& percent)
{
    m_sizePercent = percent;
    CCSize cSize = m_customSize;
    // Off stage only the fraction is stored and m_customSize is kept; the fraction becomes a size
    // on entry when the size type is SIZE_PERCENT. Example: (0.5, 0.25) in a running 400x200
    // parent gives a custom size of 200x50.
    if (isRunning()) {
        const CCSize parent = parentSizeForPercent();
        cSize = CCSize(parent.width * percent.x, parent.height * percent.y);
        m_customSize = cSize;
    }
    m_size = m_bIgnoreSize ? getContentSize() : cSize;
    onSizeChanged();
}

void Widget::ignoreContentAdaptWithSize(bool ignore)
{
    m_bIgnoreSize = ignore;
    // Switching either way applies at once and relays the children.
    m_size = m_bIgnoreSize ? getContentSize() : m_customSize;
    onSizeChanged();
}

const CCSize& Widget::getContentSize() const
{
    // Returns the logical size rather than the node's own stored content size, so engine code that
    // asks for the content size sees the widget size.
    return m_size;
}

void Widget::setPosition(const CCPoint& pos)
{
    // While running under a widget parent, every move also refreshes the fraction, measured
    // against that parent's getSize(). Off stage or under a plain node the fraction is left alone.
    if (isRunning()) {
        if (Widget* parent = getWidgetParent()) {
            m_positionPercent = positionFractionOf(pos, parent->getSize());
        }
    }
    CCNodeRGBA::setPosition(pos);
}

void Widget::setPositionPercent(const CCPoint& percent)
{
    // Off stage only the fraction is stored; it becomes a position on entry when the position type
    // is POSITION_PERCENT. Example: (0.5, 0.5) in a running 300x100 widget parent places the
    // anchor at (150, 50).
    m_positionPercent = percent;
    if (isRunning()) {
        if (Widget* parent = getWidgetParent()) {
            const CCSize& size = parent->getSize();
            setPosition(CCPoint(size.width * percent.x, size.height * percent.y));
        }
    }
}

void Widget::updateSizeAndPosition()
{
    // The size is settled first and onSizeChanged() runs before the position step, so children are
    // relaid against this widget's new size. Absolute types refresh the fractions from the points;
    // percent types rebuild the points from the fractions.
    const CCSize parent = parentSizeForPercent();
    switch (m_sizeType) {
    case SIZE_ABSOLUTE:
        m_size = m_bIgnoreSize ? getContentSize() : m_customSize;
        m_sizePercent = fractionOf(m_customSize, parent);
        break;
    case SIZE_PERCENT: {
        // Example: fractions (0.5, 1) in a 640x480 parent give a custom size of 320x480.
        m_customSize = CCSize(parent.width * m_sizePercent.x, parent.height * m_sizePercent.y);
        m_size = m_bIgnoreSize ? getContentSize() : m_customSize;
        break;
    }
    }
    onSizeChanged();
    CCPoint pos = getPosition();
    switch (m_positionType) {
    case POSITION_ABSOLUTE:
        m_positionPercent = positionFractionOf(pos, parent);
        break;
    case POSITION_PERCENT:
        pos = CCPoint(parent.width * m_positionPercent.x, parent.height * m_positionPercent.y);
        break;
    }
    // Called for both position types so the engine node takes the point; when running under a
    // widget parent, setPosition() derives the fraction again.
    setPosition(pos);
}

void Widget::updateAnchorPoint()
{
    setAnchorPoint(getAnchorPoint());
}

CCPoint Widget::getWorldPosition()
{
    return convertToWorldSpace(CCPoint(0, 0));
}

float Widget::getLeftInParent()
{
    // Example: x = 100, anchor x = 0.5 and width 40 give a left edge of 80, so getRightInParent()
    // gives 120.
    return getPosition().x - getAnchorPoint().x * m_size.width;
}

float Widget::getBottomInParent()
{
    return getPosition().y - getAnchorPoint().y * m_size.height;
}

float Widget::getRightInParent()
{
    return getLeftInParent() + m_size.width;
}

float Widget::getTopInParent()
{
    return getBottomInParent() + m_size.height;
}

// The base widget has nothing to flip, and it reports false, which is what copyProperties() then
// copies.
void Widget::setFlipX(bool) {}

bool Widget::isFlipX()
{
    return false;
}

void Widget::setFlipY(bool) {}

bool Widget::isFlipY()
{
    return false;
}

CCRect Widget::localBoundsForCulling()
{
    // The same box that hitTest() checks.
    const CCPoint& anchor = getAnchorPoint();
    return CCRect(-m_size.width * anchor.x, -m_size.height * anchor.y, m_size.width, m_size.height);
}

// ---- Touch -----------------------------------------------------------------

void Widget::addTouchEventListener(CCObject* target, SEL_TouchEvent selector)
{
    // The target pointer is stored without being retained, so a target destroyed first has to take
    // itself off through dropEventListener().
    m_pTouchEventListener = target;
    m_pfnTouchEventSelector = selector;
}

void Widget::dropEventListener(CCObject* target)
{
    // Only the current target clears the pair; a null or different target leaves it untouched.
    if (target && m_pTouchEventListener == target) {
        m_pTouchEventListener = nullptr;
        m_pfnTouchEventSelector = nullptr;
    }
}

bool Widget::hitTest(const CCPoint& pt)
{
    // Converts the world point to node space and tests the box whose lower-left corner is -anchor
    // * size. Example: 100x50 with anchor (0.5, 0.5) accepts local x in [-50, 50] and y in [-25,
    // 25]; a 0x0 widget accepts only its anchor point.
    const CCPoint local = convertToNodeSpace(pt);
    const CCPoint& anchor = getAnchorPoint();
    const float left = -m_size.width * anchor.x;
    const float bottom = -m_size.height * anchor.y;
    return local.x >= left && local.x <= left + m_size.width && local.y >= bottom &&
           local.y <= bottom + m_size.height;
}

bool Widget::clippingParentAreaContainPoint(const CCPoint& pt)
{
    // m_bAffectByClipping is recomputed on every call and records whether a clipping widget
    // ancestor exists. The search stops at the nearest one, or at the first plain-node parent.
    m_bAffectByClipping = false;
    Widget* clippingParent = nullptr;
    for (Widget* parent = getWidgetParent(); parent; parent = parent->getWidgetParent()) {
        if (parent->isClippingEnabled()) {
            m_bAffectByClipping = true;
            clippingParent = parent;
            break;
        }
    }
    if (!m_bAffectByClipping) {
        return true;
    }
    if (!clippingParent->hitTest(pt)) {
        return false;
    }
    // Recursing from that ancestor means the point has to lie inside every clipping ancestor up
    // the widget chain.
    return clippingParent->clippingParentAreaContainPoint(pt);
}

bool Widget::onTouchBegan(CCTouch* touch, CCEvent*)
{
    m_touchStartPos = touch->getLocation();
    // Both tests run whatever the flags say.
    const bool inside = hitTest(m_touchStartPos);
    const bool inClip = clippingParentAreaContainPoint(m_touchStartPos);
    // m_bHitted is stored even on failure, so isHitted() describes the latest touch-began only.
    m_bHitted = m_bEnabled && m_bTouchEnabled && inside && inClip;
    if (!m_bHitted) {
        return false;
    }
    // A bright widget shows pressed before its ancestors and the listener hear of the touch.
    setFocused(true);
    if (Widget* parent = getWidgetParent()) {
        parent->checkChildInfo(0, this, m_touchStartPos);
    }
    pushDownEvent();
    return true;
}

void Widget::onTouchMoved(CCTouch* touch, CCEvent*)
{
    m_touchMovePos = touch->getLocation();
    // Leaving the box drops the focus, so the normal look returns; coming back restores pressed.
    // The moved event fires either way.
    setFocused(hitTest(m_touchMovePos));
    if (Widget* parent = getWidgetParent()) {
        parent->checkChildInfo(1, this, m_touchMovePos);
    }
    moveEvent();
}

void Widget::onTouchEnded(CCTouch* touch, CCEvent*)
{
    m_touchEndPos = touch->getLocation();
    // Focus is read before it is cleared: a touch that last moved inside the box ends as a
    // release, and one that left it ends as a cancel.
    const bool focus = m_bFocus;
    setFocused(false);
    if (Widget* parent = getWidgetParent()) {
        parent->checkChildInfo(2, this, m_touchEndPos);
    }
    if (focus) {
        releaseUpEvent();
    } else {
        cancelUpEvent();
    }
}

void Widget::onTouchCancelled(CCTouch*, CCEvent*)
{
    // A cancel is not reported up through checkChildInfo().
    setFocused(false);
    cancelUpEvent();
}

void Widget::onTouchLongClicked(const CCPoint&) {}

// The base widget only forwards the report, so it climbs to the top widget of the chain; an
// override can act on it or stop it.
void Widget::checkChildInfo(int handleState, Widget* sender, const CCPoint& touchPoint)
{
    if (Widget* parent = getWidgetParent()) {
        parent->checkChildInfo(handleState, sender, touchPoint);
    }
}

void Widget::pushDownEvent()
{
    // Each event needs both halves; addTouchEventListener() and dropEventListener() set and clear
    // them together.
    if (m_pTouchEventListener && m_pfnTouchEventSelector) {
        (m_pTouchEventListener->*m_pfnTouchEventSelector)(this, TOUCH_EVENT_BEGAN);
    }
}

void Widget::moveEvent()
{
    if (m_pTouchEventListener && m_pfnTouchEventSelector) {
        (m_pTouchEventListener->*m_pfnTouchEventSelector)(this, TOUCH_EVENT_MOVED);
    }
}

void Widget::releaseUpEvent()
{
    if (m_pTouchEventListener && m_pfnTouchEventSelector) {
        (m_pTouchEventListener->*m_pfnTouchEventSelector)(this, TOUCH_EVENT_ENDED);
    }
}

void Widget::cancelUpEvent()
{
    if (m_pTouchEventListener && m_pfnTouchEventSelector) {
        (m_pTouchEventListener->*m_pfnTouchEventSelector)(this, TOUCH_EVENT_CANCELED);
    }
}

// ---- Identity and layout parameters ----------------------------------------

std::string Widget::getDescription() const
{
    return "Widget";
}

CCNode* Widget::getVirtualRenderer()
{
    return this;
}

void Widget::setLayoutParameter(LayoutParameter* parameter)
{
    if (!parameter) {
        return;
    }
    // Keyed by the parameter's layout type, so a second parameter of the same type replaces the
    // first; the dictionary retains it.
    m_pLayoutParameterDictionary->setObject(parameter, static_cast<long>(parameter->getLayoutType()));
}

LayoutParameter* Widget::getLayoutParameter(LayoutParameterType type)
{
    // Null when no parameter of that type is stored.
    return dynamic_cast<LayoutParameter*>(m_pLayoutParameterDictionary->objectForKey(static_cast<long>(type)));
}

// ---- Drawing and life cycle ------------------------------------------------

void Widget::sortAllChildren()
{
    // The engine flag is read before the base sort, which clears it; the copy then decides whether
    // the widget list needs sorting too.
    m_bReorderWidgetChildDirty = m_bReorderChildDirty;
    CCNodeRGBA::sortAllChildren();
    if (!m_bReorderWidgetChildDirty || !m_widgetChildren) {
        return;
    }
    // An insertion sort run directly on the array storage, by z-order with ties broken by order of
    // arrival, so equal z-orders keep their insertion order. Example: z-orders [2, 0, 1] become
    // [0, 1, 2].
    const int length = static_cast<int>(m_widgetChildren->data->num);
    CCNode** x = reinterpret_cast<CCNode**>(m_widgetChildren->data->arr);
    for (int i = 1; i < length; i++) {
        CCNode* item = x[i];
        int j = i - 1;
        while (j >= 0 && (item->getZOrder() < x[j]->getZOrder() ||
                          (item->getZOrder() == x[j]->getZOrder() &&
                           item->getOrderOfArrival() < x[j]->getOrderOfArrival()))) {
            x[j + 1] = x[j];
            j = j - 1;
        }
        x[j + 1] = item;
    }
    m_bReorderWidgetChildDirty = false;
}

void Widget::visit()
{
    // A disabled widget skips its whole subtree in drawing, plain nodes included.
    if (m_bEnabled) {
        CCNodeRGBA::visit();
    }
}

void Widget::onEnter()
{
    // Layout runs before the base onEnter(), which enters the children, so each child enters with
    // this widget's final size. isRunning() is still false here, so the setPosition() inside does
    // not derive the fraction again.
    updateSizeAndPosition();
    CCNodeRGBA::onEnter();
}

void Widget::onExit()
{
    CCNodeRGBA::onExit();
}

// ---- Hooks for subclasses --------------------------------------------------

void Widget::onSizeChanged()
{
    // Each widget child recomputes its layout, which calls its own onSizeChanged(), so the whole
    // widget subtree is relaid.
    if (!m_widgetChildren) {
        return;
    }
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_widgetChildren, obj)
    {
        static_cast<Widget*>(obj)->updateSizeAndPosition();
    }
}

// Empty hooks for subclasses that draw or change look.
void Widget::initRenderer() {}

void Widget::onPressStateChangedToNormal() {}

void Widget::onPressStateChangedToPressed() {}

void Widget::onPressStateChangedToDisabled() {}

// ---- Cloning ---------------------------------------------------------------

Widget* Widget::createCloneInstance()
{
    // A subclass that does not override this clones into a plain Widget.
    return Widget::create();
}

void Widget::copySpecialProperties(Widget*) {}

void Widget::copyClonedWidgetChildren(Widget* model)
{
    // Each child is cloned in turn through clone(), which recurses to grandchildren; a null clone
    // is skipped. addChild() takes the copied z-order and tag.
    CCArray* children = model->getChildren();
    if (!children) {
        return;
    }
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(children, obj)
    {
        Widget* child = static_cast<Widget*>(obj);
        if (Widget* copy = child->clone()) {
            addChild(copy);
        }
    }
}

void Widget::copyProperties(Widget* model)
{
    // Enabled goes first and cascades only to children already present, which for a fresh clone
    // are none.
    setEnabled(model->isEnabled());
    setVisible(model->isVisible());
    setBright(model->isBright());
    setTouchEnabled(model->isTouchEnabled());
    setZOrder(model->getZOrder());
    setUpdateEnabled(model->isUpdateEnabled());
    setTag(model->getTag());
    setName(model->getName());
    setActionTag(model->getActionTag());
    // Size fields are assigned directly, so no fraction is recomputed and no hook runs per field;
    // copySpecialProperties() then sees the copied sizes.
    m_bIgnoreSize = model->m_bIgnoreSize;
    m_size = model->m_size;
    m_customSize = model->m_customSize;
    copySpecialProperties(model);
    m_sizeType = model->getSizeType();
    m_sizePercent = model->m_sizePercent;
    m_positionType = model->m_positionType;
    m_positionPercent = model->m_positionPercent;
    // The clone is not running yet, so this sets the point without deriving a fraction.
    setPosition(model->getPosition());
    setAnchorPoint(model->getAnchorPoint());
    setScaleX(model->getScaleX());
    setScaleY(model->getScaleY());
    setRotation(model->getRotation());
    setRotationX(model->getRotationX());
    setRotationY(model->getRotationY());
    setFlipX(model->isFlipX());
    setFlipY(model->isFlipY());
    setColor(model->getColor());
    setOpacity(model->getOpacity());
    setCascadeOpacityEnabled(model->isCascadeOpacityEnabled());
    setCascadeColorEnabled(model->isCascadeColorEnabled());
    // Inside clone() this runs before any children are added, so for a fresh clone it has no
    // children to relay.
    onSizeChanged();
}

Widget* Widget::clone()
{
    // Properties are copied before the children are cloned and added; the result is autoreleased
    // when it comes from create().
    Widget* clonedWidget = createCloneInstance();
    if (!clonedWidget) {
        return nullptr;
    }
    clonedWidget->copyProperties(this);
    clonedWidget->copyClonedWidgetChildren(this);
    return clonedWidget;
}

} // namespace gui
} // namespace engine
