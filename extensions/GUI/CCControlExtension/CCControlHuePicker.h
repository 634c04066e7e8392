#pragma once

// The hue ring of the colour picker: the angle of a marker on the ring gives
// the hue. Its sprites live in a target node (the colour picker's batch).

#include "extensions/GUI/CCControlExtension/CCControl.h"

namespace engine {

class CCSprite;

namespace extension {

class CCControlHuePicker : public CCControl {
public:
    CCControlHuePicker();
    // Removes its own children and releases the ring and the marker.
    ~CCControlHuePicker() override;

    // The ring and the marker join target with the ring's lower-left corner
    // at pos. False (logged, target unchanged) when a frame is missing.
    virtual bool initWithTargetAndPos(CCNode* target, CCPoint pos);

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    // The control's, then the marker at full opacity or half.
    void setEnabled(bool enabled) override;

    virtual float getHue() const { return m_hue; }
    // Degrees; the marker follows.
    virtual void setHue(float hueValue);
    virtual float getHuePercentage() const { return m_huePercentage; }
    // 0 to 1 of a turn; the marker moves there (hue 0 at the ring's left).
    virtual void setHuePercentage(float hueValueInPercent);
    virtual CCSprite* getBackground() const { return m_background; }
    virtual void setBackground(CCSprite* sprite);
    virtual CCSprite* getSlider() const { return m_slider; }
    virtual void setSlider(CCSprite* sprite);
    virtual CCPoint getStartPos() const { return m_startPos; }

protected:
    // The hue for a location on the ring; sends ValueChanged.
    void updateSliderPosition(CCPoint location);
    // Only locations in the ring's band count.
    bool checkSliderPosition(CCPoint location);

    float m_hue;
    float m_huePercentage;
    CCSprite* m_background;
    CCSprite* m_slider;
    CCPoint m_startPos;
};

} // namespace extension
} // namespace engine
