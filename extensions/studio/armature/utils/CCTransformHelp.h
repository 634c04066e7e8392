#pragma once

// Conversions between an armature transform (position, two skews, two
// scales) and an affine matrix, and the additive composition the bones and
// tweens use. Every function works on its arguments alone, so the loader
// thread and the main thread may call them at the same time.

#include "engine/base/CCAffineTransform.h"
#include "extensions/studio/armature/datas/CCDatas.h"
#include "extensions/studio/armature/utils/CCArmatureFileContent.h"

namespace engine {
namespace extension {

class CCTransformHelp {
public:
    // a = scaleX cos(skewY), b = scaleX sin(skewY), c = scaleY sin(skewX),
    // d = scaleY cos(skewX), translation (x, y).
    static void nodeToMatrix(const CCBaseData& node, CCAffineTransform& matrix);
    // Position, skews and scales of the node from the matrix; the other
    // fields stay as they are.
    static void matrixToNode(const CCAffineTransform& matrix, CCBaseData& node);
    // Re-expresses the node, given in the parent's space, relative to the
    // parent. A parent whose matrix can not be inverted only moves the node
    // by the parent's position.
    static void transformFromParent(CCBaseData& node, const CCBaseData& parent);
    // Adds (subtracts) the source's position, skews and scales to (from) the
    // target's; the scales are added, not multiplied.
    static void nodeConcat(CCBaseData& target, const CCBaseData& source);
    static void nodeSub(CCBaseData& target, const CCBaseData& source);

    // The same on plain values, for the file readers (no engine objects).
    static void nodeToMatrix(const ArmatureNodeValues& node, CCAffineTransform& matrix);
    static void matrixToNode(const CCAffineTransform& matrix, ArmatureNodeValues& node);
    static void transformFromParent(ArmatureNodeValues& node, const ArmatureNodeValues& parent);
};

} // namespace extension
} // namespace engine
