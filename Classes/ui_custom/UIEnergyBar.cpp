/*
 * Shows an energy bar as one sprite whose texture rectangle is cut to the current percent, plus an
 * effects node holding short-lived chunks that show a loss. The image comes from
 * cloneFromLoadingBar, loadTexture or copySpecialProperties; each drops the old sprite first and
 * hands the new one to takeBarSprite. setPercent then works from the m_fullRect, m_barPosition and
 * m_direction those calls leave. UILoadingbarTo is an independent interval action that drives a
 * LoadingBar's own percent.
 */
#include "Classes/ui_custom/UIEnergyBar.h"

#include <algorithm>

#include "Classes/CPActions.h"
#include "Classes/CPClipTo.h"
#include "Classes/CPSprite.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionFadeTint.h"
#include "engine/base/CCArray.h"
#include "engine/misc_nodes/CCRenderTexture.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCSprite.h"

using engine::CCLog;
using engine::CCPoint;
using engine::CCRect;
using engine::CCSize;
using engine::gui::LoadingBar;
using engine::gui::LoadingBarTypeLeft;
using engine::gui::LoadingBarTypeRight;

UIEnergyBar::UIEnergyBar() = default;

UIEnergyBar::~UIEnergyBar()
{
    if (m_barSprite) m_barSprite->removeFromParent();
}

UIEnergyBar* UIEnergyBar::create()
{
    UIEnergyBar* bar = new UIEnergyBar();
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

bool UIEnergyBar::init()
{
    if (!engine::gui::Widget::init()) return false;
    m_effects = engine::CCNode::create();
    addNode(m_effects, 1);
    return true;
}

void UIEnergyBar::dropBarSprite()
{
    if (m_barSprite) m_barSprite->removeFromParent();
    m_barSprite = nullptr;
    // The flip belongs only to an image taken from a render texture; a later image from a file
    // must not inherit it.
    m_flipY = false;
}

void UIEnergyBar::takeBarSprite(CPSprite* sprite)
{
    // Not retained here: the node tree owns the sprite, and removing it from its parent gives it
    // up.
    m_barSprite = sprite;
    addNode(sprite, 1);
}

void UIEnergyBar::cloneFromLoadingBar(LoadingBar* bar)
{
    // The renderer is a plain node child of the bar; widget children would
    // count too.
    if (!bar || bar->engine::CCNode::getChildrenCount() != 1) {
        CCLog("energy bar: only a loading bar with exactly one child (its image) can be taken over");
        return;
    }
    dropBarSprite();
    // At 100 % the renderer shows the whole image, so the rectangle read below, or the picture
    // drawn into the render texture, is the full bar.
    bar->setPercent(100);
    engine::CCNode* renderer =
        static_cast<engine::CCNode*>(bar->engine::CCNode::getChildren()->lastObject());

    if (auto* image = dynamic_cast<engine::CCSprite*>(renderer)) {
        m_barPosition = image->getPosition();
        m_fullRect = image->getTextureRect();
        if (CPSprite* sprite = CPSprite::createWithTexture(image->getTexture())) {
            sprite->setPosition(m_barPosition);
            sprite->setScaleX(bar->getScaleX());
            sprite->setScaleY(bar->getScaleY());
            sprite->setTextureRect(m_fullRect);
            sprite->setAnchorPoint(image->getAnchorPoint());
            takeBarSprite(sprite);
        }
    } else {
        // Another renderer (scale-9): draw the bar into a texture of its size.
        const CCSize size(bar->getSize().width * bar->getScaleX(), bar->getSize().height * bar->getScaleY());
        // Point size times scale, truncated: a 200.7 by 20 bar at scale 1 gives a 200 by 20
        // texture, and a side of zero gives no texture at all.
        const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
        engine::CCRenderTexture* target =
            width > 0 && height > 0
                ? engine::CCRenderTexture::create(width, height, engine::kCCTexture2DPixelFormat_RGBA8888, 0x88F0)
                : nullptr;
        if (!target) {
            CCLog("energy bar: the %dx%d loading bar cannot be drawn into a texture; no bar image", width, height);
        } else {
            engine::CCNode* parent = bar->getParent();
            const CCPoint oldPosition = bar->getPosition();
            const int zOrder = bar->getZOrder();
            // Detached, the bar is drawn alone by visit, moved to the texture's middle; the retain
            // keeps it alive while it has no parent, and it then goes back at its old z-order and
            // position.
            bar->retain();
            bar->setPosition(CCPoint(size.width / 2, size.height / 2));
            if (parent) bar->removeFromParentAndCleanup(false);
            target->beginWithClear(0, 0, 0, 0);
            bar->visit();
            target->end();
            if (parent) parent->addChild(bar, zOrder);
            bar->setPosition(oldPosition);
            bar->release();
            // The sprite made from that texture sits at the widget origin, and its full rectangle
            // is the whole texture.
            m_barPosition = CCPoint(0, 0);
            m_fullRect = CCRect(0, 0, static_cast<float>(width), static_cast<float>(height));
            if (CPSprite* sprite = CPSprite::createWithTexture(target->getSprite()->getTexture())) {
                sprite->setTextureRect(m_fullRect);
                // A render texture holds its picture bottom up.
                sprite->setFlipY(true);
                m_flipY = true;
                takeBarSprite(sprite);
            }
        }
    }
    setPosition(bar->getPosition());
    // This is the class's own setRotation, so the angle turns the bar sprite and has no effect
    // when no sprite was made.
    setRotation(bar->getRotation());
    m_direction = bar->getDirection();
    setAnchorPoint(bar->getAnchorPoint());
}

void UIEnergyBar::loadTexture(const char* name, engine::gui::TextureResType resType)
{
    // The sprite is dropped first, so a missing or failing name leaves no image rather than the
    // old one; m_barPosition is kept.
    dropBarSprite();
    if (!name || !*name) return;
    CPSprite* sprite = resType == engine::gui::UI_TEX_TYPE_PLIST ? CPSprite::createWithSpriteFrameName(name)
                                                                 : CPSprite::create(name);
    if (!sprite) {
        CCLog("energy bar: image %s does not load; the bar shows nothing", name);
        return;
    }
    m_fullRect = sprite->getTextureRect();
    takeBarSprite(sprite);
}

void UIEnergyBar::setPercent(unsigned int value, bool animated)
{
    const unsigned int percent = std::min(value, 100u);
    // An equal percent does nothing; without a sprite, only m_percent is stored.
    if (percent == m_percent) return;
    const unsigned int old = m_percent;
    m_percent = percent;
    if (!m_barSprite) return;

    // Example: W 200 at 30 % gives k 60. Left keeps texels 140..200 and moves the sprite 70 right
    // of m_barPosition; the other direction keeps texels 0..60 and moves it 70 left. With a middle
    // anchor, the kept part therefore stays where it sat in the full bar.
    const float W = m_fullRect.size.width;
    const float k = W * static_cast<float>(percent) / 100.0f;
    CCRect kept = m_fullRect;
    kept.size.width = k;
    if (m_direction == LoadingBarTypeLeft) {
        kept.origin.x += W - k;
        m_barSprite->setTextureRect(kept);
        m_barSprite->setPosition(CCPoint(m_barPosition.x + (W - k) / 2, m_barPosition.y));
    } else {
        m_barSprite->setTextureRect(kept);
        m_barSprite->setPosition(CCPoint(m_barPosition.x - (W - k) / 2, m_barPosition.y));
    }
    if (!animated || percent >= old) return;

    // The chunk is the slice between the old end and the new one. Example: W 200 going from 80 %
    // to 30 % gives L 100. Right takes texels 60..160 placed at x 10; Left takes texels 40..140
    // placed at x -10. Each x is the slice's offset from the image centre, in the effects node.
    const float L = W * static_cast<float>(old - percent) / 100.0f;
    CPSprite* chunk = CPSprite::createWithTexture(m_barSprite->getTexture());
    if (!chunk) return;
    CCRect lost = m_fullRect;
    lost.size.width = L;
    float x;
    if (m_direction == LoadingBarTypeRight) {
        lost.origin.x += k;
        x = k - W / 2 + L / 2;
    } else {
        lost.origin.x += W - k - L;
        x = W / 2 - k - L / 2;
    }
    chunk->setTextureRect(lost);
    chunk->setFlipY(m_flipY);
    chunk->setPosition(CCPoint(x, 0));
    chunk->setRotation(m_barSprite->getRotation());
    chunk->setScaleX(m_barSprite->getScaleX());
    chunk->setScaleY(m_barSprite->getScaleY());
    // In order, the chunk tints additively to white in 0.15 s, fades to alpha 127 in 0.05 s,
    // shrinks through CPClipTo over 0.3 s with an exponential ease-out, and then removes itself.
    chunk->setAddColorMode();
    engine::CCFiniteTimeAction* flash = CPTintTo::createForAddColor(0.15f, 255, 255, 255);
    engine::CCFiniteTimeAction* fade = engine::CCFadeTo::create(0.05f, 127);
    CPClipTo* clip = CPClipTo::create(0.3f, 0, 1, m_direction);
    engine::CCFiniteTimeAction* shrink = clip ? engine::CCEaseExponentialOut::create(clip) : nullptr;
    engine::CCFiniteTimeAction* remove = CPRemoveSelf::create(true);
    // A step that could not be made ends the list there.
    engine::CCFiniteTimeAction* steps[] = {flash, fade, shrink, remove};
    engine::CCArray* list = engine::CCArray::create();
    for (engine::CCFiniteTimeAction* step : steps) {
        if (!step) break;
        list->addObject(step);
    }
    if (CPSequence* sequence = CPSequence::create(list)) chunk->runAction(sequence);
    m_effects->addChild(chunk);
}

void UIEnergyBar::setRotation(float angle)
{
    // The widget itself is never turned; only the bar image is.
    if (m_barSprite) m_barSprite->setRotation(angle);
}

void UIEnergyBar::onEnter()
{
    engine::gui::Widget::onEnter();
}

void UIEnergyBar::onExit()
{
    // Cleanup stops the chunks' running actions before the chunks are removed.
    if (m_barSprite) m_effects->removeAllChildrenWithCleanup(true);
    engine::gui::Widget::onExit();
}

void UIEnergyBar::draw()
{
}

engine::gui::Widget* UIEnergyBar::createCloneInstance()
{
    return UIEnergyBar::create();
}

void UIEnergyBar::copySpecialProperties(engine::gui::Widget* model)
{
    auto* source = dynamic_cast<UIEnergyBar*>(model);
    if (!source) return;
    m_percent = source->m_percent;
    m_fullRect = source->m_fullRect;
    m_barPosition = source->m_barPosition;
    if (source->m_barSprite) {
        // The source sprite is restored before its texture is shared with the copy, which starts
        // out showing the full rectangle.
        source->m_barSprite->restore();
        dropBarSprite();
        if (CPSprite* sprite = CPSprite::createWithTexture(source->m_barSprite->getTexture())) {
            sprite->setTextureRect(m_fullRect);
            sprite->setAnchorPoint(source->m_barSprite->getAnchorPoint());
            sprite->setFlipY(source->m_flipY);
            m_flipY = source->m_flipY;
            takeBarSprite(sprite);
        }
    }
    setAnchorPoint(source->getAnchorPoint());
    m_direction = source->m_direction;
}

// --- UILoadingbarTo -----------------------------------------------------------------------

UILoadingbarTo* UILoadingbarTo::create(float duration, float percent)
{
    UILoadingbarTo* action = new UILoadingbarTo();
    if (action->initWithDuration(duration)) action->m_target = percent;
    action->autorelease();
    return action;
}

engine::CCObject* UILoadingbarTo::copyWithZone(engine::CCZone* zone)
{
    UILoadingbarTo* copy = engine::actionCopyTarget<UILoadingbarTo>(zone);
    engine::CCZone inner(copy);
    engine::CCActionInterval::copyWithZone(&inner);
    copy->m_target = m_target;
    return copy;
}

void UILoadingbarTo::startWithTarget(engine::CCNode* target)
{
    engine::CCActionInterval::startWithTarget(target);
    auto* bar = dynamic_cast<LoadingBar*>(target);
    if (!bar) {
        CCLog("UILoadingbarTo runs on loading bars only; the node is left alone");
        return;
    }
    const int percent = bar->getPercent();
    // A full bar counts as empty, so running to 60 on a bar at 100 refills it from 0.
    m_start = percent == 100 ? 0.0f : static_cast<float>(percent);
}

void UILoadingbarTo::update(float t)
{
    // Linear and truncated: going from 20 to 60, t 0.5 gives 40 and t 0.99 gives 59.
    if (auto* bar = dynamic_cast<LoadingBar*>(getTarget()))
        bar->setPercent(static_cast<int>(m_start + t * (m_target - m_start)));
}
