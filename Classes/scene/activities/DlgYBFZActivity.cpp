/*
 * Drives the training rebate dialog. Unlike the ActivityDialog family, it does its own JSON
 * dispatch: while the dialog is on stage, server message 99 is passed to HandleJsonMsg.
 * HandleJsonMsg routes "YBFZActivity_List" replies to GenList, the handler registered in init.
 * GenList shows each kind's spent value and percentage and the summed rebate. The claim button
 * sends a request, and the training button opens PetEnforce once the level check passes.
 */
#include "Classes/scene/activities/DlgYBFZActivity.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/social/MercenaryArenaHelpers.h"
#include "Classes/scene/social/PetEnforce.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// Index i also selects the labels "labcrcost_i" and the table keys "YBFZ_NAME_i".
const char* const kKindNames[DlgYBFZActivity::kKinds] = {"normal", "silver", "super"};

// An integer member of the object, as a 32-bit value; 0 when it is missing
// or not an integer.
int clampedMember(const rapidjson::Value& object, const std::string& name)
{
    if (!object.IsObject()) return 0;
    auto member = object.FindMember(name.c_str());
    // Doubles and integers beyond the int64 range fail IsInt64 and give 0.
    if (member == object.MemberEnd() || !member->value.IsInt64()) return 0;
    // Example: 5000000000 is clamped to 2147483647.
    return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, member->value.GetInt64())));
}

} // namespace

void DlgYBFZActivity::Show(UILayerEx* owner)
{
    DlgYBFZActivity* dialog = new DlgYBFZActivity();
    // A dialog that fails init is deleted and nothing is shown.
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    // This gives up the creation reference once doModle has taken the dialog.
    dialog->release();
}

bool DlgYBFZActivity::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("activity_yongbingfanzuan.json", true)) return false;
    typedef SEL_WidgetHandler H;
    addButtonHandler("btn_close", static_cast<H>(&DlgYBFZActivity::Onbtn_close));
    // The handler is registered before the request is sent.
    RegJsonMsgHander("YBFZActivity_List", this, jsonmsg_selector(DlgYBFZActivity::GenList));
    sendJsonMessage("{\"ptype\":\"YBFZActivity_List\"}");
    OutClickClose();
    addButtonHandler("btn_clickget", static_cast<H>(&DlgYBFZActivity::Onbtn_clickget));
    addButtonHandler("btn_peiyang", static_cast<H>(&DlgYBFZActivity::Onbtn_peiyang));
    return true;
}

void DlgYBFZActivity::onEnter()
{
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(99, this, msgdispatch_selector(DlgYBFZActivity::OnRecvMsgJsonMsg));
    UIPopupLayer::onEnter();
}

void DlgYBFZActivity::onExit()
{
    // Removing every delegate stops messages from reaching a dialog that has left the stage.
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void DlgYBFZActivity::OnRecvMsgJsonMsg(MsgData& msg)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    HandleJsonMsg(json);
}

void DlgYBFZActivity::GenList(const rapidjson::Value& data)
{
    std::string title;
    if (data.IsObject()) {
        auto member = data.FindMember("title");
        if (member != data.MemberEnd() && member->value.IsString())
            title.assign(member->value.GetString(), member->value.GetStringLength());
    }
    petarena::setText(seekWidgetByName("lab_endTime"), petarena::format("SD_ACTIVITY_PRI", title.c_str()));

    // Each input is clamped to 32 bits, so each product is under 2^62 and three rebates fit in 64
    // bits.
    long long total = 0;
    int percents[kKinds] = {};
    for (unsigned int i = 0; i < kKinds; ++i) {
        const int value = clampedMember(data, std::string(kKindNames[i]) + "_value");
        percents[i] = clampedMember(data, std::string(kKindNames[i]) + "_per");
        // Example: a value of 1000 at 15 % adds 150.
        total += Rebate(value, percents[i]);
        char name[32], key[32];
        std::snprintf(name, sizeof name, "labcrcost_%u", i);
        std::snprintf(key, sizeof key, "YBFZ_NAME_%u", i);
        if (gui::Widget* label = petarena::findQuiet(GetRootWidget(), name))
            petarena::setText(label, std::string(StringTableText(key)) + std::to_string(value));
    }
    if (gui::Widget* label = petarena::findQuiet(GetRootWidget(), "labcrcost_des"))
        petarena::setText(label, petarena::format("YBFZ_NAME_DES", percents[0], percents[1], percents[2]));
    if (gui::Widget* label = petarena::findQuiet(GetRootWidget(), "labcrcost_tottle")) {
        // The total is clamped to the int range for the format.
        const int shown = static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, total)));
        petarena::setText(label, petarena::format("YBFZ_GET_TOTTLE", shown));
    }
}

void DlgYBFZActivity::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgYBFZActivity::Onbtn_clickget(gui::Widget*)
{
    sendJsonMessage("{\"ptype\":\"YBFZActivity_Get\"}");
}

void DlgYBFZActivity::Onbtn_peiyang(gui::Widget*)
{
    const pgs::SPlayerBaseData& b = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData;
    // Example: a level 14 player gets the level message and stays in this dialog.
    if (b.level < kTrainingLevel) {
        ShowMessage(petarena::format("GF_LEVEL_NEED", kTrainingLevel).c_str());
        return;
    }
    // The owner is read before close, so the training opens on the same layer.
    UILayerEx* owner = GetRootLayer();
    close(false, false);
    // The training checks the position against the mercenary list itself.
    PetEnforce::Show(owner, DPlayerData::GetActiveMercenaryIndex());
}
