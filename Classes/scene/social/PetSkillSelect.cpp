/*
 * Shows the skills one mercenary may be given and sends the one the player picks. The mercenary is
 * found again by its list position through mercenary() on every use, so a list that shrinks while
 * the popup is open gives null rather than a stale pointer. init seeds m_chosen from the
 * mercenary's current skill and builds one row per usable skill of its race. Each checkbox touch
 * updates m_chosen and enables or disables the other boxes so that at most one can be ticked.
 * Saving sends C2S_MercenarySetSkill only when m_chosen is set and differs from the current skill;
 * closing clears the rows.
 */
#include "Classes/scene/social/PetSkillSelect.h"

#include <set>
#include <string>
#include <vector>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/social/MercenaryArenaHelpers.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;

void PetSkillSelect::Show(UILayerEx* owner, int mercenaryIndex)
{
    PetSkillSelect* dialog = new PetSkillSelect();
    // A position outside the list makes init fail, and the popup is deleted before it is ever
    // shown.
    if (!dialog->init(mercenaryIndex)) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    // Drops the reference taken by new; from here on the popup lives only as long as another
    // holder keeps it.
    dialog->release();
}

pgs::SMercenaryData* PetSkillSelect::mercenary() const
{
    std::vector<pgs::SMercenaryData>& list = DPlayerData::GetInstance()->m_PlayerData.mercenaryList.mercenaries;
    // A negative position or one past the end gives null, so every caller has to check the result
    // before using it.
    if (m_index < 0 || static_cast<size_t>(m_index) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(m_index)];
}

bool PetSkillSelect::init(int mercenaryIndex)
{
    // Must be set first, because mercenary() reads m_index.
    m_index = mercenaryIndex;
    const pgs::SMercenaryData* m = mercenary();
    if (!m) {
        CCLog("PetSkillSelect: there is no mercenary at position %d of the player's list; the skill choice does "
              "not open",
              mercenaryIndex);
        return false;
    }
    if (!UIPopupLayer::init() || !initRootWidget("skill_select.json", true)) return false;
    const SSkillCfg* current = SkillAndBuffManager::GetSkillCfg(m->baseData.skillid);
    // Starts as the current skill only when mercenaries may use it. Otherwise it is 0, meaning
    // nothing is ticked, and every reached box starts enabled.
    m_chosen = current && current->mecuse ? m->baseData.skillid : 0;
    UpdateSkillList();
    typedef SEL_WidgetHandler H;
    addButtonHandler("btn_return", static_cast<H>(&PetSkillSelect::Onbtn_return));
    addButtonHandler("btn_save", static_cast<H>(&PetSkillSelect::Onbtn_save));
    OutClickClose();
    return true;
}

void PetSkillSelect::ClearSkillList()
{
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("list_skill").get());
    if (!list) return;
    while (list->getItems() && list->getItems()->count() > 0) list->removeLastItem();
}

void PetSkillSelect::UpdateSkillList()
{
    // Clearing first keeps repeated calls from stacking a second set of rows under the first.
    ClearSkillList();
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("list_skill").get());
    const pgs::SMercenaryData* m = mercenary();
    if (!list || !m) return;
    // Loaded once; each row is a clone of this model.
    gui::Widget* model = FuncAssemble::singleton()->LoadWidgetFromJsonFile("skill_item.json");
    if (!model) {
        CCLog("PetSkillSelect: the row layout \"skill_item.json\" cannot be loaded; the skill list stays empty");
        return;
    }
    const SMercenaryCfg* row = SMercenaryManager::GetMercenaryCfg(m->baseData.id);
    if (!row) {
        CCLog("PetSkillSelect: mercenary %u has no row in the mercenary table; no skills are listed", m->baseData.id);
        return;
    }
    const unsigned int level = petarena::playerLevel();
    // Skill ids already given a row; insert(...).second is false for a repeat.
    std::set<unsigned int> listed;
    for (unsigned int skillId : SkillAndBuffManager::GetSkillList(row->race)) {
        const SSkillCfg* skill = SkillAndBuffManager::GetSkillCfg(skillId);
        // A skill the table names twice is one row.
        if (!skill || !skill->mecuse || !listed.insert(skillId).second) continue;
        gui::Widget* item = model->clone();
        if (!item) continue;
        // The row's tag carries the skill id, which OnSkillCheckClick reads back to find the
        // skill's level requirement.
        item->setTag(static_cast<int>(skillId));
        list->pushBackCustomItem(item);
        // For example, at player level 20 a skill with skillsLv 25 is not reached: its lock shows,
        // its box stays disabled with no touch handler, and the cost text turns red and shows the
        // required level 25.
        const bool reached = level >= skill->skillsLv;
        if (gui::Widget* lock = petarena::find(item, "img_lock")) lock->setVisible(!reached);
        if (gui::Widget* order = petarena::find(item, "btn_order")) order->setEnabled(false);
        if (gui::Widget* image = petarena::find(item, "Image_72")) image->setVisible(false);
        if (gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(petarena::find(item, "checkbox"))) {
            box->setEnabled(reached);
            box->setTag(static_cast<int>(skillId));
            if (reached) {
                // The mercenary's own skill starts ticked. Only one box is enabled when a choice
                // exists, namely the chosen one, so a second box cannot be ticked.
                box->setSelectedState(skillId == m->baseData.skillid);
                box->setEnabled(m_chosen == 0 || skillId == m_chosen);
                FuncAssemble::singleton()->RegTouchEvent(
                    box, this, static_cast<FuncAssemble::SEL_Touch>(&PetSkillSelect::OnSkillCheckClick));
            }
        }
        if (gui::ImageView* icon = dynamic_cast<gui::ImageView*>(petarena::find(item, "img_skill")))
            icon->loadTexture(skill->icon.c_str(), gui::UI_TEX_TYPE_PLIST);
        petarena::setText(petarena::find(item, "txt_name"), skill->name);
        petarena::setText(petarena::find(item, "txt_info"), skill->effect);
        gui::Widget* mp = petarena::find(item, "txt_mp");
        if (!reached) {
            if (mp) mp->setColor(ccColor3B{255, 0, 0});
            petarena::setText(mp, petarena::format("SKILL_LV_REQUIRED", skill->skillsLv));
        } else {
            petarena::setText(mp, petarena::format("SKILL_MP_COST", skill->costMp));
        }
    }
}

void PetSkillSelect::OnSkillCheckClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(sender);
    if (!box) return;
    // The state is still the one from before this touch.
    m_chosen = box->getSelectedState() ? 0 : static_cast<unsigned int>(box->getTag());
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("list_skill").get());
    CCArray* items = list ? list->getItems() : nullptr;
    const unsigned int level = petarena::playerLevel();
    for (unsigned int i = 0; items && i < items->count(); ++i) {
        gui::Widget* item = dynamic_cast<gui::Widget*>(items->objectAtIndex(i));
        if (!item) continue;
        const unsigned int skillId = static_cast<unsigned int>(item->getTag());
        const SSkillCfg* skill = SkillAndBuffManager::GetSkillCfg(skillId);
        // Rows above the player's level are skipped, so their boxes stay disabled whatever the
        // choice.
        if (!skill || level < skill->skillsLv) continue;
        if (gui::Widget* other = petarena::find(item, "checkbox")) other->setEnabled(m_chosen == 0 || skillId == m_chosen);
    }
}

void PetSkillSelect::Onbtn_save(gui::Widget*)
{
    const pgs::SMercenaryData* m = mercenary();
    // Unticking every box, or keeping the current skill, sends nothing; the popup closes either
    // way.
    if (m && m_chosen != 0 && m_chosen != m->baseData.skillid) {
        pgs::C2S_MercenarySetSkill set;
        set.mercenaryId = m->baseData.id;
        set.skillId = m_chosen;
        g_SendMsg(&set);
    }
    close(false, false);
}

void PetSkillSelect::Onbtn_return(gui::Widget*)
{
    close(false, false);
}

void PetSkillSelect::onClose()
{
    // Removes the rows when the popup closes.
    ClearSkillList();
}
