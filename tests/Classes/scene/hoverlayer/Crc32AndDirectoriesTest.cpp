// The updater's checksum and the cached directory maker.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <zlib.h>

#include "Classes/scene/hoverlayer/Crc32AndDirectories.h"
#include "tests/support/TemporaryFolders.h"

namespace crc32_and_directories_test {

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

// A writer that ran zlib's crc32 over what it wrote gives the same answer
// as the table CRC over the bytes, at every length (a few hit zlib's and
// the table's inner steps on their edges).
TEST(GetCrc32, FollowsFromZlibsCrcAndTheLength)
{
    std::string bytes(3u << 20, '\0');
    unsigned state = 7;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    for (size_t length : {size_t{0}, size_t{1}, size_t{3}, size_t{7}, size_t{8}, size_t{9}, size_t{31}, size_t{32},
                          size_t{4097}, size_t{65536}, bytes.size() - 5, bytes.size()}) {
        SCOPED_TRACE(length);
        const uint32_t zlibCrc =
            static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(length)));
        EXPECT_EQ(Crc32Append(0, bytes.data(), length), Crc32FromZlibCrc(zlibCrc, length));
    }
    // A file of zero bytes alone: nothing in the bytes hides the length.
    const std::string zeros(1000, '\0');
    EXPECT_EQ(0u, Crc32FromZlibCrc(static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), 1000)),
                                   1000));
}

class MkdirExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::makeTemporaryFolder("updater-mkdir-");
        ASSERT_FALSE(root.empty());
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

} // namespace crc32_and_directories_test
