#pragma once

// What the UI framework asks of the main scene, reached through hooks that
// the main scene fills in when it exists. An empty hook does nothing.
#include <functional>
#include <string>

struct MainSceneHooks {
    // Plays the chat voice message with that id.
    std::function<void(const std::string& voiceId)> playerVoiceMessage;
};

MainSceneHooks& mainSceneHooks();

namespace mainscene {
// The hook when set; otherwise logged and nothing played.
void PlayerVoiceMessage(const std::string& voiceId);
}
