/*
 * Tests creating dictionaries, arrays and strings from files found through CCFileUtils, using
 * files written into a temporary directory. SetUp points the resource and data directories at that
 * directory and writes two plists, a text file containing a zero byte and an empty file; TearDown
 * purges the file utilities again. The tests check which factories return autoreleased objects and
 * which return owned ones. They also check what each factory gives for a missing file or a plist
 * whose root is the wrong kind.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "tests/engine/base/ObjectTestSupport.h"
#include "tests/engine/platform/FileTestSupport.h"
#include "tests/support/LogCapture.h"

namespace cc_container_files_test {

using namespace engine;

namespace {

// The prefix written before each plist body.
const char* kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";

class ContainerFiles : public objtest::ObjectModelTest {
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // Purged here and in TearDown, so each test works from the directories set on the next
        // lines.
        CCFileUtils::purgeFileUtils();
        CCFileUtilsLinux::setResourceDirectory(m_dir.path() + "Resources");
        CCFileUtilsLinux::setDataDirectory(m_dir.path() + "data");
        // The keys are written b first, then a, so the test can see that file order is kept.
        filetest::writeFile(m_dir.path() + "Resources/d.plist",
                            std::string(kHeader) +
                                "<dict><key>b</key><string>2</string><key>a</key><array><string>x</string></array>"
                                "</dict></plist>\n");
        filetest::writeFile(m_dir.path() + "Resources/a.plist",
                            std::string(kHeader) + "<array><string>one</string><string>two</string></array></plist>\n");
        // The explicit length of 16 keeps the zero byte and the tail after it in the file.
        filetest::writeFile(m_dir.path() + "Resources/text.txt", std::string("hello\nworld\0tail", 16));
        filetest::writeFile(m_dir.path() + "Resources/empty.txt", "");
    }
    void TearDown() override
    {
        CCFileUtils::purgeFileUtils();
        ObjectModelTest::TearDown();
    }

    // path() is joined to names without a separator, so it must end with one.
    filetest::TempDir m_dir;
};

} // namespace

// The plain factory returns an autoreleased dictionary with one reference. It returns null for a
// missing file and for a plist whose root is an array.
TEST_F(ContainerFiles, DictionaryFromFileIsAutoreleasedOrNull)
{
    CCDictionary* dict = CCDictionary::createWithContentsOfFile("d.plist");
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->autoreleaseCount(), 1u);
    EXPECT_EQ(dict->retainCount(), 1u);
    EXPECT_STREQ(dict->valueForKey("b")->getCString(), "2");
    EXPECT_STREQ(dict->firstElement()->getStrKey(), "b");  // file order kept
    CCArray* inner = dynamic_cast<CCArray*>(dict->objectForKey("a"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->count(), 1u);

    // The ThreadSafe variant is not autoreleased, so the caller must release it.
    CCDictionary* owned = CCDictionary::createWithContentsOfFileThreadSafe("d.plist");
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->autoreleaseCount(), 0u);
    owned->release();

    EXPECT_EQ(CCDictionary::createWithContentsOfFile("missing.plist"), nullptr);
    EXPECT_EQ(CCDictionary::createWithContentsOfFile("a.plist"), nullptr);  // an array, not a dictionary
}

// For arrays, the ThreadSafe variant gives an owned empty array for a missing file rather than
// null.
TEST_F(ContainerFiles, ArrayFromFileIsAutoreleasedAndEmptyWhenUnreadable)
{
    CCArray* arr = CCArray::createWithContentsOfFile("a.plist");
    ASSERT_NE(arr, nullptr);
    EXPECT_EQ(arr->autoreleaseCount(), 1u);
    ASSERT_EQ(arr->count(), 2u);
    EXPECT_STREQ(static_cast<CCString*>(arr->objectAtIndex(1))->getCString(), "two");

    CCArray* owned = CCArray::createWithContentsOfFileThreadSafe("missing.plist");
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->count(), 0u);
    EXPECT_EQ(owned->autoreleaseCount(), 0u);
    owned->release();
}

// String loading stops at the first zero byte, so "tail" is dropped. An empty file gives an empty
// string, not null.
TEST_F(ContainerFiles, StringFromFileStopsAtTheFirstZeroByte)
{
    CCString* text = CCString::createWithContentsOfFile("text.txt");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_sString, "hello\nworld");
    EXPECT_EQ(text->autoreleaseCount(), 1u);

    CCString* empty = CCString::createWithContentsOfFile("empty.txt");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->length(), 0u);

    testsupport::LogCapture log;
    EXPECT_EQ(CCString::createWithContentsOfFile("missing.txt"), nullptr);
    // A missing file logs its name exactly once, and a null name returns null.
    EXPECT_EQ(log.count("can not read \"missing.txt\""), 1);
    EXPECT_EQ(CCString::createWithContentsOfFile(nullptr), nullptr);
}

} // namespace cc_container_files_test
