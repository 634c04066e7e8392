/*
 * Tests the armature data records on their own, built directly without a manager or files.
 * CCBaseData::subtract gives the tween difference between two key states. Its optional limit takes
 * the shorter turn for skew, and the end state's tweenRotate adds whole turns. The skew cases run
 * as a parameter table through one test. Other tests cover when colour takes part in the
 * difference, how colour channels are cut to eight bits, and what CCFrameData::copy and
 * CCSpriteDisplayData::copy bring over. A last test shows that name-keyed dictionaries replace
 * repeated names while the movement name list repeats them.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "extensions/studio/armature/datas/CCDatas.h"

namespace armature_datas_test {

using namespace engine;
using namespace engine::extension;

namespace {

// One row of the skew table. Row 1: 3 to -3 differs by -6, past a half turn, so the limit adds one
// full turn (6.2831855) to give about 0.283. Row 4: 0 to 10 loses one turn, giving about 3.717,
// which is still above pi, so only one turn is applied. Row 5: tweenRotate 1 adds one more turn
// after the limit.
struct SubtractCase {
    const char* what;
    float fromSkew, toSkew, toTweenRotate;
    // When false, the raw difference is kept, as in the second row (-6 and 6).
    bool limit;
    float wantSkewX, wantSkewY;
};

// Skews are set on both axes with opposite signs, as a pure rotation.
const SubtractCase kSubtractCases[] = {
    {"shorter turn taken", 3.0f, -3.0f, 0, true, -6.0f + 6.2831855f, 6.0f - 6.2831855f},
    {"no limit keeps the long way", 3.0f, -3.0f, 0, false, -6.0f, 6.0f},
    {"small difference untouched", 0.5f, 1.0f, 0, true, 0.5f, -0.5f},
    {"beyond three half turns stays outside", 0, 10.0f, 0, true, 10.0f - 6.2831855f, -10.0f + 6.2831855f},
    {"extra turn added after the limit", 3.0f, -3.0f, 1, true, 0.2831855f + 6.2831855f, -0.2831855f - 6.2831855f},
};

class SubtractSkew : public ::testing::TestWithParam<SubtractCase> {};

// Besides skew, position and scale come out as plain differences: x is 5 - 0, and scaleX is 3 - 1
// because scale starts at 1. The zOrder preset on the output record is left as it was.
TEST_P(SubtractSkew, GivesTheTweenDifference)
{
    const SubtractCase& c = GetParam();
    CCBaseData from, to, diff;
    from.skewX = c.fromSkew;
    from.skewY = -c.fromSkew;
    to.skewX = c.toSkew;
    to.skewY = -c.toSkew;
    to.tweenRotate = c.toTweenRotate;
    to.x = 5;
    to.scaleX = 3;
    diff.zOrder = 7;
    // diff is the output; the fields that subtract does not compute keep their earlier values.
    diff.subtract(&from, &to, c.limit);
    EXPECT_NEAR(diff.skewX, c.wantSkewX, 1e-5) << c.what;
    EXPECT_NEAR(diff.skewY, c.wantSkewY, 1e-5) << c.what;
    EXPECT_FLOAT_EQ(diff.x, 5);
    EXPECT_FLOAT_EQ(diff.scaleX, 2);
    EXPECT_EQ(diff.zOrder, 7) << "zOrder is not part of the difference";
}

// Each instance is named by its index, because gtest test names cannot contain the spaces used in
// `what`.
INSTANTIATE_TEST_SUITE_P(Cases, SubtractSkew, ::testing::ValuesIn(kSubtractCases),
                         [](const auto& info) { return std::to_string(info.index); });

// Colour is computed only when one of the inputs or the output record itself has useColorInfo set;
// otherwise it is skipped.
TEST(ArmatureDatas, SubtractComputesColourOnlyWhenARecordUsesIt)
{
    CCBaseData from, to, diff;
    to.a = 100;
    diff.subtract(&from, &to, false);
    EXPECT_FALSE(diff.useColorInfo);
    // All four channels come out zero when no record asks for colour, even though to.a was set.
    EXPECT_EQ(diff.a + diff.r + diff.g + diff.b, 0);

    from.useColorInfo = true;
    from.r = 55;
    diff.subtract(&from, &to, false);
    EXPECT_TRUE(diff.useColorInfo);
    // Unset channels start at 255, so a is 100 - 255 = -155 and r is 255 - 55 = 200.
    EXPECT_EQ(diff.a, 100 - 255);
    EXPECT_EQ(diff.r, 255 - 55);

    // Once set on the difference itself, colour stays computed.
    from.useColorInfo = false;
    // Neither input asks for colour now, but diff.useColorInfo is still set from the previous
    // call, so the channels are computed again.
    diff.subtract(&from, &to, false);
    EXPECT_TRUE(diff.useColorInfo);
    EXPECT_EQ(diff.r, 200);
}

// getColor cuts each int channel to eight bits: 300 becomes 44 (300 - 256), -1 becomes 255, and
// the unset alpha stays 255.
TEST(ArmatureDatas, ColourChannelsTruncateToEightBits)
{
    CCBaseData node;
    node.r = 300;
    node.g = -1;
    const ccColor4B c = node.getColor();
    EXPECT_EQ(c.r, 44);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.a, 255);
    node.setColor(ccc4(1, 2, 3, 4));
    // The weighted sum 4321 shows that each channel went to its own field: r 1, g 2, b 3, a 4.
    EXPECT_EQ(node.r + node.g * 10 + node.b * 100 + node.a * 1000, 4321);
}

// copy gives the destination its own new array of easing parameters, and copies the duration,
// display index, tween flag, blend function and base fields; the destination keeps its own
// frameIndex and eventName.
TEST(ArmatureDatas, FrameCopyOwnsItsEasingParametersAndKeepsItsStartAndTexts)
{
    CCFrameData source, copy, empty;
    source.easingParamCount = 3;
    source.easingParams = new float[3]{0.1f, 0.2f, 0.3f};
    source.frameIndex = 9;
    source.duration = 4;
    source.displayIndex = 2;
    source.tweenFrame = false;
    source.blendFunc = {770, 1};
    source.eventName = "hit";
    source.x = 12;
    copy.frameIndex = 3;
    copy.eventName = "mine";

    copy.copy(&source);
    ASSERT_NE(copy.easingParams, nullptr);
    EXPECT_NE(copy.easingParams, source.easingParams);
    EXPECT_EQ(copy.easingParamCount, 3);
    EXPECT_FLOAT_EQ(copy.easingParams[2], 0.3f);
    EXPECT_EQ(copy.frameIndex, 3);
    EXPECT_EQ(copy.eventName, "mine");
    EXPECT_EQ(copy.duration, 4);
    EXPECT_EQ(copy.displayIndex, 2);
    EXPECT_FALSE(copy.tweenFrame);
    EXPECT_EQ(copy.blendFunc.src, 770u);
    EXPECT_FLOAT_EQ(copy.x, 12);

    // Copying from a frame without easing parameters clears them: null pointer and count 0.
    copy.copy(&empty);
    EXPECT_EQ(copy.easingParams, nullptr);
    EXPECT_EQ(copy.easingParamCount, 0);
}

// From another sprite display, copy also brings skinData; from an armature display, only the
// shared display fields (type and name) come over, so skinData.x stays 4.
TEST(ArmatureDatas, SpriteDisplayCopiesTheSkinOnlyFromASpriteDisplay)
{
    CCSpriteDisplayData sprite, other;
    other.skinData.x = 4;
    other.displayName = "a.png";
    sprite.copy(&other);
    EXPECT_FLOAT_EQ(sprite.skinData.x, 4);
    EXPECT_EQ(sprite.displayName, "a.png");

    CCArmatureDisplayData armature;
    armature.displayName = "sword";
    sprite.copy(&armature);
    EXPECT_EQ(sprite.displayType, DISPLAY_ARMATURE);
    EXPECT_EQ(sprite.displayName, "sword");
    EXPECT_FLOAT_EQ(sprite.skinData.x, 4);
}

// The dictionaries are keyed by name, so the second "walk" replaces the first (count 1), while
// movementNames is a list that gains an entry on each add.
TEST(ArmatureDatas, RepeatedNamesReplaceInDictionariesAndRepeatInMovementNames)
{
    CCAnimationData animation;
    CCMovementData* first = CCMovementData::create();
    CCMovementData* second = CCMovementData::create();
    first->name = second->name = "walk";
    animation.addMovement(first);
    animation.addMovement(second);
    EXPECT_EQ(animation.getMovementCount(), 1);
    EXPECT_EQ(animation.getMovement("walk"), second);
    EXPECT_EQ(animation.movementNames, (std::vector<std::string>{"walk", "walk"}));
    EXPECT_EQ(animation.getMovement("run"), nullptr);

    CCArmatureData armature;
    CCBoneData* bone = CCBoneData::create();
    bone->name = "arm";
    armature.addBoneData(bone);
    EXPECT_EQ(armature.getBoneData("arm"), bone);
    EXPECT_EQ(bone->retainCount(), 2u) << "the armature retains its bones";
    EXPECT_EQ(armature.getBoneData("leg"), nullptr);
}

} // namespace

} // namespace armature_datas_test
