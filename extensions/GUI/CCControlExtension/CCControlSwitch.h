#pragma once

// An on/off switch: a strip of an "on" half and an "off" half with a thumb
// between them, seen through a mask. A tap flips it; a drag slides the
// strip and the release snaps it to the nearer end over 0.2 s.

#include "engine/actions/CCActionTween.h"
#include "engine/sprite_nodes/CCSprite.h"
#include "extensions/GUI/CCControlExtension/CCControl.h"

namespace engine {

class CCLabelTTF;
class CCTexture2D;

namespace extension {

class CCControlSwitchSprite;

class CCControlSwitch : public CCControl {
public:
    CCControlSwitch();
    ~CCControlSwitch() override;

    // Autoreleased; null (logged) when a sprite is missing or the control
    // can not be set up. The labels may be null.
    static CCControlSwitch* create(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                   CCSprite* thumbSprite);
    static CCControlSwitch* create(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite,
                                   CCSprite* thumbSprite, CCLabelTTF* onLabel, CCLabelTTF* offLabel);
    bool initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite, CCSprite* thumbSprite);
    bool initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite, CCSprite* thumbSprite,
                            CCLabelTTF* onLabel, CCLabelTTF* offLabel);

    // Not animated.
    void setOn(bool isOn);
    // ValueChanged is sent at once, also when the state does not change.
    void setOn(bool isOn, bool animated);
    bool isOn() const { return m_bOn; }
    // Stores the flag (the control state stays) and dims the strip.
    void setEnabled(bool enabled) override;
    CCPoint locationFromTouch(CCTouch* touch);

    bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
    void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
    void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
    void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

    CCControlSwitchSprite* getSwitchSprite() const { return m_pSwitchSprite; }

protected:
    // Flips on a tap, snaps to the half the touch ended in after a drag.
    void finishTouch(CCTouch* touch);

    CCControlSwitchSprite* m_pSwitchSprite;
    float m_fInitialTouchXPosition;
    bool m_bMoved;
    bool m_bOn;
};

// The strip: the halves and their labels are drawn into a texture of the
// mask's size, which is drawn through the mask with a two-texture shader.
class CCControlSwitchSprite : public CCSprite, public CCActionTweenDelegate {
public:
    CCControlSwitchSprite();
    ~CCControlSwitchSprite() override;

    // False (logged) when a sprite is missing or the mask texture or the
    // shader can not be set up.
    bool initWithMaskSprite(CCSprite* maskSprite, CCSprite* onSprite, CCSprite* offSprite, CCSprite* thumbSprite,
                            CCLabelTTF* onLabel, CCLabelTTF* offLabel);
    void draw() override;
    // Places the halves, labels and thumb for the slider x position and
    // redraws the strip texture.
    void needsLayout();

    // The key is ignored: the value is the new slider x position.
    void updateTweenAction(float value, const char* key) override;

    float getSliderXPosition() const { return m_fSliderXPosition; }
    // Clamped to [off position, on position]; lays out.
    void setSliderXPosition(float sliderXPosition);
    virtual float getOnPosition() const { return m_fOnPosition; }
    virtual void setOnPosition(float value) { m_fOnPosition = value; }
    virtual float getOffPosition() const { return m_fOffPosition; }
    virtual void setOffPosition(float value) { m_fOffPosition = value; }
    virtual CCTexture2D* getMaskTexture() const { return m_pMaskTexture; }
    virtual void setMaskTexture(CCTexture2D* texture);
    virtual unsigned int getTextureLocation() const { return m_uTextureLocation; }
    virtual void setTextureLocation(unsigned int value) { m_uTextureLocation = value; }
    virtual unsigned int getMaskLocation() const { return m_uMaskLocation; }
    virtual void setMaskLocation(unsigned int value) { m_uMaskLocation = value; }
    virtual CCSprite* getOnSprite() const { return m_pOnSprite; }
    virtual void setOnSprite(CCSprite* sprite);
    virtual CCSprite* getOffSprite() const { return m_pOffSprite; }
    virtual void setOffSprite(CCSprite* sprite);
    virtual CCSprite* getThumbSprite() const { return m_pThumbSprite; }
    virtual void setThumbSprite(CCSprite* sprite);
    virtual CCLabelTTF* getOnLabel() const { return m_pOnLabel; }
    virtual void setOnLabel(CCLabelTTF* label);
    virtual CCLabelTTF* getOffLabel() const { return m_pOffLabel; }
    virtual void setOffLabel(CCLabelTTF* label);

protected:
    float m_fSliderXPosition;
    float m_fOnPosition;
    float m_fOffPosition;
    CCTexture2D* m_pMaskTexture;
    unsigned int m_uTextureLocation;
    unsigned int m_uMaskLocation;
    CCSprite* m_pOnSprite;
    CCSprite* m_pOffSprite;
    CCSprite* m_pThumbSprite;
    CCLabelTTF* m_pOnLabel;
    CCLabelTTF* m_pOffLabel;
};

} // namespace extension
} // namespace engine
