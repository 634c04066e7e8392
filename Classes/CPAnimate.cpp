/*
 * Builds pooled CPAnimate objects from the animation cache and plays their side effects when they
 * start. createAnimateByName applies the live-effect cap and, on a cache miss, loads the given
 * list file and retries. CPAnimate::create loads the scale map on first use. On start,
 * OnPlayAnimate plays the sound for on-screen targets and applies the mapped base scale to
 * sprites. The scale map, its loaded flag and the live-effect count all live in cpPoolSet; Reset
 * gives back an effect's slot in that count.
 */
#include "Classes/CPAnimate.h"

#include <cstdlib>

#include "Classes/CCAutoSearchPath.h"
#include "Classes/CPSprite.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "Classes/utility/AudioPlayer.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/sprite_nodes/CCAnimation.h"
#include "engine/sprite_nodes/CCAnimationCache.h"

namespace {

bool isEffectName(const char* name)
{
    // Any name starting with 'e' counts toward the live-effect cap.
    return name && name[0] == 'e';
}

std::string withoutExtension(const char* file)
{
    if (!file) return std::string();
    const std::string name(file);
    // The last dot decides, e.g. "monster/m01.plist" gives "monster/m01", which is the key used
    // for the scale-map lookup.
    const std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

} // namespace

void LoadScaleMap()
{
    CPPoolSet& set = cpPoolSet();
    // The flag is set before the read, so a missing file is not retried on every create.
    set.scaleMapLoaded = true;
    CCAutoSearchPath config("config");
    engine::CCFileUtils* files = engine::CCFileUtils::sharedFileUtils();
    unsigned long size = 0;
    unsigned char* data = files->getFileData("scalemap.txt", "rt", &size);
    if (!data) return;
    const std::string text(reinterpret_cast<const char*>(data), size);
    delete[] data;

    std::string::size_type start = 0;
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Handles CRLF files. Each line is name, tab, scale, e.g. "m01\t1.5" maps "m01" to 1.5.
        // Lines without a tab are skipped, a repeated name keeps its last value, and a non-number
        // reads as 0.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        const std::string::size_type tab = line.find('\t');
        if (tab == std::string::npos) continue;
        set.scaleMap[line.substr(0, tab)] = static_cast<float>(atof(line.c_str() + tab + 1));
    }
}

CPAnimate* CPAnimate::create(engine::CCAnimation* animation, const std::string& name, const char* sound)
{
    if (!cpPoolSet().scaleMapLoaded) LoadScaleMap();
    CPAnimate* animate = take();
    if (!animate) return nullptr;
    // The taken object is not handed out when the animation is null or its initialiser fails.
    if (!animation || !animate->initWithAnimation(animation)) return nullptr;
    animate->m_name = name;
    // A null sound leaves m_sound as Reset left it, which is empty.
    if (sound) animate->m_sound = sound;
    return animate;
}

CPAnimate* CreateAnimateByName(const char* animationName, const char* file, const char* sound)
{
    engine::CCAnimation* animation = engine::CCAnimationCache::sharedAnimationCache()->animationByName(animationName);
    if (!animation) return nullptr;
    return CPAnimate::create(animation, withoutExtension(file), sound);
}

CPAnimate* CPAnimate::createAnimateByName(const char* animationName, const char* file, const char* sound)
{
    if (!animationName) return nullptr;
    CPPoolSet& set = cpPoolSet();
    const bool effect = isEffectName(animationName);
    if (effect && set.liveEffectCount >= kEffectCap) {
        // Over the cap: an animate that plays nothing and ends at once.
        CPAnimate* idle = take();
        if (!idle) return nullptr;
        // No animation is set, so update and stop take their no-animation paths. Neither m_effect
        // nor the live count is touched, so its Reset has nothing to give back.
        idle->initWithDuration(0);
        return idle;
    }
    CPAnimate* animate = CreateAnimateByName(animationName, file, sound);
    // On a miss, the list file is loaded into the cache only if it exists, and the lookup is
    // retried once.
    if (!animate && file) {
        engine::CCFileUtils* files = engine::CCFileUtils::sharedFileUtils();
        const std::string path = files->fullPathForFilename(file);
        if (files->isFileExist(path)) {
            engine::CCAnimationCache::sharedAnimationCache()->addAnimationsWithFile(file);
            animate = CreateAnimateByName(animationName, file, sound);
        }
    }
    if (!animate)
        engine::CCLog("animation %s is neither loaded nor in %s; nothing plays", animationName, file ? file : "(no list)");
    // The count goes up only for real effect animates, and each one is matched by one decrement in
    // Reset.
    if (animate && effect) {
        animate->m_effect = true;
        ++set.liveEffectCount;
    }
    return animate;
}

void OnPlayAnimate(CPAnimate* animate, engine::CCNode* target)
{
    if (!animate || !target) return;
    // The sound plays only for targets in the viewport; the scale below is applied either way.
    if (NodeInViewPort(target))
        g_PlayEffect(animate->getName(), animate->getSound().empty() ? nullptr : animate->getSound().c_str(), nullptr);
    const std::map<std::string, float>& map = cpPoolSet().scaleMap;
    auto found = map.find(animate->getName());
    if (found == map.end()) return;
    if (CPSprite* sprite = dynamic_cast<CPSprite*>(target)) {
        // setBaseScale is called only when the scale actually changes.
        if (sprite->getBaseScale() != found->second) sprite->setBaseScale(found->second);
    }
}

void CPAnimate::startWithTarget(engine::CCNode* target)
{
    OnPlayAnimate(this, target);
    engine::CCAnimate::startWithTarget(target);
}

void CPAnimate::update(float t)
{
    // Guards the idle animate, which has no animation to advance.
    if (!getAnimation()) return;
    engine::CCAnimate::update(t);
}

void CPAnimate::stop()
{
    if (!getAnimation()) {
        engine::CCAction::stop();
        return;
    }
    engine::CCAnimate::stop();
}

void CPAnimate::Reset()
{
    clearTarget();
    setAnimation(nullptr);
    m_pSprite = nullptr;
    m_nNextFrame = 0;
    m_uExecutedLoops = 0;
    m_splitTimes.clear();
    m_name.clear();
    m_sound.clear();
    if (m_effect) {
        m_effect = false;
        CPPoolSet& set = cpPoolSet();
        // The guard keeps the shared count from going below zero.
        if (set.liveEffectCount > 0) --set.liveEffectCount;
    }
}
