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

void PushFloatInfo(const std::string& text)
{
    if (mainSceneHooks().pushFloatInfo) {
        mainSceneHooks().pushFloatInfo(text);
        return;
    }
    engine::CCLog("notice not shown, no main scene: %s", text.c_str());
}

void PushRollMessage(const std::string& text, int key)
{
    if (text.empty())
        return;
    if (mainSceneHooks().pushRollMessage) {
        mainSceneHooks().pushRollMessage(text, key);
        return;
    }
    engine::CCLog("roll message %d not shown, no main scene: %s", key, text.c_str());
}

UILayerEx* CurrentStateLayer()
{
    return mainSceneHooks().currentStateLayer ? mainSceneHooks().currentStateLayer() : nullptr;
}

} // namespace mainscene
