#pragma once

// Plays a frame animation on a sprite: as the time advances it shows each
// animation frame's sprite frame for that frame's share of a loop, as many
// loops as the animation asks. Every frame whose start has passed is shown,
// in order, also when one update jumps over several frames or loops, and the
// animation ends on its last frame. Nothing of the frame the sprite showed
// before is kept or restored.

#include <vector>

#include "engine/actions/CCActionInterval.h"

namespace engine {

class CCAnimation;
class CCSprite;

class CCAnimate : public CCActionInterval {
public:
    CCAnimate();
    ~CCAnimate() override;

    // The animation must not be null.
    static CCAnimate* create(CCAnimation* pAnimation);
    bool initWithAnimation(CCAnimation* pAnimation);

    virtual CCAnimation* getAnimation() { return m_pAnimation; }
    // Retains the new animation, releases the old; null makes the action
    // run out its time without effect.
    virtual void setAnimation(CCAnimation* pAnimation);

    CCObject* copyWithZone(CCZone* pZone) override;
    // A node that is not a sprite is refused (logged) and left alone.
    void startWithTarget(CCNode* pTarget) override;
    void stop(void) override;
    void update(float t) override;
    // The frames (copied) in reverse order, the same timing and loops.
    CCActionInterval* reverse(void) override;

protected:
    // Shows the frames from the next one on whose start is at or before t
    // (within one loop).
    void showFramesUntil(float t);

    CCAnimation* m_pAnimation;
    // The start of each frame within one loop, from 0 to below 1.
    std::vector<float> m_splitTimes;
    int m_nNextFrame;
    unsigned int m_uExecutedLoops;
    CCSprite* m_pSprite;
};

} // namespace engine
