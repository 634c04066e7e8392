#pragma once

// Hand-written script glue of the UI widgets and the armatures, added to
// their class tables after the generated binding is open:
//   Widget: addTouchEventListener(func); CheckBox, Slider, TextField,
//     ScrollView, PageView, ListView: addEventListener<Class>(func) — the
//     function receives the sender and the event type;
//   LayoutParameter: setMargin{left=, top=, right=, bottom=}, getMargin();
//   CCArmatureAnimation: setMovementEventCallFunc(func) — (armature, type,
//     movement id); setFrameEventCallFunc(func) — (bone, event name, origin
//     frame, current frame);
//   CCArmatureDataManager: addArmatureFileInfoAsync([image, plist,] config,
//     func) — the function receives the fraction of the batch loaded.
//
// Every glue object is kept alive by the engine object it serves, as that
// object's user object, never by scripts; it gives back its function's
// handler id when it goes. An object listens in several families (a check
// box's touches and its state, an animation's movements and frames), but
// has one user object: the latest glue object keeps the earlier ones of the
// other families alive for as long as the object may still call them, and
// one that goes while its object still calls it takes itself off first.

#include <string>
#include <vector>

#include <tolua++.h>

#include "engine/base/CCObject.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIPageView.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UISlider.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "extensions/studio/armature/CCArmature.h"
#include "extensions/studio/armature/CCBone.h"
#include "extensions/studio/armature/animation/CCArmatureAnimation.h"

namespace engine {

// A glue object of one listener family that, as its object's user object,
// keeps the glue of the object's other families alive.
class LuaGlueChain : public CCObject {
public:
    ~LuaGlueChain() override;
    int getFamily() const { return m_family; }
    // Keeps `previous` (the object's user object until now) and the glue it
    // kept, all but those of this one's family, which this one replaces.
    void takeOver(CCObject* previous);

protected:
    int m_family = 0;

private:
    std::vector<LuaGlueChain*> m_kept;
};

class LuaStudioEventListener : public LuaGlueChain {
public:
    enum Family {
        kTouch = 0,
        kCheckBox,
        kSlider,
        kTextField,
        kScrollView,
        kPageView,
        kListView,
    };

    // Autoreleased, handler id 0, serving no widget yet.
    static LuaStudioEventListener* create();
    ~LuaStudioEventListener() override;

    void setHandler(int handler) { m_handler = handler; }
    int getHandler() const { return m_handler; }
    // The widget this listener is (about to be) registered on, for `family`.
    void attach(gui::Widget* widget, Family family);

    // Calls the handler with the sender and the event type.
    virtual void eventCallbackFunc(CCObject* sender, int type);

    void touchEvent(CCObject* sender, gui::TouchEventType type) { eventCallbackFunc(sender, type); }
    void checkBoxEvent(CCObject* sender, gui::CheckBoxEventType type) { eventCallbackFunc(sender, type); }
    void sliderEvent(CCObject* sender, gui::SliderEventType type) { eventCallbackFunc(sender, type); }
    void textFieldEvent(CCObject* sender, gui::TextFiledEventType type) { eventCallbackFunc(sender, type); }
    void scrollViewEvent(CCObject* sender, gui::ScrollviewEventType type) { eventCallbackFunc(sender, type); }
    void pageViewEvent(CCObject* sender, gui::PageViewEventType type) { eventCallbackFunc(sender, type); }
    void listViewEvent(CCObject* sender, gui::ListViewEventType type) { eventCallbackFunc(sender, type); }

private:
    int m_handler = 0;
    gui::Widget* m_pWidget = nullptr;
};

class LuaArmatureWrapper : public LuaGlueChain {
public:
    enum Family {
        kMovement = 0,
        kFrame,
        kAsyncLoad,
    };

    explicit LuaArmatureWrapper(int handler) : m_handler(handler) {}
    ~LuaArmatureWrapper() override;

    int getHandler() const { return m_handler; }
    // The animation this wrapper is (about to be) the target of, for
    // `family` (movement or frame events).
    void attach(extension::CCArmatureAnimation* animation, Family family);

    virtual void movementEventCallback(extension::CCArmature* armature, extension::MovementEventType type,
                                       const char* movementID);
    virtual void frameEventCallback(extension::CCBone* bone, const char* frameEventName, int originFrameIndex,
                                    int currentFrameIndex);
    virtual void addArmatureFileInfoAsyncCallback(float percent);

private:
    int m_handler;
    extension::CCArmatureAnimation* m_pAnimation = nullptr;
};

} // namespace engine

// Registers the functions above into the class tables; classes whose table
// is missing are left alone.
int register_all_engine_studio_manual(lua_State* L);
