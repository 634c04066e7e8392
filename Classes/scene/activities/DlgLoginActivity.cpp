/*
 * Holds the shared logic of the two login reward dialogs. Each subclass constructor only fills a
 * Names record, and LoginRewardActivity reads its layout and ptypes from that record. initActivity
 * sends the list request. OnJsonReply routes list replies to GenList, which rebuilds every row,
 * and removal replies to UpdateList, which drops one row. Each row's tag holds the tier's "idx"; a
 * claim sends that tag, and a removal is matched against it.
 */
#include "Classes/scene/activities/DlgLoginActivity.h"

#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/activities/ActivityRows.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"

using namespace engine;

namespace {

// Returns null when the layout has no "listitem", so callers must check it.
gui::ListView* emptiedList(gui::Widget* root)
{
    auto* list = dynamic_cast<gui::ListView*>(activityui::findQuiet(root, "listitem"));
    ActivityDialog::EmptyList(list);
    return list;
}

} // namespace

// The cumulative dialog fills the days summary (last field true).
DlgLoginActivity::DlgLoginActivity()
    : LoginRewardActivity(Names{"activity_cumlogin.json", "loginact", "loginactaward", "loginactupdate",
                                "SD_LOGINACTIVITY_CDDESC", true})
{
}

void DlgLoginActivity::Show(UILayerEx* owner)
{
    ShowDialog<DlgLoginActivity>(owner);
}

// The date dialog leaves "lab_changdays" untouched (last field false).
DlgLoginDateActivity::DlgLoginDateActivity()
    : LoginRewardActivity(Names{"activity_datelogin.json", "logindateact", "logindateactaward",
                                "logindateactupdate", "SD_LOGINDATEACTIVITY_CDDESC", false})
{
}

void DlgLoginDateActivity::Show(UILayerEx* owner)
{
    ShowDialog<DlgLoginDateActivity>(owner);
}

bool LoginRewardActivity::initActivity()
{
    if (!UIPopupLayer::init() || !initRootWidget(m_names.layout, true)) return false;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&LoginRewardActivity::Onbtn_close));
    // For DlgLoginActivity this sends {"ptype":"loginact"}.
    sendJsonMessage(std::string("{\"ptype\":\"") + m_names.list + "\"}");
    OutClickClose();
    return true;
}

void LoginRewardActivity::OnJsonReply(const std::string& ptype, const rapidjson::Document& reply)
{
    const rapidjson::Value& data = DataOf(reply);
    if (ptype == m_names.list) GenList(data);
    else if (ptype == m_names.removal) UpdateList(data);
}

void LoginRewardActivity::GenList(const rapidjson::Value& data)
{
    gui::Widget* root = GetRootWidget();
    // The list is emptied first, so a second list reply replaces the rows instead of appending to
    // them.
    gui::ListView* list = emptiedList(root);
    activityui::setText(activityui::findQuiet(root, "lab_endTime"),
                        activityui::tableText("SD_ACTIVITY_PRI", {StringMember(data, "title")}));
    if (m_names.summary)
        activityui::setText(activityui::findQuiet(root, "lab_changdays"),
                            activityui::tableText("SD_LOGINACTIVITY_TCD", {IntMember(data, "totleday")}));
    const rapidjson::Value* tiers = activityui::jsonArray(data, "items");
    // The header texts above are set even when the list or the "items" array is missing.
    if (!list || !tiers) return;
    // The template is loaded once per reply, and each row is built from it with the tier's "idx"
    // as its key.
    gui::Widget* rowTemplate = FuncAssemble::singleton()->LoadWidgetFromJsonFile("activity_item.json");
    if (!rowTemplate) {
        CCLog("%s: the row layout \"activity_item.json\" cannot be loaded; the tiers are not shown", m_names.layout);
        return;
    }
    for (rapidjson::SizeType i = 0; i < tiers->Size(); ++i) {
        const rapidjson::Value& tier = (*tiers)[i];
        gui::Widget* row =
            activityui::buildTierRow(rowTemplate, tier, IntMember(tier, "idx"), m_names.rowTitleKey, this,
                                     static_cast<FuncAssemble::SEL_Touch>(&LoginRewardActivity::OnClickRequestAward));
        // A tier whose row cannot be built is skipped.
        if (row) list->pushBackCustomItem(row);
    }
}

void LoginRewardActivity::UpdateList(const rapidjson::Value& data)
{
    auto* list = dynamic_cast<gui::ListView*>(activityui::findQuiet(GetRootWidget(), "listitem"));
    if (!list || !list->getItems()) return;
    // Only the first row whose tag equals this index is removed; if no row matches, the list stays
    // as it is.
    const int index = IntMember(data, "index");
    for (unsigned int i = 0; i < list->getItems()->count(); ++i) {
        gui::Widget* row = list->getItem(i);
        if (row && row->getTag() == index) {
            list->removeItem(static_cast<int>(i));
            return;
        }
    }
}

void LoginRewardActivity::OnClickRequestAward(CCObject* sender, gui::TouchEventType type)
{
    auto* button = dynamic_cast<gui::Widget*>(sender);
    if (type != gui::TOUCH_EVENT_ENDED || !button) return;
    // Example: a button tagged 4 in the date dialog sends
    // {"ptype":"logindateactaward","data":"4"}, with the key as a string.
    sendJsonMessage(std::string("{\"ptype\":\"") + m_names.claim + "\",\"data\":\"" + std::to_string(button->getTag()) +
             "\"}");
}

void LoginRewardActivity::onClose()
{
    // The list is emptied on close.
    emptiedList(GetRootWidget());
}
