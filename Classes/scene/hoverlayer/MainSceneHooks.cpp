#include "Classes/scene/hoverlayer/MainSceneHooks.h"

#include "engine/platform/CCCommon.h"

MainSceneHooks& mainSceneHooks()
{
    static MainSceneHooks hooks;
    return hooks;
}

namespace mainscene {

void PlayerVoiceMessage(const std::string& voiceId)
{
    if (mainSceneHooks().playerVoiceMessage) {
        mainSceneHooks().playerVoiceMessage(voiceId);
        return;
    }
    engine::CCLog("voice message %s not played: no main scene to play it", voiceId.c_str());
}

} // namespace mainscene
