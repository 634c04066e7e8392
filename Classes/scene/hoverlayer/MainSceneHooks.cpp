/*
 * Routes the UI framework's requests to the main scene through one shared table of hooks. Each
 * wrapper calls its hook when it is set. Otherwise it logs the request or returns null, false or
 * an empty handler, so callers work the same whether or not a main scene exists.
 */
#include "Classes/scene/hoverlayer/MainSceneHooks.h"

#include "Classes/TemplateData.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"

MainSceneHooks& mainSceneHooks()
{
    // A function-local static, built on first use, so every caller reads the same hooks that the
    // main scene fills in.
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
    // Checked before the hook, so an empty roll text neither reaches the main scene nor gets
    // logged.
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

bool SceneMainExists()
{
    return mainSceneHooks().sceneMainExists && mainSceneHooks().sceneMainExists();
}

TouchHandler ItemIconClickHandler()
{
    return mainSceneHooks().itemImageViewClicked ? mainSceneHooks().itemImageViewClicked() : TouchHandler();
}

TouchHandler BagSellHandler()
{
    return mainSceneHooks().btnEquipClick ? mainSceneHooks().btnEquipClick() : TouchHandler();
}

CheckHandler BagCheckHandler()
{
    return mainSceneHooks().chkEquipClick ? mainSceneHooks().chkEquipClick() : CheckHandler();
}

std::string getRaceStr(int race)
{
    static const char* const keys[3] = {"SD_Warrior", "SD_Mage", "SD_Priest"};
    // Only the three keys are valid; a race of -1 or 3 returns an empty string without touching
    // the string table.
    if (race < 0 || race > 2)
        return std::string();
    engine::CCString* text = TemplateData::Instance()->GetString(keys[race]);
    // A key missing from the string table falls back to the key itself: race 1 then shows
    // "SD_Mage".
    return text ? text->getCString() : keys[race];
}

} // namespace mainscene
