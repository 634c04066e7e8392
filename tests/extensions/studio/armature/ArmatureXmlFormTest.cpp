// Hand-written XML armature files: unit conversions, the chain of frame
// lengths, parent-relative child frames, pivots, and damaged input.

#include <cmath>
#include <functional>

#include "tests/extensions/studio/armature/ArmatureTestSupport.h"
#include "tests/support/LogCapture.h"

namespace armaturetest {
namespace armature_xml_form_test {
namespace {

// Armature "a": bone "b" and its child "c". Animation "a", movement "m"
// (with movAttrs) holding the given tracks.
std::string skeleton(const std::string& version, const std::string& movAttrs, const std::string& tracks,
                     const std::string& atlas = "")
{
    // The attributes of bone "b" and its child "c" are fixed. The caller's sub-textures go inside
    // TextureAtlas.
    return "<skeleton version=\"" + version + "\"><armatures><armature name=\"a\"><b name=\"b\" z=\"3\"/>" +
           "<b name=\"c\" parent=\"b\"/></armature></armatures><animations><animation name=\"a\"><mov name=\"m\" " +
           movAttrs + ">" + tracks + "</mov></animation></animations><TextureAtlas>" + atlas +
           "</TextureAtlas></skeleton>";
}

class XmlForm : public ArmatureTest {
protected:
    // Writes the text into the temporary folder and loads it. The path is returned so a test can
    // match log lines or unload the file.
    std::string read(const std::string& xml, const std::string& name = "a.xml")
    {
        const std::string path = dir.write(name, xml);
        manager()->addArmatureFileInfo(path.c_str());
        return path;
    }

    // Returns null when the animation or the movement is missing, so callers can report the gap
    // with ASSERT_NE instead of dereferencing null.
    CCMovementData* movement()
    {
        CCAnimationData* animation = manager()->getAnimationData("a");
        return animation ? animation->getMovement("m") : nullptr;
    }
    CCMovementBoneData* track(const char* bone)
    {
        CCMovementData* m = movement();
        return m ? m->getMovementBoneData(bone) : nullptr;
    }
};

struct FrameCase {
    const char* what;
    const char* version;
    // The attributes of one frame of bone "b"; text starting with ">" is the
    // rest of an element with children.
    const char* frame;
    std::function<void(CCFrameData*)> check;
};

// Each case is one frame of bone "b". The blend cases pack src * 1000 + dst into one number, which
// works because dst stays below 1000. For example, additive 770001 is GL_SRC_ALPHA with GL_ONE,
// and 1771 is GL_ONE with GL_ONE_MINUS_SRC_ALPHA.
const FrameCase kFrames[] = {
    {"degrees become radians, kY turned", "1.0", "kX=\"90\" kY=\"90\"",
     [](CCFrameData* f) {
         // 90 degrees becomes π/2 for kX. kY gets the opposite sign, -π/2.
         EXPECT_NEAR(f->skewX, 1.5708, 1e-4);
         EXPECT_NEAR(f->skewY, -1.5708, 1e-4);
     }},
    {"y points down", "1.0", "y=\"20\"", [](CCFrameData* f) { EXPECT_FLOAT_EQ(f->y, -20); }},
    {"from 2.0 the engine position wins", "2.0", "x=\"5\" engine_x=\"7\"",
     [](CCFrameData* f) { EXPECT_FLOAT_EQ(f->x, 7); }},
    {"before 2.0 the plain position", "1.0", "x=\"5\" engine_x=\"7\"", [](CCFrameData* f) { EXPECT_FLOAT_EQ(f->x, 5); }},
    {"colour from multiplier and offset", "1.0", "><colorTransform aM=\"50\"/></f",
     [](CCFrameData* f) {
         EXPECT_TRUE(f->useColorInfo);
         EXPECT_EQ(f->a, 227);
         EXPECT_EQ(f->r + f->g + f->b, 300);
     }},
    {"additive blending", "1.0", "bd=\"8\"", [](CCFrameData* f) { EXPECT_EQ(f->blendFunc.src * 1000 + f->blendFunc.dst, 770001u); }},
    {"multiply blending", "1.0", "bd=\"3\"", [](CCFrameData* f) { EXPECT_EQ(f->blendFunc.src * 1000 + f->blendFunc.dst, 774771u); }},
    {"screen blending", "1.0", "bd=\"5\"", [](CCFrameData* f) { EXPECT_EQ(f->blendFunc.src * 1000 + f->blendFunc.dst, 1769u); }},
    {"other blend codes are normal", "1.0", "bd=\"1\"", [](CCFrameData* f) { EXPECT_EQ(f->blendFunc.src * 1000 + f->blendFunc.dst, 1771u); }},
    {"texts, display, order, turns, hold", "1.0",
     "mov=\"run\" evt=\"e\" sd=\"s\" sdE=\"x\" dI=\"2\" z=\"4\" twR=\"1\" tweenFrame=\"false\" cX=\"2\" cY=\"0.5\"",
     [](CCFrameData* f) {
         // The four strings are joined so one check shows that each lands in its own field: "run"
         // + "e" + "s" + "x".
         EXPECT_EQ(f->movementName + f->eventName + f->soundName + f->soundEffectName, "runesx");
         EXPECT_EQ(f->displayIndex, 2);
         EXPECT_EQ(f->zOrder, 4);
         EXPECT_FLOAT_EQ(f->tweenRotate, 1);
         EXPECT_FALSE(f->tweenFrame);
         EXPECT_FLOAT_EQ(f->scaleX, 2);
         EXPECT_FLOAT_EQ(f->scaleY, 0.5f);
     }},
    {"easing NaN, 2 becomes 3", "1.0", "twE=\"2\"", [](CCFrameData* f) { EXPECT_EQ(f->tweenEasing, 3); }},
    {"unparsable and non-finite values keep defaults", "1.0", "x=\"abc\" y=\"nan\" cX=\"inf\" kX=\"1e99\" dr=\"q\"",
     [](CCFrameData* f) {
         // "abc", "nan", "inf" and "1e99" (too large for a float) all leave the fields at their
         // defaults: position 0, scale 1, skew 0 and length 1.
         EXPECT_EQ(f->x, 0.0f);
         EXPECT_EQ(f->y, 0.0f);
         EXPECT_EQ(f->scaleX, 1.0f);
         EXPECT_EQ(f->skewX, 0.0f);
         EXPECT_EQ(f->duration, 1);
     }},
};

class XmlFrame : public XmlForm, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(XmlFrame, ConvertsOnReading)
{
    const FrameCase& c = GetParam();
    // A leading ">" yields an element with children. For example, "><colorTransform
    // aM=\"50\"/></f" becomes "<f><colorTransform aM=\"50\"/></f>".
    const std::string frame = c.frame[0] == '>' ? std::string("<f") + c.frame + ">" : std::string("<f ") + c.frame + "/>";
    read(skeleton(c.version, "", "<b name=\"b\">" + frame + "</b>"));
    CCMovementBoneData* t = track("b");
    ASSERT_NE(t, nullptr) << c.what;
    // Two frames: the one written plus the copy that closes the track.
    ASSERT_EQ(t->frameList.count(), 2u) << c.what;
    SCOPED_TRACE(c.what);
    c.check(t->getFrameData(0));
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlFrame, ::testing::ValuesIn(kFrames),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(XmlForm, FrameLengthsChainIntoStartsAndTheTrackIsClosed)
{
    // lp="0" makes the movement play once, and twE="NaN" is stored as easing 0.
    read(skeleton("1.0", "dr=\"6\" to=\"2\" drTW=\"5\" lp=\"0\" twE=\"NaN\"",
                  "<b name=\"b\" sc=\"2\" dl=\"0.5\"><f dr=\"2\" evt=\"e\"/><f dr=\"3\"/><f dr=\"1\" x=\"9\" evt=\"last\"/></b>"));
    CCMovementData* m = movement();
    EXPECT_EQ(m->duration, 6);
    EXPECT_EQ(m->durationTo, 2);
    EXPECT_EQ(m->durationTween, 5);
    EXPECT_FALSE(m->loop);
    EXPECT_EQ(m->tweenEasing, 0);
    CCMovementBoneData* t = track("b");
    EXPECT_FLOAT_EQ(t->scale, 2);
    // A positive delay is reduced by 1: 0.5 becomes -0.5.
    EXPECT_FLOAT_EQ(t->delay, -0.5f);
    // The track length is the sum of its frame lengths: 2 + 3 + 1 = 6.
    EXPECT_FLOAT_EQ(t->duration, 6);
    ASSERT_EQ(t->frameList.count(), 4u);
    std::vector<int> starts;
    for (int i = 0; i < 4; ++i) {
        starts.push_back(t->getFrameData(i)->frameIndex);
    }
    EXPECT_EQ(starts, (std::vector<int>{0, 2, 5, 6}));
    // The closing copy, starting at 6, keeps the last frame's x of 9 but not its event "last".
    EXPECT_FLOAT_EQ(t->getFrameData(3)->x, 9);
    EXPECT_EQ(t->getFrameData(3)->eventName, "");
}

TEST_F(XmlForm, TrackDelaysAndMovementEasings)
{
    // The delay counts from 1 when positive; easing 2 is stored as 3.
    const std::pair<const char*, float> delays[] = {{"0.5", -0.5f}, {"0", 0}, {"-0.2", -0.2f}, {"3", 2}};
    // Only 2 is remapped. -1 and 5 are stored as given.
    const std::pair<const char*, int> easings[] = {{"NaN", 0}, {"2", 3}, {"5", 5}, {"-1", -1}};
    std::string tracks;
    std::string movements;
    for (int i = 0; i < 4; ++i) {
        tracks += "<b name=\"t" + std::to_string(i) + "\" dl=\"" + delays[i].first + "\"/>";
        movements += "<mov name=\"e" + std::to_string(i) + "\" twE=\"" + easings[i].first + "\"/>";
    }
    // No version attribute is given here. Movement "m" holds the four delay tracks, and e0 to e3
    // are separate movements, one per easing.
    read("<skeleton><animations><animation name=\"x\"><mov name=\"m\">" + tracks + "</mov>" + movements +
         "</animation></animations></skeleton>");
    CCAnimationData* animation = manager()->getAnimationData("x");
    ASSERT_NE(animation, nullptr);
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_FLOAT_EQ(animation->getMovement("m")->getMovementBoneData(("t" + n).c_str())->delay, delays[i].second)
            << delays[i].first;
        EXPECT_EQ(animation->getMovement(("e" + n).c_str())->tweenEasing, easings[i].second) << easings[i].first;
    }
}

TEST_F(XmlForm, ChildFramesBecomeRelativeToTheParentFrameRunningAtTheirStart)
{
    // Parent frames: 0..4 at x 10, 4..6 turned a quarter (no "dr": keeps 2),
    // then 6.. at x 100. Child frames start at 0, 3, 5 and 8.
    read(skeleton("1.0", "",
                  "<b name=\"c\"><f dr=\"3\" x=\"15\" y=\"-5\"/><f dr=\"2\" x=\"12\"/><f dr=\"3\" x=\"0\" y=\"-10\"/>"
                  "<f x=\"130\"/></b>"
                  "<b name=\"b\"><f dr=\"2\" x=\"10\"/><f x=\"10\" dr=\"2\"/><f kX=\"90\" kY=\"90\"/><f x=\"100\"/></b>"
                  "<b name=\"b\"><f x=\"999\"/></b>"));
    CCMovementBoneData* child = track("c");
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->frameList.count(), 5u);
    auto frame = [&](int i) { return child->getFrameData(i); };
    // Child frame 0 starts at 0, under parent x 10: x = 15 - 10 = 5. The XML y of -5 turns into 5
    // with y pointing down.
    EXPECT_NEAR(frame(0)->x, 5, 1e-4);
    EXPECT_NEAR(frame(0)->y, 5, 1e-4);
    // Child frame 1 starts at 3, still under parent x 10: x = 12 - 10 = 2.
    EXPECT_NEAR(frame(1)->x, 2, 1e-4);
    // A quarter turn at the origin: a point at (0, 10) becomes (-10, 0).
    EXPECT_NEAR(frame(2)->x, -10, 1e-4);
    EXPECT_NEAR(frame(2)->y, 0, 1e-4);
    // Child frame 3 starts at 8, under parent x 100: x = 130 - 100 = 30. The fifth frame is the
    // closing copy.
    EXPECT_NEAR(frame(3)->x, 30, 1e-4);
    // A bone animated twice in one movement keeps its first track.
    EXPECT_FLOAT_EQ(track("b")->getFrameData(0)->x, 10);
    // Only "c" and the first "b" track are registered. The second "b" track, with x 999, is
    // dropped.
    EXPECT_EQ(movement()->movBoneDataDic.count(), 2u);

    // The parent itself is a root bone: its frames are as stored.
    EXPECT_FLOAT_EQ(track("b")->getFrameData(3)->x, 100);
}

TEST_F(XmlForm, AParentWithoutInverseLeavesChildFramesFinite)
{
    // kX 0 and kY -90: skews a quarter turn apart, the plane flattened.
    read(skeleton("1.0", "", "<b name=\"b\"><f x=\"4\" kY=\"-90\"/></b><b name=\"c\"><f x=\"10\" kX=\"30\" kY=\"30\"/></b>"));
    CCFrameData* f = track("c")->getFrameData(0);
    for (float v : {f->x, f->y, f->skewX, f->skewY, f->scaleX, f->scaleY}) {
        EXPECT_TRUE(std::isfinite(v));
    }
    // The child keeps its own angles, with kX 30 degrees read as 0.5236 radians, and only the
    // parent's offset is subtracted: 10 - 4 = 6.
    EXPECT_FLOAT_EQ(f->x, 6);
    EXPECT_NEAR(f->skewX, 0.5236, 1e-4);
}

struct PivotCase {
    const char* attrs;
    float pivotX, pivotY;
};

TEST_F(XmlForm, SubTexturePivotsFromPixelsWithoutDividingByZero)
{
    // pX is divided by the width and pY is flipped against the height. Case 0: 25/100 = 0.25 and 1
    // - 10/50 = 0.8. A size that is zero, missing or tiny gives 0.5. A height of -10 gives 1 -
    // 5/(-10) = 1.5. engine_ names are ignored before 2.0.
    const PivotCase cases[] = {
        {"width=\"100\" height=\"50\" pX=\"25\" pY=\"10\"", 0.25f, 0.8f},
        {"width=\"0\" height=\"0\" pX=\"25\" pY=\"10\"", 0.5f, 0.5f},
        {"width=\"100\" pX=\"25\"", 0.25f, 0.5f},
        {"height=\"50\" pY=\"10\" width=\"40\"", 0.5f, 0.8f},
        {"width=\"1e-30\" pX=\"1e30\" height=\"-10\" pY=\"5\"", 0.5f, 1.5f},
        {"width=\"100\" height=\"50\" engine_pX=\"50\" engine_pY=\"50\"", 0.5f, 0.5f},
    };
    std::string atlas;
    for (size_t i = 0; i < std::size(cases); ++i) {
        atlas += "<SubTexture name=\"t" + std::to_string(i) + "\" " + cases[i].attrs + "/>";
    }
    atlas += "<SubTexture name=\"con\"><con><con_vt x=\"1\" y=\"2\"/><con_vt x=\"3\" y=\"-4\"/></con></SubTexture>";
    read(skeleton("1.0", "", "", atlas));
    for (size_t i = 0; i < std::size(cases); ++i) {
        CCTextureData* t = manager()->getTextureData(("t" + std::to_string(i)).c_str());
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(t->pivotX, cases[i].pivotX) << cases[i].attrs;
        EXPECT_FLOAT_EQ(t->pivotY, cases[i].pivotY) << cases[i].attrs;
        // The XML form stores no sub-texture size.
        EXPECT_EQ(t->width, 0.0f);
    }
    CCArray& vertices = manager()->getTextureData("con")->getContourData(0)->vertexList;
    ASSERT_EQ(vertices.count(), 2u);
    // Contour y is flipped (2 becomes -2) while x stays as written.
    EXPECT_FLOAT_EQ(static_cast<CCContourVertex2*>(vertices.objectAtIndex(0))->y, -2);
    EXPECT_FLOAT_EQ(static_cast<CCContourVertex2*>(vertices.objectAtIndex(1))->x, 3);

    // From version 2.0 only the engine pivot names count.
    manager()->removeArmatureFileInfo((dir.path() + "a.xml").c_str());
    read(skeleton("2.0", "", "", atlas));
    // t0 has no engine_ names, so it falls back to 0.5. t5 gives 1 - 50/50 = 0.
    EXPECT_FLOAT_EQ(manager()->getTextureData("t0")->pivotX, 0.5f);
    EXPECT_FLOAT_EQ(manager()->getTextureData("t5")->pivotY, 0.0f);
}

TEST_F(XmlForm, ArmatureBonesAndDisplays)
{
    // Only isArmature="1" makes an armature display. The value "yes" leaves "t.png" a sprite.
    read("<skeleton><armatures><armature name=\"a\"><b name=\"b\" z=\"3\" parent=\"p\"><d name=\"s.png\"/>"
         "<d name=\"sword\" isArmature=\"1\"/><d name=\"t.png\" isArmature=\"yes\"/></b></armature></armatures>"
         "</skeleton>");
    CCArmatureData* a = manager()->getArmatureData("a");
    ASSERT_NE(a, nullptr);
    // A file without a version attribute is recorded as version 0.1.
    EXPECT_FLOAT_EQ(a->dataVersion, 0.1f);
    CCBoneData* b = a->getBoneData("b");
    EXPECT_EQ(b->zOrder, 3);
    EXPECT_EQ(b->parentName, "p");
    ASSERT_EQ(b->displayDataList.count(), 3u);
    EXPECT_EQ(b->getDisplayData(0)->displayType, DISPLAY_SPRITE);
    EXPECT_EQ(b->getDisplayData(1)->displayType, DISPLAY_ARMATURE);
    EXPECT_EQ(b->getDisplayData(1)->displayName, "sword");
    EXPECT_EQ(b->getDisplayData(2)->displayType, DISPLAY_SPRITE);
}

// Animations find their armature among the files read before them.
TEST_F(XmlForm, AnimationsUseTheArmatureOfAnEarlierFile)
{
    const std::string bones = "<skeleton><armatures><armature name=\"a\"><b name=\"b\"/><b name=\"c\" parent=\"b\"/>"
                              "</armature></armatures></skeleton>";
    const std::string moves = "<skeleton><animations><animation name=\"a\"><mov name=\"m\"><b name=\"b\"><f x=\"10\"/></b>"
                              "<b name=\"c\"><f x=\"15\"/></b></mov></animation></animations></skeleton>";
    testsupport::LogCapture log;
    read(bones, "bones.xml");
    read(moves, "moves.xml");
    // The parent "b" comes from bones.xml, read earlier, so c's x becomes 15 - 10 = 5, and nothing
    // is logged.
    EXPECT_NEAR(track("c")->getFrameData(0)->x, 5, 1e-5);
    EXPECT_EQ(log.lines().size(), 0u);

    // Without the armature, frames stay as stored and the file says so.
    CCArmatureDataManager::purge();
    // The loader is installed again, as SetUp did, before the next read.
    CCSpriteFrameCacheHelper::setSheetLoader(&sheets);
    const std::string path = read(moves, "moves.xml");
    EXPECT_NEAR(track("c")->getFrameData(0)->x, 15, 1e-5);
    // Exactly one log line names moves.xml when its armature is missing.
    EXPECT_EQ(log.count(path), 1);
}

TEST_F(XmlForm, DamagedDocumentsRegisterNothingAndLogOnce)
{
    // The documents are truncated, empty, plain text, and comment only.
    const char* documents[] = {"<skeleton><armatures><armature name=\"a\">", "", "just text", "<!-- only -->"};
    for (const char* text : documents) {
        testsupport::LogCapture log;
        const std::string path = read(text);
        EXPECT_EQ(log.count(path), 1) << text;
        EXPECT_EQ(manager()->getArmatureDatas()->count(), 0u) << text;
        // Each document is read from the same path, so it is unloaded here for the next one to be
        // read rather than skipped.
        manager()->removeArmatureFileInfo(path.c_str());
    }
}

} // namespace
} // namespace armature_xml_form_test
} // namespace armaturetest
