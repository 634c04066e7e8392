/*
 * Implements the pooled clip action. create takes an action from the pool and stores its settings,
 * and startWithTarget records a sprite's starting rect and position. Each update recomputes the
 * rect and position from that recorded start rather than from the current state, so the cut never
 * builds up across ticks.
 */
#include "Classes/CPClipTo.h"

#include "engine/sprite_nodes/CCSprite.h"

CPClipTo* CPClipTo::create(float duration, float keep, float second, engine::gui::LoadingBarType side)
{
    CPClipTo* clip = take();
    if (!clip || !clip->initWithDuration(duration)) return nullptr;
    clip->m_keep = keep;
    clip->m_second = second;
    clip->m_side = side;
    return clip;
}

void CPClipTo::startWithTarget(engine::CCNode* target)
{
    engine::CCAction::startWithTarget(target);
    if (auto* sprite = dynamic_cast<engine::CCSprite*>(target)) {
        sprite->setAnchorPoint(engine::CCPoint(0.5f, 0.5f));
        m_startRect = sprite->getTextureRect();
        m_startPosition = sprite->getPosition();
    }
}

void CPClipTo::update(float t)
{
    auto* sprite = dynamic_cast<engine::CCSprite*>(getTarget());
    if (!sprite) return;
    // The cut grows linearly with t: with width 100 and keep 0.25 it is 37.5 at t = 0.5 and 75 at
    // t = 1, leaving 25.
    const float cut = m_startRect.size.width * t * (1 - m_keep);
    engine::CCRect rect = m_startRect;
    rect.size.width -= cut;
    if (m_side == engine::gui::LoadingBarTypeLeft) {
        rect.origin.x += cut;
        sprite->setTextureRect(rect);
        // The anchor is centred, so moving the centre right by half the cut keeps the right edge
        // where it was while the left edge moves in.
        sprite->setPosition(engine::CCPoint(m_startPosition.x + cut / 2, m_startPosition.y));
    } else {
        sprite->setTextureRect(rect);
        // Moving the centre left by half the cut keeps the left edge fixed while the right edge
        // moves in.
        sprite->setPosition(engine::CCPoint(m_startPosition.x - cut / 2, m_startPosition.y));
    }
}

void CPClipTo::stop()
{
    // Runs before the base stop, while the target is still set, so update can still reach the
    // sprite.
    update(1);
    engine::CCAction::stop();
}
