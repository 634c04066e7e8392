// Frames drawn without a display: each one is handed to the GL driver at the
// swap, so what the driver records for a frame is let go with that frame and
// the process does not grow however long it draws.
#include <cstdio>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/engine/SceneTestSupport.h"
#include "tests/support/AddressSanitizerBuild.h"

namespace headless_frame_memory_test {

using namespace engine;
using namespace scenetest;

namespace {

// Resident memory of this process in bytes, 0 when it can not be read.
long residentBytes()
{
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) {
        return 0;
    }
    long pages = 0, resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : 0;
}

class HeadlessFrameMemoryTest : public GLSceneTest {};

TEST_F(HeadlessFrameMemoryTest, ManyDrawnFramesKeepTheProcessFlat)
{
#if TEST_UNDER_ASAN
    // AddressSanitizer holds freed memory back (its quarantine), so the
    // resident size grows with every frame's frees whatever the driver does.
    GTEST_SKIP() << "resident memory is not the process's own under AddressSanitizer";
#endif
    ASSERT_TRUE(window->drawsOffscreen());
    // A screen of many small draws, each from client memory, as a HUD of
    // sprites makes.
    CCScene* scene = CCScene::create();
    for (int i = 0; i < 400; ++i) {
        ColorQuad* quad = ColorQuad::create(ccc3(255, 0, 0), 20, 20);
        quad->setPosition(CCPoint((i % 40) * 24.0f, (i / 40) * 24.0f));
        scene->addChild(quad);
    }
    director->runWithScene(scene);
    for (int i = 0; i < 30; ++i) {
        director->mainLoop();
    }
    const long before = residentBytes();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 300; ++i) {
        director->mainLoop();
    }
    const long growth = residentBytes() - before;
    // Recorded and never handed over, these frames would hold well over a
    // hundred megabytes.
    EXPECT_LT(growth, 16L << 20) << "grew " << (growth >> 10) << " KiB over 300 frames";
    EXPECT_EQ(readPixel(10, 10), kRed);
}

} // namespace

} // namespace headless_frame_memory_test
