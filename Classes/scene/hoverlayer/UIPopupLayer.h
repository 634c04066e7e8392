#pragma once

// The base of every dialog: a widget carrying one layout tree loaded through
// the touch hub, opened modally on the popup chain of a UILayerEx with a
// 0.3 s fade-in and a dimmed background, its buttons bound by widget name
// to member functions or script functions, closed with a 0.3 s fade-out or
// at once. A dialog opened while another is open on the same layer becomes
// its child and the new head of the chain; only the head draws the dim and
// can close.
//
// Opening idiom of a dialog class (its static Show(owner, ...)): construct,
// init(...) (which calls UIPopupLayer::init, initRootWidget and fills the
// button handler list), then doModle(owner) and release; a failed init
// deletes the dialog.
//
// Main thread only.
#include <map>
#include <string>
#include <vector>

#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/utility/TFReader.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

class UILayerEx::UIPopupLayer : public ExVersion<engine::gui::Widget> {
public:
    typedef void (engine::CCObject::*SEL_WidgetHandler)(engine::gui::Widget*);

    UIPopupLayer();
    ~UIPopupLayer() override;

    // A plain dialog, initialised and autoreleased; null when init fails.
    static UIPopupLayer* create();
    bool init() override;

    // Loads the layout through the touch hub (a clone of the cached tree
    // when clone is true) and centres it on the dialog. False when a root
    // widget is already set or the layout can not be had.
    bool initRootWidget(const char* jsonFile, bool clone);
    // Opens the dialog modally on the owner's chain (nothing when already
    // open or once stacked, or for a null owner).
    void doModle(UILayerEx* owner);
    // Closes the head of the chain (see the source for the steps); nothing
    // on a dialog that is not the head.
    void close(bool immediate, bool silent);
    // A touch outside the dialog's buttons closes it.
    void OutClickClose();
    engine::gui::WidgetPtr seekWidgetByName(const char* name);
    // Binds the named handlers of both lists to the widgets of those names.
    void RegTouchUseWFMAP();
    // Binds a script function to a widget (replacing an earlier one).
    void addLuaHandler(engine::gui::Widget* widget, int handler);
    // Binds a script function to the widget of that name when the dialog
    // opens.
    void addLuaHandler(const char* name, int handler);
    // Calls the script global "InitUI" with the class name and the dialog.
    void initLua();
    void reshow() { onShow(); }

    virtual void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event);
    virtual void OnTouchEvent(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override;
    virtual void onShow() {}
    virtual void onClose() {}
    virtual void closeAction() {}

    void draw() override;
    bool hitTest(const engine::CCPoint& pt) override;

    // From the moment close() takes the dialog off its chain until it is
    // opened again: it and its widgets take no touch, and no handler runs.
    bool isClosing() const { return m_bClosing; }

    UIPopupLayer* GetParent() const { return m_pParentPopup; }
    UILayerEx* GetRootLayer() const { return m_pRootLayer; }
    engine::gui::Widget* GetRootWidget() const { return m_pRootWidget; }

protected:
    // Subclasses fill this before the dialog opens (names kept by pointer:
    // string literals): widget name (a ":" path
    // works) and the member function that a touch end on it calls.
    void addButtonHandler(const char* name, SEL_WidgetHandler handler);
    // Gives the dialog's "btn_help" the number of its help page and hands the
    // button to the touch hub, which answers it with that page's box: the
    // button needs no handler of its own.
    void setHelpPage(int page);

    typedef std::pair<const_string, SEL_WidgetHandler> ButtonEntry;
    typedef std::pair<std::string, int> ScriptEntry;

    std::vector<ButtonEntry> m_buttonHandlers;

private:
    // Removes the handler from the script engine (when it has one).
    static void removeScriptHandler(int handler);
    static void callScriptHandler(int handler, engine::gui::Widget* widget);
    // Turns off the touch of the dialog and of every widget under it, and
    // remembers which were on; giveTouchesBack turns those on again.
    void takeTouchesAway();
    void giveTouchesBack();

    UIPopupLayer* m_pParentPopup = nullptr;
    UILayerEx* m_pRootLayer = nullptr;
    engine::gui::Widget* m_pRootWidget = nullptr;
    std::map<unsigned long, size_t> m_buttonHandlerMap;
    // Names copied: scripts pass texts that do not outlive the call.
    std::vector<ScriptEntry> m_scriptHandlers;
    std::map<unsigned long, size_t> m_scriptHandlerMap;
    std::map<unsigned long, int> m_widgetScriptHandlers;
    bool m_bClosing = false;
    bool m_bSelfTouchTaken = false;
    std::vector<engine::gui::Widget*> m_touchesTaken; // each retained
};
