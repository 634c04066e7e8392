#pragma once

// The shared store of frame animations by name. It reads animation property
// lists: "animations" (name -> animation) and optional "properties" with
// the list format (1 or 2) and the sprite sheets whose frames the
// animations show, which are loaded into the sprite-frame cache first.
//
// A list is read and checked whole before anything is loaded or added: a
// value of the wrong kind, a negative or non-finite delay, or a loop count
// that is not a whole number from 0 up adds nothing and logs one line.
//
// animationByName restores what it returns; disposeUnusedAnimations drops
// the textures of animations that only the cache holds. Main (GL) thread
// only.

#include "engine/base/CCObject.h"

namespace engine {

class CCAnimation;
class CCDictionary;

class CCAnimationCache : public CCObject {
public:
    CCAnimationCache();
    ~CCAnimationCache() override;

    static CCAnimationCache* sharedAnimationCache(void);
    static void purgeSharedAnimationCache(void);

    // Stores (retains) the animation under the name, replacing another.
    void addAnimation(CCAnimation* animation, const char* name);
    void removeAnimationByName(const char* name);
    // The animation under the name, restored; null when there is none.
    CCAnimation* animationByName(const char* name);

    // Reads an animation list found through the search paths.
    void addAnimationsWithFile(const char* plist);
    // Adds the animations of a list already read; sheets it names are made
    // relative to plist when plist is given. False (logged, nothing added)
    // for a malformed list.
    bool addAnimationsWithDictionary(CCDictionary* dictionary, const char* plist = nullptr);

    // Disposes every animation that only the cache holds and that is not
    // disposed yet.
    void disposeUnusedAnimations();

    unsigned int animationCount() const;

private:
    CCAnimationCache(const CCAnimationCache&) = delete;
    CCAnimationCache& operator=(const CCAnimationCache&) = delete;

    CCDictionary* m_pAnimations;
};

} // namespace engine
