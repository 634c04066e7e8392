// Particle systems read from property lists: gravity and radius mode motion
// replayed from a seed, emission, the keys that move the node or pick the
// mode, texture paths relative to the list, embedded images, and lists that
// are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/particle_nodes/CCParticleSystem.h"
#include "engine/particle_nodes/CCParticleSystemQuad.h"
#include "engine/sprite_nodes/CCSpriteFrame.h"
#include "engine/textures/CCTexture2D.h"
#include "engine/textures/CCTextureCache.h"
#include "tests/engine/SceneTestSupport.h"
#include "tests/engine/particle_nodes/ParticleTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_particle_system_test {

using namespace engine;
using particletest::Keys;
using particletest::Randoms;

namespace {

class ParticleSystemTest : public scenetest::GLSceneTest {
protected:
    // Writes the list under the temporary folder and reads it.
    CCParticleSystem* load(const Keys& keys, const std::string& name = "fx.plist")
    {
        const std::string path = dir.file(name);
        filetest::writeFile(path, particletest::plistText(keys));
        return CCParticleSystem::create(path.c_str());
    }

    filetest::TempDir dir;
};

// A particle's fields at birth, drawn in the order the system draws them.
struct Birth {
    float life, x, y;
    float start[4], end[4];
    float startSize, endSize, startSpin, endSpin, angle;
    float speed, radial, tangential;          // gravity mode
    float startRadius, endRadius, rotate;     // radius mode
};

TEST_F(ParticleSystemTest, GravityListMovesParticlesByTheFormulas)
{
    const Keys keys = {{"maxParticles", "10"}, {"duration", "-1"}, {"particleLifespan", "2"}, {"particleLifespanVariance", "0.5"},
                       {"angle", "90"}, {"angleVariance", "30"}, {"speed", "100"}, {"speedVariance", "20"},
                       {"gravityx", "0"}, {"gravityy", "-50"}, {"radialAcceleration", "10"},
                       {"radialAccelVariance", "4"}, {"tangentialAcceleration", "5"}, {"tangentialAccelVariance", "2"},
                       {"startColorRed", "1"}, {"startColorGreen", "0.5"}, {"startColorAlpha", "1"},
                       {"startColorVarianceBlue", "0.25"}, {"finishColorAlpha", "0"},
                       {"startParticleSize", "10"}, {"startParticleSizeVariance", "2"},
                       {"finishParticleSize", "20"}, {"rotationStart", "0"}, {"rotationEnd", "90"},
                       {"sourcePositionVariancex", "3"}, {"emitterType", "0"}};
    Randoms seed(1234);
    CCParticleSystem* system = load(keys);
    ASSERT_NE(system, nullptr);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 5); // 10 particles over a 2 s life
    EXPECT_EQ(system->getEmitterMode(), kCCParticleModeGravity);

    // The first particle's draws, in order.
    seed.rewind();
    Birth b{};
    b.life = 2 + 0.5f * Randoms::next();
    b.x = 3 * Randoms::next();
    b.y = 0 * Randoms::next();
    const float startBase[4] = {1, 0.5f, 0, 1};
    const float startVar[4] = {0, 0, 0.25f, 0};
    for (int c = 0; c < 4; ++c) {
        b.start[c] = std::fmin(1, std::fmax(0, startBase[c] + startVar[c] * Randoms::next()));
    }
    for (int c = 0; c < 4; ++c) {
        b.end[c] = 0 * Randoms::next();
    }
    b.startSize = 10 + 2 * Randoms::next();
    b.endSize = 20 + 0 * Randoms::next();
    b.startSpin = 0 * Randoms::next();
    b.endSpin = 90 + 0 * Randoms::next();
    b.angle = (90 + 30 * Randoms::next()) * 0.017453292f;
    b.speed = 100 + 20 * Randoms::next();
    b.radial = 10 + 4 * Randoms::next();
    b.tangential = 5 + 2 * Randoms::next();
    seed.rewind();

    // Step the clock by hand: 0.25 s per frame emits one particle a frame
    // at 5 per second (the counter keeps the remainder).
    const float dt = 0.25f;
    double px = b.x, py = b.y;
    double dx = std::cos(b.angle) * b.speed, dy = std::sin(b.angle) * b.speed;
    for (int step = 1; step <= 4; ++step) {
        system->update(dt);
        double rx = 0, ry = 0;
        const double len = std::sqrt(px * px + py * py);
        if (len > 0) {
            rx = px / len;
            ry = py / len;
        }
        const double ax = rx * b.radial - ry * b.tangential + 0;
        const double ay = ry * b.radial + rx * b.tangential - 50;
        dx += ax * dt;
        dy += ay * dt;
        px += dx * dt;
        py += dy * dt;

        if (step == 1 || step == 4) {
            SCOPED_TRACE(step);
            EXPECT_EQ(system->getParticleCount(), step == 1 ? 1u : 5u); // 0.25 s at one per 0.2 s
            const sCCParticle& p = system->getParticles()[0];
            const float t = dt * step;
            EXPECT_NEAR(p.pos.x, px, 1e-3);
            EXPECT_NEAR(p.pos.y, py, 1e-3);
            EXPECT_NEAR(p.timeToLive, b.life - t, 1e-5);
            EXPECT_NEAR(p.color.r, b.start[0] + (b.end[0] - b.start[0]) / b.life * t, 1e-5);
            EXPECT_NEAR(p.color.b, b.start[2] + (b.end[2] - b.start[2]) / b.life * t, 1e-5);
            EXPECT_NEAR(p.color.a, 1 - t / b.life, 1e-5);
            EXPECT_NEAR(p.size, b.startSize + (b.endSize - b.startSize) / b.life * t, 1e-4);
            EXPECT_NEAR(p.rotation, 90 / b.life * t, 1e-4);
        }
    }
}

TEST_F(ParticleSystemTest, RadiusListCirclesTheSourceByTheFormulas)
{
    const Keys keys = {{"maxParticles", "4"}, {"particleLifespan", "1"}, {"angle", "0"}, {"angleVariance", "20"},
                       {"emitterType", "1"}, {"maxRadius", "100"}, {"maxRadiusVariance", "10"},
                       {"minRadius", "20"}, {"rotatePerSecond", "90"}, {"rotatePerSecondVariance", "30"},
                       {"finishParticleSize", "-1"}, {"startParticleSize", "8"}};
    Randoms seed(99);
    CCParticleSystem* system = load(keys);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getEmitterMode(), kCCParticleModeRadius);
    EXPECT_FLOAT_EQ(system->getEndRadiusVar(), 0);

    seed.rewind();
    for (int i = 0; i < 3 + 8 + 1; ++i) { // life, position, colours, start size (no end size draw)
        Randoms::next();
    }
    Randoms::next(); // start spin
    Randoms::next(); // end spin
    const float angle = (0 + 20 * Randoms::next()) * 0.017453292f;
    const float startRadius = 100 + 10 * Randoms::next();
    const float endRadius = 20 + 0 * Randoms::next();
    const float perSecond = (90 + 30 * Randoms::next()) * 0.017453292f;
    seed.rewind();

    const float dt = 0.3f;
    system->update(dt);
    system->update(dt);
    ASSERT_GE(system->getParticleCount(), 1u);
    const sCCParticle& p = system->getParticles()[0];
    const float t = 2 * dt;
    const float a = angle + perSecond * t;
    const float r = startRadius + (endRadius - startRadius) / 1.0f * t;
    EXPECT_NEAR(p.modeB.radius, r, 1e-3);
    EXPECT_NEAR(p.pos.x, -std::cos(a) * r, 1e-3);
    EXPECT_NEAR(p.pos.y, -std::sin(a) * r, 1e-3);
    EXPECT_FLOAT_EQ(p.size, 8); // end size -1 keeps the start size
}

TEST_F(ParticleSystemTest, SourcePositionKeysMoveTheNode)
{
    CCParticleSystem* system =
        load({{"maxParticles", "100"}, {"particleLifespan", "2"}, {"sourcePositionx", "40"}, {"sourcePositiony", "-7"}});
    ASSERT_NE(system, nullptr);
    EXPECT_FLOAT_EQ(system->getPosition().x, 40);
    EXPECT_FLOAT_EQ(system->getPosition().y, -7);
    EXPECT_FLOAT_EQ(system->getSourcePosition().x, 0);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 50);
}

TEST_F(ParticleSystemTest, FullPoolStopsTheEmissionCounter)
{
    CCParticleSystem* system = load({{"maxParticles", "2"}, {"particleLifespan", "1"}, {"duration", "-1"}});
    ASSERT_NE(system, nullptr);
    system->setEmissionRate(10); // one per 0.1 s
    system->update(0.25f);
    EXPECT_EQ(system->getParticleCount(), 2u);
    // While the pool is full the counter does not grow...
    system->update(0.5f);
    system->update(0.3f);
    EXPECT_EQ(system->getParticleCount(), 0u);
    // ...so once slots free, emission goes on from the old remainder
    // rather than in a burst.
    system->update(0.06f);
    EXPECT_EQ(system->getParticleCount(), 1u);
}

TEST_F(ParticleSystemTest, ColoursStartDefinedWithoutAList)
{
    CCParticleSystem* system = new CCParticleSystem();
    ASSERT_TRUE(system->init());
    const ccColor4F* colours[] = {&system->getStartColor(), &system->getStartColorVar(), &system->getEndColor(),
                                  &system->getEndColorVar()};
    for (const ccColor4F* c : colours) {
        EXPECT_EQ(c->r + c->g + c->b + c->a, 0);
    }
    system->release();
}

TEST_F(ParticleSystemTest, RefusedLists)
{
    testsupport::LogCapture log;
    // A list that is not there is refused, not read as an empty one.
    EXPECT_EQ(CCParticleSystem::create(dir.file("missing.plist").c_str()), nullptr);
    EXPECT_TRUE(log.contains("can not be read"));

    struct Case {
        const char* what;
        Keys keys;
    } cases[] = {
        {"unknown emitter type", {{"maxParticles", "5"}, {"emitterType", "2"}}},
        {"bad Base64", {{"maxParticles", "5"}, {"textureImageData", "@@@@="}}},
        {"not a zlib stream", {{"maxParticles", "5"}, {"textureImageData", particletest::base64("plain bytes")}}},
        {"not an image",
         {{"maxParticles", "5"}, {"textureImageData", particletest::base64(particletest::deflated("no image", false))}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(load(c.keys), nullptr);
    }
}

TEST_F(ParticleSystemTest, TexturePathIsTakenRelativeToTheList)
{
    const std::string image = filetest::readFile(std::string(TEST_FIXTURES_DIR) + "/images/rgb_8x8.png");
    filetest::writeFile(dir.file("fx/fire.png"), image);
    filetest::writeFile(dir.file("fx/img/fire.png"), image);
    struct Case {
        const char* textureFileName;
        std::string expectedKey;
    } cases[] = {
        {"img/fire.png", dir.file("fx/fire.png")},      // directory replaced by the list's
        {"fire.png", dir.file("fx/fire.png")},          // plain name: beside the list
        {"nowhere/other.png", ""},                      // no such file: no texture, still a system
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textureFileName);
        CCParticleSystem* system = load({{"maxParticles", "3"}, {"textureFileName", c.textureFileName}}, "fx/fire.plist");
        ASSERT_NE(system, nullptr);
        if (c.expectedKey.empty()) {
            EXPECT_EQ(system->getTexture(), nullptr);
        } else {
            EXPECT_EQ(system->getTexture(), CCTextureCache::sharedTextureCache()->textureForKey(c.expectedKey.c_str()));
            EXPECT_NE(system->getTexture(), nullptr);
        }
    }
}

TEST_F(ParticleSystemTest, EmbeddedImagesWithoutANameAreNotShared)
{
    const Keys rgb = {{"maxParticles", "3"}, {"textureImageData", particletest::embedded("rgb_8x8.png", false)}};
    const Keys grey = {{"maxParticles", "3"}, {"textureImageData", particletest::embedded("grey_8x8.png", true)}};
    CCParticleSystem* a = load(rgb, "a.plist");
    CCParticleSystem* b = load(grey, "b.plist");
    CCParticleSystem* again = load(rgb, "c.plist");
    ASSERT_TRUE(a && b && again);
    ASSERT_NE(a->getTexture(), nullptr);
    ASSERT_NE(b->getTexture(), nullptr);
    EXPECT_NE(a->getTexture(), b->getTexture());
    EXPECT_EQ(a->getTexture(), again->getTexture()); // the same image is one texture

    // Lists that name their texture share it by that name.
    Keys namedRgb = rgb;
    namedRgb["textureFileName"] = "shared.png";
    Keys namedGrey = grey;
    namedGrey["textureFileName"] = "shared.png";
    CCParticleSystem* n1 = load(namedRgb, "n1.plist");
    CCParticleSystem* n2 = load(namedGrey, "n2.plist");
    ASSERT_TRUE(n1 && n2);
    EXPECT_EQ(n1->getTexture(), n2->getTexture());
}

TEST_F(ParticleSystemTest, AutoRemoveTakesTheFinishedSystemOffItsParent)
{
    CCNode* parent = CCNode::create();
    CCParticleSystem* system = load({{"maxParticles", "1"}, {"particleLifespan", "1"}, {"duration", "0.1"}});
    ASSERT_NE(system, nullptr);
    system->setEmissionRate(10);
    system->setAutoRemoveOnFinish(true);
    parent->addChild(system);
    system->update(0.2f); // emits one, then stops emitting (duration passed)
    EXPECT_FALSE(system->isActive());
    EXPECT_EQ(parent->getChildrenCount(), 1u);
    system->update(0.9f); // the last particle dies
    EXPECT_EQ(parent->getChildrenCount(), 0u);
}

} // namespace

// A sprite frame gives the system its texture but not its rectangle: the
// particles show the whole texture, and a frame of the same texture changes
// nothing. A frame without a texture is refused.
TEST_F(ParticleSystemTest, DisplayFrameTakesTheFramesTextureWhole)
{
    CCTexture2D* texture =
        CCTextureCache::sharedTextureCache()->addImage((std::string(TEST_FIXTURES_DIR) + "/images/rgb_8x8.png").c_str());
    ASSERT_NE(texture, nullptr);
    CCParticleSystemQuad* system = CCParticleSystemQuad::create();
    ASSERT_NE(system, nullptr);

    auto expectWholeTexture = [&] {
        const ccV3F_C4B_T2F_Quad& q = system->getQuads()[0];
        const float us[4] = {q.bl.texCoords.u, q.br.texCoords.u, q.tl.texCoords.u, q.tr.texCoords.u};
        const float vs[4] = {q.bl.texCoords.v, q.br.texCoords.v, q.tl.texCoords.v, q.tr.texCoords.v};
        EXPECT_FLOAT_EQ(*std::min_element(us, us + 4), 0.0f);
        EXPECT_FLOAT_EQ(*std::max_element(us, us + 4), 1.0f);
        EXPECT_FLOAT_EQ(*std::min_element(vs, vs + 4), 0.0f);
        EXPECT_FLOAT_EQ(*std::max_element(vs, vs + 4), 1.0f);
    };

    system->setDisplayFrame(CCSpriteFrame::createWithTexture(texture, CCRect(2, 2, 4, 4)));
    EXPECT_EQ(system->getTexture(), texture);
    expectWholeTexture();

    system->setDisplayFrame(CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 2, 2)));
    EXPECT_EQ(system->getTexture(), texture);
    expectWholeTexture();

    testsupport::LogCapture log;
    system->setDisplayFrame(nullptr);
    EXPECT_EQ(system->getTexture(), texture);
    EXPECT_EQ(log.count("without a texture"), 1);
}

} // namespace cc_particle_system_test
