/*
 * Runs the skill screen, which lists the player's active skills in slot order, and the picker
 * popup, which chooses which skills are active. Both build their lists from
 * playerBaseData().skillSet through activeSkills(). The screen sends C2S_SetSkillOrder from a
 * row's order button and rebuilds when message 65 writes new ids into skillSet. The picker gathers
 * choices in m_selected and sends C2S_SetSkill on save only if a box was touched. The screen's
 * root widget, and with it the list, exists only once OnChangeDeviceOrientation has loaded it.
 */
#include "Classes/scene/battle/LayerSkill.h"

#include <algorithm>

#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/protocol/FightMessages.h"
#include "Classes/scene/WidgetShown.h"
#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// The non-zero entries of the player's skill set, in order.
std::vector<unsigned int> activeSkills()
{
    // Zero slots are gaps and are skipped while the order is kept, so a skill set {5, 0, 7} gives
    // {5, 7}.
    std::vector<unsigned int> out;
    for (uint32_t id : playerBaseData().skillSet)
        if (id != 0) out.push_back(id);
    return out;
}

// Icon, name, effect and cost of a skill in a row; a skill the table lacks
// keeps the row's own texts and images.
void fillSkillRow(gui::Widget* row, const SSkillCfg* cfg)
{
    // The MP cost is not set here, because the two lists word it differently for locked and open
    // skills.
    if (!cfg) return;
    if (gui::ImageView* icon = dynamic_cast<gui::ImageView*>(battleui::child(row, "img_skill")))
        icon->loadTexture(cfg->icon.c_str(), gui::UI_TEX_TYPE_PLIST);
    battleui::setText(battleui::child(row, "txt_name"), cfg->name);
    battleui::setText(battleui::child(row, "txt_info"), cfg->effect);
}

} // namespace

// --- The screen ------------------------------------------------------------------------------

LayerSkill* LayerSkill::create()
{
    LayerSkill* layer = new LayerSkill();
    // The layer is handed to autorelease only after a successful init; a failed init deletes it
    // and returns null.
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerSkill::init()
{
    // No widgets are loaded here; the root comes from the orientation handler.
    return UILayerEx::init();
}

void LayerSkill::onEnter()
{
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(65, this, msgdispatch_selector(LayerSkill::OnSyncSetSkillMsg));
    UILayerEx::onEnter();
}

void LayerSkill::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UILayerEx::onExit();
}

void LayerSkill::OnChangeDeviceOrientation(ScreenOrientation)
{
    gui::Widget* root = m_root;
    // The loader gets the current root and must report success and leave a non-null root;
    // otherwise the screen keeps what it had.
    if (!SceneMain::LoadNewWidgetByScreenOrientation(root, "skill") || !root) return;
    // The old root is detached without cleanup before the new one is added, and the buttons and
    // the list are then bound again on the new tree.
    if (m_root) m_root->removeFromParentAndCleanup(false);
    m_root = root;
    addWidget(m_root);
    UIHelperOverlayer::TraverseRestore(m_root);
    TraverseAll(m_root, BindButtons(this, static_cast<FuncAssemble::SEL_Touch>(&LayerSkill::OnButtonClick), true));
    UpdateSkillList();
    // btn_master is disabled again after every reload, because the freshly loaded tree starts with
    // it enabled.
    if (gui::Widget* master = battleui::child(m_root, "btn_master")) master->setEnabled(false);
}

void LayerSkill::ClearSkillList()
{
    if (gui::ListView* list = dynamic_cast<gui::ListView*>(battleui::child(m_root, "skill_list")))
        list->removeAllItems();
}

void LayerSkill::UpdateSkillList()
{
    m_shown = activeSkills();
    gui::ListView* list = dynamic_cast<gui::ListView*>(battleui::child(m_root, "skill_list"));
    if (!list) return;
    list->removeAllItems();
    const pgs::SPlayerBaseData& b = playerBaseData();
    // The number of skill cells the player's level opens decides how many empty rows follow the
    // active ones.
    const unsigned int cells = SkillAndBuffManager::GetSkillCellNum(b.level);
    FuncAssemble* hub = FuncAssemble::singleton();
    const FuncAssemble::SEL_Touch onOrder = static_cast<FuncAssemble::SEL_Touch>(&LayerSkill::OnSkillOrderClick);
    const FuncAssemble::SEL_Touch onSet = static_cast<FuncAssemble::SEL_Touch>(&LayerSkill::OnSkillSetClick);

    for (size_t i = 0; i < m_shown.size(); ++i) {
        gui::Widget* row = battleui::rowClone("skills", "skill_item.json");
        // A failed clone stops building, leaving a shorter list.
        if (!row) return;
        list->pushBackCustomItem(row);
        const unsigned int id = m_shown[i];
        showTouchable(battleui::child(row, "img_lock"), false);
        if (gui::Widget* box = battleui::child(row, "checkbox")) box->setEnabled(false);
        if (gui::Button* order = dynamic_cast<gui::Button*>(battleui::child(row, "btn_order"))) {
            // The button's tag holds the skill id. Only rows from the second on get the active
            // textures and the handler; the first row's button cannot be pressed.
            order->setTag(static_cast<int>(id));
            order->setTouchEnabled(i > 0);
            if (i > 0) {
                order->loadTextureNormal("btn_sy_1.png", gui::UI_TEX_TYPE_PLIST);
                order->loadTexturePressed("btn_sy_2.png", gui::UI_TEX_TYPE_PLIST);
                hub->RegTouchEvent(order, this, onOrder);
            }
        }
        const SSkillCfg* cfg = SkillAndBuffManager::GetSkillCfg(id);
        fillSkillRow(row, cfg);
        if (cfg) battleui::setText(battleui::child(row, "txt_mp"), battleui::keyText("SKILL_MP_COST", cfg->costMp));
        // Rows are numbered from 1, so the first row loads icon_txt_1.png.
        if (gui::ImageView* number = dynamic_cast<gui::ImageView*>(battleui::child(row, "Image_72")))
            number->loadTexture(battleui::format("icon_txt_%d.png", static_cast<int>(i + 1)).c_str(),
                                gui::UI_TEX_TYPE_PLIST);
    }
    for (size_t k = m_shown.size(); k < cells; ++k) {
        gui::Widget* row = battleui::rowClone("skills", "skill_item_empty.json");
        if (!row) return;
        list->pushBackCustomItem(row);
        if (gui::Widget* lock = battleui::child(row, "img_lock")) {
            lock->setVisible(false);
            lock->setTouchEnabled(false);
        }
        if (gui::Widget* info = battleui::child(row, "txt_info")) info->setTouchEnabled(false);
        // Touching an empty cell's panel opens the picker, as btn_change does.
        if (gui::Widget* panel = battleui::child(row, "Panel_70")) hub->RegTouchEvent(panel, this, onSet);
    }
    // With 2 cells and 1 skill: one skill row, one empty row, then hint rows for cells 3 and 4.
    // With 3 skills and 2 cells, open is 3 and only cell 4 gets a hint; with 4 or more cells, no
    // hint row is added.
    const size_t open = std::max<size_t>(cells, m_shown.size());
    if (open <= 3) {
        for (size_t n = open + 1; n <= 4; ++n) {
            gui::Widget* row = battleui::rowClone("skills", "skill_item_empty.json");
            if (!row) return;
            list->pushBackCustomItem(row);
            // Each hint row shows the level the table gives for opening cell n.
            battleui::setText(battleui::child(row, "txt_info"),
                              battleui::keyText("SKILL_LV_REQUIRED",
                                                SkillAndBuffManager::GetSkillCellNum2Lv(static_cast<unsigned int>(n))));
        }
    }
}

void LayerSkill::OnSkillOrderClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    // No second request for this skill until the server's answer rebuilds
    // the list.
    button->setTouchEnabled(false);
    pgs::C2S_SetSkillOrder order;
    // The tag set in UpdateSkillList carries the skill id to the server.
    order.skillOrder = static_cast<uint32_t>(button->getTag());
    g_SendMsg(&order);
}

void LayerSkill::OnSkillSetClick(CCObject*, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) SkillSelect::Show(this);
}

void LayerSkill::OnButtonClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (button && std::string(button->getName()) == "btn_change") SkillSelect::Show(this);
}

void LayerSkill::OnSyncSetSkillMsg(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_SetSkill set;
    msg.GetMsg(set);
    pgs::SPlayerBaseData& b = playerBaseData();
    // The slot count comes from the array size; ids beyond it are logged and dropped.
    const size_t slots = sizeof b.skillSet / sizeof *b.skillSet;
    if (set.skillIds.size() > slots)
        CCLog("skills: the server sent %zu active skills; the hero has %zu slots, the rest are ignored",
              set.skillIds.size(), slots);
    for (size_t i = 0; i < set.skillIds.size() && i < slots; ++i) b.skillSet[i] = set.skillIds[i];
    UpdateSkillList();
}

// --- The picker ------------------------------------------------------------------------------

SkillSelect* SkillSelect::Show(UILayerEx* owner)
{
    return battleui::showDialog<SkillSelect>(owner);
}

bool SkillSelect::init()
{
    // m_modified starts false, so saving without touching a box sends nothing.
    if (!UIPopupLayer::init() || !initRootWidget("skill_select.json", true)) return false;
    m_modified = false;
    UpdateSkillList();
    addButtonHandler("btn_return", static_cast<SEL_WidgetHandler>(&SkillSelect::Onbtn_return));
    addButtonHandler("btn_save", static_cast<SEL_WidgetHandler>(&SkillSelect::Onbtn_save));
    // As in the member list, touches that the root widget does not take reach OnSelfClicked, which
    // closes the popup when a touch ends.
    GetRootWidget()->setTouchEnabled(false);
    setTouchEnabled(true);
    FuncAssemble::singleton()->RegTouchEvent(this, this,
                                             static_cast<FuncAssemble::SEL_Touch>(&SkillSelect::OnSelfClicked));
    return true;
}

void SkillSelect::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}

void SkillSelect::onClose()
{
    ClearSkillList();
}

void SkillSelect::ClearSkillList()
{
    if (gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("list_skill").get())) list->removeAllItems();
}

void SkillSelect::UpdateSkillList()
{
    // m_selected starts as the active skills in slot order; newly checked skills are added at its
    // end, and save sends that order.
    m_selected = activeSkills();
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("list_skill").get());
    if (!list) return;
    list->removeAllItems();
    const pgs::SPlayerBaseData& b = playerBaseData();
    FuncAssemble* hub = FuncAssemble::singleton();
    std::vector<unsigned int> listed;
    for (unsigned int id : SkillAndBuffManager::GetSkillList(b.race)) {
        // Each skill once, should the table name it twice.
        if (std::find(listed.begin(), listed.end(), id) != listed.end()) continue;
        listed.push_back(id);
        const SSkillCfg* cfg = SkillAndBuffManager::GetSkillCfg(id);
        // A skill without a table entry gets no row at all.
        if (!cfg) continue;
        gui::Widget* row = battleui::rowClone("skills", "skill_item.json");
        // A failed clone also skips updateBoxes, so the boxes already built keep the states set in
        // this loop.
        if (!row) return;
        row->setTag(static_cast<int>(id));
        list->pushBackCustomItem(row);
        // A skill above the player's level gets a lock, a disabled box with no handler, and a red
        // level requirement instead of the cost.
        const bool allowed = b.level >= cfg->skillsLv;
        showTouchable(battleui::child(row, "img_lock"), !allowed);
        if (gui::Widget* order = battleui::child(row, "btn_order")) order->setEnabled(false);
        showTouchable(battleui::child(row, "Image_72"), false);
        if (gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(battleui::child(row, "checkbox"))) {
            box->setEnabled(allowed);
            if (allowed) {
                box->setTag(static_cast<int>(id));
                box->setSelectedState(std::find(m_selected.begin(), m_selected.end(), id) != m_selected.end());
                hub->RegTouchEvent(box, this, static_cast<FuncAssemble::SEL_Touch>(&SkillSelect::OnSkillCheckClick));
            }
        }
        fillSkillRow(row, cfg);
        if (gui::Widget* mp = battleui::child(row, "txt_mp")) {
            if (allowed) {
                battleui::setText(mp, battleui::keyText("SKILL_MP_COST", cfg->costMp));
            } else {
                mp->setColor(ccc3(255, 0, 0));
                battleui::setText(mp, battleui::keyText("SKILL_LV_REQUIRED", cfg->skillsLv));
            }
        }
    }
    updateBoxes();
}

void SkillSelect::updateBoxes()
{
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("list_skill").get());
    if (!list) return;
    const pgs::SPlayerBaseData& b = playerBaseData();
    // Checked skills are capped at the cell count for the player's level.
    const size_t cells = SkillAndBuffManager::GetSkillCellNum(b.level);
    CCArray* items = list->getItems();
    for (unsigned int i = 0; items && i < items->count(); ++i) {
        gui::Widget* row = dynamic_cast<gui::Widget*>(items->objectAtIndex(i));
        gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(battleui::child(row, "checkbox"));
        if (!box) continue;
        const SSkillCfg* cfg = SkillAndBuffManager::GetSkillCfg(static_cast<unsigned int>(row->getTag()));
        if (!cfg || b.level < cfg->skillsLv) {
            box->setEnabled(false);
            continue;
        }
        const bool chosen =
            std::find(m_selected.begin(), m_selected.end(), static_cast<unsigned int>(row->getTag())) != m_selected.end();
        // A box can be touched if a cell is free or if its own skill is checked: with 3 cells and
        // 3 checked, only those three can be touched until one is unchecked.
        const bool open = cells > m_selected.size() || chosen;
        box->setTouchEnabled(open);
        box->setBright(open);
    }
}

void SkillSelect::OnSkillCheckClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(sender);
    if (!box) return;
    const unsigned int id = static_cast<unsigned int>(box->getTag());
    // The box still shows its state from before this touch.
    if (box->getSelectedState()) {
        auto it = std::find(m_selected.begin(), m_selected.end(), id);
        if (it != m_selected.end()) m_selected.erase(it);
    } else {
        // Unchecking removes the first match only; checking adds the id at the end, and
        // updateBoxes then dims the rest once the cap is reached.
        m_selected.push_back(id);
    }
    updateBoxes();
    // Set on every touch, even if a later touch restores the first choice.
    m_modified = true;
}

void SkillSelect::Onbtn_save(gui::Widget*)
{
    if (m_modified) {
        pgs::C2S_SetSkill set;
        // The ids go out in m_selected order; the popup closes whether or not anything was sent.
        set.skillIds.assign(m_selected.begin(), m_selected.end());
        g_SendMsg(&set);
    }
    close(false, false);
}

void SkillSelect::Onbtn_return(gui::Widget*)
{
    close(false, false);
}
