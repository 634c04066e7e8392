#pragma once

// The records an armature file is read into: armatures with their bones and
// displays, animations with their movements, tracks and key frames, and the
// sub-textures of a sprite sheet with their collision contours. Each record
// is reference-counted and owns its children through the engine containers;
// once a file has been read the records are never changed, and the runtime
// keeps working copies of its own (filled with copy and subtract).
//
// Units: positions in points, skews in radians (a pure rotation has
// skewX == -skewY), colour channels as signed integers (0..255 in a stored
// record, any value in a difference), times in frames.

#include <string>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCGeometry.h"
#include "engine/base/ccTypes.h"
#include "extensions/studio/armature/utils/CCArmatureFileContent.h"

namespace engine {
namespace extension {

// One transform with colour (the fields are those of ArmatureNodeValues).
class CCBaseData : public CCObject, public ArmatureNodeValues {
public:
    static CCBaseData* create();
    CCBaseData() = default;
    CCBaseData(const CCBaseData&) = delete;
    CCBaseData& operator=(const CCBaseData&) = delete;

    // Copies every transform and colour field of the source.
    virtual void copy(const CCBaseData* node);
    // This record becomes what a tween adds to `from` to reach `to`. With
    // `limit`, each skew difference is brought once towards the shorter turn;
    // extra whole turns of `to`'s tweenRotate are added after that.
    virtual void subtract(CCBaseData* from, CCBaseData* to, bool limit);
    virtual void setColor(const ccColor4B& color);
    // Each channel truncated to its low 8 bits.
    virtual ccColor4B getColor();
};

enum DisplayType {
    CS_DISPLAY_SPRITE = 0,
    CS_DISPLAY_ARMATURE = 1,
    CS_DISPLAY_PARTICLE = 2,
    CS_DISPLAY_MAX = 3,
};
// The names a bone display's kind is written with elsewhere in the engine.
const int DISPLAY_SPRITE = CS_DISPLAY_SPRITE;
const int DISPLAY_ARMATURE = CS_DISPLAY_ARMATURE;
const int DISPLAY_PARTICLE = CS_DISPLAY_PARTICLE;
const int DISPLAY_NONE = CS_DISPLAY_MAX;

// One thing a bone can show. A bare record has no kind (DISPLAY_NONE).
class CCDisplayData : public CCObject {
public:
    static CCDisplayData* create();
    CCDisplayData() = default;
    CCDisplayData(const CCDisplayData&) = delete;
    CCDisplayData& operator=(const CCDisplayData&) = delete;

    // Copies the name and the kind.
    virtual void copy(CCDisplayData* displayData);

    int displayType = DISPLAY_NONE;
    // Sprite: the skin's image name; armature: the nested armature's name;
    // particle: the particle property list's path.
    std::string displayName;
};

class CCSpriteDisplayData : public CCDisplayData {
public:
    static CCSpriteDisplayData* create();
    CCSpriteDisplayData() { displayType = DISPLAY_SPRITE; }

    // Also takes the skin transform when the source is a sprite display.
    void copy(CCDisplayData* displayData) override;

    // The skin's own transform relative to its bone.
    CCBaseData skinData;
};

class CCArmatureDisplayData : public CCDisplayData {
public:
    static CCArmatureDisplayData* create();
    CCArmatureDisplayData() { displayType = DISPLAY_ARMATURE; }
};

class CCParticleDisplayData : public CCDisplayData {
public:
    static CCParticleDisplayData* create();
    CCParticleDisplayData() { displayType = DISPLAY_PARTICLE; }
};

// A bone's rest transform, its parent and the displays it can show.
class CCBoneData : public CCBaseData {
public:
    static CCBoneData* create();

    virtual bool init();
    void addDisplayData(CCDisplayData* displayData);
    // Null when the index is past the end.
    CCDisplayData* getDisplayData(int index);

    std::string name;
    // Empty for a root bone.
    std::string parentName;
    // CCDisplayData in file order; a frame's displayIndex indexes it.
    CCArray displayDataList;
};

class CCArmatureData : public CCObject {
public:
    static CCArmatureData* create();
    CCArmatureData() = default;
    CCArmatureData(const CCArmatureData&) = delete;
    CCArmatureData& operator=(const CCArmatureData&) = delete;

    bool init();
    // Stored under the bone's name, replacing a bone of the same name.
    void addBoneData(CCBoneData* boneData);
    CCBoneData* getBoneData(const char* boneName);

    std::string name;
    // bone name -> CCBoneData
    CCDictionary boneDataDic;
    // Format version of the file the armature came from.
    float dataVersion = 0.1f;
};

// A bone's transform, colour, display and events from one key frame on.
class CCFrameData : public CCBaseData {
public:
    static CCFrameData* create();
    CCFrameData();
    ~CCFrameData() override;

    // The base fields, then (from another frame) duration, display, easing
    // with its own copy of the parameters, blending and tweenFrame. The start
    // frame and the four texts keep their values.
    void copy(const CCBaseData* baseData) override;

    int frameIndex = 0;
    int duration = 1;
    int tweenEasing = 0;
    int easingParamCount = 0;
    // Owned; null when there are none.
    float* easingParams = nullptr;
    // False holds the pose until the next key frame.
    bool tweenFrame = true;
    int displayIndex = 0;
    ccBlendFunc blendFunc;
    std::string eventName;
    std::string movementName;
    std::string soundName;
    std::string soundEffectName;
};

// One bone's key frames in one movement.
class CCMovementBoneData : public CCObject {
public:
    static CCMovementBoneData* create();
    CCMovementBoneData() = default;
    CCMovementBoneData(const CCMovementBoneData&) = delete;
    CCMovementBoneData& operator=(const CCMovementBoneData&) = delete;

    virtual bool init();
    void addFrameData(CCFrameData* frameData);
    // The index must be below the frame count.
    CCFrameData* getFrameData(int index);

    float delay = 0;
    float scale = 1.0f;
    float duration = 0;
    std::string name;
    // CCFrameData in time order.
    CCArray frameList;
};

// A named clip: timing and one track per animated bone.
class CCMovementData : public CCObject {
public:
    static CCMovementData* create();
    CCMovementData() = default;
    CCMovementData(const CCMovementData&) = delete;
    CCMovementData& operator=(const CCMovementData&) = delete;

    // Stored under the track's bone name, replacing a track of that name.
    void addMovementBoneData(CCMovementBoneData* movBoneData);
    CCMovementBoneData* getMovementBoneData(const char* boneName);

    std::string name;
    int duration = 0;
    float scale = 1.0f;
    int durationTo = 0;
    int durationTween = 0;
    bool loop = true;
    int tweenEasing = 0;
    // bone name -> CCMovementBoneData
    CCDictionary movBoneDataDic;
};

// The movements of one armature (same name).
class CCAnimationData : public CCObject {
public:
    static CCAnimationData* create();
    CCAnimationData() = default;
    CCAnimationData(const CCAnimationData&) = delete;
    CCAnimationData& operator=(const CCAnimationData&) = delete;

    // Stored under the movement's name (replacing); the name is also
    // appended to movementNames, so a repeated name appears twice there.
    void addMovement(CCMovementData* movData);
    CCMovementData* getMovement(const char* movementName);
    // Distinct movement names.
    int getMovementCount();

    std::string name;
    // movement name -> CCMovementData
    CCDictionary movementDataDic;
    std::vector<std::string> movementNames;
};

class CCContourVertex2 : public CCObject {
public:
    CCContourVertex2(float xx, float yy)
        : x(xx)
        , y(yy)
    {
    }

    float x;
    float y;
};

// One collision polygon of a sub-texture.
class CCContourData : public CCObject {
public:
    static CCContourData* create();
    CCContourData() = default;
    CCContourData(const CCContourData&) = delete;
    CCContourData& operator=(const CCContourData&) = delete;

    virtual bool init();
    virtual void addVertex(CCPoint* vertex);

    // CCContourVertex2 in order.
    CCArray vertexList;
};

// One sub-texture of a sprite sheet: its size, pivot and contours.
class CCTextureData : public CCObject {
public:
    static CCTextureData* create();
    CCTextureData() = default;
    CCTextureData(const CCTextureData&) = delete;
    CCTextureData& operator=(const CCTextureData&) = delete;

    virtual bool init();
    void addContourData(CCContourData* contourData);
    // Null when the index is past the end.
    CCContourData* getContourData(int index);

    float height = 0;
    float width = 0;
    // Fractions of the width and the height.
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::string name;
    // CCContourData in file order.
    CCArray contourDataList;
};

} // namespace extension
} // namespace engine
