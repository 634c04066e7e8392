#pragma once

// The base of the touch controls: a colour-and-opacity layer that claims
// single touches, keeps a state (normal, highlighted, disabled, selected)
// and sends control events to target/action pairs kept per event and to
// script handlers kept per event mask.
//
// Main thread only.

#include <map>

#include "engine/layers_scenes_transitions_nodes/CCLayer.h"
#include "extensions/GUI/CCControlExtension/CCInvocation.h"

namespace engine {

class CCArray;
class CCDictionary;
class CCTouch;

namespace extension {

// The tint of a slider's, stepper's, switch's or knob's moving part while
// it is held.
const ccColor3B kControlPressedColor = {166, 166, 166};

// Control states.
enum {
    CCControlStateNormal = 1 << 0,
    CCControlStateHighlighted = 1 << 1,
    CCControlStateDisabled = 1 << 2,
    CCControlStateSelected = 1 << 3
};
typedef unsigned int CCControlState;

// Control events, one bit each; a set of events is a mask of them.
enum {
    CCControlEventTouchDown = 1 << 0,
    CCControlEventTouchDragInside = 1 << 1,
    CCControlEventTouchDragOutside = 1 << 2,
    CCControlEventTouchDragEnter = 1 << 3,
    CCControlEventTouchDragExit = 1 << 4,
    CCControlEventTouchUpInside = 1 << 5,
    CCControlEventTouchUpOutside = 1 << 6,
    CCControlEventTouchCancel = 1 << 7,
    CCControlEventValueChanged = 1 << 8
};
typedef unsigned int CCControlEvent;

// How many event bits there are (bits 0 to 8).
const int kControlEventTotalNumber = 9;

class CCControl : public CCLayerRGBA {
public:
    CCControl();
    ~CCControl() override;

    // The layer's init, then state Normal, enabled, not selected, not
    // highlighted, touch priority 1, an empty dispatch table and no script
    // handlers. Touches are switched on by each concrete control.
    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Targeted (one touch at a time) and swallowing, at the touch priority.
    void registerWithTouchDispatcher() override;
    // Passed on to every child with colour and opacity.
    void setOpacityModifyRGB(bool bOpacityModifyRGB) override;
    bool isOpacityModifyRGB() override;

    virtual CCControlState getState() const { return m_eState; }
    // Normal when enabled, Disabled when not; then a layout.
    virtual void setEnabled(bool bEnabled);
    virtual bool isEnabled();
    // These store the flag and lay out; the state is left alone.
    virtual void setSelected(bool bSelected);
    virtual bool isSelected();
    virtual void setHighlighted(bool bHighlighted);
    virtual bool isHighlighted();
    // Each control lays itself out here; nothing in the base.
    virtual void needsLayout();

    // For each event bit of the mask, lowest first: the bit's invocations in
    // the order they were added, then the script handler stored under the
    // whole mask (when the control was made while a script engine was
    // installed).
    virtual void sendActionsForControlEvents(CCControlEvent controlEvents);
    // One invocation per event bit of the mask, lowest first.
    virtual void addTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                     CCControlEvent controlEvents);
    virtual void removeTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                        CCControlEvent controlEvents);
    // The touch in the control's own node space.
    virtual CCPoint getTouchLocation(CCTouch* touch);
    // The touch, in the parent's space, lies in the bounding box.
    virtual bool isTouchInside(CCTouch* touch);

    // The invocation list of one event, created empty when missing.
    CCArray* dispatchListforControlEvent(CCControlEvent controlEvent);
    void addTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                            CCControlEvent controlEvent);
    // Null target and null action empty the list; otherwise the invocations
    // matching the given target and/or action leave it.
    void removeTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                               CCControlEvent controlEvent);
    // False as soon as an ancestor is invisible.
    bool hasVisibleParents();

    // Script handlers, keyed by the exact event mask; a later handler for the
    // same mask replaces the earlier one (whose id is not given back: the
    // script side owns it).
    void addHandleOfControlEvent(int nFunID, CCControlEvent controlEvent);
    void removeHandleOfControlEvent(CCControlEvent controlEvent);
    // The handler stored under the mask, or 0.
    int getHandleOfControlEvent(CCControlEvent controlEvent);

protected:
    bool m_bIsOpacityModifyRGB;
    CCControlState m_eState;
    bool m_bEnabled;
    bool m_bSelected;
    bool m_bHighlighted;
    CCDictionary* m_pDispatchTable;
    std::map<int, int> m_mapHandleOfControlEvent;
};

} // namespace extension
} // namespace engine
