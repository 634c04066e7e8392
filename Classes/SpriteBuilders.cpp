/*
 * Builds sprites and animations from frame patterns, descriptor strings and sprite sheets.
 * CreateAnimationOnly collects the frames, CreateAnimateOnly wraps them in an action, and
 * CreateAnimation runs that action forever on a new sprite. The descriptor form instead asks
 * CPAnimate for a named animation and sizes the sprite with CalcTouchRect. CreateSprite parses a
 * descriptor into a picture or sheet frame with flips and scale, then recursively adds a centred
 * child; a failed step gives null, mostly with a log line.
 */
#include "Classes/SpriteBuilders.h"

#include <algorithm>

#include "Classes/CPActions.h"
#include "Classes/CPAnimate.h"
#include "Classes/CPSprite.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "Classes/utility/TextFormat.h"
#include "Classes/utility/StrReader.h"
#include "engine/actions/CCActionAnimate.h"
#include "engine/base/CCArray.h"
#include "engine/platform/CCCommon.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"

using engine::CCLog;
using engine::CCPoint;
using engine::CCRect;
using engine::CCSize;

// Indexed by race * 2 + sex, the index that MakeHeroHeadIcon and getPlayerData code 6 compute.
const char* const heroHeadImage[6] = {"hero_0.jpg", "hero_3.jpg", "hero_2.jpg",
                                      "hero_1.jpg", "hero_4.jpg", "hero_5.jpg"};

namespace {

// Appends .plist unless the name already contains it anywhere: "units" becomes "units.plist",
// while "units.plist" is kept.
std::string sheetName(const std::string& name)
{
    return name.find(".plist") == std::string::npos ? name + ".plist" : name;
}

} // namespace

engine::CCAnimation* CreateAnimationOnly(const char* format, const char* plist, float delay, int count)
{
    // The pattern may come from a layout or a script: it names frames by
    // one integer, or it is refused.
    std::string why;
    if (format && !formatTakes(format, {FmtArg::kInt}, &why)) {
        CCLog("animation pattern \"%s\" is no frame name with one number (%s); no animation", format, why.c_str());
        return nullptr;
    }
    // A count of zero or less passes this test and gives an animation with no frames.
    if (count > kMaxAnimationFrames) {
        CCLog("an animation of %d frames asked for; at most %d are made; no animation", count, kMaxAnimationFrames);
        return nullptr;
    }
    engine::CCSpriteFrameCache* frames = engine::CCSpriteFrameCache::sharedSpriteFrameCache();
    if (plist) frames->addSpriteFramesWithFile(plist);
    engine::CCAnimation* animation = engine::CCAnimation::create();
    if (!animation) return nullptr;
    // With no pattern, the animation is empty but still carries the delay.
    if (format) {
        for (int i = 1; i <= count; ++i) {
            // Frames are numbered from 1: pattern run_%d.png with count 3 asks for run_1.png to
            // run_3.png. Names the cache lacks are skipped, so the animation may hold fewer
            // frames.
            const std::string name = safeFormat(format, {i});
            if (engine::CCSpriteFrame* frame = frames->spriteFrameByName(name.c_str())) animation->addSpriteFrame(frame);
        }
    }
    animation->setDelayPerUnit(delay);
    return animation;
}

engine::CCAnimate* CreateAnimateOnly(const char* format, const char* plist, float delay, int count)
{
    engine::CCAnimation* animation = CreateAnimationOnly(format, plist, delay, count);
    return animation ? engine::CCAnimate::create(animation) : nullptr;
}

CPSprite* CreateAnimation(const char* format, const char* plist, float delay, int count)
{
    engine::CCAnimate* animate = CreateAnimateOnly(format, plist, delay, count);
    if (!animate) return nullptr;
    CPSprite* sprite = CPSprite::create();
    if (!sprite) return nullptr;
    if (CPRepeatForever* forever = CPRepeatForever::create(animate)) sprite->runAction(forever);
    return sprite;
}

CPSprite* CreateAnimation(std::string descriptor)
{
    CPAnimate* animate = nullptr;
    // The descriptor "units:walk" loads sheet units.plist and animation walk. Without a colon, no
    // sheet is given.
    const std::string::size_type colon = descriptor.find(':');
    if (colon == std::string::npos) {
        animate = CPAnimate::createAnimateByName(descriptor.c_str(), nullptr, nullptr);
    } else {
        const std::string sheet = sheetName(descriptor.substr(0, colon));
        const std::string name = descriptor.substr(colon + 1);
        animate = CPAnimate::createAnimateByName(name.c_str(), sheet.c_str(), nullptr);
    }
    if (!animate) return nullptr; // logged by createAnimateByName
    CPSprite* sprite = CPSprite::create();
    if (!sprite) return nullptr;
    if (CPRepeatForever* forever = CPRepeatForever::create(animate)) sprite->runAction(forever);
    // The content size is the union of the frames' trimmed areas, so touch tests follow the
    // visible pixels.
    sprite->setContentSize(CalcTouchRect(animate).size);
    return sprite;
}

CPSprite* CreateSprite(std::string descriptor)
{
    // The first block holds file, frame, flip bits and scale, read in that order.
    StrReader reader(descriptor);
    StrReader first = reader.ReadBlock(nullptr);
    std::string file, frame;
    unsigned int flips = 0;
    float scale = 1.0f;
    first.Get(file, nullptr).Get(frame, nullptr).Get(flips, nullptr).Get(scale, nullptr);

    CPSprite* sprite = nullptr;
    // A frame name means file names a sheet, with .plist added if missing. Otherwise file is a
    // picture loaded on its own.
    if (!frame.empty()) {
        const std::string sheet = sheetName(file);
        engine::CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(sheet.c_str());
        sprite = CPSprite::createWithSpriteFrameName(frame.c_str());
    } else {
        sprite = CPSprite::create(file.c_str());
    }
    if (!sprite) {
        CCLog("sprite \"%s\" cannot be made: its picture or frame does not load", descriptor.c_str());
        return nullptr;
    }
    // Bit 1 flips horizontally and bit 2 vertically, so 3 flips both.
    if (flips & 1) sprite->setFlipX(true);
    if (flips & 2) sprite->setFlipY(true);
    sprite->setScale(scale);
    sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));

    // A second block is another descriptor, built recursively and centred on this sprite. A child
    // that fails is skipped and the parent is kept.
    std::string second;
    reader.ReadBlock(second, nullptr);
    if (!second.empty()) {
        if (CPSprite* child = CreateSprite(second)) {
            const CCSize& size = sprite->getContentSize();
            child->setPosition(CCPoint(size.width / 2, size.height / 2));
            sprite->addChild(child);
        }
    }
    return sprite;
}

// Places each frame's trimmed rect in its original canvas by its offset, unites the boxes, and
// makes the result relative to the canvas centre. For one frame with original size 100x80, rect
// 60x40 and offset (5, 0): low is (25, 20), high is (85, 60), and the result is (-25, -20, 60,
// 40).
CCRect CalcTouchRect(engine::CCAnimate* animate)
{
    engine::CCAnimation* animation = animate ? animate->getAnimation() : nullptr;
    engine::CCArray* frames = animation ? animation->getFrames() : nullptr;
    if (!frames) return CCRect();
    bool any = false;
    CCSize size;
    CCPoint lower, upper;
    for (unsigned int i = 0; i < frames->count(); ++i) {
        auto* entry = dynamic_cast<engine::CCAnimationFrame*>(frames->objectAtIndex(i));
        engine::CCSpriteFrame* frame = entry ? entry->getSpriteFrame() : nullptr;
        if (!frame) continue;
        const CCSize& original = frame->getOriginalSizeInPixels();
        const CCPoint& offset = frame->getOffsetInPixels();
        const CCRect& rect = frame->getRectInPixels();
        // The canvas grows to the largest original size seen so far.
        size = any ? CCSize(std::max(size.width, original.width), std::max(size.height, original.height)) : original;
        const CCPoint low(size.width / 2 + offset.x - rect.size.width / 2,
                          size.height / 2 + offset.y - rect.size.height / 2);
        const CCPoint high(low.x + rect.size.width, low.y + rect.size.height);
        if (!any) {
            lower = low;
            upper = high;
            any = true;
        } else {
            lower = CCPoint(std::min(lower.x, low.x), std::min(lower.y, low.y));
            upper = CCPoint(std::max(upper.x, high.x), std::max(upper.y, high.y));
        }
    }
    // When no frame is usable, the result is an empty rect.
    if (!any) return CCRect();
    return CCRect(lower.x - size.width / 2, lower.y - size.height / 2, upper.x - lower.x, upper.y - lower.y);
}

CPSprite* MakeHeroHeadIcon(int index)
{
    // The unsigned cast sends negative indexes to the fallback as well: -1 becomes a huge value,
    // so index 0 is used.
    if (static_cast<unsigned int>(index) >= 6) index = 0;
    CPSprite* sprite = CPSprite::createWithSpriteFrameName(heroHeadImage[index]);
    if (!sprite) {
        CCLog("hero head frame %s is not loaded; no icon", heroHeadImage[index]);
        return nullptr;
    }
    sprite->setScale(1.35f);
    return sprite;
}

CPSprite* MakeHeroHeadIcon(int race, int sex)
{
    // Race 1 and sex 1 give index 3. An out-of-range result falls back to index 0.
    return MakeHeroHeadIcon(race * 2 + sex);
}
