// The run script: it starts the local game server, writes the server's
// address where the client reads it first, runs the client headless with the
// arguments given, hands back the client's exit status and stops the server.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <png.h>

namespace {

std::string fileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RunScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char dirTemplate[] = "/tmp/rpgclient-runscript-XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        dir = dirTemplate;
        ASSERT_EQ(mkdir((dir + "/data").c_str(), 0755), 0);
    }
    void TearDown() override { EXPECT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }

    // Runs the script on what is built, without a display; its output goes
    // to out.txt.
    int run(const std::string& arguments)
    {
        const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY RPG_SKIP_BUILD=1 RPG_BUILD_DIR='") +
                                    BUILD_DIR + "' '" + RUN_SCRIPT + "' --data '" + dir + "/data' " + arguments +
                                    " > '" + dir + "/out.txt' 2>&1";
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
    std::smatch ports;
    const std::string out = output();
    ASSERT_TRUE(std::regex_search(out, ports, std::regex("local game server on ws 127\\.0\\.0\\.1:(\\d+), "
                                                         "http 127\\.0\\.0\\.1:(\\d+)")))
        << out;
    const std::string assets = dir + "/data/Documents/assets/";
    EXPECT_NE(fileText(assets + "platform.txt").find("http://127.0.0.1:" + ports[2].str() + "\tfalse\n"),
              std::string::npos);
    EXPECT_NE(fileText(assets + "config/ip.plist").find("<integer>" + ports[1].str() + "</integer>"),
              std::string::npos);
    EXPECT_NE(out.find("ignore reset assets"), std::string::npos) << out;
    EXPECT_EQ(out.find("versionMark not match"), std::string::npos) << out;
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

} // namespace
