#pragma once

// What the UI framework asks of the main scene, reached through hooks that
// the main scene fills in when it exists. An empty hook does nothing.
#include <functional>
#include <string>

class UILayerEx;

struct MainSceneHooks {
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
}
