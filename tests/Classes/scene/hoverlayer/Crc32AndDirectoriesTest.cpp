// The updater's checksum and the cached directory maker.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <zlib.h>

#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"

namespace {

TEST(GetCrc32, IsTheTableCrcWithoutInversions)
{
    EXPECT_EQ(0xCA6598D0u, GetCrc32("abc", 3));
    // zlib's CRC-32 of the same bytes inverts before and after.
    EXPECT_EQ(0x352441C2u, crc32(0, reinterpret_cast<const Bytef*>("abc"), 3));
    EXPECT_EQ(0u, GetCrc32("abc", 0));
    EXPECT_EQ(0u, GetCrc32(nullptr, 5));
    // Pieces chain to the checksum of the whole.
    const std::string text = "the quick brown fox jumps over the lazy dog";
    EXPECT_EQ(GetCrc32(text.data(), static_cast<int>(text.size())),
              Crc32Append(Crc32Append(0, text.data(), 10), text.data() + 10, text.size() - 10));
}

class MkdirExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/updater-mkdir-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        root = pattern;
        mkdirExForget();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(root);
        mkdirExForget();
    }
    std::string root;
};

TEST_F(MkdirExTest, MakesTheFoldersOfAFilePathButNotTheFile)
{
    const std::string path = root + "/a/b/c/file.txt";
    EXPECT_TRUE(mkdirEx(path, root.size(), true));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/a/b/c"));
    EXPECT_FALSE(std::filesystem::exists(path));
    struct stat st {};
    ASSERT_EQ(0, stat((root + "/a/b").c_str(), &st));

    EXPECT_TRUE(mkdirEx(root + "/x/y", root.size(), false));
    EXPECT_TRUE(std::filesystem::is_directory(root + "/x/y"));
}

TEST_F(MkdirExTest, AFailureIsRememberedForTheRun)
{
    // A file where a folder should be: the folder can not be made.
    { FILE* f = fopen((root + "/blocked").c_str(), "w"); fclose(f); }
    EXPECT_FALSE(mkdirEx(root + "/blocked/inner/file", root.size(), true));
    std::filesystem::remove(root + "/blocked");
    EXPECT_FALSE(mkdirEx(root + "/blocked/inner/file", root.size(), true));
    mkdirExForget();
    EXPECT_TRUE(mkdirEx(root + "/blocked/inner/file", root.size(), true));
    // Nothing to handle gives false.
    EXPECT_FALSE(mkdirEx("name", 10, true));
}

} // namespace
