/*
 * Implements the armature data records. It provides autoreleased factories, init of the owned
 * containers, adding and getting children by index or name, and the copy and subtract that the
 * tween uses to build a start pose and a difference. Name lookups treat a null name as the empty
 * string, and index lookups answer null when out of range. CCFrameData owns its easing-parameter
 * array: it makes its own copy on copy and deletes it on destruction.
 */
#include "extensions/studio/armature/datas/CCDatas.h"

#include <cmath>
#include <cstring>

#include "engine/base/CCAutoreleased.h"
#include "engine/support/CCAngles.h"

namespace engine {
namespace extension {

// ---- CCBaseData -------------------------------------------------------------

CCBaseData* CCBaseData::create()
{
    return autoreleased(new CCBaseData());
}

void CCBaseData::copy(const CCBaseData* node)
{
    // Only the ArmatureNodeValues part is assigned, so the reference count of this object stays as
    // it was.
    static_cast<ArmatureNodeValues&>(*this) = *node;
}

void CCBaseData::subtract(CCBaseData* from, CCBaseData* to, bool limit)
{
    x = to->x - from->x;
    y = to->y - from->y;
    scaleX = to->scaleX - from->scaleX;
    scaleY = to->scaleY - from->scaleY;
    skewX = to->skewX - from->skewX;
    skewY = to->skewY - from->skewY;

    // Colour is diffed when any of the three records uses it; otherwise zero channels and the
    // cleared flag let the tween skip colour. Alpha going from 255 to 128 gives −127.
    if (useColorInfo || from->useColorInfo || to->useColorInfo) {
        a = to->a - from->a;
        r = to->r - from->r;
        g = to->g - from->g;
        b = to->b - from->b;
        useColorInfo = true;
    } else {
        a = r = g = b = 0;
        useColorInfo = false;
    }

    if (limit) {
        for (float* skew : {&skewX, &skewY}) {
            // For example, a difference of 5.5 rad becomes 5.5 − 2π ≈ −0.78, the shorter way
            // round. The correction is applied only once, so a difference above 3π stays above π.
            if (static_cast<double>(*skew) > kPiDouble) {
                *skew -= kTwoPi;
            }
            if (static_cast<double>(*skew) < -kPiDouble) {
                *skew += kTwoPi;
            }
        }
    }

    if (to->tweenRotate != 0) {
        // A tweenRotate of 1 adds 2π to skewX and takes 2π from skewY, keeping skewX == −skewY for
        // a rotation.
        skewX = static_cast<float>(skewX + static_cast<double>(to->tweenRotate) * 2 * kPiDouble);
        skewY = static_cast<float>(skewY - static_cast<double>(to->tweenRotate) * 2 * kPiDouble);
    }
}

void CCBaseData::setColor(const ccColor4B& color)
{
    a = color.a;
    r = color.r;
    g = color.g;
    b = color.b;
}

ccColor4B CCBaseData::getColor()
{
    // For example, a channel of 300 reads as 44 and −1 reads as 255.
    return ccc4(static_cast<unsigned char>(r), static_cast<unsigned char>(g), static_cast<unsigned char>(b),
                static_cast<unsigned char>(a));
}

// ---- Displays ---------------------------------------------------------------

CCDisplayData* CCDisplayData::create()
{
    return autoreleased(new CCDisplayData());
}

void CCDisplayData::copy(CCDisplayData* displayData)
{
    displayName = displayData->displayName;
    displayType = displayData->displayType;
}

CCSpriteDisplayData* CCSpriteDisplayData::create()
{
    return autoreleased(new CCSpriteDisplayData());
}

void CCSpriteDisplayData::copy(CCDisplayData* displayData)
{
    CCDisplayData::copy(displayData);
    // A source that is not a sprite display leaves skinData as it was.
    if (auto* sprite = dynamic_cast<CCSpriteDisplayData*>(displayData)) {
        skinData.copy(&sprite->skinData);
    }
}

CCArmatureDisplayData* CCArmatureDisplayData::create()
{
    return autoreleased(new CCArmatureDisplayData());
}

CCParticleDisplayData* CCParticleDisplayData::create()
{
    return autoreleased(new CCParticleDisplayData());
}

// ---- Bones and armatures ----------------------------------------------------

CCBoneData* CCBoneData::create()
{
    CCBoneData* bone = new CCBoneData();
    // init's result is not checked here.
    bone->init();
    return autoreleased(bone);
}

bool CCBoneData::init()
{
    return displayDataList.init();
}

void CCBoneData::addDisplayData(CCDisplayData* displayData)
{
    displayDataList.addObject(displayData);
}

CCDisplayData* CCBoneData::getDisplayData(int index)
{
    // A negative index is also answered with null.
    if (index < 0 || static_cast<unsigned int>(index) >= displayDataList.count()) {
        return nullptr;
    }
    return static_cast<CCDisplayData*>(displayDataList.objectAtIndex(index));
}

CCArmatureData* CCArmatureData::create()
{
    CCArmatureData* armature = new CCArmatureData();
    armature->init();
    return autoreleased(armature);
}

bool CCArmatureData::init()
{
    return true;
}

void CCArmatureData::addBoneData(CCBoneData* boneData)
{
    boneDataDic.setObject(boneData, boneData->name);
}

CCBoneData* CCArmatureData::getBoneData(const char* boneName)
{
    // A null name looks up the empty key.
    return static_cast<CCBoneData*>(boneDataDic.objectForKey(std::string(boneName ? boneName : "")));
}

// ---- Frames, tracks, movements, animations ----------------------------------

CCFrameData* CCFrameData::create()
{
    return autoreleased(new CCFrameData());
}

CCFrameData::CCFrameData()
{
    blendFunc.src = 1;   // GL_ONE
    blendFunc.dst = 771; // GL_ONE_MINUS_SRC_ALPHA
}

CCFrameData::~CCFrameData()
{
    // easingParams is null or an array made with new[].
    delete[] easingParams;
}

void CCFrameData::copy(const CCBaseData* baseData)
{
    CCBaseData::copy(baseData);
    const CCFrameData* frame = dynamic_cast<const CCFrameData*>(baseData);
    // A non-frame source gives only the base fields. A self-copy stops here, because the delete[]
    // below would free the array it copies from.
    if (!frame || frame == this) {
        return;
    }
    duration = frame->duration;
    displayIndex = frame->displayIndex;
    tweenEasing = frame->tweenEasing;
    easingParamCount = frame->easingParamCount;

    delete[] easingParams;
    easingParams = nullptr;
    // A positive count with no source array is reset to 0, so the count and the pointer agree.
    if (easingParamCount > 0 && frame->easingParams) {
        easingParams = new float[easingParamCount];
        std::memcpy(easingParams, frame->easingParams, sizeof(float) * easingParamCount);
    } else {
        easingParamCount = 0;
    }
    blendFunc = frame->blendFunc;
    tweenFrame = frame->tweenFrame;
}

CCMovementBoneData* CCMovementBoneData::create()
{
    CCMovementBoneData* track = new CCMovementBoneData();
    track->init();
    return autoreleased(track);
}

bool CCMovementBoneData::init()
{
    return frameList.init();
}

void CCMovementBoneData::addFrameData(CCFrameData* frameData)
{
    frameList.addObject(frameData);
}

CCFrameData* CCMovementBoneData::getFrameData(int index)
{
    if (index < 0 || static_cast<unsigned int>(index) >= frameList.count()) {
        return nullptr;
    }
    return static_cast<CCFrameData*>(frameList.objectAtIndex(index));
}

CCMovementData* CCMovementData::create()
{
    return autoreleased(new CCMovementData());
}

void CCMovementData::addMovementBoneData(CCMovementBoneData* movBoneData)
{
    movBoneDataDic.setObject(movBoneData, movBoneData->name);
}

CCMovementBoneData* CCMovementData::getMovementBoneData(const char* boneName)
{
    return static_cast<CCMovementBoneData*>(movBoneDataDic.objectForKey(std::string(boneName ? boneName : "")));
}

CCAnimationData* CCAnimationData::create()
{
    return autoreleased(new CCAnimationData());
}

void CCAnimationData::addMovement(CCMovementData* movData)
{
    movementDataDic.setObject(movData, movData->name);
    // movementNames keeps the order in which movements were added.
    movementNames.push_back(movData->name);
}

CCMovementData* CCAnimationData::getMovement(const char* movementName)
{
    return static_cast<CCMovementData*>(movementDataDic.objectForKey(std::string(movementName ? movementName : "")));
}

int CCAnimationData::getMovementCount()
{
    // The dictionary's count can be smaller than movementNames.size() when names repeat.
    return static_cast<int>(movementDataDic.count());
}

// ---- Contours and sub-textures ----------------------------------------------

CCContourData* CCContourData::create()
{
    CCContourData* contour = new CCContourData();
    contour->init();
    return autoreleased(contour);
}

bool CCContourData::init()
{
    return vertexList.init();
}

void CCContourData::addVertex(CCPoint* vertex)
{
    CCContourVertex2* v = new CCContourVertex2(vertex->x, vertex->y);
    vertexList.addObject(v);
    // new gives one reference and the array takes its own, so this release leaves the array as the
    // vertex's only owner.
    v->release();
}

CCTextureData* CCTextureData::create()
{
    CCTextureData* texture = new CCTextureData();
    texture->init();
    return autoreleased(texture);
}

bool CCTextureData::init()
{
    return contourDataList.init();
}

void CCTextureData::addContourData(CCContourData* contourData)
{
    contourDataList.addObject(contourData);
}

CCContourData* CCTextureData::getContourData(int index)
{
    if (index < 0 || static_cast<unsigned int>(index) >= contourDataList.count()) {
        return nullptr;
    }
    return static_cast<CCContourData*>(contourDataList.objectAtIndex(index));
}

} // namespace extension
} // namespace engine
