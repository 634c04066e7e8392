// Process entry of the client: reads the command line, lays out the folders,
// opens the GL view and runs the application loop.
//
//   rpgclient [--resources DIR] [--data DIR] [--size WxH] [--portrait]
//             [--frames N] [--screenshot FILE] [--stats] [--input FILE]
//
// The launch itself (folders, window, application delegate, platform
// packages) is the application controller's.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/CCDirector.h"
#include "engine/platform/CCApplication.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCDirectorCaller.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/CCGLWindow.h"
#include "engine/platform/linux/CCHeapSettings.h"
#include "proj.linux/AppController.h"
#include "proj.linux/InputScript.h"

namespace {

// Width and height stay 0 until parseOptions fills in the default for the orientation; frames 0
// means --frames was not given.
struct Options {
    std::string resources;
    std::string data;
    int width = 0;
    int height = 0;
    bool portrait = false;
    bool stats = false;
    unsigned long frames = 0;
    std::string screenshot;
    std::vector<InputScript::Step> input;
};

void printUsage(FILE* out)
{
    std::fprintf(out,
                 "usage: rpgclient [options]\n"
                 "  --resources DIR    the read-only data bundle, an existing folder (default: Resources/ beside\n"
                 "                     the program)\n"
                 "  --data DIR         the writable data folder, an existing folder (default:\n"
                 "                     $XDG_DATA_HOME/rpgclient, made when missing)\n"
                 "  --size WxH         window size in pixels, WIDTHxHEIGHT (default: 960x640, 640x960 with\n"
                 "                     --portrait)\n"
                 "  --portrait         portrait orientation\n"
                 "  --stats            show the statistics (frame time, draw calls, frames per second)\n"
                 "  --frames N         stop after N frames (with --input, N frames after the input script\n"
                 "                     has ended)\n"
                 "  --screenshot FILE  with --frames, write the last frame as a PNG file\n"
                 "  --input FILE       play the player input written in FILE (steps such as \"press NAME\",\n"
                 "                     \"type TEXT\"; see proj.linux/InputScript.h)\n"
                 "  --help             this text\n");
}

// Reads a positive decimal count for --frames. A leading '-' is refused before strtoul, which
// would otherwise accept it. Trailing characters, an out-of-range value (errno set) and 0 all
// fail, and *value is written only on success: "120" gives 120, while "12a" and "0" fail.
bool parseCount(const char* text, unsigned long* value)
{
    if (!text || !*text || *text == '-') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    unsigned long parsed = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed == 0) {
        return false;
    }
    *value = parsed;
    return true;
}

// WIDTHxHEIGHT, each plain decimal digits (no sign, no spaces), 1 to 16384.
bool parseSize(const char* text, int* width, int* height)
{
    if (!text) {
        return false;
    }
    int values[2] = {0, 0};
    const char* p = text;
    // Two passes read the width and then the height, and an 'x' must follow the width. For
    // "960x640" the first pass reads 960 and stops on 'x', and the second reads 640 and stops at
    // the end.
    for (int i = 0; i < 2; ++i) {
        const char* digits = p;
        long v = 0;
        // At most six digits are taken, so v cannot overflow. A seventh digit is caught by the
        // check below, so "1234567x10" fails rather than being cut short.
        while (*p >= '0' && *p <= '9' && p - digits < 6) {
            v = v * 10 + (*p - '0');
            ++p;
        }
        // Fails when there are no digits, when a digit is left unread, or when the value is
        // outside 1 to 16384, as in "0x640".
        if (p == digits || (*p >= '0' && *p <= '9') || v < 1 || v > 16384) {
            return false;
        }
        values[i] = static_cast<int>(v);
        if (i == 0) {
            if (*p != 'x') {
                return false;
            }
            ++p;
        }
    }
    // Anything after the height, such as "960x640px", fails the whole size. The outputs are
    // written only once both parts pass.
    if (*p != '\0') {
        return false;
    }
    *width = values[0];
    *height = values[1];
    return true;
}

// A folder the client is told to use must be there, and readable or
// writable as its use needs. Prints why not and answers false.
bool checkFolder(const char* option, const std::string& path, bool writable)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        std::fprintf(stderr, "rpgclient: %s \"%s\": %s\n", option, path.c_str(),
                     errno == ENOENT ? "no such folder" : std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "rpgclient: %s \"%s\": not a folder\n", option, path.c_str());
        return false;
    }
    // Search permission (X_OK) is needed to reach files inside the folder either way. The data
    // folder must also be writable; the resources folder need only be readable.
    const int mode = writable ? (W_OK | X_OK) : (R_OK | X_OK);
    if (::access(path.c_str(), mode) != 0) {
        std::fprintf(stderr, "rpgclient: %s \"%s\": the folder cannot be %s (%s)\n", option, path.c_str(),
                     writable ? "written" : "read", std::strerror(errno));
        return false;
    }
    return true;
}

// Returns 0 to go on, else the exit status.
int parseOptions(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The next argument, if any, is the value. needValue consumes it by advancing i, so it is
        // taken as is even when it looks like another option.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        auto needValue = [&](const char* what) {
            if (!value) {
                std::fprintf(stderr, "rpgclient: %s needs %s\n", arg.c_str(), what);
                return false;
            }
            ++i;
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            printUsage(stdout);
            // -1 tells main to exit with status 0 after the help text, unlike status 2 for a usage
            // error.
            return -1;
        } else if (arg == "--portrait") {
            options->portrait = true;
        } else if (arg == "--stats") {
            options->stats = true;
        } else if (arg == "--resources") {
            if (!needValue("a folder")) return 2;
            options->resources = value;
        } else if (arg == "--data") {
            if (!needValue("a folder")) return 2;
            options->data = value;
        } else if (arg == "--screenshot") {
            if (!needValue("a file name")) return 2;
            options->screenshot = value;
        } else if (arg == "--input") {
            if (!needValue("a file name")) return 2;
            std::string error;
            // The input file is loaded during option parsing, so a bad script stops the launch
            // with status 2 before any window opens.
            if (!InputScript::load(value, &options->input, &error)) {
                std::fprintf(stderr, "rpgclient: --input \"%s\": %s\n", value, error.c_str());
                return 2;
            }
        } else if (arg == "--size") {
            if (!needValue("a size WxH")) return 2;
            if (!parseSize(value, &options->width, &options->height)) {
                std::fprintf(stderr, "rpgclient: --size wants WIDTHxHEIGHT in pixels, e.g. 960x640 (got \"%s\")\n",
                             value);
                return 2;
            }
        } else if (arg == "--frames") {
            if (!needValue("a count")) return 2;
            if (!parseCount(value, &options->frames)) {
                std::fprintf(stderr, "rpgclient: --frames wants a positive whole number (got \"%s\")\n", value);
                return 2;
            }
        } else {
            std::fprintf(stderr, "rpgclient: unknown option \"%s\"\n", arg.c_str());
            printUsage(stderr);
            return 2;
        }
    }
    // Checks that depend on several options run after the loop, so the order of the options does
    // not matter.
    if (!options->screenshot.empty() && options->frames == 0) {
        std::fprintf(stderr, "rpgclient: --screenshot needs --frames N (the screenshot is of the last frame)\n");
        return 2;
    }
    if (!options->resources.empty() && !checkFolder("--resources", options->resources, false)) {
        return 2;
    }
    if (!options->data.empty() && !checkFolder("--data", options->data, true)) {
        return 2;
    }
    // Width 0 means --size was not given, since parseSize never yields 0. With --portrait the
    // default 960x640 becomes 640x960.
    if (options->width == 0) {
        options->width = options->portrait ? 640 : 960;
        options->height = options->portrait ? 960 : 640;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    engine::keepHeapBetweenFrames();
    Options options;
    const int status = parseOptions(argc, argv, &options);
    if (status != 0) {
        // A negative status is the help case, reported to the shell as success.
        return status < 0 ? 0 : status;
    }

    // The folders are set before the controller launches, so the launch already looks in the
    // chosen places. A missing default bundle is only logged, and the run goes on.
    if (!options.resources.empty()) {
        engine::CCFileUtilsLinux::setResourceDirectory(options.resources);
    } else {
        const std::string bundle = engine::CCFileUtilsLinux::getResourceDirectory();
        struct stat info {};
        if (::stat(bundle.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            engine::CCLog("rpgclient: no data bundle at \"%s\" (the Resources folder beside the program); "
                          "the client runs on its built-in defaults; give a bundle with --resources DIR",
                          bundle.c_str());
        }
    }
    if (!options.data.empty()) {
        engine::CCFileUtilsLinux::setDataDirectory(options.data);
    }

    // With an input script the frames are counted from its end: a picture
    // is of what the script reached, however long it took on this machine.
    const bool framesAfterInput = !options.input.empty();
    // With an input script, the application gets no frame limit and the count goes to
    // InputScript::play instead. Without a script, the application itself stops after the given
    // frames.
    engine::CCApplication::setFrameLimit(framesAfterInput ? 0 : options.frames);
    engine::CCApplication::setScreenshotFile(options.screenshot);

    LaunchOptions launch;
    launch.width = options.width;
    launch.height = options.height;
    launch.portrait = options.portrait;
    launch.stats = options.stats;
    AppController controller;
    if (!controller.didFinishLaunching(launch)) {
        return 1;
    }
    InputScript::play(std::move(options.input), framesAfterInput ? options.frames : 0);
    engine::CCGLWindow* window = engine::CCGLWindow::sharedGLWindow();
    // Only a run with no frame limit gets this hint, since a counted run stops on its own.
    if (options.frames == 0 && window && window->drawsOffscreen()) {
        std::fprintf(stderr,
                     "rpgclient: there is no display, so the client draws offscreen and shows no window; it runs "
                     "until stopped (Ctrl+C). To get a picture, run it with --frames N --screenshot FILE.\n");
    }
    controller.run();

    // The loop ended on the frame limit or a closed window: shut the
    // director down (this ends the view and its window), then the
    // application object if the director did not already.
    if (engine::CCDirector* director = engine::CCDirector::existingDirector()) {
        director->purgeDirector();
    }
    delete engine::CCApplication::existingApplication();
    // The director caller's target is cleared and the window destroyed only after the director and
    // application that used them are gone.
    engine::CCDirectorCaller::setTarget(nullptr);
    engine::CCGLWindow::destroy();
    // Capture failures are read after the window is destroyed, and a failed screenshot makes the
    // exit status 1. Otherwise the status reports whether the input script failed.
    if (!options.screenshot.empty() && engine::CCGLWindow::captureFailures() > 0) {
        std::fprintf(stderr, "rpgclient: the screenshot \"%s\" was not written\n", options.screenshot.c_str());
        return 1;
    }
    return InputScript::failed() ? 1 : 0;
}
