// Sprite and animation descriptors come from data tables and markup: any
// text must give a sprite (with at most one child, centred on it) or
// nothing, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Classes/CPSprite.h"
#include "Classes/SpriteBuilders.h"
#include "engine/base/CCArray.h"
#include "fuzz/UIFuzzSupport.h"

using uifuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 300) return 0;
    uifuzz::setUpOnce();
    const std::string descriptor(reinterpret_cast<const char*>(data), size);
    uifuzz::runInput([&] {
        if (CPSprite* sprite = CreateSprite(descriptor)) {
            check(sprite->getChildrenCount() <= 1);
            if (sprite->getChildrenCount() == 1) {
                engine::CCNode* child = static_cast<engine::CCNode*>(sprite->getChildren()->objectAtIndex(0));
                check(child->getChildrenCount() == 0);
            }
        }
        CreateAnimation(descriptor);
    });
    return 0;
}
