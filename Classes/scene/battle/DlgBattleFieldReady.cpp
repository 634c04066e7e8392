/*
 * Implements the battleground preparation popup, filled from the data passed to Show: remaining
 * time, inspiration effects, sign-up count and either the placed bet or four stake boxes. A stake
 * is picked with the check boxes, checked against VIP level and crystals, and confirmed in a
 * message box. Its OK callback sends bfbetun or bfbethd, and the bfbet reply then switches the
 * display to the placed bet. Inspiring follows the same confirm-then-send path through bfenco. A
 * per-frame update counts the clock down and closes the popup at zero.
 */
#include "Classes/scene/battle/DlgBattleFieldReady.h"

#include <algorithm>

#include "Classes/scene/WidgetShown.h"
#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/scene/battle/DlgBattleEnd.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"

using namespace engine;

// Parallel tables by index: box name, stake value and minimum VIP level; e.g. index 2 is a 200
// stake that needs VIP 3.
const char* const DlgBattleFieldReady::checkBetBox[4] = {"cbox_invest_50", "cbox_invest_100", "cbox_invest_200",
                                                         "cbox_invest_500"};
const uint32_t DlgBattleFieldReady::checkBetValue[4] = {50, 100, 200, 500};
const uint32_t DlgBattleFieldReady::checkBetVIP[4] = {0, 1, 3, 7};

DlgBattleFieldReady* DlgBattleFieldReady::Show(UILayerEx* owner, const rapidjson::Value& data)
{
    return battleui::showDialog<DlgBattleFieldReady>(owner, data);
}

bool DlgBattleFieldReady::init(const rapidjson::Value& data)
{
    if (!UIPopupLayer::init() || !initRootWidget("battleground_ready.json", true)) return false;
    if (gui::Widget* help = seekWidgetByName("btn_help").get()) help->setTag(16);
    // The VIP level is read once here; later changes are not picked up while the popup is open.
    m_vip = DPlayerData::GetInstance()->getCurrentVipLevel();
    m_timeLeft = 0;
    m_stake = 0;
    m_inspirations = 0;
    m_tick = 0;
    addButtonHandler("btn_onaranking", static_cast<SEL_WidgetHandler>(&DlgBattleFieldReady::Onbtn_onaranking));
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgBattleFieldReady::Onbtn_close));
    addButtonHandler("btn_inspire", static_cast<SEL_WidgetHandler>(&DlgBattleFieldReady::OnbtnClick));
    addButtonHandler("btn_help", static_cast<SEL_WidgetHandler>(&DlgBattleFieldReady::Onbtn_help));
    OutClickClose();
    // The data given to Show fills the display at once, without a request.
    UpdaeDis(data);
    return true;
}

void DlgBattleFieldReady::onEnter()
{
    RegJsonMsgHander("bfenco", this, jsonmsg_selector(DlgBattleFieldReady::JsonHandle_bfenco));
    RegJsonMsgHander("bfbet", this, jsonmsg_selector(DlgBattleFieldReady::JsonHandle_bfbet));
    // The clock starts in onEnter, and onExit unschedules it so no tick reaches the popup after it
    // leaves.
    scheduleUpdate();
    BattleJsonDialog::onEnter();
}

void DlgBattleFieldReady::onExit()
{
    unscheduleUpdate();
    BattleJsonDialog::onExit();
}

void DlgBattleFieldReady::Onbtn_onaranking(gui::Widget*)
{
    DlgBattleRank::Show(GetRootLayer());
}

void DlgBattleFieldReady::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgBattleFieldReady::Onbtn_help(gui::Widget*)
{
    // The touch hub shows help page 16 itself.
}

void DlgBattleFieldReady::UpdaeDis(const rapidjson::Value& data)
{
    // Clamps ent to the range 0 to 2147483647 before narrowing; e.g. -2 becomes 0.
    m_inspirations =
        static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(battleui::jsonInt(data, "ent"), 0x7fffffff)));
    // Times above the int range are clamped to 2147483647.
    const int64_t time = battleui::jsonInt(data, "time");
    // A negative time would never count down to the end: none runs.
    m_timeLeft = time > 0 ? static_cast<int>(std::min<int64_t>(time, 0x7fffffff)) : 0;
    DPlayerData* p = DPlayerData::GetInstance();
    battleui::setText(seekWidgetByName("lab_limit_open").get(), battleui::keyText("BF_VALID_LIMIT", p->bfplimit));
    // When the data carries betnum, the placed bet is shown and the stake boxes and invest buttons
    // are never bound.
    if (data.IsObject() && data.HasMember("betnum")) {
        JsonHandle_bfbet(data);
    } else {
        showTouchable(seekWidgetByName("img_bf_bet").get(), true);
        showTouchable(seekWidgetByName("lab_bet_value").get(), false);
        for (int i = 0; i < 4; ++i) {
            gui::Widget* box = seekWidgetByName(checkBetBox[i]).get();
            if (!box) continue;
            // The stake is stored as the box's tag, and OnCheckClick reads it back.
            box->setTag(static_cast<int>(checkBetValue[i]));
            FuncAssemble::singleton()->RegTouchEvent(
                box, this, static_cast<FuncAssemble::SEL_Touch>(&DlgBattleFieldReady::OnCheckTouch));
        }
        addButtonHandler("btn_invest_union", static_cast<SEL_WidgetHandler>(&DlgBattleFieldReady::OnbtnClick));
        addButtonHandler("btn_invest_tribe", static_cast<SEL_WidgetHandler>(&DlgBattleFieldReady::OnbtnClick));
    }
    // Uses the inspiration count clamped above.
    UpdateEncoDis();
    battleui::setText(seekWidgetByName("lab_apply_num").get(),
                      battleui::keyText("BF_SIGN_NUM", static_cast<int>(battleui::jsonInt(data, "snum"))));
    battleui::setText(seekWidgetByName("lab_vip").get(), battleui::format("%u", m_vip));
}

void DlgBattleFieldReady::JsonHandle_bfbet(const rapidjson::Value& data)
{
    showTouchable(seekWidgetByName("img_bf_bet").get(), false);
    gui::Widget* label = seekWidgetByName("lab_bet_value").get();
    showTouchable(label, true);
    // Any side other than the union reads as the tribe.
    const char* key = battleui::jsonInt(data, "betside") == battleui::kUnionCamp ? "BF_BET_WIN_UN" : "BF_BET_WIN_HD";
    battleui::setText(label, battleui::keyText(key, static_cast<int>(battleui::jsonInt(data, "betnum"))));
}

void DlgBattleFieldReady::UpdateEncoDis()
{
    DPlayerData* p = DPlayerData::GetInstance();
    const unsigned int n = static_cast<unsigned int>(m_inspirations);
    // The effects scale with the count; e.g. 3 inspirations at a bfenffhp of 5 show 15.
    battleui::setText(seekWidgetByName("lab_hp_pct").get(), battleui::keyText("BF_ENCO_HP", n * p->bfenffhp));
    battleui::setText(seekWidgetByName("lab_attack_pct").get(), battleui::keyText("BF_ENCO_DAM", n * p->bfenffdam));
    battleui::setText(seekWidgetByName("lab_inspire_times").get(), battleui::keyText("BF_ENCO_TIMES", n, p->bfenmax));
}

void DlgBattleFieldReady::JsonHandle_bfenco(const rapidjson::Value& data)
{
    // Only a non-negative integer reply is accepted; anything else keeps the old count.
    if (!battleui::jsonIsInt(data) || battleui::jsonInt(data) < 0) {
        CCLog("battleground preparation: the \"bfenco\" reply is not a count; the inspirations stay at %d",
              m_inspirations);
        return;
    }
    m_inspirations = static_cast<int>(std::min<int64_t>(battleui::jsonInt(data), 0x7fffffff));
    UpdateEncoDis();
}

void DlgBattleFieldReady::OnCheckTouch(CCObject* sender, gui::TouchEventType event)
{
    // Only the end of a touch acts; begin, move and cancel events are ignored.
    if (event == gui::TOUCH_EVENT_ENDED) OnCheckClick(dynamic_cast<gui::Widget*>(sender));
}

void DlgBattleFieldReady::OnCheckClick(gui::Widget* widget)
{
    gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(widget);
    if (!box) return;
    // The box still shows its state from before this touch.
    m_stake = box->getSelectedState() ? 0 : static_cast<uint32_t>(box->getTag());
    if (m_stake == 0) return;
    // The other boxes are unchecked so at most one stake stays selected.
    for (const char* name : checkBetBox) {
        gui::CheckBox* other = dynamic_cast<gui::CheckBox*>(seekWidgetByName(name).get());
        if (other && other != box) other->setSelectedState(false);
    }
}

void DlgBattleFieldReady::OnbtnClick(gui::Widget* widget)
{
    if (!widget) return;
    const std::string name = widget->getName();
    DPlayerData* p = DPlayerData::GetInstance();
    if (name == "btn_invest_union" || name == "btn_invest_tribe") {
        // Checks run in order: no stake, then the VIP limit, then crystals, and only then the
        // confirmation.
        if (m_stake == 0) {
            ShowMessage(battleui::textOf("BF_BET_VALUE0").c_str());
            return;
        }
        for (int i = 0; i < 4; ++i) {
            // e.g. a 500 stake at VIP 5 is refused, since index 3 needs VIP 7.
            if (checkBetValue[i] == m_stake && checkBetVIP[i] > m_vip) {
                ShowMessage(battleui::keyText("BF_BET_VIP_LIMIT", m_stake, checkBetVIP[i]).c_str());
                return;
            }
        }
        if (p->GetCristal() < m_stake) {
            ShowMessage(battleui::keyText("BF_BET_YB_LIMIT", m_stake).c_str());
            return;
        }
        const bool onUnion = name == "btn_invest_union";
        // Nothing is sent yet; OK in the message box calls OnBetUn or OnBetHd.
        ShowMessage(battleui::keyText(onUnion ? "BF_BET_VALUE_UN" : "BF_BET_VALUE_HD", m_stake).c_str(), this,
                    onUnion ? static_cast<SEL_CallFunc>(&DlgBattleFieldReady::OnBetUn)
                            : static_cast<SEL_CallFunc>(&DlgBattleFieldReady::OnBetHd),
                    MBT_OKCANCEL);
    } else if (name == "btn_inspire") {
        // Refuses once the count has reached the server's maximum.
        if (static_cast<uint32_t>(m_inspirations) >= p->bfenmax) {
            ShowMessage(battleui::textOf("BF_DO_ENCO_MAX").c_str());
            return;
        }
        if (p->GetCristal() < p->bfencost) {
            ShowMessage(battleui::keyText("BF_BET_ENC_LIMIT", p->bfencost).c_str());
            return;
        }
        ShowMessage(battleui::keyText("BF_DO_ENCO_CFM", p->bfencost).c_str(), this,
                    static_cast<SEL_CallFunc>(&DlgBattleFieldReady::OnEncon), MBT_OKCANCEL);
    }
}

void DlgBattleFieldReady::OnBetUn()
{
    // The stake is copied when OK is pressed, and the writer callback adds a data member holding
    // it.
    const uint32_t stake = m_stake;
    battleui::sendJson("bfbetun", [stake](battleui::JsonWriter& w) {
        w.Key("data");
        w.Uint(stake);
    });
}

void DlgBattleFieldReady::OnBetHd()
{
    const uint32_t stake = m_stake;
    battleui::sendJson("bfbethd", [stake](battleui::JsonWriter& w) {
        w.Key("data");
        w.Uint(stake);
    });
}

void DlgBattleFieldReady::OnEncon()
{
    // Sent with no payload; the bfenco reply handler reads the new count.
    battleui::sendJson("bfenco");
}

void DlgBattleFieldReady::update(float dt)
{
    // A time of 0 means no clock runs.
    if (m_timeLeft == 0) return;
    // The part of a second past the tick is kept: dropping it would run
    // the clock slow by a frame every second.
    m_tick += dt;
    if (m_tick <= 1.0f) return;
    m_tick -= 1.0f;
    // The guard keeps the count from going below 0.
    if (m_timeLeft >= 1) --m_timeLeft;
    battleui::setText(seekWidgetByName("text_time").get(), battleui::clockText(static_cast<uint32_t>(m_timeLeft)));
    // The label shows 00 time before the popup closes.
    if (m_timeLeft == 0) close(false, false);
}
