#pragma once

// Server selection on the login screen: the compact choice between the
// recommended server and the one used last (each with the character
// remembered on it), and the full list built on a template of the login
// layout.
#include <string>

#include "Classes/scene/login/LoginData.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"

class PopupSelectServer : public UILayerEx::UIPopupLayer {
public:
    static void Show(UILayerEx* owner, const std::string& text);
    bool init(const std::string& text);
    void onShow() override;
    void onClose() override;
    void update(float dt) override;

    void OnimgBGAn1(engine::gui::Widget* widget);
    void OnimgBGAn2(engine::gui::Widget* widget);
    void OnbtnXzqtf(engine::gui::Widget* widget);
    void OnbtnJryx(engine::gui::Widget* widget);

private:
    using UILayerEx::UIPopupLayer::init;
};

class PopupSelectServerEx : public UILayerEx::UIPopupLayer {
public:
    static void Show(UILayerEx* owner, engine::gui::Widget* listTemplate);
    bool init(engine::gui::Widget* listTemplate);
    void onShow() override;
    void onClose() override;
    void update(float) override {}
    void OnListViewEvent(engine::CCObject* sender, engine::gui::ListViewEventType type);
    engine::gui::Widget* selectedCell() const { return m_selectedCell; }

private:
    using UILayerEx::UIPopupLayer::init;
    engine::gui::Widget* m_selectedCell = nullptr;
};

void ShowPopupSelectServer(UILayerEx* owner, const std::string& text);
void ShowPopupSelectServer(UILayerEx* owner, engine::gui::Widget* listTemplate);
// Shows the selected server's notice text, when it is known.
void ShowPopupServerNotice(UILayerEx* owner);
// The displayed race of the character remembered on the server, or "--".
std::string getRaceName(const char* serverName);
