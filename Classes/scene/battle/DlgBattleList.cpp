/*
 * Builds the three dialogs of the PvP flow. The mode list clones two rows from one layout, routes
 * each touch to Onbtn_click by the row's tag, and badges rows from the bfnew/gfnew flags in the
 * player data, clearing a flag once its row is picked. The sign-up dialog asks the server for its
 * state in init, counts down once a second from the reply, and fills four skill slots from
 * m_chosen. A slot touch opens the skill picker with a copy of m_chosen, and the picker writes its
 * choice back through the free SetBattleSkill to the dialog under it; changed slots are sent as
 * "bfskill" only from the sign-up dialog's onClose.
 */
#include "Classes/scene/battle/DlgBattleList.h"

#include <algorithm>

#include "Classes/CPSprite.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/scene/WidgetShown.h"
#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/scene/battle/DlgBattleEnd.h"
#include "Classes/scene/battle/LayerGroupFight.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/NewBadge.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// One image name per skill slot; a slot's index is also its widget tag, which OnSlotClicked reads
// back.
const char* const imageBfSkill[4] = {"Img_skill1", "Img_skill2", "Img_skill3", "Img_skill4"};
// The picture made visible on each mode row, by row index: 0 the battleground, 1 the group fight,
// matching the tags Onbtn_click switches on.
const char* const imageShow[2] = {"Img_battleground", "Img_team"};

// The battle power the group fight asks for.
const uint32_t kGroupFightPower = 1500;

} // namespace

// --- The PvP mode list -----------------------------------------------------------------------

DlgBattleList* DlgBattleList::Show(UILayerEx* owner)
{
    return battleui::showDialog<DlgBattleList>(owner);
}

bool DlgBattleList::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("usercombat_list.json", true)) return false;
    if (gui::Widget* help = seekWidgetByName("btn_help").get()) help->setTag(17);
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgBattleList::Onbtn_close));
    addButtonHandler("btn_help", static_cast<SEL_WidgetHandler>(&DlgBattleList::Onbtn_help));
    OutClickClose();
    return true;
}

void DlgBattleList::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgBattleList::Onbtn_help(gui::Widget*)
{
    // The touch hub shows help page 17 itself.
}

void DlgBattleList::onShow()
{
    GenList();
}

void DlgBattleList::onClose()
{
    // Rows are dropped on close; onShow rebuilds them through GenList each time the dialog is
    // shown.
    if (gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("listitem").get())) list->removeAllItems();
}

void DlgBattleList::GenList()
{
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("listitem").get());
    if (!list) return;
    list->removeAllItems();
    // Two fixed rows; a failed clone stops the loop and keeps the rows already pushed.
    for (int row = 0; row < 2; ++row) {
        gui::Widget* item = battleui::rowClone("battle dialogs", "battleground_item.json");
        if (!item) return;
        // The tag is the row index that Onbtn_click and OnBattleBtnNew read back.
        item->setTag(row);
        if (gui::Widget* picture = battleui::child(item, imageShow[row])) picture->setVisible(true);
        item->setTouchEnabled(true);
        FuncAssemble::singleton()->RegTouchEvent(item, this,
                                                 static_cast<FuncAssemble::SEL_Touch>(&DlgBattleList::Onbtn_click));
        list->pushBackCustomItem(item);
        // Called after the push so the row is already in the list when the badge lookup indexes
        // it.
        OnUpdateBattleBtnNew(row);
    }
}

void DlgBattleList::OnUpdateBattleBtnNew(int row)
{
    DPlayerData* p = DPlayerData::GetInstance();
    // Only turns a badge on; a row whose flag is false is left as the clone made it.
    if ((row == 0 && p->m_bfnew) || (row == 1 && p->m_gfnew)) OnBattleBtnNew(true, row);
}

void DlgBattleList::OnBattleBtnNew(bool on, int row)
{
    // Hiding a badge also clears its player-data flag, so the next GenList leaves the row
    // unbadged; showing one changes no flag.
    if (!on) {
        DPlayerData* p = DPlayerData::GetInstance();
        if (row == 0) p->m_bfnew = false;
        if (row == 1) p->m_gfnew = false;
    }
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("listitem").get());
    // The flag is cleared before this check, so a call made after the list was emptied still
    // clears it and only the badge step is skipped.
    if (!list || row < 0 || static_cast<unsigned int>(row) >= list->getItems()->count()) return;
    gui::Widget* item = list->getItem(static_cast<unsigned int>(row));
    if (!item) return;
    replaceNewBadgeAtCentre(item, -9529, 999, on);
}

void DlgBattleList::Onbtn_click(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* item = dynamic_cast<gui::Widget*>(sender);
    if (!item) return;
    // Read before close so the follow-up dialog is shown on this dialog's root layer.
    UILayerEx* owner = GetRootLayer();
    const int row = item->getTag();
    if (row == 1) {
        // The power check comes before close, so a player below 1500 stays on the list with the
        // message.
        if (battleui::battlePower() < kGroupFightPower) {
            ShowMessage(battleui::keyText("GF_BATTLEPOWER_NEED", kGroupFightPower).c_str());
            return;
        }
        close(false, false);
        LayerGroupFight::Show(owner);
        OnBattleBtnNew(false, 1);
        return;
    }
    // Any row other than 1 closes the list; only row 0 sends the bfopen request and clears its
    // badge.
    close(false, false);
    if (row == 0) {
        battleui::sendJson("bfopen");
        OnBattleBtnNew(false, 0);
    }
}

// --- The battleground sign-up ----------------------------------------------------------------

DlgBattleFieldSign* DlgBattleFieldSign::Show(UILayerEx* owner)
{
    return battleui::showDialog<DlgBattleFieldSign>(owner);
}

bool DlgBattleFieldSign::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("battleground_notstr.json", false)) return false;
    if (gui::Widget* help = seekWidgetByName("btn_help").get()) help->setTag(15);
    // 2 means no reply yet: Onbtn_apply ignores taps until JsonHandle_bfopen_sign stores a value
    // of 1 or less.
    m_signed = 2;
    m_timeLeft = 0;
    m_tick = 0;
    m_modified = false;
    m_chosen.clear();
    // The clock stays hidden until the first reply arrives.
    if (gui::Widget* time = seekWidgetByName("txt_time").get()) time->setVisible(false);
    // The cell count from the player level decides which slots get a touch handler; e.g. with 2
    // cells only slots 0 and 1 get OnSlotTouch.
    m_cells = SkillAndBuffManager::GetSkillCellNum(playerBaseData().level);
    for (int i = 0; i < 4; ++i) {
        gui::Widget* slot = seekWidgetByName(imageBfSkill[i]).get();
        if (!slot) continue;
        slot->removeAllChildren();
        if (static_cast<uint32_t>(i) + 1 <= m_cells)
            FuncAssemble::singleton()->RegTouchEvent(
                slot, this, static_cast<FuncAssemble::SEL_Touch>(&DlgBattleFieldSign::OnSlotTouch));
        // All slots start untouchable; UpdateSkillDis enables them once a reply is shown.
        slot->setTouchEnabled(false);
        slot->setTag(i);
    }
    addButtonHandler("btn_apply", static_cast<SEL_WidgetHandler>(&DlgBattleFieldSign::Onbtn_apply));
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgBattleFieldSign::Onbtn_close));
    addButtonHandler("btn_Ranking", static_cast<SEL_WidgetHandler>(&DlgBattleFieldSign::Onbtn_Ranking));
    addButtonHandler("btn_help", static_cast<SEL_WidgetHandler>(&DlgBattleFieldSign::Onbtn_help));
    OutClickClose();
    // The reply is handled by JsonHandle_bfopen_sign, registered in onEnter.
    battleui::sendJson("bfopen_sign");
    return true;
}

void DlgBattleFieldSign::onEnter()
{
    RegJsonMsgHander("bfopen_sign", this, jsonmsg_selector(DlgBattleFieldSign::JsonHandle_bfopen_sign));
    scheduleUpdate();
    BattleJsonDialog::onEnter();
}

void DlgBattleFieldSign::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgBattleFieldSign::Onbtn_help(gui::Widget*)
{
    // The touch hub shows help page 15 itself.
}

void DlgBattleFieldSign::Onbtn_Ranking(gui::Widget*)
{
    DlgBattleRank::Show(GetRootLayer());
}

void DlgBattleFieldSign::JsonHandle_bfopen_sign(const rapidjson::Value& data)
{
    const int64_t time = battleui::jsonInt(data, "time");
    // A negative time would never count down to the end: none runs.
    m_timeLeft = time > 0 ? static_cast<int>(std::min<int64_t>(time, 0x7fffffff)) : 0;
    const bool open = battleui::jsonInt(data, "status") != 0;
    // The sign state from the "singed" key: 0 loads one apply texture and brings the power check
    // in Onbtn_apply; any other value loads the other texture.
    m_signed = static_cast<int>(battleui::jsonInt(data, "singed"));
    gui::Widget* apply = seekWidgetByName("btn_apply").get();
    // The apply button is shown and touchable only while status is non-zero.
    showTouchable(apply, open);
    battleui::setText(seekWidgetByName("lab_title").get(), battleui::textOf(open ? "BF_SIGN_TITLE" : "BF_CLOSE_TITLE"));
    if (gui::Widget* time = seekWidgetByName("txt_time").get()) time->setVisible(true);
    if (gui::Button* button = dynamic_cast<gui::Button*>(apply))
        button->loadTextureNormal(m_signed == 0 ? "btn_bm.png" : "btn_jr.png", gui::UI_TEX_TYPE_PLIST);
    // The same reply carries the saved skills under "bfskill".
    JsonHandle_bfskill(data);
}

void DlgBattleFieldSign::JsonHandle_bfskill(const rapidjson::Value& data)
{
    m_chosen.clear();
    if (data.IsObject()) {
        rapidjson::Value::ConstMemberIterator it = data.FindMember("bfskill");
        if (it != data.MemberEnd() && it->value.IsArray()) {
            const rapidjson::Value& skills = it->value;
            // i counts array positions, not kept ids: in ["a", 5, 6, 7, 8] the string uses
            // position 0, so only 5, 6 and 7 are kept.
            for (rapidjson::SizeType i = 0; i < skills.Size() && i < 4; ++i) {
                if (!battleui::jsonIsInt(skills[i])) continue;
                const int64_t id = battleui::jsonInt(skills[i]);
                // Ids must be positive, fit 32 bits and have a skill config; any other entry is
                // dropped and later ones move up a slot.
                if (id > 0 && id <= 0xffffffffll && SkillAndBuffManager::GetSkillCfg(static_cast<uint32_t>(id)))
                    m_chosen.push_back(static_cast<uint32_t>(id));
            }
        }
    }
    UpdateSkillDis();
}

void DlgBattleFieldSign::UpdateSkillDis()
{
    // Zeros left by SetBattleSkill are removed first, so chosen skills fill slots from 0 with no
    // gaps: {4, 0, 8} becomes {4, 8}.
    m_chosen.erase(std::remove(m_chosen.begin(), m_chosen.end(), 0u), m_chosen.end());
    for (size_t i = 0; i < 4; ++i) {
        gui::ImageView* slot = dynamic_cast<gui::ImageView*>(seekWidgetByName(imageBfSkill[i]).get());
        if (!slot) continue;
        slot->removeAllChildren();
        slot->loadTexture("equip_frame_02.jpg", gui::UI_TEX_TYPE_PLIST);
        // Every slot becomes touchable here, but only slots below the cell count had a handler
        // registered in init.
        slot->setTouchEnabled(true);
        gui::ImageView* inner = nullptr;
        // Slot i shows the i-th chosen skill; an empty slot at or past the cell count gets the
        // second frame image, e.g. with 3 cells only slot 3 does.
        if (i < m_chosen.size()) {
            const SSkillCfg* cfg = SkillAndBuffManager::GetSkillCfg(m_chosen[i]);
            inner = gui::ImageView::create();
            if (inner && cfg) inner->loadTexture(cfg->icon.c_str(), gui::UI_TEX_TYPE_PLIST);
            if (inner) inner->setScale(1.3f);
        } else if (i + 1 > m_cells) {
            inner = gui::ImageView::create();
            if (inner) inner->loadTexture("equip_frame_06.png", gui::UI_TEX_TYPE_PLIST);
        }
        if (inner) slot->addChild(inner);
    }
}

void DlgBattleFieldSign::OnSlotTouch(CCObject* sender, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) OnSlotClicked(dynamic_cast<gui::Widget*>(sender));
}

void DlgBattleFieldSign::OnSlotClicked(gui::Widget* widget)
{
    if (!widget) return;
    const int slot = widget->getTag();
    // A slot past the chosen skills opens the picker with 0, meaning no current skill.
    const uint32_t skill = slot >= 0 && static_cast<size_t>(slot) < m_chosen.size() ? m_chosen[slot] : 0;
    // The picker gets its own copy of m_chosen; nothing here changes until it saves through
    // SetBattleSkill.
    BattleSkillSelect::Show(GetRootLayer(), skill, m_chosen);
}

bool DlgBattleFieldSign::SetBattleSkill(uint32_t oldSkill, uint32_t newSkill)
{
    // oldSkill 0 is never found because UpdateSkillDis strips zeros, so a pick for an empty slot
    // is appended.
    auto it = std::find(m_chosen.begin(), m_chosen.end(), oldSkill);
    if (it != m_chosen.end()) *it = newSkill;
    else if (newSkill != 0) m_chosen.push_back(newSkill);
    UpdateSkillDis();
    // Set on every call, so onClose sends the list after any save.
    m_modified = true;
    return true;
}

bool SetBattleSkill(UILayerEx::UIPopupLayer* dialog, uint32_t oldSkill, uint32_t newSkill)
{
    DlgBattleFieldSign* sign = dynamic_cast<DlgBattleFieldSign*>(dialog);
    return sign ? sign->SetBattleSkill(oldSkill, newSkill) : false;
}

void DlgBattleFieldSign::Onbtn_apply(gui::Widget*)
{
    // Before the first reply m_signed is 2 and taps do nothing.
    if (m_signed > 1) return;
    DPlayerData* p = DPlayerData::GetInstance();
    // Only state 0 is held to the stored sign-up power; state 1 sends bfsignin without it.
    if (m_signed == 0 && battleui::battlePower() < p->bfsignpower) {
        ShowMessage(battleui::keyText("BF_SIGN_BATTLEPOWE", p->bfsignpower).c_str());
        return;
    }
    battleui::sendJson("bfsignin");
    // The dialog closes without waiting for a reply.
    close(false, false);
}

void DlgBattleFieldSign::update(float dt)
{
    // No countdown runs until a positive time has arrived.
    if (m_timeLeft == 0) return;
    // The part of a second past the tick is kept: dropping it would run
    // the clock slow by a frame every second.
    m_tick += dt;
    // A tick needs more than one second: at dt 0.4 it fires on the third frame, at 1.2, and keeps
    // 0.2.
    if (m_tick <= 1.0f) return;
    m_tick -= 1.0f;
    if (m_timeLeft >= 1) --m_timeLeft;
    battleui::setText(seekWidgetByName("txt_time").get(), battleui::clockText(static_cast<uint32_t>(m_timeLeft)));
    // Reaching zero closes the dialog; any later update stops at the first check.
    if (m_timeLeft == 0) close(false, false);
}

void DlgBattleFieldSign::onClose()
{
    // Nothing is sent unless a save changed the slots; clearing the flag after sending stops a
    // second close from resending.
    if (!m_modified) return;
    const std::vector<uint32_t> chosen = m_chosen;
    // The message carries the ids in slot order under "data", e.g. [4, 8].
    battleui::sendJson("bfskill", [&](battleui::JsonWriter& w) {
        w.Key("data");
        w.StartArray();
        for (uint32_t id : chosen) w.Uint(id);
        w.EndArray();
    });
    m_modified = false;
}

// --- The battle-skill picker -----------------------------------------------------------------

BattleSkillSelect* BattleSkillSelect::Show(UILayerEx* owner, uint32_t skill, std::vector<uint32_t> chosen)
{
    return battleui::showDialog<BattleSkillSelect>(owner, skill, std::move(chosen));
}

bool BattleSkillSelect::init(uint32_t skill, std::vector<uint32_t> chosen)
{
    if (!UIPopupLayer::init() || !initRootWidget("skill_select.json", true)) return false;
    // m_slotSkill keeps the slot's skill as opened, m_current the pick; Onbtn_save compares them.
    m_slotSkill = m_current = skill;
    m_others = std::move(chosen);
    UpdateSkillList();
    addButtonHandler("btn_return", static_cast<SEL_WidgetHandler>(&BattleSkillSelect::Onbtn_return));
    addButtonHandler("btn_save", static_cast<SEL_WidgetHandler>(&BattleSkillSelect::Onbtn_save));
    // Touches go to the layer instead of the root widget, so a touch ending on the layer closes
    // the picker through OnSelfClicked without saving.
    GetRootWidget()->setTouchEnabled(false);
    setTouchEnabled(true);
    FuncAssemble::singleton()->RegTouchEvent(this, this,
                                             static_cast<FuncAssemble::SEL_Touch>(&BattleSkillSelect::OnSelfClicked));
    return true;
}

void BattleSkillSelect::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}

void BattleSkillSelect::onClose()
{
    ClearSkillList();
}

void BattleSkillSelect::ClearSkillList()
{
    if (gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("list_skill").get())) list->removeAllItems();
}

void BattleSkillSelect::UpdateSkillList()
{
    ClearSkillList();
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("list_skill").get());
    if (!list) return;
    const pgs::SPlayerBaseData& b = playerBaseData();
    std::vector<unsigned int> listed;
    for (unsigned int id : SkillAndBuffManager::GetSkillList(b.race)) {
        // Each skill once, should the table name it twice.
        if (std::find(listed.begin(), listed.end(), id) != listed.end()) continue;
        listed.push_back(id);
        const SSkillCfg* cfg = SkillAndBuffManager::GetSkillCfg(id);
        // Skills above the player's level are not listed.
        if (!cfg || b.level < cfg->skillsLv) continue;
        // A skill sits in one slot only.
        if (id != m_current && std::find(m_others.begin(), m_others.end(), id) != m_others.end()) continue;
        gui::Widget* row = battleui::rowClone("battle dialogs", "skill_item.json");
        // A failed clone stops the list at the rows already pushed.
        if (!row) return;
        row->setTag(static_cast<int>(id));
        list->pushBackCustomItem(row);
        showTouchable(battleui::child(row, "img_lock"), false);
        if (gui::Widget* order = battleui::child(row, "btn_order")) order->setEnabled(false);
        showTouchable(battleui::child(row, "Image_72"), false);
        if (gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(battleui::child(row, "checkbox"))) {
            box->setTag(static_cast<int>(id));
            box->setSelectedState(id == m_current);
            // While a skill is picked every other box is disabled, so at most one is selected;
            // with nothing picked all are enabled.
            box->setEnabled(m_current == 0 || m_current == id);
            FuncAssemble::singleton()->RegTouchEvent(
                box, this, static_cast<FuncAssemble::SEL_Touch>(&BattleSkillSelect::OnSkillCheckClick));
        }
        if (gui::ImageView* icon = dynamic_cast<gui::ImageView*>(battleui::child(row, "img_skill")))
            icon->loadTexture(cfg->icon.c_str(), gui::UI_TEX_TYPE_PLIST);
        battleui::setText(battleui::child(row, "txt_name"), cfg->name);
        battleui::setText(battleui::child(row, "txt_info"), cfg->effect);
        battleui::setText(battleui::child(row, "txt_mp"), battleui::keyText("SKILL_MP_COST", cfg->costMp));
    }
}

void BattleSkillSelect::OnSkillCheckClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(sender);
    if (!box) return;
    // The box still shows its state from before this touch.
    m_current = box->getSelectedState() ? 0 : static_cast<uint32_t>(box->getTag());
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("list_skill").get());
    CCArray* items = list ? list->getItems() : nullptr;
    for (unsigned int i = 0; items && i < items->count(); ++i) {
        gui::Widget* row = dynamic_cast<gui::Widget*>(items->objectAtIndex(i));
        gui::Widget* other = battleui::child(row, "checkbox");
        if (!other || other == box) continue;
        // Re-applies the one-pick rule from UpdateSkillList: current 12 disables every box but
        // 12's; current 0 enables them all.
        other->setEnabled(m_current == 0 || m_current == static_cast<uint32_t>(row->getTag()));
    }
}

void BattleSkillSelect::Onbtn_save(gui::Widget*)
{
    // The dialog under the picker is the sign-up dialog it was opened from.
    if (m_current != m_slotSkill) SetBattleSkill(GetParent(), m_slotSkill, m_current);
    close(false, false);
}

void BattleSkillSelect::Onbtn_return(gui::Widget*)
{
    close(false, false);
}
