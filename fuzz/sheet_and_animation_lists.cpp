// Sprite-sheet and animation-list readers: any property list must either
// be taken whole (every frame inside its 64 x 64 texture, sizes and offsets
// finite and not negative where they must not be) or refused with exactly
// one log line and nothing added.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/linux/CCPropertyList.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCAnimationCache.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "engine/textures/CCTexture2D.h"

using namespace engine;

namespace {

// Parses the input as a property list and, when its root is a dictionary, offers it first to the
// sprite-frame cache with a 64 x 64 texture and then to the animation cache. A counting log hook
// records how many lines each reader logs. A refusal must log exactly one line and leave its cache
// empty, and an accepted sheet must log none. Accepted lists are then checked entry by entry:
// frames must lie inside the texture with finite sizes that are not negative, and animations must
// have finite durations that are not negative. Both shared caches are purged at the end, so every
// input starts with empty caches.
int g_logs = 0;
void countLog(const char*)
{
    ++g_logs;
}

// A texture of 64 x 64 pixels that never touches GL.
class SizedTexture : public CCTexture2D {
public:
    // Fixed sizes let the frame reader and the bounds check in checkFrames agree on 64 pixels
    // without any GL texture behind them.
    unsigned int getPixelsWide() override { return 64; }
    unsigned int getPixelsHigh() override { return 64; }
};

// A NaN or infinity in any of the four components fails.
bool finiteRect(const CCRect& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

void checkFrames(CCSpriteFrameCache* cache, CCDictionary* root)
{
    CCDictionary* frames = dynamic_cast<CCDictionary*>(root->objectForKey("frames"));
    if (frames == nullptr) {
        __builtin_trap();  // taken without frames
    }
    for (CCDictElement* e = frames->firstElement(); e; e = e->nextElement()) {
        CCSpriteFrame* frame = cache->spriteFrameByName(e->getStrKey());
        if (frame == nullptr) {
            __builtin_trap();
        }
        const CCRect& r = frame->getRectInPixels();
        // A rotated frame is stored turned a quarter, so its extent along x is the rect's height.
        // For example, a 10 wide, 20 high rotated rect at x 50 reaches 70 and traps.
        const float w = frame->isRotated() ? r.size.height : r.size.width;
        const float h = frame->isRotated() ? r.size.width : r.size.height;
        // Besides the exact edge at 64, 0.01 of slack is allowed.
        if (!finiteRect(r) || r.origin.x < 0 || r.origin.y < 0 || r.size.width < 0 || r.size.height < 0 ||
            r.origin.x + w > 64.01f || r.origin.y + h > 64.01f) {
            __builtin_trap();
        }
        const CCSize& o = frame->getOriginalSizeInPixels();
        if (!std::isfinite(o.width) || !std::isfinite(o.height) || o.width < 0 || o.height < 0 ||
            !std::isfinite(frame->getOffsetInPixels().x) || !std::isfinite(frame->getOffsetInPixels().y)) {
            __builtin_trap();
        }
    }
}

void checkAnimations(CCAnimationCache* cache, CCDictionary* root)
{
    CCDictionary* list = dynamic_cast<CCDictionary*>(root->objectForKey("animations"));
    if (list == nullptr) {
        __builtin_trap();  // taken without animations
    }
    for (CCDictElement* e = list->firstElement(); e; e = e->nextElement()) {
        CCAnimation* animation = cache->animationByName(e->getStrKey());
        if (animation == nullptr) {
            continue;  // format 1 without frames found
        }
        const float duration = animation->getDuration();
        if (!std::isfinite(duration) || duration < 0 || animation->getDelayPerUnit() < 0) {
            __builtin_trap();
        }
    }
}

// Sheets an animation list names are never read from disk here.
void neutraliseSheetNames(CCDictionary* root)
{
    CCDictionary* properties = dynamic_cast<CCDictionary*>(root->objectForKey("properties"));
    CCArray* sheets = properties ? dynamic_cast<CCArray*>(properties->objectForKey("spritesheets")) : nullptr;
    if (sheets == nullptr) {
        return;
    }
    // Only string entries are replaced, and other kinds are left for the reader to handle.
    for (unsigned int i = 0; i < sheets->count(); ++i) {
        if (dynamic_cast<CCString*>(sheets->objectAtIndex(i))) {
            sheets->replaceObjectAtIndex(i, CCString::create("/nonexistent/fuzz-sheet.plist"));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    int skipped = 0;
    CCObject* parsed =
        plist::parse(reinterpret_cast<const char*>(data), size, plist::NumberMode::AsText, &error, &skipped);
    CCDictionary* root = dynamic_cast<CCDictionary*>(parsed);
    // A root that is not a dictionary is released without either reader being called.
    if (root == nullptr) {
        CC_SAFE_RELEASE(parsed);
        return 0;
    }
    // The previous hook is restored before returning, so counting is confined to this input.
    CCLogHook previous = CCLogSetHook(countLog);

    CCSpriteFrameCache* frames = CCSpriteFrameCache::sharedSpriteFrameCache();
    SizedTexture* texture = new SizedTexture();
    // The count is reset just before each reader, so it reflects only that call.
    g_logs = 0;
    const bool taken = frames->addSpriteFramesWithDictionary(root, texture, "fuzz.plist");
    // An accepted sheet must have logged nothing, while a refused one must have logged exactly
    // once and added no frame.
    if (taken ? g_logs != 0 : (g_logs != 1 || frames->frameCount() != 0)) {
        __builtin_trap();
    }
    if (taken) {
        checkFrames(frames, root);
    }

    // Done before the animation reader so that no sheet it names is read from disk.
    neutraliseSheetNames(root);
    CCAnimationCache* animations = CCAnimationCache::sharedAnimationCache();
    g_logs = 0;
    const bool listTaken = animations->addAnimationsWithDictionary(root, nullptr);
    if (!listTaken && (g_logs != 1 || animations->animationCount() != 0)) {
        __builtin_trap();
    }
    if (listTaken) {
        checkAnimations(animations, root);
    }

    // Purging both shared caches keeps frameCount and animationCount at zero for the refusal
    // checks of the next input.
    CCAnimationCache::purgeSharedAnimationCache();
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    // Released only after the sprite-frame cache it was handed has been purged.
    texture->release();
    root->release();
    CCLogSetHook(previous);
    return 0;
}
