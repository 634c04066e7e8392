/*
 * Drives the Linux property list reader and writer through CCFileUtils against files in a
 * temporary folder, and calls the plist text helpers directly. The fixture points the resource and
 * data folders at that temporary folder and rebuilds the shared file utilities around each test,
 * so one test's folders never reach the next. describe flattens any result tree into one string
 * tagged by value kind, which lets a test compare a whole tree in one check. The cases cover every
 * element kind, skipped data and date values, missing or wrong files, pipes and oversized files,
 * malformed input, and round trips from writing back to reading.
 */
#include <chrono>
#include <future>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCBool.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCFloat.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/platform/linux/CCPropertyList.h"
#include "tests/engine/platform/FileTestSupport.h"
#include "tests/support/LogCapture.h"

namespace property_list_test {

using namespace engine;

namespace {

// Wraps a body in the XML declaration and the plist root, so each test writes only the part it
// cares about.
std::string plistText(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body + "\n</plist>\n";
}

// A readable, deterministic rendering of a tree, with each value's kind.
std::string describe(CCObject* object)
{
    // Null prints as 'null', so a failed read shows up in the compared string instead of crashing
    // the helper.
    if (object == nullptr)
        return "null";
    if (auto dict = dynamic_cast<CCDictionary*>(object)) {
        std::string out = "{";
        CCDictElement* e = nullptr;
        // The expected strings list keys in the order they appear in the file, so they rely on
        // iteration following that order.
        CCDICT_FOREACH(dict, e)
        {
            // out.size() > 1 means something already follows the opening brace, so every entry
            // after the first is preceded by a comma.
            out += std::string(out.size() > 1 ? "," : "") + e->getStrKey() + ":" + describe(e->getObject());
        }
        return out + "}";
    }
    if (auto list = dynamic_cast<CCArray*>(object)) {
        std::string out = "[";
        for (unsigned i = 0; i < list->count(); ++i)
            out += std::string(i ? "," : "") + describe(list->objectAtIndex(i));
        return out + "]";
    }
    // The kind prefixes are s for string, b for bool, i for integer, f for float and d for double.
    // The numeric kinds reuse the library's own text conversions, so expected strings match its
    // formatting.
    if (auto v = dynamic_cast<CCString*>(object))
        return std::string("s'") + v->getCString() + "'";
    if (auto v = dynamic_cast<CCBool*>(object))
        return v->getValue() ? "b1" : "b0";
    if (auto v = dynamic_cast<CCInteger*>(object))
        return "i" + std::to_string(v->getValue());
    if (auto v = dynamic_cast<CCFloat*>(object))
        return "f" + plist::floatToText(v->getValue());
    if (auto v = dynamic_cast<CCDouble*>(object))
        return "d" + plist::realToText(v->getValue());
    // '?' marks any object type the helper does not know.
    return "?";
}

class PropertyLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Purging first drops any shared instance built with other folders, so the sharedFileUtils
        // call below picks up the folders set here.
        CCFileUtils::purgeFileUtils();
        CCFileUtilsLinux::setResourceDirectory(m_dir.path() + "Resources");
        CCFileUtilsLinux::setDataDirectory(m_dir.path() + "data");
        m_fu = CCFileUtils::sharedFileUtils();
    }
    // Purged again so later tests do not reuse utilities bound to this test's temporary folder.
    void TearDown() override { CCFileUtils::purgeFileUtils(); }

    // Writes content under Resources and returns the full path. The malformed-file test uses that
    // path to match the path in the log.
    std::string resource(const std::string& rel, const std::string& content)
    {
        return filetest::writeFile(m_dir.path() + "Resources/" + rel, content);
    }

    filetest::TempDir m_dir;
    CCFileUtils* m_fu = nullptr;
};

} // namespace

TEST_F(PropertyLists, ReadsEveryValueKindNumbersAsText)
{
    resource("all.plist", plistText(R"(<dict>
  <key>int</key><integer>5</integer>
  <key>neg</key><integer> -12 </integer>
  <key>big</key><integer>18446744073709551615</integer>
  <key>real</key><real>0.5</real>
  <key>tenth</key><real>0.1</real>
  <key>yes</key><true/>
  <key>no</key><false/>
  <key>text</key><string> two  words&amp;&lt;more&gt; 中文 </string>
  <key>empty</key><string/>
  <key></key><string>empty key</string>
  <key>list</key><array><string>a</string><integer>1</integer><dict/><array/></array>
  <key>nested</key><dict><key>inner</key><dict><key>k</key><string>v</string></dict></dict>
</dict>)"));
    testsupport::LogCapture log;
    // This reader turns numbers into text: integers, reals and booleans all come back as CCString,
    // and booleans become '1' and '0'.
    CCDictionary* dict = m_fu->createCCDictionaryWithContentsOfFile("all.plist");
    ASSERT_NE(dict, nullptr);
    // The caller holds the only reference and releases it below.
    EXPECT_EQ(dict->retainCount(), 1u);
    // Integer text is trimmed, so ' -12 ' gives '-12'. The 20-digit value is kept as written
    // because nothing converts it. String text keeps its spaces and decoded entities, and the
    // empty key is kept as a key.
    EXPECT_EQ(describe(dict),
              "{int:s'5',neg:s'-12',big:s'18446744073709551615',real:s'0.5',tenth:s'0.1',yes:s'1',no:s'0',"
              "text:s' two  words&<more> 中文 ',empty:s'',:s'empty key',list:[s'a',s'1',{},[]],"
              "nested:{inner:{k:s'v'}}}");
    // Nested containers are owned by their parent alone.
    EXPECT_EQ(dict->objectForKey(std::string("nested"))->retainCount(), 1u);
    // No log line means every one of these kinds is accepted without complaint.
    EXPECT_TRUE(log.lines().empty());
    dict->release();

    // A bare top-level array, without <plist>, reads as well.
    resource("list.plist", "<array><real>1e3</real><true/></array>");
    // '1e3' comes back as '1000', so reals pass through a number rather than being copied as text.
    CCArray* list = m_fu->createCCArrayWithContentsOfFile("list.plist");
    EXPECT_EQ(describe(list), "[s'1000',s'1']");
    EXPECT_EQ(list->retainCount(), 1u);
    list->release();
}

TEST_F(PropertyLists, DataAndDateValuesAreSkippedWithOneLogLine)
{
    resource("skip.plist", plistText(R"(<dict>
  <key>when</key><date>2014-01-01T00:00:00Z</date>
  <key>blob</key><data>AAEC</data>
  <key>list</key><array><data>AA==</data><string>kept</string></array>
  <key>name</key><string>x</string>
</dict>)"));
    testsupport::LogCapture log;
    CCDictionary* dict = m_fu->createCCDictionaryWithContentsOfFile("skip.plist");
    // Each data or date element is dropped together with its key, including the one inside the
    // array, which leaves only the string values.
    EXPECT_EQ(describe(dict), "{list:[s'kept'],name:s'x'}");
    // The three skipped values, two in the dictionary and one in the array, are reported in a
    // single summary line rather than one line each.
    EXPECT_EQ(log.count("3 data or date value(s) skipped"), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    dict->release();
}

TEST_F(PropertyLists, MissingOrWrongKindOfFile)
{
    testsupport::LogCapture log;
    // A missing file gives null from the dictionary reader but an empty, caller-owned array from
    // the array reader, and neither one logs.
    EXPECT_EQ(m_fu->createCCDictionaryWithContentsOfFile("none.plist"), nullptr);
    CCArray* empty = m_fu->createCCArrayWithContentsOfFile("none.plist");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count(), 0u);
    EXPECT_EQ(empty->retainCount(), 1u);
    empty->release();
    EXPECT_TRUE(log.lines().empty()) << "a missing file is not an error of the reader";

    resource("list.plist", plistText("<array/>"));
    resource("dict.plist", plistText("<dict/>"));
    // A file holding the other container kind is refused and logged once, naming what it was not.
    // The array reader still returns an empty array that must be released.
    EXPECT_EQ(m_fu->createCCDictionaryWithContentsOfFile("list.plist"), nullptr);
    CCArray* fromDict = m_fu->createCCArrayWithContentsOfFile("dict.plist");
    EXPECT_EQ(fromDict->count(), 0u);
    fromDict->release();
    EXPECT_EQ(log.count("not a dictionary"), 1);
    EXPECT_EQ(log.count("not an array"), 1);
}

// A property list of the writable folder may be a pipe (never waited for)
// or state a length no reader should take into memory: refused with one line.
TEST_F(PropertyLists, APipeOrAnOversizedFileIsRefusedWithOneLine)
{
    // The FIFO sits among the resources so the file lookup reaches it by its bare name.
    const std::string pipe = m_dir.path() + "Resources/pipe.plist";
    resource(".keep", "");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string huge = resource("huge.plist", plistText("<dict/>"));
    // truncate extends the file to one byte over kMaxFileDataBytes by padding it with zero bytes.
    // The reader must refuse it from its size alone.
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(CCFileUtils::kMaxFileDataBytes) + 1), 0);
    const struct {
        const char* name;
        const char* log;
    } cases[] = {
        {"pipe.plist", "not a regular file"},
        {"huge.plist", "more than the 268435456 a file may have"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        // The read runs on another thread, so a reader that blocks while opening the pipe cannot
        // hang the test thread.
        auto read = std::async(std::launch::async, [&] { return m_fu->createCCDictionaryWithContentsOfFile(c.name); });
        // A reader that does not wait returns long before this ceiling.
        if (read.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            // Give the waiting open its writer, so that the test can end.
            const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            read.wait();
            if (writer >= 0) ::close(writer);
            ADD_FAILURE() << "the read waited for a writer";
        }
        // get() is reached on both paths, so the future is always consumed. Both cases must give
        // null and exactly one log line.
        EXPECT_EQ(read.get(), nullptr);
        EXPECT_EQ(log.lines().size(), 1u) << ::testing::PrintToString(log.lines());
        EXPECT_EQ(log.count(c.log), 1) << ::testing::PrintToString(log.lines());
    }
}

TEST_F(PropertyLists, MalformedFilesGiveOneClearErrorAndNoValue)
{
    struct Case {
        const char* content;
        const char* reason;
    };
    // Each case pairs a file body with the reason text expected in its error line. The list runs
    // from empty input through XML errors to structural rules and number parsing.
    const Case cases[] = {
        {"", "the file is empty"},
        {"not xml at all", "not well-formed XML"},
        {"<plist><dict><key>a</key><string>x</string></plist>", "not well-formed XML"},
        {"<plist version=\"1.0\"></plist>", "<plist> holds no value"},
        {"<plist><dict/><dict/></plist>", "more than one value"},
        {"<plist><string>x</string></plist>", "the top value is <string>"},
        {"<dict><string>x</string></dict>", "where a <key> belongs"},
        {"<dict><key>a</key></dict>", "key \"a\" has no value"},
        {"<dict><key>a</key><number>1</number></dict>", "unknown value element <number>"},
        {"<dict><key>a</key><integer>12abc</integer></dict>", "\"12abc\" is not an integer"},
        {"<dict><key>a</key><integer></integer></dict>", "\"\" is not an integer"},
        {"<dict><key>a</key><integer>99999999999999999999999</integer></dict>", "out of range"},
        {"<dict><key>a</key><real>1.5.2</real></dict>", "is not a real number"},
        {"<dict><key>a</key><array><dict><key>b</key></dict></array></dict>", "key \"b\" has no value"},
        {"\xEF\xBB\xBF<dict><key>a</key><string>\xFF\xFE</string><key>b</key></dict>", "key \"b\" has no value"},
    };
    for (const Case& c : cases) {
        // The same file name is rewritten for each case, so both readers see this case's content.
        std::string path = resource("bad.plist", c.content);
        testsupport::LogCapture log;
        EXPECT_EQ(m_fu->createCCDictionaryWithContentsOfFile("bad.plist"), nullptr) << c.content;
        CCArray* list = m_fu->createCCArrayWithContentsOfFile("bad.plist");
        EXPECT_EQ(list->count(), 0u);
        list->release();
        // Each reader reports its own error, so there are two lines. The first must name the full
        // path and the reason.
        ASSERT_EQ(log.lines().size(), 2u) << c.content;
        EXPECT_NE(log.lines()[0].find("property list \"" + path + "\" is malformed"), std::string::npos)
            << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.reason), std::string::npos) << log.lines()[0];
    }

    // Deep nesting is refused by the XML library rather than overflowing the stack.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<array>";
    resource("deep.plist", deep);
    testsupport::LogCapture log;
    EXPECT_EQ(m_fu->createCCDictionaryWithContentsOfFile("deep.plist"), nullptr);
    // Only the dictionary reader runs here, so exactly one malformed line is expected.
    EXPECT_EQ(log.count("is malformed"), 1);
}

TEST_F(PropertyLists, WrittenDictionariesReadBackTheSame)
{
    CCDictionary* root = CCDictionary::create();
    // Values with leading, trailing or only white space, with XML special characters, and with CR
    // and CRLF check that the writer keeps each byte so the reader gets the exact text back.
    root->setObject(CCString::create(" spaced  out "), std::string("spaces"));
    root->setObject(CCString::create("<a & b> \"q\" 'a' 中文\n\tline"), std::string("special & <key>"));
    root->setObject(CCString::create(""), std::string("empty"));
    root->setObject(CCString::create(" \t\n "), std::string("  "));
    root->setObject(CCString::create("a\r\nb\r"), std::string("crlf"));
    CCArray* list = CCArray::create();
    list->addObject(CCString::create("one"));
    CCDictionary* inner = CCDictionary::create();
    inner->setObject(CCString::create("deep"), std::string("k"));
    list->addObject(inner);
    list->addObject(CCArray::create());
    list->addObject(CCDictionary::create());
    root->setObject(list, std::string("list"));
    // Boxed values are not written by the file utilities' writer.
    root->setObject(CCInteger::create(5), std::string("boxed"));
    // The bool is added after the array is already in root, so the writer still sees it. It is
    // missing from the read-back array, just as the integer is missing from the dictionary.
    list->addObject(CCBool::create(true));

    std::string path = m_dir.path() + "out.plist";
    // An absolute path is used here, not one looked up through the resource folder.
    ASSERT_TRUE(m_fu->writeToFile(root, path));
    CCDictionary* back = m_fu->createCCDictionaryWithContentsOfFile(path);
    EXPECT_EQ(describe(back), "{spaces:s' spaced  out ',special & <key>:s'<a & b> \"q\" 'a' 中文\n\tline',"
                              "empty:s'',  :s' \t\n ',crlf:s'a\r\nb\r',list:[s'one',{k:s'deep'},[],{}]}");
    // The boxed key does not appear in the file at all, so it is left out at write time rather
    // than dropped by the reader.
    EXPECT_EQ(filetest::readFile(path).find("boxed"), std::string::npos);
    back->release();

    // Integer keys are written as their decimal text.
    CCDictionary* numbered = CCDictionary::create();
    // With an integer key, the key that reads back is the text '7'.
    numbered->setObject(CCString::create("seven"), 7);
    ASSERT_TRUE(m_fu->writeToFile(numbered, path));
    back = m_fu->createCCDictionaryWithContentsOfFile(path);
    EXPECT_EQ(describe(back), "{7:s'seven'}");
    back->release();
}

TEST_F(PropertyLists, WriteFailureIsReportedAndOldFileKept)
{
    std::string path = m_dir.path() + "data/keep.plist";
    filetest::writeFile(path, plistText("<dict/>"));
    CCDictionary* dict = CCDictionary::create();
    dict->setObject(CCString::create("v"), std::string("k"));

    testsupport::LogCapture log;
    // A missing parent folder and a null dictionary both fail, each with one log line.
    EXPECT_FALSE(m_fu->writeToFile(dict, m_dir.path() + "no/such/folder/x.plist"));
    EXPECT_FALSE(m_fu->writeToFile(nullptr, path));
    EXPECT_EQ(log.lines().size(), 2u);
    // The null-dictionary write left the existing file untouched.
    EXPECT_EQ(filetest::readFile(path), plistText("<dict/>"));
}

TEST(PropertyListText, EveryBoxedKindRoundTrips)
{
    CCDictionary* root = CCDictionary::create();
    root->setObject(CCBool::create(true), std::string("t"));
    root->setObject(CCBool::create(false), std::string("f"));
    root->setObject(CCInteger::create(-2147483647 - 1), std::string("min"));
    root->setObject(CCFloat::create(0.1f), std::string("float"));
    root->setObject(CCDouble::create(1e-300), std::string("tiny"));
    root->setObject(CCDouble::create(0.1), std::string("tenth"));
    root->setObject(CCString::create("s"), std::string("str"));
    CCArray* list = CCArray::create();
    list->addObject(CCInteger::create(3));
    root->setObject(list, std::string("list"));

    // AsBoxed writes and reads typed elements, keeping CCBool, CCInteger and CCDouble instead of
    // strings.
    std::string text = plist::serialize(root, plist::NumberMode::AsBoxed);
    std::string error;
    int skipped = -1;
    // skipped starts at -1, so the later check for 0 shows that parse actually set it.
    CCObject* back = plist::parse(text.data(), text.size(), plist::NumberMode::AsBoxed, &error, &skipped);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(skipped, 0);
    // Reals read back as doubles: a float's text is its shortest form.
    EXPECT_EQ(describe(back), "{t:b1,f:b0,min:i-2147483648,float:d0.1,tiny:d1e-300,tenth:d0.1,str:s's',list:[i3]}");
    EXPECT_NE(text.find("<real>0.1</real>"), std::string::npos);
    back->release();
}

TEST(PropertyListText, RealTextReadsBackExactly)
{
    const double values[] = {0.5, 0.1, 1.0 / 3.0, 1e300, -2.5e-7, 123456789.125, 0.0};
    // Each value's text must parse back through strtod to the identical double, so the text keeps
    // every digit it needs, even for 1/3 and 1e300.
    for (double v : values)
        EXPECT_EQ(std::strtod(plist::realToText(v).c_str(), nullptr), v) << plist::realToText(v);
    // The text is also short: 0.5 is written as '0.5' and 0.1f as '0.1', with no padded digits.
    EXPECT_EQ(plist::realToText(0.5), "0.5");
    EXPECT_EQ(plist::floatToText(0.1f), "0.1");
}

} // namespace property_list_test
