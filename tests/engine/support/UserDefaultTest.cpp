/*
 * Tests the user-defaults store. Values set through CCUserDefault stay in memory until a flush or
 * a purge writes them as a plist in the data directory. A legacy XML file under data/Caches is
 * drained into that store key by key, as each key is read or written. The fixture points the file
 * utilities at a fresh temporary directory before the shared instance is first created, and
 * TearDown purges both singletons so the next creation reads its paths again. A test that needs a
 * restart runs its writing half in a forked child, and LogCapture checks that each failure is
 * logged exactly once.
 */
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/platform/CCAtomicFile.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/support/user_default/CCUserDefault.h"
#include "tests/engine/platform/FileTestSupport.h"
#include "tests/support/LogCapture.h"

namespace user_default_test {

using namespace engine;

// Each test runs in its own process (ctest), which is what a client start is:
// the store and the legacy path are set up once per process.
class UserDefaults : public ::testing::Test {
protected:
    // The directories must be set before the first sharedUserDefault call, since the store takes
    // its paths from the data directory when it is created.
    void SetUp() override
    {
        CCFileUtilsLinux::setResourceDirectory(m_dir.path() + "Resources");
        CCFileUtilsLinux::setDataDirectory(m_dir.path() + "data");
        // Expected locations: the legacy XML sits under the data directory's Caches folder and the
        // plist at the data directory's top.
        m_legacy = m_dir.path() + "data/Caches/UserDefault.xml";
        m_store = m_dir.path() + "data/UserDefaults.plist";
    }
    void TearDown() override
    {
        // A purge also saves unsaved values, as the purge test shows, so dropping both singletons
        // lets the next creation start from whatever directories are set then.
        CCUserDefault::purgeSharedUserDefault();
        CCFileUtils::purgeFileUtils();
    }

    // Wraps the given elements in the userDefaultRoot element; an empty argument gives a root with
    // no children, which EmptyLegacyRootIsDeletedOnNextWrite relies on.
    void writeLegacy(const std::string& children)
    {
        filetest::writeFile(m_legacy, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<userDefaultRoot>" + children +
                                          "</userDefaultRoot>\n");
    }
    // Read as plain text so tests can check which legacy elements are still present after a
    // migration.
    std::string legacy() { return filetest::readFile(m_legacy); }

    // Runs `body` in a child process and waits for it to exit normally.
    template <typename Body>
    void inChild(Body body)
    {
        // The child inherits the directory settings but not a store, because the parent has not
        // called sharedUserDefault yet. _exit skips destructors and atexit handlers, so the
        // child's TempDir is not removed and only values flushed explicitly reach the disk.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            body();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that crashes or exits with a nonzero code fails the test here.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // Fresh for each test, holding both the Resources and the data directories.
    filetest::TempDir m_dir;
    std::string m_legacy;
    std::string m_store;
};

TEST_F(UserDefaults, DefaultsAndValuesWithinOneRun)
{
    // The store is created with neither the legacy file nor the plist on disk.
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    EXPECT_EQ(CCUserDefault::getXMLFilePath(), m_legacy);
    EXPECT_FALSE(CCUserDefault::isXMLFileExist());

    // An absent key gives the type's zero value, or the default when one is passed.
    EXPECT_EQ(ud->getIntegerForKey("level"), 0);
    EXPECT_EQ(ud->getIntegerForKey("level", 3), 3);
    ud->setIntegerForKey("level", 7);
    EXPECT_EQ(ud->getIntegerForKey("level", 3), 7);
    EXPECT_EQ(ud->getStringForKey("account", "none"), "none");
    EXPECT_TRUE(ud->getBoolForKey("music", true));

    // Readings of one kind as another.
    ud->setStringForKey("server", "12 east");
    // A value is read as whatever kind is asked for: "12 east" gives its leading 12 as an integer,
    // integer 7 reads as "7", and 0.25f reads as "0.25" or as the double 0.25.
    EXPECT_EQ(ud->getIntegerForKey("server"), 12);
    EXPECT_EQ(ud->getStringForKey("level"), "7");
    ud->setFloatForKey("volume", 0.25f);
    EXPECT_EQ(ud->getStringForKey("volume"), "0.25");
    EXPECT_DOUBLE_EQ(ud->getDoubleForKey("volume"), 0.25);

    // Capture starts here, so only the null-key lines are counted: the getter returns its default
    // 9, the setter stores nothing, and each logs one line.
    testsupport::LogCapture log;
    EXPECT_EQ(ud->getIntegerForKey(nullptr, 9), 9);
    ud->setIntegerForKey(nullptr, 1);
    EXPECT_EQ(log.count("null key"), 2);
    EXPECT_FALSE(filetest::exists(m_store)) << "setters do not write; flush does";
}

TEST_F(UserDefaults, ValuesSurviveARestartAfterFlushKeepingTheirKinds)
{
    // The child stores one value of each kind and flushes, then sets "unflushed" and exits through
    // _exit, so that value never reaches the file.
    inChild([] {
        CCUserDefault* ud = CCUserDefault::sharedUserDefault();
        ud->setBoolForKey("sound", true);
        ud->setIntegerForKey("123_guide", -42);
        ud->setFloatForKey("volume", 0.1f);
        ud->setDoubleForKey("ratio", 1.0 / 3.0);
        ud->setStringForKey("account", "名字 & <x>");
        ud->flush();
        ud->setIntegerForKey("unflushed", 1);
    });

    // This process is the client started again.
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    // The parent's first sharedUserDefault call reads the plist the child wrote.
    EXPECT_TRUE(ud->getBoolForKey("sound"));
    EXPECT_EQ(ud->getIntegerForKey("123_guide"), -42);
    // Exact equality holds because each value keeps its kind: the float is written as
    // <real>0.1</real>, which reads back to the same float.
    EXPECT_EQ(ud->getFloatForKey("volume"), 0.1f);
    EXPECT_EQ(ud->getDoubleForKey("ratio"), 1.0 / 3.0);
    EXPECT_EQ(ud->getStringForKey("account"), "名字 & <x>");
    // The default 5 comes back because the child never flushed this key.
    EXPECT_EQ(ud->getIntegerForKey("unflushed", 5), 5);

    std::string file = filetest::readFile(m_store);
    EXPECT_NE(file.find("<true/>"), std::string::npos) << file;
    EXPECT_NE(file.find("<integer>-42</integer>"), std::string::npos) << file;
    EXPECT_NE(file.find("<real>0.1</real>"), std::string::npos) << file;
    // XML special characters are escaped in the file, while the non-ASCII text is stored as it is.
    EXPECT_NE(file.find("<string>名字 &amp; &lt;x&gt;</string>"), std::string::npos) << file;

    // After a purge the values are read again from the file.
    CCUserDefault::purgeSharedUserDefault();
    EXPECT_EQ(CCUserDefault::sharedUserDefault()->getIntegerForKey("123_guide"), -42);
}

// A purge ends the store's use: what is unsaved is saved, and the next use
// starts from the data folder in use then, so nothing of the first folder
// (its writer, its path, its values) reaches the second, even once the
// first is gone.
TEST_F(UserDefaults, APurgeSavesAndTheNextUseFollowsTheDataFolder)
{
    // Set without a flush: only the purge can put this 7 on disk.
    CCUserDefault::sharedUserDefault()->setIntegerForKey("level", 7);
    CCUserDefault::purgeSharedUserDefault();
    EXPECT_NE(filetest::readFile(m_store).find("<integer>7</integer>"), std::string::npos)
        << "the purge saved the change";

    filetest::TempDir other;
    // The data directory is switched and the first one deleted before the next creation. That
    // creation must neither recreate the first folder nor log a complaint about it.
    CCFileUtilsLinux::setDataDirectory(other.path() + "data");
    std::filesystem::remove_all(m_dir.path() + "data");
    testsupport::LogCapture log;
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    EXPECT_EQ(CCUserDefault::getXMLFilePath(), other.path() + "data/Caches/UserDefault.xml");
    // The 7 from the first folder is not visible, so the default 1 is returned.
    EXPECT_EQ(ud->getIntegerForKey("level", 1), 1);
    ud->setIntegerForKey("level", 9);
    ud->flush();
    CCUserDefault::purgeSharedUserDefault();
    EXPECT_NE(filetest::readFile(other.path() + "data/UserDefaults.plist").find("<integer>9</integer>"),
              std::string::npos);
    EXPECT_FALSE(filetest::exists(m_store)) << "nothing was written into the first folder";
    // Google Test evaluates the streamed message only when the expectation fails, so front() is
    // called only on a non-empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(UserDefaults, LegacyValueMovesIntoTheStoreOnFirstRead)
{
    // The legacy file holds two keys, and the store already holds "old" for account plus an
    // unrelated integer 4.
    writeLegacy("<account>abc</account><server>s1</server>");
    // The store already holds an older value for the key: the legacy one wins.
    filetest::writeFile(m_store, "<plist version=\"1.0\"><dict><key>account</key><string>old</string>"
                                 "<key>other</key><integer>4</integer></dict></plist>");

    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    // The first read of account takes "abc" from the legacy file, replacing "old", removes that
    // element from the legacy file and saves the store at once.
    EXPECT_EQ(ud->getStringForKey("account"), "abc");
    EXPECT_EQ(legacy().find("account"), std::string::npos) << legacy();
    // server has not been read yet, so its element stays in the legacy file.
    EXPECT_NE(legacy().find("<server>s1</server>"), std::string::npos) << "keys never read stay";
    // The moved value is on disk at once, beside the values already there.
    std::string store = filetest::readFile(m_store);
    EXPECT_NE(store.find("<string>abc</string>"), std::string::npos) << store;
    EXPECT_NE(store.find("<integer>4</integer>"), std::string::npos) << store;

    // Later reads come from the store.
    EXPECT_EQ(ud->getStringForKey("account"), "abc");

    // Reading the last key empties the file; the next lookup deletes it.
    EXPECT_EQ(ud->getStringForKey("server"), "s1");
    // After its last key is moved, the legacy file still exists with an empty root until some
    // later lookup removes it.
    EXPECT_TRUE(CCUserDefault::isXMLFileExist());
    EXPECT_EQ(ud->getIntegerForKey("anything", 2), 2);
    EXPECT_FALSE(CCUserDefault::isXMLFileExist());
    EXPECT_FALSE(filetest::exists(m_legacy));
}

TEST_F(UserDefaults, LegacyTextConversions)
{
    // Only the text "true" reads as a true boolean, so "1" and "TRUE" give false even with a
    // default of true. "42abc" reads as 42, and the spaces around the string are kept.
    writeLegacy("<b1>true</b1><b2>1</b2><b3>TRUE</b3><i>42abc</i><f>2.5</f><d>0.1</d><s> keep  me </s>");
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    EXPECT_TRUE(ud->getBoolForKey("b1"));
    EXPECT_FALSE(ud->getBoolForKey("b2", true));
    EXPECT_FALSE(ud->getBoolForKey("b3", true));
    EXPECT_EQ(ud->getIntegerForKey("i"), 42);
    EXPECT_EQ(ud->getFloatForKey("f"), 2.5f);
    EXPECT_EQ(ud->getDoubleForKey("d"), 0.1);
    EXPECT_EQ(ud->getStringForKey("s"), " keep  me ");
    // Each moved with its kind: a boolean from the legacy file stays a boolean.
    EXPECT_EQ(ud->getStringForKey("b1"), "1");
}

TEST_F(UserDefaults, LegacyElementWithoutTextIsDropped)
{
    // An element with no text holds no value. A read returns the default and removes that element,
    // while keep is left as it was.
    writeLegacy("<account/><keep>x</keep>");
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    ud->setStringForKey("other", "o");
    EXPECT_EQ(ud->getStringForKey("account", "default"), "default");
    EXPECT_EQ(legacy().find("account"), std::string::npos) << legacy();
    EXPECT_NE(legacy().find("<keep>x</keep>"), std::string::npos);
}

TEST_F(UserDefaults, WritingAKeyRemovesItFromTheLegacyFileAtOnce)
{
    writeLegacy("<sound>true</sound><keep>1</keep>");
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    // A write deletes the key from the legacy file immediately, with no flush, so a later read
    // cannot bring back the legacy true.
    ud->setBoolForKey("sound", false);
    EXPECT_EQ(legacy().find("sound"), std::string::npos) << legacy();
    EXPECT_FALSE(ud->getBoolForKey("sound", true)) << "the set value, not the legacy one";
    EXPECT_NE(legacy().find("<keep>1</keep>"), std::string::npos);
}

TEST_F(UserDefaults, EmptyLegacyRootIsDeletedOnNextWrite)
{
    // A root with no children still leaves the file in place until the next write.
    writeLegacy("");
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    ASSERT_TRUE(CCUserDefault::isXMLFileExist());
    ud->setIntegerForKey("k", 1);
    EXPECT_FALSE(filetest::exists(m_legacy));
    EXPECT_EQ(ud->getIntegerForKey("k"), 1);
}

TEST_F(UserDefaults, UnusableLegacyFileIsLoggedAndTheStoreAnswers)
{
    // The file has a comment but no root element, so it cannot be read as a legacy file.
    filetest::writeFile(m_legacy, "<!-- no element at all -->");
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    ud->setIntegerForKey("k", 3);
    // Capture starts after the set, so the count covers only the read, which still returns the
    // store's 3.
    testsupport::LogCapture log;
    EXPECT_EQ(ud->getIntegerForKey("k"), 3);
    EXPECT_EQ(log.count("read root node error"), 1);
    EXPECT_TRUE(filetest::exists(m_legacy)) << "an unreadable file is not ours to delete";
}

TEST_F(UserDefaults, UnreadableStoreIsSetAsideNotOverwritten)
{
    // A key with no value makes the plist malformed. On creation the store moves it to
    // UserDefaults.plist.bad unchanged and logs two lines.
    filetest::writeFile(m_store, "<plist><dict><key>a</key></dict></plist>");
    testsupport::LogCapture log;
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    EXPECT_EQ(ud->getIntegerForKey("a", 8), 8);
    EXPECT_EQ(log.count("is malformed"), 1);
    EXPECT_EQ(log.count("kept as"), 1);
    EXPECT_EQ(filetest::readFile(m_store + ".bad"), "<plist><dict><key>a</key></dict></plist>");
    // A later flush writes a new store and leaves the .bad file untouched.
    ud->setIntegerForKey("a", 1);
    ud->flush();
    EXPECT_EQ(filetest::readFile(m_store + ".bad"), "<plist><dict><key>a</key></dict></plist>");
}

// The settings are small: an entry or a store past its limit is refused
// with one line, and the key keeps what it held.
TEST_F(UserDefaults, OversizedSettingsAreRefusedAndTheStoreStaysSmall)
{
    // The entry limit counts the key and the value together. "kept" is 4 bytes, so a value of
    // kMaxEntryBytes - 4 fits exactly, while a value of kMaxEntryBytes, or a 1-byte value under a
    // kMaxEntryBytes key, is refused.
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    ud->setStringForKey("kept", "before");
    const std::string entryLimit = "not stored: a key and its value take";
    const std::string storeLimit = "not stored: the settings would take";
    struct Case {
        std::string key;
        size_t bytes;
        const std::string* refusal;
    } cases[] = {
        {"kept", size_t(32) << 20, &entryLimit},
        {"kept", CCUserDefault::kMaxEntryBytes, &entryLimit},
        {std::string(CCUserDefault::kMaxEntryBytes, 'k'), 1, &entryLimit},
        {"kept", CCUserDefault::kMaxEntryBytes - 4, nullptr},
        {"kept", 6, nullptr},
    };
    for (const Case& c : cases) {
        testsupport::LogCapture log;
        ud->setStringForKey(c.key.c_str(), std::string(c.bytes, 'x'));
        // A refused case must log its own message once; an accepted case must log no "not stored"
        // line at all.
        EXPECT_EQ(c.refusal ? 1 : 0, log.count(c.refusal ? *c.refusal : "not stored")) << c.bytes;
        EXPECT_EQ(c.refusal ? "before" : std::string(c.bytes, 'x'), ud->getStringForKey("kept")) << c.bytes;
        // Resets the key so each case starts from "before", which also replaces the large values
        // that were accepted.
        ud->setStringForKey("kept", "before");
    }
    // Many entries each within the limit: the store stops at its own.
    testsupport::LogCapture log;
    // Forty 61440-byte values, each well under the entry limit, are added in turn until the
    // store's total limit stops them.
    for (int i = 0; i < 40; ++i)
        ud->setStringForKey(("many" + std::to_string(i)).c_str(), std::string(60 * 1024, 'x'));
    // The expected count counts each entry as its value plus 6 bytes: as many as fit in
    // kMaxStoreBytes are taken, and the rest are refused.
    EXPECT_EQ(log.count(storeLimit), 40 - int(CCUserDefault::kMaxStoreBytes / (60 * 1024 + 6)));
    // Entries are accepted in order, so the last one, many39, is among those refused.
    EXPECT_EQ(ud->getStringForKey("many39", "none"), "none");
    // Replacing an entry by a smaller one is always room.
    ud->setStringForKey("many0", "");
    ud->setStringForKey("many39", std::string(60 * 1024, 'x'));
    EXPECT_EQ(ud->getStringForKey("many39").size(), size_t(60 * 1024));
    ud->flush();
    // The flushed file stays under the size the store will read back.
    EXPECT_LT(filetest::readFile(m_store).size(), CCUserDefault::kMaxFileBytes);
}

TEST_F(UserDefaults, AnOversizedStoreFileIsNotRead)
{
    // The file is larger than kMaxFileBytes because of its string alone, so the store does not
    // parse it.
    filetest::writeFile(m_store, "<plist><dict><key>a</key><string>" +
                                     std::string(CCUserDefault::kMaxFileBytes, 'x') + "</string></dict></plist>");
    testsupport::LogCapture log;
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    EXPECT_EQ(ud->getStringForKey("a", "none"), "none");
    // Exactly one log line is written: the store starts empty and moves the file aside to .bad.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.count("more than the 4194304 that settings may take; starting empty, the file kept aside"), 1);
    ud->setIntegerForKey("b", 1);
    ud->flush();
    EXPECT_GT(filetest::readFile(m_store + ".bad").size(), CCUserDefault::kMaxFileBytes);
    // The new plist holds only b, so it is far smaller than the file set aside.
    EXPECT_LT(filetest::readFile(m_store).size(), size_t(4096));
}

TEST_F(UserDefaults, FlushKilledBeforeRenameKeepsThePreviousSettings)
{
    // The first child saves "first", which becomes the baseline the killed flush must not change.
    inChild([] {
        CCUserDefault::sharedUserDefault()->setStringForKey("account", "first");
        CCUserDefault::sharedUserDefault()->flush();
    });
    std::string before = filetest::readFile(m_store);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        // The hook installed below reports through this descriptor, and the parent waits for that
        // report before it kills the child.
        filetest::reportFd = fds[1];
        CCUserDefault* ud = CCUserDefault::sharedUserDefault();
        ud->setStringForKey("account", std::string(100000, 's'));
        ccAtomicWriteSetHook(filetest::stopBeforeRename);
        ud->flush();
        ::_exit(3);
    }
    ::close(fds[1]);
    char temp[4096] = {};
    ASSERT_GT(::read(fds[0], temp, sizeof temp - 1), 0);
    ::close(fds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The store is byte for byte what it was, and a new instance in this process still reads
    // "first".
    EXPECT_EQ(filetest::readFile(m_store), before);
    EXPECT_EQ(CCUserDefault::sharedUserDefault()->getStringForKey("account"), "first");
}

TEST_F(UserDefaults, LegacyValueStaysWhenTheStoreCanNotBeSaved)
{
    writeLegacy("<account>abc</account>");
    // A folder where the store file belongs makes every save fail.
    filetest::writeFile(m_store + "/blocker", "");
    filetest::writeFile(m_store + ".bad/blocker", "");
    testsupport::LogCapture log;
    CCUserDefault* ud = CCUserDefault::sharedUserDefault();
    // The read still answers "abc", but since the store cannot be saved, the value is left in the
    // legacy file and one line says so.
    EXPECT_EQ(ud->getStringForKey("account"), "abc");
    EXPECT_NE(legacy().find("<account>abc</account>"), std::string::npos);
    EXPECT_EQ(log.count("stays in the legacy file"), 1);
    ud->flush();
    // The explicit flush fails too and logs one line.
    EXPECT_EQ(log.count("could not be saved"), 1);
}

} // namespace user_default_test
