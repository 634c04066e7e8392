// The string table and its language pack, the string definitions and the
// prompt messages.
#include <gtest/gtest.h>

#include <string>

#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GlobalStringDefineManager.h"
#include "Classes/TemplateData/GlobalStringDefineTableManager.h"
#include "Classes/TemplateData/TemplatePromptMessageManager.h"
#include "Classes/utility/LanguagePackHook.h"
#include "engine/base/CCString.h"
#include "extensions/studio/Action/UIActionManager.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/Reader/GUIReader.h"
#include "tests/engine/SceneTestSupport.h"
#include "tools/layout/LayoutFileWriter.h"
#include "tests/Classes/TableTestSupport.h"
#include "tests/support/LogCapture.h"

namespace string_table_test {

using tabletest::TableDir;

namespace {

// The table is read top to bottom, so a whole reference resolves only to a row above it. Rows with
// no text or no id are skipped with a log line, and an empty text still counts as a text.
const char* kStrings =
    "$id\ttext\n"
    "hello\t\xE4\xBD\xA0\xE5\xA5\xBD\n"            // 你好
    "sword\tSword of #{hello}\n"                   // not a whole reference: kept
    "greet\t#{hello}\n"                            // an earlier row: replaced
    "later\t#{tail}\n"                             // a later row: kept as written
    "tail\tthe end\n"
    "hello\tsecond hello\n"                        // the first row of an id wins
    "nothing\n"                                    // no text: skipped
    "\torphan text\n"                              // no id: skipped
    "empty\t\tx\n"                                 // an empty text is a text
    "h\tone letter\n";

// MyApplyLanguagePack takes a writable char pointer, so the text is copied into a buffer first.
// The result carries "1:" for a hit or "0:" for a miss, and on a miss out.text() still holds the
// original text.
std::string translate(const std::string& text)
{
    std::string buffer = text;
    TFReader::const_ref_string out;
    const int hit = MyApplyLanguagePack(buffer.data(), &out);
    return (hit ? "1:" : "0:") + std::string(out.text());
}

} // namespace

TEST(StringTable, LanguagePackReplacesReferencesToKnownIds)
{
    TableDir dir;
    testsupport::LogCapture log;
    // Loading the table also installs MyApplyLanguagePack as the language-pack hook, which is
    // checked next.
    ASSERT_TRUE(GlobalStringDefineTableManager::LoadDataFromFile(dir.table("string_table.txt", kStrings).c_str()));
    EXPECT_EQ(getLanguagePack(), &MyApplyLanguagePack);
    EXPECT_EQ(log.count("has no text and is skipped"), 1);
    EXPECT_EQ(log.count("has no id and is skipped"), 1);

    struct Case {
        std::string text;
        std::string result;
    };
    // The hook takes text that starts with "#{" and drops its last byte to form the id, so
    // "#{hellox" finds hello and "#{h}" finds h. "#{}" is too short, and the 200- and 201-byte
    // forms miss like any unknown id.
    const Case cases[] = {
        {"#{hello}", "1:\xE4\xBD\xA0\xE5\xA5\xBD"},
        {"#{greet}", "1:\xE4\xBD\xA0\xE5\xA5\xBD"},
        {"#{sword}", "1:Sword of #{hello}"},
        {"#{later}", "1:#{tail}"},
        {"#{empty}", "1:"},
        {"#{nothing}", "0:#{nothing}"},
        {"#{unknown}", "0:#{unknown}"},
        {"#{hellox", "1:\xE4\xBD\xA0\xE5\xA5\xBD"},  // the last byte is dropped, whatever it is
        {"#{h}", "1:one letter"},
        {"#{}", "0:#{}"},                          // 3 bytes: too short
        {"#{" + std::string(197, 'x') + "}", "0:#{" + std::string(197, 'x') + "}"},
        {"#{" + std::string(198, 'x') + "}", "0:#{" + std::string(198, 'x') + "}"},
        {"hello", "0:hello"},
        {"{hello}", "0:{hello}"},
        {"", "0:"},
    };
    for (const Case& c : cases) EXPECT_EQ(translate(c.text), c.result) << c.text;
    EXPECT_EQ(GlobalStringDefineTableManager::GetText("hello"), std::string("\xE4\xBD\xA0\xE5\xA5\xBD"));
    // An id whose row was skipped is unknown to GetText.
    EXPECT_EQ(GlobalStringDefineTableManager::GetText("nothing"), nullptr);
}

TEST(StringTable, TableCellsInTheLanguagePackFormAreReplaced)
{
    TableDir dir;
    ASSERT_TRUE(GlobalStringDefineTableManager::LoadDataFromFile(dir.table("string_table.txt", kStrings).c_str()));
    TFReader r;
    // TFReader passes each cell through the hook, so a known whole reference becomes the table
    // text and an unknown one stays as written.
    r.create(dir.table("item.txt", "$id\tname\n1\t#{hello}\n2\t#{missing}\n3\tplain\n").c_str());
    ASSERT_TRUE(r.valid());
    TFReader::const_ref_string names[3];
    for (unsigned row = 0; row < 3; ++row) ASSERT_TRUE(r.Read(row, "name", names[row]));
    EXPECT_STREQ(names[0].c_str(), "\xE4\xBD\xA0\xE5\xA5\xBD");
    EXPECT_STREQ(names[1].c_str(), "#{missing}");
    EXPECT_STREQ(names[2].c_str(), "plain");
    // A translated cell points into the string table and an untouched one into the item table, so
    // each text holds the table it reads from.
    EXPECT_NE(names[0].owner(), r.table()) << "a translated text holds the string table";
    EXPECT_EQ(names[2].owner(), r.table());
}

TEST(StringTable, TextsTakenBeforeAReloadStayValid)
{
    TableDir dir;
    // The path is kept so the same file can be rewritten and reloaded.
    const std::string path = dir.table("string_table.txt", kStrings);
    ASSERT_TRUE(GlobalStringDefineTableManager::LoadDataFromFile(path.c_str()));
    TFReader r;
    r.create(dir.table("item.txt", "$id\tname\n1\t#{hello}\n").c_str());
    TFReader::const_ref_string name;
    ASSERT_TRUE(r.Read(0, "name", name));
    std::string layoutText = "#{tail}";
    TFReader::const_ref_string fromHook;
    // A text taken through the hook directly, as a layout would take it, must also survive the
    // reloads below.
    ASSERT_EQ(getLanguagePack()(layoutText.data(), &fromHook), 1);

    // Reload with other texts, then fail a load: the old table must stay
    // readable through the texts that still hold it.
    dir.table("string_table.txt", "$id\ttext\nhello\tbonjour\n");
    ASSERT_TRUE(GlobalStringDefineTableManager::LoadDataFromFile(path.c_str()));
    EXPECT_EQ(translate("#{hello}"), "1:bonjour");
    // A failed load leaves no table behind: the hook misses and the count drops to 0.
    EXPECT_FALSE(GlobalStringDefineTableManager::LoadDataFromFile((dir.path() + "missing.txt").c_str()));
    EXPECT_EQ(translate("#{hello}"), "0:#{hello}");
    EXPECT_EQ(GlobalStringDefineTableManager::GetCount(), 0u);
    // Both earlier texts still read from the first table.
    EXPECT_STREQ(name.c_str(), "\xE4\xBD\xA0\xE5\xA5\xBD");
    EXPECT_STREQ(fromHook.c_str(), "the end");
}

// Purges the GUI reader and action manager singletons before the scene fixture tears down, so
// their state does not carry into the next test.
class StringTableLayoutTest : public scenetest::GLSceneTest {
protected:
    void TearDown() override
    {
        engine::extension::GUIReader::purge();
        engine::extension::ActionManager::purge();
        scenetest::GLSceneTest::TearDown();
    }
};

TEST_F(StringTableLayoutTest, NewerLayoutTextsShowTheTableOnceItIsLoaded)
{
    TableDir dir;
    const std::string description = "layout words\nPanel root width=10 height=10\n"
                                    "  Label title text=\"#{hello}\"\n  Label other text=\"#{unknown}\"\n";
    const std::string newer = dir.write(
        "words.json", tabletest::bytesOf(layoutgen::writeLayout(description, layoutgen::Generation::Newer)));
    const std::string older = dir.write(
        "words_old.json", tabletest::bytesOf(layoutgen::writeLayout(description, layoutgen::Generation::Older)));
    auto texts = [](const std::string& path) {
        engine::gui::Widget* root = engine::extension::GUIReader::shareReader()->widgetFromJsonFile(path.c_str());
        if (!root) return std::string("no layout");
        auto text = [root](const char* name) {
            return std::string(
                static_cast<engine::gui::Label*>(engine::gui::UIHelper::seekWidgetByName(root, name))->getStringValue());
        };
        return text("title") + "|" + text("other");
    };

    // The newer layout keeps its references while no table is loaded, and shows the table's text
    // once one is.
    EXPECT_EQ(texts(newer), "#{hello}|#{unknown}") << "before the table is loaded";
    ASSERT_TRUE(GlobalStringDefineTableManager::LoadDataFromFile(dir.table("string_table.txt", kStrings).c_str()));
    EXPECT_EQ(texts(newer), "\xE4\xBD\xA0\xE5\xA5\xBD|#{unknown}");
    EXPECT_EQ(texts(older), "#{hello}|#{unknown}") << "older layouts are not translated";
    // Clearing the hook here also clears the engine's copy, so the newer layout shows raw
    // references again.
    setLanguagePack(nullptr);
    EXPECT_EQ(engine::extension::getLanguagePack(), nullptr);
    EXPECT_EQ(texts(newer), "#{hello}|#{unknown}");
}

TEST(StringDefinitions, KeysGiveTextsAndFailuresGiveEmptyText)
{
    TableDir dir;
    // A plist with one string key and one key whose value is a dict.
    const std::string plist = dir.write(
        "stringdefine.plist",
        tabletest::bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                           "<key>ok</key><string>\xE7\xA1\xAE\xE5\xAE\x9A</string>"
                           "<key>nested</key><dict/></dict></plist>\n"));
    GlobalStringDefineManager defs;
    testsupport::LogCapture log;
    // Before any load, and after a failed one: empty text, logged once per load.
    EXPECT_STREQ(defs.GetString("ok")->getCString(), "");
    EXPECT_STREQ(defs.GetString("ok")->getCString(), "");
    EXPECT_EQ(log.count("string definitions are not loaded"), 1);

    ASSERT_TRUE(defs.LoadDataFromFile(plist.c_str()));
    EXPECT_STREQ(defs.GetString("ok")->getCString(), "\xE7\xA1\xAE\xE5\xAE\x9A");
    // A value that is not a string reads as empty text.
    EXPECT_STREQ(defs.GetString("nested")->getCString(), "");
    EXPECT_STREQ(defs.GetString("absent")->getCString(), "");

    // A failed load drops the earlier definitions, so every key reads empty again and the
    // not-loaded line is logged once more.
    EXPECT_FALSE(defs.LoadDataFromFile((dir.path() + "none.plist").c_str()));
    log.clear();
    EXPECT_STREQ(defs.GetString("ok")->getCString(), "");
    EXPECT_STREQ(defs.GetString("absent")->getCString(), "");
    EXPECT_EQ(log.count("string definitions are not loaded"), 1);

    // The game's shorthand reads the same: an absent key is empty text, never
    // the key shown to the player.
    ASSERT_TRUE(TemplateData::Instance()->stringDefines().LoadDataFromFile(plist.c_str()));
    EXPECT_STREQ(StringTableText("ok"), "\xE7\xA1\xAE\xE5\xAE\x9A");
    EXPECT_STREQ(StringTableText("absent"), "");
    TemplateData::purge();
}

TEST(PromptMessages, RowsLoadUntilABadId)
{
    TableDir dir;
    ASSERT_TRUE(GlobalStringDefineTableManager::LoadDataFromFile(dir.table("string_table.txt", kStrings).c_str()));
    const char* text =
        "$id\tkey\tmessage\tshowMode\titemId\taeffect\n"
        "10\tECHO\t#{hello} %s\t101\t1,2,3,4,5,6,7,8,9,10,11\tfx\n"
        "11\t\tplain %d\t2\n"
        "10\tdup\tlater\t0\t\t\n"
        "12\tafter\tnever\t0\t\t\n";
    TemplatePromptMessageManager prompts;
    // A fresh manager answers nullptr before any load.
    EXPECT_EQ(prompts.GetPromptMessage(10), nullptr);
    testsupport::LogCapture log;
    // The repeated id 10 stops the load and makes it return false. The two rows before it stay,
    // and the row with id 12 after it is never read.
    EXPECT_FALSE(prompts.LoadFromFile(dir.table("prompt_message.txt", text).c_str()));
    EXPECT_EQ(log.count("repeats the id 10"), 1);
    EXPECT_EQ(prompts.size(), 2u);
    const TemplatePromptMessage* echo = prompts.GetPromptMessage(10);
    ASSERT_NE(echo, nullptr);
    EXPECT_STREQ(echo->key.c_str(), "ECHO");
    EXPECT_STREQ(echo->message.c_str(), "#{hello} %s") << "not a whole reference: kept";
    EXPECT_EQ(echo->showMode, 101u);
    // Of the eleven item ids listed, ten are kept.
    EXPECT_EQ(echo->itemId.size(), 10u);
    EXPECT_STREQ(echo->aeffect.c_str(), "fx");
    const TemplatePromptMessage* plain = prompts.GetPromptMessage(11);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->showMode, 2u);
    EXPECT_EQ(plain->itemId.size(), 0u);
    // A row with no aeffect cell has a null text, not an empty one.
    EXPECT_EQ(plain->aeffect.c_str(), nullptr);
    EXPECT_EQ(prompts.GetPromptMessage(12), nullptr);

    // A row with an empty id also fails the load. The row before it is kept, and the previous
    // contents are gone.
    EXPECT_FALSE(prompts.LoadFromFile(dir.table("p2.txt", "$id\tmessage\n5\ta\n\tb\n").c_str()));
    EXPECT_NE(prompts.GetPromptMessage(5), nullptr);
    EXPECT_EQ(prompts.GetPromptMessage(10), nullptr) << "a load starts empty";
}

} // namespace string_table_test
