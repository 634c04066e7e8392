/*
 * Drives both ranking dialogs through one base class. Each subclass only passes its Names (layout
 * file, list and claim ptypes, and three string-table keys) and opens through ShowDialog.
 * initActivity loads the layout, wires the three buttons and sends the list request. OnJsonReply
 * routes the list reply to GenList and the claim reply to SetBtnGetState. GenList rebuilds the
 * place rows from a row template and records the last entry's need in m_threshold, which the help
 * box then shows.
 */
#include "Classes/scene/activities/RankActivity.h"

#include <string>

#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/activities/ActivityRows.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"

using namespace engine;

namespace {

// Award places per row; awards found after the fourth filled place are dropped.
constexpr int kRankAwardSlots = 4;

} // namespace

ChargeRankActivity::ChargeRankActivity()
    : RankActivity(Names{"activity_chargerank.json", "cra_list", "cra_get", "CHARGERANK_ACTIVITY_OTHER_BIG",
                         "CHARGERANK_ACTIVITY_OTHER", "CHARGERANK_ACTIVITY_EPL"})
{
}

void ChargeRankActivity::Show(UILayerEx* owner)
{
    ShowDialog<ChargeRankActivity>(owner);
}

ConsumeRankActivity::ConsumeRankActivity()
    : RankActivity(Names{"activity_cost.json", "conra_list", "conra_get", "CHARGERANK_ACTIVITY_OTHER_BIG_C",
                         "CHARGERANK_ACTIVITY_OTHER_C", "CONSUMERANK_ACTIVITY_EPL"})
{
}

void ConsumeRankActivity::Show(UILayerEx* owner)
{
    ShowDialog<ConsumeRankActivity>(owner);
}

bool RankActivity::initActivity()
{
    if (!UIPopupLayer::init() || !initRootWidget(m_names.layout, true)) return false;
    typedef SEL_WidgetHandler H;
    addButtonHandler("btn_close", static_cast<H>(&RankActivity::Onbtn_close));
    addButtonHandler("btn_receive", static_cast<H>(&RankActivity::Onbtn_receive));
    addButtonHandler("btn_explain", static_cast<H>(&RankActivity::Onbtn_explain));
    // Reset before the request, so the help box shows 0 until a list with entries arrives.
    m_threshold = 0;
    sendJsonMessage(std::string("{\"ptype\":\"") + m_names.list + "\"}");
    OutClickClose();
    return true;
}

void RankActivity::OnJsonReply(const std::string& ptype, const rapidjson::Document& reply)
{
    const rapidjson::Value& data = DataOf(reply);
    // Any other ptype is ignored, and a claim reply always turns the button to its taken picture,
    // whatever its data holds.
    if (ptype == m_names.list) GenList(data);
    else if (ptype == m_names.claim) SetBtnGetState(true);
}

void RankActivity::GenList(const rapidjson::Value& data)
{
    gui::Widget* root = GetRootWidget();
    auto* list = dynamic_cast<gui::ListView*>(activityui::findQuiet(root, "listitem"));
    // Old rows go before the rebuild, so a second list reply replaces the rows instead of
    // appending to them.
    if (list) list->removeAllItems();
    activityui::setText(activityui::findQuiet(root, "lab_endTime"),
                        activityui::tableText("SD_ACTIVITY_PRI", {StringMember(data, "title")}));
    const int myRank = IntMember(data, "myrank");
    // A rank below 1 shows the no-rank text instead of a number.
    activityui::setText(activityui::findQuiet(root, "lab_mycharge"),
                        myRank >= 1 ? activityui::tableText("CHARGERANK_ACTIVITY_MY", {myRank})
                                    : activityui::tableText("CHARGERANK_ACTIVITY_NULL"));
    SetBtnGetState(BoolMember(data, "isget"));
    const rapidjson::Value* entries = activityui::jsonArray(data, "items");
    // Checked before Size() - 1 so the unsigned last index cannot wrap; an empty list leaves
    // m_threshold at its previous value.
    if (!entries || entries->Empty()) return;
    gui::Widget* rowTemplate = FuncAssemble::singleton()->LoadWidgetFromJsonFile("activity_chargegeneral.json");
    // Without the template every row is skipped, but the loop still runs so the threshold is taken
    // from the last entry.
    if (!rowTemplate)
        CCLog("%s: the row layout \"activity_chargegeneral.json\" cannot be loaded; the places are not shown",
              m_names.layout);
    const rapidjson::SizeType last = entries->Size() - 1;
    for (rapidjson::SizeType i = 0; i < entries->Size(); ++i) {
        const rapidjson::Value& e = (*entries)[i];
        // Read even when this entry's row is not built, for example when the entry is not an
        // object.
        if (i == last) m_threshold = IntMember(e, "charge");
        gui::Widget* row = rowTemplate && e.IsObject() ? rowTemplate->clone() : nullptr;
        if (!row) continue;
        const std::string name = StringMember(e, "name");
        std::string caption;
        // The last entry shows the group text with its need; otherwise a held place names its
        // rank, holder and amount, and an empty name gives the vacant-place text with only the
        // rank.
        if (i == last)
            caption = activityui::tableText(m_names.lastRowKey, {m_threshold});
        else if (!name.empty())
            caption = activityui::tableText(m_names.heldKey, {IntMember(e, "rank"), name, IntMember(e, "charge")});
        else
            caption = activityui::tableText("CHARGERANK_ACTIVITY_OTHER_NULL", {IntMember(e, "rank")});
        activityui::setText(activityui::findQuiet(row, "rankname"), caption);

        // slot advances only when fillAwardSlot reports a fill, so a failed award leaves no gap.
        // The order is gold (type 0), crystals (type 1), up to four items with their count, then
        // up to two equipment pieces with their level as parm. Example: money 500, items 7×3 and
        // 9×1, and equipment 12 at level 5 fill slots 1 to 4, and a second equipment piece is
        // dropped.
        int slot = 1;
        auto place = [&](int type, int value, int parm) {
            if (slot <= kRankAwardSlots && activityui::fillAwardSlot(row, slot, type, value, parm)) ++slot;
        };
        if (const int money = IntMember(e, "money")) place(0, money, 0);
        if (const int crystal = IntMember(e, "crystal")) place(1, crystal, 0);
        for (int k = 0; k < 4; ++k) {
            const std::string n = std::to_string(k);
            const int itemId = IntMember(e, ("item_id" + n).c_str());
            const int itemCount = IntMember(e, ("item_count" + n).c_str());
            // An item needs both an id and a count, while equipment needs only an id.
            if (itemId != 0 && itemCount != 0) place(2, itemId, itemCount);
        }
        for (int k = 0; k < 2; ++k) {
            const std::string n = std::to_string(k);
            if (const int equipId = IntMember(e, ("equip_id" + n).c_str()))
                place(2, equipId, IntMember(e, ("equip_lv" + n).c_str()));
        }
        // slot is now one past the last filled place, and the places from there up to
        // kRankAwardSlots are handed over to be hidden.
        activityui::hideAwardSlots(row, slot, kRankAwardSlots);
        if (list) list->pushBackCustomItem(row);
    }
}

void RankActivity::SetBtnGetState(bool taken)
{
    // Does nothing when the widget is absent or is not a Button.
    if (auto* button = dynamic_cast<gui::Button*>(activityui::findQuiet(GetRootWidget(), "btn_receive")))
        button->loadTextureNormal(taken ? "btn_haveget.png" : "btn_lq.png", gui::UI_TEX_TYPE_PLIST);
}

void RankActivity::Onbtn_receive(gui::Widget*)
{
    // The server decides whether the player may claim.
    sendJsonMessage(std::string("{\"ptype\":\"") + m_names.claim + "\"}");
}

void RankActivity::Onbtn_explain(gui::Widget*)
{
    ShowMessage(activityui::tableText(m_names.helpKey, {m_threshold}).c_str());
}
