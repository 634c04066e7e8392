/*
 * Hosts a widget tree under one retained root widget and routes single touches into it. On a touch
 * began, checkTouchEvent walks down from the root, topmost children first, and adds a hit widget
 * to the selected list. Every move goes to each selected widget. An end or a cancel empties that
 * list front to back. The layer turns touch handling on when it enters and off when it exits.
 */
#include "extensions/studio/GUI/System/UITouchGroup.h"

#include "extensions/studio/GUI/System/UIHelper.h"

namespace engine {
namespace gui {

TouchGroup::TouchGroup() : m_pRootWidget(nullptr), m_pSelectedWidgets(nullptr) {}

// Balances the retains taken in init. Either pointer may be null when init stopped part way.
TouchGroup::~TouchGroup()
{
    if (m_pSelectedWidgets) {
        m_pSelectedWidgets->removeAllObjects();
        m_pSelectedWidgets->release();
    }
    if (m_pRootWidget) {
        m_pRootWidget->release();
    }
}

TouchGroup* TouchGroup::create()
{
    TouchGroup* group = new TouchGroup();
    if (group->init()) {
        group->autorelease();
        return group;
    }
    delete group;
    return nullptr;
}

bool TouchGroup::init()
{
    if (!CCLayer::init()) {
        return false;
    }
    m_pSelectedWidgets = CCArray::create();
    m_pSelectedWidgets->retain();
    m_pRootWidget = Widget::create();
    if (!m_pRootWidget) {
        return false;
    }
    m_pRootWidget->retain();
    addChild(m_pRootWidget);
    return true;
}

void TouchGroup::onEnter()
{
    // The mode and the enabling are set before the base onEnter runs, so the layer enters already
    // set up as a one-by-one touch delegate.
    setTouchMode(kCCTouchesOneByOne);
    setTouchEnabled(true);
    CCLayer::onEnter();
}

void TouchGroup::onExit()
{
    setTouchEnabled(false);
    CCLayer::onExit();
}

void TouchGroup::onEnterTransitionDidFinish()
{
    CCLayer::onEnterTransitionDidFinish();
}

void TouchGroup::addWidget(Widget* widget)
{
    m_pRootWidget->addChild(widget);
}

void TouchGroup::removeWidget(Widget* widget)
{
    m_pRootWidget->removeChild(widget, true);
}

Widget* TouchGroup::getWidgetByTag(int tag)
{
    return m_pRootWidget ? UIHelper::seekWidgetByTag(m_pRootWidget, tag) : nullptr;
}

Widget* TouchGroup::getWidgetByName(const char* name)
{
    return m_pRootWidget ? UIHelper::seekWidgetByName(m_pRootWidget, name) : nullptr;
}

void TouchGroup::clear()
{
    m_pRootWidget->removeAllChildren();
}

bool TouchGroup::checkTouchEvent(Widget* widget, CCTouch* touch, CCEvent* event)
{
    CCArray* children = widget->getChildren();
    if (children) {
        // Topmost first: the children list is in drawing order.
        for (int i = static_cast<int>(children->count()) - 1; i >= 0; --i) {
            // Skips indexes left behind when the children list shrinks while a nested check or a
            // touch handler runs.
            if (static_cast<unsigned int>(i) >= children->count()) {
                continue;
            }
            if (checkTouchEvent(static_cast<Widget*>(children->objectAtIndex(i)), touch, event)) {
                return true;
            }
        }
    }
    // onTouchBegan runs even on widgets that are not hit. A widget is selected only when
    // isHitted() is true after that call. Otherwise its began result goes back up, and a true
    // result still stops the search in the caller's loop.
    const bool began = widget->onTouchBegan(touch, event);
    if (widget->isHitted()) {
        m_pSelectedWidgets->addObject(widget);
        return true;
    }
    return began;
}

bool TouchGroup::ccTouchBegan(CCTouch* touch, CCEvent* event)
{
    checkTouchEvent(m_pRootWidget, touch, event);
    // The touch is claimed only when some widget was selected; the check's own return value is
    // ignored.
    return m_pSelectedWidgets->count() > 0;
}

void TouchGroup::ccTouchMoved(CCTouch* touch, CCEvent* event)
{
    // The count is read again on every step: a listener may end touches.
    for (unsigned int i = 0; i < m_pSelectedWidgets->count(); ++i) {
        static_cast<Widget*>(m_pSelectedWidgets->objectAtIndex(i))->onTouchMoved(touch, event);
    }
}

void TouchGroup::ccTouchEnded(CCTouch* touch, CCEvent* event)
{
    const unsigned int length = m_pSelectedWidgets->count();
    // Each pass takes the front widget and retains it, so removing it from the list cannot free it
    // before onTouchEnded runs. The length cap and the count check end the loop early if a handler
    // empties the list.
    for (unsigned int i = 0; i < length && m_pSelectedWidgets->count() > 0; ++i) {
        Widget* hitWidget = static_cast<Widget*>(m_pSelectedWidgets->objectAtIndex(0));
        hitWidget->retain();
        m_pSelectedWidgets->removeObject(hitWidget);
        hitWidget->onTouchEnded(touch, event);
        hitWidget->release();
    }
}

void TouchGroup::ccTouchCancelled(CCTouch* touch, CCEvent* event)
{
    const unsigned int length = m_pSelectedWidgets->count();
    // Drains the list the same way ccTouchEnded does, but delivers onTouchCancelled.
    for (unsigned int i = 0; i < length && m_pSelectedWidgets->count() > 0; ++i) {
        Widget* hitWidget = static_cast<Widget*>(m_pSelectedWidgets->objectAtIndex(0));
        hitWidget->retain();
        m_pSelectedWidgets->removeObject(hitWidget);
        hitWidget->onTouchCancelled(touch, event);
        hitWidget->release();
    }
}

} // namespace gui
} // namespace engine
