// Runs the client program headless and checks what it leaves behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "tests/support/TemporaryFolders.h"

namespace client_run_test {

namespace {

struct PngInfo {
    bool ok = false;
    unsigned width = 0;
    unsigned height = 0;
    unsigned char centre[3] = {};
};

PngInfo readPng(const std::string& path)
{
    PngInfo info;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return info;
    }
    image.format = PNG_FORMAT_RGB;
    std::string pixels(PNG_IMAGE_SIZE(image), '\0');
    if (!png_image_finish_read(&image, nullptr, &pixels[0], 0, nullptr)) {
        return info;
    }
    info.ok = true;
    info.width = image.width;
    info.height = image.height;
    const size_t at = (static_cast<size_t>(image.height / 2) * image.width + image.width / 2) * 3;
    for (int i = 0; i < 3; ++i) {
        info.centre[i] = static_cast<unsigned char>(pixels[at + i]);
    }
    return info;
}

class ClientRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("rpgclient-run-");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(mkdir((dir + "/data").c_str(), 0755), 0);
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    // Runs the client (or `program`) with the data folder in the test's
    // folder; `environment` goes in front of the command (env assignments).
    int runClient(const std::string& arguments, const std::string& environment = "",
                  const std::string& program = RPGCLIENT_BINARY)
    {
        const std::string command = environment + " '" + program + "' --data '" + dir + "/data' " + arguments +
                                    " > '" + dir + "/out.txt' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string output() const
    {
        std::ifstream in(dir + "/out.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    int countInOutput(const std::string& what) const
    {
        const std::string text = output();
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }
    std::string dir;
};

TEST_F(ClientRunTest, TenFramesHeadlessLeaveA960By640Screenshot)
{
    const std::string shot = dir + "/out.png";
    ASSERT_EQ(runClient("--frames 10 --screenshot '" + shot + "'"), 0);
    const PngInfo png = readPng(shot);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 960u);
    EXPECT_EQ(png.height, 640u);
    // The client starts on the login scene under its splash, which lies
    // above everything else of the scene for its first seconds. At the
    // centre the bundle's splash shows its flat crimson ribbon (#B8403A).
    EXPECT_NEAR(png.centre[0], 184, 2);
    EXPECT_NEAR(png.centre[1], 64, 2);
    EXPECT_NEAR(png.centre[2], 58, 2);
}

// Bright pixels in the lower left corner, where the statistics show.
int brightPixelsInCorner(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return -1;
    }
    image.format = PNG_FORMAT_RGB;
    std::string pixels(PNG_IMAGE_SIZE(image), '\0');
    if (!png_image_finish_read(&image, nullptr, &pixels[0], 0, nullptr)) {
        return -1;
    }
    int bright = 0;
    for (unsigned y = image.height - 120; y < image.height; ++y) {
        for (unsigned x = 0; x < 120; ++x) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(&pixels[(y * image.width + x) * 3]);
            bright += (p[0] > 200 && p[1] > 200 && p[2] > 200) ? 1 : 0;
        }
    }
    return bright;
}

// The bands of rows, counted from the bottom of the picture, in which the
// lower left corner has bright pixels: one band per line of text. A glyph
// may leave a row or two unlit inside its line; a band ends at three unlit
// rows in a row.
std::vector<std::pair<unsigned, unsigned>> brightBandsInCorner(const std::string& path)
{
    std::vector<std::pair<unsigned, unsigned>> bands;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return bands;
    image.format = PNG_FORMAT_RGB;
    std::string pixels(PNG_IMAGE_SIZE(image), '\0');
    if (!png_image_finish_read(&image, nullptr, &pixels[0], 0, nullptr)) return bands;
    unsigned unlit = 3;
    for (unsigned up = 0; up < 120; ++up) {
        const unsigned y = image.height - 1 - up;
        bool bright = false;
        for (unsigned x = 0; x < 120 && !bright; ++x) {
            const unsigned char* p = reinterpret_cast<const unsigned char*>(&pixels[(y * image.width + x) * 3]);
            bright = p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
        if (!bright) {
            ++unlit;
            continue;
        }
        if (unlit >= 3) bands.push_back({up, up});
        bands.back().second = up;
        unlit = 0;
    }
    return bands;
}

TEST_F(ClientRunTest, StatisticsShowOnlyWhenAskedFor)
{
    const std::string shot = dir + "/stats.png";
    // Past half a second of frames, so the labels show measured values.
    ASSERT_EQ(runClient("--stats --frames 40 --screenshot '" + shot + "'"), 0) << output();
    const int withStats = brightPixelsInCorner(shot);
    EXPECT_GT(withStats, 300) << "three lines of digits";
    // Three lines apart from each other, none drawn over the next.
    const auto bands = brightBandsInCorner(shot);
    ASSERT_EQ(bands.size(), 3u) << "the lines of the statistics run into each other";
    for (const auto& band : bands) EXPECT_LT(band.second - band.first, 34u) << "a line taller than its place";
    ASSERT_EQ(runClient("--frames 40 --screenshot '" + shot + "'"), 0);
    EXPECT_EQ(brightPixelsInCorner(shot), 0);
}

TEST_F(ClientRunTest, SizeAndPortraitChooseTheWindow)
{
    const std::string shot = dir + "/portrait.png";
    ASSERT_EQ(runClient("--portrait --frames 2 --screenshot '" + shot + "'"), 0);
    PngInfo png = readPng(shot);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 640u);
    EXPECT_EQ(png.height, 960u);

    ASSERT_EQ(runClient("--size 320x200 --frames 1 --screenshot '" + shot + "'"), 0);
    png = readPng(shot);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 320u);
    EXPECT_EQ(png.height, 200u);
}

TEST_F(ClientRunTest, BadOptionsAreRefusedWithAClearMessage)
{
    ASSERT_EQ(std::system(("touch '" + dir + "/file'").c_str()), 0);
    const std::string missing = "'" + dir + "/missing'";
    const std::string file = "'" + dir + "/file'";
    const struct {
        std::string arguments;
        const char* message;
    } bad[] = {
        {"--frames", "--frames needs a count"},
        {"--frames 0", "positive whole number"},
        {"--frames ten", "positive whole number"},
        {"--size 960", "WIDTHxHEIGHT"},
        {"--size 0x640", "WIDTHxHEIGHT"},
        {"--size +960x640", "WIDTHxHEIGHT"},
        {"--size ' 960x640'", "WIDTHxHEIGHT"},
        {"--size '960x 640'", "WIDTHxHEIGHT"},
        {"--size 960x-640", "WIDTHxHEIGHT"},
        {"--size 960x640x", "WIDTHxHEIGHT"},
        {"--size 960X640", "WIDTHxHEIGHT"},
        {"--size 99999999999x640", "WIDTHxHEIGHT"},
        {"--size 16385x640", "WIDTHxHEIGHT"},
        {"--screenshot x.png", "--screenshot needs --frames"},
        {"--no-such-option", "unknown option"},
        {"--resources " + missing, "no such folder"},
        {"--resources " + file, "not a folder"},
        {"--data " + missing, "no such folder"},
        {"--data " + file, "not a folder"},
    };
    for (const auto& c : bad) {
        EXPECT_EQ(runClient(c.arguments), 2) << c.arguments;
        EXPECT_EQ(countInOutput(c.message), 1) << c.arguments << ": " << output();
    }
    // Root reads and writes every folder, so as root the permission cases run
    // the client as the unprivileged user nobody, from a copy it can reach.
    std::string asUser;
    std::string program = RPGCLIENT_BINARY;
    if (geteuid() == 0) {
        const uid_t nobody = 65534;
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
        ASSERT_EQ(std::system(("setpriv --reuid=65534 --regid=65534 --clear-groups test -x '" + dir + "'").c_str()), 0)
            << "the user nobody can not reach " << dir << ": a folder above it is closed to others (TMPDIR)";
        ASSERT_EQ(chown((dir + "/data").c_str(), nobody, nobody), 0);
        program = dir + "/rpgclient";
        ASSERT_EQ(std::system(("cp '" + std::string(RPGCLIENT_BINARY) + "' '" + program + "'").c_str()), 0);
        asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups";
    }
    const std::string locked = dir + "/locked";
    ASSERT_EQ(mkdir(locked.c_str(), 0), 0);
    EXPECT_EQ(runClient("--resources '" + locked + "'", asUser, program), 2) << output();
    EXPECT_EQ(countInOutput("cannot be read"), 1) << output();
    EXPECT_EQ(runClient("--data '" + locked + "'", asUser, program), 2) << output();
    EXPECT_EQ(countInOutput("cannot be written"), 1) << output();
}

TEST_F(ClientRunTest, AScreenshotThatCannotBeWrittenFailsTheRun)
{
    EXPECT_EQ(runClient("--frames 1 --screenshot '" + dir + "/missing/folder/x.png'"), 1);
    EXPECT_EQ(countInOutput("can not write the screenshot"), 1) << output();
    EXPECT_EQ(countInOutput("was not written"), 1) << output();
}

TEST_F(ClientRunTest, AMissingDefaultBundleIsReportedOnce)
{
    // A copy of the program in a folder of its own, with no bundle beside it.
    const std::string bin = dir + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0755), 0);
    ASSERT_EQ(std::system(("cp '" + std::string(RPGCLIENT_BINARY) + "' '" + bin + "/rpgclient'").c_str()), 0);
    ASSERT_EQ(runClient("--frames 2", "", bin + "/rpgclient"), 0);
    EXPECT_EQ(countInOutput("no data bundle at \"" + bin + "/Resources/\""), 1) << output();

    ASSERT_EQ(mkdir((bin + "/Resources").c_str(), 0755), 0);
    ASSERT_EQ(runClient("--frames 2", "", bin + "/rpgclient"), 0);
    EXPECT_EQ(countInOutput("no data bundle"), 0) << output();
}

TEST_F(ClientRunTest, WithoutADisplayTheClientSaysOnceThatItDrawsOffscreen)
{
    const std::string noDisplay = "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY";
    // Without --frames it runs until stopped; a termination signal ends it
    // cleanly. The signal comes late enough for a start on a busy machine.
    EXPECT_EQ(runClient("", noDisplay + " timeout --preserve-status -s TERM 6"), 0) << output();
    EXPECT_EQ(countInOutput("draws offscreen and shows no window"), 1) << output();
    EXPECT_EQ(countInOutput("--frames N --screenshot FILE"), 1) << output();
    EXPECT_EQ(countInOutput("XDG_RUNTIME_DIR"), 0) << output();

    // Asked for a number of frames, it has nothing to explain.
    EXPECT_EQ(runClient("--frames 2", noDisplay), 0) << output();
    EXPECT_EQ(countInOutput("offscreen"), 0) << output();
}

// A save killed between its temporary file and the rename leaves the
// temporary file: the next start removes those of the user defaults, of the
// files in the data folder (device identifier, account) and of the updater,
// and nothing else.
TEST_F(ClientRunTest, TemporaryFilesOfSavesKilledMidwayAreRemovedAtTheNextStart)
{
    const std::string data = dir + "/data/";
    const std::string assets = data + "Documents/assets/";
    ASSERT_EQ(std::system(("mkdir -p '" + data + "Caches' '" + assets + "downloadCache/parts'").c_str()), 0);
    // The assets folder is the bundle's version's, so the start keeps it.
    std::ifstream mark(std::string(TEST_SOURCE_DIR) + "/tools/bundle/files/ipaVersion");
    std::stringstream version;
    version << mark.rdbuf();
    std::ofstream(assets + "versionMark") << version.str();
    const std::vector<std::string> left = {"Caches/UserDefault.xml.tmp.Ab3dE9", "device_id.tmp.x1Y2z3",
                                           "channel_account.txt.tmp.QQQQQQ", "Documents/assets/pkgVersion.tmp.a1b2c3",
                                           "Documents/assets/downloadCache/~part-4242-7"};
    const std::vector<std::string> kept = {"Caches/notes.tmp.txt", "device_id.tmp.short", "Documents/keep.tmp.abcdef.x",
                                           "Documents/assets/downloadCache/parts/big.bin"};
    for (const std::string& name : left)
        std::ofstream(data + name) << "half a save";
    for (const std::string& name : kept)
        std::ofstream(data + name) << "not a temporary file";
    ASSERT_EQ(runClient("--frames 2"), 0) << output();
    for (const std::string& name : left)
        EXPECT_NE(0, access((data + name).c_str(), F_OK)) << name << " is still there";
    for (const std::string& name : kept)
        EXPECT_EQ(0, access((data + name).c_str(), F_OK)) << name << " was removed";
}

} // namespace

} // namespace client_run_test
