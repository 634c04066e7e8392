#pragma once

// A stepper: a minus half and a plus half that step the value down or up on
// release, and repeat the step while held.

#include "extensions/GUI/CCControlExtension/CCControl.h"

namespace engine {

class CCLabelTTF;
class CCSprite;

namespace extension {

// The part of the stepper under the finger.
typedef enum {
    kCCControlStepperPartMinus = 0,
    kCCControlStepperPartPlus = 1,
    kCCControlStepperPartNone = 2
} CCControlStepperPart;

class CCControlStepper : public CCControl {
public:
    CCControlStepper();
    // Releases both sprites and labels.
    ~CCControlStepper() override;

    // Autoreleased; null (logged) when a sprite is missing or the control
    // can not be set up.
    static CCControlStepper* create(CCSprite* minusSprite, CCSprite* plusSprite);
    bool initWithMinusSpriteAndPlusSprite(CCSprite* minusSprite, CCSprite* plusSprite);

    // One auto-repeat tick.
    void update(float dt) override;
    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;

    virtual void setWraps(bool wraps);
    virtual void setMinimumValue(double minimumValue);
    virtual void setMaximumValue(double maximumValue);
    virtual void setValue(double value);
    virtual double getValue() { return m_dValue; }
    virtual void setStepValue(double stepValue) { m_dStepValue = stepValue; }
    // Below the minimum or above the maximum the value wraps (when wrapping)
    // or stops at the bound; the labels show which ways are open.
    virtual void setValueWithSendingEvent(double value, bool send);
    virtual bool isContinuous() { return m_bContinuous; }

    virtual CCSprite* getMinusSprite() const { return m_pMinusSprite; }
    virtual void setMinusSprite(CCSprite* sprite);
    virtual CCSprite* getPlusSprite() const { return m_pPlusSprite; }
    virtual void setPlusSprite(CCSprite* sprite);
    virtual CCLabelTTF* getMinusLabel() const { return m_pMinusLabel; }
    virtual void setMinusLabel(CCLabelTTF* label);
    virtual CCLabelTTF* getPlusLabel() const { return m_pPlusLabel; }
    virtual void setPlusLabel(CCLabelTTF* label);

    // The part under a location of the stepper's space, with the pressed
    // half shown grey.
    void updateLayoutUsingTouchLocation(CCPoint location);
    // Ticks every 0.15 s, the first 0.45 s from now.
    void startAutorepeat();
    void stopAutorepeat();

protected:
    CCSprite* m_pMinusSprite;
    CCSprite* m_pPlusSprite;
    CCLabelTTF* m_pMinusLabel;
    CCLabelTTF* m_pPlusLabel;
    double m_dValue;
    bool m_bContinuous;
    bool m_bAutorepeat;
    bool m_bWraps;
    double m_dMinimumValue;
    double m_dMaximumValue;
    double m_dStepValue;
    bool m_bTouchInsideFlag;
    CCControlStepperPart m_eTouchedPart;
    int m_nAutorepeatCount;
};

} // namespace extension
} // namespace engine
