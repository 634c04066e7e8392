/*
 * Drives the level activity dialog. init requests "lv_act", and each reply with that ptype
 * rebuilds the list through GenList. Every tier row is cloned from the row layout. The row's claim
 * button is tagged with "getindex" and is enabled only in state 3 while the event has not ended.
 * Awards fill up to three slots in this order: money, crystal, items, then equipment. The slots
 * left over are hidden. A claim sends the same ptype with the index.
 */
#include "Classes/scene/activities/LevelActivity.h"

#include <cstdlib>

#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/activities/ActivityRows.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"

using namespace engine;

namespace {

// The number of award slots in a row; awards beyond the third are dropped.
constexpr int kLevelAwardSlots = 3;
// The tier state that enables the claim button.
constexpr int kClaimable = 3;

} // namespace

void LevelActivity::Show(UILayerEx* owner)
{
    ShowDialog<LevelActivity>(owner);
}

bool LevelActivity::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("activity_level.json", true)) return false;
    // The explanation text is formatted with this value.
    m_explanation = 0;
    typedef SEL_WidgetHandler H;
    addButtonHandler("btn_close", static_cast<H>(&LevelActivity::Onbtn_close));
    addButtonHandler("btn_explain", static_cast<H>(&LevelActivity::Onbtn_explain));
    sendJsonMessage("{\"ptype\":\"lv_act\"}");
    OutClickClose();
    return true;
}

void LevelActivity::OnJsonReply(const std::string& ptype, const rapidjson::Document& reply)
{
    const rapidjson::Value& data = DataOf(reply);
    if (ptype == "lv_act") GenList(data);
}

void LevelActivity::GenItemList(const std::string& text, std::vector<uint32_t>& out)
{
    // An empty string adds nothing. Values are appended to out, which is never cleared here.
    if (text.empty()) return;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Example: "101,,x,7" appends 101, 0, 0 and 7. A trailing comma adds one more 0, and a
        // negative number wraps.
        out.push_back(static_cast<uint32_t>(std::atoi(piece.c_str())));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
}

void LevelActivity::GenList(const rapidjson::Value& data)
{
    gui::Widget* root = GetRootWidget();
    auto* list = dynamic_cast<gui::ListView*>(activityui::findQuiet(root, "listitem"));
    // The rows are removed before the header is set, so every reply replaces the whole list.
    if (list) list->removeAllItems();
    activityui::setText(activityui::findQuiet(root, "lab_endTime"),
                        activityui::tableText("SD_ACTIVITY_PRI", {StringMember(data, "title")}));
    // An ended event disables every claim button.
    const bool isEnd = BoolMember(data, "isend");
    const rapidjson::Value* tiers = activityui::jsonArray(data, "items");
    if (!list || !tiers) return;
    // The template is loaded once per reply.
    gui::Widget* rowTemplate = FuncAssemble::singleton()->LoadWidgetFromJsonFile("activity_item.json");
    if (!rowTemplate) {
        CCLog("LevelActivity: the row layout \"activity_item.json\" cannot be loaded; the tiers are not shown");
        return;
    }
    for (rapidjson::SizeType i = 0; i < tiers->Size(); ++i) {
        const rapidjson::Value& tier = (*tiers)[i];
        if (!tier.IsObject()) continue;
        gui::Widget* row = rowTemplate->clone();
        if (!row) continue;
        activityui::setText(activityui::findQuiet(row, "ImageTitle"),
                            activityui::tableText("LEVEL_ACTIVITY_NEED", {IntMember(tier, "level")}));
        if (gui::Widget* button = activityui::findQuiet(row, "btn_click")) {
            FuncAssemble::singleton()->RegTouchEvent(
                button, this, static_cast<FuncAssemble::SEL_Touch>(&LevelActivity::Onbtn_receive));
            // The claim sends this tag back as "index".
            button->setTag(IntMember(tier, "getindex"));
            // Example: state 3 with "isend" false makes the tier claimable; any other state, or an
            // ended event, does not.
            const bool claimable = IntMember(tier, "state") == kClaimable && !isEnd;
            activityui::setButtonFrame(button, claimable ? activityui::kClaimableButton : activityui::kUnreachedButton);
            button->setTouchEnabled(claimable);
        }
        int slot = 1;
        // The slot advances only when fillAwardSlot succeeds, so a failed award leaves its slot to
        // the next one. After three awards, all later ones are ignored.
        auto place = [&](int type, int value, int parm) {
            if (slot <= kLevelAwardSlots && activityui::fillAwardSlot(row, slot, type, value, parm)) ++slot;
        };
        // Zero money or crystal takes no slot.
        if (const int money = IntMember(tier, "money")) place(0, money, 0);
        if (const int crystal = IntMember(tier, "crystal")) place(1, crystal, 0);
        // Items, then equipment: each id with the count (or appearance
        // code) at the same place; an id without a partner, or a 0 on
        // either side, takes no slot.
        const struct {
            const char* ids;
            const char* values;
        } lists[] = {{"item_id", "item_count"}, {"equip_id", "equip_lv"}};
        for (const auto& l : lists) {
            std::vector<uint32_t> ids, values;
            GenItemList(StringMember(tier, l.ids), ids);
            GenItemList(StringMember(tier, l.values), values);
            // Example: item_id "5,6,7" with item_count "2,0" places only 5 x2. Id 6 is skipped for
            // its 0, and 7 has no partner.
            for (size_t k = 0; k < ids.size() && k < values.size(); ++k)
                if (ids[k] != 0 && values[k] != 0)
                    place(2, static_cast<int>(ids[k]), static_cast<int>(values[k]));
        }
        // The slots not filled above are hidden.
        activityui::hideAwardSlots(row, slot, kLevelAwardSlots);
        list->pushBackCustomItem(row);
    }
}

void LevelActivity::Onbtn_receive(CCObject* sender, gui::TouchEventType type)
{
    auto* button = dynamic_cast<gui::Widget*>(sender);
    if (type != gui::TOUCH_EVENT_ENDED || !button) return;
    // Example: tag 12 sends {"ptype":"lv_act","index":"12"}; a reply with this ptype is handled as
    // a full list.
    sendJsonMessage("{\"ptype\":\"lv_act\",\"index\":\"" + std::to_string(button->getTag()) + "\"}");
}

void LevelActivity::Onbtn_explain(gui::Widget*)
{
    // The text is formatted with m_explanation, which init sets to 0.
    ShowMessage(activityui::tableText("CONSUMERANK_ACTIVITY_EPL", {m_explanation}).c_str());
}
