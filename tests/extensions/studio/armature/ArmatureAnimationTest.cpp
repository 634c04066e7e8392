// Movements played on the tool's walker: the order in which frame and
// movement events reach their callbacks, blending in from the present
// pose, play-once and looping clocks, movement lists, speed, jumps, and the
// easing curves.

#include <cmath>
#include <string>
#include <vector>

#include "extensions/studio/armature/animation/CCTween.h"
#include "extensions/studio/armature/display/CCDisplayManager.h"
#include "extensions/studio/armature/utils/CCTweenFunction.h"
#include "tests/extensions/studio/armature/ArmatureStageSupport.h"
#include "tests/support/LogCapture.h"

namespace armaturestage {
namespace armature_animation_test {
namespace {

class ArmatureAnimation : public ArmatureStage {
protected:
    // Loads the walker data, then fetches the armature named "walker" from the stage. EXPECT_NE is
    // used because gtest's fatal assertions only work in void functions, so a null result is still
    // returned to the caller. Each call loads and stages anew, which is what lets the table tests
    // below run a fresh armature per case.
    CCArmature* walker()
    {
        loadWalker();
        CCArmature* armature = onStage("walker");
        EXPECT_NE(armature, nullptr);
        return armature;
    }
    // The bone's place in the armature.
    static CCPoint at(CCBone* bone)
    {
        // The translation part of the bone-to-armature transform is where the bone's origin sits
        // in armature space.
        const CCAffineTransform t = bone->nodeToArmatureTransform();
        return CCPoint(t.tx, t.ty);
    }
};

// Recorded lines read "frame <bone> <event> <key frame> <played frame>" or "movement <type>
// <movement>", in the order the callbacks ran.
TEST_F(ArmatureAnimation, EventsReachTheirCallbacksFramesFirstAtTheEndOfEachUpdate)
{
    CCArmature* armature = walker();
    EventRecorder events;
    events.listen(armature->getAnimation());
    std::vector<std::string> bonesAtDelivery;
    // What the bones looked like when the movement callback ran: the
    // callbacks run before the bone walk of their update.
    events.onMovementHook = [&](MovementEventType, const char*) {
        // The hook runs inside the movement callback, so it samples the leg before that update's
        // bone walk has cleaned it.
        bonesAtDelivery.push_back(armature->getBone("leg")->isTransformDirty() ? "dirty" : "clean");
    };

    armature->getAnimation()->play("walk");
    // play() with no blend raises frame 0's event and the start event at once, frame event first.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"frame leg step_left 0 0", "movement start walk"}));
    EXPECT_EQ(bonesAtDelivery, (std::vector<std::string>{"dirty"}));

    step(12);
    EXPECT_EQ(events.take(), std::vector<std::string>{}) << "played time 11.5 has not reached frame 12";
    step(1);
    EXPECT_EQ(events.take(), (std::vector<std::string>{"frame leg step_right 12 12"}));
    // Each key frame raises its event once a pass: frame 0's at the
    // update that starts the next pass, before the loop completion.
    step(11);
    // Twenty-four one-frame steps make a whole pass, so the wrap to frame 0 and the loop
    // completion land in the same update.
    EXPECT_EQ(events.take(), (std::vector<std::string>{"frame leg step_left 0 0", "movement loop_complete walk"}));
    step(1);
    EXPECT_EQ(events.take(), std::vector<std::string>{});

    // One long update (20 frames) passes frame 12 of this pass and frame 0
    // of the next: both arrive, in time order, before the movement event
    // of the same update.
    step(11);
    EXPECT_EQ(events.take(), std::vector<std::string>{});
    // dt is 20/60 s, so this one update advances twenty animation frames.
    step(1, 20.0f / 60);
    EXPECT_EQ(events.take(), (std::vector<std::string>{"frame leg step_right 12 23", "frame leg step_left 0 7",
                                                       "movement loop_complete walk"}));
}

TEST_F(ArmatureAnimation, PlayOnceRaisesStartThenCompleteAndKeepsTheLastPose)
{
    CCArmature* armature = walker();
    EventRecorder events;
    events.listen(armature->getAnimation());
    CCArmatureAnimation* animation = armature->getAnimation();

    // The 4 is the number of blend frames, and nothing is raised until they are over; by the
    // expectations below, the trailing 0 makes walk play once.
    animation->play("walk", 4, -1, 0);
    EXPECT_EQ(events.take(), std::vector<std::string>{}) << "blending in for 4 frames first";
    step(4);
    EXPECT_EQ(events.take(), (std::vector<std::string>{"frame leg step_left 0 0", "movement start walk"}));
    EXPECT_EQ(animation->getCurrentMovementID(), "walk");
    step(24);
    EXPECT_EQ(events.take(), (std::vector<std::string>{"frame leg step_right 12 12", "movement complete walk"}));
    EXPECT_TRUE(animation->getIsComplete());
    // A finished play-once movement clears the current ID while getIsComplete stays true.
    EXPECT_EQ(animation->getCurrentMovementID(), "");
    const CCPoint leg = at(armature->getBone("leg"));
    // Thirty more steps raise nothing and leave the leg where the last frame put it.
    step(30);
    EXPECT_EQ(events.take(), std::vector<std::string>{});
    EXPECT_FLOAT_EQ(at(armature->getBone("leg")).x, leg.x);
}

TEST_F(ArmatureAnimation, BlendInMovesFromThePresentPoseToTheFirstFrameOnASineCurve)
{
    CCArmature* armature = walker();
    CCBone* leg = armature->getBone("leg");
    armature->getAnimation()->play("walk", 0);
    step(12); // the leg at played time 11.5: x = -10 + 20 * 11.5 / 12
    const float from = at(leg).x;
    // Worked: -10 + 20 × 11.5 / 12 = 9.1667.
    EXPECT_NEAR(from, -10 + 20 * 11.5f / 12, 1e-3);

    // "stand" blends in over 8 frames to the leg at x 0.
    armature->getAnimation()->play("stand");
    EXPECT_NEAR(at(leg).x, from, 1e-3) << "the blend starts where the leg was";
    step(4);
    // Four of eight blend frames is t = 0.5, and sin(0.5 × π/2) ≈ 0.7071. The leg is expected at
    // 9.1667 × (1 − 0.7071) ≈ 2.685, on its way from `from` to 0.
    const float half = static_cast<float>(std::sin(0.5 * 3.14159265358979 / 2));
    EXPECT_NEAR(at(leg).x, from * (1 - half), 1e-3);
    step(4);
    EXPECT_NEAR(at(leg).x, 0, 1e-3) << "the first frame once the blend is over";
}

TEST_F(ArmatureAnimation, SpeedScaleAndStalledFrames)
{
    struct Case {
        const char* name;
        float speed;
        int frames;
        float dt;
        float legX; // bone-space x of the leg after the frames
    };
    const Case cases[] = {
        {"normal speed", 1, 6, 1.0f / 60, -10 + 20 * (23 * 6 / 24.0f) / 12},
        {"double speed takes half the time", 2, 3, 1.0f / 60, -10 + 20 * (23 * 6 / 24.0f) / 12},
        {"speed 0 freezes", 0, 30, 1.0f / 60, -10},
        {"a stalled frame of more than a second is dropped", 1, 1, 1.5f, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCArmature* armature = walker();
        armature->getAnimation()->setSpeedScale(c.speed);
        armature->getAnimation()->play("walk", 0);
        step(c.frames, c.dt);
        EXPECT_NEAR(at(armature->getBone("leg")).x, c.legX, 1e-3);
        // Speed 0 stops the leg, but the animation is not reported as paused.
        EXPECT_FALSE(armature->getAnimation()->getIsPause());
        // Each case removes its armature and purges the loaded data, so the next walker() call
        // loads from scratch.
        armature->removeFromParent();
        CCArmatureDataManager::purge();
    }
}

TEST_F(ArmatureAnimation, ATrackDelayStartsEachLoopPassPartWayThrough)
{
    CCArmature* armature = walker();
    CCBone* leg = armature->getBone("leg");
    CCMovementData* walk = armature->getAnimation()->getAnimationData()->getMovement("walk");
    // The movement data is changed after loading, so the leg's track alone is offset by half a
    // pass; the torso check below shows the other tracks keep their own timing.
    walk->getMovementBoneData("leg")->delay = 0.5f;
    armature->getAnimation()->play("walk", 0);
    // Half a pass in: played time 23 x 0.5 = 11.5 of the leg's 24 frames.
    const float halfway = -10 + 20 * 11.5f / 12;
    // Right after play with blend 0 the leg already reads -10 + 20 × 11.5 / 12 = 9.1667.
    EXPECT_NEAR(at(leg).x, halfway, 1e-3);
    EXPECT_NEAR(at(armature->getBone("torso")).y, 40, 1e-3) << "the torso's track has no delay";
    // Twenty-four steps are one full pass, so the leg returns to the same halfway pose.
    step(24);
    EXPECT_NEAR(at(leg).x, halfway, 1e-3) << "the next pass starts halfway too";
}

TEST_F(ArmatureAnimation, MovementListsPlayEachOnceAndLoopOnRequest)
{
    CCArmature* armature = walker();
    EventRecorder events;
    events.listen(armature->getAnimation());
    CCArmatureAnimation* animation = armature->getAnimation();
    // Drains the recorder and keeps only completion lines. rfind(prefix, 0) == 0 is a starts-with
    // test, and substr(18) drops "movement complete " (18 characters) to leave the movement name.
    auto completions = [&] {
        std::vector<std::string> out;
        for (const std::string& line : events.take()) {
            if (line.rfind("movement complete", 0) == 0) {
                out.push_back(line.substr(18));
            }
        }
        return out;
    };

    // Arguments are the list, 0 blend frames and no looping: each name plays once, in order, and a
    // name may repeat.
    animation->playWithNames({"wave", "walk", "wave"}, 0, false);
    step(100);
    EXPECT_EQ(completions(), (std::vector<std::string>{"wave", "walk", "wave"}));
    EXPECT_TRUE(animation->getIsComplete()) << "stopped after the third";

    // By the expected completions, index 1 is wave and index 0 is walk in the animation data's
    // movement order.
    animation->playWithIndexes({1, 0}, 0, true);
    step(120);
    const std::vector<std::string> looped = completions();
    // ASSERT_GE comes first because begin() + 4 on a shorter vector would run past its end.
    ASSERT_GE(looped.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(looped.begin(), looped.begin() + 4),
              (std::vector<std::string>{"wave", "walk", "wave", "walk"}));

    // walk loops by default, so a direct play of it completes nothing in 100 steps; the list is
    // not resumed.
    animation->play("walk");
    step(100);
    EXPECT_EQ(completions(), std::vector<std::string>{}) << "a direct play ends the list";
    animation->playWithNames({}, 0, true);
    step(10);
    EXPECT_EQ(completions(), std::vector<std::string>{}) << "an empty list plays nothing";
}

// A list moves on to its next movement in the update that ends the one
// before; the tracks of the ending movement still raise the events of the
// key frames they passed up to its end, once, before its completion. Two
// play-once movements of the leg: "ring" (10 frames) with events on frame
// 8 and on its last frame, 9; "chime" (6 frames) with one on frame 4.
TEST_F(ArmatureAnimation, AMovementListKeepsTheFrameEventsOfEachMovementItEnds)
{
    struct Key {
        int frameIndex;
        float x;
        const char* event;
    };
    // Builds a play-once movement with one track for the leg and adds it to this armature's
    // animation data. durationTween is set equal to duration.
    auto addMovement = [](CCArmatureAnimation* animation, const char* name, int duration,
                          std::vector<Key> keys) {
        CCMovementData* movement = CCMovementData::create();
        movement->name = name;
        movement->duration = duration;
        movement->durationTween = duration;
        movement->loop = false;
        CCMovementBoneData* track = CCMovementBoneData::create();
        track->name = "leg";
        for (size_t i = 0; i < keys.size(); ++i) {
            CCFrameData* frame = CCFrameData::create();
            frame->frameIndex = keys[i].frameIndex;
            // Each key lasts until the next key's index, and the last key lasts until the
            // movement's duration. For ring (keys 0, 8, 9, duration 10) that gives durations 8, 1
            // and 1.
            frame->duration = (i + 1 < keys.size() ? keys[i + 1].frameIndex : duration) - keys[i].frameIndex;
            frame->x = keys[i].x;
            frame->eventName = keys[i].event;
            track->addFrameData(frame);
        }
        movement->addMovementBoneData(track);
        animation->getAnimationData()->addMovement(movement);
    };
    // The event lines without the played frame they were raised at, which
    // depends on the step.
    auto withoutPlayedFrame = [](std::vector<std::string> lines) {
        for (std::string& line : lines) {
            if (line.rfind("frame ", 0) == 0) {
                // Cuts from the last space on, so "frame leg bell 8 <played>" becomes "frame leg
                // bell 8". Movement lines have no played frame and are left alone.
                line.erase(line.rfind(' '));
            }
        }
        return lines;
    };
    struct Steps {
        int count;
        float frames; // each step's length in animation frames
    };
    struct Case {
        const char* name;
        std::vector<std::string> list;
        bool loop;
        std::vector<Steps> steps;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> ringThenChime = {
        "movement start ring", "frame leg bell 8",      "frame leg done 9",        "movement complete ring",
        "movement start chime", "frame leg chime 4", "movement complete chime",
    };
    // In {{5, 1}, {1, 8}, {30, 1}}, five one-frame steps are followed by a single eight-frame step
    // that crosses ring's end at frame 10, then thirty one-frame steps.
    const Case cases[] = {
        {"one-frame steps reach the last frame of each", {"ring", "chime"}, false, {{40, 1}}, ringThenChime},
        {"one long step across the end of the first", {"ring", "chime"}, false, {{5, 1}, {1, 8}, {30, 1}},
         ringThenChime},
        {"a step past the first and the whole second", {"ring", "chime"}, false, {{5, 1}, {1, 20}, {30, 1}},
         ringThenChime},
        {"a looping list starts its movement over",
         {"ring"},
         true,
         {{25, 1}},
         {"movement start ring", "frame leg bell 8", "frame leg done 9", "movement complete ring",
          "movement start ring", "frame leg bell 8", "frame leg done 9", "movement complete ring",
          "movement start ring"}},
        {"the last movement ends as a single play does", {"ring"}, false, {{5, 1}, {1, 8}, {10, 1}},
         {"movement start ring", "frame leg bell 8", "frame leg done 9", "movement complete ring"}},
        {"a next movement the data lacks leaves the tracks to end on their own",
         {"ring", "missing"},
         false,
         {{5, 1}, {1, 8}, {10, 1}},
         {"movement start ring", "frame leg bell 8", "frame leg done 9", "movement complete ring"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCArmature* armature = walker();
        CCArmatureAnimation* animation = armature->getAnimation();
        addMovement(animation, "ring", 10, {{0, 0, ""}, {8, 4, "bell"}, {9, 0, "done"}});
        // Chime's last key, at frame 5, has an empty event name, and no line is expected for it.
        addMovement(animation, "chime", 6, {{0, 0, ""}, {4, 3, "chime"}, {5, 0, ""}});
        EventRecorder events;
        events.listen(animation);
        animation->playWithNames(c.list, 0, c.loop);
        for (const Steps& s : c.steps) {
            // frames / 60 turns a step length in animation frames into seconds.
            step(s.count, s.frames / 60);
        }
        EXPECT_EQ(withoutPlayedFrame(events.take()), c.expected);
        armature->removeFromParent();
        CCArmatureDataManager::purge();
    }
}

TEST_F(ArmatureAnimation, GotoJumpsWithoutFrameEventsAndOneFrameMovementsStandStill)
{
    CCArmature* armature = walker();
    EventRecorder events;
    events.listen(armature->getAnimation());
    CCArmatureAnimation* animation = armature->getAnimation();
    animation->play("walk", 0);
    events.take();
    // Jumps to frame 12, where the leg's key puts x at -10 + 20 × 12 / 12 = 10.
    animation->gotoAndPause(12);
    EXPECT_EQ(events.take(), std::vector<std::string>{}) << "frames jumped over raise nothing";
    EXPECT_NEAR(at(armature->getBone("leg")).x, 10, 1e-3) << "the leg's key frame 12";
    // Once paused, the leg must not move between step 5 and step 10.
    step(5);
    const float paused = at(armature->getBone("leg")).x;
    step(5);
    EXPECT_FLOAT_EQ(at(armature->getBone("leg")).x, paused);

    // A movement one frame long: frame 0 is the whole of it.
    CCMovementData* blink = CCMovementData::create();
    blink->name = "blink";
    blink->duration = 1;
    blink->durationTween = 1;
    CCMovementBoneData* track = CCMovementBoneData::create();
    track->name = "leg";
    CCFrameData* frame = CCFrameData::create();
    frame->x = 5;
    track->addFrameData(frame);
    CCFrameData* second = CCFrameData::create();
    second->x = 7;
    // The second key sits at index 1, which is already the movement's duration of 1.
    second->frameIndex = 1;
    track->addFrameData(second);
    blink->addMovementBoneData(track);
    animation->getAnimationData()->addMovement(blink);
    animation->play("blink", 0);
    // After the jump to frame 0 the leg must have finite coordinates and hold frame 0's x of 5,
    // never taking the 7 of the key at index 1.
    animation->gotoAndPlay(0);
    step(3);
    const CCPoint leg = at(armature->getBone("leg"));
    EXPECT_TRUE(std::isfinite(leg.x) && std::isfinite(leg.y));
    EXPECT_NEAR(leg.x, 5, 1e-3);
}

TEST_F(ArmatureAnimation, AHeldBoneStaysOnItsMovingParent)
{
    // The hand's track has one key frame: its tween finishes at once and
    // stops writing, while the torso under it keeps bobbing.
    CCArmature* armature = walker();
    armature->getAnimation()->play("walk", 0);
    CCBone* torso = armature->getBone("torso");
    CCBone* hand = armature->getBone("hand");
    // ASSERT stops at the first frame that fails, so one broken frame does not produce fifty
    // failures.
    for (int i = 0; i < 50; ++i) {
        step(1);
        const CCPoint t = at(torso);
        const CCPoint h = at(hand);
        // The hand sits at a fixed (10, 0) from the torso in armature space, so it follows the
        // torso's motion.
        ASSERT_NEAR(h.x - t.x, 10, 1e-3) << "frame " << i;
        ASSERT_NEAR(h.y - t.y, 0, 1e-3) << "frame " << i;
    }
}

TEST_F(ArmatureAnimation, ABoneRotatedByScriptTurnsByDegrees)
{
    CCArmature* armature = walker();
    CCBone* hand = armature->getBone("hand");
    hand->setRotation(90);
    // The dirty flag is set by hand so that the step's update rebuilds the hand's transform from
    // the new rotation.
    hand->setTransformDirty(true);
    step(1);
    const CCAffineTransform t = hand->nodeToArmatureTransform();
    // A quarter turn clockwise: the x axis goes to -y.
    EXPECT_NEAR(t.a, 0, 1e-4);
    EXPECT_NEAR(t.b, -1, 1e-4);
    EXPECT_NEAR(t.c, 1, 1e-4);
    EXPECT_NEAR(t.d, 0, 1e-4);
}

// tweenTo(t, type, params, count) maps progress t to eased progress. Each case's expected value is
// written as the formula it should equal.
TEST(TweenFunction, CurvesAtChosenPoints)
{
    // With 8 parameters the odd entries act as the curve's values. At t = 0.5 the cubic weights
    // 1/8, 3/8, 3/8, 1/8 give 0.0125 + 0.075 + 0.3375 + 0.125 = 0.55.
    float bezier[8] = {0, 0.1f, 0, 0.2f, 0, 0.9f, 0, 1};
    // Worked for elastic out: 2^(-10 × 0.3) = 0.125 and sin(0.2 × 2π / 0.4) = sin π = 0, so the
    // expected value is 1.
    float period[1] = {0.4f};
    // Two parameters are too few for the custom curve, and the expected output is t itself.
    float shortParams[2] = {0.5f, 0.25f};
    struct Case {
        const char* name;
        int type;
        float t;
        float* params;
        int count;
        float expected;
    };
    // Worked values: quad in-out at 0.75 is 0.875, and cubic out at 0.5 is 1 − 0.125 = 0.875. Back
    // in at 0.2 is ≈ −0.0465, below zero. Bounce out at 0.5 is 7.5625 × 0.0020661 + 0.75 =
    // 0.765625.
    const Case cases[] = {
        {"linear", Linear, 0.3f, nullptr, 0, 0.3f},
        {"sine in", Sine_EaseIn, 0.5f, nullptr, 0, 1 - std::cos(0.5f * 1.5707964f)},
        {"sine in-out", Sine_EaseInOut, 0.25f, nullptr, 0, -0.5f * (std::cos(3.1415927f * 0.25f) - 1)},
        {"unknown values ease as sine in-out", 99, 0.25f, nullptr, 0, -0.5f * (std::cos(3.1415927f * 0.25f) - 1)},
        {"quad in-out, second half", Quad_EaseInOut, 0.75f, nullptr, 0, 0.875f},
        {"cubic out", Cubic_EaseOut, 0.5f, nullptr, 0, 0.875f},
        {"exponential in at 0 is exactly 0", Expo_EaseIn, 0, nullptr, 0, 0},
        {"exponential out at 1 is exactly 1", Expo_EaseOut, 1, nullptr, 0, 1},
        {"back in dips below 0", Back_EaseIn, 0.2f, nullptr, 0, 0.04f * (2.70158f * 0.2f - 1.70158f)},
        {"bounce out", Bounce_EaseOut, 0.5f, nullptr, 0, 7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) + 0.75f},
        {"elastic out with its period", Elastic_EaseOut, 0.3f, period, 1,
         std::pow(2.0f, -3.0f) * std::sin((0.3f - 0.1f) * 3.1415927f * 2 / 0.4f) + 1},
        {"custom Bezier", CUSTOM_EASING, 0.5f, bezier, 8, 0.125f * 0.1f + 0.375f * 0.2f + 0.375f * 0.9f + 0.125f},
        {"custom with too few parameters stays linear", CUSTOM_EASING, 0.4f, shortParams, 2, 0.4f},
        {"custom without parameters", CUSTOM_EASING, 0.4f, nullptr, 0, 0.4f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CCTweenFunction::tweenTo(c.t, c.type, c.params, c.count), c.expected, 1e-5) << c.name;
    }
    // Exact equality here, because the table above allows an error of 1e-5 and would not catch an
    // endpoint that is only close.
    EXPECT_EQ(CCTweenFunction::tweenTo(0, Expo_EaseIn, nullptr, 0), 0.0f);
    EXPECT_EQ(CCTweenFunction::tweenTo(1, Expo_EaseOut, nullptr, 0), 1.0f);
}

} // namespace
} // namespace armature_animation_test
} // namespace armaturestage
