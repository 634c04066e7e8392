// Cost of one frame of particles on the director of a hidden 960x640 window:
// the largest preset (1,500 particles) updated and drawn alone, ten systems
// of 150 particles updated and drawn through one batch node, and beside them
// the baseline: the same 1,500 particles in a plain array, moved by the
// same gravity-mode step, written as quads, uploaded and drawn in one call
// by hand. Items per second count particles. Each frame ends with glFinish,
// so the drawing is paid for in the frame.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/CCDirector.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/layers_scenes_transitions_nodes/CCScene.h"
#include "engine/math/kmGLMatrix.h"
#include "engine/particle_nodes/CCParticleBatchNode.h"
#include "engine/particle_nodes/CCParticleExamples.h"
#include "engine/platform/CCGL.h"
#include "engine/shaders/CCGLProgram.h"
#include "engine/shaders/CCShaderCache.h"
#include "engine/shaders/ccGLStateCache.h"
#include "engine/textures/CCTexture2D.h"
#include "bench/BenchSupport.h"

using namespace engine;

using benchsupport::setUpDirector;

namespace {

const float kFrame = 1.0f / 60;
// Every update and every hand-written step advances by this one step, so each timed iteration
// simulates 1/60 s.
const int kParticles = 1500;

// A system on the dot texture whose pool is full and stays full.
void fill(CCParticleSystem* system)
{
    system->setLife(30);
    system->setLifeVar(0);
    system->setDuration(kCCParticleDurationInfinity);
    system->setEmissionRate(100000);
    system->unscheduleUpdate(); // stepped by the benchmark
    // Ten steps of kFrame, 1/6 s of simulated time, run before any timing starts; the particles'
    // 30 s life with no variance means none of them expires during that warm-up.
    for (int i = 0; i < 10; ++i) {
        system->update(kFrame);
    }
}

void BM_LargestPresetFrame(benchmark::State& state)
{
    // Without a window there is no GL context, so the benchmark is skipped rather than timed.
    if (!setUpDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    CCParticleFireworks* fireworks = CCParticleFireworks::create();
    // Pairs with release() after the loop; the pool pop then clears what the setup queued.
    fireworks->retain();
    fill(fireworks);
    for (auto _ : state) {
        fireworks->update(kFrame);
        fireworks->visit();
        CC_GL(Finish)();
    }
    // Assumes the pool is full, so every iteration counts all 1,500 particles.
    state.SetItemsProcessed(state.iterations() * kParticles);
    fireworks->release();
    CCPoolManager::sharedPoolManager()->pop();
}
BENCHMARK(BM_LargestPresetFrame)->Unit(benchmark::kMicrosecond);

void BM_TenSystemsInOneBatchFrame(benchmark::State& state)
{
    if (!setUpDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    // Capacity kParticles matches the ten systems of 150 below exactly.
    CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(getDefaultTexture(), kParticles);
    batch->retain();
    std::vector<CCParticleFireworks*> systems;
    for (int i = 0; i < 10; ++i) {
        CCParticleFireworks* s = CCParticleFireworks::createWithTotalParticles(kParticles / 10);
        // The x positions run 60, 150, ..., 870, all inside the 960-point width, at the window's
        // mid-height of 320.
        s->setPosition(CCPoint(90.0f * i + 60, 320));
        // The system is added before fill(), so its warm-up steps already run as a child of the
        // batch.
        batch->addChild(s);
        fill(s);
        systems.push_back(s);
    }
    for (auto _ : state) {
        for (CCParticleFireworks* s : systems) {
            s->update(kFrame);
        }
        // A single visit of the batch draws all ten systems after each of them has been stepped.
        batch->visit();
        CC_GL(Finish)();
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
    batch->release();
    CCPoolManager::sharedPoolManager()->pop();
}
BENCHMARK(BM_TenSystemsInOneBatchFrame)->Unit(benchmark::kMicrosecond);

// The baseline: plain particles, the gravity step and the quad write inline,
// one buffer upload and one draw.
struct Plain {
    // Position, velocity, radial and tangential acceleration, size and remaining life; the second
    // line holds the colour and its change per second.
    float x, y, dx, dy, radial, tangential, size, life;
    float r, g, b, a, dr, dg, db, da;
};

void BM_BaselineHandWrittenFrame(benchmark::State& state)
{
    if (!setUpDirector()) {
        state.SkipWithError("no GL window");
        return;
    }
    std::vector<Plain> particles(kParticles);
    // A fixed seed gives every run the same starting velocities.
    std::srand(7);
    for (Plain& p : particles) {
        // Maps rand() to [-1, 1], so the angle is 90 ± 20 degrees, converted to radians; for
        // example, rand() == RAND_MAX gives 110 degrees.
        const float angle = (90 + 20 * (2.0f * std::rand() / RAND_MAX - 1)) * 0.017453292f;
        // The speed lies between 130 and 230 points per second.
        const float speed = 180 + 50 * (2.0f * std::rand() / RAND_MAX - 1);
        p = Plain{0, 0, std::cos(angle) * speed, std::sin(angle) * speed, 0, 0, 8, 30,
                  0.5f, 0.5f, 0.5f, 1, -0.01f, -0.01f, -0.01f, -0.02f};
    }
    std::vector<ccV3F_C4B_T2F_Quad> quads(kParticles);
    std::vector<GLushort> indices(kParticles * 6);
    for (int i = 0; i < kParticles; ++i) {
        const GLushort b = static_cast<GLushort>(i * 4);
        // Two triangles per quad: for i = 2, b = 8 gives 8, 9, 10 and 11, 10, 9.
        const GLushort idx[6] = {b, static_cast<GLushort>(b + 1), static_cast<GLushort>(b + 2),
                                 static_cast<GLushort>(b + 3), static_cast<GLushort>(b + 2),
                                 static_cast<GLushort>(b + 1)};
        std::memcpy(&indices[i * 6], idx, sizeof idx);
        // Texture coordinates are written once; the timed loop rewrites only colours and
        // positions.
        quads[i].bl.texCoords = {0, 1};
        quads[i].br.texCoords = {1, 1};
        quads[i].tl.texCoords = {0, 0};
        quads[i].tr.texCoords = {1, 0};
    }
    GLuint buffers[2];
    CC_GL(GenBuffers)(2, buffers);
    CC_GL(BindBuffer)(GL_ARRAY_BUFFER, buffers[0]);
    // The full size is allocated here, so each frame's BufferSubData only overwrites it.
    CC_GL(BufferData)(GL_ARRAY_BUFFER, sizeof(ccV3F_C4B_T2F_Quad) * kParticles, quads.data(), GL_DYNAMIC_DRAW);
    CC_GL(BindBuffer)(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    CC_GL(BufferData)(GL_ELEMENT_ARRAY_BUFFER, sizeof(GLushort) * indices.size(), indices.data(), GL_STATIC_DRAW);
    CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
    CCTexture2D* texture = getDefaultTexture();
    // Gravity is 90 points per second squared downward, and the origin is the window's centre.
    const float gx = 0, gy = -90, ox = 480, oy = 320;

    for (auto _ : state) {
        for (int i = 0; i < kParticles; ++i) {
            Plain& p = particles[i];
            p.life -= kFrame;
            float rx = 0, ry = 0;
            const float len = std::sqrt(p.x * p.x + p.y * p.y);
            // At the origin the direction stays zero, which avoids dividing by zero.
            if (len > 0) {
                rx = p.x / len;
                ry = p.y / len;
            }
            // The tangential direction is the radial one turned 90 degrees. Radial and tangential
            // are zero here, so each frame only dy changes, by -90/60 = -1.5.
            p.dx += (rx * p.radial - ry * p.tangential + gx) * kFrame;
            p.dy += (ry * p.radial + rx * p.tangential + gy) * kFrame;
            p.x += p.dx * kFrame;
            p.y += p.dy * kFrame;
            p.r += p.dr * kFrame;
            p.g += p.dg * kFrame;
            p.b += p.db * kFrame;
            p.a += p.da * kFrame;
            const ccColor4B c = ccc4(static_cast<GLubyte>(p.r * 255), static_cast<GLubyte>(p.g * 255),
                                     static_cast<GLubyte>(p.b * 255), static_cast<GLubyte>(p.a * 255));
            // h = 4 for size 8, so each quad is 8x8, centred on the particle and shifted by the
            // origin.
            const float h = p.size / 2, x = p.x + ox, y = p.y + oy;
            ccV3F_C4B_T2F_Quad& q = quads[i];
            q.bl.colors = q.br.colors = q.tl.colors = q.tr.colors = c;
            q.bl.vertices = {x - h, y - h, 0};
            q.br.vertices = {x + h, y - h, 0};
            q.tl.vertices = {x - h, y + h, 0};
            q.tr.vertices = {x + h, y + h, 0};
        }
        // setUniformsForBuiltins reads the current matrices; the pop restores them afterwards.
        kmGLPushMatrix();
        program->use();
        program->setUniformsForBuiltins();
        ccGLBindTexture2D(texture->getName());
        ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Unbinding any VAO makes the attribute pointers below apply to the default vertex state.
        ccGLBindVAO(0);
        ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
        CC_GL(BindBuffer)(GL_ARRAY_BUFFER, buffers[0]);
        CC_GL(BufferSubData)(GL_ARRAY_BUFFER, 0, sizeof(ccV3F_C4B_T2F_Quad) * kParticles, quads.data());
        const GLsizei stride = sizeof(ccV3F_C4B_T2F);
        // Only x and y are read from the 3-float position. Colour starts at byte 12, after the
        // three floats, and the texture coordinates start at byte 16, after the 4 colour bytes.
        CC_GL(VertexAttribPointer)(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        CC_GL(VertexAttribPointer)(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                                   reinterpret_cast<const GLvoid*>(12));
        CC_GL(VertexAttribPointer)(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, stride,
                                   reinterpret_cast<const GLvoid*>(16));
        CC_GL(BindBuffer)(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        // 9,000 indices draw 3,000 triangles in one call.
        CC_GL(DrawElements)(GL_TRIANGLES, kParticles * 6, GL_UNSIGNED_SHORT, nullptr);
        kmGLPopMatrix();
        CC_GL(Finish)();
    }
    // The buffers are unbound before they are deleted, so the GL state no longer names them.
    CC_GL(BindBuffer)(GL_ARRAY_BUFFER, 0);
    CC_GL(BindBuffer)(GL_ELEMENT_ARRAY_BUFFER, 0);
    CC_GL(DeleteBuffers)(2, buffers);
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_BaselineHandWrittenFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
