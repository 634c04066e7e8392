#pragma once

// The loudspeaker popup of the chat widget: sends a typed line as one of
// three loudspeaker kinds, which every player sees on the banner lanes of
// the main scene. A kind costs diamonds unless the player has free uses of
// it; the server, not the client, takes the diamonds or the use.
//
// Main thread only.
#include <string>

#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class PopupSendSuona : public UILayerEx::UIPopupLayer {
public:
    enum CHAT_TYPE { CHAT_TYPE_MAN = 0, CHAT_TYPE_HERO = 1, CHAT_TYPE_CITY = 2 };

    explicit PopupSendSuona(std::string text) : m_text(std::move(text)) {}
    ~PopupSendSuona() override = default;

    // Opens the popup with the text on the main scene's current layer.
    static void Show(const std::string& text);
    bool init() override;
    void onShow() override {}
    void onClose() override {}
    void OnPropUpdate(protocol::game_server::SYNC_PROP_TYPE, long long, long long) override {}

    void Onbtn1_l1(engine::gui::Widget* sender);
    void Onbtn1_l2(engine::gui::Widget* sender);
    void Onbtn1_l3(engine::gui::Widget* sender);
    void OnbtnClose(engine::gui::Widget* sender);
    // Sends the text as that kind (0 to 2) unless it is too long or holds a
    // forbidden word.
    void OnbtnSend(int kind);

    // The diamond price of a kind (10, 20, 50); 0 for other kinds.
    static unsigned int Price(int kind);

private:
    // Whether the player may send that kind; otherwise tells the player and
    // closes the popup.
    bool checkPrice(int kind);

    std::string m_text;
};
