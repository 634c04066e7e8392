/*
 * Loads layouts from JSON into a cache keyed by the lower-cased file name without folder or
 * extension, binds widget touch and page-view events to screen handlers, and dispatches them with
 * click sounds, white flashes, help popups and guide notices around the handler. Bindings live in
 * two maps keyed by widget, and they are dropped when a widget is destroyed (through the destroy
 * listener the live hub installs), when its cached layout is unloaded, or when the target screen
 * unbinds. UpdateWidgetCache disposes layouts that only the cache still holds and restores reused
 * ones. The hub lives in the app state: singleton() makes it on first use and purge() releases it.
 */
#include "Classes/scene/hoverlayer/FuncAssemble.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "Classes/AppState.h"
#include "Classes/CCAutoSearchPath.h"
#include "Classes/CPSprite.h"
#include "Classes/TemplateData.h"
#include "Classes/ccexception.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/utility/AudioPlayer.h"
#include "engine/base/CCString.h"
#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "engine/support/ccTypeInfo.h"
#include "engine/textures/CCTextureCache.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/Reader/GUIReader.h"

using namespace engine;
using engine::gui::Widget;

namespace {

// Thrown by both bind calls when the target is none of the types isGameTarget accepts.
const char* const kNonScreenTarget = "RegTouchEvent recv non UILayerEx or UIWidgetEx listener!!!";

// The login layouts: dropped from the cache (not just released) once
// nobody shows them, since the game does not come back to them.
const char* const kDroppedLayouts[] = {
    "uilayerlogin",        "uilayerlogin_h",         "uilayercreateplayer",
    "uilayercreateplayer_h", "uilayercharacterchoose", "uilayercharacterchoose_h",
};

// Null is refused too, so binding with a null target throws rather than storing a handler that can
// never run.
bool isGameTarget(CCObject* target)
{
    return target && (dynamic_cast<ExVersion<CCLayer>*>(target) || dynamic_cast<UILayerEx*>(target) ||
                      dynamic_cast<ExVersion<Widget>*>(target));
}

// The layout name: the key, less a final "_h" when the key has four or more
// characters.
std::string layoutNameOfKey(const std::string& key)
{
    // "uilayerlogin_h" gives "uilayerlogin"; "ab_h" gives "ab"; "a_h", with only three characters,
    // stays as it is.
    if (key.size() >= 4 && key.compare(key.size() - 2, 2, "_h") == 0) return key.substr(0, key.size() - 2);
    return key;
}

// Holds a reference for the length of a handler call, handed back through
// the autorelease pool, so that an object the handler closes or removes
// (the dialog, the pressed widget) outlives the frames of the touch code
// still on the stack.
class CallGuard {
public:
    // The reference goes back at the next drain of the autorelease pool rather than at scope end,
    // and a null object is skipped.
    explicit CallGuard(CCObject* object) : m_object(object)
    {
        if (m_object) m_object->retain();
    }
    ~CallGuard()
    {
        if (m_object) m_object->autorelease();
    }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

private:
    CCObject* m_object;
};

} // namespace

// ---- FuncAssemble ---------------------------------------------------------------

FuncAssemble* FuncAssemble::singleton()
{
    // The new hub's reference is owned by the app state, and purge hands it back.
    if (!g_appState->funcAssemble) g_appState->funcAssemble = new FuncAssembleImpl();
    return g_appState->funcAssemble;
}

FuncAssemble* FuncAssemble::existing()
{
    // Never creates the app state or the hub, so teardown code can ask without bringing either
    // back; gives null when the app state was never made.
    return g_appState.created() ? g_appState->funcAssemble : nullptr;
}

void FuncAssemble::purge()
{
    // The pointer is cleared before release, so code reached during the hub's destruction finds no
    // hub through existing().
    if (!g_appState.created()) return;
    FuncAssemble* hub = g_appState->funcAssemble;
    g_appState->funcAssemble = nullptr;
    if (hub) hub->release();
}

void FuncAssemble::OnAudioDelayTimesUp(CCObject*, void*)
{
    CCAutoSearchPath music("music");
}

std::string FuncAssemble::MakeLayoutKey(const char* path)
{
    // "UI/UILayerLogin_H.json" becomes "ui/uilayerlogin_h.json", then "uilayerlogin_h.json", then
    // "uilayerlogin_h". The cut is at the first dot after the folder, so "a.b.json" gives "a". A
    // null path gives an empty key.
    std::string key = path ? path : "";
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const size_t slash = key.find_last_of("/\\");
    if (slash != std::string::npos) key.erase(0, slash + 1);
    const size_t dot = key.find('.');
    if (dot != std::string::npos) key.erase(dot);
    return key;
}

// ---- Traversal functors ---------------------------------------------------------

void FuncAssembleImpl::EMapTraverseRemove::operator()(CCCopying* node)
{
    // UnloadWidget hands this to TraverseAll over a layout root; each node it visits loses its
    // entry in the map the functor was built on.
    map.erase(dynamic_cast<CCObject*>(node));
}

void FuncAssembleImpl::EMapPVTraverseRemove::operator()(CCCopying* node)
{
    map.erase(dynamic_cast<CCObject*>(node));
}

// Only buttons are bound. Without overwrite, a button that already has a touch listener keeps it,
// which is why unbinding has to clear that listener.
void BindButtons::operator()(CCCopying* node)
{
    gui::Button* button = dynamic_cast<gui::Button*>(node);
    if (!button) return;
    if (!m_overwrite && button->getTouchEventListener()) return;
    FuncAssemble::singleton()->RegTouchEvent(button, m_target, m_fn);
}

// ---- FuncAssembleImpl -----------------------------------------------------------

namespace {
// The hub that hears of destroyed widgets.
FuncAssembleImpl* s_liveHub = nullptr;
}

// Acts as the static destroy listener. A dying widget takes both of its bindings with it, so
// neither map keeps a dangling key. It does nothing once no hub is live.
void FuncAssembleImpl::forgetDestroyedWidget(Widget* widget)
{
    if (!s_liveHub) return;
    s_liveHub->m_touchHandlers.erase(widget);
    s_liveHub->m_pageViewHandlers.erase(widget);
}

FuncAssembleImpl::FuncAssembleImpl()
{
    // The newest hub hears of destroyed widgets. The destructor gives the listener up only while
    // it is still this hub.
    s_liveHub = this;
    Widget::setDestroyListener(&FuncAssembleImpl::forgetDestroyedWidget);
    CCAutoSearchPath config("config");
    unsigned long size = 0;
    // Each line of movablemap.txt names one movable widget, in the "layout:widget" form that
    // isMovableWidget builds. A missing file leaves the set empty. The buffer from getFileData is
    // copied and then deleted here.
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData("movablemap.txt", "rt", &size);
    if (!data) return;
    const std::string text(reinterpret_cast<const char*>(data), size);
    delete[] data;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        std::string line = text.substr(start, end - start);
        // Only lines that end in '\n' lose a trailing '\r'. "a:b\r\nc:d" gives "a:b" and "c:d". A
        // final '\n' adds no empty entry, because start then equals the size.
        if (!last && !line.empty() && line.back() == '\r') line.pop_back();
        m_movable[line] = true;
        start = end + 1;
    }
}

FuncAssembleImpl::~FuncAssembleImpl()
{
    if (s_liveHub == this) {
        s_liveHub = nullptr;
        Widget::setDestroyListener(nullptr);
    }
    // Each cached root drops its bindings and the cache's reference. A layout that a screen still
    // holds lives on under that screen's reference.
    for (auto& entry : m_cache) {
        UnloadWidget(entry.second);
        entry.second->release();
    }
    m_cache.clear();
}

bool FuncAssembleImpl::SetUserData(CCNode* node, void* data)
{
    // Never overwrites: the call fails on a null node or on one that already carries user data.
    if (!node || node->getUserData()) return false;
    node->setUserData(data);
    return true;
}

Widget* FuncAssembleImpl::LoadWidgetFromJsonFile(const char* path)
{
    if (!path) return nullptr;
    const std::string key = MakeLayoutKey(path);
    // A cached root is handed out again only while it has no parent. One still attached is refused
    // with a log, so two screens never share a live tree. The kTagReused tag makes the next
    // UpdateWidgetCache restore it.
    auto found = m_cache.find(key);
    if (found != m_cache.end()) {
        Widget* root = found->second;
        if (CCNode* parent = root->getParent()) {
            CCLog("!!! warring !!! reusing widget ( %s ) has parent ( %s )", key.c_str(),
                  engine::readableTypeName(typeid(*parent)).c_str());
            return nullptr;
        }
        root->setTag(kTagReused);
        return root;
    }
    CCLog("will be load %s", path);
    Widget* root = extension::GUIReader::shareReader()->widgetFromJsonFile(path);
    // A failed load caches nothing, so the next call tries the file again.
    if (!root) return nullptr;
    CCLog("load new widget by jsoname( %s ) and filename( %s )", key.c_str(), path);
    // The cache holds one reference. The CCString user object marks the node as a layout root and
    // carries the layout name: key "uilayerlogin_h" gets "uilayerlogin".
    m_cache[key] = root;
    root->setName(key.c_str());
    root->retain();
    root->setUserObject(CCString::create(layoutNameOfKey(key)));
    return root;
}

Widget* FuncAssembleImpl::GetLoadedWidgetFromJsonFileName(const char* path)
{
    if (!path) return nullptr;
    // Only looks in the cache and never loads. The path goes through the same key rule, so
    // "ui/Foo.json" and "foo" find the same root.
    auto found = m_cache.find(MakeLayoutKey(path));
    return found == m_cache.end() ? nullptr : found->second;
}

Widget* FuncAssembleImpl::GetRootWidgetFromSubWidget(CCNode* node)
{
    for (; node; node = node->getParent()) {
        // The node itself or its nearest ancestor with a CCString user object counts as the root.
        // A node outside every loaded layout gives null.
        if (dynamic_cast<CCString*>(node->getUserObject())) return dynamic_cast<Widget*>(node);
    }
    return nullptr;
}

const char* FuncAssembleImpl::GetRootWidgetJsonameFromSubWidget(CCNode* node)
{
    for (; node; node = node->getParent()) {
        if (CCString* name = dynamic_cast<CCString*>(node->getUserObject())) return name->getCString();
    }
    return nullptr;
}

Widget* FuncAssembleImpl::GetWidgetByCombiname(const char* name, int* error)
{
    // Takes "layout:widget" and splits at the first colon. The error is -1 for no colon, -2 for no
    // loaded layout and -3 for no such widget; it is left untouched on success. In landscape,
    // "bag:btn_ok" is sought in "bag_h" first and then in "bag".
    const char* colon = name ? std::strchr(name, ':') : nullptr;
    if (!colon) {
        if (error) *error = -1;
        return nullptr;
    }
    const std::string layout(name, colon);
    Widget* root = nullptr;
    if (UIHelperOverlayer::IsScreenLandscape()) root = GetLoadedWidgetFromJsonFileName((layout + "_h").c_str());
    if (!root) root = GetLoadedWidgetFromJsonFileName(layout.c_str());
    if (!root) {
        if (error) *error = -2;
        return nullptr;
    }
    Widget* widget = gui::UIHelper::seekWidgetByName(root, colon + 1);
    if (!widget) {
        if (error) *error = -3;
        return nullptr;
    }
    return widget;
}

void FuncAssembleImpl::UnloadWidget(Widget* widget)
{
    // Erases the bindings of every node under the root from both maps, but leaves the widgets'
    // listeners as they are.
    EMapTraverseRemove touches(m_touchHandlers);
    TraverseAll(widget, touches);
    EMapPVTraverseRemove pages(m_pageViewHandlers);
    TraverseAll(widget, pages);
}

void FuncAssembleImpl::RegTouchEvent(Widget* widget, CCObject* target, SEL_Touch fn)
{
    if (!widget) return;
    // A null widget is ignored, but a target of the wrong type throws before anything changes. A
    // new binding replaces the widget's old one, the widget becomes touchable with the hub as its
    // listener, and the guide manager hears of it.
    if (!isGameTarget(target)) throw ccexception(kNonScreenTarget);
    m_touchHandlers[widget] = EventFunctor{target, fn};
    widget->setTouchEnabled(true);
    widget->addTouchEventListener(this, static_cast<gui::SEL_TouchEvent>(&FuncAssemble::EventDispatcher));
    TemplateData::Instance()->guides().OnCreate(widget);
}

// A widget that loses its binding loses the hub as its listener too. A cached
// layout outlives the screen that bound it; when a new screen takes it, its
// buttons must read as unbound, or binding without overwrite would leave
// them calling a hub that no longer knows them (a button that does nothing).
void FuncAssembleImpl::detachListener(CCObject* key)
{
    Widget* widget = dynamic_cast<Widget*>(key);
    // Only a listener that is still this hub is cleared; a widget whose listener is something else
    // keeps it.
    if (widget && widget->getTouchEventListener() == this) widget->addTouchEventListener(nullptr, nullptr);
}

void FuncAssembleImpl::RegPageViewEvent(Widget* pageView, CCObject* target, SEL_PageView fn)
{
    if (!pageView) return;
    if (!isGameTarget(target)) throw ccexception(kNonScreenTarget);
    m_pageViewHandlers[pageView] = EventFunctorPageView{target, fn};
    // The binding is stored for any widget, but only a PageView gets the hub as its listener. A
    // binding on any other widget therefore never fires.
    if (gui::PageView* view = dynamic_cast<gui::PageView*>(pageView)) {
        view->addEventListenerPageView(
            this, static_cast<gui::SEL_PageViewEvent>(&FuncAssembleImpl::EventDispatcher_PageView));
    }
}

void FuncAssembleImpl::UnRegAllEvent(CCObject* target)
{
    // A touch binding of the target also loses the hub as its listener. Page-view bindings are
    // only erased, so their views still call the hub, which finds nothing and returns. The
    // dispatch callback goes too when it belongs to the target.
    for (auto it = m_touchHandlers.begin(); it != m_touchHandlers.end();) {
        if (it->second.target != target) {
            ++it;
            continue;
        }
        detachListener(it->first);
        it = m_touchHandlers.erase(it);
    }
    for (auto it = m_pageViewHandlers.begin(); it != m_pageViewHandlers.end();) {
        it = it->second.target == target ? m_pageViewHandlers.erase(it) : std::next(it);
    }
    if (m_dispatchCallback.target == target) m_dispatchCallback = EventFunctor();
}

void FuncAssembleImpl::UnRegTouchEvent(Widget* widget)
{
    // The listener is cleared only when a touch binding was actually removed.
    if (m_touchHandlers.erase(widget) != 0) detachListener(widget);
    m_pageViewHandlers.erase(widget);
}

void FuncAssembleImpl::SetTouchEventDispatchCallback(CCObject* target, SEL_Touch fn)
{
    // A null target clears the callback. A non-null target is stored even with a null fn, which
    // EventDispatcher then skips.
    m_dispatchCallback = target ? EventFunctor{target, fn} : EventFunctor();
}

void FuncAssembleImpl::UpdateWidgetCache()
{
    bool released = false;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        Widget* root = it->second;
        const int tag = root->getTag();
        // A root is disposed when it is tagged kTagToRelease, or when the cache's reference is the
        // only one left and it has not been disposed already. Once its screen is gone, a layout's
        // count is 1: it is disposed and tagged kTagReleased. A later reuse retags it kTagReused,
        // and the next pass restores it and sets the tag to 0.
        if (tag == kTagToRelease || (root->retainCount() == 1 && tag != kTagReleased)) {
            const bool dropped = std::find_if(std::begin(kDroppedLayouts), std::end(kDroppedLayouts),
                                              [&](const char* k) { return it->first == k; }) !=
                                 std::end(kDroppedLayouts);
            // A login layout is erased from the cache outright, and the pass ends at once, because
            // erasing spoils the loop's iterator. So at most one is dropped per call, and that
            // call skips the texture purge even if layouts were disposed before it.
            if (dropped) {
                UnloadWidget(root);
                m_cache.erase(it);
                root->release();
                return;
            }
            UIHelperOverlayer::TraverseDispose(root);
            root->setTag(kTagReleased);
            released = true;
        } else if (tag == kTagReused) {
            UIHelperOverlayer::TraverseRestore(root);
            root->setTag(0);
        }
    }
    // Unused textures are purged once per pass, and only when some layout was disposed.
    if (released) CCTextureCache::sharedTextureCache()->removeUnusedTextures();
}

void FuncAssembleImpl::flashRenderer(Widget* widget)
{
    // Only a sprite renderer flashes. The copy shares its texture rect. The renderer's scale is
    // set to 1 just for the world-space conversion and then put back, so WhiteFlash gets the
    // centre of the unscaled content.
    CCSprite* renderer = dynamic_cast<CCSprite*>(widget->getVirtualRenderer());
    if (!renderer) return;
    CPSprite* flash = CPSprite::createWithTexture(renderer->getTexture());
    if (!flash) return;
    flash->setTextureRect(renderer->getTextureRect(), renderer->isTextureRectRotated(), renderer->getContentSize());
    const float sx = renderer->getScaleX(), sy = renderer->getScaleY();
    renderer->setScale(1.0f);
    const CCPoint origin = renderer->convertToWorldSpace(CCPoint(0, 0));
    renderer->setScaleX(sx);
    renderer->setScaleY(sy);
    const CCSize size = renderer->getContentSize();
    WhiteFlash(flash, CCPoint(origin.x + size.width / 2, origin.y + size.height / 2));
}

void FuncAssembleImpl::EventDispatcher(CCObject* sender, gui::TouchEventType event)
{
    // Events of an unbound sender are dropped before any sound, flash or guide notice.
    auto found = m_touchHandlers.find(sender);
    if (found == m_touchHandlers.end()) return;
    // The handler may unbind, close or destroy what this call still uses.
    const EventFunctor handler = found->second;
    CallGuard keepSender(sender);
    CallGuard keepTarget(handler.target);

    Widget* widget = dynamic_cast<Widget*>(sender);
    // m_touchBeginTime holds the game time of the last touch start. A move of more than 16 points
    // from the start on either axis resets it to 0, and so do ended and cancelled touches.
    switch (event) {
    case gui::TOUCH_EVENT_BEGAN:
        m_touchBeginTime = UIHelperOverlayer::GetGameTime();
        break;
    case gui::TOUCH_EVENT_MOVED:
        if (widget) {
            const CCPoint& a = widget->getTouchStartPos();
            const CCPoint& b = widget->getTouchMovePos();
            if (std::abs(a.x - b.x) > 16 || std::abs(a.y - b.y) > 16) m_touchBeginTime = 0;
        }
        break;
    default:
        m_touchBeginTime = 0;
        break;
    }

    const bool ended = event == gui::TOUCH_EVENT_ENDED;
    // On an ended touch, a button outside every loaded layout plays the default click. A button
    // inside one logs itself and plays "btnClose"'s close sound or, for any other name,
    // "layout:name" with "DefaultBtnClicked" as second argument: "btn_ok" in "bag" gives
    // "bag:btn_ok".
    if (gui::Button* button = dynamic_cast<gui::Button*>(sender)) {
        const char* layout = GetRootWidgetJsonameFromSubWidget(button);
        if (ended && !layout) g_PlayEffect("DefaultBtnClicked", nullptr, nullptr);
        if (ended) flashRenderer(button);
        if (ended && layout) {
            CCLog("\"%s\":\"%s\" is clicked", layout, button->getName());
            if (std::strcmp(button->getName(), "btnClose") == 0) {
                g_PlayEffect("DefaultBtnClose", nullptr, nullptr);
            } else {
                g_PlayEffect(std::string(formater<256>("%s:%s", layout, button->getName())), "DefaultBtnClicked",
                             nullptr);
            }
            // A btn_help inside a layout never reaches its handler, the dispatch callback or the
            // guides. Its tag picks the help text: tag 3 reads SD_HELP_TITLE_3 and SD_HELP_3, and
            // each falls back to the untagged key when missing or empty.
            if (std::strcmp(button->getName(), "btn_help") == 0) {
                TemplateData* data = TemplateData::Instance();
                const int tag = button->getTag();
                CCString* title = data->GetString(formater<64>("SD_HELP_TITLE_%d", tag));
                if (!title || title->length() == 0) title = data->GetString("SD_HELP_TITLE");
                CCString* text = data->GetString(formater<64>("SD_HELP_%d", tag));
                if (!text || text->length() == 0) text = data->GetString("SD_HELP");
                ShowMessage(title ? title->getCString() : "", text ? text->getCString() : "", nullptr,
                            static_cast<SEL_CallFunc>(nullptr), MBT_OK, static_cast<SEL_CallFunc>(nullptr));
                return;
            }
        }
    } else if (ended && dynamic_cast<gui::CheckBox*>(sender)) {
        g_PlayEffect("DefaultBtnClicked", nullptr, nullptr);
        flashRenderer(static_cast<Widget*>(sender));
    }

    TemplateGuideManager& guides = TemplateData::Instance()->guides();
    // Guides hear of an ended touch on a widget twice, with 0 before the handlers and 1 after.
    // Other events reach the handlers without guide notices.
    const bool guided = widget && ended;
    if (guided) {
        guides.OnGuideClicked(widget->getName(), nullptr, 0);
        guides.OnGuideClickedChange(widget, 0);
    }
    if (handler.target && handler.fn) (handler.target->*handler.fn)(sender, event);
    // The callback is copied after the widget's handler has run, so a change that handler makes
    // takes effect for this same event.
    const EventFunctor callback = m_dispatchCallback;
    if (callback.target && callback.fn) (callback.target->*callback.fn)(sender, event);
    if (guided) {
        guides.OnGuideClicked(widget->getName(), nullptr, 1);
        guides.OnGuideClickedChange(widget, 1);
    }
}

void FuncAssembleImpl::EventDispatcher_PageView(CCObject* sender, gui::PageViewEventType event)
{
    auto found = m_pageViewHandlers.find(sender);
    if (found == m_pageViewHandlers.end()) return;
    const EventFunctorPageView handler = found->second;
    CallGuard keepSender(sender);
    CallGuard keepTarget(handler.target);
    gui::PageView* view = dynamic_cast<gui::PageView*>(sender);
    // Only turning events are logged and sounded; every page-view event still reaches the bound
    // handler.
    if (event == gui::PAGEVIEW_EVENT_TURNING && view) {
        // A page view outside every loaded layout is logged and sounded
        // under an empty layout name.
        const char* layout = GetRootWidgetJsonameFromSubWidget(view);
        if (!layout) layout = "";
        CCLog("\"%s\":\"%s\" is page changed", layout, view->getName());
        g_PlayEffect(std::string(formater<256>("%s:%s", layout, view->getName())), "DefaultPageChanged", nullptr);
    }
    if (handler.target && handler.fn) (handler.target->*handler.fn)(sender, event);
}

bool FuncAssembleImpl::isMovableWidget(Widget* widget)
{
    // A widget outside every loaded layout is never movable. Otherwise the key is "layout:widget",
    // with a final "_h" cut from the layout in landscape, so both orientations share one entry:
    // layout "bag" and widget "icon" look up "bag:icon".
    const char* layout = GetRootWidgetJsonameFromSubWidget(widget);
    if (!layout) return false;
    std::string name = layout;
    if (UIHelperOverlayer::IsScreenLandscape() && name.size() >= 2 && name.compare(name.size() - 2, 2, "_h") == 0)
        name.erase(name.size() - 2);
    return m_movable.count(name + ":" + widget->getName()) != 0;
}
