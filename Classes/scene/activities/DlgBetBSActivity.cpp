/*
 * Runs the big/small bet popup. init asks for "BetBSActivity_List", and OnJsonReply sends list
 * data to GenList and result notices to OnReturnMsg. GenList copies the stakes and charge values
 * into members and sets m_listed, which Onbtn_clickget checks before doing anything. A bet takes
 * two steps: the button opens a confirmation box whose OK calls OnRealGet, which sends
 * kBetRequest. If the event charge is short, the box instead offers go_charge, which jumps to
 * recharge.
 */
#include "Classes/scene/activities/DlgBetBSActivity.h"

#include <cstring>

#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/WidgetShown.h"
#include "Classes/scene/hoverlayer/ActivityHooks.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"

using namespace engine;

namespace {

// The bet as the server knows it, character for character: the same text
// for big and small, its "ptype" written twice.
const char kBetRequest[] = "{\"ptype\":\"BetBSActivity_Get\",\"ptype\":\"BetBSActivity_Get\"}";

} // namespace

void DlgBetBSActivity::Show(UILayerEx* owner)
{
    ShowDialog<DlgBetBSActivity>(owner);
}

bool DlgBetBSActivity::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("activity_yabao.json", true)) return false;
    // Every counter and m_listed are reset here, so no bet is possible until the first list reply
    // arrives.
    m_getCount = m_lostCount = m_valueNeed = m_valueAll = 0;
    m_listed = false;
    typedef SEL_WidgetHandler H;
    addButtonHandler("btn_close", static_cast<H>(&DlgBetBSActivity::Onbtn_close));
    sendJsonMessage("{\"ptype\":\"BetBSActivity_List\"}");
    OutClickClose();
    addButtonHandler("btn_big", static_cast<H>(&DlgBetBSActivity::Onbtn_clickget));
    addButtonHandler("btn_little", static_cast<H>(&DlgBetBSActivity::Onbtn_clickget));
    addButtonHandler("btn_charge", static_cast<H>(&DlgBetBSActivity::Onbtn_charge));
    return true;
}

void DlgBetBSActivity::OnJsonReply(const std::string& ptype, const rapidjson::Document& reply)
{
    // DataOf pulls the reply's data part once; both handlers read from it.
    const rapidjson::Value& data = DataOf(reply);
    if (ptype == "BetBSActivity_List") GenList(data);
    else if (ptype == "BetBSActivity_Return") OnReturnMsg(data);
}

void DlgBetBSActivity::GenList(const rapidjson::Value& data)
{
    gui::Widget* root = GetRootWidget();
    activityui::setText(activityui::findQuiet(root, "lab_endTime"),
                        activityui::tableText("SD_ACTIVITY_PRI", {StringMember(data, "title")}));
    // When isend is true, the bet buttons are hidden and made untouchable, and the description
    // switches to the used-up text.
    const bool isEnd = BoolMember(data, "isend");
    m_valueAll = IntMember(data, "valueAll");
    m_valueNeed = IntMember(data, "valueNeed");
    m_getCount = IntMember(data, "getCount");
    m_lostCount = IntMember(data, "lostCount");
    const int rate = IntMember(data, "valueRate");
    // This is set before any widgets are updated; from here on the stored stakes gate the bet
    // buttons.
    m_listed = true;
    showTouchable(activityui::findQuiet(root, "btn_big"), !isEnd);
    showTouchable(activityui::findQuiet(root, "btn_little"), !isEnd);
    activityui::setText(activityui::findQuiet(root, "lab_des"),
                        isEnd ? activityui::tableText("BETBS_GET_USEDALL")
                              : activityui::tableText("BETBS_GET_LOST", {m_getCount, m_lostCount}));
    activityui::setText(activityui::findQuiet(root, "lab_sumchang"),
                        activityui::tableText("BETBS_CURR_CHARGEVALUE", {m_valueAll}));
    activityui::setText(activityui::findQuiet(root, "lab_charge"),
                        activityui::tableText("BETBS_NEED_CHARGEVALUE", {m_valueNeed}));
    activityui::setText(activityui::findQuiet(root, "lab_rate"), activityui::tableText("BETBS_SUCC_RATE", {rate}));
}

void DlgBetBSActivity::OnReturnMsg(const rapidjson::Value& data)
{
    // The success text uses m_getCount from the last list reply. The failure text uses the
    // lostCount carried by the notice itself.
    if (BoolMember(data, "isSucc"))
        ShowMessage(activityui::tableText("BETBS_GET_SUCC", {m_getCount}).c_str());
    else
        ShowMessage(activityui::tableText("BETBS_GET_FAIL", {IntMember(data, "lostCount")}).c_str());
}

void DlgBetBSActivity::Onbtn_clickget(gui::Widget* button)
{
    if (!button) return;
    if (!m_listed) {
        CCLog("DlgBetBSActivity: a bet button was pressed before the event's stakes arrived; nothing is asked");
        return;
    }
    // For example, a charge of 300 against a need of 500 shows the shortfall message, and its OK
    // runs go_charge instead of placing a bet.
    if (m_valueAll < m_valueNeed) {
        ShowMessage(activityui::tableText("BETBS_GET_NOTFULL", {m_valueNeed}).c_str(), this,
                    static_cast<SEL_CallFunc>(&DlgBetBSActivity::go_charge), MBT_OK);
        return;
    }
    const char* key = nullptr;
    // Only the two bet buttons pick a confirmation text; a handler call from any other button
    // returns without showing a box.
    if (std::strcmp(button->getName(), "btn_little") == 0) key = "BETBS_GET_SMALL";
    else if (std::strcmp(button->getName(), "btn_big") == 0) key = "BETBS_GET_BIG";
    if (!key) return;
    // Nothing is sent yet; the request goes out only from OnRealGet, when the box's OK is pressed.
    ShowMessage(activityui::tableText(key, {m_getCount, m_lostCount}).c_str(), this,
                static_cast<SEL_CallFunc>(&DlgBetBSActivity::OnRealGet), MBT_OKCANCEL);
}

void DlgBetBSActivity::OnRealGet()
{
    sendJsonMessage(kBetRequest);
}

void DlgBetBSActivity::Onbtn_charge(gui::Widget*)
{
    // Onbtn_charge and go_charge both open the recharge screen through the same JumpTo.
    JumpTo(&ShowCharge);
}

void DlgBetBSActivity::go_charge()
{
    JumpTo(&ShowCharge);
}
