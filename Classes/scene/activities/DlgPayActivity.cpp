/*
 * Implements the paged tier dialog shared by four subclasses, each of which supplies only a Kind
 * and a Summary. init hooks the list's scroll event and sends the first page request.
 * RequestMoreItem throttles requests by game time and stops once m_more is false. GenList appends
 * rows and stores the next index, the more flag and the page flag for the following request. A
 * page reply resets m_lastRequest to kNoRequest, so the next bottom scroll asks at once;
 * UpdateList removes a claimed row.
 */
#include "Classes/scene/activities/DlgPayActivity.h"

#include <cstdio>

#include "Classes/TemplateData.h"
#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/activities/ActivityRows.h"
#include "Classes/scene/activities/AwardImage.h"
#include "Classes/scene/social/MercenaryArenaHelpers.h"
#include "Classes/scene/hoverlayer/ActivityHooks.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/utility/TextFormat.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;

namespace {


// The page flag: an unsigned number kept to its low 32 bits (0 when
// missing or not a whole number).
uint32_t flagMember(const rapidjson::Value& data)
{
    const rapidjson::Value* v = ActivityDialog::Member(data, "flag");
    // A missing flag reads as 0.
    if (!v) return 0;
    // Non-negative integers take this branch. Example: 4294967297 keeps its low 32 bits and gives
    // 1.
    if (v->IsUint64()) return static_cast<uint32_t>(v->GetUint64());
    // Negative integers wrap. Example: -1 gives 4294967295.
    if (v->IsInt64()) return static_cast<uint32_t>(static_cast<uint64_t>(v->GetInt64()));
    // Doubles and non-numbers give 0.
    return 0;
}

} // namespace

bool DlgTierActivity::init()
{
    if (!UIPopupLayer::init() || !initRootWidget(m_kind.layout, true)) return false;
    // The paging state is reset so that the first request asks from index 0 with flag 0 and is
    // never throttled.
    m_nextIndex = 0;
    m_lastRequest = kNoRequest;
    m_more = true;
    m_pageFlag = 0;
    typedef SEL_WidgetHandler H;
    addButtonHandler("btn_close", static_cast<H>(&DlgTierActivity::Onbtn_close));
    addButtonHandler("btn_charge", static_cast<H>(&DlgTierActivity::Onbtn_click));
    gui::ListView* list = listView();
    // Without a list the rows could not be shown, so init fails before any request is sent.
    if (!list) {
        CCLog("%s: the layout \"%s\" has no list view \"listitem\"; the activity is not shown", m_kind.list,
              m_kind.layout);
        return false;
    }
    // The scroll listener is in place before the first request goes out.
    list->addEventListenerScrollView(this, scrollvieweventselector(DlgTierActivity::OnListViewEvent));
    OutClickClose();
    RequestMoreItem();
    return true;
}

gui::ListView* DlgTierActivity::listView()
{
    return dynamic_cast<gui::ListView*>(seekWidgetByName("listitem").get());
}

void DlgTierActivity::onClose()
{
    EmptyList(listView());
}

void DlgTierActivity::OnJsonReply(const std::string& ptype, const rapidjson::Document& reply)
{
    if (ptype == m_kind.list) {
        // A page reply frees the throttle, so the next bottom scroll requests at once.
        m_lastRequest = kNoRequest;
        GenList(reply);
    } else if (ptype == std::string(m_kind.list) + "update") {
        UpdateList(reply);
    }
}

void DlgTierActivity::RequestMoreItem()
{
    if (!m_more) return;
    const double now = UIHelperOverlayer::GetGameTime();
    // Example: a request is sent at 10.0 s and no reply comes. A scroll at 11.5 s is ignored (1.5
    // < 2); one at 12.1 s is sent.
    if (now - m_lastRequest < kPageInterval) return;
    m_lastRequest = now;
    char text[160];
    // Example: {"ptype":"payact","idx":20,"flag":7}.
    std::snprintf(text, sizeof text, "{\"ptype\":\"%s\",\"idx\":%d,\"flag\":%u}", m_kind.list, m_nextIndex,
                  static_cast<unsigned int>(m_pageFlag));
    sendJsonMessage(text);
}

void DlgTierActivity::OnListViewEvent(CCObject*, gui::ScrollviewEventType type)
{
    if (type == gui::SCROLLVIEW_EVENT_SCROLL_TO_BOTTOM) RequestMoreItem();
}

void DlgTierActivity::GenList(const rapidjson::Document& reply)
{
    // kNone is a null value, so a reply without "data" is read as empty: no reset and no rows.
    static const rapidjson::Value kNone;
    const rapidjson::Value* found = Member(reply, "data");
    const rapidjson::Value& data = found ? *found : kNone;
    gui::ListView* list = listView();
    // Only a reset page empties the list and rewrites the header; every other page appends.
    if (list && BoolMember(data, "reset")) {
        EmptyList(list);
        petarena::setText(seekWidgetByName("lab_endTime").get(),
                          activityui::tableText("SD_ACTIVITY_PRI", {StringMember(data, "title")}));
        petarena::setText(seekWidgetByName("lab_changdays").get(), Summary(data));
    }
    const rapidjson::Value* items = Member(data, "items");
    gui::Widget* rowTemplate = nullptr;
    // The template is loaded only when the page has rows to add. It stays null without a list,
    // which also guards the loop below.
    if (list && items && items->IsArray() && !items->Empty()) {
        rowTemplate = FuncAssemble::singleton()->LoadWidgetFromJsonFile("activity_item.json");
        if (!rowTemplate) CCLog("%s: the row layout \"activity_item.json\" cannot be loaded", m_kind.list);
    }
    for (rapidjson::SizeType i = 0; rowTemplate && i < items->Size(); ++i) {
        const rapidjson::Value& tier = (*items)[i];
        if (!tier.IsObject()) continue;
        // Pay rows are keyed by "idx"; charge and consume rows by "chargeDay".
        const int key = m_kind.keyedByIdx ? IntMember(tier, "idx") : IntMember(tier, "chargeDay");
        if (gui::Widget* row = activityui::buildTierRow(
                rowTemplate, tier, key, m_kind.titleKey, this,
                static_cast<FuncAssemble::SEL_Touch>(&DlgTierActivity::OnClickRequestAward)))
            list->pushBackCustomItem(row);
    }
    // The paging state is taken from every reply, even one without rows; "more" false stops all
    // later requests.
    m_nextIndex = IntMember(data, "idx");
    m_more = BoolMember(data, "more");
    m_pageFlag = flagMember(data);
}

void DlgTierActivity::UpdateList(const rapidjson::Document& reply)
{
    const rapidjson::Value* found = Member(reply, "data");
    const rapidjson::Value* index = found ? Member(*found, "index") : nullptr;
    // The index must be a JSON int, or nothing is removed.
    if (!index || !index->IsInt()) return;
    gui::ListView* list = listView();
    if (!list || !list->getItems()) return;
    for (unsigned int i = 0; i < list->getItems()->count(); ++i) {
        gui::Widget* row = list->getItem(i);
        if (row && row->getTag() == index->GetInt()) {
            list->removeItem(static_cast<int>(i));
            return;
        }
    }
}

void DlgTierActivity::OnClickRequestAward(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    char text[128];
    // Example: a button tagged 3 in the charge dialog sends {"ptype":"chargeactaward","data":"3"}.
    std::snprintf(text, sizeof text, "{\"ptype\":\"%saward\",\"data\":\"%d\"}", m_kind.list, button->getTag());
    sendJsonMessage(text);
}

void DlgTierActivity::Onbtn_click(gui::Widget* button)
{
    // Only "btn_charge" leads anywhere.
    if (button && std::string(button->getName()) == "btn_charge") JumpTo([](UILayerEx* owner) { ShowCharge(owner); });
}

// ---- The four members --------------------------------------------------------------

DlgPayActivity::DlgPayActivity() : DlgTierActivity({"activity.json", "payact", "SD_PAYACTIVITY_CDDESC", true}) {}
void DlgPayActivity::Show(UILayerEx* owner) { ShowDialog<DlgPayActivity>(owner); }
// The summary shows "totleday" alone.
std::string DlgPayActivity::Summary(const rapidjson::Value& data) const
{
    return activityui::tableText("SD_PAYACTIVITY_TCD", {IntMember(data, "totleday")});
}

DlgPayActivityEx::DlgPayActivityEx() : DlgTierActivity({"activity.json", "payactex", "SD_PAYACTIVITY_CDDESC", true})
{
}
void DlgPayActivityEx::Show(UILayerEx* owner) { ShowDialog<DlgPayActivityEx>(owner); }
// The summary shows three numbers; the last uses integer division. Example: a chargemoney of 1255
// shows 125.
std::string DlgPayActivityEx::Summary(const rapidjson::Value& data) const
{
    return activityui::tableText("SD_PAYACTIVITYEX_TCD", {IntMember(data, "needmoney"), IntMember(data, "totleday"),
                                                          IntMember(data, "chargemoney") / 10});
}

DlgChargeActivity::DlgChargeActivity()
    : DlgTierActivity({"activity_cumcharger.json", "chargeact", "SD_CHARGEACTIVITY_CDDESC", false})
{
}
void DlgChargeActivity::Show(UILayerEx* owner) { ShowDialog<DlgChargeActivity>(owner); }
// The summary shows "totleday" divided by 10 with truncation. Example: 99 shows 9.
std::string DlgChargeActivity::Summary(const rapidjson::Value& data) const
{
    return activityui::tableText("SD_CHARGEACTIVITY_TCD", {IntMember(data, "totleday") / 10});
}

DlgConsumeActivity::DlgConsumeActivity()
    : DlgTierActivity({"activity_cumconsume.json", "consumeact", "SD_CONSUMEACTIVITY_CDDESC", false})
{
}
void DlgConsumeActivity::Show(UILayerEx* owner) { ShowDialog<DlgConsumeActivity>(owner); }
// The summary shows "totleday" as it stands.
std::string DlgConsumeActivity::Summary(const rapidjson::Value& data) const
{
    return activityui::tableText("SD_CONSUMEACTIVITY_TCD", {IntMember(data, "totleday")});
}
