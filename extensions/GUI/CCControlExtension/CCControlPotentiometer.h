#pragma once

// A rotary dial: circular drags around its centre turn the value, shown by
// a progress timer and a rotating thumb.

#include "extensions/GUI/CCControlExtension/CCControl.h"

namespace engine {

class CCProgressTimer;
class CCSprite;

namespace extension {

class CCControlPotentiometer : public CCControl {
public:
    CCControlPotentiometer();
    ~CCControlPotentiometer() override;

    // Track, progress and thumb from image files; null (logged) when a file
    // gives no sprite or initialisation fails.
    static CCControlPotentiometer* create(const char* backgroundFile, const char* progressFile,
                                          const char* thumbFile);
    // False (logged, nothing kept) when a part is missing or the control can
    // not be set up.
    bool initWithTrackSprite_ProgressTimer_ThumbSprite(CCSprite* trackSprite, CCProgressTimer* progressTimer,
                                                       CCSprite* thumbSprite);

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void setEnabled(bool enabled) override;
    // Closer to the dial's centre than half its smaller side.
    bool isTouchInside(CCTouch* touch) override;

    // Clamped to the range; the progress and the thumb's turn follow, and
    // ValueChanged is sent.
    void setValue(float value);
    float getValue() const { return m_fValue; }
    // The value moves to the maximum.
    void setMinimumValue(float minimumValue);
    float getMinimumValue() const { return m_fMinimumValue; }
    // The value moves to the minimum.
    void setMaximumValue(float maximumValue);
    float getMaximumValue() const { return m_fMaximumValue; }

    float distanceBetweenPointAndPoint(CCPoint point1, CCPoint point2);
    // The angle from line B to line A in degrees, measured from the upward
    // direction and growing clockwise.
    float angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(CCPoint beginLineA, CCPoint endLineA,
                                                                             CCPoint beginLineB, CCPoint endLineB);

    virtual CCSprite* getThumbSprite() const { return m_pThumbSprite; }
    virtual void setThumbSprite(CCSprite* sprite);
    virtual CCProgressTimer* getProgressTimer() const { return m_pProgressTimer; }
    virtual void setProgressTimer(CCProgressTimer* timer);
    virtual CCPoint getPreviousLocation() const { return m_obPreviousLocation; }
    virtual void setPreviousLocation(CCPoint location) { m_obPreviousLocation = location; }

protected:
    void potentiometerBegan(CCPoint location);
    void potentiometerMoved(CCPoint location);
    void potentiometerEnded(CCPoint location);

    CCSprite* m_pThumbSprite;
    CCProgressTimer* m_pProgressTimer;
    CCPoint m_obPreviousLocation;
    float m_fValue;
    float m_fMinimumValue;
    float m_fMaximumValue;
};

} // namespace extension
} // namespace engine
