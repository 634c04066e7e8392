// The main of every test program. Tests run headless: unless the caller chose
// otherwise, SDL gets its offscreen video driver (a GLES2 context on Mesa's
// software renderer) and its dummy audio driver.
#include <cstdlib>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#if defined(__SANITIZE_ADDRESS__)
    // The leak check runs here, while every thread is still steady, rather
    // than at exit, where the GL driver's exit handlers wind their threads
    // down under the checker (which can crash it). It ends the process with
    // a failure when something leaked, as the exit-time check does.
    __lsan_do_leak_check();
#endif
    return result;
}
