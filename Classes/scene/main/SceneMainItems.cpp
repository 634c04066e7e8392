// The main scene's item hub: every item the server adds, changes or removes
// is put into the store it belongs to (bag, hero's worn slots, warehouse,
// mercenaries' worn items), the better-equipment marks and the main bar's
// badges follow, gains float up, and every SyncCallback hears of it. A
// touch on any item icon also comes here and opens the right popup, asks to
// use the item or sends the right request.
#include "Classes/scene/main/SceneMain.h"

#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GemTables.h"
#include "Classes/TemplateData/ItemDataManager.h"
#include "Classes/item/ItemManager.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/items/BoxPopupEntryPoints.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/LayerEquip.h"
#include "Classes/scene/social/LayerPet.h"
#include "Classes/scene/main/SyncFunctors.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "Classes/utility/TextFormat.h"
#include "engine/actions/CCActionAnimate.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/platform/CCCommon.h"
#include "engine/script_support/CCScriptSupport.h"
#include "engine/sprite_nodes/CCSpriteFrameCache.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "scripting/lua/engine_support/CCLuaEngine.h"

using namespace engine;
namespace pgs = protocol::game_server;
using pgs::ItemPtr;

namespace {

// Equipment has template ids from here up.
const unsigned int kFirstEquipmentTemplate = 1000;
// The picker of the smelting screen takes up to this many items.
const int kMaxRemakeSelection = 6;

// Counts only ids strictly above kFirstEquipmentTemplate: 1001 is equipment here, 1000 is not.
bool isEquipmentTemplate(unsigned int templateId)
{
    return templateId > kFirstEquipmentTemplate;
}

// Sources whose gains are marked better and float up.
bool isGainSource(pgs::ITEM_SOURCE source, bool warehouse)
{
    // The backpack branch of AddItem passes warehouse false, so an achievement reward in the bag
    // gets no better-mark and no float text. The warehouse branch passes true, so the same reward
    // there gets both.
    switch (source) {
    case pgs::ITEM_SOURCE_PICKUP:
    case pgs::ITEM_SOURCE_REMAKE_BUILD:
    case pgs::ITEM_SOURCE_USE_FEEDBACK: return true;
    case pgs::ITEM_SOURCE_ACHIEVEMENT: return warehouse;
    default: return false;
    }
}

void floatText(SceneMain* scene, const char* key, const std::string& value)
{
    // Looks up the string-table text for key, fills its one placeholder with value, and pushes the
    // result onto the scene's floating-info queue.
    scene->pushFloatInfo(safeFormat(StringTableText(key), {value}).c_str());
}

// The "new" animation in place of the image's old one.
void replaceNewMark(gui::Widget* image)
{
    // Removes any earlier mark first so repeated calls never stack animations. If the animation
    // cannot be built, the image keeps no mark at all.
    tagged::remove(image, SceneMain::kTagNewMark);
    if (CPSprite* anim = CreateAnimation("new_%02u.png", "new.plist", 0.1f, 10))
        tagged::add(image, anim, 10, SceneMain::kTagNewMark);
}

void showMarkImage(gui::Widget* image, bool on)
{
    // A null image is ignored. Showing restarts the mark animation; hiding only makes the image
    // invisible and leaves the mark child in place.
    if (!image) return;
    if (on) replaceNewMark(image);
    image->setVisible(on);
}

// The unique id box a message box hands to its callback; 0 for anything else.
unsigned long long boxedUid(CCObject* box)
{
    // Anything that is not a CCUint64, null included, yields 0, so the confirm callbacks then act
    // on uid 0.
    CCUint64* uid = dynamic_cast<CCUint64*>(box);
    return uid ? uid->getValue() : 0;
}

// The icon "itemView" under the image "item_img" of a list cell, or null.
UIItemImageView* cellIcon(gui::Widget* cell)
{
    // The lookup is by widget name; a missing cell, image or icon at any step gives null, and
    // callers then ignore the touch.
    if (!cell) return nullptr;
    gui::Widget* image = gui::UIHelper::seekWidgetByName(cell, "item_img");
    return image ? dynamic_cast<UIItemImageView*>(image->getChildByName("itemView")) : nullptr;
}

// What the script global "OnItemImageViewClicked" answers for the icon; 0
// (not handled) without a script engine or without such a function.
int scriptItemClick(UIItemImageView* icon)
{
    // Only a Lua engine is consulted; no engine, or a script type other than Lua, means the C++
    // handling below runs.
    CCScriptEngineProtocol* installed = CCScriptEngineManager::sharedManager()->getScriptEngine();
    CCLuaEngine* lua = installed && installed->getScriptType() == kScriptTypeLua ? dynamic_cast<CCLuaEngine*>(installed)
                                                                                 : nullptr;
    CCLuaStack* stack = lua ? lua->getLuaStack() : nullptr;
    if (!stack) return 0;
    stack->pushGlobal("OnItemImageViewClicked");
    // Without that global function, clean() clears the stack and 0 is returned, so the click falls
    // through to the native handling.
    if (!lua_isfunction(stack->getLuaState(), -1)) {
        stack->clean();
        return 0;
    }
    // The icon is the single argument. Whatever nonzero value the function returns tells the
    // caller the script handled the click.
    stack->pushCCObject(icon, "UIItemImageView");
    const int handled = stack->executeFunction(1);
    stack->clean();
    return handled;
}

} // namespace

// ---- Store updates ------------------------------------------------------------------

void SceneMain::OnItemUpdate(pgs::PACKAGE_TYPE package, unsigned long long uid, const ItemPtr& item,
                             pgs::ITEM_SOURCE source)
{
    // A non-null item means add-or-update; a null item means the server removed uid.
    SyncCallback::SYNC_UPDATE_EVENT_TYPE event;
    pgs::PACKAGE_TYPE where = package;
    ItemPtr old;
    if (item) {
        // The MAX_PACKAGE sentinel stays in found when no store already held the item.
        pgs::PACKAGE_TYPE found = pgs::PACKAGE_TYPE_MAX_PACKAGE;
        // An existing copy anywhere wins over the package the server named: for an update, where
        // becomes the store that held it.
        old = UpdateItem(item, found);
        if (old) {
            event = SyncCallback::SUET_UPDATE;
            where = found;
        } else {
            // A refused add ends here, so no SyncCallback hears of an item that no store took.
            if (!AddItem(item, package, source)) return;
            event = SyncCallback::SUET_ADD;
        }
    } else {
        // RemoveItem fills where with the store that held the uid.
        if (!RemoveItem(uid, where, old)) {
            CCLog("SceneMain: the server removed item %llu, which no store holds; nothing changed", uid);
            return;
        }
        event = SyncCallback::SUET_REMOVE;
    }
    // The notice carries the new item, null on removal, and the old item, null on an add.
    ItemUpdateFunctor notice(event, where, uid, item, old);
    SyncCallback::TraverseAllSync(notice);
}

// Stores are searched in a fixed order: hero's worn slots, bag, warehouse, mercenaries' items. The
// first store that returns the old copy sets package; if none does, the result is null and package
// is MAX_PACKAGE.
ItemPtr SceneMain::UpdateItem(const ItemPtr& item, pgs::PACKAGE_TYPE& package)
{
    package = pgs::PACKAGE_TYPE_MAX_PACKAGE;
    // A null item leaves package at MAX_PACKAGE and returns null.
    if (!item) return ItemPtr();
    DPlayerData* player = DPlayerData::GetInstance();
    ItemManager* store = ItemManager::GetInstance();
    unsigned int slot = 0;
    if (ItemPtr old = player->UpdateEquipItem(item, slot)) {
        package = pgs::PACKAGE_TYPE_INVENTORY;
        return old;
    }
    if (ItemPtr old = store->UpdateItem(item)) {
        package = pgs::PACKAGE_TYPE_BACKPACK;
        return old;
    }
    if (ItemPtr old = store->UpdateMiscItem(item)) {
        package = pgs::PACKAGE_TYPE_WAREHOUSE;
        // Only a warehouse stack of a non-equipment template that grew while getSyncFlags() is 0
        // floats. For example, a stack going from 3 to 8 floats "name*5". The > test keeps the
        // unsigned subtraction from wrapping.
        if (item->templateId < kFirstEquipmentTemplate && getSyncFlags() == 0 && item->stackCount > old->stackCount) {
            // A template missing from the table skips the float, but the update still counts.
            if (const ItemDataStruct* row = item->GetConfig()) {
                formater<256> gain("%s*%u", row->name.c_str(), item->stackCount - old->stackCount);
                floatText(this, "SD_GetItem", gain.c_str());
            }
        }
        return old;
    }
    if (ItemPtr old = player->UpdateMercenaryItem(item)) {
        package = pgs::PACKAGE_TYPE_MERCINVENTORY;
        return old;
    }
    return ItemPtr();
}

// Returns false for a null item, for a template with no table row, or for a store that refuses it.
// OnItemUpdate then sends no notice.
bool SceneMain::AddItem(const ItemPtr& item, pgs::PACKAGE_TYPE package, pgs::ITEM_SOURCE source)
{
    if (!item) return false;
    const ItemDataStruct* row = item->GetConfig();
    if (!row) {
        CCLog("SceneMain: item %llu has template %u, which the item table lacks; it is not added",
              static_cast<unsigned long long>(item->uniqueId), item->templateId);
        return false;
    }
    DPlayerData* player = DPlayerData::GetInstance();
    ItemManager* store = ItemManager::GetInstance();
    // The active mercenary's race decides whether an item beats the mercenary's current gear.
    const unsigned int race = DPlayerData::GetactiveMercenaryRaceType();
    switch (package) {
    case pgs::PACKAGE_TYPE_BACKPACK: {
        if (!store->AddItem(item)) return false;
        // The bag-full badge is recomputed after every bag add.
        updateBagFullState(store->GetBackpackSpace() == 0);
        // Smelting output is checked for both better-marks without the equipment-template test
        // that the other gain sources use.
        if (source == pgs::ITEM_SOURCE_REMAKE) {
            if (player->IsEquipmentBetter(item)) player->setBetterEquip(row->equipType, item->uniqueId);
            if (player->IsMercenaryEquipmentBetter(item, race))
                player->setBetterMercenaryEquip(row->equipType, item->uniqueId, true);
            // The smelting result always shows, quiet sync or not.
            floatText(this, "REMAKE_SUCC", item->getColorName());
        } else if (isGainSource(source, false)) {
            // For the other gain sources only equipment templates are compared. Hero and mercenary
            // marks are set independently of each other.
            if (isEquipmentTemplate(item->templateId)) {
                if (player->IsEquipmentBetter(item)) player->setBetterEquip(row->equipType, item->uniqueId);
                if (player->IsMercenaryEquipmentBetter(item, race))
                    player->setBetterMercenaryEquip(row->equipType, item->uniqueId, true);
            }
            // Floats only when getSyncFlags() is 0. The key is chosen by template: SD_GetEquip for
            // equipment, SD_GetItem otherwise.
            if (getSyncFlags() == 0)
                floatText(this, isEquipmentTemplate(item->templateId) ? "SD_GetEquip" : "SD_GetItem", item->getColorName());
        }
        return true;
    }
    case pgs::PACKAGE_TYPE_INVENTORY: {
        // A worn item goes to the hero slot its equipment type maps to; SetEquipmnetData refusing
        // that slot rejects the add.
        const unsigned int slot = player->GetSlotByEquipType(row->equipType, true);
        if (!player->SetEquipmnetData(item, slot)) {
            CCLog("SceneMain: worn item %llu has equipment type %u, which is no slot of the hero; it is not added",
                  static_cast<unsigned long long>(item->uniqueId), static_cast<unsigned int>(row->equipType));
            return false;
        }
        // Worn items are never flagged new.
        player->SetItemIsNew(item->uniqueId, false);
        // While step 2 of the "battle" guide is active, the guide moves on to the main bar's
        // battle button.
        if (TemplateData::Instance()->guides().IsAtcitveGuide("battle", 2)) OnBtnGuide(mainBarButton("btn_battle"), true);
        return true;
    }
    case pgs::PACKAGE_TYPE_WAREHOUSE: {
        // In the warehouse an achievement reward counts as a gain, unlike in the bag.
        if (!store->AddMiscItem(item)) return false;
        if (isGainSource(source, true)) {
            // Here the mercenary mark is only checked when the item already beats the hero's gear;
            // the bag branch checks both separately.
            if (isEquipmentTemplate(item->templateId) && player->IsEquipmentBetter(item)) {
                player->setBetterEquip(row->equipType, item->uniqueId);
                if (player->IsMercenaryEquipmentBetter(item, race))
                    player->setBetterMercenaryEquip(row->equipType, item->uniqueId, true);
            }
            if (getSyncFlags() == 0)
                floatText(this, isEquipmentTemplate(item->templateId) ? "SD_GetEquip" : "SD_GetItem", item->getColorName());
        }
        return true;
    }
    // Mercenary items go straight to the player data; its answer is the result, with no marks and
    // no float.
    case pgs::PACKAGE_TYPE_MERCINVENTORY: return player->AddItemFromMercenary(item);
    default:
        CCLog("SceneMain: item %llu was sent for package %d, which does not exist; it is not added",
              static_cast<unsigned long long>(item->uniqueId), static_cast<int>(package));
        return false;
    }
}

// Stores are searched in a fixed order: hero's worn slots, mercenaries' items, bag, warehouse.
// removed and package report where the uid was found; if no store holds it, the result is false
// with MAX_PACKAGE.
bool SceneMain::RemoveItem(unsigned long long uid, pgs::PACKAGE_TYPE& package, ItemPtr& removed)
{
    DPlayerData* player = DPlayerData::GetInstance();
    ItemManager* store = ItemManager::GetInstance();
    removed.reset();
    // ClearEquipmnetDataId answers kSlotCount when no worn slot held uid.
    if (player->ClearEquipmnetDataId(uid, removed) != DPlayerData::kSlotCount) {
        package = pgs::PACKAGE_TYPE_INVENTORY;
        return true;
    }
    // Cleared again before the mercenary search. RemoveItemFromMercenary hands back no item, so
    // removed stays null for MERCINVENTORY.
    removed.reset();
    if (player->RemoveItemFromMercenary(uid)) {
        package = pgs::PACKAGE_TYPE_MERCINVENTORY;
        return true;
    }
    if ((removed = store->RemoveItem(uid))) {
        package = pgs::PACKAGE_TYPE_BACKPACK;
        // A removal from the bag refreshes the full badge and clears any better-mark that pointed
        // at this uid, hero and mercenary alike.
        updateBagFullState(store->GetBackpackSpace() == 0);
        if (const ItemDataStruct* row = removed->GetConfig()) {
            if (player->haveBetterEquip(row->equipType) == uid) player->setBetterEquip(row->equipType, 0);
            if (player->haveBetterMercenaryEquip(row->equipType) == uid)
                player->setBetterMercenaryEquip(row->equipType, 0, true);
        }
        return true;
    }
    if ((removed = store->RemoveMiscItem(uid))) {
        package = pgs::PACKAGE_TYPE_WAREHOUSE;
        // Taking from the warehouse also refreshes the bag-full badge.
        updateBagFullState(store->GetBackpackSpace() == 0);
        return true;
    }
    package = pgs::PACKAGE_TYPE_MAX_PACKAGE;
    return false;
}

// Searches the bag, then worn slots, then mercenary items; the warehouse is not searched, so its
// items report MAX_PACKAGE and null.
ItemPtr SceneMain::GetItem(unsigned long long uid, pgs::PACKAGE_TYPE& package)
{
    DPlayerData* player = DPlayerData::GetInstance();
    if (ItemPtr item = ItemManager::GetInstance()->GetItem(uid)) {
        package = pgs::PACKAGE_TYPE_BACKPACK;
        return item;
    }
    if (ItemPtr item = player->GetEquipment(uid)) {
        package = pgs::PACKAGE_TYPE_INVENTORY;
        return item;
    }
    if (ItemPtr item = player->GetMercenaryEquipment(uid)) {
        package = pgs::PACKAGE_TYPE_MERCINVENTORY;
        return item;
    }
    package = pgs::PACKAGE_TYPE_MAX_PACKAGE;
    return ItemPtr();
}

// ---- Item icons ---------------------------------------------------------------------

void SceneMain::OnItemImageViewClicked(CCObject* sender, gui::TouchEventType type)
{
    // Only the end of a touch acts.
    if (type != gui::TOUCH_EVENT_ENDED) return;
    // The sender may be the icon itself or a child of it, so the parent is tried too.
    UIItemImageView* icon = dynamic_cast<UIItemImageView*>(sender);
    if (!icon) {
        CCNode* node = dynamic_cast<CCNode*>(sender);
        icon = node ? dynamic_cast<UIItemImageView*>(node->getParent()) : nullptr;
    }
    if (!icon) return;
    // A script answer other than 0 takes over the click entirely.
    if (scriptItemClick(icon) != 0) return;

    const TipsLayerType kind = icon->getTipsKind();
    const unsigned int templateId = icon->getTemplateId();
    const unsigned long long uid = icon->getUniqueId();
    // Tips kind 7 always opens the read-only item view, whatever the template.
    if (kind == 7) {
        ShowItemViewOther(m_curLayer, icon->getItem(), 7);
        return;
    }
    if (kind == 6) {
        // Tips kind 6 sends a gem-embed request for uid, passing the current layer's popup stack,
        // or null when no layer is shown.
        SendGemEmbedMsg(m_curLayer ? m_curLayer->GetPopupStack() : nullptr, uid);
        return;
    }
    // From 1000 up here, so template 1000 is handled as equipment, unlike isEquipmentTemplate.
    if (templateId >= kFirstEquipmentTemplate) {
        const ItemPtr& item = icon->getItem();
        if (!item) {
            CCLog("SceneMain: equipment icon of template %u carries no item; the touch is not handled", templateId);
            return;
        }
        // A held item, with uid nonzero, opens the detail popup. On the pet screen this carries
        // the shown mercenary's id, otherwise 0. An item with uid 0 opens the plain item view.
        if (item->uniqueId != 0) {
            unsigned int mercenaryId = 0;
            if (m_curState == MSS_PET) {
                if (LayerPet* pet = dynamic_cast<LayerPet*>(m_curLayer)) mercenaryId = pet->GetCurrentMercID();
            }
            ShowItemDetail(m_curLayer, uid, mercenaryId);
        } else {
            ShowItemViewOther(m_curLayer, item, kind);
        }
        return;
    }

    // Non-equipment needs a table row for its description; without one the touch is dropped.
    const ItemDataStruct* row = TemplateData::Instance()->GetItemData(templateId);
    if (!row) {
        CCLog("SceneMain: item icon of template %u, which the item table lacks; the touch is not handled", templateId);
        return;
    }
    const char* description = row->itemDescription.c_str();
    // Only tips kind 1 offers use actions; every other kind, and any template not matched below,
    // just shows the description.
    if (kind == 1) {
        CCUint64* box = CCUint64::create(uid);
        // A gem with a next level asks to level it up. A gem at its last level (nextid 0) skips
        // the other template checks and shows the description.
        if (const SGemConfig* gem = SGemConfig::GetConfig(templateId)) {
            if (gem->nextid != 0) {
                ShowMessage(description, this, callfuncO_selector(SceneMain::OnShowGemLevelUp), MBT_GEMLVUP, nullptr, box);
                return;
            }
        } else if (templateId == 2 || (templateId >= 60 && templateId <= 84)) {
            // Yes uses the whole stack, the other button one piece.
            ShowMessage(description, this, callfuncO_selector(SceneMain::OnUseItemConfirmAll),
                        callfuncO_selector(SceneMain::OnUseItemConfirm), MBT_USEALL, box);
            return;
        } else if (templateId == 6 || templateId == 58 || templateId == 59) {
            // Template 6 uses SD_ArtifactFragment, 58 uses SD_Boss_Card and 59 uses SD_SQBOX_TIP.
            // Confirming uses one piece.
            const char* key = templateId == 6 ? "SD_ArtifactFragment" : templateId == 58 ? "SD_Boss_Card" : "SD_SQBOX_TIP";
            ShowMessage(StringTableText(key), this, callfuncO_selector(SceneMain::OnUseItemConfirm), MBT_OKCANCEL,
                        nullptr, box);
            return;
        } else if (templateId >= 50 && templateId <= 52) {
            // Templates 50, 51 and 52 pick their open texts in that order. The main button opens
            // all, the other opens one.
            const char* key = templateId == 50 ? "SD_BOX_OEPN_C" : templateId == 51 ? "SD_BOX_OEPN_S" : "SD_BOX_OEPN_G";
            ShowMessage(StringTableText(key), this, callfuncO_selector(SceneMain::OnUseItemConfirmAll), MBT_BOX,
                        callfuncO_selector(SceneMain::OnUseItemConfirm), box);
            return;
        } else if (templateId >= 501 && templateId <= 549) {
            pgs::C2S_JsonMsg request;
            request.json = formater<256>("{\"ptype\":\"UserBuffItem\",\"item\":\"%d\",\"id\":\"%llu\"}",
                                         static_cast<int>(templateId), uid)
                               .c_str();
            g_SendMsg(&request);
            return;
        }
    }
    ShowMessage(description);
}

void SceneMain::OnUseItemConfirm(CCObject* uidBox)
{
    // Looks in the bag first, then the warehouse; an item gone by the time of confirming is only
    // logged.
    const unsigned long long uid = boxedUid(uidBox);
    ItemManager* store = ItemManager::GetInstance();
    ItemPtr item = store->GetItem(uid);
    if (!item) item = store->GetMiscItem(uid);
    if (!item) {
        CCLog("SceneMain: item %llu is no longer in the bag; nothing is used", uid);
        return;
    }
    // Template 6 needs at least one free bag slot before use; otherwise the bag-full tip shows and
    // nothing is sent.
    if (item->templateId == 6 && store->GetBackpackSpace() == 0) {
        ShowBagFullTip(m_curLayer, StringTableText("SD02_BAG_BAGFULL"));
        return;
    }
    pgs::C2S_UseItem use;
    use.uniqueId = uid;
    use.useAll = false;
    g_SendMsg(&use);
}

void SceneMain::OnUseItemConfirmAll(CCObject* uidBox)
{
    // No store lookup here: the uid, 0 for a wrong box, is sent as is with useAll set.
    pgs::C2S_UseItem use;
    use.uniqueId = boxedUid(uidBox);
    use.useAll = true;
    g_SendMsg(&use);
}

void SceneMain::OnShowGemLevelUp(CCObject* uidBox)
{
    // The boxed uid, or 0, goes to the gem level-up popup.
    ShowGemLevelUp(m_curLayer, boxedUid(uidBox));
}

// ---- Picker cells -------------------------------------------------------------------

void SceneMain::OnBtnEquipClick(CCObject* sender, gui::TouchEventType type)
{
    if (type != gui::TOUCH_EVENT_ENDED) return;
    gui::Button* button = dynamic_cast<gui::Button*>(sender);
    if (!button) return;
    // The button's parent is the list cell; an icon with uid 0 ignores the press.
    UIItemImageView* icon = cellIcon(dynamic_cast<gui::Widget*>(button->getParent()));
    if (!icon || icon->getUniqueId() == 0) return;
    const unsigned long long uid = icon->getUniqueId();
    // Tag 1 asks the hero to wear the item. Tag 3 asks the mercenary shown on the pet screen to
    // wear it, but only in MSS_PET.
    if (button->getTag() == 1) {
        pgs::C2S_PutOnEquipment put;
        put.uniqueId = uid;
        put.firstFlag = true;
        put.secondFlag = false;
        g_SendMsg(&put);
    } else if (button->getTag() == 3 && m_curState == MSS_PET) {
        pgs::C2S_MercenaryPutOnEquip put;
        if (LayerPet* pet = dynamic_cast<LayerPet*>(m_curLayer)) put.mercenaryId = pet->GetCurrentMercID();
        put.itemUniqueId = uid;
        g_SendMsg(&put);
    }
    // The popup stack closes after any press that reached here, including tags that sent nothing.
    if (m_curLayer && m_curLayer->GetPopupStack()) m_curLayer->GetPopupStack()->close(true, false);
}

void SceneMain::OnChkEquipClick(CCObject* sender, gui::CheckBoxEventType event)
{
    gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(sender);
    gui::Widget* cell = box ? dynamic_cast<gui::Widget*>(box->getParent()) : nullptr;
    UIItemImageView* icon = cellIcon(cell);
    if (!icon || icon->getUniqueId() == 0 || !cell->getParent()) return;
    // The list view is the cell's grandparent; each row is searched for its "chk_box".
    gui::ListView* list = dynamic_cast<gui::ListView*>(cell->getParent()->getParent());
    if (!list || !list->getItems()) return;
    CCArray* cells = list->getItems();
    auto checkOf = [](CCObject* o) {
        gui::Widget* c = dynamic_cast<gui::Widget*>(o);
        return c ? dynamic_cast<gui::CheckBox*>(gui::UIHelper::seekWidgetByName(c, "chk_box")) : nullptr;
    };
    // Tips kind 3 allows one choice. Selecting a box disables every other box, and unselecting it
    // enables them all again.
    if (icon->getTipsKind() == 3) {
        // One choice: the others give way while this one is chosen.
        for (unsigned int i = 0; i < cells->count(); ++i) {
            gui::CheckBox* other = checkOf(cells->objectAtIndex(i));
            if (other && other != box) other->setEnabled(event == gui::CHECKBOX_STATE_EVENT_UNSELECTED);
        }
    } else if (icon->getTipsKind() == 4) {
        // Tips kind 4 caps the picks at kMaxRemakeSelection. With 6 picked, every unpicked box is
        // disabled while picked ones stay enabled so they can be cleared; unpicking one brings the
        // count to 5 and all boxes are enabled again.
        int selected = 0;
        for (unsigned int i = 0; i < cells->count(); ++i) {
            gui::CheckBox* c = checkOf(cells->objectAtIndex(i));
            if (c && c->getSelectedState()) ++selected;
        }
        for (unsigned int i = 0; i < cells->count(); ++i) {
            gui::CheckBox* c = checkOf(cells->objectAtIndex(i));
            if (c) c->setEnabled(selected < kMaxRemakeSelection || c->getSelectedState());
        }
    }
}

void SceneMain::ShowEquipEffects(gui::Widget* widget)
{
    if (!widget) return;
    // Removes an earlier effect so only one runs per widget.
    tagged::remove(widget, SceneMain::kTagEffect);
    // The frames are loaded here because CreateAnimationOnly is given no plist of its own.
    CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile("main_effect_1.plist");
    CPSprite* sprite = CPSprite::create();
    if (!sprite) return;
    // If the animation cannot be built, the sprite is still added, just without any action.
    if (CCAnimation* animation = CreateAnimationOnly("equip_effects_%02u.png", nullptr, 0.1f, 20)) {
        // Loops forever: show, play 20 frames at 0.1 s each, then hide, with no pause before the
        // next round.
        sprite->runAction(CCRepeatForever::create(static_cast<CCActionInterval*>(CCSequence::create(
            CCShow::create(), CCAnimate::create(animation), CCHide::create(), CCDelayTime::create(0), nullptr))));
    }
    sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
    tagged::add(widget, sprite, 999, SceneMain::kTagEffect);
}

// ---- Main-bar badges ----------------------------------------------------------------

void SceneMain::updateBagFullState(bool full)
{
    // A missing "img_max_bag" skips the whole badge update.
    gui::Widget* image = mainBarButton("img_max_bag");
    if (!image) return;
    if (full) replaceNewMark(image);
    image->setVisible(full);
    gui::Widget* parent = dynamic_cast<gui::Widget*>(image->getParent());
    if (!parent) return;
    gui::Widget* badge = parent->getChildByName("imgBagN");
    // The "imgBagN" badge is created once, lazily, at z-order 1000, and reused on later calls.
    if (!badge) {
        gui::ImageView* made = gui::ImageView::create();
        if (!made) return;
        made->setName("imgBagN");
        made->loadTexture("icon_img_N.png", gui::UI_TEX_TYPE_PLIST);
        made->setPosition(CCPoint(399, 94));
        parent->addChild(made, 1000);
        badge = made;
    }
    // The badge's visibility comes from IsHaveNShow(). When it shows, the full mark drops from
    // (399,94) to (399,20) so the two do not overlap.
    badge->setVisible(DPlayerData::GetInstance()->IsHaveNShow());
    image->setPosition(badge->isVisible() ? CCPoint(399, 20) : CCPoint(399, 94));
}

void SceneMain::updateBetterEquipState(bool on)
{
    // When the shown layer is the equipment screen, each of its slots 0 to 9 is refreshed with
    // false.
    showMarkImage(mainBarButton("img_new_equip"), on);
    if (LayerEquip* equip = dynamic_cast<LayerEquip*>(m_curLayer))
        for (unsigned int slot = 0; slot < 10; ++slot) equip->UpdateNewEquipState(slot, false);
}

void SceneMain::updateBetterMercenaryEquipState(bool on)
{
    // When the shown layer is the pet screen, each of its slots 0 to 3 is refreshed with false.
    showMarkImage(mainBarButton("img_new_Mercenary"), on);
    if (LayerPet* pet = dynamic_cast<LayerPet*>(m_curLayer))
        for (unsigned int slot = 0; slot < 4; ++slot) pet->UpdateNewEquipState(slot, false);
}
