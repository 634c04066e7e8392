/*
 * Drives a sprite's shown frame from an animation's timing. initWithAnimation sets the duration to
 * one loop's length times the loop count and works out each frame's start as a fraction of one
 * loop. update() maps the normalised time to a loop and a point in it, and showFramesUntil() moves
 * a cursor over the frames, so each frame is shown once per loop, in order. startWithTarget resets
 * the cursor and loop count.
 */
#include "engine/actions/CCActionAnimate.h"

#include <algorithm>
#include <cmath>

#include "engine/base/CCArray.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCSprite.h"

namespace engine {

CCAnimate::CCAnimate()
    : m_pAnimation(nullptr)
    , m_nNextFrame(0)
    , m_uExecutedLoops(0)
    , m_pSprite(nullptr)
{
}

CCAnimate::~CCAnimate()
{
    CC_SAFE_RELEASE(m_pAnimation);
}

CCAnimate* CCAnimate::create(CCAnimation* pAnimation)
{
    if (pAnimation == nullptr) {
        CCLog("CCAnimate: an animate action needs an animation; none is made");
        return nullptr;
    }
    CCAnimate* pRet = new CCAnimate();
    pRet->initWithAnimation(pAnimation);
    pRet->autorelease();
    return pRet;
}

bool CCAnimate::initWithAnimation(CCAnimation* pAnimation)
{
    if (pAnimation == nullptr) {
        CCLog("CCAnimate: an animate action needs an animation");
        return false;
    }
    const float singleDuration = pAnimation->getDuration();
    // Example: a 0.5 s loop played 3 times gives a 1.5 s action.
    CCActionInterval::initWithDuration(singleDuration * pAnimation->getLoops());
    m_nNextFrame = 0;
    setAnimation(pAnimation);
    m_uExecutedLoops = 0;

    m_splitTimes.clear();
    const float totalUnits = pAnimation->getTotalDelayUnits();
    float accumUnits = 0;
    CCArray* frames = pAnimation->getFrames();
    const unsigned int count = frames ? frames->count() : 0;
    // Starts are fractions of one loop. Example: delay units 1, 1 and 2 give starts 0, 0.25 and
    // 0.5.
    for (unsigned int i = 0; i < count; ++i) {
        CCAnimationFrame* frame = static_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
        if (!frame) {
            // A null frame ends the list, so later frames get no start and are never shown.
            break;
        }
        // A loop without time shows all its frames at once.
        m_splitTimes.push_back(singleDuration > 0 && totalUnits > 0 ? accumUnits / totalUnits : 0.0f);
        accumUnits += frame->getDelayUnits();
    }
    return true;
}

void CCAnimate::setAnimation(CCAnimation* pAnimation)
{
    if (m_pAnimation != pAnimation) {
        CC_SAFE_RETAIN(pAnimation);
        CC_SAFE_RELEASE(m_pAnimation);
        m_pAnimation = pAnimation;
    }
}

CCObject* CCAnimate::copyWithZone(CCZone* pZone)
{
    CCAnimate* pCopy = actionCopyTarget<CCAnimate>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    if (m_pAnimation) {
        CCAnimation* pAnimation = static_cast<CCAnimation*>(m_pAnimation->copy());
        pAnimation->autorelease();
        pCopy->initWithAnimation(pAnimation);
    }
    return pCopy;
}

void CCAnimate::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    m_pSprite = dynamic_cast<CCSprite*>(pTarget);
    if (!m_pSprite) {
        CCLog("CCAnimate: a frame animation plays on sprites only; the node is left alone");
    }
    // Resetting the cursor and loop count lets the same action be started again.
    m_nNextFrame = 0;
    m_uExecutedLoops = 0;
}

void CCAnimate::stop()
{
    CCActionInterval::stop();
}

void CCAnimate::showFramesUntil(float t)
{
    CCArray* frames = m_pAnimation->getFrames();
    const unsigned int count = frames ? frames->count() : 0;
    // Starting at the cursor means frames already shown in this loop are not set again.
    for (unsigned int i = static_cast<unsigned int>(m_nNextFrame); i < count; ++i) {
        // Frames added to the animation after this action was made have no
        // start of their own: they are not shown.
        if (i >= m_splitTimes.size() || m_splitTimes[i] > t) {
            break;
        }
        CCAnimationFrame* frame = static_cast<CCAnimationFrame*>(frames->objectAtIndex(i));
        if (!frame) {
            break;
        }
        if (m_pSprite) {
            m_pSprite->setDisplayFrame(frame->getSpriteFrame());
        }
        m_nNextFrame = static_cast<int>(i) + 1;
    }
}

void CCAnimate::update(float t)
{
    if (!m_pAnimation || !m_pSprite) {
        return;
    }
    const unsigned int loops = m_pAnimation->getLoops();
    // The loop t falls in; at t = 1 the last loop is played to its end.
    unsigned int loop = loops > 0 ? loops - 1 : 0;
    float within = 1;
    if (t < 1) {
        const float tl = t * static_cast<float>(loops);
        // The min keeps loop below the loop count, also when loops is 0 or t * loops rounds up to
        // it.
        loop = std::min(static_cast<unsigned int>(tl), loop);
        // Example: 3 loops at t = 0.5 give tl 1.5, so loop 1 and within 0.5.
        within = fmodf(tl, 1.0f);
    }
    // Loops left behind are played out first, so no frame is skipped.
    while (m_uExecutedLoops < loop) {
        // Each passed loop is played to its end and the cursor reset; in the example loop 0
        // finishes before loop 1 shows frames up to 0.5.
        showFramesUntil(1);
        m_nNextFrame = 0;
        ++m_uExecutedLoops;
    }
    showFramesUntil(within);
}

CCActionInterval* CCAnimate::reverse()
{
    if (!m_pAnimation) {
        return nullptr;
    }
    CCArray* frames = m_pAnimation->getFrames();
    CCArray* reversed = CCArray::createWithCapacity(frames ? frames->count() : 0);
    // Counting down from count to 1 and reading i - 1 keeps the unsigned index from wrapping below
    // zero.
    for (unsigned int i = frames ? frames->count() : 0; i > 0; --i) {
        CCObject* frame = frames->objectAtIndex(i - 1);
        if (!frame) {
            break;
        }
        CCObject* pCopy = frame->copy();
        reversed->addObject(pCopy);
        // copy() hands its result to the caller, so it is released once the array holds it.
        pCopy->release();
    }
    CCAnimation* pAnimation =
        CCAnimation::create(reversed, m_pAnimation->getDelayPerUnit(), m_pAnimation->getLoops());
    pAnimation->setRestoreOriginalFrame(m_pAnimation->getRestoreOriginalFrame());
    // The same delay per unit and loop count keep the total duration equal to this action's.
    return CCAnimate::create(pAnimation);
}

} // namespace engine
