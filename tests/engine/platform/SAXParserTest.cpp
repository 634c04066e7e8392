/*
 * Exercises CCSAXParser by feeding it text and files and recording every callback in a Recorder as
 * one line of text. Each test compares that record with the exact expected sequence. The cases
 * cover attributes, entities, white space and CDATA in document order, malformed text rejected
 * with one log line and no events, and files found through the resource folder.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/CCFileUtils.h"
#include "engine/platform/CCSAXParser.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "tests/engine/platform/FileTestSupport.h"
#include "tests/support/LogCapture.h"

namespace sax_parser_test {

using namespace engine;

namespace {

// Records every event as one line of text.
class Recorder : public CCSAXDelegator {
public:
    void startElement(void* ctx, const char* name, const char** atts) override
    {
        std::string line = std::string("start ") + name;
        // atts is a null-terminated array of names and values in turn, so the recorded line reads
        // 'start a x 1 y 2'.
        for (const char** a = atts; *a; ++a)
            line += std::string(" ") + *a;
        events.push_back(line);
        contexts.push_back(ctx);
    }
    void endElement(void* ctx, const char* name) override
    {
        events.push_back(std::string("end ") + name);
        contexts.push_back(ctx);
    }
    void textHandler(void* ctx, const char* text, int len) override
    {
        // text is cut at len, so the record shows exactly the characters delivered, whatever
        // follows them in the buffer.
        events.push_back("text " + std::to_string(len) + " [" + std::string(text, static_cast<size_t>(len)) + "]");
        contexts.push_back(ctx);
    }

    std::vector<std::string> events;
    std::vector<void*> contexts;
};

using Events = std::vector<std::string>;

} // namespace

TEST(CCSAXParser, DeliversElementsAttributesAndTextsInDocumentOrder)
{
    Recorder recorder;
    CCSAXParser parser;
    ASSERT_TRUE(parser.init("UTF-8"));
    parser.setDelegator(&recorder);

    std::string one = "<a x=\"1\" y=\"2\">hi</a>";
    ASSERT_TRUE(parser.parse(one.c_str(), static_cast<unsigned>(one.size())));
    EXPECT_EQ(recorder.events, (Events{"start a x 1 y 2", "text 2 [hi]", "end a"}));
    // Every callback receives the parser itself as its context pointer.
    for (void* ctx : recorder.contexts)
        EXPECT_EQ(ctx, &parser);

    // Declarations, comments and doctype produce no event; entities are
    // decoded; the white space of a text is kept; CDATA is text.
    recorder.events.clear();
    std::string doc = "<?xml version=\"1.0\"?><!DOCTYPE map><!-- c --><map v=\"a&amp;b\">\n"
                      " <layer/><t> x &lt; y </t><![CDATA[<raw>]]></map>";
    ASSERT_TRUE(parser.parse(doc.c_str(), static_cast<unsigned>(doc.size())));
    // ' x < y ' is 7 characters once the entity is decoded, and the CDATA arrives as the
    // 5-character text '<raw>'. The newline and space between <map> and <layer/> give no text
    // event.
    EXPECT_EQ(recorder.events, (Events{"start map v a&b", "start layer", "end layer", "start t",
                                       "text 7 [ x < y ]", "end t", "text 5 [<raw>]", "end map"}));
}

TEST(CCSAXParser, MalformedTextIsReportedWithoutEvents)
{
    testsupport::LogCapture log;
    Recorder recorder;
    CCSAXParser parser;
    parser.setDelegator(&recorder);
    // Unbalanced tags, an unfinished tag, empty input, an unquoted value and a repeated attribute
    // must each fail with exactly one XML error line.
    const char* bad[] = {"<a><b></a>", "<a", "", "<a x=1/>", "<a b=\"1\" b=\"2\"/>"};
    for (const char* text : bad) {
        log.clear();
        EXPECT_FALSE(parser.parse(text, static_cast<unsigned>(std::string(text).size()))) << text;
        EXPECT_EQ(log.count("CCSAXParser: XML error"), 1) << text;
    }
    // The record stays empty, even for '<a><b></a>' where two start tags come before the mismatch.
    EXPECT_TRUE(recorder.events.empty());
}

TEST(CCSAXParser, ParsesFilesThroughTheFileLookup)
{
    filetest::TempDir dir;
    CCFileUtilsLinux::setResourceDirectory(dir.path() + "Resources");
    CCFileUtilsLinux::setDataDirectory(dir.path() + "data");
    filetest::writeFile(dir.path() + "Resources/maps/m.tmx", "<map w=\"3\"/>");
    filetest::writeFile(dir.path() + "Resources/maps/empty.tmx", "");

    testsupport::LogCapture log;
    Recorder recorder;
    CCSAXParser parser;
    parser.setDelegator(&recorder);
    // The relative path is looked up through the resource folder set above.
    EXPECT_TRUE(parser.parse("maps/m.tmx"));
    EXPECT_EQ(recorder.events, (Events{"start map w 3", "end map"}));
    EXPECT_FALSE(parser.parse("maps/none.tmx"));
    EXPECT_FALSE(parser.parse("maps/empty.tmx"));
    // A missing file and an empty one both fail with the same 'can not read' line.
    EXPECT_EQ(log.count("can not read XML file"), 2);
    // Purged so the shared utilities do not keep this test's folders for later tests.
    CCFileUtils::purgeFileUtils();
}

} // namespace sax_parser_test
