/*
 * Builds and stores frame animations. A CCAnimationFrame holds a retained sprite frame, an
 * optional retained user dictionary and a unit count. A CCAnimation keeps an array of such frames
 * and a running total of their units, so its duration is that total times the seconds per unit.
 * Each initializer checks its array's element type before changing any state, then rebuilds the
 * frame array and the total from scratch. dispose and restore pass through to every sprite frame
 * shown and record the result in a flag.
 */
#include "engine/sprite_nodes/CCAnimation.h"

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

// ---- Animation frame ------------------------------------------------------------

CCAnimationFrame::CCAnimationFrame()
    : m_pSpriteFrame(nullptr)
    , m_fDelayUnits(0.0f)
    , m_pUserInfo(nullptr)
{
}

CCAnimationFrame::~CCAnimationFrame()
{
    // Both members were retained by their setters, so the destructor balances those retains;
    // either may be null.
    CC_SAFE_RELEASE(m_pSpriteFrame);
    CC_SAFE_RELEASE(m_pUserInfo);
}

// Goes through the setters so each non-null value is retained; a null sprite frame or user info is
// stored as null.
bool CCAnimationFrame::initWithSpriteFrame(CCSpriteFrame* spriteFrame, float delayUnits, CCDictionary* userInfo)
{
    setSpriteFrame(spriteFrame);
    setDelayUnits(delayUnits);
    setUserInfo(userInfo);
    return true;
}

void CCAnimationFrame::setSpriteFrame(CCSpriteFrame* spriteFrame)
{
    if (spriteFrame != m_pSpriteFrame) {
        // The equality check skips work when the same frame is set again; retaining the new value
        // before releasing the old keeps the reference counts balanced.
        CC_SAFE_RETAIN(spriteFrame);
        CC_SAFE_RELEASE(m_pSpriteFrame);
        m_pSpriteFrame = spriteFrame;
    }
}

void CCAnimationFrame::setUserInfo(CCDictionary* userInfo)
{
    if (userInfo != m_pUserInfo) {
        CC_SAFE_RETAIN(userInfo);
        CC_SAFE_RELEASE(m_pUserInfo);
        m_pUserInfo = userInfo;
    }
}

CCObject* CCAnimationFrame::copyWithZone(CCZone* pZone)
{
    CC_UNUSED_PARAM(pZone);
    CCAnimationFrame* copy = new CCAnimationFrame();
    // A deep copy: the sprite frame and dictionary are copied, not shared. The copies are released
    // after initWithSpriteFrame retains them, which leaves the new frame as their only owner.
    CCSpriteFrame* spriteFrame = m_pSpriteFrame ? static_cast<CCSpriteFrame*>(m_pSpriteFrame->copy()) : nullptr;
    CCDictionary* userInfo = m_pUserInfo ? static_cast<CCDictionary*>(m_pUserInfo->copy()) : nullptr;
    copy->initWithSpriteFrame(spriteFrame, m_fDelayUnits, userInfo);
    CC_SAFE_RELEASE(spriteFrame);
    CC_SAFE_RELEASE(userInfo);
    // Returned without autorelease, so the caller owns this reference.
    return copy;
}

// ---- Animation ------------------------------------------------------------------

CCAnimation::CCAnimation()
    : m_fTotalDelayUnits(0.0f)
    , m_fDelayPerUnit(0.0f)
    , m_pFrames(nullptr)
    , m_bRestoreOriginalFrame(false)
    , m_uLoops(0)
    , m_bDisposed(false)
{
}

CCAnimation::~CCAnimation()
{
    CC_SAFE_RELEASE(m_pFrames);
}

CCAnimation* CCAnimation::create(void)
{
    CCAnimation* animation = new CCAnimation();
    // init passes no array, which skips the type check, so its result is not tested here.
    animation->init();
    animation->autorelease();
    return animation;
}

CCAnimation* CCAnimation::createWithSpriteFrames(CCArray* spriteFrames, float delay)
{
    CCAnimation* animation = new CCAnimation();
    // When the array is rejected, release drops the only reference and the caller gets null.
    if (!animation->initWithSpriteFrames(spriteFrames, delay)) {
        animation->release();
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

CCAnimation* CCAnimation::create(CCArray* animationFrames, float delayPerUnit, unsigned int loops)
{
    CCAnimation* animation = new CCAnimation();
    if (!animation->initWithAnimationFrames(animationFrames, delayPerUnit, loops)) {
        animation->release();
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

bool CCAnimation::init()
{
    // A null array gives an empty animation with one loop and zero delay per unit.
    return initWithSpriteFrames(nullptr, 0.0f);
}

bool CCAnimation::initWithSpriteFrames(CCArray* spriteFrames, float delay)
{
    // The check runs before any member changes, so a rejected array leaves an existing animation
    // as it was.
    if (spriteFrames && !spriteFrames->holdsOnly<CCSpriteFrame>()) {
        CCLog("CCAnimation: every element of the array must be a sprite frame; no animation made");
        return false;
    }
    // Each sprite frame becomes an animation frame of 1 unit. With 4 frames and a delay of 0.1,
    // the total is 4 units and the duration 0.4 s.
    m_uLoops = 1;
    m_fDelayPerUnit = delay;
    m_fTotalDelayUnits = 0.0f;
    // A fresh array replaces any previous frames; addSpriteFrame appends to m_pFrames and needs it
    // to be non-null.
    setFrames(CCArray::create());
    CCObject* object = nullptr;
    CCARRAY_FOREACH(spriteFrames, object)
    {
        addSpriteFrame(static_cast<CCSpriteFrame*>(object));
    }
    return true;
}

bool CCAnimation::initWithAnimationFrames(CCArray* animationFrames, float delayPerUnit, unsigned int loops)
{
    if (animationFrames && !animationFrames->holdsOnly<CCAnimationFrame>()) {
        CCLog("CCAnimation: every element of the array must be an animation frame; no animation made");
        return false;
    }
    m_fDelayPerUnit = delayPerUnit;
    m_uLoops = loops;
    m_fTotalDelayUnits = 0.0f;
    // A new array holding the same animation frames (not copies).
    CCArray* frames = CCArray::createWithCapacity(animationFrames ? animationFrames->count() : 0);
    if (animationFrames) {
        frames->addObjectsFromArray(animationFrames);
    }
    setFrames(frames);
    CCObject* object = nullptr;
    // The total is summed from the frames' own units, e.g. units 1, 2 and 0.5 give 3.5.
    CCARRAY_FOREACH(m_pFrames, object)
    {
        m_fTotalDelayUnits += static_cast<CCAnimationFrame*>(object)->getDelayUnits();
    }
    return true;
}

void CCAnimation::setFrames(CCArray* frames)
{
    // Rejecting mixed arrays keeps m_pFrames holding only CCAnimationFrame objects, which the
    // static_casts in this file rely on.
    if (frames && !frames->holdsOnly<CCAnimationFrame>()) {
        CCLog("CCAnimation::setFrames: every element of the array must be an animation frame; nothing changed");
        return;
    }
    CC_SAFE_RETAIN(frames);
    CC_SAFE_RELEASE(m_pFrames);
    m_pFrames = frames;
}

void CCAnimation::addSpriteFrame(CCSpriteFrame* frame)
{
    // The new frame starts with one reference; after the array retains it, the release below
    // leaves the array as its sole owner.
    CCAnimationFrame* animationFrame = new CCAnimationFrame();
    animationFrame->initWithSpriteFrame(frame, 1.0f, nullptr);
    m_pFrames->addObject(animationFrame);
    animationFrame->release();
    // Keeps the running total in step with the one-unit frame just appended.
    m_fTotalDelayUnits += 1.0f;
}

void CCAnimation::addSpriteFrameWithFileName(const char* fileName)
{
    CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(fileName);
    if (texture == nullptr) {
        CCLog("CCAnimation: no frame added, image \"%s\" can not be loaded", fileName ? fileName : "");
        return;
    }
    // The frame spans the whole texture, from (0, 0) to its content size.
    const CCSize size = texture->getContentSize();
    addSpriteFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, size.width, size.height)));
}

void CCAnimation::addSpriteFrameWithTexture(CCTexture2D* texture, const CCRect& rect)
{
    addSpriteFrame(CCSpriteFrame::createWithTexture(texture, rect));
}

float CCAnimation::getDuration()
{
    // For example, 12 units at 0.05 s a unit last 0.6 s.
    return m_fTotalDelayUnits * m_fDelayPerUnit;
}

CCObject* CCAnimation::copyWithZone(CCZone* pZone)
{
    CC_UNUSED_PARAM(pZone);
    CCAnimation* copy = new CCAnimation();
    // The copy gets a new array holding the same frame objects, so changing a frame's units
    // through one animation affects the other; the copy's total is summed afresh.
    copy->initWithAnimationFrames(m_pFrames, m_fDelayPerUnit, m_uLoops);
    copy->setRestoreOriginalFrame(m_bRestoreOriginalFrame);
    return copy;
}

void CCAnimation::dispose()
{
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pFrames, object)
    {
        // Frames without a sprite frame are skipped.
        if (CCSpriteFrame* frame = static_cast<CCAnimationFrame*>(object)->getSpriteFrame()) {
            frame->dispose();
        }
    }
    // disposeUnusedAnimations reads this flag to skip animations that are already disposed;
    // restore clears it.
    m_bDisposed = true;
}

void CCAnimation::restore()
{
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pFrames, object)
    {
        if (CCSpriteFrame* frame = static_cast<CCAnimationFrame*>(object)->getSpriteFrame()) {
            frame->restore();
        }
    }
    m_bDisposed = false;
}

} // namespace engine
