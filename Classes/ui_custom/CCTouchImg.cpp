/*
 * Makes an invisible layer that claims a touch inside its rectangle and, when that touch ends,
 * runs its "key=value" command. ccTouchBegan alone decides whether the touch is claimed;
 * ccTouchEnded then acts on the stored command without looking at the touch.
 */
#include "Classes/ui_custom/CCTouchImg.h"

#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "engine/platform/CCEGLView.h"
#include "engine/touch_dispatcher/CCTouch.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

CCTouchImg::CCTouchImg() = default;
CCTouchImg::~CCTouchImg() = default;

CCTouchImg* CCTouchImg::create()
{
    CCTouchImg* layer = new CCTouchImg();
    if (!layer->engine::CCLayer::init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

void CCTouchImg::onEnter()
{
    engine::CCLayer::onEnter();
}

void CCTouchImg::onEnterTransitionDidFinish()
{
    engine::CCLayer::onEnterTransitionDidFinish();
}

void CCTouchImg::onExit()
{
    engine::CCLayer::onExit();
}

bool CCTouchImg::ccTouchBegan(engine::CCTouch* touch, engine::CCEvent* /*event*/)
{
    // A hidden node or a disabled widget anywhere from this layer up to the root refuses the touch
    // before its position is looked at.
    for (engine::CCNode* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
        auto* widget = dynamic_cast<engine::gui::Widget*>(node);
        if (widget && !widget->isEnabled()) return false;
    }
    engine::CCEGLView* view = engine::CCEGLView::sharedOpenGLView();
    if (!view || !touch) return false;

    const engine::CCPoint origin = convertToWorldSpace(engine::CCPoint(0, 0));
    engine::CCPoint p = touch->getLocationInView();
    // View y runs downwards; flipping it with the visible height gives the world's upward y, e.g.
    // y 100 in a 640-high view becomes 540.
    p.y = view->getVisibleSize().height - p.y;
    const engine::CCSize& size = getContentSize();
    return origin.x <= p.x && p.x <= origin.x + size.width && origin.y <= p.y && p.y <= origin.y + size.height;
}

void CCTouchImg::ccTouchEnded(engine::CCTouch* /*touch*/, engine::CCEvent* /*event*/)
{
    // Split at the first '=', so "voiceid=a=b" passes "a=b"; a command without '=' or with any
    // other key does nothing.
    const std::string::size_type equals = m_command.find('=');
    if (equals == std::string::npos) return;
    const std::string key = m_command.substr(0, equals);
    const std::string value = m_command.substr(equals + 1);
    if (key == "voiceid") mainscene::PlayerVoiceMessage(value);
}
