#pragma once

// Character creation: the dialog the login scene opens when the server has
// no character for the account, hosting the screen on which the player picks
// one of six roles (three races, two sexes each), types a name or asks the
// server for one, and sends the creation request.
#include <string>

#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/ExVersion.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

class UILayerCreatePlayer : public ExVersion<engine::gui::Widget>, public MsgDispatcher::MsgDelegate {
public:
    UILayerCreatePlayer() = default;
    ~UILayerCreatePlayer() override;

    static UILayerCreatePlayer* create();
    static UILayerCreatePlayer* create(unsigned short number, std::string name);

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void OnChangeDeviceOrientation(ScreenOrientation orientation) override;

    void OnRoleClick(engine::CCObject* sender, engine::gui::TouchEventType type);
    void OnTouchInput(engine::CCObject* sender, engine::gui::TouchEventType type);
    void OnCreateButtonClick(engine::CCObject* sender, engine::gui::TouchEventType type);
    void OnOtherButtonClick(engine::CCObject* sender, engine::gui::TouchEventType type);
    void OnRecvMsgArenaChallenge(MsgData& msg);

    void SelectTarget(engine::gui::Widget* button);
    void OnActionRuning();
    void SetRandomName();

    unsigned sex() const { return m_sex; }
    unsigned race() const { return m_race; }
    engine::gui::Widget* root() const { return m_root; }
    engine::gui::Widget* selected() const { return m_selected; }
    bool animating() const { return m_animating; }

private:
    unsigned m_sex = 0;
    unsigned m_race = 0;
    engine::gui::Widget* m_root = nullptr;
    unsigned short m_number = 0;
    std::string m_name;
    engine::gui::Widget* m_selected = nullptr;
    engine::gui::Widget* m_front = nullptr;
    bool m_animating = false;
};

class PopupCreateChar : public UILayerEx::UIPopupLayer {
public:
    ~PopupCreateChar() override = default;
    static void Show(UILayerEx* owner, std::string name);
    bool init(std::string name);
    void onShow() override {}
    void onClose() override {}
    UILayerCreatePlayer* layer() const { return m_layer; }

private:
    using UILayerEx::UIPopupLayer::init;
    UILayerCreatePlayer* m_layer = nullptr;
};
