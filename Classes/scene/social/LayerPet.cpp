/*
 * Draws the mercenary screen from the player's mercenary list in the shared player data and turns
 * touches into popups or server requests. Nothing is drawn until OnChangeDeviceOrientation loads
 * the "partner" layout into m_root; before that, every Update method returns early. After that
 * load, it re-picks the selection, redraws every panel and binds the buttons. A head click changes
 * m_selected and redraws the panels without rebinding the slot images. Message 96 and the property
 * and item notices keep the skill panel, the fighting-mercenary button and the change-all button
 * current while the screen is entered.
 */
#include "Classes/scene/social/LayerPet.h"

#include <cstdio>
#include <vector>

#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/item/ItemBase.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "Classes/scene/social/MercenaryArenaHelpers.h"
#include "Classes/scene/social/PetEnforce.h"
#include "Classes/scene/social/PetSkillSelect.h"
#include "Classes/scene/items/ReplaceEquipment.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionTransform.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// The framed picture on a head place.
const int kTagHeadPicture = -99;
// The animation inside a "new" badge.
const int kTagBadgeAnimation = -100;

std::vector<pgs::SMercenaryData>& mercenaries()
{
    // A reference into the shared player data, so a record changed here, such as a skill id in
    // OnSyncMercenarySetSkill, is changed for every other reader too.
    return DPlayerData::GetInstance()->m_PlayerData.mercenaryList.mercenaries;
}

FuncAssemble::SEL_Touch touch(void (LayerPet::*fn)(CCObject*, gui::TouchEventType))
{
    // Lets LayerPet's touch handlers be passed where FuncAssemble expects its own selector type.
    return static_cast<FuncAssemble::SEL_Touch>(fn);
}

} // namespace

LayerPet* LayerPet::create()
{
    LayerPet* layer = new LayerPet();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // A layer whose init failed was never autoreleased, so it is deleted here and the caller gets
    // null.
    delete layer;
    return nullptr;
}

bool LayerPet::init()
{
    if (!UILayerEx::init()) return false;
    setInitialized();
    // Starts on the fighting mercenary's position; OnChangeDeviceOrientation may change it again
    // once the layout is loaded.
    m_selected = DPlayerData::GetActiveMercenaryIndex();
    m_root = nullptr;
    return true;
}

void LayerPet::onEnter()
{
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(96, this, msgdispatch_selector(LayerPet::OnSyncMercenarySetSkill));
    UILayerEx::onEnter();
    // At the first enter m_root may still be null, and then this loop draws no badges.
    for (unsigned int i = 0; i < kSlots; ++i) UpdateNewEquipState(i, false);
}

void LayerPet::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    // Removes the badges. It then recomputes the better-item marks for the fighting mercenary's
    // race, because OnHeadClick may have reloaded them for a different race.
    for (unsigned int i = 0; i < kSlots; ++i) UpdateNewEquipState(i, true);
    DPlayerData::GetInstance()->reloadBetterMercenaryEquip(DPlayerData::GetactiveMercenaryRaceType());
    UILayerEx::onExit();
}

gui::Widget* LayerPet::find(const char* path) const
{
    return petarena::find(m_root, path);
}

pgs::SMercenaryData* LayerPet::selectedMercenary() const
{
    std::vector<pgs::SMercenaryData>& list = mercenaries();
    if (m_selected < 0 || static_cast<size_t>(m_selected) >= list.size()) return nullptr;
    return &list[static_cast<size_t>(m_selected)];
}

unsigned int LayerPet::GetCurrentMercID() const
{
    const pgs::SMercenaryData* m = selectedMercenary();
    return m ? m->baseData.id : 0;
}

void LayerPet::OnChangeDeviceOrientation(ScreenOrientation)
{
    gui::Widget* layout = m_root;
    // The loader fills layout. A false answer or a null layout keeps the current root and changes
    // nothing.
    if (!SceneMain::LoadNewWidgetByScreenOrientation(layout, "partner") || !layout) return;
    // The old root is detached without cleanup before the new one is added, so only one layout
    // hangs under the layer.
    if (m_root) m_root->removeFromParentAndCleanup(false);
    m_root = layout;
    addWidget(m_root);
    UIHelperOverlayer::TraverseRestore(m_root);
    UpdateTopHead();

    const std::vector<pgs::SMercenaryData>& list = mercenaries();
    // Moves the selection onto the fighting mercenary when it is in the list. Otherwise the
    // earlier index is kept.
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].baseData.id == playerBaseData().activeMercenary) {
            m_selected = static_cast<int>(i);
            break;
        }
    }
    UpdateDetail();
    // bind is true only here, because the slot images are new widgets after a layout load.
    UpdateEquip(true);
    UpdateSkill();
    UpdateButtonDisplay();
    if (m_selected >= 0) ChangeSelectStatus(static_cast<unsigned int>(m_selected));

    FuncAssemble* hub = FuncAssemble::singleton();
    hub->RegTouchEvent(find("btn_enforce"), this, touch(&LayerPet::OnButtonClick));
    hub->RegTouchEvent(find("btn_rest"), this, touch(&LayerPet::OnButtonClick));
    if (gui::Widget* all = find("btn_changeAllEquip")) {
        // Disabled first; ShowChangeAllEquipBtn then enables and shows the button only when the
        // player data says a change is needed.
        all->setEnabled(false);
        hub->RegTouchEvent(all, this, touch(&LayerPet::OnchangeAllEquip));
    }
    ShowChangeAllEquipBtn();
}

void LayerPet::UpdateTopHead()
{
    if (!m_root) return;
    FuncAssemble* hub = FuncAssemble::singleton();
    const std::vector<pgs::SMercenaryData>& list = mercenaries();
    const size_t owned = list.size();
    // Owned places: place N shows list entry N-1, so a head's tag is the list index that
    // OnHeadClick selects. Places beyond the fifth are not drawn.
    for (size_t i = 0; i < owned && i < static_cast<size_t>(kHeadPlaces); ++i) {
        const unsigned int place = static_cast<unsigned int>(i) + 1;
        gui::Widget* back = find(petarena::numbered("head_back_%d", place).c_str());
        if (!back) continue;
        back->setEnabled(true);
        if (gui::Widget* label = petarena::find(back, petarena::numbered("head_lbl_%d", place).c_str()))
            label->setEnabled(false);
        gui::Widget* head = petarena::find(back, petarena::numbered("btn_head_%d", place).c_str());
        if (!head) continue;
        // Drops the previous picture by its tag before adding a new one, so redrawing does not
        // stack pictures.
        tagged::remove(head, kTagHeadPicture);
        if (CPSprite* picture = petarena::framedMercenary(list[i].baseData.id, 0.8f, 1.35f)) {
            const CCSize size = head->getSize();
            picture->setPosition(CCPoint(size.width / 2, size.height / 2));
            tagged::add(head, picture, 1, kTagHeadPicture);
        }
        head->setTag(static_cast<int>(i));
        head->setEnabled(true);
        head->setVisible(true);
        head->setTouchEnabled(true);
        head->setScale(1.3f);
        hub->RegTouchEvent(head, this, touch(&LayerPet::OnHeadClick));
    }
    // With five or more mercenaries every place is owned, and no place is left to show as locked.
    if (owned > 4) return;
    // Locked places start after the owned ones and use table row k for place k+1. With 2 owned, k
    // runs 2 to 4 and fills places 3 to 5 with each row's opening level. With none owned, k starts
    // at 1, so place 1 is left as the layout has it.
    for (unsigned int k = owned > 1 ? static_cast<unsigned int>(owned) : 1u; k <= 4; ++k) {
        const unsigned int place = k + 1;
        gui::Widget* back = find(petarena::numbered("head_back_%d", place).c_str());
        if (!back) continue;
        const SMercenaryCfg* row = SMercenaryManager::GetMercenaryCfgIndex(k);
        if (!row) {
            // A place with no table row is hidden instead of showing a level.
            back->setEnabled(false);
            continue;
        }
        back->setEnabled(true);
        if (gui::Widget* label = petarena::find(back, petarena::numbered("head_lbl_%d", place).c_str())) {
            label->setEnabled(true);
            petarena::setText(label, petarena::format("SKILL_LV_REQUIRED2", row->openLv));
        }
        if (gui::Widget* head = petarena::find(back, petarena::numbered("btn_head_%d", place).c_str())) {
            tagged::remove(head, kTagHeadPicture);
            head->setTag(static_cast<int>(k));
            // A locked head is disabled. Its tag k is at or past the list's end, which OnHeadClick
            // rejects anyway.
            head->setEnabled(false);
            hub->RegTouchEvent(head, this, touch(&LayerPet::OnHeadClick));
        }
    }
}

void LayerPet::ChangeSelectStatus(unsigned int index)
{
    if (index >= static_cast<unsigned int>(kHeadPlaces)) return;
    gui::Widget* marker = find("img_selected");
    gui::Widget* place = find(petarena::numbered("head_back_%d", index + 1).c_str());
    if (!marker || !place || !marker->getParent() || !place->getParent()) return;
    // Goes through world space, so the marker lands on the place even when the two widgets have
    // different parents.
    const CCPoint world = place->getParent()->convertToWorldSpace(place->getPosition());
    marker->setPosition(marker->getParent()->convertToNodeSpace(world));
}

void LayerPet::OnHeadClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* head = dynamic_cast<gui::Widget*>(sender);
    if (!head) return;
    const int t = head->getTag();
    // A tag outside the list, or the mercenary already shown, changes nothing.
    if (t < 0 || static_cast<size_t>(t) >= mercenaries().size() || t == m_selected) return;
    m_selected = t;
    UpdateDetail();
    // No rebinding: the slot images bound at the last layout load are still the same widgets.
    UpdateEquip(false);
    UpdateSkill();
    UpdateButtonDisplay();
    ChangeSelectStatus(static_cast<unsigned int>(t));
    // Clears every slot's badge for the newly shown mercenary.
    for (unsigned int i = 0; i < kSlots; ++i) UpdateNewEquipState(i, true);
    // The marks are for the race of the mercenary now shown (its table
    // row), not for its place in the list.
    if (const SMercenaryCfg* row = SMercenaryManager::GetMercenaryCfg(selectedMercenary()->baseData.id))
        DPlayerData::GetInstance()->reloadBetterMercenaryEquip(row->race);
    ShowChangeAllEquipBtn();
}

void LayerPet::UpdateDetail()
{
    const pgs::SMercenaryData* m = selectedMercenary();
    // The stats panel is shown only when a mercenary is selected. Without one, the labels keep
    // what they last showed.
    if (gui::Widget* panel = find("pros_back0")) panel->setEnabled(m != nullptr);
    if (!m || !m_root) return;
    if (const SMercenaryCfg* row = SMercenaryManager::GetMercenaryCfg(m->baseData.id)) {
        petarena::setText(find("lbl_name"),
                          petarena::format("MER_NAME_TIP", playerBaseData().level, row->name.c_str(),
                                           mainscene::getRaceStr(static_cast<int>(row->race)).c_str()));
    }
    // Every label reads the mercenary's ability array, indexed by the protocol's ability type.
    const uint32_t* a = m->statusData.abilityData;
    const struct {
        const char* label;
        int ability;
    } values[] = {
        {"lbl_1", pgs::ABILITY_TYPE_POWER},      {"lbl_2", pgs::ABILITY_TYPE_AGILITY},
        {"lbl_3", pgs::ABILITY_TYPE_INTELLIGENCE}, {"lbl_4", pgs::ABILITY_TYPE_ENDURANCE},
        {"lbl_5", pgs::ABILITY_TYPE_ARMOR},      {"lbl_26", pgs::ABILITY_TYPE_HP_MAX},
        {"lbl_27", pgs::ABILITY_TYPE_MP_MAX},    {"lbl_6", pgs::ABILITY_TYPE_MAGIC_DEF},
        {"lbl_7", pgs::ABILITY_TYPE_ACCURACY},   {"lbl_12", pgs::ABILITY_TYPE_CRITICAL},
        {"lbl_8", pgs::ABILITY_TYPE_DODGE},      {"lbl_9", pgs::ABILITY_TYPE_TENACITY},
        {"lbl_power", pgs::ABILITY_TYPE_BATTLE_POWER},
    };
    for (const auto& v : values) petarena::setText(find(v.label), std::to_string(a[v.ability]));
    char damage[48];
    // Damage is one label holding the range: a minimum of 120 and a maximum of 180 read "120 -
    // 180".
    std::snprintf(damage, sizeof damage, "%u - %u", a[pgs::ABILITY_TYPE_DAMAGE_MIN], a[pgs::ABILITY_TYPE_DAMAGE_MAX]);
    petarena::setText(find("lbl_dmg"), damage);
}

void LayerPet::UpdateEquip(bool bind)
{
    const pgs::SMercenaryData* m = selectedMercenary();
    if (gui::Widget* panel = find("equip_back")) panel->setEnabled(m != nullptr);
    if (!m || !m_root) return;
    for (unsigned int i = 0; i < kSlots; ++i) {
        gui::Widget* slot = find(petarena::numbered("equip_%d", i + 1).c_str());
        if (!slot) continue;
        // The slot is reset to white first, so an emptied slot loses the previous item's colour.
        slot->setColor(ccWHITE);
        gui::Widget* image = petarena::find(slot, "item");
        // Only the slot's own image stays: icons and badges go.
        slot->removeAllNodes();
        CCArray* children = slot->getChildren();
        // Goes backwards so that removing a child does not shift the ones not yet visited. Every
        // child except the "item" image goes, including badges and the old icon.
        for (int c = children ? static_cast<int>(children->count()) - 1 : -1; c >= 0; --c) {
            CCNode* child = static_cast<CCNode*>(children->objectAtIndex(static_cast<unsigned int>(c)));
            if (child != image) slot->removeChild(child, true);
        }
        if (image) {
            image->setEnabled(true);
            // The empty-slot image stays touchable but invisible. Its tag holds the slot's
            // equipment type, which OnEquipSlotClick passes on when the slot is empty.
            image->setVisible(false);
            image->setTouchEnabled(true);
            image->setTag(static_cast<int>(DPlayerData::kMercenarySlotTypes[i]));
            if (bind) FuncAssemble::singleton()->RegTouchEvent(image, this, touch(&LayerPet::OnEquipSlotClick));
        }
        // Inventory entry i holds the unique id of the item in slot i; 0 means an empty slot.
        const uint64_t uid = m->baseData.inventory[i];
        pgs::ItemPtr item = uid ? DPlayerData::GetInstance()->GetMercenaryEquipment(uid) : pgs::ItemPtr();
        if (!item) continue;
        // With an item present, the empty-slot image is disabled and the item's icon is drawn in
        // the slot's centre.
        if (image) image->setEnabled(false);
        if (UIItemImageView* icon = UIItemImageView::create(item, workshop::kTltPlayerBody, 3)) {
            const CCSize size = slot->getSize();
            icon->setPosition(CCPoint(size.width / 2, size.height / 2));
            slot->addChild(icon);
        }
        if (pgs::ItemEquipment* e = dynamic_cast<pgs::ItemEquipment*>(item.get())) slot->setColor(e->getColor());
    }
}

void LayerPet::OnEquipSlotClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* widget = dynamic_cast<gui::Widget*>(sender);
    const pgs::SMercenaryData* m = selectedMercenary();
    if (!widget || !m) return;
    const SMercenaryCfg* row = SMercenaryManager::GetMercenaryCfg(m->baseData.id);
    // The race from the table row limits what ReplaceEquipment offers. Without a row, the slot
    // opens nothing.
    if (!row) {
        CCLog("LayerPet: mercenary %u has no row in the mercenary table; its slots open nothing", m->baseData.id);
        return;
    }
    // A clicked icon opens the replacement for its item's equipment type and unique id. An empty
    // slot's image passes its tag as the type and 0 as the id.
    if (UIItemImageView* icon = dynamic_cast<UIItemImageView*>(widget)) {
        const ItemDataStruct* item = TemplateData::Instance()->GetItemData(icon->getTemplateId());
        if (!item) {
            ShowMessage("equip slot is clicked but get error data");
        } else {
            ReplaceEquipment::Show(this, item->equipType, icon->getUniqueId(), pgs::PACKAGE_TYPE_MERCINVENTORY,
                                   row->race);
        }
    } else {
        ReplaceEquipment::Show(this, static_cast<unsigned int>(widget->getTag()), 0, pgs::PACKAGE_TYPE_MERCINVENTORY,
                               row->race);
    }
    const int tag = widget->getTag();
    // Only a widget whose tag equals a slot type clears that slot's badge and its better-item mark
    // in the player data.
    for (unsigned int i = 0; i < kSlots; ++i) {
        if (static_cast<int>(DPlayerData::kMercenarySlotTypes[i]) != tag) continue;
        UpdateNewEquipState(i, true);
        DPlayerData::GetInstance()->setBetterMercenaryEquip(static_cast<unsigned int>(tag), 0, true);
        break;
    }
}

void LayerPet::UpdateNewEquipState(unsigned int position, bool remove)
{
    if (position >= kSlots || !m_root) return;
    gui::Widget* slot = find(petarena::numbered("equip_%d", position + 1).c_str());
    if (!slot) return;
    // Badge tags are -100, -200, -300 and -400 for positions 0 to 3. The animation's tag -100 does
    // not clash with them, because the animation hangs on the badge, not on the slot.
    const int tag = NewBadgeTag(position);
    const bool show = !remove && DPlayerData::GetInstance()->haveBetterMercenaryEquip(
                                     DPlayerData::kMercenarySlotTypes[position]) != 0;
    if (!show) {
        tagged::remove(slot, tag);
        return;
    }
    // A badge that is already there is kept, so repeated calls do not add a second one.
    if (tagged::find(slot, tag)) return;
    CPSprite* badge = CPSprite::createWithSpriteFrameName("icon_img_N.png");
    if (!badge) return;
    if (CPSprite* animation = CreateAnimation("new_%02u.png", "new.plist", 0.1f, 10)) {
        const CCSize size = badge->getContentSize();
        animation->setPosition(CCPoint(size.width / 2, size.height / 2));
        badge->addChild(animation, 10, kTagBadgeAnimation);
    }
    const CCSize size = slot->getSize();
    // Puts the badge in the slot's top-right corner: a 30 by 30 badge on an 80 by 80 slot sits at
    // (65, 65).
    badge->setPosition(CCPoint(size.width - badge->getContentSize().width / 2, size.height - badge->getContentSize().height / 2));
    tagged::add(slot, badge, 10, tag);
}

void LayerPet::UpdateSkill()
{
    const pgs::SMercenaryData* m = selectedMercenary();
    gui::Widget* panel = find("skill_back");
    if (panel) {
        panel->setEnabled(m != nullptr);
        // The panel is bound on every call, whether or not a mercenary is selected.
        FuncAssemble::singleton()->RegTouchEvent(panel, this, touch(&LayerPet::OnSkillClick));
    }
    if (!m || !m_root) return;
    const SSkillCfg* skill = SkillAndBuffManager::GetSkillCfg(m->baseData.skillid);
    // With no skill row, the labels and icon keep what they showed before.
    if (!skill) return;
    petarena::setText(find("lbl_skill"), skill->name);
    petarena::setText(find("lbl_mp"), petarena::format("SKILL_MP_COST", skill->costMp));
    petarena::setText(find("lbl_skill_info"), skill->effect);
    if (gui::Widget* back = find("skill_img_back")) back->setTouchEnabled(false);
    if (gui::ImageView* icon = dynamic_cast<gui::ImageView*>(find("skill_img"))) {
        icon->setVisible(true);
        icon->setScale(1.3f);
        icon->loadTexture(skill->icon.c_str(), gui::UI_TEX_TYPE_PLIST);
    }
}

void LayerPet::OnSkillClick(CCObject*, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED || !selectedMercenary()) return;
    PetSkillSelect::Show(this, m_selected);
}

void LayerPet::UpdateButtonDisplay()
{
    gui::Button* rest = dynamic_cast<gui::Button*>(find("btn_rest"));
    if (!rest) return;
    const pgs::SMercenaryData* m = selectedMercenary();
    // With no selection, the button shows the same texture as for the fighting mercenary.
    const bool current = !m || m->baseData.id == playerBaseData().activeMercenary;
    rest->loadTextureNormal(current ? "btn_czz.png" : "btn_xxz.png", gui::UI_TEX_TYPE_PLIST);
}

void LayerPet::OnButtonClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Button* button = dynamic_cast<gui::Button*>(sender);
    const pgs::SMercenaryData* m = selectedMercenary();
    if (!button || !m) return;
    const std::string name = button->getName();
    // The two buttons share this handler and are told apart by their widget names from the layout.
    if (name == "btn_enforce") {
        PetEnforce::Show(this, m_selected);
    } else if (name == "btn_rest") {
        pgs::C2S_SetCurrentMercenary set;
        set.mercenaryId = m->baseData.id;
        // Only sends the request. The button changes when OnPropUpdate reports the new fighting
        // mercenary.
        g_SendMsg(&set);
    }
}

void LayerPet::ShowChangeAllEquipBtn()
{
    gui::Widget* button = find("btn_changeAllEquip");
    if (!button) return;
    const bool need = DPlayerData::GetInstance()->IsNeedChangeMercenaryEquips();
    button->setEnabled(need);
    button->setVisible(need);
    // Stops the old pulse before deciding, so repeated calls never stack pulses and a hidden
    // button stops pulsing.
    button->stopAllActions();
    if (!need) return;
    button->setScale(1.0f);
    // The pulse shrinks to 0.9 over 0.9 s and grows back to 1.0 over 0.8 s, forever, starting from
    // a reset scale of 1.
    button->runAction(CCRepeatForever::create(static_cast<CCActionInterval*>(
        CCSequence::create(CCScaleTo::create(0.9f, 0.9f), CCScaleTo::create(0.8f, 1.0f), nullptr))));
}

void LayerPet::OnchangeAllEquip(CCObject*, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    // The put-on requests name the mercenary shown, by its id; with no
    // mercenary shown there is nothing to dress.
    const pgs::SMercenaryData* m = selectedMercenary();
    if (!m) return;
    DPlayerData::GetInstance()->OneKeyChangeMercenaryEquips(m->baseData.id);
}

void LayerPet::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long)
{
    // Only a change of fighting mercenary matters here; it swaps the button's texture.
    if (type == pgs::SYNC_PROP_TYPE_activeMercenary) UpdateButtonDisplay();
}

void LayerPet::OnItemUpdate(SYNC_UPDATE_EVENT_TYPE, pgs::PACKAGE_TYPE package, unsigned long long,
                            boost::shared_ptr<pgs::ItemBase>&, boost::shared_ptr<pgs::ItemBase>&)
{
    // Only backpack changes re-check the change-all button, since they may add or remove a better
    // item.
    if (package == pgs::PACKAGE_TYPE_BACKPACK) ShowChangeAllEquipBtn();
}

void LayerPet::OnSyncMercenarySetSkill(MsgData& msg)
{
    pgs::S2C_MercenarySetSkill set;
    msg.GetMsg(set);
    // Updates the skill id in the shared record whose id matches; an unknown id changes nothing.
    // The panel redrawn is the selected mercenary's, which may not be the one changed.
    for (pgs::SMercenaryData& m : mercenaries()) {
        if (m.baseData.id != set.mercenaryId) continue;
        m.baseData.skillid = set.skillId;
        UpdateSkill();
        return;
    }
}
