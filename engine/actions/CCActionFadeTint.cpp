/*
 * Implements the fade and tint actions. Each create builds the action, runs its init and returns
 * it autoreleased. startWithTarget, where present, records the target's starting opacity or
 * colour, and update then writes a linear blend for time t to the target. Every read and write
 * goes through rgba(), so a target without the colour-and-opacity interface is never touched and
 * the start values keep their init values. Every written value passes through lowByte, which
 * truncates to int and keeps the low 8 bits.
 */
#include "engine/actions/CCActionFadeTint.h"

#include "engine/CCProtocols.h"
#include "engine/base/CCAutoreleased.h"
#include "engine/base_nodes/CCNode.h"

namespace engine {

namespace {

// The node's colour-and-opacity interface, or null.
CCRGBAProtocol* rgba(CCNode* pNode)
{
    // A null node gives null without a cast. dynamic_cast also gives null for a node whose class
    // does not implement CCRGBAProtocol, and every caller treats that as "do nothing".
    return pNode ? dynamic_cast<CCRGBAProtocol*>(pNode) : nullptr;
}

// Truncated toward zero; the low 8 bits of the integer.
GLubyte lowByte(float value)
{
    // Float to int truncates toward zero (127.9 gives 127). Int to unsigned 8-bit keeps the value
    // modulo 256, so 300 gives 44 and -40 gives 216.
    return static_cast<GLubyte>(static_cast<int>(value));
}

} // namespace

// ---- Fades --------------------------------------------------------------

CCFadeIn* CCFadeIn::create(float d)
{
    CCFadeIn* pRet = new CCFadeIn();
    pRet->initWithDuration(d);
    return autoreleased(pRet);
}

void CCFadeIn::update(float time)
{
    if (CCRGBAProtocol* p = rgba(m_pTarget)) {
        // t runs from 0 to 1; at t = 0.5 this is 127.5, written as 127.
        p->setOpacity(lowByte(255 * time));
    }
}

CCActionInterval* CCFadeIn::reverse()
{
    // Uses the same duration, so a fade-in followed by its reverse takes twice as long.
    return CCFadeOut::create(m_fDuration);
}

CCObject* CCFadeIn::copyWithZone(CCZone* pZone)
{
    // Copy pattern shared by every action here: obtain the object to fill, then hand the base
    // class a zone around it, so the base copies its own fields into that same object.
    CCFadeIn* pCopy = actionCopyTarget<CCFadeIn>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    return pCopy;
}

CCFadeOut* CCFadeOut::create(float d)
{
    CCFadeOut* pRet = new CCFadeOut();
    pRet->initWithDuration(d);
    return autoreleased(pRet);
}

void CCFadeOut::update(float time)
{
    if (CCRGBAProtocol* p = rgba(m_pTarget)) {
        p->setOpacity(lowByte(255 * (1 - time)));
    }
}

CCActionInterval* CCFadeOut::reverse()
{
    return CCFadeIn::create(m_fDuration);
}

CCObject* CCFadeOut::copyWithZone(CCZone* pZone)
{
    CCFadeOut* pCopy = actionCopyTarget<CCFadeOut>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    return pCopy;
}

CCFadeTo* CCFadeTo::create(float duration, GLubyte opacity)
{
    CCFadeTo* pRet = new CCFadeTo();
    pRet->initWithDuration(duration, opacity);
    return autoreleased(pRet);
}

bool CCFadeTo::initWithDuration(float duration, GLubyte opacity)
{
    CCActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    return true;
}

CCObject* CCFadeTo::copyWithZone(CCZone* pZone)
{
    CCFadeTo* pCopy = actionCopyTarget<CCFadeTo>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    // Only the target opacity is set again. The start opacity is not copied, because
    // startWithTarget reads it afresh from each target.
    pCopy->initWithDuration(m_fDuration, m_toOpacity);
    return pCopy;
}

void CCFadeTo::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (CCRGBAProtocol* p = rgba(pTarget)) {
        // Read when the action starts, not at create, so the same action fades from whatever
        // opacity the node has when it runs.
        m_fromOpacity = p->getOpacity();
    }
}

void CCFadeTo::update(float time)
{
    if (CCRGBAProtocol* p = rgba(m_pTarget)) {
        // The difference is computed in int because GLubyte operands promote, so a decrease works:
        // from 200 to 50 at t = 0.5 gives 200 + (-150 * 0.5) = 125.
        p->setOpacity(lowByte(m_fromOpacity + (m_toOpacity - m_fromOpacity) * time));
    }
}

// ---- Tints --------------------------------------------------------------

CCTintTo* CCTintTo::create(float duration, GLubyte red, GLubyte green, GLubyte blue)
{
    CCTintTo* pRet = new CCTintTo();
    pRet->initWithDuration(duration, red, green, blue);
    return autoreleased(pRet);
}

bool CCTintTo::initWithDuration(float duration, GLubyte red, GLubyte green, GLubyte blue)
{
    CCActionInterval::initWithDuration(duration);
    m_to = ccc3(red, green, blue);
    // Black until startWithTarget reads the real colour. A target without the interface is never
    // written, so this value is then never used.
    m_from = ccc3(0, 0, 0);
    return true;
}

CCObject* CCTintTo::copyWithZone(CCZone* pZone)
{
    CCTintTo* pCopy = actionCopyTarget<CCTintTo>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    // Only the destination colour is copied. This init resets m_from to black, and the start reads
    // it again.
    pCopy->initWithDuration(m_fDuration, m_to.r, m_to.g, m_to.b);
    return pCopy;
}

void CCTintTo::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (CCRGBAProtocol* p = rgba(pTarget)) {
        m_from = p->getColor();
    }
}

void CCTintTo::update(float time)
{
    if (CCRGBAProtocol* p = rgba(m_pTarget)) {
        // Each channel blends on its own: with m_from.r 0 and m_to.r 255, t = 0.25 gives 63.75,
        // written as 63.
        p->setColor(ccc3(lowByte(m_from.r + (m_to.r - m_from.r) * time),
                         lowByte(m_from.g + (m_to.g - m_from.g) * time),
                         lowByte(m_from.b + (m_to.b - m_from.b) * time)));
    }
}

CCTintBy* CCTintBy::create(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue)
{
    CCTintBy* pRet = new CCTintBy();
    pRet->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue);
    return autoreleased(pRet);
}

bool CCTintBy::initWithDuration(float duration, GLshort deltaRed, GLshort deltaGreen, GLshort deltaBlue)
{
    CCActionInterval::initWithDuration(duration);
    m_deltaR = deltaRed;
    m_deltaG = deltaGreen;
    m_deltaB = deltaBlue;
    return true;
}

CCObject* CCTintBy::copyWithZone(CCZone* pZone)
{
    CCTintBy* pCopy = actionCopyTarget<CCTintBy>(pZone);
    CCZone zone(pCopy);
    CCActionInterval::copyWithZone(&zone);
    pCopy->initWithDuration(m_fDuration, m_deltaR, m_deltaG, m_deltaB);
    return pCopy;
}

void CCTintBy::startWithTarget(CCNode* pTarget)
{
    CCActionInterval::startWithTarget(pTarget);
    if (CCRGBAProtocol* p = rgba(pTarget)) {
        // The start channels are kept as GLshort, so the sum in update can go past 255 or below 0
        // before lowByte wraps it.
        ccColor3B color = p->getColor();
        m_fromR = color.r;
        m_fromG = color.g;
        m_fromB = color.b;
    }
}

void CCTintBy::update(float time)
{
    if (CCRGBAProtocol* p = rgba(m_pTarget)) {
        // No clamping: red 200 with delta 100 at t = 1 gives 300, which is kept as 44.
        p->setColor(ccc3(lowByte(m_fromR + m_deltaR * time), lowByte(m_fromG + m_deltaG * time),
                         lowByte(m_fromB + m_deltaB * time)));
    }
}

CCActionInterval* CCTintBy::reverse()
{
    // The negated deltas tint back by the same amount over the same duration; the cast brings the
    // int result of unary minus back to GLshort.
    return CCTintBy::create(m_fDuration, static_cast<GLshort>(-m_deltaR), static_cast<GLshort>(-m_deltaG),
                            static_cast<GLshort>(-m_deltaB));
}

} // namespace engine
