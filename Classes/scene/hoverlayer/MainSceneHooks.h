#pragma once

// What the UI framework asks of the main scene, reached through hooks that
// the main scene fills in when it exists. An empty hook does nothing.
#include <functional>
#include <string>

class UILayerEx;
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"

namespace mainscene {
// A member handler of the main scene for widget touches or check-box
// changes; both parts null when there is no main scene.
struct TouchHandler {
    engine::CCObject* target = nullptr;
    engine::gui::SEL_TouchEvent handler = nullptr;
};
struct CheckHandler {
    engine::CCObject* target = nullptr;
    engine::gui::SEL_SelectedStateEvent handler = nullptr;
};
}

struct MainSceneHooks {
    // Whether the main scene exists (SceneMain::sharedSceneMain() != null).
    std::function<bool()> sceneMainExists;
    // The layer of the main scene's current state (the owner of the gift and
    // recharge dialogs a message box opens); null outside the main scene or
    // when the state has none.
    std::function<UILayerEx*()> currentStateLayer;
    // Plays the chat voice message with that id.
    std::function<void(const std::string& voiceId)> playerVoiceMessage;
    // Queues the text as a floating notice (SceneMain::pushFloatInfo).
    std::function<void(const std::string& text)> pushFloatInfo;
    // Appends the text to the roll messages kept under the key
    // (SceneMain::pushRollMessage).
    std::function<void(const std::string& text, int key)> pushRollMessage;
    // SceneMain::OnItemImageViewClicked (touch on an item icon),
    // SceneMain::OnBtnEquipClick (sell or equip button of a bag cell) and
    // SceneMain::OnChkEquipClick (check box of a bag cell).
    std::function<mainscene::TouchHandler()> itemImageViewClicked;
    std::function<mainscene::TouchHandler()> btnEquipClick;
    std::function<mainscene::CheckHandler()> chkEquipClick;
};

MainSceneHooks& mainSceneHooks();

namespace mainscene {
// The hook when set; otherwise logged and nothing played.
void PlayerVoiceMessage(const std::string& voiceId);
// The hooks when set; otherwise the text is logged. An empty roll text is
// ignored.
void PushFloatInfo(const std::string& text);
void PushRollMessage(const std::string& text, int key);
// The hook's layer, or null.
UILayerEx* CurrentStateLayer();
// The hook's answer; false without one.
bool SceneMainExists();
// The main scene's handlers, or empty ones outside it.
TouchHandler ItemIconClickHandler();
TouchHandler BagSellHandler();
CheckHandler BagCheckHandler();
// The display text of a race: 0 "SD_Warrior", 1 "SD_Mage", 2 "SD_Priest"
// from the string table; empty for other values.
std::string getRaceStr(int race);
}
