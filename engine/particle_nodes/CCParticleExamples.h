#pragma once

// Eleven ready-made particle effects. Each sets the parameters of a gravity
// mode quad system from its particle count and the window size at creation
// and draws with a built-in soft round dot texture, shared by all of them in
// the texture cache under "__firePngData".

#include "engine/particle_nodes/CCParticleSystemQuad.h"

namespace engine {

// The dot texture: 32 x 32 white pixels whose alpha falls smoothly from
// the centre to 0 at a radius of 15 pixels. Made on the first call and kept
// in the texture cache; null when it can not be uploaded.
CCTexture2D* getDefaultTexture();

#define CC_DECLARE_PARTICLE_PRESET(Name, Count)                                  \
    class Name : public CCParticleSystemQuad {                                   \
    public:                                                                      \
        static const unsigned int kDefaultCount = Count;                         \
        bool init() override { return initWithTotalParticles(kDefaultCount); }   \
        bool initWithTotalParticles(unsigned int numberOfParticles) override;    \
        /* Autoreleased, or null. */                                             \
        static Name* create();                                                   \
        static Name* createWithTotalParticles(unsigned int numberOfParticles);   \
    };

CC_DECLARE_PARTICLE_PRESET(CCParticleFire, 250)
CC_DECLARE_PARTICLE_PRESET(CCParticleFireworks, 1500)
CC_DECLARE_PARTICLE_PRESET(CCParticleSun, 350)
CC_DECLARE_PARTICLE_PRESET(CCParticleGalaxy, 200)
CC_DECLARE_PARTICLE_PRESET(CCParticleFlower, 250)
CC_DECLARE_PARTICLE_PRESET(CCParticleMeteor, 150)
CC_DECLARE_PARTICLE_PRESET(CCParticleSpiral, 500)
CC_DECLARE_PARTICLE_PRESET(CCParticleExplosion, 700)
CC_DECLARE_PARTICLE_PRESET(CCParticleSmoke, 200)
CC_DECLARE_PARTICLE_PRESET(CCParticleSnow, 700)
CC_DECLARE_PARTICLE_PRESET(CCParticleRain, 1000)

#undef CC_DECLARE_PARTICLE_PRESET

} // namespace engine
