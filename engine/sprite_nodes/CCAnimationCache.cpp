/*
 * Keeps named animations in one shared dictionary and builds them from property lists. Loading has
 * two phases. First, readList walks the whole list through a CCPlistValueReader into plain structs
 * and stops at the first malformed value. Only when that succeeds are the named sprite sheets
 * loaded into the sprite-frame cache and the animations built from frames looked up there. Format
 * 1 lists name frames as text and give one delay per animation; format 2 lists add per-frame units
 * and user info, loop counts and a restore flag.
 */
#include "engine/sprite_nodes/CCAnimationCache.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCPlatformMacros.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCPlistValueReader.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"

namespace engine {

namespace {

// Created on the first sharedAnimationCache call and released by purgeSharedAnimationCache.
CCAnimationCache* s_pSharedAnimationCache = nullptr;

// One frame of an animation as read: the sprite-frame name, its units and
// its notification (format 2).
struct ListFrame {
    std::string spriteFrame;
    // Format 1 frames keep this one unit; format 2 frames overwrite it, with 0 when delayUnits is
    // absent.
    float delayUnits = 1.0f;
    // Borrowed from the list dictionary without a retain; CCAnimationFrame retains it when the
    // animation is built later in the same call.
    CCDictionary* userInfo = nullptr;
};

// An animation as read; format 1 sets only name, delay and frames, so loops stays 1 and
// restoreOriginalFrame stays false.
struct ListAnimation {
    std::string name;
    float delay = 0;
    unsigned int loops = 1;
    bool restoreOriginalFrame = false;
    std::vector<ListFrame> frames;
};

// format stays 1 only when the list has no properties dictionary.
struct AnimationList {
    int format = 1;
    std::vector<std::string> sheets;
    std::vector<ListAnimation> animations;
};

// A delay or unit count: finite, not negative.
float readDelay(CCPlistValueReader& in, CCDictionary* from, const char* key, const std::string& where,
                float fallback)
{
    // number already rejects text that is not a finite number. A negative value is recorded as a
    // failure but still returned; callers check ok() before using it.
    const float value = in.number(from, key, where, fallback);
    if (in.ok() && value < 0) {
        in.fail(where + " \"" + key + "\" is negative");
    }
    return value;
}

void readFrames(CCPlistValueReader& in, CCArray* frames, int format, ListAnimation* out, const std::string& where)
{
    CCObject* object = nullptr;
    CCARRAY_FOREACH(frames, object)
    {
        ListFrame frame;
        // Format 1: each element is a sprite-frame name and keeps the default one unit.
        if (format == 1) {
            CCString* name = dynamic_cast<CCString*>(object);
            if (name == nullptr) {
                in.fail(where + " has a frame name that is not text");
                // Stops at the first bad element; the recorded failure makes readList return
                // false.
                return;
            }
            frame.spriteFrame = name->getCString();
        } else {
            CCDictionary* fd = dynamic_cast<CCDictionary*>(object);
            if (fd == nullptr) {
                in.fail(where + " has a frame that is not a dictionary");
                return;
            }
            frame.spriteFrame = in.text(fd, "spriteframe", where);
            // A missing delayUnits gives 0 units for this frame.
            frame.delayUnits = readDelay(in, fd, "delayUnits", where, 0);
            frame.userInfo = in.dictionary(fd, "notification", where);
        }
        // Catches a failure from text, readDelay or dictionary before the frame is kept.
        if (!in.ok()) {
            return;
        }
        out->frames.push_back(frame);
    }
}

// Reads and checks the whole list; false with in's message when any of it
// is malformed.
bool readList(CCDictionary* dictionary, AnimationList* list, CCPlistValueReader& in)
{
    // Both keys are optional here; a present key of the wrong kind records a failure.
    CCDictionary* animations = in.dictionary(dictionary, "animations", "the list's");
    CCDictionary* properties = in.dictionary(dictionary, "properties", "the list's");
    if (!in.ok()) {
        return false;
    }
    if (animations == nullptr) {
        in.fail("the list has no \"animations\" dictionary");
        return false;
    }
    if (properties) {
        const float format = in.number(properties, "format", "the list's", 0);
        // format is read as a float, so "1.0" passes and "1.5" fails. A properties dictionary
        // without a format key gives 0, which fails like any other value except 1 and 2.
        if (in.ok() && format != 1 && format != 2) {
            in.fail("the list's format " + std::to_string(format) + " is neither 1 nor 2");
        }
        // On failure the value is stored but never used, because the ok() test below returns
        // first.
        list->format = static_cast<int>(format);
        CCObject* object = nullptr;
        CCArray* sheets = in.array(properties, "spritesheets", "the list's");
        CCARRAY_FOREACH(sheets, object)
        {
            CCString* sheet = dynamic_cast<CCString*>(object);
            if (sheet == nullptr) {
                in.fail("the list names a sprite sheet that is not text");
                break;
            }
            list->sheets.push_back(sheet->getCString());
        }
        if (!in.ok()) {
            return false;
        }
    }
    // Animations are read in the dictionary's iteration order. The first bad one aborts the whole
    // list, so nothing from a partly bad list is added.
    for (CCDictElement* e = animations->firstElement(); e; e = e->nextElement()) {
        ListAnimation animation;
        animation.name = e->getStrKey();
        const std::string where = "animation \"" + animation.name + "\"";
        CCDictionary* ad = dynamic_cast<CCDictionary*>(e->getObject());
        if (ad == nullptr) {
            in.fail(where + " is not a dictionary");
            return false;
        }
        CCArray* frames = in.array(ad, "frames", where);
        if (list->format == 1) {
            animation.delay = readDelay(in, ad, "delay", where, 0);
        } else {
            const float loops = in.number(ad, "loops", where, 1);
            // loops must be a whole number that fits in unsigned int: "3" passes, while "2.5" and
            // "-1" fail.
            if (in.ok() && (loops < 0 || loops > 4294967295.0f || loops != std::floor(loops))) {
                in.fail(where + " \"loops\" is not a whole number from 0 up");
            }
            // On failure 1 is stored instead, so the cast never converts an out-of-range float.
            animation.loops = in.ok() ? static_cast<unsigned int>(loops) : 1;
            animation.restoreOriginalFrame = in.boolean(ad, "restoreOriginalFrame", where);
            animation.delay = readDelay(in, ad, "delayPerUnit", where, 0);
        }
        // With no frames array, the animation is still read, but it is dropped below.
        if (in.ok() && frames) {
            readFrames(in, frames, list->format, &animation, where);
        }
        if (!in.ok()) {
            return false;
        }
        // Animations without a frames array are skipped rather than failing the list.
        if (frames) {
            list->animations.push_back(std::move(animation));
        }
    }
    return true;
}

} // namespace

// The cache owns this dictionary from construction; the dictionary retains each stored animation.
CCAnimationCache::CCAnimationCache()
    : m_pAnimations(new CCDictionary())
{
}

CCAnimationCache::~CCAnimationCache()
{
    CC_SAFE_RELEASE(m_pAnimations);
}

CCAnimationCache* CCAnimationCache::sharedAnimationCache(void)
{
    if (s_pSharedAnimationCache == nullptr) {
        s_pSharedAnimationCache = new CCAnimationCache();
    }
    return s_pSharedAnimationCache;
}

void CCAnimationCache::purgeSharedAnimationCache(void)
{
    // Releases the shared cache and sets the pointer to null, so the next sharedAnimationCache
    // call builds an empty cache.
    CC_SAFE_RELEASE_NULL(s_pSharedAnimationCache);
}

unsigned int CCAnimationCache::animationCount() const
{
    return m_pAnimations->count();
}

void CCAnimationCache::addAnimation(CCAnimation* animation, const char* name)
{
    // A null animation or name is ignored; setObject under an existing name replaces the old
    // entry.
    if (animation && name) {
        m_pAnimations->setObject(animation, name);
    }
}

void CCAnimationCache::removeAnimationByName(const char* name)
{
    if (name) {
        m_pAnimations->removeObjectForKey(name);
    }
}

CCAnimation* CCAnimationCache::animationByName(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    CCAnimation* animation = static_cast<CCAnimation*>(m_pAnimations->objectForKey(name));
    if (animation) {
        // Restored before it is returned, so an animation that disposeUnusedAnimations disposed
        // gets its sprite frames back on lookup.
        animation->restore();
    }
    return animation;
}

void CCAnimationCache::addAnimationsWithFile(const char* plist)
{
    if (plist == nullptr) {
        return;
    }
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(plist);
    // A file that is not found is logged, and nothing is added.
    if (!files->isFileExist(path)) {
        CCLog("CCAnimationCache: animation list \"%s\" not found", plist);
        return;
    }
    // Released after use, balancing the reference this function holds on the dictionary it read.
    CCDictionary* dictionary = CCDictionary::createWithContentsOfFileThreadSafe(path.c_str());
    if (dictionary) {
        addAnimationsWithDictionary(dictionary, plist);
        dictionary->release();
    }
}

bool CCAnimationCache::addAnimationsWithDictionary(CCDictionary* dictionary, const char* plist)
{
    AnimationList list;
    CCPlistValueReader in;
    // A null dictionary is logged as such; otherwise the reader's first error is logged, and
    // nothing is loaded or added.
    if (dictionary == nullptr || !readList(dictionary, &list, in)) {
        CCLog("CCAnimationCache: animation list \"%s\" is malformed and was not loaded: %s", plist ? plist : "",
              dictionary ? in.error().c_str() : "no dictionary");
        return false;
    }

    CCSpriteFrameCache* frameCache = CCSpriteFrameCache::sharedSpriteFrameCache();
    // Sheets load before any animation is built, because frames are looked up by name in the
    // sprite-frame cache. With plist "anim/list.plist", a sheet "sheet.plist" is resolved beside
    // the list file.
    for (const std::string& sheet : list.sheets) {
        if (plist) {
            frameCache->addSpriteFramesWithFile(
                CCFileUtils::sharedFileUtils()->fullPathFromRelativeFile(sheet.c_str(), plist));
        } else {
            frameCache->addSpriteFramesWithFile(sheet.c_str());
        }
    }

    for (const ListAnimation& a : list.animations) {
        CCArray* frames = CCArray::createWithCapacity(static_cast<unsigned int>(a.frames.size()));
        for (const ListFrame& f : a.frames) {
            // Names not found in the sprite-frame cache are skipped without a log, so an animation
            // can end up with fewer frames than its list names.
            CCSpriteFrame* spriteFrame = frameCache->spriteFrameByName(f.spriteFrame.c_str());
            if (spriteFrame == nullptr) {
                continue;
            }
            CCAnimationFrame* frame = new CCAnimationFrame();
            frame->initWithSpriteFrame(spriteFrame, f.delayUnits, f.userInfo);
            frames->addObject(frame);
            // The array now holds the frame's only reference.
            frame->release();
        }
        // Format 1 animations always play once; format 2 animations are kept even when no frame
        // was found.
        if (list.format == 1) {
            // An animation that shows nothing is not kept.
            if (frames->count() == 0) {
                continue;
            }
            addAnimation(CCAnimation::create(frames, a.delay, 1), a.name.c_str());
        } else {
            CCAnimation* animation = CCAnimation::create(frames, a.delay, a.loops);
            animation->setRestoreOriginalFrame(a.restoreOriginalFrame);
            addAnimation(animation, a.name.c_str());
        }
    }
    return true;
}

void CCAnimationCache::disposeUnusedAnimations()
{
    // A retain count of 1 means only the cache's dictionary holds the animation.
    for (CCDictElement* e = m_pAnimations->firstElement(); e; e = e->nextElement()) {
        CCAnimation* animation = static_cast<CCAnimation*>(e->getObject());
        // Animations that are already disposed are skipped; animationByName restores them on their
        // next lookup.
        if (animation->retainCount() == 1 && !animation->isDisposed()) {
            animation->dispose();
        }
    }
}

} // namespace engine
