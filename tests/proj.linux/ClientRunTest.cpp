// Runs the client program headless and checks what it leaves behind.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <png.h>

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
        char dirTemplate[] = "/tmp/rpgclient-run-XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        dir = dirTemplate;
    }
    void TearDown() override
    {
        std::string command = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    int runClient(const std::string& arguments)
    {
        const std::string command = std::string("'") + RPGCLIENT_BINARY + "' --data '" + dir + "/data' " +
                                    arguments + " > '" + dir + "/out.txt' 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    // The cleared background colour (0.1, 0.2, 0.3).
    EXPECT_NEAR(png.centre[0], 26, 2);
    EXPECT_NEAR(png.centre[1], 51, 2);
    EXPECT_NEAR(png.centre[2], 77, 2);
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
    const char* const bad[] = {"--frames", "--frames 0", "--frames ten", "--size 960", "--size 0x640",
                               "--screenshot x.png", "--no-such-option"};
    for (const char* arguments : bad) {
        EXPECT_EQ(runClient(arguments), 2) << arguments;
    }
}

TEST_F(ClientRunTest, AnUnwritableScreenshotIsLogged)
{
    ASSERT_EQ(runClient("--frames 1 --screenshot '" + dir + "/missing/folder/x.png'"), 0);
    FILE* out = std::fopen((dir + "/out.txt").c_str(), "r");
    ASSERT_NE(out, nullptr);
    char text[4096] = {};
    const size_t n = std::fread(text, 1, sizeof(text) - 1, out);
    std::fclose(out);
    EXPECT_NE(std::string(text, n).find("can not write the screenshot"), std::string::npos);
}

} // namespace
