// Files made by the armature generator from one description read back into
// the description's data, in both forms: exactly for JSON, and for XML after
// its conversions (degrees, y down, world-space child frames, pixel pivots).

#include <cmath>

#include "tests/extensions/studio/armature/ArmatureTestSupport.h"
#include "tools/armature/ArmatureFileWriter.h"

namespace armaturetest {
namespace armature_tool_files_test {
namespace {

::testing::AssertionResult sameAngle(float got, float want, double tolerance)
{
    const double turn = 2 * 3.14159265358979323846;
    // std::fmod keeps the sign of the difference, giving d in (-2π, 2π). The next line folds d
    // into [-π, π].
    double d = std::fmod(static_cast<double>(got) - want, turn);
    // For example, got 3 and want -3: the difference is 6, which is above π, so d = 6 - 6.283 =
    // -0.283. The angles count as 0.283 apart, not 6.
    d = d > turn / 2 ? d - turn : (d < -turn / 2 ? d + turn : d);
    // The tolerance is inclusive, so with a tolerance of 0 only an exact match after folding
    // passes.
    if (std::fabs(d) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << got << " is not " << want << " (mod 2pi)";
}

std::string fixture(const std::string& name)
{
    return std::string(TEST_FIXTURES_DIR) + "/armature/" + name;
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened yields an empty string rather than an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

enum class Form { Json, Xml };

// Parameterised on the file form. It inherits ArmatureTest's recording loader, temporary folder
// and teardown.
class ToolFiles : public ArmatureTest, public ::testing::WithParamInterface<Form> {};

TEST_P(ToolFiles, ReadIntoTheDescribedData)
{
    const bool xml = GetParam() == Form::Xml;
    // The sample description is the expected data: every value read from the fixture is checked
    // against it.
    const armaturegen::Description d = armaturegen::parseDescription(readFile(std::string(TEST_SOURCE_DIR) + "/tools/armature/samples/hero.txt"));
    const std::string path = fixture(xml ? "hero.xml" : "hero.ExportJson");
    if (xml) {
        // The XML form gets its image and plist from the caller. The JSON file names its own
        // sheet.
        manager()->addArmatureFileInfo(fixture("hero0.png").c_str(), fixture("hero0.plist").c_str(), path.c_str());
    } else {
        manager()->addArmatureFileInfo(path.c_str());
    }
    // JSON is exact; XML goes through degrees and world space and back.
    const double tol = xml ? 2e-4 : 0;
    // With tol 0 for JSON, near() demands exact equality.
    auto near = [tol](float got, float want) { return std::fabs(static_cast<double>(got) - want) <= tol; };

    CCArmatureData* armature = manager()->getArmatureData("hero");
    ASSERT_NE(armature, nullptr);
    // The XML reader records version 0.1 and the JSON file records 1.1, as this check expects.
    EXPECT_FLOAT_EQ(armature->dataVersion, xml ? 0.1f : 1.1f);
    // Only the counts are compared here. Each described bone is then looked up by name, so bone
    // order does not matter.
    ASSERT_EQ(armature->boneDataDic.count(), d.bones.size());
    for (const armaturegen::Bone& want : d.bones) {
        SCOPED_TRACE("bone " + want.name);
        CCBoneData* bone = armature->getBoneData(want.name.c_str());
        ASSERT_NE(bone, nullptr);
        EXPECT_EQ(bone->parentName, want.parent);
        EXPECT_EQ(bone->zOrder, want.node.z);
        if (!xml) { // the XML form keeps no rest transform
            EXPECT_EQ(bone->x, want.node.x);
            EXPECT_EQ(bone->y, want.node.y);
            EXPECT_EQ(bone->skewX, want.node.kx);
            EXPECT_EQ(bone->scaleX, want.node.cx);
            EXPECT_EQ(bone->scaleY, want.node.cy);
            EXPECT_EQ(bone->useColorInfo, want.node.hasColor);
            EXPECT_EQ(bone->a, want.node.a);
        }
        ASSERT_EQ(bone->displayDataList.count(), want.displays.size());
        for (size_t i = 0; i < want.displays.size(); ++i) {
            CCDisplayData* display = bone->getDisplayData(static_cast<int>(i));
            const armaturegen::Display& wd = want.displays[i];
            if (wd.kind == "armature") {
                EXPECT_EQ(display->displayType, DISPLAY_ARMATURE);
                EXPECT_EQ(display->displayName, wd.name);
            } else if (wd.kind == "particle" && !xml) {
                EXPECT_EQ(display->displayType, DISPLAY_PARTICLE);
                // The particle's name comes back prefixed with the fixture folder, i.e. resolved
                // against the file's location.
                EXPECT_EQ(display->displayName, fixture(wd.name));
            } else {
                // The XML form knows sprites and armatures only.
                EXPECT_EQ(display->displayType, DISPLAY_SPRITE);
                EXPECT_EQ(display->displayName, wd.name);
                auto* sprite = dynamic_cast<CCSpriteDisplayData*>(display);
                ASSERT_NE(sprite, nullptr);
                // XML sprites carry an identity skin: position 0 and scale 1.
                EXPECT_EQ(sprite->skinData.x, xml ? 0 : wd.skin.x);
                EXPECT_EQ(sprite->skinData.y, xml ? 0 : wd.skin.y);
                EXPECT_EQ(sprite->skinData.scaleX, xml ? 1 : wd.skin.cx);
            }
        }
    }

    CCAnimationData* animation = manager()->getAnimationData("hero");
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->getMovementCount(), static_cast<int>(d.movements.size()));
    for (const armaturegen::Movement& wm : d.movements) {
        SCOPED_TRACE("movement " + wm.name);
        CCMovementData* movement = animation->getMovement(wm.name.c_str());
        ASSERT_NE(movement, nullptr);
        EXPECT_EQ(movement->duration, wm.dr);
        EXPECT_EQ(movement->durationTo, wm.to);
        EXPECT_EQ(movement->durationTween, wm.drtw);
        EXPECT_EQ(movement->loop, wm.loop);
        EXPECT_EQ(movement->tweenEasing, wm.twe);
        EXPECT_EQ(movement->scale, xml ? 1.0f : wm.sc); // the XML movement has no speed factor
        ASSERT_EQ(movement->movBoneDataDic.count(), wm.tracks.size());
        for (const armaturegen::Track& wt : wm.tracks) {
            SCOPED_TRACE("track " + wt.bone);
            CCMovementBoneData* track = movement->getMovementBoneData(wt.bone.c_str());
            ASSERT_NE(track, nullptr);
            EXPECT_EQ(track->delay, wt.dl);
            // The XML form closes a track with a copy of its last frame.
            ASSERT_EQ(track->frameList.count(), wt.frames.size() + (xml ? 1 : 0));
            // start is the sum of the lengths of earlier frames. Described lengths 2 and 3 give
            // expected starts 0, 2 and 5.
            int start = 0;
            for (size_t i = 0; i < track->frameList.count(); ++i) {
                const bool closing = i == wt.frames.size();
                // The closing XML frame has no described counterpart, so it is checked against the
                // last described frame, at i - 1. Its start is the sum of all lengths.
                const armaturegen::Frame& wf = wt.frames[closing ? i - 1 : i];
                CCFrameData* f = track->getFrameData(static_cast<int>(i));
                SCOPED_TRACE("frame " + std::to_string(i));
                EXPECT_EQ(f->frameIndex, start);
                EXPECT_EQ(f->duration, xml ? wf.dr : 1) << "JSON from 0.3 on keeps frame starts, not lengths";
                EXPECT_TRUE(near(f->x, wf.node.x)) << f->x << " " << wf.node.x;
                EXPECT_TRUE(near(f->y, wf.node.y)) << f->y << " " << wf.node.y;
                // Skews are compared modulo 2π. The extra 1e-7 lets exact JSON angles pass even
                // when the rounding of 2π leaves a tiny d after folding.
                EXPECT_TRUE(sameAngle(f->skewX, wf.node.kx, tol + 1e-7));
                EXPECT_TRUE(sameAngle(f->skewY, wf.node.ky, tol + 1e-7));
                EXPECT_TRUE(near(f->scaleX, wf.node.cx));
                EXPECT_TRUE(near(f->scaleY, wf.node.cy));
                EXPECT_EQ(f->zOrder, wf.node.z);
                EXPECT_EQ(f->displayIndex, wf.di);
                EXPECT_EQ(f->tweenEasing, wf.twe);
                EXPECT_EQ(f->tweenFrame, wf.tween);
                // The expected GL factors come from the generator's own mapping of the bd code, so
                // the reader and the writer must agree on it.
                EXPECT_EQ(f->blendFunc.src, static_cast<unsigned>(armaturegen::detail::blendFactors(wf.bd).first));
                EXPECT_EQ(f->blendFunc.dst, static_cast<unsigned>(armaturegen::detail::blendFactors(wf.bd).second));
                EXPECT_EQ(f->useColorInfo, wf.node.hasColor);
                EXPECT_EQ(f->a, wf.node.a);
                // The closing copy carries no event name, so the event of the last frame is stored
                // once.
                EXPECT_EQ(f->eventName, closing ? "" : wf.evt);
                // Easing parameters exist in the JSON form only.
                EXPECT_EQ(f->easingParamCount, xml ? 0 : static_cast<int>(wf.easingParams.size()));
                start += wf.dr;
            }
        }
    }

    ASSERT_EQ(manager()->getTextureDatas()->count(), d.textures.size());
    for (const armaturegen::Texture& wt : d.textures) {
        SCOPED_TRACE("texture " + wt.name);
        CCTextureData* texture = manager()->getTextureData(wt.name.c_str());
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width, xml ? 0 : wt.w); // XML sizes serve the pivot only
        EXPECT_EQ(texture->height, xml ? 0 : wt.h);
        EXPECT_TRUE(near(texture->pivotX, wt.px));
        EXPECT_TRUE(near(texture->pivotY, wt.py));
        ASSERT_EQ(texture->contourDataList.count(), wt.contours.size());
        for (size_t c = 0; c < wt.contours.size(); ++c) {
            CCArray& vertices = texture->getContourData(static_cast<int>(c))->vertexList;
            ASSERT_EQ(vertices.count(), wt.contours[c].size());
            for (size_t v = 0; v < vertices.count(); ++v) {
                auto* vertex = static_cast<CCContourVertex2*>(vertices.objectAtIndex(static_cast<unsigned>(v)));
                // Contour vertices are compared exactly in both forms.
                EXPECT_EQ(vertex->x, wt.contours[c][v].first);
                EXPECT_EQ(vertex->y, wt.contours[c][v].second);
            }
        }
    }

    // The JSON file names its sheet; the XML file's sheet is given by the
    // caller. Either way it is loaded once and recorded under the file.
    EXPECT_EQ(sheets.calls, (std::vector<std::string>{"add " + fixture("hero0.plist") + " " + fixture("hero0.png")}));
    // The plist is recorded under the very path passed to addArmatureFileInfo.
    EXPECT_EQ(manager()->getRelativeData(path)->plistFiles, (std::vector<std::string>{fixture("hero0.plist")}));
}

INSTANTIATE_TEST_SUITE_P(Forms, ToolFiles, ::testing::Values(Form::Json, Form::Xml),
                         [](const ::testing::TestParamInfo<Form>& info) {
                             // These names become the test-name suffixes in place of the parameter
                             // index.
                             return info.param == Form::Json ? "Json" : "Xml";
                         });

// Each file is read once: reading it again changes nothing until the data
// manager unloads it.
TEST_F(ArmatureTest, EachFileIsReadOnceUntilUnloaded)
{
    // A minimal description: one bone "a" and one movement "m" of two frames.
    armaturegen::Description d = armaturegen::parseDescription("armature one\nbone a\nmovement m dr=2\nframe a dr=2\n");
    const std::string path = dir.write("one.ExportJson", armaturegen::writeJson(d));
    manager()->addArmatureFileInfo(path.c_str());
    CCArmatureData* first = manager()->getArmatureData("one");
    ASSERT_NE(first, nullptr);

    // Change the file on disk: a second read would see the new bone.
    d.bones[0].name = "b";
    dir.write("one.ExportJson", armaturegen::writeJson(d));
    // The file now holds bone "b", but the second call returns the same record and adds no second
    // armature to the file's entry. This shows the file was not read again.
    manager()->addArmatureFileInfo(path.c_str());
    EXPECT_EQ(manager()->getArmatureData("one"), first);
    EXPECT_EQ(manager()->getRelativeData(path)->armatures.size(), 1u);

    // Unloading removes both the armature and the animation the file registered.
    manager()->removeArmatureFileInfo(path.c_str());
    EXPECT_EQ(manager()->getArmatureData("one"), nullptr);
    EXPECT_EQ(manager()->getAnimationData("one"), nullptr);
    // Once unloaded, the path is read afresh, so the changed bone "b" now appears.
    manager()->addArmatureFileInfo(path.c_str());
    ASSERT_NE(manager()->getArmatureData("one"), nullptr);
    EXPECT_NE(manager()->getArmatureData("one")->getBoneData("b"), nullptr);
}

} // namespace
} // namespace armature_tool_files_test
} // namespace armaturetest
