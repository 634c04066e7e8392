/*
 * Implements the modal dialog. doModle pushes it onto its owner layer's popup chain, either as a
 * child of the previous head or as a centred widget of the layer, fades it in, binds its handlers
 * and calls onShow. close pops heads off the chain, fading out only the first or removing each one
 * at once. OnTouchEvent looks up the sender's address in three maps, filled by RegTouchUseWFMAP
 * and addLuaHandler, and runs a member function, then a named script handler, then a widget-bound
 * script handler. takeTouchesAway turns off touch on the closing subtree and keeps retained
 * pointers to the widgets it turned off; giveTouchesBack turns them on again when the dialog is
 * reopened.
 */
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

#include <algorithm>

#include "Classes/CPActions.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "engine/CCDirector.h"
#include "engine/draw_nodes/CCDrawingPrimitives.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCGL.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/support/ccTypeInfo.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"

extern "C" {
#include <lua.h>
}

using namespace engine;
using engine::gui::Widget;
typedef UILayerEx::UIPopupLayer UIPopupLayer;

namespace {

// Keeps an object alive for the rest of a call: the reference goes back
// through the autorelease pool, after the touch code that is still on the
// stack has returned.
class KeepAlive {
public:
    // The reference taken here goes back through the autorelease pool at its next drain instead of
    // at the end of the scope.
    explicit KeepAlive(CCObject* object) : m_object(object) { m_object->retain(); }
    ~KeepAlive() { m_object->autorelease(); }
    KeepAlive(const KeepAlive&) = delete;
    KeepAlive& operator=(const KeepAlive&) = delete;

private:
    CCObject* m_object;
};

unsigned long addressOf(const CCObject* object)
{
    // The handler maps are keyed by the widget's address, taken from here.
    return reinterpret_cast<unsigned long>(object);
}

} // namespace

UIPopupLayer::UIPopupLayer() = default;

UIPopupLayer::~UIPopupLayer()
{
    // Both the named and the widget-bound script handlers are unregistered from the script engine;
    // a handler of 0 is skipped.
    for (const ScriptEntry& entry : m_scriptHandlers) removeScriptHandler(entry.second);
    for (const auto& entry : m_widgetScriptHandlers) removeScriptHandler(entry.second);
    m_buttonHandlers.clear();
    m_buttonHandlerMap.clear();
    m_scriptHandlers.clear();
    m_scriptHandlerMap.clear();
    m_widgetScriptHandlers.clear();
    // Drops the references takeTouchesAway took, for a dialog destroyed before it was reopened.
    for (Widget* widget : m_touchesTaken) widget->release();
    m_touchesTaken.clear();
}

UIPopupLayer* UIPopupLayer::create()
{
    UIPopupLayer* dialog = new UIPopupLayer();
    if (dialog->init()) {
        dialog->autorelease();
        return dialog;
    }
    delete dialog;
    return nullptr;
}

bool UIPopupLayer::init()
{
    if (!ExVersion<Widget>::init()) return false;
    m_pParentPopup = nullptr;
    m_pRootLayer = nullptr;
    m_pRootWidget = nullptr;
    setVisible(true);
    setEnabled(true);
    setTouchEnabled(true);
    return true;
}

bool UIPopupLayer::initRootWidget(const char* jsonFile, bool clone)
{
    // A second call keeps the existing tree and reports failure.
    if (m_pRootWidget) return false;
    FuncAssemble* hub = FuncAssemble::singleton();
    // A clone can be made of the cached tree even while another dialog
    // shows that tree itself.
    Widget* tree = nullptr;
    if (clone) {
        Widget* cached = hub->GetLoadedWidgetFromJsonFileName(jsonFile);
        // A cached tree counts only when it already has a parent, meaning another dialog shows it;
        // any other case loads through the hub below.
        if (cached && cached->getParent()) tree = cached;
    }
    if (!tree) tree = hub->LoadWidgetFromJsonFile(jsonFile);
    if (!tree) return false;
    if (clone) {
        tree = tree->clone();
        if (!tree) return false;
    }
    // Anchor (0,0) at minus half the size centres the tree on the dialog's origin: a 400x300 tree
    // sits at (-200,-150).
    const CCSize& size = tree->getContentSize();
    tree->setAnchorPoint(CCPoint(0, 0));
    tree->setPosition(CCPoint(-size.width / 2, -size.height / 2));
    addChild(tree);
    m_pRootWidget = tree;
    return true;
}

void UIPopupLayer::doModle(UILayerEx* owner)
{
    if (m_pParentPopup || m_pRootLayer || !owner) return;
    // A dialog reopened after a close gets back the touches that close turned off.
    giveTouchesBack();
    initLua();
    m_pRootLayer = owner;
    // Pushes this dialog as the new head; the previous head becomes its parent in the chain.
    m_pParentPopup = owner->m_pPopupStack;
    owner->m_pPopupStack = this;
    // Open dialogs sit at z-order 99; close raises a dialog to 100.
    setZOrder(99);
    // A stacked dialog becomes a child of the previous head and takes its position from it; only
    // the first dialog is centred in the visible area and added to the layer.
    if (m_pParentPopup) {
        m_pParentPopup->addChild(this);
    } else {
        const CCSize visible = CCDirector::sharedDirector()->getVisibleSize();
        setPosition(CCPoint(visible.width / 2, visible.height / 2));
        owner->addWidget(this);
    }
    runAction(CPFadeIn::create(0.3f));
    // Needs the root widget from initRootWidget; names that do not resolve under it are skipped.
    RegTouchUseWFMAP();
    onShow();
}

// With chain A then B then C, C being the head, C.close(true, ...) removes C, then B, then A,
// until the layer has no head. Without immediate, only C is popped, and the call returns. Called
// on B while C is the head, it returns at once.
void UIPopupLayer::close(bool immediate, bool silent)
{
    UIPopupLayer* dialog = this;
    while (dialog) {
        UILayerEx* layer = dialog->m_pRootLayer;
        // Also stops the loop once a dialog is no longer the head of its layer's chain.
        if (!layer || layer->m_pPopupStack != dialog) return;
        dialog->setZOrder(100);
        // onClose runs while GetRootLayer still returns the layer.
        dialog->onClose();
        dialog->m_pRootLayer = nullptr;
        // While it fades out (or stays, closed silently) a tap goes past it.
        dialog->takeTouchesAway();
        // The dialog leaves the chain before any removal, so the layer never points at a removed
        // dialog.
        layer->m_pPopupStack = dialog->m_pParentPopup;
        if (!immediate) {
            if (silent) {
                // Closed silently, the dialog stays in the tree, with touches off, unless
                // closeAction removes it; the base closeAction does nothing.
                dialog->closeAction();
            } else {
                dialog->runAction(CPFadeOut::create(0.3f));
                // The fade and the timed removal run side by side; the 0.3 s delay matches the
                // fade's length.
                dialog->runAction(CPSequence::create(CPDelayTime::create(0.3f), CPRemoveSelf::create(true), nullptr));
            }
            return;
        }
        // The dialog may go with this removal; only the layer is used after.
        dialog->removeFromParent();
        dialog = layer->m_pPopupStack;
        silent = false;
    }
}

void UIPopupLayer::takeTouchesAway()
{
    // m_bClosing makes a second call do nothing; only giveTouchesBack clears it.
    if (m_bClosing) return;
    m_bClosing = true;
    // Walks the subtree depth first, using a vector as the stack; children that are no Widget are
    // skipped along with their subtrees.
    std::vector<Widget*> pending{this};
    while (!pending.empty()) {
        Widget* widget = pending.back();
        pending.pop_back();
        // Only widgets whose touch was on are recorded, so giveTouchesBack turns on exactly those.
        if (widget->isTouchEnabled()) {
            widget->setTouchEnabled(false);
            if (widget == this) {
                m_bSelfTouchTaken = true;
            } else {
                // Other widgets are retained so that the later release stays valid even after they
                // leave the tree; the dialog itself only needs a flag.
                widget->retain();
                m_touchesTaken.push_back(widget);
            }
        }
        // The widgets a touch is offered to: those the touch group visits.
        if (CCArray* children = widget->getChildren()) {
            for (unsigned int i = 0; i < children->count(); ++i) {
                if (auto* child = dynamic_cast<Widget*>(children->objectAtIndex(i))) pending.push_back(child);
            }
        }
    }
}

void UIPopupLayer::giveTouchesBack()
{
    m_bClosing = false;
    if (m_bSelfTouchTaken) setTouchEnabled(true);
    m_bSelfTouchTaken = false;
    std::vector<Widget*> taken;
    // The swap empties the member before any widget is touched.
    taken.swap(m_touchesTaken);
    for (Widget* widget : taken) {
        widget->setTouchEnabled(true);
        widget->release();
    }
}

void UIPopupLayer::OutClickClose()
{
    // With the root widget's touch off, a tap on its background reaches the dialog, whose hitTest
    // accepts any point while it is open.
    if (m_pRootWidget) m_pRootWidget->setTouchEnabled(false);
    setTouchEnabled(true);
    FuncAssemble::singleton()->RegTouchEvent(this, this, static_cast<FuncAssemble::SEL_Touch>(&UIPopupLayer::OnSelfClicked));
}

void UIPopupLayer::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    // Only a touch end closes the dialog, with the fade; a dialog that is already closing ignores
    // it.
    if (event == gui::TOUCH_EVENT_ENDED && !m_bClosing) close(false, false);
}

gui::WidgetPtr UIPopupLayer::seekWidgetByName(const char* name)
{
    return UIHelperOverlayer::seekWidgetByName(m_pRootWidget, name);
}

void UIPopupLayer::addButtonHandler(const char* name, SEL_WidgetHandler handler)
{
    m_buttonHandlers.emplace_back(const_string(name), handler);
}

void UIPopupLayer::setHelpPage(int page)
{
    // The tag carries the help page; the null handler is skipped by OnTouchEvent.
    if (Widget* help = seekWidgetByName("btn_help").get()) help->setTag(page);
    addButtonHandler("btn_help", nullptr);
}

void UIPopupLayer::RegTouchUseWFMAP()
{
    if (!m_pRootWidget) return;
    FuncAssemble* hub = FuncAssemble::singleton();
    const FuncAssemble::SEL_Touch onTouch = static_cast<FuncAssemble::SEL_Touch>(&UIPopupLayer::OnTouchEvent);
    for (size_t i = 0; i < m_buttonHandlers.size(); ++i) {
        Widget* widget = UIHelperOverlayer::seekWidgetByName(m_pRootWidget, m_buttonHandlers[i].first.str).get();
        if (!widget) continue;
        hub->RegTouchEvent(widget, this, onTouch);
        // The map value is the list index; a widget named twice in the list keeps the later index.
        m_buttonHandlerMap[addressOf(widget)] = i;
    }
    for (size_t i = 0; i < m_scriptHandlers.size(); ++i) {
        Widget* widget = UIHelperOverlayer::seekWidgetByName(m_pRootWidget, m_scriptHandlers[i].first.c_str()).get();
        if (!widget) continue;
        hub->RegTouchEvent(widget, this, onTouch);
        m_scriptHandlerMap[addressOf(widget)] = i;
    }
}

void UIPopupLayer::addLuaHandler(Widget* widget, int handler)
{
    if (!widget) return;
    auto old = m_widgetScriptHandlers.find(addressOf(widget));
    // The replaced handler is unregistered from the script engine before the new one is stored.
    if (old != m_widgetScriptHandlers.end()) removeScriptHandler(old->second);
    FuncAssemble::singleton()->RegTouchEvent(widget, this,
                                             static_cast<FuncAssemble::SEL_Touch>(&UIPopupLayer::OnTouchEvent));
    m_widgetScriptHandlers[addressOf(widget)] = handler;
}

void UIPopupLayer::addLuaHandler(const char* name, int handler)
{
    if (!name) return;
    m_scriptHandlers.emplace_back(name, handler);
}

void UIPopupLayer::initLua()
{
    CCLuaStack* stack = CCLuaEngine::defaultEngine()->getLuaStack();
    lua_State* L = stack->getLuaState();
    // Without a script that defines "InitUI" there is nothing to tell.
    stack->pushGlobal("InitUI");
    // Probes for the global and pops it; the function is pushed again for the call, followed by
    // the dialog class's readable name and the dialog itself, two arguments in all.
    const bool defined = lua_isfunction(L, -1);
    lua_pop(L, 1);
    if (!defined) return;
    stack->pushGlobal("InitUI");
    stack->pushString(engine::readableTypeName(typeid(*this)).c_str());
    stack->pushCCObject(this, "UIPopupLayer");
    stack->executeFunction(2);
}

void UIPopupLayer::removeScriptHandler(int handler)
{
    // 0 means no handler.
    if (handler) CCLuaEngine::defaultEngine()->removeScriptHandler(handler);
}

void UIPopupLayer::callScriptHandler(int handler, Widget* widget)
{
    CCLuaStack* stack = CCLuaEngine::defaultEngine()->getLuaStack();
    // The widget goes to the script typed by its own description.
    stack->pushCCObject(widget, widget->getDescription().c_str());
    stack->executeFunctionByHandler(handler, 1);
}

void UIPopupLayer::OnTouchEvent(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED || m_bClosing) return;
    Widget* widget = dynamic_cast<Widget*>(sender);
    if (!widget) return;
    // A handler may close this dialog (and with it the widget) at once.
    KeepAlive keepSelf(this);
    KeepAlive keepWidget(widget);
    const unsigned long key = addressOf(widget);
    auto button = m_buttonHandlerMap.find(key);
    // The index check skips a map entry that points past the end of its list.
    if (button != m_buttonHandlerMap.end() && button->second < m_buttonHandlers.size()) {
        const SEL_WidgetHandler fn = m_buttonHandlers[button->second].second;
        if (fn) (this->*fn)(widget);
    }
    auto script = m_scriptHandlerMap.find(key);
    if (script != m_scriptHandlerMap.end() && script->second < m_scriptHandlers.size()) {
        callScriptHandler(m_scriptHandlers[script->second].second, widget);
    }
    auto bound = m_widgetScriptHandlers.find(key);
    if (bound != m_widgetScriptHandlers.end()) callScriptHandler(bound->second, widget);
}

void UIPopupLayer::OnChangeDeviceOrientation(ScreenOrientation)
{
    // A stacked dialog follows its parent, so only the bottom of the chain is centred again.
    if (m_pParentPopup) return;
    const CCSize visible = CCDirector::sharedDirector()->getVisibleSize();
    setPosition(CCPoint(visible.width / 2, visible.height / 2));
}

void UIPopupLayer::draw()
{
    // Only the head of the chain draws the dim, so a dialog fading out after close draws none.
    if (!m_pRootLayer || m_pRootLayer->m_pPopupStack != this) return;
    const float s = getScale();
    if (s <= 0) return;
    const CCSize visible = CCDirector::sharedDirector()->getVisibleSize();
    // Half the larger visible side, divided by the scale, makes the square cover the screen in
    // either orientation: 1280x720 at scale 0.5 gives h = 1280.
    const float h = std::max(visible.width, visible.height) * 0.5f / s;
    CC_GL(Enable)(GL_BLEND);
    // Premultiplied-alpha blending; the dim's alpha follows the scale, so scale 1 gives 0.5.
    ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ccDrawSolidRect(CCPoint(-h, -h), CCPoint(h, h), ccColor4F{0, 0, 0, 0.5f * s});
}

bool UIPopupLayer::hitTest(const CCPoint&)
{
    // An open dialog claims every point, which makes it modal; a closing one claims none.
    return !m_bClosing;
}
