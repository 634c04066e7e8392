// Particle property lists: any bytes read as a list must give a system or a
// clear refusal, never a crash, and a system that is made must run frames
// with its particles inside the pool. GL calls go nowhere here, so embedded
// images are decoded but never uploaded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/particle_nodes/CCParticleSystem.h"
#include "engine/platform/CCGL.h"
#include "engine/platform/linux/CCPropertyList.h"

using namespace engine;

namespace {

template <class F>
struct Noop;
template <class R, class... A>
struct Noop<R (*)(A...)> {
    static R call(A...) { return R(); }
};

// Every GL entry becomes a call that does nothing.
void silenceGL()
{
#define SILENCE_CORE_(name) g_ccGL.name = &Noop<decltype(g_ccGL.name)>::call;
#define SILENCE_EXT_(name, type) g_ccGL.name = nullptr;
    CC_GL_CORE_FUNCTIONS(SILENCE_CORE_)
    CC_GL_EXTENSION_FUNCTIONS(SILENCE_EXT_)
#undef SILENCE_CORE_
#undef SILENCE_EXT_
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool silenced = (silenceGL(), true);
    (void)silenced;

    std::string error;
    int skipped = 0;
    CCObject* root =
        plist::parse(reinterpret_cast<const char*>(data), size, plist::NumberMode::AsText, &error, &skipped);
    CCDictionary* dict = dynamic_cast<CCDictionary*>(root);
    // Texture files would be read from anywhere on the disk; the naming is
    // covered by the tests. Huge pools only measure the allocator.
    if (dict && dict->valueForKey("maxParticles")->intValue() <= 5000) {
        dict->removeObjectForKey("textureFileName");
        CCParticleSystem* system = new CCParticleSystem();
        if (system->initWithDictionary(dict, "")) {
            for (int frame = 0; frame < 8; ++frame) {
                system->update(0.05f * frame);
                if (system->getParticleCount() > system->getAllocatedParticles()) {
                    __builtin_trap();
                }
            }
        }
        system->unscheduleUpdate();
        system->release();
    }
    if (root) {
        root->release();
    }
    CCPoolManager::sharedPoolManager()->pop();
    return 0;
}
