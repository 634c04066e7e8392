/*
 * Shared helpers for finishing parsed armature content. They check the range of numbers read from
 * a file, unwind skews between neighbouring key frames and build the closing frame of a track.
 * finishXmlTrack turns an XML track's chain of frame lengths into start indices and makes each
 * frame relative to the parent track's frame that runs at its start.
 */
#include "extensions/studio/armature/utils/CCArmatureContentSupport.h"

#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/support/CCAngles.h"
#include "extensions/studio/armature/utils/CCTransformHelp.h"

namespace engine {
namespace extension {

float checkedFloat(double value, const char* key)
{
    // Written as a negated comparison so that NaN and both infinities fail too; 3.0e38 passes
    // while 1e39 fails.
    if (!(std::fabs(value) <= FLT_MAX)) {
        throw ArmatureContentError(std::string("member \"") + key + "\" is out of range");
    }
    return static_cast<float>(value);
}

int clampToInt(double value)
{
    // The negated comparison lets NaN into this branch, where it becomes 0; elsewhere 3.9 gives 3,
    // -3.9 gives -3 and 3e9 gives INT_MAX.
    if (!(value > static_cast<double>(INT_MIN))) {
        return std::isnan(value) ? 0 : INT_MIN;
    }
    if (!(value < static_cast<double>(INT_MAX))) {
        return INT_MAX;
    }
    return static_cast<int>(value);
}

void unwindSkews(std::vector<ArmatureFrameContent>& frames)
{
    // Walks from the last index down to 1, and each corrected predecessor is then compared with
    // its own predecessor, so a correction carries back towards the first frame; skews 3.0 then
    // -3.0 differ by -6.0, so 3.0 becomes about -3.28 and the pair then differ by about 0.28.
    for (size_t i = frames.size(); i-- > 1;) {
        const ArmatureNodeValues& current = frames[i].node;
        ArmatureNodeValues& previous = frames[i - 1].node;
        for (int axis = 0; axis < 2; ++axis) {
            const float now = axis == 0 ? current.skewX : current.skewY;
            float& before = axis == 0 ? previous.skewX : previous.skewY;
            const double difference = static_cast<double>(now) - before;
            if (difference < -kPiDouble || difference > kPiDouble) {
                before = static_cast<float>(difference < 0 ? before - 2 * kPiDouble : before + 2 * kPiDouble);
            }
        }
    }
}

ArmatureFrameContent closingFrame(const ArmatureFrameContent& last, int frameIndex)
{
    ArmatureFrameContent frame;
    frame.node = last.node;
    frame.duration = last.duration;
    frame.displayIndex = last.displayIndex;
    frame.tweenEasing = last.tweenEasing;
    frame.easingParams = last.easingParams;
    frame.blendFunc = last.blendFunc;
    frame.tweenFrame = last.tweenFrame;
    frame.frameIndex = frameIndex;
    return frame;
}

ArmatureTrackContent finishXmlTrack(const ArmatureTrackContent& track, const ArmatureTrackContent* parentTrack)
{
    ArmatureTrackContent out;
    out.name = track.name;
    out.scale = track.scale;
    out.delay = track.delay;

    // The running start is kept in long long so summing many int durations cannot overflow; it is
    // clamped to int only when stored as a frame index.
    long long total = 0;
    size_t cursor = 0;
    const ArmatureFrameContent* parentFrame = nullptr;
    long long parentStart = 0;
    long long parentLength = 0;

    for (const ArmatureFrameContent& raw : track.frames) {
        if (parentTrack) {
            // The parent frame running at the child's start; the search only
            // moves forward.
            const auto& parentFrames = parentTrack->frames;
            // Moves on while no parent frame is chosen or the child's start lies outside
            // [parentStart, parentStart + parentLength). With parent lengths 5 and 5, a child
            // starting at 3 uses parent frame 0 and one starting at 7 uses frame 1. Past the
            // parent's last frame, the last one reached stays in use.
            while (cursor < parentFrames.size() &&
                   (!parentFrame || total < parentStart || total >= parentStart + parentLength)) {
                parentFrame = &parentFrames[cursor];
                parentStart += parentLength;
                if (parentFrame->hasDuration) {
                    parentLength = parentFrame->duration;
                }
                ++cursor;
            }
        }

        ArmatureFrameContent frame = raw;
        if (parentFrame) {
            // The parent's position and angles as stored; its scale is not
            // part of the child's world transform in this form.
            ArmatureNodeValues parent;
            parent.x = parentFrame->node.x;
            parent.y = parentFrame->node.y;
            parent.skewX = parentFrame->node.skewX;
            parent.skewY = parentFrame->node.skewY;
            CCTransformHelp::transformFromParent(frame.node, parent);
        }
        frame.frameIndex = clampToInt(static_cast<double>(total));
        total += frame.duration;
        out.frames.push_back(std::move(frame));
    }
    out.duration = static_cast<float>(total);

    // Unwinding runs on the relative skews, after the parent transform, and before the closing
    // frame is added, so the closing frame copies the unwound values.
    unwindSkews(out.frames);
    if (!out.frames.empty()) {
        out.frames.push_back(closingFrame(out.frames.back(), clampToInt(out.duration)));
    }
    return out;
}

} // namespace extension
} // namespace engine
