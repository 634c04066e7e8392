/*
 * Implements the create, Reset and playback code of the pooled actions, plus the add-colour
 * propagation that CPTintTo drives. Each create takes an object from its type's pool with take(),
 * runs the engine initialiser on it, and returns it only when both succeeded. Each Reset strips
 * what the last user left: the target, the tag, and inner actions, selectors, held actions or
 * script handlers, so the pool can hand the object out again. CPSequence retains its actions and
 * walks them by accumulated time. CPTintTo in add-colour mode reads and writes CCAddColorProtocol,
 * whose setAddColor pushes the colour down the node tree.
 */
#include "Classes/CPActions.h"

#include <algorithm>
#include <cstdarg>

#include "Classes/CCAddColorProtocol.h"
#include "engine/base/CCArray.h"
#include "engine/base_nodes/CCNode.h"
#include "engine/script_support/CCScriptSupport.h"

using engine::CCFiniteTimeAction;

namespace {

// The pooled object when its initialiser succeeded, else null (the object
// stays in its pool and is recycled by a later step).
template <class T>
T* initialised(T* action, bool ok)
{
    return action && ok ? action : nullptr;
}

} // namespace

// --- Plain pooled actions -------------------------------------------------------------

CPMoveTo* CPMoveTo::create(float duration, const engine::CCPoint& position)
{
    CPMoveTo* a = take();
    // take() may give null; the short-circuit keeps initWithDuration off a null pointer, and
    // initialised then returns null too.
    return initialised(a, a && a->initWithDuration(duration, position));
}

CPMoveBy* CPMoveBy::create(float duration, const engine::CCPoint& delta)
{
    CPMoveBy* a = take();
    return initialised(a, a && a->initWithDuration(duration, delta));
}

CPJumpTo* CPJumpTo::create(float duration, const engine::CCPoint& position, float height, int jumps)
{
    CPJumpTo* a = take();
    return initialised(a, a && a->initWithDuration(duration, position, height, jumps));
}

CPFadeOut* CPFadeOut::create(float duration)
{
    CPFadeOut* a = take();
    return initialised(a, a && a->initWithDuration(duration));
}

CPFadeIn* CPFadeIn::create(float duration)
{
    CPFadeIn* a = take();
    return initialised(a, a && a->initWithDuration(duration));
}

CPRemoveSelf* CPRemoveSelf::create(bool cleanup)
{
    CPRemoveSelf* a = take();
    return initialised(a, a && a->init(cleanup));
}

CPScaleTo* CPScaleTo::create(float duration, float scale)
{
    CPScaleTo* a = take();
    return initialised(a, a && a->initWithDuration(duration, scale));
}

CPScaleTo* CPScaleTo::create(float duration, float scaleX, float scaleY)
{
    CPScaleTo* a = take();
    return initialised(a, a && a->initWithDuration(duration, scaleX, scaleY));
}

CPRotateTo* CPRotateTo::create(float duration, float angle)
{
    CPRotateTo* a = take();
    return initialised(a, a && a->initWithDuration(duration, angle));
}

CPRotateBy* CPRotateBy::create(float duration, float angle)
{
    CPRotateBy* a = take();
    return initialised(a, a && a->initWithDuration(duration, angle));
}

CPDelayTime* CPDelayTime::create(float duration)
{
    CPDelayTime* a = take();
    return initialised(a, a && a->initWithDuration(duration));
}

CPHide* CPHide::create()
{
    // No initialiser runs, so the object is handed out as built or as its last Reset left it.
    return take();
}

CPShow* CPShow::create()
{
    return take();
}

CPRepeatForever* CPRepeatForever::create(engine::CCActionInterval* inner)
{
    CPRepeatForever* a = take();
    return initialised(a, a && a->initWithAction(inner));
}

void CPRepeatForever::Reset()
{
    clearTarget();
    setInnerAction(nullptr);
}

CPSpeed* CPSpeed::create(engine::CCActionInterval* inner, float speed)
{
    CPSpeed* a = take();
    return initialised(a, a && a->initWithAction(inner, speed));
}

void CPSpeed::Reset()
{
    clearTarget();
    m_fSpeed = 0;
    setInnerAction(nullptr);
}

// --- Call-function actions ------------------------------------------------------------

template <class Self, class Base, CPPoolSlot Slot>
void CPPooledCallFunc<Self, Base, Slot>::Reset()
{
    // The target, the selector target and all three selector kinds are cleared, so a recycled
    // object cannot call into its previous user.
    this->clearTarget();
    this->setTargetCallback(nullptr);
    this->m_pCallFunc = nullptr;
    this->m_pCallFuncN = nullptr;
    this->m_pCallFuncND = nullptr;
    // The handler is given back only when an engine exists, but it is zeroed either way, so a
    // second Reset never removes it twice.
    if (this->m_nScriptHandler) {
        if (engine::CCScriptEngineProtocol* e = engine::CCScriptEngineManager::sharedManager()->getScriptEngine())
            e->removeScriptHandler(this->m_nScriptHandler);
        this->m_nScriptHandler = 0;
    }
}

// Reset is defined only in this file, so both call-function types are instantiated here for other
// files to link against.
template class CPPooledCallFunc<CPCallFunc, engine::CCCallFunc, kCPPoolCallFunc>;
template class CPPooledCallFunc<CPCallFuncN, engine::CCCallFuncN, kCPPoolCallFuncN>;

CPCallFunc* CPCallFunc::create(engine::CCObject* selectorTarget, engine::SEL_CallFunc selector)
{
    CPCallFunc* a = take();
    // When initWithTarget fails, the selector is not stored and null is returned.
    if (!a || !a->initWithTarget(selectorTarget)) return nullptr;
    a->m_pCallFunc = selector;
    return a;
}

CPCallFunc* CPCallFunc::create(int scriptHandler)
{
    CPCallFunc* a = take();
    // Only the handler is set; initWithTarget is not called, and a null take() gives null.
    if (a) a->m_nScriptHandler = scriptHandler;
    return a;
}

CPCallFuncN* CPCallFuncN::create(int scriptHandler)
{
    CPCallFuncN* a = take();
    if (a) a->m_nScriptHandler = scriptHandler;
    return a;
}

// --- CPSequence -----------------------------------------------------------------------

CPSequence::~CPSequence()
{
    // Balances the retain taken in hold for every action still held.
    for (CCFiniteTimeAction* a : m_actions) a->release();
}

void CPSequence::hold(CCFiniteTimeAction* action)
{
    // Retained before storing; the matching release happens in Reset or the destructor.
    action->retain();
    m_actions.push_back(action);
}

void CPSequence::start()
{
    // The duration is the sum of the held actions, e.g. 0.5 s + 0.25 s gives 0.75 s; an empty
    // sequence gets 0.
    float duration = 0;
    for (CCFiniteTimeAction* a : m_actions) duration += a->getDuration();
    initWithDuration(duration);
    m_index = 0;
    m_used = 0;
}

CPSequence* CPSequence::create(CCFiniteTimeAction* first, ...)
{
    CPSequence* s = take();
    if (!s) return nullptr;
    // A null first gives an empty sequence; otherwise arguments are read until the first null.
    if (first) {
        s->hold(first);
        va_list args;
        va_start(args, first);
        while (CCFiniteTimeAction* next = va_arg(args, CCFiniteTimeAction*)) s->hold(next);
        va_end(args);
    }
    s->start();
    return s;
}

CPSequence* CPSequence::create(engine::CCArray* actions)
{
    CPSequence* s = take();
    if (!s) return nullptr;
    // A null array is treated as empty.
    const unsigned int count = actions ? actions->count() : 0;
    for (unsigned int i = 0; i < count; ++i)
        if (auto* a = dynamic_cast<CCFiniteTimeAction*>(actions->objectAtIndex(i))) s->hold(a);
    s->start();
    return s;
}

void CPSequence::Reset()
{
    clearTarget();
    for (CCFiniteTimeAction* a : m_actions) a->release();
    m_actions.clear();
    m_index = 0;
    m_used = 0;
}

CCFiniteTimeAction* CPSequence::actionAt(int index) const
{
    // Out-of-range indices, negative ones included, give null rather than failing.
    return index >= 0 && index < actionCount() ? m_actions[static_cast<size_t>(index)] : nullptr;
}

void CPSequence::startWithTarget(engine::CCNode* target)
{
    engine::CCActionInterval::startWithTarget(target);
    m_index = 0;
    m_used = 0;
    // Only the first action starts here; each later one is started by update when its predecessor
    // finishes.
    if (!m_actions.empty()) m_actions[0]->startWithTarget(target);
}

void CPSequence::update(float t)
{
    // Worked case with durations 0.5 and 0.25 (total 0.75) at t=0.8: time is 0.6. Action 0 gets
    // p=1.2, is done, and receives update(1); m_used becomes 0.5 and action 1 starts. Action 1
    // then gets p=(0.6-0.5)/0.25=0.4 and the loop breaks.
    const float time = t * m_fDuration;
    while (time >= m_used && m_index < actionCount()) {
        CCFiniteTimeAction* current = m_actions[static_cast<size_t>(m_index)];
        const float d = current->getDuration();
        // A zero-duration action counts as finished at once, so instant actions complete in the
        // same pass as their neighbours.
        const float p = d == 0 ? 1.0f : (time - m_used) / d;
        // Summed frame times land a hair short of an action's end: one that
        // is done gets its final state, not 0.99999 of it.
        const bool done = p >= 0.999999f;
        current->update(done ? 1.0f : p);
        if (!done) break;
        m_used += d;
        current->stop();
        ++m_index;
        if (m_index < actionCount()) m_actions[static_cast<size_t>(m_index)]->startWithTarget(m_pTarget);
    }
}

void CPSequence::stop()
{
    // Only the running action needs stopping, because finished ones were stopped in update and
    // later ones never started; after the last action m_index equals the count and nothing is
    // stopped.
    if (m_index < actionCount()) m_actions[static_cast<size_t>(m_index)]->stop();
    engine::CCActionInterval::stop();
}

// --- CPTintTo -------------------------------------------------------------------------

CPTintTo* CPTintTo::create(float duration, unsigned char red, unsigned char green, unsigned char blue)
{
    CPTintTo* a = take();
    return initialised(a, a && a->initWithDuration(duration, red, green, blue));
}

CPTintTo* CPTintTo::createForAddColor(float duration, unsigned char red, unsigned char green, unsigned char blue)
{
    CPTintTo* a = create(duration, red, green, blue);
    // The mode is set after a successful create; Reset turns it off again, so a reused tint starts
    // in plain mode.
    if (a) a->m_addColorMode = true;
    return a;
}

void CPTintTo::Reset()
{
    m_addColorMode = false;
    clearTarget();
}

void CPTintTo::startWithTarget(engine::CCNode* target)
{
    if (!m_addColorMode) {
        engine::CCTintTo::startWithTarget(target);
        return;
    }
    // CCTintTo's own start is skipped because it would read the node's colour; the starting point
    // comes from the add colour instead. A target without the protocol leaves m_from as it was,
    // and update then does nothing.
    engine::CCActionInterval::startWithTarget(target);
    if (auto* p = dynamic_cast<CCAddColorProtocol*>(target)) m_from = p->getAddColor();
}

void CPTintTo::update(float t)
{
    if (!m_addColorMode) {
        engine::CCTintTo::update(t);
        return;
    }
    auto* p = dynamic_cast<CCAddColorProtocol*>(m_pTarget);
    if (!p) return;
    auto channel = [t](unsigned char from, unsigned char to) {
        // Promotion to int makes the difference signed, so a fall works too: from 200 to 100 at
        // t=0.5 gives 200 + (-100)*0.5 = 150, truncated toward zero.
        return static_cast<unsigned char>(static_cast<int>(from + (to - from) * t));
    };
    // setAddColor also carries the new colour down to descendants that implement the protocol.
    p->setAddColor(engine::ccc3(channel(m_from.r, m_to.r), channel(m_from.g, m_to.g), channel(m_from.b, m_to.b)));
}

// --- CCAddColorProtocol ---------------------------------------------------------------

void CCAddColorProtocol::setAddColor(const engine::ccColor3B& color)
{
    // The colour is stored even on a non-node, and then only nodes go on to walk their children.
    m_addColor = color;
    auto* node = dynamic_cast<engine::CCNode*>(this);
    if (!node) return;
    engine::CCArray* children = node->getChildren();
    const unsigned int count = children ? children->count() : 0;
    for (unsigned int i = 0; i < count; ++i)
        if (auto* child = dynamic_cast<CCAddColorProtocol*>(children->objectAtIndex(i))) child->setAddColor(color);
}
