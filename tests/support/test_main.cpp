// The main of every test program. Tests run headless: unless the caller chose
// otherwise, SDL gets its offscreen video driver (a GLES2 context on Mesa's
// software renderer) and its dummy audio driver.
#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
