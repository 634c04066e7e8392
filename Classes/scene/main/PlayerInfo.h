#pragma once

// The player's own profile and the two popups it opens:
//
// - PlayerInfo shows the head icon, name, id, class, level, experience,
//   honour, current title, VIP level, self-introduction and the running
//   buff with its countdown, and leads to logging out, the VIP details, the
//   self-introduction editor and the title list. Titles and buffs come over
//   the JSON side channel each time it opens.
// - NewBility_Panel lists the titles the server offers and lets the player
//   choose one or none; the choice goes to the server when the list closes.
// - PlayerInfo_ChangeSI edits the self-introduction (at most 40
//   characters); the stored text changes only with the server's answer.
//
// Main thread only.
#include <string>

#include <rapidjson/document.h>

#include "Classes/network/JsonMsgDispatcher.h"
#include "Classes/network/MsgDispatcher.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class PlayerInfo : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate, public JsonMsgDispatcher {
public:
    static void Show(UILayerEx* owner);

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void OnSelfClicked(engine::CCObject* sender, engine::gui::TouchEventType event) override;

    void Onbtn_changesig(engine::gui::Widget*);
    void Onbtn_logout(engine::gui::Widget*);
    void Onbtn_vip(engine::gui::Widget*);
    void Onbtn_close(engine::gui::Widget*);
    void Onbtn_changeChen(engine::gui::Widget*);

    void OnRecvMsgJsonMsg(MsgData& msg);
    void OnUpdateSelfIntroduce(MsgData& msg);
    // Shows the text inside the title's markup, after three blanks.
    void ChangeNewBilityName(const std::string& name);
    // Writes the buff line from the buff's name and the seconds left.
    void UpdateTime();
    void SendAskInfoJsonMsg();
    void SendAskBuffInfoJsonMsg();
    // Shows a self-introduction in the profile.
    void ShowSignature(const std::string& text);

    unsigned int GetBuffSecondsLeft() const { return m_buffLeft; }

private:
    void OnCurNewbilityName(const rapidjson::Value& data);
    void OnPlayerBuffInfoResult(const rapidjson::Value& data);
    void fill();

    float m_buffTick = 0;
    unsigned int m_buffLeft = 0;
    bool m_buffPaused = false;
    std::string m_buffName;
};

class NewBility_Panel : public UILayerEx::UIPopupLayer, public MsgDispatcher::MsgDelegate, public JsonMsgDispatcher {
public:
    static void Show(UILayerEx* owner);

    bool init() override;
    void onEnter() override;
    void onExit() override;
    void onClose() override;

    void OnbtnClose(engine::gui::Widget*);
    void OnRecvMsgJsonMsg(MsgData& msg);
    // Builds the rows: the current title first, then the other usable ones,
    // then the ones that cannot be used, each group in the server's order.
    void GenList(const rapidjson::Value& data);
    void OnCheckClick(engine::CCObject* sender, engine::gui::TouchEventType event);

    int GetSelectedId() const { return m_selected; }

private:
    int m_atOpen = 0;
    int m_selected = 0;
};

class PlayerInfo_ChangeSI : public UILayerEx::UIPopupLayer {
public:
    static void Show(UILayerEx* owner);

    bool init() override;
    void Onpnl_sig(engine::gui::Widget*);
    void Onbtn_yes(engine::gui::Widget*);
    void Onbtn_cancel(engine::gui::Widget*);
};
