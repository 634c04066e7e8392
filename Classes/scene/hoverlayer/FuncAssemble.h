#pragma once

// The one object through which screens and dialogs get their widget trees
// and their button presses.
//
// Layouts: a layout file is read once through the layout reader and kept in
// a cache under its key (the lower-cased bare file name without extension,
// so "NewGui/Bag_H.json" is "bag_h"); asking again hands out the same tree.
// A cached root is named by its key and carries the layout name (the key
// less a final "_h") as a CCString user object, by which every widget below
// finds its layout. Textures of cached trees that nobody holds are released
// by the per-frame housekeeping and restored when a tree is handed out
// again; the root's tag holds that state (kTagToRelease ... kTagReused).
//
// Touches: a screen registers a target and a member function per widget;
// every touch event of the widget passes through EventDispatcher, which
// plays the click sound (chosen by "layout:widget", with "DefaultBtnClicked"
// as the fallback), flashes the pressed button, answers the help button
// ("btn_help") itself, and tells the tutorial guide before and after the
// handler.
//
// Main thread only.
#include <map>
#include <string>

#include "Classes/scene/hoverlayer/UIUtility.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIPageView.h"

class FuncAssemble : public engine::CCObject {
public:
    // Cache states, kept in a cached root's tag (any other value: in use).
    static constexpr int kTagToRelease = 201401;
    static constexpr int kTagReleased = 201402;
    static constexpr int kTagReused = 201403;

    typedef void (engine::CCObject::*SEL_Touch)(engine::CCObject*, engine::gui::TouchEventType);
    typedef void (engine::CCObject::*SEL_PageView)(engine::CCObject*, engine::gui::PageViewEventType);

    // The hub, created on first use.
    static FuncAssemble* singleton();
    // The hub when it exists, without creating it.
    static FuncAssemble* existing();
    // Releases the hub; the next singleton() creates a new one.
    static void purge();

    // Sets the node's user data when it has none; false (nothing changed)
    // otherwise.
    virtual bool SetUserData(engine::CCNode* node, void* data) = 0;
    // The cached root of the layout, or a newly read one; null for a null
    // path, an unreadable file, or a cached root that still has a parent.
    virtual engine::gui::Widget* LoadWidgetFromJsonFile(const char* path) = 0;
    // The cached root of the path's key, or null; loads nothing.
    virtual engine::gui::Widget* GetLoadedWidgetFromJsonFileName(const char* path) = 0;
    // The first node from node up that carries a layout name, as a widget.
    virtual engine::gui::Widget* GetRootWidgetFromSubWidget(engine::CCNode* node) = 0;
    // "layout:widget" in a loaded layout (the "_h" variant first in
    // landscape). Failures store -1 (no ":"), -2 (no such layout) or -3 (no
    // such widget) in *error.
    virtual engine::gui::Widget* GetWidgetByCombiname(const char* name, int* error) = 0;
    // Drops the handlers of every descendant of the widget.
    virtual void UnloadWidget(engine::gui::Widget* widget) = 0;
    virtual void EventDispatcher(engine::CCObject* sender, engine::gui::TouchEventType event) = 0;
    // Binds the widget's touch events to target->fn. The target must be a
    // game screen or game widget; anything else throws ccexception.
    virtual void RegTouchEvent(engine::gui::Widget* widget, engine::CCObject* target, SEL_Touch fn) = 0;
    virtual void RegPageViewEvent(engine::gui::Widget* pageView, engine::CCObject* target, SEL_PageView fn) = 0;
    virtual void UnRegAllEvent(engine::CCObject* target) = 0;
    virtual void UnRegTouchEvent(engine::gui::Widget* widget) = 0;
    // An extra listener called after every dispatched touch event; a null
    // target switches it off.
    virtual void SetTouchEventDispatchCallback(engine::CCObject* target, SEL_Touch fn) = 0;
    virtual void UpdateLongTouchEvent() = 0;
    // Per-frame cache housekeeping (the overlay's update calls it).
    virtual void UpdateWidgetCache() = 0;
    virtual bool IsWidgetsDancing() = 0;
    virtual bool DanceAllMovableWidgets(bool on) = 0;
    // The layout name of the layout the node lies in, or null.
    virtual const char* GetRootWidgetJsonameFromSubWidget(engine::CCNode* node) = 0;

    // Adds the search path "music" and removes it again.
    void OnAudioDelayTimesUp(engine::CCObject* sender, void* data);

    // The cache key of a layout path.
    static std::string MakeLayoutKey(const char* path);
};

class FuncAssembleImpl : public FuncAssemble {
public:
    struct EventFunctor {
        engine::CCObject* target = nullptr;
        SEL_Touch fn = nullptr;
    };
    struct EventFunctorPageView {
        engine::CCObject* target = nullptr;
        SEL_PageView fn = nullptr;
    };
    typedef std::map<engine::CCObject*, EventFunctor> TouchMap;
    typedef std::map<engine::CCObject*, EventFunctorPageView> PageViewMap;

    // Removes every visited node from a handler map.
    struct EMapTraverseRemove : TraverseFunctor {
        explicit EMapTraverseRemove(TouchMap& m) : map(m) {}
        void operator()(engine::CCCopying* node) override;
        TouchMap& map;
    };
    struct EMapPVTraverseRemove : TraverseFunctor {
        explicit EMapPVTraverseRemove(PageViewMap& m) : map(m) {}
        void operator()(engine::CCCopying* node) override;
        PageViewMap& map;
    };

    // Loads the movable set from "movablemap.txt".
    FuncAssembleImpl();
    // Unloads and releases every cached root.
    ~FuncAssembleImpl() override;

    bool SetUserData(engine::CCNode* node, void* data) override;
    engine::gui::Widget* LoadWidgetFromJsonFile(const char* path) override;
    engine::gui::Widget* GetLoadedWidgetFromJsonFileName(const char* path) override;
    engine::gui::Widget* GetRootWidgetFromSubWidget(engine::CCNode* node) override;
    engine::gui::Widget* GetWidgetByCombiname(const char* name, int* error) override;
    void UnloadWidget(engine::gui::Widget* widget) override;
    void EventDispatcher(engine::CCObject* sender, engine::gui::TouchEventType event) override;
    void RegTouchEvent(engine::gui::Widget* widget, engine::CCObject* target, SEL_Touch fn) override;
    void RegPageViewEvent(engine::gui::Widget* pageView, engine::CCObject* target, SEL_PageView fn) override;
    void UnRegAllEvent(engine::CCObject* target) override;
    void UnRegTouchEvent(engine::gui::Widget* widget) override;
    void SetTouchEventDispatchCallback(engine::CCObject* target, SEL_Touch fn) override;
    void UpdateLongTouchEvent() override {}
    void UpdateWidgetCache() override;
    bool IsWidgetsDancing() override { return m_bDancing; }
    bool DanceAllMovableWidgets(bool) override { return false; }
    const char* GetRootWidgetJsonameFromSubWidget(engine::CCNode* node) override;

    void EventDispatcher_PageView(engine::CCObject* sender, engine::gui::PageViewEventType event);
    bool isMovableWidget(engine::gui::Widget* widget);

    // Observers for the game's tools and tests.
    double getTouchBeginTime() const { return m_touchBeginTime; }
    size_t cachedLayoutCount() const { return m_cache.size(); }
    bool hasTouchHandler(engine::CCObject* widget) const { return m_touchHandlers.count(widget) != 0; }
    bool hasPageViewHandler(engine::CCObject* pageView) const { return m_pageViewHandlers.count(pageView) != 0; }
    const std::map<std::string, bool>& movableSet() const { return m_movable; }

private:
    void flashRenderer(engine::gui::Widget* widget);
    void detachListener(engine::CCObject* key);
    // A widget going away takes its handlers along.
    static void forgetDestroyedWidget(engine::gui::Widget* widget);

    TouchMap m_touchHandlers;
    PageViewMap m_pageViewHandlers;
    EventFunctor m_dispatchCallback;
    std::map<std::string, engine::gui::Widget*> m_cache;
    std::map<std::string, bool> m_movable;
    double m_touchBeginTime = 0;
    bool m_bDancing = false;
};

// Binds every button it visits to target->fn through the hub; with
// overwrite false a button that already has a touch listener is left alone.
class BindButtons : public TraverseFunctor {
public:
    BindButtons(engine::CCObject* target, FuncAssemble::SEL_Touch fn, bool overwrite)
        : m_target(target), m_fn(fn), m_overwrite(overwrite)
    {
    }
    void operator()(engine::CCCopying* node) override;

private:
    engine::CCObject* m_target;
    FuncAssemble::SEL_Touch m_fn;
    bool m_overwrite;
};
