/*
 * Drives the gold-egg dialog. init asks the server for the state ("goldegg"), and OnJsonReply
 * routes each reply by ptype to UpdateUi or OnDropEgg. Both of these clear the pending flag and
 * refresh the cost and drops through showCostAndDrops. A tap on the egg sends "dropgoldegg" only
 * while no smash is pending and at least one drop is left.
 */
#include "Classes/scene/activities/DlgGoldEgg.h"

#include <cstring>

#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/hoverlayer/ActivityHooks.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"

using namespace engine;

void DlgGoldEgg::Show(UILayerEx* owner)
{
    ShowDialog<DlgGoldEgg>(owner);
}

bool DlgGoldEgg::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("activity_dropegg.json", true)) return false;
    // Until the first reply arrives, a tap on the egg meets 0 drops and shows the tip instead of
    // sending a smash.
    m_dropsLeft = 0;
    m_smashPending = false;
    typedef SEL_WidgetHandler H;
    addButtonHandler("btn_close", static_cast<H>(&DlgGoldEgg::Onbtn_close));
    addButtonHandler("btn_charge", static_cast<H>(&DlgGoldEgg::Onbtn_click));
    addButtonHandler("btn_clickEgg", static_cast<H>(&DlgGoldEgg::Onbtn_clickEgg));
    addButtonHandler("btn_help", static_cast<H>(&DlgGoldEgg::Onbtn_click));
    // The touch hub's help box for this button shows topic 2.
    if (gui::Widget* help = activityui::findQuiet(GetRootWidget(), "btn_help")) help->setTag(2);
    sendJsonMessage("{\"ptype\":\"goldegg\"}");
    OutClickClose();
    return true;
}

void DlgGoldEgg::OnJsonReply(const std::string& ptype, const rapidjson::Document& reply)
{
    const rapidjson::Value& data = DataOf(reply);
    if (ptype == "goldegg") UpdateUi(data);
    else if (ptype == "dropgoldegg") OnDropEgg(data);
}

void DlgGoldEgg::showCostAndDrops(const rapidjson::Value& data)
{
    activityui::setText(seekWidgetByName("labcrcost").get(),
                        activityui::tableText("SD_GOLDEGG_COST", {IntMember(data, "cost")}));
    // Each reply sets the count that Onbtn_clickEgg checks, so after a smash the server's number
    // governs; there is no local decrement.
    m_dropsLeft = IntMember(data, "drop");
    activityui::setText(seekWidgetByName("lablimit").get(), activityui::tableText("SD_GOLDEGG_DROP", {m_dropsLeft}));
}

void DlgGoldEgg::UpdateUi(const rapidjson::Value& data)
{
    m_smashPending = false;
    activityui::setText(seekWidgetByName("lab_endTime").get(),
                        activityui::tableText("SD_ACTIVITY_PRI", {StringMember(data, "title")}));
    showCostAndDrops(data);
}

void DlgGoldEgg::OnDropEgg(const rapidjson::Value& data)
{
    m_smashPending = false;
    showCostAndDrops(data);
    // The prize text is the server's own words: shown as it stands, never
    // used as a format.
    ShowMessage(StringMember(data, "item").c_str());
}

void DlgGoldEgg::Onbtn_clickEgg(gui::Widget*)
{
    // Only a reply of either kind clears this flag, so taps in the meantime do nothing.
    if (m_smashPending) return;
    if (m_dropsLeft < 1) {
        ShowMessage(activityui::tableText("SD_GOLDEGG_DROPTIP").c_str());
        return;
    }
    sendJsonMessage("{\"ptype\":\"dropgoldegg\"}");
    // The flag is set after the send; if no reply arrives, the egg stays inert.
    m_smashPending = true;
}

void DlgGoldEgg::Onbtn_click(gui::Widget* button)
{
    // "btn_help" is also routed here, but the name test lets a help tap pass with no action.
    if (button && std::strcmp(button->getName(), "btn_charge") == 0) JumpTo(&ShowCharge);
}
