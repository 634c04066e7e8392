#pragma once

// The saturation/brightness disc of the colour picker: the marker's place in
// a square picking box gives saturation (1 at the box's left) and
// brightness (1 at its top). Its sprites live in a target node (the colour
// picker's batch) and are not retained.

#include "extensions/GUI/CCControlExtension/CCControl.h"
#include "extensions/GUI/CCControlExtension/CCControlUtils.h"

namespace engine {

class CCSprite;

namespace extension {

class CCControlSaturationBrightnessPicker : public CCControl {
public:
    CCControlSaturationBrightnessPicker();
    ~CCControlSaturationBrightnessPicker() override;

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void setEnabled(bool enabled) override;

    virtual float getSaturation() const { return m_saturation; }
    virtual float getBrightness() const { return m_brightness; }
    virtual CCSprite* getBackground() const { return m_background; }
    virtual CCSprite* getOverlay() const { return m_overlay; }
    virtual CCSprite* getShadow() const { return m_shadow; }
    virtual CCSprite* getSlider() const { return m_slider; }
    virtual CCPoint getStartPos() const { return m_startPos; }

    // The disc's sprites join target with their lower-left corner at pos.
    // False (logged, target unchanged) when a frame is missing.
    virtual bool initWithTargetAndPos(CCNode* target, CCPoint pos);
    // Tints the disc with the fully saturated, full-brightness colour of the
    // hue.
    virtual void updateWithHSV(HSV hsv);
    // Moves the marker to the place of the saturation and brightness.
    virtual void updateDraggerWithHSV(HSV hsv);

protected:
    // Places the marker (kept on the disc) and reads the values from the
    // place, kept in the picking box.
    void updateSliderPosition(CCPoint location);
    // Only locations on the disc count; they send ValueChanged.
    bool checkSliderPosition(CCPoint location);

    float m_saturation;
    float m_brightness;
    CCSprite* m_background;
    CCSprite* m_overlay;
    CCSprite* m_shadow;
    CCSprite* m_slider;
    CCPoint m_startPos;
    int boxPos;
    int boxSize;
};

} // namespace extension
} // namespace engine
