#pragma once

// A horizontal slider: a track, a progress bar showing the part left of the
// thumb, and a draggable thumb. The value runs from the minimum to the
// maximum; touches give values within the allowed range, which starts as
// the whole range.

#include "extensions/GUI/CCControlExtension/CCControl.h"

namespace engine {

class CCSprite;

namespace extension {

class CCControlSlider : public CCControl {
public:
    CCControlSlider();
    ~CCControlSlider() override;

    // Sprites of the background, progress and thumb image files, then the
    // form below. Null (logged) when a file gives no sprite.
    static CCControlSlider* create(const char* bgFile, const char* progressFile, const char* thumbFile);
    // Autoreleased; null when initialisation fails.
    static CCControlSlider* create(CCSprite* backgroundSprite, CCSprite* progressSprite, CCSprite* thumbSprite);

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    // The control's, then the thumb at full opacity or half.
    void setEnabled(bool enabled) override;
    // Lays the thumb and the progress bar out for the value.
    void needsLayout() override;
    // The bounding box widened by half a thumb on each side.
    bool isTouchInside(CCTouch* touch) override;

    virtual float getValue() const { return m_value; }
    // Clamped to [minimum, maximum]; lays out and sends ValueChanged, also
    // for an unchanged value.
    virtual void setValue(float value);
    virtual float getMinimumValue() const { return m_minimumValue; }
    // Also the allowed minimum; the maximum moves up when it would not stay
    // above.
    virtual void setMinimumValue(float minimumValue);
    virtual float getMaximumValue() const { return m_maximumValue; }
    // Also the allowed maximum; the minimum moves down when it would not
    // stay below.
    virtual void setMaximumValue(float maximumValue);
    virtual float getMinimumAllowedValue() const { return m_minimumAllowedValue; }
    virtual void setMinimumAllowedValue(float value) { m_minimumAllowedValue = value; }
    virtual float getMaximumAllowedValue() const { return m_maximumAllowedValue; }
    virtual void setMaximumAllowedValue(float value) { m_maximumAllowedValue = value; }
    // Retaining accessors; the setters add no children.
    virtual CCSprite* getThumbSprite() const { return m_thumbSprite; }
    virtual void setThumbSprite(CCSprite* sprite);
    virtual CCSprite* getProgressSprite() const { return m_progressSprite; }
    virtual void setProgressSprite(CCSprite* sprite);
    virtual CCSprite* getBackgroundSprite() const { return m_backgroundSprite; }
    virtual void setBackgroundSprite(CCSprite* sprite);
    // False (logged, nothing kept) when a sprite is missing or the control
    // can not be set up. The range and the allowed range become 0 to 1.
    virtual bool initWithSprites(CCSprite* backgroundSprite, CCSprite* progressSprite, CCSprite* thumbSprite);

    // The touch in the slider's space, x clamped to the background's width.
    CCPoint locationFromTouch(CCTouch* touch);

protected:
    void sliderBegan(CCPoint location);
    void sliderMoved(CCPoint location);
    void sliderEnded(CCPoint location);
    // The value for a location, within the allowed range.
    float valueForLocation(CCPoint location);

    float m_value;
    float m_minimumValue;
    float m_maximumValue;
    float m_minimumAllowedValue;
    float m_maximumAllowedValue;
    CCSprite* m_thumbSprite;
    CCSprite* m_progressSprite;
    CCSprite* m_backgroundSprite;
};

} // namespace extension
} // namespace engine
