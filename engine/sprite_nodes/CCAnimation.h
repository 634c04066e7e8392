#pragma once

// Frame animations: an animation frame is a sprite frame shown for a number
// of delay units (with an optional dictionary of user information); an
// animation is a list of them with the length of one unit in seconds, a
// loop count and a restore-original-frame flag. Duration = total delay
// units x delay per unit.
//
// An animation takes part in texture dispose and restore through the sprite
// frames it shows. Main (GL) thread only.

#include "engine/CCProtocols.h"
#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"

namespace engine {

class CCArray;
class CCDictionary;
class CCSpriteFrame;
class CCTexture2D;

class CCAnimationFrame : public CCObject {
public:
    CCAnimationFrame();
    ~CCAnimationFrame() override;

    // Retains the frame and the user information; always true.
    bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo);
    // A new animation frame with a copy of the sprite frame and of the user
    // information; owned by the caller.
    CCObject* copyWithZone(CCZone* pZone) override;

    virtual CCSpriteFrame* getSpriteFrame() { return m_pSpriteFrame; }
    virtual void setSpriteFrame(CCSpriteFrame* spriteFrame);
    virtual float getDelayUnits() { return m_fDelayUnits; }
    virtual void setDelayUnits(float delayUnits) { m_fDelayUnits = delayUnits; }
    virtual CCDictionary* getUserInfo() { return m_pUserInfo; }
    virtual void setUserInfo(CCDictionary* userInfo);

protected:
    CCSpriteFrame* m_pSpriteFrame;
    float m_fDelayUnits;
    CCDictionary* m_pUserInfo;
};

class CCAnimation : public CCObject, public CCCacheProtocol {
public:
    CCAnimation();
    ~CCAnimation() override;

    // Empty: one loop, no delay; autoreleased.
    static CCAnimation* create(void);
    // One unit per sprite frame, `delay` seconds a unit; autoreleased.
    static CCAnimation* createWithSpriteFrames(CCArray* spriteFrames, float delay = 0.0f);
    // The animation frames given (shared, not copied); autoreleased.
    static CCAnimation* create(CCArray* animationFrames, float delayPerUnit, unsigned int loops);

    bool init();
    bool initWithSpriteFrames(CCArray* spriteFrames, float delay);
    bool initWithAnimationFrames(CCArray* animationFrames, float delayPerUnit, unsigned int loops);

    // Appends a frame of one unit.
    void addSpriteFrame(CCSpriteFrame* frame);
    // A frame of the whole image file; nothing (logged) when it can not be
    // loaded.
    void addSpriteFrameWithFileName(const char* fileName);
    void addSpriteFrameWithTexture(CCTexture2D* texture, const CCRect& rect);

    // A new animation sharing the animation frames; owned by the caller.
    CCObject* copyWithZone(CCZone* pZone) override;

    virtual float getTotalDelayUnits() { return m_fTotalDelayUnits; }
    virtual float getDelayPerUnit() { return m_fDelayPerUnit; }
    virtual void setDelayPerUnit(float delayPerUnit) { m_fDelayPerUnit = delayPerUnit; }
    virtual float getDuration();
    virtual CCArray* getFrames() { return m_pFrames; }
    virtual void setFrames(CCArray* frames);
    virtual bool getRestoreOriginalFrame() { return m_bRestoreOriginalFrame; }
    virtual void setRestoreOriginalFrame(bool restore) { m_bRestoreOriginalFrame = restore; }
    virtual unsigned int getLoops() { return m_uLoops; }
    virtual void setLoops(unsigned int loops) { m_uLoops = loops; }

    bool isDisposed() const { return m_bDisposed; }
    // Disposes (restores) the sprite frames of all animation frames.
    void dispose() override;
    void restore() override;

protected:
    float m_fTotalDelayUnits;
    float m_fDelayPerUnit;
    CCArray* m_pFrames;
    bool m_bRestoreOriginalFrame;
    unsigned int m_uLoops;
    bool m_bDisposed;
};

} // namespace engine
