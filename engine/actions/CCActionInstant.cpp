/*
 * Instant actions apply their whole effect in one step: step ignores the elapsed time and calls
 * update(1), and isDone reports true, so a runner finishes them after a single step. The
 * visibility, removal, flip and placement actions each change their target node once, doing
 * nothing without a target. The call-function family retains a selector target and calls a
 * member-function callback on it, then may run a script handler through the installed script
 * engine. Every copyWithZone follows one chain: it gets the copy from actionCopyTarget, hands it
 * down in a local zone so each base class fills the same object, then re-applies its own fields.
 */
#include "engine/actions/CCActionInstant.h"

#include "engine/base/CCAutoreleased.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/sprite_nodes/CCSprite.h"

namespace engine {

// ---- CCActionInstant ----------------------------------------------------

CCObject* CCActionInstant::copyWithZone(CCZone* pZone)
{
    CCActionInstant* pCopy = actionCopyTarget<CCActionInstant>(pZone);
    // The zone wraps pCopy so the base copyWithZone works on this object rather than producing
    // another one.
    CCZone zone(pCopy);
    CCFiniteTimeAction::copyWithZone(&zone);
    return pCopy;
}

bool CCActionInstant::isDone()
{
    // An instant action counts as finished as soon as it starts, so it never needs more than one
    // step.
    return true;
}

void CCActionInstant::step(float dt)
{
    CC_UNUSED_PARAM(dt);
    // Passing 1 applies the effect at its end state; dt is irrelevant because no time passes.
    update(1);
}

void CCActionInstant::update(float time)
{
    CC_UNUSED_PARAM(time);
}

CCFiniteTimeAction* CCActionInstant::reverse()
{
    // A generic instant action reverses to a copy of itself; the copy goes to autorelease like the
    // objects the create functions return.
    return autoreleased(static_cast<CCFiniteTimeAction*>(copy()));
}

// ---- Visibility ---------------------------------------------------------

CCShow* CCShow::create()
{
    return autoreleased(new CCShow());
}

void CCShow::update(float time)
{
    CC_UNUSED_PARAM(time);
    if (m_pTarget) {
        m_pTarget->setVisible(true);
    }
}

CCFiniteTimeAction* CCShow::reverse()
{
    // Show and Hide reverse into each other.
    return CCHide::create();
}

CCObject* CCShow::copyWithZone(CCZone* pZone)
{
    CCShow* pCopy = actionCopyTarget<CCShow>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    return pCopy;
}

CCHide* CCHide::create()
{
    return autoreleased(new CCHide());
}

void CCHide::update(float time)
{
    CC_UNUSED_PARAM(time);
    if (m_pTarget) {
        m_pTarget->setVisible(false);
    }
}

CCFiniteTimeAction* CCHide::reverse()
{
    return CCShow::create();
}

CCObject* CCHide::copyWithZone(CCZone* pZone)
{
    CCHide* pCopy = actionCopyTarget<CCHide>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    return pCopy;
}

CCToggleVisibility* CCToggleVisibility::create()
{
    return autoreleased(new CCToggleVisibility());
}

void CCToggleVisibility::update(float time)
{
    CC_UNUSED_PARAM(time);
    if (m_pTarget) {
        // Toggling reads the current state, so running it twice leaves the node as it was.
        m_pTarget->setVisible(!m_pTarget->isVisible());
    }
}

CCObject* CCToggleVisibility::copyWithZone(CCZone* pZone)
{
    CCToggleVisibility* pCopy = actionCopyTarget<CCToggleVisibility>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    return pCopy;
}

// ---- CCRemoveSelf -------------------------------------------------------

CCRemoveSelf* CCRemoveSelf::create(bool isNeedCleanUp)
{
    CCRemoveSelf* pRet = new CCRemoveSelf();
    pRet->init(isNeedCleanUp);
    return autoreleased(pRet);
}

bool CCRemoveSelf::init(bool isNeedCleanUp)
{
    m_bIsNeedCleanUp = isNeedCleanUp;
    return true;
}

void CCRemoveSelf::update(float time)
{
    CC_UNUSED_PARAM(time);
    if (m_pTarget) {
        m_pTarget->removeFromParentAndCleanup(m_bIsNeedCleanUp);
    }
}

CCFiniteTimeAction* CCRemoveSelf::reverse()
{
    // The reverse of a removal is another removal with the same clean-up flag, not a re-insertion.
    return CCRemoveSelf::create(m_bIsNeedCleanUp);
}

CCObject* CCRemoveSelf::copyWithZone(CCZone* pZone)
{
    CCRemoveSelf* pCopy = actionCopyTarget<CCRemoveSelf>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    // The clean-up flag is not copied by the base chain, so it is set again here.
    pCopy->init(m_bIsNeedCleanUp);
    return pCopy;
}

// ---- Flips --------------------------------------------------------------

namespace {

CCSprite* spriteToFlip(CCNode* pTarget)
{
    // The result is null both when there is no target and when the target is not a sprite, but
    // only the second case logs.
    CCSprite* pSprite = dynamic_cast<CCSprite*>(pTarget);
    if (pTarget && !pSprite) {
        CCLog("CCFlipX/CCFlipY: only sprites can be flipped; the node is left alone");
    }
    return pSprite;
}

} // namespace

CCFlipX* CCFlipX::create(bool x)
{
    CCFlipX* pRet = new CCFlipX();
    pRet->initWithFlipX(x);
    return autoreleased(pRet);
}

bool CCFlipX::initWithFlipX(bool x)
{
    m_bFlipX = x;
    return true;
}

void CCFlipX::update(float time)
{
    CC_UNUSED_PARAM(time);
    if (CCSprite* pSprite = spriteToFlip(m_pTarget)) {
        pSprite->setFlipX(m_bFlipX);
    }
}

CCFiniteTimeAction* CCFlipX::reverse()
{
    // The reverse sets the opposite fixed value, e.g. create(true) reverses to create(false),
    // whatever the flip was before the action ran.
    return CCFlipX::create(!m_bFlipX);
}

CCObject* CCFlipX::copyWithZone(CCZone* pZone)
{
    CCFlipX* pCopy = actionCopyTarget<CCFlipX>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    pCopy->initWithFlipX(m_bFlipX);
    return pCopy;
}

CCFlipY* CCFlipY::create(bool y)
{
    CCFlipY* pRet = new CCFlipY();
    pRet->initWithFlipY(y);
    return autoreleased(pRet);
}

bool CCFlipY::initWithFlipY(bool y)
{
    m_bFlipY = y;
    return true;
}

void CCFlipY::update(float time)
{
    CC_UNUSED_PARAM(time);
    if (CCSprite* pSprite = spriteToFlip(m_pTarget)) {
        pSprite->setFlipY(m_bFlipY);
    }
}

CCFiniteTimeAction* CCFlipY::reverse()
{
    return CCFlipY::create(!m_bFlipY);
}

CCObject* CCFlipY::copyWithZone(CCZone* pZone)
{
    CCFlipY* pCopy = actionCopyTarget<CCFlipY>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    pCopy->initWithFlipY(m_bFlipY);
    return pCopy;
}

// ---- CCPlace ------------------------------------------------------------

CCPlace* CCPlace::create(const CCPoint& pos)
{
    CCPlace* pRet = new CCPlace();
    pRet->initWithPosition(pos);
    return autoreleased(pRet);
}

bool CCPlace::initWithPosition(const CCPoint& pos)
{
    m_tPosition = pos;
    return true;
}

void CCPlace::update(float time)
{
    CC_UNUSED_PARAM(time);
    if (m_pTarget) {
        m_pTarget->setPosition(m_tPosition);
    }
}

CCObject* CCPlace::copyWithZone(CCZone* pZone)
{
    CCPlace* pCopy = actionCopyTarget<CCPlace>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    pCopy->initWithPosition(m_tPosition);
    return pCopy;
}

// ---- Call-function family ----------------------------------------------

CCCallFunc::CCCallFunc()
    : m_pSelectorTarget(nullptr)
    , m_nScriptHandler(0)
    , m_pCallFunc(nullptr)
    , m_pCallFuncN(nullptr)
    , m_pCallFuncND(nullptr)
{
}

CCCallFunc::~CCCallFunc()
{
    // The handler is removed only if a script engine is installed at destruction; the selector
    // target is then released because setTargetCallback retained it.
    if (m_nScriptHandler) {
        if (CCScriptEngineProtocol* pEngine = installedScriptEngine()) {
            pEngine->removeScriptHandler(m_nScriptHandler);
        }
    }
    CC_SAFE_RELEASE(m_pSelectorTarget);
}

CCCallFunc* CCCallFunc::create(CCObject* pSelectorTarget, SEL_CallFunc selector)
{
    CCCallFunc* pRet = new CCCallFunc();
    // If set-up fails, the fresh object is released and null returned instead of an autoreleased
    // action.
    if (!pRet->initWithTarget(pSelectorTarget)) {
        pRet->release();
        return nullptr;
    }
    pRet->m_pCallFunc = selector;
    return autoreleased(pRet);
}

CCCallFunc* CCCallFunc::create(int nHandler)
{
    CCCallFunc* pRet = new CCCallFunc();
    // A script-only action has no selector target and no selector; execute then runs only the
    // handler.
    pRet->m_nScriptHandler = nHandler;
    return autoreleased(pRet);
}

bool CCCallFunc::initWithTarget(CCObject* pSelectorTarget)
{
    setTargetCallback(pSelectorTarget);
    return true;
}

void CCCallFunc::setTargetCallback(CCObject* pSel)
{
    // Setting the same object again is skipped; otherwise the new target is retained before the
    // old one is released.
    if (pSel != m_pSelectorTarget) {
        CC_SAFE_RETAIN(pSel);
        CC_SAFE_RELEASE(m_pSelectorTarget);
        m_pSelectorTarget = pSel;
    }
}

void CCCallFunc::update(float time)
{
    CC_UNUSED_PARAM(time);
    execute();
}

void CCCallFunc::executeScriptHandler(CCObject* pTarget)
{
    // A handler of 0 means none is set.
    if (!m_nScriptHandler) {
        return;
    }
    if (CCScriptEngineProtocol* pEngine = installedScriptEngine()) {
        pEngine->executeCallFuncActionEvent(this, pTarget);
    } else {
        CCLog("CCCallFunc: no script engine is installed to run handler %d", m_nScriptHandler);
    }
}

// The callbacks are called through locals: the sanitizer's object checks
// misread a member-pointer call made straight on the members.
void CCCallFunc::execute()
{
    // The selector is called only when set; the script handler runs afterwards in either case,
    // with no node.
    if (SEL_CallFunc callback = m_pCallFunc) {
        CCObject* pSelectorTarget = m_pSelectorTarget;
        (pSelectorTarget->*callback)();
    }
    executeScriptHandler(nullptr);
}

CCObject* CCCallFunc::copyWithZone(CCZone* pZone)
{
    CCCallFunc* pCopy = actionCopyTarget<CCCallFunc>(pZone);
    CCZone zone(pCopy);
    CCActionInstant::copyWithZone(&zone);
    // Re-initialising retains the same selector target for the copy, and all three selector fields
    // are copied here so subclasses need not copy them.
    pCopy->initWithTarget(m_pSelectorTarget);
    pCopy->m_pCallFunc = m_pCallFunc;
    pCopy->m_pCallFuncN = m_pCallFuncN;
    pCopy->m_pCallFuncND = m_pCallFuncND;
    // The handler is reallocated for the copy only when it is positive and an engine is installed;
    // otherwise the copy keeps whatever handler it already had.
    if (m_nScriptHandler > 0) {
        if (CCScriptEngineProtocol* pEngine = installedScriptEngine()) {
            pCopy->m_nScriptHandler = pEngine->reallocateScriptHandler(m_nScriptHandler);
        }
    }
    return pCopy;
}

CCCallFuncN* CCCallFuncN::create(CCObject* pSelectorTarget, SEL_CallFuncN selector)
{
    CCCallFuncN* pRet = new CCCallFuncN();
    if (!pRet->initWithTarget(pSelectorTarget, selector)) {
        pRet->release();
        return nullptr;
    }
    return autoreleased(pRet);
}

CCCallFuncN* CCCallFuncN::create(int nHandler)
{
    CCCallFuncN* pRet = new CCCallFuncN();
    pRet->m_nScriptHandler = nHandler;
    return autoreleased(pRet);
}

uint32_t CCCallFuncN::getClassTypeInfo()
{
    // The hash is computed on the first call only and cached in the function-local static.
    static const uint32_t id = getHashCodeByString("N6engine10CCCallFuncE");
    return id;
}

bool CCCallFuncN::initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncN selector)
{
    if (!CCCallFunc::initWithTarget(pSelectorTarget)) {
        return false;
    }
    m_pCallFuncN = selector;
    return true;
}

void CCCallFuncN::execute()
{
    if (SEL_CallFuncN callback = m_pCallFuncN) {
        CCObject* pSelectorTarget = m_pSelectorTarget;
        // The callback receives the node the action runs on, and the script handler below gets
        // that node too.
        CCNode* pTarget = m_pTarget;
        (pSelectorTarget->*callback)(pTarget);
    }
    executeScriptHandler(m_pTarget);
}

CCObject* CCCallFuncN::copyWithZone(CCZone* pZone)
{
    CCCallFuncN* pCopy = actionCopyTarget<CCCallFuncN>(pZone);
    CCZone zone(pCopy);
    // CCCallFunc's copy already carries m_pCallFuncN, so nothing more is set here.
    CCCallFunc::copyWithZone(&zone);
    return pCopy;
}

CCCallFuncND* CCCallFuncND::create(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d)
{
    CCCallFuncND* pRet = new CCCallFuncND();
    if (!pRet->initWithTarget(pSelectorTarget, selector, d)) {
        pRet->release();
        return nullptr;
    }
    return autoreleased(pRet);
}

bool CCCallFuncND::initWithTarget(CCObject* pSelectorTarget, SEL_CallFuncND selector, void* d)
{
    if (!CCCallFunc::initWithTarget(pSelectorTarget)) {
        return false;
    }
    m_pCallFuncND = selector;
    m_pData = d;
    return true;
}

void CCCallFuncND::execute()
{
    // Only the selector runs here, with the node and the data pointer; this execute makes no
    // script handler call.
    if (SEL_CallFuncND callback = m_pCallFuncND) {
        CCObject* pSelectorTarget = m_pSelectorTarget;
        CCNode* pTarget = m_pTarget;
        void* pData = m_pData;
        (pSelectorTarget->*callback)(pTarget, pData);
    }
}

CCObject* CCCallFuncND::copyWithZone(CCZone* pZone)
{
    CCCallFuncND* pCopy = actionCopyTarget<CCCallFuncND>(pZone);
    CCZone zone(pCopy);
    CCCallFuncN::copyWithZone(&zone);
    // The pointer itself is copied, so the original and the copy hand the same data to their
    // callbacks.
    pCopy->m_pData = m_pData;
    return pCopy;
}

} // namespace engine
