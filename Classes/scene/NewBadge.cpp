/*
 * Builds the animated new badge and swaps it on or off a widget under a fixed tag, through the
 * tagged helpers, which store it as a node or as a child depending on the parent's kind.
 */
#include "Classes/scene/NewBadge.h"

#include "Classes/CPSprite.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/scene/TaggedNodes.h"

using namespace engine;

CCNode* makeNewBadge()
{
    CPSprite* badge = CPSprite::createWithSpriteFrameName("icon_img_N.png");
    if (!badge) return nullptr;
    if (CPSprite* anim = CreateAnimation("new_%02u.png", "new.plist", 0.1f, 10)) {
        const CCSize s = badge->getContentSize();
        anim->setPosition(CCPoint(s.width / 2, s.height / 2));
        tagged::add(badge, anim, 10, -100);
    }
    return badge;
}

void replaceNewBadge(gui::Widget* parent, int tag, int z, const CCPoint& position, bool show)
{
    if (!parent) return;
    // Removing first keeps repeated calls from stacking badges; show false only removes.
    tagged::remove(parent, tag);
    if (!show) return;
    CCNode* badge = makeNewBadge();
    if (!badge) return;
    badge->setPosition(position);
    tagged::add(parent, badge, z, tag);
}

void replaceNewBadgeAtCentre(gui::Widget* widget, int tag, int z, bool show)
{
    if (!widget) return;
    const CCSize size = widget->getSize();
    replaceNewBadge(widget, tag, z, CCPoint(size.width / 2, size.height / 2), show);
}
