#pragma once

// The colour picker: a panel with a hue ring and a saturation/brightness
// disc, combined into one colour (the layer's own colour). The artwork
// comes from one sprite sheet, "extensions/CCControlColourPickerSpriteSheet"
// (.plist and .png).

#include "extensions/GUI/CCControlExtension/CCControl.h"
#include "extensions/GUI/CCControlExtension/CCControlUtils.h"

namespace engine {

class CCSprite;

namespace extension {

class CCControlHuePicker;
class CCControlSaturationBrightnessPicker;

class CCControlColourPicker : public CCControl {
public:
    CCControlColourPicker();
    // Takes the panel and both pickers off their parents.
    ~CCControlColourPicker() override;

    // Autoreleased; null (logged) when the sheet or one of its frames is
    // missing.
    static CCControlColourPicker* create();
    bool init() override;

    // The colour, and both pickers placed for it; no event is sent.
    void setColor(const ccColor3B& colorValue) override;
    // The pickers follow.
    void setEnabled(bool bEnabled) override;
    // The pickers take the touches themselves.
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;

    virtual CCControlSaturationBrightnessPicker* getcolourPicker() const { return m_colourPicker; }
    virtual void setcolourPicker(CCControlSaturationBrightnessPicker* picker);
    virtual CCControlHuePicker* getHuePicker() const { return m_huePicker; }
    virtual void setHuePicker(CCControlHuePicker* picker);
    virtual CCSprite* getBackground() const { return m_background; }
    virtual void setBackground(CCSprite* sprite);

    void hueSliderValueChanged(CCObject* sender, unsigned int controlEvent);
    void colourSliderValueChanged(CCObject* sender, unsigned int controlEvent);

protected:
    void updateControlPicker();
    void updateHueAndControlPicker();
    // The layer's colour from the HSV fields.
    void applyHSVColour();

    HSV m_hsv;
    CCControlSaturationBrightnessPicker* m_colourPicker;
    CCControlHuePicker* m_huePicker;
    CCSprite* m_background;
};

} // namespace extension
} // namespace engine
