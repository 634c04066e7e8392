#pragma once

// What the recharge screen and the VIP details share: the top VIP level, the
// animated badge on a claimable VIP gift, and a typed widget look-up.
//
// Main thread only.
#include "Classes/CPSprite.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

namespace vipui {

// The highest VIP level; the VIP details have one page per level.
constexpr unsigned int kTopVipLevel = 15;
// The tag of the looping "new" animation under a gift badge.
constexpr int kGiftBadgeTag = -9528;

// The widget at the path in the popup as a T; null when absent or of
// another type.
template <class T>
T* find(UILayerEx::UIPopupLayer* dialog, const char* path)
{
    return dynamic_cast<T*>(dialog->seekWidgetByName(path).get());
}

// The looping "new" animation under the badge image, replacing an earlier
// one.
inline void animateGiftBadge(engine::gui::Widget* badge)
{
    tagged::remove(badge, kGiftBadgeTag);
    if (CPSprite* anim = CreateAnimation("new_%02u.png", "new.plist", 0.1f, 10)) {
        anim->setPosition(engine::CCPoint(0, 0));
        tagged::add(badge, anim, 999, kGiftBadgeTag);
    }
}

} // namespace vipui
