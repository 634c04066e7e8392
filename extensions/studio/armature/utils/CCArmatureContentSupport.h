#pragma once

// Shared steps of the armature parsers and of building records from their
// content: number checks, the skew unwinding of old key-frame lists, the
// closing frame, and the finishing of XML tracks (start frames from the
// chain of durations, child frames made relative to their parent's).

#include <stdexcept>
#include <string>
#include <vector>

#include "extensions/studio/armature/utils/CCArmatureFileContent.h"

namespace engine {
namespace extension {

// Stops the reading of a file; the message says what was wrong.
class ArmatureContentError : public std::runtime_error {
public:
    explicit ArmatureContentError(const std::string& what)
        : std::runtime_error(what)
    {
    }
};

// The value as a float; a value outside the float range stops the file.
float checkedFloat(double value, const char* key);
// Truncated towards zero and clamped to the int range.
int clampToInt(double value);

// From the last frame down to the second, a frame's predecessor is turned by
// a full turn towards it when their skews differ by more than half a turn;
// skewX and skewY independently.
void unwindSkews(std::vector<ArmatureFrameContent>& frames);
// A copy of `last` as CCFrameData::copy makes it (no texts), starting at
// frameIndex.
ArmatureFrameContent closingFrame(const ArmatureFrameContent& last, int frameIndex);

// Finishes one XML track: start frames and the track's length from the
// frame lengths, each frame made relative to the parent track's frame that
// runs at its start (when there is a parent track), the skews unwound and a
// closing frame appended.
ArmatureTrackContent finishXmlTrack(const ArmatureTrackContent& track, const ArmatureTrackContent* parentTrack);

} // namespace extension
} // namespace engine
