// Hand-written JSON armature files: the forms older versions write, the
// defaults of missing keys, and damaged files.

#include <cmath>

#include "tests/extensions/studio/armature/ArmatureTestSupport.h"
#include "tests/support/LogCapture.h"

namespace armaturetest {
namespace armature_json_form_test {
namespace {

// Fixture whose helpers write a JSON text under the test folder, read it through the shared data
// manager and then look up a single bone track and its frame starts.
class JsonForm : public ArmatureTest {
protected:
    // Writes the text as anims/<name> in the test folder and reads it with
    // sprite sheets loaded automatically; returns the path.
    std::string read(const std::string& json, const std::string& name = "hero.ExportJson")
    {
        // The file goes under anims/, so names in it that are relative paths, such as a particle
        // plist, resolve against that folder.
        const std::string path = dir.write("anims/" + name, json);
        // The one-argument form lets the manager load the sprite sheets that the file itself
        // lists.
        manager()->addArmatureFileInfo(path.c_str());
        return path;
    }

    // Returns null when the animation or the movement is missing, so a test can ASSERT_NE on the
    // result instead of dereferencing a null pointer.
    CCMovementBoneData* track(const char* animation, const char* movement, const char* bone)
    {
        CCAnimationData* a = manager()->getAnimationData(animation);
        if (!a || !a->getMovement(movement)) {
            return nullptr;
        }
        return a->getMovement(movement)->getMovementBoneData(bone);
    }

    // Gives the frameIndex of each frame in list order; a null track yields an empty vector.
    std::vector<int> frameStarts(CCMovementBoneData* t)
    {
        std::vector<int> out;
        for (unsigned i = 0; t && i < t->frameList.count(); ++i) {
            out.push_back(t->getFrameData(static_cast<int>(i))->frameIndex);
        }
        return out;
    }
};

// An animation of armature "a" with one movement "m" and one track "b"
// whose frames are the given objects; the armature has the given version.
std::string oneTrack(const std::string& version, const std::string& frames)
{
    // The version is spliced in as a bare JSON number; an empty string leaves out armature_data
    // altogether, so the reader has no version to read.
    std::string armature = version.empty()
                               ? ""
                               : "\"armature_data\":[{\"name\":\"a\",\"version\":" + version +
                                     ",\"bone_data\":[{\"name\":\"b\"}]}],";
    // The movement declares a length of 9, which the tests below compare with the length the track
    // ends up with.
    return "{" + armature + "\"animation_data\":[{\"name\":\"a\",\"mov_data\":[{\"name\":\"m\",\"dr\":9," +
           "\"mov_bone_data\":[{\"name\":\"b\",\"frame_data\":[" + frames + "]}]}]}]}";
}

// In this form each dr is a frame length: lengths 3, 2 and 4 give starts 0, 3 and 5, and a closing
// copy is added at 3 + 2 + 4 = 9, which also becomes the track's length.
TEST_F(JsonForm, BeforeVersionPointThreeFramesGiveLengthsAndATrackIsClosed)
{
    // The fi of 7 on the first frame is not used in this form: that frame still starts at 0.
    read(oneTrack("0.25", "{\"dr\":3,\"fi\":7},{\"dr\":2},{\"dr\":4,\"evt\":\"e\",\"twEP\":[0.5,null],\"x\":6}"));
    CCMovementBoneData* t = track("a", "m", "b");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(frameStarts(t), (std::vector<int>{0, 3, 5, 9}));
    EXPECT_FLOAT_EQ(t->duration, 9);
    CCFrameData* last = t->getFrameData(2);
    CCFrameData* closing = t->getFrameData(3);
    EXPECT_EQ(last->eventName, "e");
    ASSERT_EQ(last->easingParamCount, 2);
    EXPECT_FLOAT_EQ(last->easingParams[1], 0) << "a null parameter reads as 0";
    EXPECT_EQ(closing->eventName, "") << "the closing copy takes no texts";
    EXPECT_EQ(closing->duration, 4);
    EXPECT_FLOAT_EQ(closing->x, 6);
    ASSERT_EQ(closing->easingParamCount, 2);
    // The closing copy holds its own easing array with the same count rather than sharing the
    // pointer of the frame it copies.
    EXPECT_NE(closing->easingParams, last->easingParams);
}

// From 0.3 on, fi is the start and dr is not read: frame 0 keeps the default length 1, and since
// no closing frame is added the track length stays 0 rather than the movement's 9.
TEST_F(JsonForm, FromVersionPointThreeFramesGiveTheirStart)
{
    read(oneTrack("1.0", "{\"fi\":0,\"dr\":5},{\"fi\":4}"));
    CCMovementBoneData* t = track("a", "m", "b");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(frameStarts(t), (std::vector<int>{0, 4}));
    EXPECT_EQ(t->getFrameData(0)->duration, 1);
    EXPECT_FLOAT_EQ(t->duration, 0);
}

// One row per version: the expected skewX of the first frame after reading, whose skewY is
// expected to be the negation.
struct UnwindCase {
    const char* version; // empty: no armature in the file (version 0)
    float firstSkew;
};

class JsonUnwind : public JsonForm, public ::testing::WithParamInterface<UnwindCase> {};

// The two frames differ in skew by 6, which is more than pi. For files older than 1.0, including a
// file with no armature, the first skew is moved by 2 pi towards the next one: 3 - 6.2831853 is
// about -3.28, which is nearer to -3. The second frame itself is left unchanged.
TEST_P(JsonUnwind, SkewsOfOldFilesAreUnwoundTowardsTheirSuccessor)
{
    const UnwindCase& c = GetParam();
    read(oneTrack(c.version, "{\"kX\":3.0,\"kY\":-3.0,\"fi\":0},{\"kX\":-3.0,\"kY\":3.0,\"fi\":1}"));
    CCMovementBoneData* t = track("a", "m", "b");
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->getFrameData(0)->skewX, c.firstSkew, 1e-5);
    EXPECT_NEAR(t->getFrameData(0)->skewY, -c.firstSkew, 1e-5);
    EXPECT_FLOAT_EQ(t->getFrameData(1)->skewX, -3.0f);
}

// Parameter names are the row indexes, because version strings such as "0.9" and "" are not valid
// test names.
INSTANTIATE_TEST_SUITE_P(Versions, JsonUnwind,
                         ::testing::Values(UnwindCase{"0.9", 3.0f - 6.2831853f}, UnwindCase{"", 3.0f - 6.2831853f},
                                           UnwindCase{"1.0", 3.0f}, UnwindCase{"1.1", 3.0f}),
                         [](const auto& info) { return std::to_string(info.index); });

// Both armatures carry the same bone colour. Version 1.0 skips it, so useColorInfo is false and
// alpha stays 255; version 1.1 reads a and r, and the missing g keeps its default.
TEST_F(JsonForm, ColourIsReadFromVersionOnePointOne)
{
    const char* bones = "\"bone_data\":[{\"name\":\"b\",\"color\":{\"a\":10,\"r\":20}}]";
    read(std::string("{\"armature_data\":[{\"name\":\"old\",\"version\":1.0,") + bones +
         "},{\"name\":\"new\",\"version\":1.1," + bones + "}]}");
    CCBoneData* old = manager()->getArmatureData("old")->getBoneData("b");
    CCBoneData* now = manager()->getArmatureData("new")->getBoneData("b");
    EXPECT_FALSE(old->useColorInfo);
    EXPECT_EQ(old->a, 255);
    EXPECT_TRUE(now->useColorInfo);
    EXPECT_EQ(now->a, 10);
    EXPECT_EQ(now->r, 20);
    EXPECT_EQ(now->g, 255) << "a missing channel stays white";
}

// content_scale 0.5 halves positions: bone x 10 becomes 5, y -4 becomes -2 and skin x 8 becomes 4.
// The skin's cX of 2 is a scale, so it is not halved. The movement that has no dr keeps scale 1
// despite sc 3 and loops by default. The texture's size and pivot are kept as written.
TEST_F(JsonForm, DefaultsScalingPathsAndContours)
{
    const std::string path = read(R"({
        "content_scale": 0.5,
        "armature_data": [{"name": "a", "bone_data": [{"name": "b", "x": 10, "y": -4, "display_data": [
            {"displayType": 2, "plist": "fx/fire.plist"},
            {"name": "s.png", "skin_data": [{"x": 8, "cX": 2}]},
            {"displayType": 7, "name": "ignored"},
            {"displayType": 1, "name": "sword"}]}]}],
        "animation_data": [{"name": "a", "mov_data": [
            {"name": "noLength", "sc": 3},
            {"name": "withLength", "dr": 4, "sc": 3, "lp": false}]}],
        "texture_data": [{"name": "s.png", "width": 40, "height": 20, "pX": 0.25, "pY": 0.75,
            "contour_data": [{"vertex": [{"x": 0, "y": 0}, {"x": 10, "y": 0}, {"x": 10, "y": 10}]}]}]
    })");
    CCArmatureData* armature = manager()->getArmatureData("a");
    ASSERT_NE(armature, nullptr);
    // With no version key, the armature's version defaults to 0.1.
    EXPECT_FLOAT_EQ(armature->dataVersion, 0.1f);
    CCBoneData* bone = armature->getBoneData("b");
    EXPECT_FLOAT_EQ(bone->x, 5);
    EXPECT_FLOAT_EQ(bone->y, -2);
    ASSERT_EQ(bone->displayDataList.count(), 4u);
    // Display kinds: type 2 is a particle whose plist gets the file's folder prepended, a missing
    // type gives a sprite, the unknown type 7 gives a bare sprite display with no name, and type 1
    // is an armature.
    EXPECT_EQ(bone->getDisplayData(0)->displayType, DISPLAY_PARTICLE);
    EXPECT_EQ(bone->getDisplayData(0)->displayName, dir.path() + "anims/fx/fire.plist");
    auto* sprite = dynamic_cast<CCSpriteDisplayData*>(bone->getDisplayData(1));
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->skinData.x, 4);
    EXPECT_FLOAT_EQ(sprite->skinData.scaleX, 2);
    EXPECT_FLOAT_EQ(sprite->skinData.scaleY, 1);
    EXPECT_FLOAT_EQ(sprite->skinData.skewX, 0) << "a skin without skews is not skewed";
    auto* other = dynamic_cast<CCSpriteDisplayData*>(bone->getDisplayData(2));
    ASSERT_NE(other, nullptr) << "an unknown kind is a bare sprite display";
    EXPECT_EQ(other->displayType, 7);
    EXPECT_EQ(other->displayName, "");
    EXPECT_EQ(bone->getDisplayData(3)->displayType, DISPLAY_ARMATURE);

    CCAnimationData* animation = manager()->getAnimationData("a");
    EXPECT_EQ(animation->getMovement("noLength")->duration, 0);
    EXPECT_FLOAT_EQ(animation->getMovement("noLength")->scale, 1) << "the speed factor goes with a length";
    EXPECT_TRUE(animation->getMovement("noLength")->loop);
    EXPECT_FLOAT_EQ(animation->getMovement("withLength")->scale, 3);
    EXPECT_FALSE(animation->getMovement("withLength")->loop);

    CCTextureData* texture = manager()->getTextureData("s.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_FLOAT_EQ(texture->width, 40) << "sizes are not scaled";
    EXPECT_FLOAT_EQ(texture->pivotX, 0.25f);
    CCArray& vertices = texture->getContourData(0)->vertexList;
    ASSERT_EQ(vertices.count(), 3u);
    auto vertex = [&](unsigned i) { return static_cast<CCContourVertex2*>(vertices.objectAtIndex(i)); };
    // The contour's input order is (0,0), (10,0), (10,10), so entry 0 holds (10,10) and entry 2
    // holds (0,0).
    EXPECT_FLOAT_EQ(vertex(0)->y, 10) << "vertices are kept last to first";
    EXPECT_FLOAT_EQ(vertex(2)->x, 0);
    // The file's record lists the texture names it registered, which lets an unload remove them.
    EXPECT_EQ(manager()->getRelativeData(path)->textures, (std::vector<std::string>{"s.png"}));
}

// Each listed name becomes a plist and png pair in the file's folder: "hero0.png" gives
// hero0.plist and hero0.png, and "plain" gives plain.plist and plain.png. The null ends the list,
// so hero1.png is never added.
TEST_F(JsonForm, SpriteSheetsNamedByTheFileLoadUpToTheFirstNull)
{
    const std::string path = read(R"({"config_file_path": ["hero0.png", "plain", null, "hero1.png"]})");
    const std::string base = dir.path() + "anims/";
    EXPECT_EQ(sheets.calls, (std::vector<std::string>{"add " + base + "hero0.plist " + base + "hero0.png",
                                                      "add " + base + "plain.plist " + base + "plain.png"}));
    EXPECT_EQ(manager()->getRelativeData(path)->plistFiles.size(), 2u);

    // Given sheets instead: the file's own list is not loaded.
    sheets.calls.clear();
    // The three-argument form passes the given image and plist as they are, without a folder
    // prefix. It also turns automatic loading off, so the file's own x.png is not loaded.
    const std::string other = dir.write("anims/other.ExportJson", R"({"config_file_path": ["x.png"]})");
    manager()->addArmatureFileInfo("given.png", "given.plist", other.c_str());
    EXPECT_FALSE(manager()->isAutoLoadSpriteFile());
    EXPECT_EQ(sheets.calls, (std::vector<std::string>{"add given.plist given.png"}));
}

// One damaged file and the armature and animation names still registered after reading stops.
struct DamagedCase {
    const char* what;
    const char* json;
    // What stays registered: armature and animation names.
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
};

// Reading stops at the first bad value, and only entries completed before it stay registered. For
// example, in "a string for a number", armature a is finished before b's bone fails, so only a
// remains. In "an object for an array", m with an empty mov_data is kept and n is lost. An entry
// that fails partway through, such as the colour case, is not kept.
const DamagedCase kDamaged[] = {
    {"not JSON", "{\"armature_data\": [", {}, {}},
    {"not an object", "[1, 2]", {}, {}},
    {"sections of the wrong type", "{\"armature_data\": {\"name\": \"a\"}}", {}, {}},
    {"a string for a number",
     R"({"armature_data": [{"name": "a"}, {"name": "b", "bone_data": [{"name": "x", "x": "1"}]}]})", {"a"}, {}},
    {"a number for a string", R"({"armature_data": [{"name": 5}]})", {}, {}},
    {"a number for a boolean",
     R"({"armature_data": [{"name": "a"}], "animation_data": [{"name": "a", "mov_data": [{"lp": 1}]}]})", {"a"}, {}},
    {"an object for an array",
     R"({"armature_data": [{"name": "a"}], "animation_data": [{"name": "m", "mov_data": []}, {"name": "n", "mov_data": {}}]})",
     {"a"}, {"m"}},
    {"a bad easing parameter",
     R"({"animation_data": [{"name": "m", "mov_data": [{"mov_bone_data": [{"frame_data": [{"twEP": ["a"]}]}]}]}]})", {},
     {}},
    {"an array for the colour",
     R"({"armature_data": [{"name": "a", "version": 1.1, "bone_data": [{"color": [1]}]}]})", {}, {}},
    {"a number beyond float range", R"({"armature_data": [{"name": "a", "version": 1e300}]})", {}, {}},
    {"a scale of the wrong type", R"({"content_scale": "2", "armature_data": [{"name": "a"}]})", {}, {}},
    {"an element that is not an object", R"({"armature_data": [{"name": "a"}, 3]})", {"a"}, {}},
};

class JsonDamaged : public JsonForm, public ::testing::WithParamInterface<DamagedCase> {};

// Each case must log exactly one line, and that line names the file path.
TEST_P(JsonDamaged, StopsTheFileWithOneLogLineAndKeepsWhatCameBefore)
{
    const DamagedCase& c = GetParam();
    testsupport::LogCapture log;
    const std::string path = read(c.json);
    EXPECT_EQ(log.count(path), 1) << c.what;
    EXPECT_EQ(log.lines().size(), 1u) << c.what;

    // Collects the keys of both registries so they can be compared with the expected names.
    std::vector<std::string> armatures, animations;
    CCDictElement* e = nullptr;
    CCDICT_FOREACH(manager()->getArmatureDatas(), e) { armatures.push_back(e->getStrKeyString()); }
    CCDICT_FOREACH(manager()->getAnimationDatas(), e) { animations.push_back(e->getStrKeyString()); }
    EXPECT_EQ(armatures, c.armatures) << c.what;
    EXPECT_EQ(animations, c.animations) << c.what;
    // The file's record holds the same kept armatures, which is what the later unload relies on to
    // unregister them.
    EXPECT_EQ(manager()->getRelativeData(path)->armatures, c.armatures) << c.what;

    // Still counted as read until unloaded.
    EXPECT_EQ(CCDataReaderHelper::getConfigFileList(), (std::vector<std::string>{path}));
    // Unloading drops the partial data and removes the path from the list of read files.
    manager()->removeArmatureFileInfo(path.c_str());
    EXPECT_EQ(manager()->getArmatureDatas()->count(), 0u);
    EXPECT_TRUE(CCDataReaderHelper::getConfigFileList().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonDamaged, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::to_string(info.index); });

// A missing file logs one line but is still recorded. Files ending in .txt, or with no extension,
// are added to the list of read files but never parsed, so armature a is not registered.
TEST_F(JsonForm, UnreadableFilesAndOtherExtensions)
{
    testsupport::LogCapture log;
    const std::string missing = dir.path() + "missing.ExportJson";
    manager()->addArmatureFileInfo(missing.c_str());
    EXPECT_EQ(log.count(missing), 1);
    EXPECT_EQ(manager()->getAllRelativeData().count(missing), 1u) << "the file stays recorded";

    // A file of another extension, or none, is not read at all.
    const std::string text = dir.write("a.txt", "{\"armature_data\": [{\"name\": \"a\"}]}");
    const std::string bare = dir.write("a", "{\"armature_data\": [{\"name\": \"a\"}]}");
    manager()->addArmatureFileInfo(text.c_str());
    manager()->addArmatureFileInfo(bare.c_str());
    EXPECT_EQ(manager()->getArmatureData("a"), nullptr);
    // The list keeps the order in which the files were added.
    EXPECT_EQ(CCDataReaderHelper::getConfigFileList(), (std::vector<std::string>{missing, text, bare}));

    // Unloading the missing file removes its record and its list entry; the other two entries stay
    // in order.
    manager()->removeArmatureFileInfo(missing.c_str());
    EXPECT_EQ(manager()->getAllRelativeData().count(missing), 0u);
    EXPECT_EQ(CCDataReaderHelper::getConfigFileList(), (std::vector<std::string>{text, bare}));
}

} // namespace
} // namespace armature_json_form_test
} // namespace armaturetest
