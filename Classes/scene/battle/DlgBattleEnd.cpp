/*
 * Implements three battleground popups: the result, the player's statistics and the ranking. Each
 * one sends a single JSON request in init and fills its labels when the matching reply reaches a
 * handler registered in onEnter. The request is sent before that handler exists, so a reply is
 * only acted on once the dialog has entered. The result dialog names the winning camp and opens
 * the other two dialogs over the root layer. The ranking dialog keeps two retained arrays of
 * cloned row widgets, one for points and one for kills. Its list view shows one array at a time,
 * and m_tab tracks which one.
 */
#include "Classes/scene/battle/DlgBattleEnd.h"

#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"

using namespace engine;

namespace {

// Casts to unsigned int before formatting, so a negative or over-large value wraps instead of
// printing a sign; e.g. -1 prints as 4294967295.
std::string uint32Text(int64_t value)
{
    return battleui::format("%u", static_cast<unsigned int>(value));
}

// "BF_CREDIT_TIP" with the credit, a space, "BF_GOLD_TIP" with the gold.
std::string earningsText(int64_t credit, int64_t gold)
{
    // Each amount goes through the same unsigned int cast before its key text is filled.
    return battleui::keyText("BF_CREDIT_TIP", static_cast<unsigned int>(credit)) + " " +
           battleui::keyText("BF_GOLD_TIP", static_cast<unsigned int>(gold));
}

} // namespace

// --- Result ----------------------------------------------------------------------------------

DlgBattleEnd* DlgBattleEnd::Show(UILayerEx* owner)
{
    return battleui::showDialog<DlgBattleEnd>(owner);
}

bool DlgBattleEnd::init()
{
    // Any failure here returns before the buttons are bound or the request is sent.
    if (!UIPopupLayer::init() || !initRootWidget("battleground_end.json", false)) return false;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgBattleEnd::Onbtn_close));
    addButtonHandler("btn_myinfo", static_cast<SEL_WidgetHandler>(&DlgBattleEnd::Onbtn_myinfo));
    addButtonHandler("btn_onaranking", static_cast<SEL_WidgetHandler>(&DlgBattleEnd::Onbtn_onaranking));
    // The camp label keeps whatever the layout holds until the bf_whowin reply is handled.
    battleui::sendJson("bf_whowin");
    OutClickClose();
    return true;
}

void DlgBattleEnd::onEnter()
{
    // Handlers are registered before the base onEnter runs, and every dialog in this file keeps
    // that order.
    RegJsonMsgHander("bf_whowin", this, jsonmsg_selector(DlgBattleEnd::JsonHandle_bf_whowin));
    BattleJsonDialog::onEnter();
}

void DlgBattleEnd::JsonHandle_bf_whowin(const rapidjson::Value& data)
{
    // With no key, jsonInt reads the reply value itself as the camp; the union camp picks
    // BF_SIDE_UN, the tribe camp BF_SIDE_HD, and any other value BF_SIDE_BAN.
    const int64_t camp = battleui::jsonInt(data);
    const char* key = camp == battleui::kUnionCamp   ? "BF_SIDE_UN"
                      : camp == battleui::kTribeCamp ? "BF_SIDE_HD"
                                                     : "BF_SIDE_BAN";
    battleui::setText(seekWidgetByName("lab_win_camp").get(), battleui::textOf(key));
}

void DlgBattleEnd::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgBattleEnd::Onbtn_myinfo(gui::Widget*)
{
    // The new dialog is parented to GetRootLayer(), not to this popup, and nothing here closes
    // this popup.
    DlgBattleStatistics::Show(GetRootLayer());
}

void DlgBattleEnd::Onbtn_onaranking(gui::Widget*)
{
    DlgBattleRank::Show(GetRootLayer());
}

// --- The player's statistics -----------------------------------------------------------------

DlgBattleStatistics* DlgBattleStatistics::Show(UILayerEx* owner)
{
    return battleui::showDialog<DlgBattleStatistics>(owner);
}

bool DlgBattleStatistics::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("battleground_statistics_gr.json", false)) return false;
    // The level comes from local player data, so it shows at once while every other label waits
    // for the bf_statis reply.
    battleui::setText(seekWidgetByName("lab_lv").get(), uint32Text(playerBaseData().level));
    battleui::sendJson("bf_statis");
    OutClickClose();
    return true;
}

void DlgBattleStatistics::onEnter()
{
    RegJsonMsgHander("bf_statis", this, jsonmsg_selector(DlgBattleStatistics::JsonHandle_bf_statis));
    BattleJsonDialog::onEnter();
}

void DlgBattleStatistics::JsonHandle_bf_statis(const rapidjson::Value& data)
{
    if (!data.IsObject()) {
        CCLog("battleground statistics: the \"bf_statis\" reply is not an object; the dialog stays as it is");
        return;
    }
    // Both credits are read once because each feeds two labels; e.g. bcredit 30 and kcredit 12
    // show 30 and 12 in the earnings lines and 42 as the reputation.
    const int64_t bcredit = battleui::jsonInt(data, "bcredit"), kcredit = battleui::jsonInt(data, "kcredit");
    battleui::setText(seekWidgetByName("lab_earnings").get(), earningsText(bcredit, battleui::jsonInt(data, "bmoney")));
    battleui::setText(seekWidgetByName("lab_ls_earnings").get(),
                      battleui::keyText("BF_CREDIT_TIP", static_cast<unsigned int>(kcredit)));
    battleui::setText(seekWidgetByName("lab_h_kill").get(), uint32Text(battleui::jsonInt(data, "tkill")));
    battleui::setText(seekWidgetByName("lab_c_kill").get(), uint32Text(battleui::jsonInt(data, "ckills")));
    // The sum is taken in int64 and only then cast for display.
    battleui::setText(seekWidgetByName("lab_reputation").get(), uint32Text(bcredit + kcredit));
    // bmoney is read a second time here; it already fed the earnings line above.
    battleui::setText(seekWidgetByName("lab_gold").get(), uint32Text(battleui::jsonInt(data, "bmoney")));
    battleui::setText(seekWidgetByName("lab_win_times").get(), uint32Text(battleui::jsonInt(data, "win")));
    battleui::setText(seekWidgetByName("lab_failure_times").get(), uint32Text(battleui::jsonInt(data, "fail")));
    battleui::setText(seekWidgetByName("lab_bln_times").get(), uint32Text(battleui::jsonInt(data, "bln")));
    battleui::setText(seekWidgetByName("lab_integral_1").get(), uint32Text(battleui::jsonInt(data, "point")));
}

// --- Ranking ---------------------------------------------------------------------------------

DlgBattleRank::~DlgBattleRank()
{
    // Safe after onClose has already run, because releaseRows nulls both pointers and a second
    // call then does nothing.
    releaseRows();
}

DlgBattleRank* DlgBattleRank::Show(UILayerEx* owner)
{
    return battleui::showDialog<DlgBattleRank>(owner);
}

bool DlgBattleRank::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("battleground_statistics.json", false)) return false;
    // Both arrays are created autoreleased and retained below, so the dialog owns them until
    // releaseRows.
    m_pointRows = CCArray::create();
    m_killRows = CCArray::create();
    if (!m_pointRows || !m_killRows) return false;
    m_pointRows->retain();
    m_killRows->retain();
    // Tab 0 is the points ranking, which matches the bf_rank request sent below.
    m_tab = 0;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgBattleRank::Onbtn_close));
    addButtonHandler("btn_integral", static_cast<SEL_WidgetHandler>(&DlgBattleRank::OnButtonClick));
    addButtonHandler("btn_kill", static_cast<SEL_WidgetHandler>(&DlgBattleRank::OnButtonClick));
    // Only bf_rank is sent from here; the kills rows and the player's own line are filled whenever
    // bf_krank and bf_myinfo replies arrive.
    battleui::sendJson("bf_rank");
    OutClickClose();
    return true;
}

void DlgBattleRank::onEnter()
{
    RegJsonMsgHander("bf_krank", this, jsonmsg_selector(DlgBattleRank::JsonHandle_bf_krank));
    RegJsonMsgHander("bf_rank", this, jsonmsg_selector(DlgBattleRank::JsonHandle_bf_rank));
    RegJsonMsgHander("bf_myinfo", this, jsonmsg_selector(DlgBattleRank::JsonHandle_bf_myinfo));
    BattleJsonDialog::onEnter();
}

void DlgBattleRank::releaseRows()
{
    if (m_pointRows) m_pointRows->release();
    if (m_killRows) m_killRows->release();
    // Nulling both pointers turns later calls into no-ops, and the destructor relies on that after
    // onClose.
    m_pointRows = m_killRows = nullptr;
}

void DlgBattleRank::onClose()
{
    // After this, JsonHandle_rank and ShowRank see null arrays and return early if a late reply or
    // click comes in.
    if (gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("listView").get())) list->removeAllItems();
    releaseRows();
}

void DlgBattleRank::JsonHandle_rank(const rapidjson::Value& data, CCArray* rows)
{
    // A null array means the rows were already released, so the reply is dropped.
    if (!rows) return;
    if (!data.IsArray()) {
        CCLog("battleground ranking: a ranking reply that is not an array; the ranking stays as it was");
        return;
    }
    // The old rows are cleared only after the reply passes the array check, so a malformed reply
    // keeps the previous ranking. If the row layout then fails to load, the ranking is left empty.
    rows->removeAllObjects();
    // The row layout is loaded once per reply, and every entry gets a clone of it.
    gui::Widget* model = FuncAssemble::singleton()->LoadWidgetFromJsonFile("battleground_rankitem.json");
    if (!model) {
        CCLog("battleground ranking: the row layout \"battleground_rankitem.json\" cannot be loaded");
        return;
    }
    for (rapidjson::SizeType i = 0; i < data.Size(); ++i) {
        const rapidjson::Value& entry = data[i];
        gui::Widget* row = model->clone();
        // An entry whose clone fails is skipped, so the row count can be lower than the reply's
        // array size.
        if (!row) continue;
        const unsigned int rank = static_cast<unsigned int>(battleui::jsonInt(entry, "rank"));
        const int64_t side = battleui::jsonInt(entry, "side");
        std::string rankText;
        // A tribe or union side appends the camp name; e.g. rank 3 on the union side shows 3
        // followed by the BF_SIDE_UN text in parentheses. Any other side shows the bare number.
        if (side == battleui::kTribeCamp)
            rankText = battleui::format("%u(%s)", rank, StringTableText("BF_SIDE_HD"));
        else if (side == battleui::kUnionCamp)
            rankText = battleui::format("%u(%s)", rank, StringTableText("BF_SIDE_UN"));
        else
            rankText = uint32Text(rank);
        // Searches inside the cloned row, not the dialog, so each row's labels are found
        // separately.
        auto find = [&](const char* name) { return UIHelperOverlayer::seekWidgetByName(row, name).get(); };
        battleui::setText(find("lbl_rank"), rankText);
        battleui::setText(find("lbl_name"), battleui::jsonString(entry, "name"));
        battleui::setText(find("lbl_point"), uint32Text(battleui::jsonInt(entry, "point")));
        battleui::setText(find("lbl_kill"), uint32Text(battleui::jsonInt(entry, "tkills")));
        battleui::setText(find("lbl_credit"), uint32Text(battleui::jsonInt(entry, "credit")));
        // The array retains the row; nothing is shown until ShowRank pushes the rows into the
        // list.
        rows->addObject(row);
    }
}

void DlgBattleRank::ShowRank(CCArray* rows)
{
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("listView").get());
    if (!list || !rows) return;
    // The list is emptied first; the rows survive this because the array still holds them.
    list->removeAllItems();
    for (unsigned int i = 0; i < rows->count(); ++i) {
        gui::Widget* row = dynamic_cast<gui::Widget*>(rows->objectAtIndex(i));
        if (!row) continue;
        // A row still attached somewhere is detached with cleanup off, since the array keeps it
        // for reuse on the next tab switch.
        if (row->getParent()) row->removeFromParentAndCleanup(false);
        list->pushBackCustomItem(row);
    }
}

void DlgBattleRank::JsonHandle_bf_rank(const rapidjson::Value& data)
{
    // Fills and shows the points rows, then forces the tab to 0, because the list now shows points
    // whichever tab was active.
    JsonHandle_rank(data, m_pointRows);
    ShowRank(m_pointRows);
    m_tab = 0;
}

void DlgBattleRank::JsonHandle_bf_krank(const rapidjson::Value& data)
{
    // The kills rows are only built here; they appear when the user switches to the kills tab.
    JsonHandle_rank(data, m_killRows);
}

void DlgBattleRank::JsonHandle_bf_myinfo(const rapidjson::Value& data)
{
    const int64_t rank = battleui::jsonInt(data, "rank");
    // A rank of 0 shows the BF_RANK_NO text instead of a number.
    battleui::setText(seekWidgetByName("lab_myranking").get(),
                      rank == 0 ? battleui::textOf("BF_RANK_NO") : uint32Text(rank));
    battleui::setText(seekWidgetByName("lab_jb").get(),
                      earningsText(battleui::jsonInt(data, "credit"), battleui::jsonInt(data, "money")));
}

void DlgBattleRank::OnButtonClick(gui::Widget* widget)
{
    if (!widget) return;
    const std::string name = widget->getName();
    const char* other = nullptr;
    // A click acts only when it changes tabs; e.g. with m_tab 0, pressing btn_integral reaches the
    // else branch and returns unchanged.
    if (name == "btn_integral" && m_tab == 1) {
        ShowRank(m_pointRows);
        m_tab = 0;
        other = "btn_kill";
    } else if (name == "btn_kill" && m_tab == 0) {
        ShowRank(m_killRows);
        m_tab = 1;
        other = "btn_integral";
    } else {
        return;
    }
    // The pressed tab is greyed and made untouchable while the other is re-enabled, so only the
    // hidden ranking's button can be pressed.
    widget->setTouchEnabled(false);
    widget->setBright(false);
    if (gui::Widget* w = seekWidgetByName(other).get()) {
        w->setTouchEnabled(true);
        w->setBright(true);
    }
}

void DlgBattleRank::Onbtn_close(gui::Widget*)
{
    close(false, false);
}
