// The run script: it starts the local game server, writes the server's
// address where the client reads it first, runs the client headless with the
// arguments given, hands back the client's exit status and stops the server,
// also when the script itself is stopped.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>

#include "tests/support/TemporaryFolders.h"

namespace run_script_test {

namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The runs that check what the client does, not what it draws, draw a
// quarter of the pixels: the software renderer's shading was most of their
// processor time, which the tests beside them wait for.
const std::string kSmall = "--size 480x320";

class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = testsupport::makeTemporaryFolder("rpgclient-runscript-");
        ASSERT_FALSE(dir.empty());
        ASSERT_EQ(mkdir((dir + "/data").c_str(), 0755), 0);
    }
    void TearDown() override { EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }

    // Runs the script on what is built, without a display; its output goes
    // to out.txt.
    int run(const std::string& arguments, const std::string& environment = "")
    {
        // The environment given comes last, so that it may name another
        // build folder.
        const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY RPG_SKIP_BUILD=1 RPG_BUILD_DIR='" +
                                    std::string(BUILD_DIR) + "' " + environment + " '" + RUN_SCRIPT + "' --data '" +
                                    dir + "/data' " + arguments + " > '" + dir + "/out.txt' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string output() const { return fileText(dir + "/out.txt"); }
    std::string serverLog() const { return fileText(dir + "/data/localserver/gameserver.log"); }

    std::string dir;
};

TEST_F(RunScriptTest, HeadlessRunWritesAPictureWithTheServerStartedAndStopped)
{
    const std::string shot = dir + "/shot.png";
    ASSERT_EQ(run("--frames 5 --screenshot '" + shot + "'"), 0) << output();

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str())) << output();
    EXPECT_EQ(image.width, 960u);
    EXPECT_EQ(image.height, 640u);
    png_image_free(&image);

    const std::string log = serverLog();
    EXPECT_NE(log.find("gameserver: accounts in " + dir + "/data/localserver/accounts.json"), std::string::npos)
        << log;
    EXPECT_NE(log.find("gameserver: stopped"), std::string::npos) << log;

    // The address the script reported is the one written for the client,
    // and the client's start kept those files (no reset of its folder).
    const std::string out = output();
    unsigned wsPort = 0, httpPort = 0;
    const size_t at = out.find("local game server on ws ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(2, std::sscanf(out.c_str() + at, "local game server on ws 127.0.0.1:%u, http 127.0.0.1:%u", &wsPort,
                             &httpPort))
        << out;
    const std::string ports[] = {"", std::to_string(wsPort), std::to_string(httpPort)};
    const std::string assets = dir + "/data/Documents/assets/";
    EXPECT_NE(fileText(assets + "platform.txt").find("http://127.0.0.1:" + ports[2] + "\tfalse\n"),
              std::string::npos);
    EXPECT_NE(fileText(assets + "config/ip.plist").find("<integer>" + ports[1] + "</integer>"),
              std::string::npos);
    EXPECT_NE(out.find("ignore reset assets"), std::string::npos) << out;
    EXPECT_EQ(out.find("versionMark not match"), std::string::npos) << out;
}

TEST_F(RunScriptTest, TheClientLogsInByItselfAndReachesTheMainSceneOnEveryRun)
{
    // The first run makes the account and a character, the second finds
    // them; both end on the main scene's home screen. A run for a picture
    // counts its frames from the end of its login, however long that took.
    for (int runNumber = 1; runNumber <= 2; ++runNumber) {
        const std::string shot = dir + "/hud.png";
        ASSERT_EQ(run(kSmall + " --frames 30 --screenshot '" + shot + "'"), 0) << output();
        const std::string out = output();
        EXPECT_NE(out.find("input script: pressed \"btn_login\""), std::string::npos) << out;
        EXPECT_NE(out.find("ChangeState"), std::string::npos) << "the main scene took its home state\n" << out;
        EXPECT_NE(out.find("init.lua: the sample scripts are loaded"), std::string::npos) << out;
        EXPECT_EQ(out.find("extension tour"), std::string::npos) << "a player's start shows no tour\n" << out;
        const std::string log = serverLog();
        EXPECT_NE(log.find("C2S_Login(2) account=player "), std::string::npos) << log;
        EXPECT_NE(log.find("S2C_CharacterData(7)"), std::string::npos) << log;
        if (runNumber == 1) {
            EXPECT_NE(log.find("C2S_CreateChar(3)"), std::string::npos) << log;
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        ASSERT_TRUE(png_image_begin_read_from_file(&image, shot.c_str())) << out;
        png_image_free(&image);
    }
    EXPECT_EQ(serverLog().find("C2S_CreateChar(3)"), std::string::npos) << "the second run made no character";
}

// The server offers the newer data version the build makes: the client
// fetches it at the login, logs in and reaches the main scene; the next run
// finds the data current.
// A picture read back as RGBA rows, top row first.
struct Picture {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> pixels;
    bool read(const std::string& path)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) {
            return false;
        }
        image.format = PNG_FORMAT_RGBA;
        width = image.width;
        height = image.height;
        pixels.assign(PNG_IMAGE_SIZE(image), 0);
        return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    }
    // The colour at the scene point (x, y), origin at the lower left.
    std::string at(int x, int y) const
    {
        const size_t i = (static_cast<size_t>(height - 1 - y) * width + x) * 4;
        return std::to_string(pixels[i]) + "," + std::to_string(pixels[i + 1]) + "," + std::to_string(pixels[i + 2]);
    }
    // Whether a pixel within d points of (x, y) is near the colour.
    bool near(int x, int y, int d, int r, int g, int b) const
    {
        for (int dy = -d; dy <= d; ++dy) {
            for (int dx = -d; dx <= d; ++dx) {
                const size_t i = (static_cast<size_t>(height - 1 - (y + dy)) * width + (x + dx)) * 4;
                if (std::abs(pixels[i] - r) <= 24 && std::abs(pixels[i + 1] - g) <= 24 &&
                    std::abs(pixels[i + 2] - b) <= 24) {
                    return true;
                }
            }
        }
        return false;
    }
};

// Asked for, the sample data's init.lua shows every script-only extension
// in the real client on the built bundle: the log says what each answered,
// and the picture shows the armature with the display it was given at run
// time and its collider polygon drawn beside it.
TEST_F(RunScriptTest, AskedForTheTourOfTheScriptOnlyExtensionsShowsItAboveTheGame)
{
    // The run logs in as the run command does, then waits for the tour's
    // last answer (the collider bodies, read once the armature has loaded on
    // its thread and played both movements), however long that takes.
    const std::string shot = dir + "/tour.png";
    const std::string input = dir + "/tour-input.txt";
    std::ofstream(input) << fileText(std::string(TEST_SOURCE_DIR) + "/scripts/autologin.txt")
                         << "expect-true 300 extension_tour ~= nil and extension_tour.results[\"collider bodies\"] ~= nil\n";
    ASSERT_EQ(run("--input '" + input + "' --frames 5 --screenshot '" + shot + "'", "RPG_EXTENSION_TOUR=1"), 0)
        << output();
    const std::string out = output();
    for (const char* line : {
             "extension tour: armature display: lamp shows beacon_glow.png as display 1",
             "extension tour: armature: movement 0 flash, frame lamp flash, movement 1 flash, movement 0 dim, "
             "movement 1 dim",
             "extension tour: collider bodies: 1 body, corners ",
             "extension tour: table view: 3 cells made for 1000 rows 40 high",
             "extension tour: controls: button heard 1 event(s), margins 8 and 2",
             "extension tour: colour picker: hue 180, saturation 1, brightness 1",
             "extension tour: value controls: slider 4 (",
             "extension tour: edit box: holds 'tour'",
             "extension tour: scene: canvas 480x320, 1 child node(s)",
             "extension tour: components: CCComAttribute CCComController",
             "extension tour: triggers: 1 configuration call(s)",
             "extension tour: layout: btn_close of newgui/alert-yesnook.json with margin 1 2 3 4",
         }) {
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
    EXPECT_EQ(out.find("[LUA ERROR]"), std::string::npos) << out;
    EXPECT_EQ(out.find(": failed: "), std::string::npos) << out;
    EXPECT_EQ(out.find("skipped,"), std::string::npos) << out;

    // Where the tour put the armature: its box, twice the lamp post's size
    // (the post 16 x 80 under the 32 x 32 lamp).
    int x = 0, y = 0, w = 0, h = 0;
    const size_t at = out.find("extension tour: armature box: ");
    ASSERT_NE(at, std::string::npos) << out;
    ASSERT_EQ(4, std::sscanf(out.c_str() + at, "extension tour: armature box: %d,%d %dx%d", &x, &y, &w, &h)) << out;
    EXPECT_EQ("32x96", std::to_string(w) + "x" + std::to_string(h));
    Picture picture;
    ASSERT_TRUE(picture.read(shot)) << out;
    ASSERT_EQ(960u, picture.width);
    const int middle = x + w / 2;
    // The armature tool's fill colours: the post's, and the glow's, which
    // the lamp shows in place of its own; beside the post, the backdrop.
    EXPECT_EQ("60,140,100", picture.at(middle, y + 30)) << "the post";
    EXPECT_EQ("254,254,166", picture.at(middle, y + h - 16)) << "the glow added at run time";
    EXPECT_EQ("16,16,24", picture.at(middle - 40, y + 30)) << "the backdrop";
    // The post's contour, 120 points to the right: the outline in the
    // drawing colour, the inside clear.
    EXPECT_TRUE(picture.near(middle + 120 - 8, y + 40, 2, 255, 255, 255)) << picture.at(middle + 112, y + 40);
    EXPECT_EQ("16,16,24", picture.at(middle + 120, y + 40)) << "inside the drawn polygon";
}

TEST_F(RunScriptTest, OfferedUpdateIsFetchedAndTheClientGoesOnToTheMainScene)
{
    const std::string assets = dir + "/data/Documents/assets/";
    ASSERT_EQ(run(kSmall + " --frames 30", "RPG_OFFER_UPDATE=1"), 0) << output();
    std::string out = output();
    EXPECT_NE(out.find("UpdateCompeleted"), std::string::npos) << out;
    EXPECT_NE(out.find("ChangeState"), std::string::npos) << "the main scene took its home state\n" << out;
    EXPECT_EQ("1", fileText(assets + "pkgVersion"));
    EXPECT_EQ(fileText(std::string(TEST_SOURCE_DIR) + "/tools/bundle/update/notes/update.txt"),
              fileText(assets + "notes/update.txt"));
    EXPECT_NE(serverLog().find("/assets_v000001/modify.lst"), std::string::npos) << serverLog();

    ASSERT_EQ(run(kSmall + " --frames 30", "RPG_OFFER_UPDATE=1"), 0) << output();
    out = output();
    EXPECT_EQ(out.find("UpdateCompeleted"), std::string::npos) << "nothing more to fetch\n" << out;
    EXPECT_NE(out.find("ChangeState"), std::string::npos) << out;
}

size_t occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// A player logs out from the profile twice and once through the Escape
// box, and each time logs in again on the login scene made anew; every
// press on the way is answered.
TEST_F(RunScriptTest, LoggingOutAndInAgainWorksEveryTime)
{
    // Each login scene's splash takes the touches for its first three seconds.
    // Each step waits for what it needs, however long that takes: the new
    // character's dialog or the main bar after the login, then the mail
    // box, which opens after each login.
    const std::string login = "wait 3\npress btn_tjfwq\npress pnl_username\nerase 64\ntype player\n"
                              "press pnl_password\nerase 64\ntype player\npress btn_login\n"
                              "press-if-shown btn_05 60 until btn_battle\n"
                              "press-if-shown btn_start 60 until btn_battle\n"
                              "expect maillist 60\nclose\n";
    const std::string logout = "press btn_userdetail\nwait 1\npress btn_logout\nwait 2\n";
    {
        std::ofstream route(dir + "/route.txt");
        route << "timeout 60\nwait 3\npress-if-shown btn_close 60\npress LoginPanel\n" << login << logout << login
              << logout << login << "back\nwait 1\npress btn_yes\nwait 2\n" << login << "quit\n";
    }
    ASSERT_EQ(run(kSmall + " --input '" + dir + "/route.txt'"), 0) << output();
    const std::string out = output();
    EXPECT_EQ(out.find("is not there to press"), std::string::npos) << out;
    EXPECT_EQ(occurrences(out, "\"player-info\":\"btn_logout\" is clicked"), 2u) << out;
    EXPECT_EQ(occurrences(out, "\"alert-yesnook\":\"btn_yes\" is clicked"), 1u) << out;
    EXPECT_EQ(occurrences(out, "\"login-account\":\"btn_login\" is clicked"), 4u) << out;
    EXPECT_EQ(occurrences(serverLog(), "C2S_Login(2) account=player"), 4u) << serverLog();
    EXPECT_EQ(occurrences(out, "ChangeState"), 4u) << "the main scene is entered after each login\n" << out;
}

TEST_F(RunScriptTest, AutomaticLoginCanBeLeftToThePlayer)
{
    ASSERT_EQ(run("--frames 120", "RPG_AUTOLOGIN=0"), 0) << output();
    EXPECT_EQ(output().find("input script"), std::string::npos) << output();
    EXPECT_EQ(serverLog().find("C2S_Login(2)"), std::string::npos) << serverLog();
}

// The automatic login on a server that keeps "player" with another
// password: the server refuses the login, and a player's run that logs in
// by itself ends with one line saying what did not show and status 1,
// instead of waiting behind the refusal's message box until stopped. The
// server stops with it.
TEST_F(RunScriptTest, ARefusedAutomaticLoginEndsTheRunWithOneLineAndStatus1)
{
    ASSERT_EQ(mkdir((dir + "/data/localserver").c_str(), 0755), 0);
    {
        std::ofstream accounts(dir + "/data/localserver/accounts.json");
        accounts << "{\"nextRoleId\": 4096, \"accounts\": [{\"account\": \"player\", "
                    "\"secret\": \"00000000000000000000000000000000\", \"characters\": []}]}\n";
    }
    ASSERT_EQ(run(kSmall, "RPG_AUTOLOGIN=1"), 1) << output();
    const std::string out = output();
    EXPECT_NE(serverLog().find("S2C_Login(2) result=1 (wrong password)"), std::string::npos) << serverLog();
    EXPECT_EQ(occurrences(out, "did not show within"), 1u) << out;
    EXPECT_NE(out.find("\"btn_battle\" did not show within 90 s; the run ends with status 1"), std::string::npos)
        << out;
    EXPECT_NE(serverLog().find("gameserver: stopped"), std::string::npos) << serverLog();
}

// A press the script cannot make (its widget never shows, or never takes a
// touch) ends the run at once with one line and status 1, instead of the
// client running on with nothing left to drive it. The frames asked for
// would end a run whose script merely stopped, with status 0.
TEST_F(RunScriptTest, APressThatCannotBeMadeEndsTheRunWithOneLineAndStatus1)
{
    {
        std::ofstream route(dir + "/route.txt");
        route << "wait 1\npress btn_nowhere\npress btn_never\n";
    }
    ASSERT_EQ(run(kSmall + " --frames 5 --input '" + dir + "/route.txt'"), 1) << output();
    const std::string out = output();
    EXPECT_EQ(occurrences(out, "the run ends with status 1"), 1u) << out;
    EXPECT_NE(out.find("input script, line 2: no widget \"btn_nowhere\" could be pressed within 30 s; the run ends "
                       "with status 1"),
              std::string::npos)
        << out;
    EXPECT_NE(serverLog().find("gameserver: stopped"), std::string::npos) << serverLog();
}

TEST_F(RunScriptTest, TheFirstLoginSceneAsksForTheServersNotice)
{
    // The notice shows once it is fetched.
    {
        std::ofstream input(dir + "/notice.txt");
        input << "expect btn_close 60\n";
    }
    ASSERT_EQ(run(kSmall + " --frames 1 --input '" + dir + "/notice.txt'"), 0) << output();
    EXPECT_NE(serverLog().find("/notice.txt"), std::string::npos) << serverLog();
}

TEST_F(RunScriptTest, OnlyARunForAPictureLogsInByItself)
{
    // Stand-ins for the built programs: the client says what it was given,
    // the server names its ports and waits to be stopped.
    const std::string stubs = dir + "/stubs";
    ASSERT_EQ(mkdir(stubs.c_str(), 0755), 0);
    {
        std::ofstream client(stubs + "/rpgclient");
        client << "#!/bin/sh\necho \"client given: $*\"\n";
        std::ofstream server(stubs + "/gameserver");
        server << "#!/bin/sh\necho 'gameserver: ws 127.0.0.1:1 http 127.0.0.1:2'\nexec sleep 30\n";
    }
    ASSERT_EQ(chmod((stubs + "/rpgclient").c_str(), 0755), 0);
    ASSERT_EQ(chmod((stubs + "/gameserver").c_str(), 0755), 0);
    const struct {
        const char* arguments;
        const char* environment;
        bool logsIn;
    } cases[] = {
        {"", "", false},                                   // a player's run: the login waits
        {"--frames 5 --screenshot x.png", "", true},       // a picture: of the main scene
        {"", "RPG_AUTOLOGIN=1", true},
        {"--frames 5", "RPG_AUTOLOGIN=0", false},
        {"--frames 5 --input own.txt", "", false},         // the arguments' own script instead
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(c.arguments, std::string(c.environment) + " RPG_BUILD_DIR='" + stubs + "'"), 0) << output();
        const std::string out = output();
        EXPECT_EQ(out.find("autologin.txt") != std::string::npos, c.logsIn)
            << "arguments \"" << c.arguments << "\", environment \"" << c.environment << "\"\n" << out;
        EXPECT_NE(out.find(std::string("client given: ")), std::string::npos) << out;
    }
}

TEST_F(RunScriptTest, TheClientsFailureIsPassedOnAndTheServerStillStops)
{
    EXPECT_EQ(run("--frames zero"), 2);
    EXPECT_NE(output().find("--frames wants a positive whole number"), std::string::npos) << output();
    EXPECT_NE(serverLog().find("gameserver: stopped"), std::string::npos) << serverLog();
}

TEST_F(RunScriptTest, ADataFolderFromAnEarlierVersionIsResetBeforeTheAddressIsWritten)
{
    // What the updater left for an older application: the client would
    // empty the folder at its start, taking the server's address with it.
    const std::string assets = dir + "/data/Documents/assets/";
    ASSERT_EQ(std::system(("mkdir -p '" + assets + "' && printf 0.9 > '" + assets + "versionMark' && echo old > '" +
                           assets + "stale.txt'").c_str()),
              0);
    ASSERT_EQ(run("--frames 1"), 0) << output();
    struct stat info {};
    EXPECT_NE(stat((assets + "stale.txt").c_str(), &info), 0) << "the old folder was emptied";
    EXPECT_EQ(fileText(assets + "versionMark"), fileText(std::string(BUILD_DIR) + "/Resources/ipaVersion"));
    EXPECT_NE(fileText(assets + "platform.txt").find("http://127.0.0.1:"), std::string::npos);
    EXPECT_NE(output().find("ignore reset assets"), std::string::npos) << output();
}

// Whether a process of this test (its folder in the command line) is alive.
bool processLeft(const std::string& dir)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string command = fileText(entry.path().string() + "/cmdline");
        std::replace(command.begin(), command.end(), '\0', ' ');
        if (command.find(dir + "/data") != std::string::npos)
            return true;
    }
    return false;
}

TEST_F(RunScriptTest, StoppingTheScriptStopsTheClientAndTheServer)
{
    // Ctrl+C reaches the whole process group; a stop from a supervisor
    // reaches the script alone.
    struct Case {
        const char* what;
        int signal;
        bool group;
    } cases[] = {{"Ctrl+C", SIGINT, true}, {"a stop of the script", SIGTERM, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = dir + "/out.txt";
        // Nothing of the case before may pass for this one's.
        std::remove(out.c_str());
        std::remove((dir + "/data/localserver/gameserver.log").c_str());
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setpgid(0, 0);
            signal(SIGINT, SIG_DFL);
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
            dup2(fd, 2);
            const std::string data = dir + "/data";
            execl("/usr/bin/env", "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "RPG_SKIP_BUILD=1",
                  (std::string("RPG_BUILD_DIR=") + BUILD_DIR).c_str(), RUN_SCRIPT, "--data", data.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        setpgid(pid, pid);
        // Until the client is up and drawing.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (output().find("draws offscreen") == std::string::npos && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_NE(output().find("draws offscreen"), std::string::npos) << output();
        kill(c.group ? -pid : pid, c.signal);
        int status = 0;
        const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        pid_t done = 0;
        while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < stopBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done == 0) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the script did not stop: " << output();
        }
        // The shell may end itself by the signal after its trap has run.
        EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal) ||
                    (WIFSIGNALED(status) && WTERMSIG(status) == c.signal))
            << "status " << status << "\n" << output();
        EXPECT_NE(serverLog().find("gameserver: stopped"), std::string::npos) << serverLog();
        EXPECT_FALSE(processLeft(dir)) << "the client or the server outlived the script";
    }
}

} // namespace

} // namespace run_script_test
