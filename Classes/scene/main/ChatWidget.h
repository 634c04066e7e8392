#pragma once

// The one chat panel of the game. The HUD creates and owns it and lends it
// to whichever battle screen shows (the idle battle screen, the battleground
// and the elite fight views), which switch between their fight log and the
// chat. It shows the world, faction or private chat of the main scene's chat
// store, sends typed lines, GM commands and private messages, and opens the
// loudspeaker and voice popups.
//
// Lending: the screen calls LayerRoot::SetChatWidgetFather(this, state) when
// it is built and SetChatWidgetFather(nullptr, 0) when it leaves (the battle
// screens through their links, which the main scene points at the HUD); the
// widget then calls the host's SetChatMode when the player switches between
// the fight log and the chat, and the host forwards the switch to
// LayerRoot::SetChatWidgetChatMode.
//
// Main thread only.
#include <cstdint>
#include <string>

#include "Classes/scene/main/ChatPlayerMsg.h"
#include "Classes/scene/hoverlayer/ExVersion.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

class UILayerEx;

// What a screen that borrows the chat widget implements: switching between
// its fight log (off) and the chat panel (on).
class ChatHost {
public:
    virtual ~ChatHost() = default;
    virtual void SetChatMode(bool on) = 0;
};

// Switches a battle screen (the idle battle screen, the battleground or the
// elite view, or another ChatHost) between its fight log and the chat; false
// when the layer is none of them.
bool SetHostChatMode(UILayerEx* host, bool on);

class Chat_Widget : public ExVersion<engine::gui::Widget> {
public:
    // The longest chat text sent, kind byte and private prefix included.
    static constexpr size_t kMaxSentBytes = 200;

    Chat_Widget() = default;
    ~Chat_Widget() override;

    static Chat_Widget* create();
    bool init() override;

    // Lends the widget to a battle screen of that main-scene state (4, 12 or
    // 13); a null layer only takes it out of its host.
    void SetFather(UILayerEx* layer, int mode);
    // On: the chat panel is shown and touchable; off: the fight log.
    void SetChatMode(bool on);

    void onClickBtn(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnTouchInput(engine::CCObject* sender, engine::gui::TouchEventType event);
    void OnTouchChat(engine::CCObject* sender, engine::gui::TouchEventType event);

    // Rebuilds the chat log from the store (world, faction or private).
    void ShowChatMessage();
    void ShowPrivateChatMessage(unsigned long long playerId);
    void SetPrivateChat(unsigned long long playerId, const std::string& name, bool flag);
    // Re-enters the last private chat (or the current one without a last).
    void SetLastPrivateChat(bool flag);
    void SetLastPrivateChatPartner(unsigned long long playerId, const std::string& name);
    void ShowNewChatTip(bool show);
    void ShowNewCbChatTip(bool show);

    // The text of a chat log over these lines (world or faction form).
    static std::string BuildChatLogText(const ChatMsgList& lines, bool club);

    UILayerEx* GetHost() const { return m_host; }
    int GetHostMode() const { return m_hostMode; }
    bool IsClubMode() const { return m_clubMode; }
    bool IsPrivateMode() const { return m_privateMode; }
    unsigned long long GetCurrPrivateId() const { return m_privateId; }
    const std::string& GetCurrPrivateName() const { return m_privateName; }
    unsigned long long GetLastPrivateId() const { return m_lastPrivateId; }
    engine::gui::Widget* GetLayoutRoot() const { return m_layout; }
    // The widget at the ":" path in the panel's layout, or null.
    engine::gui::Widget* find(const char* path) const;

private:
    void sendLine();
    void setHostChatMode(bool on);
    void showLog(const std::string& text);

    engine::gui::Widget* m_layout = nullptr;
    bool m_clubMode = false;
    int m_chatTouch = 0;
    UILayerEx* m_host = nullptr;
    int m_hostMode = 0;
    bool m_privateMode = false;
    unsigned long long m_privateId = 0;
    std::string m_privateName;
    unsigned long long m_lastPrivateId = 0;
    std::string m_lastPrivateName;
};
