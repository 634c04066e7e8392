/*
 * Checks that every bone, frame, track duration and texture pivot registered in the shared
 * armature data manager is finite, and traps the process on the first value that is not.
 * registerAndCheck is the entry point: it registers the parsed content, walks the manager's
 * armature, animation and texture dictionaries in that order, then purges the manager's singleton.
 */
#pragma once

// Shared by the armature file fuzz targets: registers parsed content the way
// a file read does, then walks every record and stops on a value that is not
// finite (the readers must never produce one), and clears the registry.

#include <cmath>

#include "engine/base/CCDictionary.h"
#include "extensions/studio/armature/utils/CCArmatureDataManager.h"
#include "extensions/studio/armature/utils/CCDataReaderHelper.h"

namespace armaturefuzz {

using namespace engine;
using namespace engine::extension;

// NaN and both infinities trap; any finite value, however large, passes.
inline void checkFinite(float v)
{
    if (!std::isfinite(v))
        __builtin_trap();
}

// Only these seven transform fields are read; the node's other members are not checked.
inline void checkNode(const CCBaseData& n)
{
    for (float v : {n.x, n.y, n.skewX, n.skewY, n.scaleX, n.scaleY, n.tweenRotate})
        checkFinite(v);
}

inline void registerAndCheck(const ArmatureFileContent& content)
{
    DataInfo info;
    info.filename = "fuzz/armature";
    info.baseFilePath = "fuzz/";
    CCDataReaderHelper::registerContent(content, &info);

    CCArmatureDataManager* manager = CCArmatureDataManager::sharedArmatureDataManager();
    CCDictElement* e = nullptr;
    CCDICT_FOREACH(manager->getArmatureDatas(), e)
    {
        CCDictElement* be = nullptr;
        CCDICT_FOREACH(&static_cast<CCArmatureData*>(e->getObject())->boneDataDic, be)
        {
            checkNode(*static_cast<CCBoneData*>(be->getObject()));
        }
    }
    CCDICT_FOREACH(manager->getAnimationDatas(), e)
    {
        CCDictElement* me = nullptr;
        CCDICT_FOREACH(&static_cast<CCAnimationData*>(e->getObject())->movementDataDic, me)
        {
            CCDictElement* te = nullptr;
            CCDICT_FOREACH(&static_cast<CCMovementData*>(me->getObject())->movBoneDataDic, te)
            {
                auto* track = static_cast<CCMovementBoneData*>(te->getObject());
                checkFinite(track->duration);
                CCObject* o = nullptr;
                CCARRAY_FOREACH(&track->frameList, o)
                {
                    checkNode(*static_cast<CCFrameData*>(o));
                }
            }
        }
    }
    CCDICT_FOREACH(manager->getTextureDatas(), e)
    {
        auto* texture = static_cast<CCTextureData*>(e->getObject());
        checkFinite(texture->pivotX);
        checkFinite(texture->pivotY);
    }
    // Purging drops the singleton and its records, so inputs do not pile up and each run sees only
    // its own content.
    CCArmatureDataManager::purge();
}

} // namespace armaturefuzz
