#pragma once

// The way into the elite dungeon, a team dungeon the server runs.
//
// DlgFbSelect, opened from the idle battle screen's map button, offers the
// normal dungeon (the battle map) and the elite dungeon; the latter asks
// the server with {"ptype":"elite_open"}, whose answer the HUD turns into
// the elite map list, the team room or the elite fight view.
// DlgEliteFbMap lists the elite maps with their level and star needs, sells
// extra challenges and opens a map's team list or its drop preview.
// DlgEliteDrop shows the items a map drops, four to a row, with icons kept
// by the map list so that looking at a map again makes no new ones.
// DlgELiteNormalInput is the one-line text popup the team dialogs use for a
// team search and the power limit.
//
// Everything goes over the JSON side channel (C2S_JsonMsg out, S2C_JsonMsg
// in, dispatched by "ptype").
//
// Main thread only.
#include <cstdint>
#include <map>
#include <string>

#include "Classes/scene/battle/BattleJsonDialog.h"

class UIItemImageView;

class DlgFbSelect : public UILayerEx::UIPopupLayer {
public:
    static DlgFbSelect* Show(UILayerEx* owner);

    bool init() override;
    void onShow() override {}
    void onClose() override {}

    void Onbtn_Click(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);
};

class DlgEliteFbMap : public BattleJsonDialog {
public:
    static DlgEliteFbMap* Show(UILayerEx* owner);
    ~DlgEliteFbMap() override;

    bool init() override;
    void onEnter() override;
    void onClose() override;

    void Onbtn_Click(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);
    void WidgetOnbtn_Click(engine::CCObject* sender, engine::gui::TouchEventType event);
    void ConfirmBuyChallengeTimes();
    void JsonHandle_elite_maps(const rapidjson::Value& data);
    void JsonHandle_pointex(const rapidjson::Value& data);

    // The cached icon of an item template, detached from where it was shown
    // (made, retained and kept on first use); null when the item table has
    // no such template.
    UIItemImageView* GetItemImageView(uint32_t templateId);
    void ClearUIItemImageView();

    // Map id -> required level x 1000 + required star level (0 to 999); a
    // map asking for more than this level is left out of the list.
    static constexpr int kMaxRequiredLevel = 100000;
    const std::map<int, int>& GetRequirements() const { return m_requirements; }
    size_t GetCachedIconCount() const { return m_icons.size(); }

private:
    void showChallengesLeft();

    std::map<int, int> m_requirements;
    std::map<uint32_t, UIItemImageView*> m_icons;
};

class DlgEliteDrop : public BattleJsonDialog {
public:
    static DlgEliteDrop* Show(UILayerEx* owner, DlgEliteFbMap* mapDialog, int mapId);
    ~DlgEliteDrop() override;

    bool init(DlgEliteFbMap* mapDialog, int mapId);
    void onEnter() override;
    void onClose() override;

    void Onbtn_close(engine::gui::Widget* widget);
    void JsonHandle_elite_drop(const rapidjson::Value& data);

private:
    using UIPopupLayer::init;

    // Kept alive while the preview shows its icons.
    DlgEliteFbMap* m_mapDialog = nullptr;
};

class DlgELiteNormalInput : public UILayerEx::UIPopupLayer {
public:
    // The member function that receives the entered text.
    typedef void (engine::CCObject::*SEL_TextHandler)(std::string text);

    static DlgELiteNormalInput* Show(UILayerEx* owner, const std::string& title, const std::string& tip,
                                     const std::string& text, engine::CCObject* target, SEL_TextHandler handler);
    ~DlgELiteNormalInput() override;

    bool init(const std::string& title, const std::string& tip, const std::string& text, engine::CCObject* target,
              SEL_TextHandler handler);
    void onShow() override {}
    void onClose() override {}

    void OnTouchInput(engine::CCObject* sender, engine::gui::TouchEventType event);
    void Onbtn_Click(engine::gui::Widget* widget);
    void Onbtn_close(engine::gui::Widget* widget);

private:
    using UIPopupLayer::init;

    // Retained: the popup under this one may be closed from outside (a
    // notice) before the player confirms.
    engine::CCObject* m_target = nullptr;
    SEL_TextHandler m_handler = nullptr;
};

#define elitetext_selector(_SELECTOR) static_cast<DlgELiteNormalInput::SEL_TextHandler>(&_SELECTOR)
