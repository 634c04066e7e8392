/*
 * Tests the armature data manager's file registry. Loading an exported JSON file through
 * addArmatureFileInfo records the file's armature, animation and texture names and its sprite
 * sheets in a relative-data record keyed by the file path. Unloading the file removes each of
 * those entries again. The DataManager fixture writes small generated files into the fixture's
 * temporary folder. Results are read through the manager's getters and through `sheets.calls`, the
 * log kept by the sheet-loader stub. After the purge test, the stub is set again so that later
 * loads still report through it.
 */
#include "tests/extensions/studio/armature/ArmatureTestSupport.h"
#include "tools/armature/ArmatureFileWriter.h"

namespace armaturetest {
namespace armature_data_manager_test {
namespace {

// Fixture that adds a helper for writing one-armature files; dir, manager() and sheets come from
// ArmatureTest.
class DataManager : public ArmatureTest {
protected:
    // A JSON file with armature, animation and texture `name`.
    std::string file(const std::string& fileName, const std::string& name, const std::string& bone = "b")
    {
        // The description gives one armature, one bone, one texture (name + ".png", e.g. "a.png"
        // for name "a") and a one-frame movement "m" keyed on the bone, so each kind of record
        // appears once per file.
        armaturegen::Description d = armaturegen::parseDescription(
            "armature " + name + "\nbone " + bone + "\ntexture " + name + ".png w=4 h=4\nmovement m dr=1\nframe " +
            bone + "\n");
        // The returned path is what the tests pass to addArmatureFileInfo and
        // removeArmatureFileInfo, and it is the key of the file's relative data.
        return dir.write(fileName, armaturegen::writeJson(d));
    }
};

// Adding the same file twice with sheets parses it only once, but the sheet is recorded and sent
// to the loader on every call.
TEST_F(DataManager, GivenSheetsAreRecordedAndLoadedOnEveryCallTheFileOnce)
{
    const std::string path = file("a.ExportJson", "a");
    manager()->addArmatureFileInfo("a.png", "a.plist", path.c_str());
    // Kept so the second add can be shown to leave the same armature object in place.
    CCArmatureData* first = manager()->getArmatureData("a");
    manager()->addArmatureFileInfo("a.png", "a.plist", path.c_str());
    EXPECT_EQ(manager()->getArmatureData("a"), first) << "read once";
    // plistFiles is a list, not a set: each call appends its plist, so the two adds give two equal
    // entries.
    EXPECT_EQ(manager()->getRelativeData(path)->plistFiles, (std::vector<std::string>{"a.plist", "a.plist"}));
    EXPECT_EQ(sheets.calls, (std::vector<std::string>{"add a.plist a.png", "add a.plist a.png"}));
    // One record per path, so the second add creates no new entry.
    EXPECT_EQ(manager()->getAllRelativeData().size(), 1u);
}

TEST_F(DataManager, UnloadingAFileRemovesEverythingItBroughtIn)
{
    const std::string path = file("a.ExportJson", "a");
    // A second file, so the removal can be shown to leave another file's records alone.
    const std::string other = file("b.ExportJson", "b");
    manager()->addArmatureFileInfo("a.png", "a.plist", path.c_str());
    manager()->addArmatureFileInfo(other.c_str());
    // Only the calls made by the removal below are compared.
    sheets.calls.clear();

    manager()->removeArmatureFileInfo(path.c_str());
    EXPECT_EQ(manager()->getArmatureData("a"), nullptr);
    EXPECT_EQ(manager()->getAnimationData("a"), nullptr);
    EXPECT_EQ(manager()->getTextureData("a.png"), nullptr);
    // The removal unloads each recorded sheet; here the one plist added gives a single "remove"
    // call.
    EXPECT_EQ(sheets.calls, (std::vector<std::string>{"remove a.plist"}));
    EXPECT_NE(manager()->getArmatureData("b"), nullptr) << "other files stay";
    // The record itself is erased, not just emptied.
    EXPECT_EQ(manager()->getAllRelativeData().count(path), 0u);

    // Because the record is gone, adding the same path again reads the file anew instead of
    // treating it as already loaded.
    manager()->addArmatureFileInfo("a.png", "a.plist", path.c_str());
    EXPECT_NE(manager()->getArmatureData("a"), nullptr) << "read again after unloading";
}

// Both files define armature "same", with bones "one" and "two"; the dictionary keeps the later
// definition, yet removing the first file still drops the name because both records list it.
TEST_F(DataManager, ANameDefinedByTwoFilesGoesWithEither)
{
    const std::string first = file("1.ExportJson", "same", "one");
    const std::string second = file("2.ExportJson", "same", "two");
    manager()->addArmatureFileInfo(first.c_str());
    manager()->addArmatureFileInfo(second.c_str());
    ASSERT_NE(manager()->getArmatureData("same"), nullptr);
    EXPECT_NE(manager()->getArmatureData("same")->getBoneData("two"), nullptr) << "the later file replaces";
    manager()->removeArmatureFileInfo(first.c_str());
    // Removal goes by name, so the entry that came from the second file is gone as well.
    EXPECT_EQ(manager()->getArmatureData("same"), nullptr);
}

TEST_F(DataManager, RelativeDataAndNamesThatWereNeverLoaded)
{
    // Snapshot of the records, to show that removing an unknown path changes their number.
    const std::map<std::string, CCRelativeData> before = manager()->getAllRelativeData();
    manager()->removeArmatureFileInfo("never.ExportJson");
    EXPECT_EQ(manager()->getAllRelativeData().size(), before.size());
    // Removing names that were never added is accepted and changes nothing.
    manager()->removeArmatureData("nothing");
    manager()->removeAnimationData("nothing");
    manager()->removeTextureData("nothing");
    EXPECT_EQ(manager()->getTextureData("nothing"), nullptr);

    // Unlike removal, asking for the record of an unknown path inserts an empty one, as the count
    // check below shows.
    CCRelativeData* data = manager()->getRelativeData("never.ExportJson");
    EXPECT_TRUE(data->armatures.empty());
    EXPECT_EQ(manager()->getAllRelativeData().count("never.ExportJson"), 1u) << "created on asking";

    // Records added without a file are kept under the empty path.
    CCTextureData* texture = CCTextureData::create();
    manager()->addTextureData("loose", texture);
    EXPECT_EQ(manager()->getRelativeData("")->textures, (std::vector<std::string>{"loose"}));
    // addRelativeData on a path that already has a record leaves that record as it was, so "loose"
    // stays listed.
    manager()->addRelativeData("");
    EXPECT_EQ(manager()->getRelativeData("")->textures.size(), 1u) << "an existing record keeps its lists";
}

// The auto-load flag reflects the overload used last: off after a call that names its sheets, on
// after a call with only the file path.
TEST_F(DataManager, AutomaticSheetLoadingFollowsTheLastCall)
{
    const std::string path = file("a.ExportJson", "a");
    manager()->addArmatureFileInfo("a.png", "a.plist", path.c_str());
    EXPECT_FALSE(manager()->isAutoLoadSpriteFile());
    manager()->addArmatureFileInfo(path.c_str());
    EXPECT_TRUE(manager()->isAutoLoadSpriteFile());
}

TEST_F(DataManager, PurgeReleasesTheRecordsAndStartsAfresh)
{
    const std::string path = file("a.ExportJson", "a");
    manager()->addArmatureFileInfo(path.c_str());
    CCArmatureData* armature = manager()->getArmatureData("a");
    // The extra reference keeps the armature alive past the purge, so its retain count can still
    // be read afterwards.
    armature->retain();
    // Two references: the test's retain plus the registry's.
    EXPECT_EQ(armature->retainCount(), 2u) << "the registry is the only other owner";

    CCArmatureDataManager::purge();
    // Purge released the registry's reference, leaving only the test's.
    EXPECT_EQ(armature->retainCount(), 1u);
    armature->release();
    // The stub is set again after the purge so that the reload below still goes through it.
    CCSpriteFrameCacheHelper::setSheetLoader(&sheets);

    EXPECT_EQ(manager()->getArmatureData("a"), nullptr);
    // Purge also empties the reader's list of loaded config files, which is why the same path is
    // read again below.
    EXPECT_TRUE(CCDataReaderHelper::getConfigFileList().empty());
    manager()->addArmatureFileInfo(path.c_str());
    EXPECT_NE(manager()->getArmatureData("a"), nullptr);
}

} // namespace
} // namespace armature_data_manager_test
} // namespace armaturetest
