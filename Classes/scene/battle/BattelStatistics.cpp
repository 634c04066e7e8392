/*
 * Holds three popups reached from battle: the statistics, the battle settings and the
 * become-stronger guide. SendQueryStatistics requests the statistics and records in NeedShow
 * whether the reply should open a dialog. ShowBattelStatistics then opens one only if it was asked
 * for, and init clears the flag. BattleRates::compute turns the server's totals into hourly rates
 * and a time to the next level. BattleSet maps six check boxes to the low six bits of the player's
 * battleSet mask and sends the new mask on save. The guide keeps a file-local flag while it is
 * open and sends the player to the equipment or pet screen.
 */
#include "Classes/scene/battle/BattelStatistics.h"

#include <algorithm>
#include <cmath>

#include "Classes/TemplateData/PlayerAndSceneTables.h"
#include "Classes/item/ItemBase.h"
#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

bool& guideOpen()
{
    // The flag is function-local, so it exists before first use. The guide's init sets it and its
    // onClose clears it.
    static bool open = false;
    return open;
}

// A non-negative rate as an unsigned count, held to the type's range.
uint32_t truncated(double value)
{
    // Written as !(value > 0) so that NaN, zero and negatives all give 0.
    if (!(value > 0)) return 0;
    // Values at or above the uint32 maximum saturate instead of overflowing the cast. Example: 5e9
    // gives 4294967295, and 37.9 gives 37.
    return value >= 4294967295.0 ? 0xffffffffu : static_cast<uint32_t>(value);
}

} // namespace

bool BattelStatistics::NeedShow = false;

void SendQueryStatistics(bool show)
{
    // Set before sending, so the reply knows whether to open the dialog whenever it arrives.
    BattelStatistics::NeedShow = show;
    pgs::C2S_QueryStatistics query;
    g_SendMsg(&query);
}

void ShowBattelStatistics(UILayerEx* owner, const pgs::StatisticInfo& info)
{
    // A reply to a query sent with show false, or a second reply after the dialog has opened,
    // opens nothing.
    if (BattelStatistics::NeedShow) BattelStatistics::Show(owner, info);
}

BattleRates BattleRates::compute(const pgs::StatisticInfo& info, uint32_t race, uint32_t level, uint64_t exp)
{
    BattleRates r;
    // Zero fights count as one, so nothing divides by zero.
    const uint32_t fights = info.fightCount != 0 ? info.fightCount : 1;
    // Integer division, with an average below one second raised to 1 so the hourly rate stays
    // finite. Example: 1200 s over 40 fights gives 30 s and 120 fights per hour; 30 wins then give
    // 75%, 4 drops give 12 per hour, and 8000 exp gives 24000 per hour.
    uint32_t avg = info.totalSeconds / fights;
    if (avg == 0) avg = 1;
    const double rate = 3600.0 / avg;
    r.fightsPerHour = truncated(rate);
    r.secondsPerFight = avg;
    r.winPercent = info.winCount * 100.0 / fights;
    r.dropsPerHour = static_cast<double>(info.equipDropCount) / fights * rate;
    const double expPerHour = static_cast<double>(info.exp) / fights * rate;
    r.expPerHour = truncated(expPerHour);
    r.coinsPerHour = truncated(static_cast<double>(info.money) / fights * rate);

    const TemplatePlayerLevelData* row =
        TemplateData::Instance()->GetLevelData(race, level);
    // Experience beyond the level's need (a level-up the server has not
    // sent yet) leaves nothing to gain, never a wrapped-around amount.
    r.needExp = row && row->needExpPoints > exp ? static_cast<uint32_t>(row->needExpPoints - exp) : 0;
    // Without experience gained there is no rate to divide by.
    r.hasEstimate = expPerHour > 0;
    // Example: 6000 exp still needed at 24000 per hour gives 15 minutes.
    if (r.hasEstimate) r.minutesToLevel = truncated(r.needExp * 60.0 / expPerHour);
    return r;
}

// --- Statistics ------------------------------------------------------------------------------

BattelStatistics* BattelStatistics::Show(UILayerEx* owner, const pgs::StatisticInfo& info)
{
    return battleui::showDialog<BattelStatistics>(owner, info);
}

bool BattelStatistics::init(const pgs::StatisticInfo& info)
{
    // Cleared first, so the flag is spent even when the layout fails to load.
    NeedShow = false;
    if (!UIPopupLayer::init() || !initRootWidget("battle-statistics.json", true)) return false;
    const pgs::SPlayerBaseData& b = playerBaseData();
    const BattleRates r = BattleRates::compute(info, b.race, b.level, b.exp);
    battleui::setText(seekWidgetByName("lbl_battle_time").get(), battleui::format("%u / h", r.fightsPerHour));
    battleui::setText(seekWidgetByName("lbl_battle_avg_time").get(), battleui::format("%us / b", r.secondsPerFight));
    battleui::setText(seekWidgetByName("lbl_battle_win_rate").get(), battleui::format("%2.2f%%", r.winPercent));
    battleui::setText(seekWidgetByName("lbl_battle_equip_drop").get(), battleui::format("%2.2f / h", r.dropsPerHour));
    battleui::setText(seekWidgetByName("lbl_battle_exp").get(), battleui::format("%u / h", r.expPerHour));
    battleui::setText(seekWidgetByName("lbl_battle_coin").get(), battleui::format("%u / h", r.coinsPerHour));
    std::string lvup = "--";
    if (r.hasEstimate) {
        // Under an hour shows minutes; otherwise it shows whole hours with the rest dropped, so
        // 150 minutes shows 2.
        lvup = r.minutesToLevel < 60
                   ? battleui::keyText("SD_LevelDetail_0", b.level + 1, r.needExp, r.minutesToLevel)
                   : battleui::keyText("SD_LevelDetail_1", b.level + 1, r.needExp, r.minutesToLevel / 60);
    }
    battleui::setText(seekWidgetByName("lbl_lvup").get(), lvup);
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&BattelStatistics::Onbtn_close));
    addButtonHandler("btn_fightset", static_cast<SEL_WidgetHandler>(&BattelStatistics::Onbtn_fightset));
    // The root widget stops taking touches and the layer takes them through OnSelfClicked, so a
    // tap that ends anywhere closes the dialog.
    GetRootWidget()->setTouchEnabled(false);
    setTouchEnabled(true);
    FuncAssemble::singleton()->RegTouchEvent(this, this,
                                             static_cast<FuncAssemble::SEL_Touch>(&BattelStatistics::OnSelfClicked));
    return true;
}

void BattelStatistics::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}

void BattelStatistics::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void BattelStatistics::Onbtn_fightset(gui::Widget*)
{
    // The statistics dialog is not closed here; the settings open on the same root layer.
    BattleSet::Show(GetRootLayer());
}

// --- Settings --------------------------------------------------------------------------------

const char* const BattleSet::kBoxes[6] = {"row_equip1:checkbox", "row_equip2:checkbox", "row_equip3:checkbox",
                                          "row_equip4:checkbox", "row_job1:checkbox",   "row_chat:checkbox"};

BattleSet* BattleSet::Show(UILayerEx* owner)
{
    return battleui::showDialog<BattleSet>(owner);
}

bool BattleSet::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("battle_set.json", true)) return false;
    const uint32_t mask = playerBaseData().battleSet;
    // Bit n of battleSet checks kBoxes[n]: bits 0 to 3 are the four equipment rows, bit 4 the job
    // row and bit 5 chat. Example: mask 37 (bits 0, 2 and 5) checks the first and third equipment
    // rows and chat. A box that cannot be found is skipped.
    for (int bit = 0; bit < 6; ++bit) {
        if (gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(seekWidgetByName(kBoxes[bit]).get()))
            box->setSelectedState((mask >> bit) & 1u);
    }
    addButtonHandler("btn_cancel", static_cast<SEL_WidgetHandler>(&BattleSet::Onbtn_close));
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&BattleSet::Onbtn_close));
    addButtonHandler("btn_save", static_cast<SEL_WidgetHandler>(&BattleSet::Onbtn_save));
    GetRootWidget()->setTouchEnabled(false);
    setTouchEnabled(true);
    FuncAssemble::singleton()->RegTouchEvent(this, this,
                                             static_cast<FuncAssemble::SEL_Touch>(&BattleSet::OnSelfClicked));
    return true;
}

void BattleSet::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}

void BattleSet::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void BattleSet::Onbtn_save(gui::Widget*)
{
    // Rebuilt from zero, so only the six box bits are sent and higher bits of the stored mask are
    // not carried over; a box that cannot be found sends its bit as 0.
    uint32_t mask = 0;
    for (int bit = 0; bit < 6; ++bit) {
        gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(seekWidgetByName(kBoxes[bit]).get());
        if (box && box->getSelectedState()) mask |= 1u << bit;
    }
    // The player data changes with the server's property notice.
    pgs::C2S_UpdateBattleSet set;
    set.battleSet = mask;
    g_SendMsg(&set);
    close(false, false);
}

// --- The become-stronger guide ---------------------------------------------------------------

DlgToBStronger* DlgToBStronger::Show(UILayerEx* owner)
{
    return battleui::showDialog<DlgToBStronger>(owner);
}

bool DlgToBStronger::IsOpen()
{
    return guideOpen();
}

bool DlgToBStronger::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("tostonger.json", true)) return false;
    // Set only after the layout loads, so IsOpen stays false when init fails; onClose clears it.
    guideOpen() = true;
    addButtonHandler("btn_Close", static_cast<SEL_WidgetHandler>(&DlgToBStronger::Onbtn_Close));
    addButtonHandler("btn_zbxl", static_cast<SEL_WidgetHandler>(&DlgToBStronger::Onbtn_zbxl));
    addButtonHandler("btn_zbqh", static_cast<SEL_WidgetHandler>(&DlgToBStronger::Onbtn_zbqh));
    addButtonHandler("btn_bsxq", static_cast<SEL_WidgetHandler>(&DlgToBStronger::Onbtn_bsxq));
    addButtonHandler("btn_ybpy", static_cast<SEL_WidgetHandler>(&DlgToBStronger::Onbtn_ybpy));
    // The mercenary button is disabled while the player has no mercenaries.
    if (gui::Widget* mercenaries = seekWidgetByName("btn_ybpy").get())
        mercenaries->setEnabled(!DPlayerData::GetInstance()->m_PlayerData.mercenaryList.mercenaries.empty());
    OutClickClose();
    return true;
}

void DlgToBStronger::onClose()
{
    guideOpen() = false;
}

namespace {

// The unique id of the first worn item over slots 0 to 9 that passes the
// test; 0 when none does.
template <class Test>
unsigned long long firstWorn(Test test)
{
    DPlayerData* p = DPlayerData::GetInstance();
    // Slots are searched from 0 to 9, and the first item that passes the test wins.
    for (unsigned int slot = 0; slot < 10; ++slot) {
        pgs::ItemPtr item = p->GetEquipmentItemData(slot);
        if (item && test(item)) return item->uniqueId;
    }
    return 0;
}

// Switches to the equipment screen and opens the popup for the item there.
void openOnEquipment(unsigned long long uid, void (*open)(UILayerEx*, unsigned long long))
{
    SceneMain* scene = SceneMain::sharedSceneMain();
    if (!scene) return;
    // The screen changes even when no item was found; the popup opens only for a nonzero id with a
    // current layer present.
    scene->ChangeState(MSS_EQUIP);
    if (uid != 0 && scene->GetCurrentLayer()) open(scene->GetCurrentLayer(), uid);
}

bool anyItem(const pgs::ItemPtr&)
{
    return true;
}

} // namespace

void DlgToBStronger::Onbtn_Close(gui::Widget*)
{
    close(false, false);
}

void DlgToBStronger::Onbtn_zbxl(gui::Widget*)
{
    // The guide closes before the screen switch, as it does for every guide button.
    close(false, false);
    const unsigned long long uid = firstWorn([](const pgs::ItemPtr& item) {
        const pgs::ItemEquipment* e = dynamic_cast<const pgs::ItemEquipment*>(item.get());
        // Only worn equipment with a colour above 1 qualifies; other items and lower colours are
        // passed over.
        return e && e->GetColor() > 1;
    });
    openOnEquipment(uid, &ShowRefreshEquip);
}

void DlgToBStronger::Onbtn_zbqh(gui::Widget*)
{
    close(false, false);
    // Any worn item qualifies, so the first filled slot is used.
    openOnEquipment(firstWorn(anyItem), &ShowEnhanceEquip);
}

void DlgToBStronger::Onbtn_bsxq(gui::Widget*)
{
    close(false, false);
    openOnEquipment(firstWorn(anyItem), &ShowGemEmbed);
}

void DlgToBStronger::Onbtn_ybpy(gui::Widget*)
{
    close(false, false);
    // No item look-up here; this button only switches to the pet screen.
    if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->ChangeState(MSS_PET);
}
