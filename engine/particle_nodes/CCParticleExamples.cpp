/*
 * Builds the ready-made effects. Each class's init first runs the quad system's own init for the
 * particle count, then copies one Preset row into the system through applyPreset and sets its
 * blending. applyPreset derives the position and the emission rate from the window size at that
 * moment and from the particle count, keeps each particle's size fixed, and attaches the shared
 * dot texture from getDefaultTexture. That texture is drawn with dotPixels only when the texture
 * cache does not hold it yet. createPreset wraps construction, init and autorelease for every
 * create function.
 */
#include "engine/particle_nodes/CCParticleExamples.h"

#include <cmath>
#include <vector>

#include "engine/CCDirector.h"
#include "engine/platform/CCImage.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"

namespace engine {

namespace {

// The one cache key that all presets look up. Any texture another caller stores under this key is
// the one the presets get.
const char* const kDefaultTextureKey = "__firePngData";
// Side of the square dot in pixels. The radius of 15 in dotPixels does not follow it, so changing
// this alone changes only the centre and the margin.
const int kDotSize = 32;

// White pixels; alpha 239 at the centre falling smoothly to 0 at a radius of
// 15 pixels.
std::vector<unsigned char> dotPixels()
{
    // Four bytes per pixel, RGBA, row after row, so pixel (x, y) starts at byte (y * 32 + x) * 4.
    std::vector<unsigned char> pixels(kDotSize * kDotSize * 4);
    // The centre lies between pixels, at 15.5. Pixel (15, 15) is about 0.71 away, so d is about
    // 0.047 and its alpha rounds to 238; no pixel reaches 239. Corner (0, 0) is about 21.9 away,
    // past the radius, so its alpha is 0.
    const float centre = (kDotSize - 1) / 2.0f;
    for (int y = 0; y < kDotSize; ++y) {
        for (int x = 0; x < kDotSize; ++x) {
            const float d = std::sqrt((x - centre) * (x - centre) + (y - centre) * (y - centre)) / 15.0f;
            // (1 - d²)² is 1 at the centre and reaches 0 with a flat slope at d = 1, so the edge
            // of the dot shows no ring.
            const float falloff = d < 1 ? (1 - d * d) * (1 - d * d) : 0;
            unsigned char* p = &pixels[(y * kDotSize + x) * 4];
            p[0] = p[1] = p[2] = 255;
            // Adding 0.5 before the cast rounds to the nearest value instead of cutting down.
            p[3] = static_cast<unsigned char>(239.0f * falloff + 0.5f);
        }
    }
    return pixels;
}

// Where the presets differ; a ± b is a value with its variance.
struct Preset {
    float duration;
    CCPoint gravity;
    float speed, speedVar;
    float radialAccel, radialAccelVar;
    float tangentialAccel, tangentialAccelVar;
    float angle, angleVar;
    // Node position and position variance as fractions of the window
    // (x of the width, y of the height) plus a fixed offset in points.
    float posX, posY, posOffsetY;
    float posVarXOfWidth, posVarX, posVarY;
    float life, lifeVar;
    float startSize, startSizeVar;
    // Emission rate: count / rateDivisor, or fixedRate when positive.
    float rateDivisor, fixedRate;
    ccColor4F startColor, startColorVar, endColor, endColorVar;
    bool additive;
};

// Must run after the base init, which resets blending and emitter mode; called earlier, its values
// would be overwritten. With kFire and 250 particles on a 480-point-wide window, the emitter sits
// at (240, 60), its position varies by ±(40, 20), and it emits 250 / 3, about 83 particles a
// second.
void applyPreset(CCParticleSystemQuad* system, const Preset& p, unsigned int count)
{
    const CCSize win = CCDirector::sharedDirector()->getWinSize();
    system->setDuration(p.duration);
    system->setEmitterMode(kCCParticleModeGravity);
    system->setGravity(p.gravity);
    system->setSpeed(p.speed);
    system->setSpeedVar(p.speedVar);
    system->setRadialAccel(p.radialAccel);
    system->setRadialAccelVar(p.radialAccelVar);
    system->setTangentialAccel(p.tangentialAccel);
    system->setTangentialAccelVar(p.tangentialAccelVar);
    system->setAngle(p.angle);
    system->setAngleVar(p.angleVar);
    system->setPosition(CCPoint(win.width * p.posX, win.height * p.posY + p.posOffsetY));
    system->setPosVar(CCPoint(win.width * p.posVarXOfWidth + p.posVarX, p.posVarY));
    system->setLife(p.life);
    system->setLifeVar(p.lifeVar);
    system->setStartSize(p.startSize);
    system->setStartSizeVar(p.startSizeVar);
    // This marker value makes initParticle set deltaSize to 0, so each particle keeps its start
    // size all its life.
    system->setEndSize(kCCParticleStartSizeEqualToEndSize);
    // Snow and rain use fixed rates of 10 and 20 a second; the others scale with the count. The
    // explosion's divisor of 0.1 gives 700 / 0.1 = 7000 a second over its 0.1 second duration.
    system->setEmissionRate(p.fixedRate > 0 ? p.fixedRate : static_cast<float>(count) / p.rateDivisor);
    system->setStartColor(p.startColor);
    system->setStartColorVar(p.startColorVar);
    system->setEndColor(p.endColor);
    system->setEndColorVar(p.endColorVar);
    // When the dot can not be made, the system keeps whatever texture it already has.
    if (CCTexture2D* texture = getDefaultTexture()) {
        system->setTexture(texture);
    }
}

// Used for colour variances of zero, so those colours come out exactly as given.
const ccColor4F kNone = {0, 0, 0, 0};

// The presets' parameters, in the order of the declarations.
const Preset kFire = {-1, {0, 0}, 60, 20, 0, 0, 0, 0, 90, 10, 0.5f, 0, 60, 0, 40, 20, 3, 0.25f, 54, 10, 3, 0,
                      {0.76f, 0.25f, 0.12f, 1}, kNone, {0, 0, 0, 1}, kNone, true};
const Preset kFireworks = {-1, {0, -90}, 180, 50, 0, 0, 0, 0, 90, 20, 0.5f, 0.5f, 0, 0, 0, 0, 3.5f, 1, 8, 2, 3.5f, 0,
                           {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.1f}, {0.1f, 0.1f, 0.1f, 0.2f},
                           {0.1f, 0.1f, 0.1f, 0.2f}, false};
const Preset kSun = {-1, {0, 0}, 20, 5, 0, 0, 0, 0, 90, 360, 0.5f, 0.5f, 0, 0, 0, 0, 1, 0.5f, 30, 10, 1, 0,
                     {0.76f, 0.25f, 0.12f, 1}, kNone, {0, 0, 0, 1}, kNone, true};
const Preset kGalaxy = {-1, {0, 0}, 60, 10, -80, 0, 80, 0, 90, 360, 0.5f, 0.5f, 0, 0, 0, 0, 4, 1, 37, 10, 4, 0,
                        {0.12f, 0.25f, 0.76f, 1}, kNone, {0, 0, 0, 1}, kNone, true};
const Preset kFlower = {-1, {0, 0}, 80, 10, -60, 0, 15, 0, 90, 360, 0.5f, 0.5f, 0, 0, 0, 0, 4, 1, 30, 10, 4, 0,
                        {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 0, 1}, kNone, true};
const Preset kMeteor = {-1, {-200, 200}, 15, 5, 0, 0, 0, 0, 90, 360, 0.5f, 0.5f, 0, 0, 0, 0, 2, 1, 60, 10, 2, 0,
                        {0.2f, 0.4f, 0.7f, 1}, {0, 0, 0.2f, 0.1f}, {0, 0, 0, 1}, kNone, true};
const Preset kSpiral = {-1, {0, 0}, 150, 0, -380, 0, 45, 0, 90, 0, 0.5f, 0.5f, 0, 0, 0, 0, 12, 0, 20, 0, 12, 0,
                        {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 0},
                        false};
const Preset kExplosion = {0.1f, {0, 0}, 70, 40, 0, 0, 0, 0, 90, 360, 0.5f, 0.5f, 0, 0, 0, 0, 5, 2, 15, 10, 0.1f, 0,
                           {0.7f, 0.1f, 0.2f, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 0},
                           {0.5f, 0.5f, 0.5f, 0}, false};
const Preset kSmoke = {-1, {0, 0}, 25, 10, 0, 0, 0, 0, 90, 5, 0.5f, 0, 0, 0, 20, 0, 4, 1, 60, 10, 4, 0,
                       {0.8f, 0.8f, 0.8f, 1}, {0.02f, 0.02f, 0.02f, 0}, {0, 0, 0, 1}, kNone, false};
const Preset kSnow = {-1, {0, -1}, 5, 1, 0, 1, 0, 1, -90, 5, 0.5f, 1, 10, 0.5f, 0, 0, 45, 15, 10, 5, 1, 10,
                      {1, 1, 1, 1}, kNone, {1, 1, 1, 0}, kNone, false};
const Preset kRain = {-1, {10, -10}, 130, 30, 0, 1, 0, 1, -90, 5, 0.5f, 1, 0, 0.5f, 0, 0, 4.5f, 0, 4, 2, 1, 20,
                      {0.7f, 0.8f, 1, 1}, kNone, {0.7f, 0.8f, 1, 0.5f}, kNone, false};

// Returns null on failure and leaves nothing to release. On success the object is autoreleased, so
// a caller that keeps it must retain it.
template <class T>
T* createPreset(unsigned int count)
{
    T* system = new T();
    if (system->initWithTotalParticles(count)) {
        system->autorelease();
        return system;
    }
    // A failed system may already be scheduled; the scheduler lets it go
    // before it is destroyed.
    system->unscheduleUpdate();
    delete system;
    return nullptr;
}

} // namespace

// Checks the cache first, so the pixels are generated and uploaded once per cache. A failed upload
// stores nothing, so the next call tries again.
CCTexture2D* getDefaultTexture()
{
    CCTextureCache* cache = CCTextureCache::sharedTextureCache();
    if (CCTexture2D* texture = cache->textureForKey(kDefaultTextureKey)) {
        return texture;
    }
    std::vector<unsigned char> pixels = dotPixels();
    CCImage* image = new CCImage();
    CCTexture2D* texture = nullptr;
    // Raw RGBA at 8 bits a component, 32 x 32. The pixel vector stays alive until after this call
    // has used it.
    if (image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData, kDotSize,
                                 kDotSize, 8)) {
        texture = cache->addUIImage(image, kDefaultTextureKey);
    }
    // Released whether or not the upload worked; from here on the texture is held by the cache.
    image->release();
    return texture;
}

// SunOrder picks the order of the blending step. When true, additive blending is set before the
// preset is applied and Params.additive is never read. When false, blending is set afterwards from
// Params.additive, so it replaces any change made while the texture was being attached.
#define CC_DEFINE_PARTICLE_PRESET(Name, Params, SunOrder)                               \
    bool Name::initWithTotalParticles(unsigned int numberOfParticles)                  \
    {                                                                                  \
        if (!CCParticleSystemQuad::initWithTotalParticles(numberOfParticles)) {        \
            return false;                                                              \
        }                                                                              \
        if (SunOrder) {                                                                \
            setBlendAdditive(true);                                                    \
        }                                                                              \
        applyPreset(this, Params, numberOfParticles);                                  \
        if (!(SunOrder)) {                                                             \
            setBlendAdditive(Params.additive);                                         \
        }                                                                              \
        return true;                                                                   \
    }                                                                                  \
    Name* Name::create() { return createPreset<Name>(kDefaultCount); }                 \
    Name* Name::createWithTotalParticles(unsigned int numberOfParticles)               \
    {                                                                                  \
        return createPreset<Name>(numberOfParticles);                                  \
    }

// Each create uses the class's own kDefaultCount from the header. For example,
// CCParticleFire::create builds 250 particles emitted at 250 / 3 a second.
CC_DEFINE_PARTICLE_PRESET(CCParticleFire, kFire, false)
CC_DEFINE_PARTICLE_PRESET(CCParticleFireworks, kFireworks, false)
// The sun turns additive blending on before anything else, so a texture
// set afterwards keeps it.
CC_DEFINE_PARTICLE_PRESET(CCParticleSun, kSun, true)
CC_DEFINE_PARTICLE_PRESET(CCParticleGalaxy, kGalaxy, false)
CC_DEFINE_PARTICLE_PRESET(CCParticleFlower, kFlower, false)
CC_DEFINE_PARTICLE_PRESET(CCParticleMeteor, kMeteor, false)
CC_DEFINE_PARTICLE_PRESET(CCParticleSpiral, kSpiral, false)
CC_DEFINE_PARTICLE_PRESET(CCParticleExplosion, kExplosion, false)
CC_DEFINE_PARTICLE_PRESET(CCParticleSmoke, kSmoke, false)
CC_DEFINE_PARTICLE_PRESET(CCParticleSnow, kSnow, false)
CC_DEFINE_PARTICLE_PRESET(CCParticleRain, kRain, false)

#undef CC_DEFINE_PARTICLE_PRESET

} // namespace engine
