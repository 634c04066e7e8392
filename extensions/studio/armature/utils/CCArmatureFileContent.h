#pragma once

// What a parser makes of one armature file, in plain values: no engine
// objects, no reference counts, nothing shared. A file can therefore be read
// and parsed on the loader thread while the main thread runs; the records of
// CCDatas.h are built from this content, and registered, on the main thread
// (CCDataReaderHelper). Synchronous reads go the same way, so both end with
// the same records.

#include <string>
#include <vector>

#include "engine/base/ccTypes.h"

namespace engine {
namespace extension {

// One transform with colour; the fields of CCBaseData.
struct ArmatureNodeValues {
    float x = 0;
    float y = 0;
    int zOrder = 0;
    float skewX = 0;
    float skewY = 0;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Whole turns added while tweening towards this record.
    float tweenRotate = 0;
    bool useColorInfo = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

struct ArmatureDisplayContent {
    // Which record to build: DISPLAY_SPRITE, DISPLAY_ARMATURE or
    // DISPLAY_PARTICLE.
    int recordKind = 0;
    // The displayType stored in the record (a file may give another value
    // than the record's kind).
    int displayType = 0;
    std::string displayName;
    // Sprite displays only.
    ArmatureNodeValues skin;
};

struct ArmatureBoneContent {
    ArmatureNodeValues node;
    std::string name;
    std::string parentName;
    std::vector<ArmatureDisplayContent> displays;
};

struct ArmatureContent {
    std::string name;
    float dataVersion = 0.1f;
    std::vector<ArmatureBoneContent> bones;
};

struct ArmatureFrameContent {
    ArmatureNodeValues node;
    int frameIndex = 0;
    int duration = 1;
    // The XML form: whether the element gave "dr" (a parent frame without it
    // keeps the length of the one before).
    bool hasDuration = false;
    int tweenEasing = 0;
    std::vector<float> easingParams;
    bool tweenFrame = true;
    int displayIndex = 0;
    ccBlendFunc blendFunc = {1, 771};
    std::string eventName;
    std::string movementName;
    std::string soundName;
    std::string soundEffectName;
};

struct ArmatureTrackContent {
    float delay = 0;
    float scale = 1.0f;
    float duration = 0;
    std::string name;
    std::vector<ArmatureFrameContent> frames;
};

struct ArmatureMovementContent {
    std::string name;
    int duration = 0;
    float scale = 1.0f;
    int durationTo = 0;
    int durationTween = 0;
    bool loop = true;
    int tweenEasing = 0;
    std::vector<ArmatureTrackContent> tracks;
};

struct ArmatureAnimationContent {
    std::string name;
    // XML animations store child-bone frames in world space and as a chain
    // of durations; they are finished against the armature of the same name
    // when the records are built (see CCDataReaderHelper). JSON animations
    // arrive finished.
    bool needsParentFinish = false;
    std::vector<ArmatureMovementContent> movements;
};

struct ArmatureContourContent {
    struct Vertex {
        float x;
        float y;
    };
    std::vector<Vertex> vertices;
};

struct ArmatureTextureContent {
    std::string name;
    float width = 0;
    float height = 0;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::vector<ArmatureContourContent> contours;
};

struct ArmatureFileContent {
    std::vector<ArmatureContent> armatures;
    std::vector<ArmatureAnimationContent> animations;
    std::vector<ArmatureTextureContent> textures;
    // Sprite-sheet names from a JSON file, extension cut off.
    std::vector<std::string> spriteSheets;
    // Empty when the whole file was read; otherwise what stopped the reading.
    // Everything complete before that point is kept and registered.
    std::string error;
};

// Parse armature file text. baseFilePath prefixes particle property lists;
// collectSheets asks for the JSON file's sprite-sheet names. Neither parser
// touches engine objects or shared state.
void parseArmatureJson(const char* text, size_t length, const std::string& baseFilePath, bool collectSheets,
                       ArmatureFileContent& out);
void parseArmatureXml(const char* text, size_t length, ArmatureFileContent& out);

} // namespace extension
} // namespace engine
