/*
 * Checks the Linux file utilities. It tests which relative and absolute paths count as existing,
 * how the data, writable, caches and resource folders are derived from settings, XDG_DATA_HOME,
 * HOME, the current directory and the program's location, and that changing the resource folder
 * discards cached lookups. Each test sets the static folders before asking for the shared instance
 * and ends with purgeFileUtils, so the next test gets a new instance.
 */
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "tests/engine/platform/FileTestSupport.h"
#include "tests/support/EnvironmentGuard.h"

namespace file_utils_linux_test {

using namespace engine;

TEST(FileUtilsLinux, ExistenceTests)
{
    filetest::TempDir dir;
    CCFileUtilsLinux::setResourceDirectory(dir.path() + "Resources");
    CCFileUtilsLinux::setDataDirectory(dir.path() + "data");
    CCFileUtils* fu = CCFileUtils::sharedFileUtils();
    // The overlay is the "assets/" folder under the writable path, outside the resource folder.
    std::string overlay = fu->getWritablePath() + "assets/";
    filetest::writeFile(dir.path() + "Resources/ui/bundled.png", "b");
    filetest::writeFile(overlay + "ui/updated.png", "o");

    struct Case {
        std::string path;
        bool exists;
    };
    // The empty path never exists. A relative name is checked against the resource folder only,
    // even when the overlay holds it. An absolute path is checked as given, and a folder such as
    // the overlay's "ui" also counts as existing.
    const Case cases[] = {
        {"", false},
        {"ui/bundled.png", true},
        {"ui/updated.png", false},  // relative paths are asked of the resource folder only
        {overlay + "ui/updated.png", true},
        {overlay + "ui", true},
        {dir.path() + "none.png", false},
        {"ui/none.png", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fu->isFileExist(c.path), c.exists) << "'" << c.path << "'";
    EXPECT_TRUE(fu->isAbsolutePath("/a"));
    EXPECT_FALSE(fu->isAbsolutePath("a/b"));
    EXPECT_FALSE(fu->isAbsolutePath(""));
    // Dropping the shared instance keeps these folders from carrying over into the next test.
    CCFileUtils::purgeFileUtils();
}

TEST(FileUtilsLinux, FolderLayoutDefaultsAndSetters)
{
    filetest::TempDir dir;
    testsupport::EnvironmentGuard env;

    env.set("XDG_DATA_HOME", dir.path() + "xdg");
    // An empty data directory is derived again from XDG_DATA_HOME, giving "<xdg>/rpgclient/".
    CCFileUtilsLinux::setDataDirectory("");
    EXPECT_EQ(CCFileUtilsLinux::getDataDirectory(), dir.path() + "xdg/rpgclient/");
    CCFileUtils* fu = CCFileUtils::sharedFileUtils();
    EXPECT_EQ(fu->getWritablePath(), dir.path() + "xdg/rpgclient/Documents/");
    // Documents and Caches are created as folders, not just named.
    EXPECT_TRUE(filetest::exists(dir.path() + "xdg/rpgclient/Documents"));
    EXPECT_EQ(CCFileUtilsLinux::getCachesDirectory(), dir.path() + "xdg/rpgclient/Caches/");
    EXPECT_TRUE(filetest::exists(dir.path() + "xdg/rpgclient/Caches"));

    // A relative XDG_DATA_HOME is not valid and is ignored.
    env.set("XDG_DATA_HOME", "relative");
    // With no usable XDG_DATA_HOME, the fallback is HOME plus ".local/share/rpgclient/".
    env.set("HOME", dir.path() + "home");
    CCFileUtilsLinux::setDataDirectory("");
    EXPECT_EQ(CCFileUtilsLinux::getDataDirectory(), dir.path() + "home/.local/share/rpgclient/");

    // Folders given relative to the current directory become absolute.
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    // The "./" is resolved against the current directory and a trailing "/" is added.
    CCFileUtilsLinux::setResourceDirectory("./Res");
    EXPECT_EQ(CCFileUtilsLinux::getResourceDirectory(), std::string(cwd) + "/Res/");
    CCFileUtilsLinux::setResourceDirectory(dir.path() + "Resources/");
    EXPECT_EQ(CCFileUtilsLinux::getResourceDirectory(), dir.path() + "Resources/");

    // Without a setting the resource folder is Resources/ beside the program.
    CCFileUtilsLinux::setResourceDirectory("");
    char exe[4096] = {};
    // readlink does not NUL-terminate. The zeroed buffer and the size minus one keep exe a
    // terminated string.
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::string program(exe);
    // Keeping everything through the last slash leaves the program's folder, e.g. "/b/tests/run"
    // becomes "/b/tests/Resources/".
    EXPECT_EQ(CCFileUtilsLinux::getResourceDirectory(), program.substr(0, program.rfind('/') + 1) + "Resources/");
    CCFileUtils::purgeFileUtils();
}

TEST(FileUtilsLinux, ChangingFoldersEmptiesTheCache)
{
    filetest::TempDir dir;
    filetest::writeFile(dir.path() + "one/x.png", "1");
    filetest::writeFile(dir.path() + "two/x.png", "2");
    CCFileUtilsLinux::setDataDirectory(dir.path() + "data");
    CCFileUtilsLinux::setResourceDirectory(dir.path() + "one");
    CCFileUtils* fu = CCFileUtils::sharedFileUtils();
    EXPECT_EQ(fu->fullPathForFilename("x.png"), dir.path() + "one/x.png");
    CCFileUtilsLinux::setResourceDirectory(dir.path() + "two");
    // The same name now resolves under "two", so the cached answer from "one" was dropped.
    EXPECT_EQ(fu->fullPathForFilename("x.png"), dir.path() + "two/x.png");
    CCFileUtils::purgeFileUtils();
}

} // namespace file_utils_linux_test
