#pragma once

// A box that toggles between selected and unselected when a touch ends on
// it, drawn from five images: the background, the background while pressed,
// the cross shown while selected, and the background and cross while
// disabled. Each change made by a tap is reported to one listener, after
// the touch listener has had the end of the touch; setting the state from
// code reports nothing.
//
// Main thread only.

#include <string>

#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace engine {

class CCSprite;

namespace gui {

typedef enum {
    CHECKBOX_STATE_EVENT_SELECTED = 0,
    CHECKBOX_STATE_EVENT_UNSELECTED = 1,
} CheckBoxEventType;

// A state listener: a member function of the target taking the sender and
// the event. The target is not retained.
typedef void (CCObject::*SEL_SelectedStateEvent)(CCObject*, CheckBoxEventType);
#define checkboxselectedeventselector(_SELECTOR) static_cast<engine::gui::SEL_SelectedStateEvent>(&_SELECTOR)

class CheckBox : public Widget {
public:
    CheckBox();
    ~CheckBox() override;

    static CheckBox* create();
    // Unselected.
    bool init() override;

    // Each: a null or empty name changes nothing; otherwise the name and
    // source are remembered even when the image can not be loaded.
    void loadTextures(const char* backGround, const char* backGroundSelected, const char* cross,
                      const char* backGroundDisabled, const char* frontCrossDisabled,
                      TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadTextureBackGround(const char* backGround, TextureResType type = UI_TEX_TYPE_LOCAL);
    void loadTextureBackGroundSelected(const char* backGroundSelected, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadTextureFrontCross(const char* cross, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadTextureBackGroundDisabled(const char* backGroundDisabled, TextureResType texType = UI_TEX_TYPE_LOCAL);
    void loadTextureFrontCrossDisabled(const char* frontCrossDisabled, TextureResType texType = UI_TEX_TYPE_LOCAL);

    // Shows or hides the cross; reports nothing.
    void setSelectedState(bool selected);
    bool getSelectedState() const { return m_bIsSelected; }
    // A new pair replaces the old; nothing is called unless both are set.
    void addEventListenerCheckBox(CCObject* target, SEL_SelectedStateEvent selector);
    void dropEventListener(CCObject* target) override;
    // Report the state to the listener.
    void selectedEvent();
    void unSelectedEvent();

    // The five images (for inspection), in the order of loadTextures.
    CCSprite* getRenderer(int index) const;

    // A touch that ends on the box toggles it: the touch listener hears the
    // end first, then the state listener the new state. A touch that ends
    // elsewhere reports nothing.
    void onTouchEnded(CCTouch* touch, CCEvent* event) override;
    void setFlipX(bool flipX) override;
    bool isFlipX() override;
    void setFlipY(bool flipY) override;
    bool isFlipY() override;
    void setAnchorPoint(const CCPoint& pt) override;
    // The background image's size.
    const CCSize& getContentSize() const override;
    CCNode* getVirtualRenderer() override;
    std::string getDescription() const override;

protected:
    void initRenderer() override;
    void onSizeChanged() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    // Loads one of the five images and fits it; only the background sets
    // the widget's size.
    void loadImage(int index, const char* name, TextureResType texType);
    void fitImage(int index);
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    enum { kBackGround, kBackGroundSelected, kFrontCross, kBackGroundDisabled, kFrontCrossDisabled, kImageCount };

    CCSprite* m_pImages[kImageCount];
    bool m_bIsSelected;
    CCObject* m_pSelectedStateEventListener;
    SEL_SelectedStateEvent m_pfnSelectedStateEventSelector;
    TextureResType m_eTexTypes[kImageCount];
    std::string m_strFileNames[kImageCount];
};

} // namespace gui
} // namespace engine
