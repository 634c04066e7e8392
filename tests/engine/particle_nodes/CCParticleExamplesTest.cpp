// The ready-made particle effects: each creates with its count, place and
// rate, shares the one dot texture and runs.
#include <gtest/gtest.h>

#include <functional>

#include "engine/particle_nodes/CCParticleExamples.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/engine/draw_nodes/DrawingTestSupport.h"

namespace cc_particle_examples_test {

using namespace engine;

namespace {

class ParticlePresetTest : public drawtest::DrawingTest {};

// Each preset's count, position, emission rate and blend mode are checked before it is stepped and
// drawn, so a wrong default shows up by name through the trace.
TEST_F(ParticlePresetTest, ElevenPresetsCreateAndRun)
{
    // Window 960 x 640 points.
    struct Case {
        const char* name;
        std::function<CCParticleSystemQuad*()> create;
        unsigned count;
        CCPoint position;
        float rate;
        bool additive;
    } cases[] = {
        {"fire", [] { return CCParticleFire::create(); }, 250, {480, 60}, 250 / 3.0f, true},
        {"fireworks", [] { return CCParticleFireworks::create(); }, 1500, {480, 320}, 1500 / 3.5f, false},
        {"sun", [] { return CCParticleSun::create(); }, 350, {480, 320}, 350, true},
        {"galaxy", [] { return CCParticleGalaxy::create(); }, 200, {480, 320}, 50, true},
        {"flower", [] { return CCParticleFlower::create(); }, 250, {480, 320}, 62.5f, true},
        {"meteor", [] { return CCParticleMeteor::create(); }, 150, {480, 320}, 75, true},
        {"spiral", [] { return CCParticleSpiral::create(); }, 500, {480, 320}, 500 / 12.0f, false},
        {"explosion", [] { return CCParticleExplosion::create(); }, 700, {480, 320}, 7000, false},
        {"smoke", [] { return CCParticleSmoke::create(); }, 200, {480, 0}, 50, false},
        {"snow", [] { return CCParticleSnow::create(); }, 700, {480, 650}, 10, false},
        {"rain", [] { return CCParticleRain::create(); }, 1000, {480, 640}, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCParticleSystemQuad* system = c.create();
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getTotalParticles(), c.count);
        EXPECT_FLOAT_EQ(system->getPosition().x, c.position.x);
        EXPECT_FLOAT_EQ(system->getPosition().y, c.position.y);
        // The tolerance scales with the rate: fire's 250 / 3 ≈ 83.33 allows about 0.00083,
        // explosion's 7000 allows 0.07.
        EXPECT_NEAR(system->getEmissionRate(), c.rate, c.rate * 1e-5);
        EXPECT_EQ(system->isBlendAdditive(), c.additive);
        // Pointer equality with the cache entry shows that every preset uses the one cached
        // texture rather than loading its own copy.
        EXPECT_EQ(system->getTexture(), CCTextureCache::sharedTextureCache()->textureForKey("__firePngData"));
        scene->addChild(system);
        // At 0.15 s even the slowest rate, snow's 10 per second, gives 1.5 and so at least one
        // particle; rain's 20 gives 3.
        system->update(0.15f);
        EXPECT_GT(system->getParticleCount(), 0u);
        frame();
        // Removing with cleanup leaves the scene empty, so each case draws only its own system.
        scene->removeChild(system, true);
    }
}

TEST_F(ParticlePresetTest, ExplosionStopsAfterATenthOfASecond)
{
    CCParticleExplosion* explosion = CCParticleExplosion::create();
    ASSERT_NE(explosion, nullptr);
    // At 0.05 s the emitter is still inside its duration; the next 0.06 s takes it to 0.11 s, past
    // the tenth of a second.
    explosion->update(0.05f);
    EXPECT_TRUE(explosion->isActive());
    explosion->update(0.06f);
    EXPECT_FALSE(explosion->isActive());
    const unsigned emitted = explosion->getParticleCount();
    // Over this half second, no new particle is born and none dies.
    explosion->update(0.5f);
    EXPECT_EQ(explosion->getParticleCount(), emitted); // lives of 3 to 7 s
    for (unsigned i = 0; i < emitted; ++i) {
        // Total elapsed time is 0.05 + 0.06 + 0.5 = 0.61 s, so even a particle born at the start
        // with the shortest 3 s life has at least 2.39 s left.
        ASSERT_GE(explosion->getParticles()[i].timeToLive, 3 - 0.61f);
    }
}

TEST_F(ParticlePresetTest, DefaultTextureIsASoftDotMadeOnce)
{
    CCTexture2D* texture = getDefaultTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 32u);
    EXPECT_EQ(texture->getPixelsHigh(), 32u);
    // A second call returns the same pointer, so the dot texture is made once and then reused.
    EXPECT_EQ(getDefaultTexture(), texture);
    CCParticleSun* sun = CCParticleSun::create();
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->getTexture(), texture);
    EXPECT_FALSE(sun->getOpacityModifyRGB());
}

} // namespace

} // namespace cc_particle_examples_test
