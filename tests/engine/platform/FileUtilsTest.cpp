#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "tests/engine/platform/FileTestSupport.h"
#include "tests/support/LogCapture.h"

namespace file_utils_test {

using namespace engine;
using filetest::TempDir;
using filetest::writeFile;
using Paths = std::vector<std::string>;

// A resource folder (the bundle) and a data folder in a fresh temporary
// folder; the shared instance is rebuilt for every test.
class FileLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCFileUtils::purgeFileUtils();
        m_res = m_dir.path() + "Resources/";
        filetest::writeFile(m_res + ".keep", "");
        CCFileUtilsLinux::setResourceDirectory(m_res);
        CCFileUtilsLinux::setDataDirectory(m_dir.path() + "data");
        m_fu = CCFileUtils::sharedFileUtils();
        m_overlay = m_fu->getWritablePath() + "assets/";
    }
    void TearDown() override { CCFileUtils::purgeFileUtils(); }

    std::string bundle(const std::string& rel) { return writeFile(m_res + rel, "bundle " + rel); }
    std::string overlay(const std::string& rel) { return writeFile(m_overlay + rel, "overlay " + rel); }
    std::string find(const std::string& name) { return m_fu->fullPathForFilename(name.c_str()); }

    TempDir m_dir;
    std::string m_res;
    std::string m_overlay;
    CCFileUtils* m_fu = nullptr;
};

TEST_F(FileLookup, FreshInstanceAndPurge)
{
    EXPECT_EQ(m_fu->getSearchPaths(), Paths{""});
    EXPECT_EQ(m_fu->getSearchResolutionsOrder(), Paths{""});
    EXPECT_EQ(m_fu->getClassTypeInfo(), 1676401844u);
    EXPECT_EQ(m_fu->getWritablePath(), m_dir.path() + "data/Documents/");

    m_fu->addSearchPath("newgui");
    CCFileUtils::purgeFileUtils();
    m_fu = CCFileUtils::sharedFileUtils();
    EXPECT_EQ(m_fu->getSearchPaths(), Paths{""});
}

TEST_F(FileLookup, SearchPathAndResolutionListEdits)
{
    struct Case {
        const char* what;
        void (*edit)(CCFileUtils*);
        Paths searchPaths;
        Paths resolutions;
    };
    const Case cases[] = {
        {"add relative", [](CCFileUtils* f) { f->addSearchPath("gui"); }, {"", "gui/"}, {""}},
        {"add absolute", [](CCFileUtils* f) { f->addSearchPath("/data/x"); }, {"", "/data/x/"}, {""}},
        {"add keeps slash", [](CCFileUtils* f) { f->addSearchPath("gui/"); }, {"", "gui/"}, {""}},
        {"set one", [](CCFileUtils* f) { f->setSearchPaths({"a"}); }, {"a/", ""}, {""}},
        {"set with root", [](CCFileUtils* f) { f->setSearchPaths({"", "a"}); }, {"", "a/"}, {""}},
        {"remove absent", [](CCFileUtils* f) { f->addSearchPath("a"); f->removeSearchPath("b"); }, {"", "a/"}, {""}},
        {"remove first match",
         [](CCFileUtils* f) {
             f->addSearchPath("a");
             f->addSearchPath("b");
             f->addSearchPath("a/");
             f->removeSearchPath("a");
         },
         {"", "b/", "a/"},
         {""}},
        {"set resolutions", [](CCFileUtils* f) { f->setSearchResolutionsOrder({"hd"}); }, {""}, {"hd/", ""}},
        {"set resolutions with empty", [](CCFileUtils* f) { f->setSearchResolutionsOrder({"", "hd"}); }, {""},
         {"", "hd/"}},
        {"add resolution unchanged", [](CCFileUtils* f) { f->addSearchResolutionsOrder("sd"); }, {""}, {"", "sd"}},
    };
    for (const Case& c : cases) {
        CCFileUtils::purgeFileUtils();
        CCFileUtils* f = CCFileUtils::sharedFileUtils();
        c.edit(f);
        EXPECT_EQ(f->getSearchPaths(), c.searchPaths) << c.what;
        EXPECT_EQ(f->getSearchResolutionsOrder(), c.resolutions) << c.what;
    }
}

TEST_F(FileLookup, ProbesSearchPathsInOrderAndCachesFirstHit)
{
    m_fu->addSearchPath("newgui");
    std::string deep = bundle("newgui/a/b.png");
    EXPECT_EQ(find("a/b.png"), deep);

    // A file appearing earlier in the order is not seen until the cache is
    // emptied: the first answer is kept under the name as asked.
    std::string top = bundle("a/b.png");
    EXPECT_EQ(find("a/b.png"), deep);
    m_fu->purgeCachedEntries();
    EXPECT_EQ(find("a/b.png"), top);

    // removeSearchPath and addSearchPath keep the cache; setSearchPaths empties it.
    filetest::removeFile(top);
    m_fu->removeSearchPath("newgui");
    m_fu->addSearchPath("other");
    EXPECT_EQ(find("a/b.png"), top);
    m_fu->setSearchPaths({"newgui"});
    EXPECT_EQ(find("a/b.png"), deep);
}

TEST_F(FileLookup, NameFoundNowhereComesBackUnchangedAndIsSearchedAgain)
{
    testsupport::LogCapture log;
    EXPECT_EQ(find("ui/none.png"), "ui/none.png");
    std::string later = bundle("ui/none.png");
    EXPECT_EQ(find("ui/none.png"), later);
    EXPECT_EQ(find(""), "");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(FileLookup, OverlayWinsOverBundleUntilCachePurged)
{
    std::string inBundle = bundle("d/f.png");
    std::string inOverlay = overlay("d/f.png");
    EXPECT_EQ(find("d/f.png"), inOverlay);

    filetest::removeFile(inOverlay);
    EXPECT_EQ(find("d/f.png"), inOverlay) << "the cache answers until it is purged";
    m_fu->purgeCachedEntries();
    EXPECT_EQ(find("d/f.png"), inBundle);

    unsigned long size = 0;
    overlay("d/f.png");
    m_fu->purgeCachedEntries();
    unsigned char* data = m_fu->getFileData("d/f.png", "rb", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), "overlay d/f.png");
    delete[] data;
}

TEST_F(FileLookup, OrderIsOverlayThenBundleForEachSearchPath)
{
    m_fu->addSearchPath("newgui");
    overlay("newgui/f.png");
    std::string topBundle = bundle("f.png");
    EXPECT_EQ(find("f.png"), topBundle);

    // The overlay's top folder beats both.
    m_fu->purgeCachedEntries();
    EXPECT_EQ(find("f.png"), topBundle);
    std::string topOverlay = overlay("f.png");
    m_fu->purgeCachedEntries();
    EXPECT_EQ(find("f.png"), topOverlay);
}

TEST_F(FileLookup, ResolutionDirectoriesComeWithinEachSearchPath)
{
    bundle("ui/x.png");
    std::string hd = bundle("ui/hd/x.png");
    m_fu->setSearchResolutionsOrder({"hd"});
    EXPECT_EQ(find("ui/x.png"), hd);

    // A directory added without its "/" still names a folder, in the overlay
    // as in the bundle.
    m_fu->setSearchResolutionsOrder({});
    m_fu->setSearchResolutionsOrder({"nothing"});
    m_fu->addSearchResolutionsOrder("sd");
    m_fu->setSearchPaths({});
    std::string sd = overlay("ui/sd/y.png");
    EXPECT_EQ(find("ui/y.png"), sd);
}

TEST_F(FileLookup, AbsolutePaths)
{
    // A path under the resource folder is redirected to the overlay's copy.
    std::string inBundle = bundle("img/x.png");
    EXPECT_EQ(find(inBundle), inBundle);
    std::string inOverlay = overlay("img/x.png");
    EXPECT_EQ(find(inBundle), inOverlay) << "absolute answers are not cached";
    std::string missingInBundle = m_res + "img/none.png";
    EXPECT_EQ(find(missingInBundle), missingInBundle);

    // Any other existing path stands; a missing one under an "assets/"
    // folder is looked up by its part after "assets/".
    std::string elsewhere = writeFile(m_dir.path() + "other/z.txt", "z");
    EXPECT_EQ(find(elsewhere), elsewhere);
    std::string inUi = bundle("ui/x.png");
    EXPECT_EQ(find("/nowhere/assets/ui/x.png"), inUi);
    EXPECT_EQ(find("/nowhere/assets/ui/none.png"), "ui/none.png");
    EXPECT_EQ(find("/nowhere/none.png"), "/nowhere/none.png");
}

TEST_F(FileLookup, LookupDictionaryRenamesAndSetEmptiesCache)
{
    std::string y = bundle("y.png");
    CCDictionary* lookup = new CCDictionary();
    lookup->setObject(CCString::create("y.png"), std::string("x.png"));
    lookup->setObject(CCString::create(""), std::string("y.png"));

    m_fu->setFilenameLookupDictionary(lookup);
    EXPECT_EQ(lookup->retainCount(), 2u);
    EXPECT_EQ(find("x.png"), y);
    EXPECT_EQ(find("y.png"), y) << "an empty mapping keeps the name";
    EXPECT_EQ(m_fu->getNewFilename("z.png"), "z.png");

    filetest::removeFile(y);
    EXPECT_EQ(find("x.png"), y) << "cached under the name as asked";
    m_fu->setFilenameLookupDictionary(nullptr);
    EXPECT_EQ(lookup->retainCount(), 1u);
    EXPECT_EQ(find("x.png"), "x.png");
    lookup->release();
}

TEST_F(FileLookup, FullPathFromRelativeFile)
{
    EXPECT_STREQ(m_fu->fullPathFromRelativeFile("b.png", "dir/sub/a.plist"), "dir/sub/b.png");
    EXPECT_STREQ(m_fu->fullPathFromRelativeFile("b.png", "a.plist"), "b.png");
}

TEST_F(FileLookup, GetFileData)
{
    testsupport::LogCapture log;
    unsigned long size = 99;
    bundle("empty.txt");
    writeFile(m_res + "empty.txt", "");
    unsigned char* data = m_fu->getFileData("empty.txt", "rb", &size);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0u);
    delete[] data;

    size = 99;
    // A name no other test asks for: the engine notes each missing name
    // once a process.
    EXPECT_EQ(m_fu->getFileData("missing-data.txt", "rb", &size), nullptr);
    EXPECT_EQ(size, 0u);
    // The caller reports a missing file; the engine adds only its one line
    // of the name the bundle lacks.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count("missing file: \"missing-data.txt\""), 1);

    std::string binary("a\0b\r\nc", 6);
    writeFile(m_res + "bin.dat", binary);
    data = m_fu->getFileData("bin.dat", "rt", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), binary);
    delete[] data;

    // A folder opens with fopen on Linux but is not a file.
    bundle("folder/inner.txt");
    size = 99;
    EXPECT_EQ(m_fu->getFileData((m_res + "folder").c_str(), "rb", &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(log.count("not a regular file"), 1);
}

// The writable folder holds what an update brought: what getFileData finds
// there need not be a plain file whose length stays what it says. Each such
// entry is refused with one line, without waiting and without taking more
// memory than a file may have.
TEST_F(FileLookup, GetFileDataRefusesWhatIsNoSteadyPlainFileOfBoundedLength)
{
    const std::string pipe = m_dir.path() + "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Sparse: the stated length costs no disk.
    const std::string huge = writeFile(m_dir.path() + "huge.txt", "");
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(CCFileUtils::kMaxFileDataBytes) + 1), 0);

    struct Case {
        const char* what;
        std::string path;
        const char* log;
    };
    // Files of the kernel whose stated length is not their content's: the
    // same as a file written to, or cut, between the size and the read.
    const Case cases[] = {
        {"a pipe", pipe, "not a regular file"},
        {"a file above the limit", huge, "more than the 268435456 a file may have"},
        {"a file longer than its stated length", "/proc/self/status", "its length changed from 0 bytes"},
        {"a file shorter than its stated length", "/sys/devices/system/cpu/online", "its length changed from 4096"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct stat st {};
        if (::stat(c.path.c_str(), &st) != 0) continue;  // no such kernel file here
        testsupport::LogCapture log;
        unsigned long size = 99;
        auto read = std::async(std::launch::async, [&] { return m_fu->getFileData(c.path.c_str(), "rb", &size); });
        if (read.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // Give the waiting open its writer, so that the test can end.
            const int writer = ::open(c.path.c_str(), O_WRONLY | O_NONBLOCK);
            read.wait();
            if (writer >= 0) ::close(writer);
            ADD_FAILURE() << "the read waited for a writer";
        }
        unsigned char* data = read.get();
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(log.count(c.log), 1) << ::testing::PrintToString(log.lines());
        delete[] data;
    }
}

// The loader thread resolves names while the main thread edits the lists and
// purges the cache: every answer must be one the lists could have given.
TEST_F(FileLookup, ConcurrentLookupWhileListsChange)
{
    std::string top = bundle("ui/x.png");
    std::string deep = bundle("extra/ui/y.png");
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread loader([&] {
        while (!stop) {
            std::string a = m_fu->fullPathForFilename("ui/x.png");
            std::string b = m_fu->fullPathForFilename("ui/y.png");
            if (a != top)
                ++wrong;
            if (b != deep && b != "ui/y.png")
                ++wrong;
        }
    });
    for (int i = 0; i < 3000; ++i) {
        for (int j = 0; j < 8; ++j)
            m_fu->addSearchPath(("p" + std::to_string(j)).c_str());
        m_fu->addSearchPath("extra");
        m_fu->purgeCachedEntries();
        m_fu->setSearchPaths({"", "extra"});
        m_fu->setSearchResolutionsOrder({"", "r"});
        m_fu->removeSearchPath("extra");
    }
    stop = true;
    loader.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(FileLookup, LookupFileIsInstalledOnlyForVersionOne)
{
    std::string y = bundle("y.png");
    auto lookupFile = [&](const char* name, const std::string& body) {
        writeFile(m_res + name, "<plist version=\"1.0\">" + body + "</plist>");
    };
    const std::string filenames = "<key>filenames</key><dict><key>x.png</key><string>y.png</string></dict>";
    lookupFile("v1.plist", "<dict><key>metadata</key><dict><key>version</key><integer>1</integer></dict>" +
                               filenames + "</dict>");
    lookupFile("v2.plist", "<dict><key>metadata</key><dict><key>version</key><integer>2</integer></dict>" +
                               filenames + "</dict>");
    lookupFile("nometa.plist", "<dict>" + filenames + "</dict>");
    lookupFile("noversion.plist", "<dict><key>metadata</key><dict/>" + filenames + "</dict>");
    lookupFile("nofilenames.plist", "<dict><key>metadata</key><dict><key>version</key><string>1</string>"
                                    "</dict></dict>");

    testsupport::LogCapture log;
    for (const char* ignored : {"v2.plist", "nometa.plist", "noversion.plist", "missing.plist"}) {
        m_fu->loadFilenameLookupDictionaryFromFile(ignored);
        EXPECT_EQ(find("x.png"), "x.png") << ignored;
    }
    m_fu->loadFilenameLookupDictionaryFromFile("v1.plist");
    EXPECT_EQ(find("x.png"), y);
    m_fu->loadFilenameLookupDictionaryFromFile("v2.plist");
    m_fu->purgeCachedEntries();
    EXPECT_EQ(find("x.png"), y) << "another version leaves the dictionary as it was";
    m_fu->loadFilenameLookupDictionaryFromFile("nofilenames.plist");
    EXPECT_EQ(find("x.png"), "x.png") << "version 1 without filenames clears it";
    EXPECT_TRUE(log.lines().empty());
}

} // namespace file_utils_test
