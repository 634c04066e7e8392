#pragma once

// The pooled frame animation that the game and scripts ask for by name. It
// loads the animation file into the engine's animation cache on demand,
// remembers the file's base name and a sound, plays that sound when it
// starts on a node that is on screen, gives a pooled sprite the base scale
// listed for the animation in "scalemap.txt", and keeps the live effect
// animations (names beginning with "e") at 100 at most: beyond that an
// effect request gets an animate that plays nothing and ends at once.
//
// Main thread only.
#include <string>

#include "Classes/CPActions.h"
#include "engine/actions/CCActionAnimate.h"

namespace engine {
class CCAnimation;
class CCNode;
}

class CPAnimate : public CPPooledAction<CPAnimate, engine::CCAnimate, kCPPoolAnimate> {
public:
    // At most this many effect animations live at once.
    static constexpr unsigned int kEffectCap = 100;

    // Loads the scale map on the first call of the process; a pooled animate
    // of the animation (null when it does not initialise) with the name and,
    // when not null, the sound.
    static CPAnimate* create(engine::CCAnimation* animation, const std::string& name, const char* sound);
    // The entry of the game and scripts: the animation of that name from the
    // animation cache, loading file (an animation list) when it is not there
    // yet. Null for a null name or an animation that cannot be found.
    static CPAnimate* createAnimateByName(const char* animationName, const char* file, const char* sound);

    void startWithTarget(engine::CCNode* target) override;
    void update(float t) override;
    void stop() override;

    // Back to the state of a new one (the pool's recycling step).
    void Reset();

    const std::string& getName() const { return m_name; }
    const std::string& getSound() const { return m_sound; }
    bool isEffect() const { return m_effect; }

private:
    friend CPAnimate* CreateAnimateByName(const char*, const char*, const char*);
    std::string m_name;
    std::string m_sound;
    bool m_effect = false;
};

// The animation from the cache, named after file without its extension;
// null when the cache does not have it.
CPAnimate* CreateAnimateByName(const char* animationName, const char* file, const char* sound);
// Reads "scalemap.txt" (in the "config" search path) into the scale map.
void LoadScaleMap();
// Plays the animate's sound when the target is on screen, then gives a
// pooled-sprite target the animation's base scale from the scale map.
void OnPlayAnimate(CPAnimate* animate, engine::CCNode* target);
