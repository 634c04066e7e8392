/*
 * Builds the equipment detail popup in two forms. The owned form finds the piece by unique id in
 * the bag, on the hero or on a mercenary, and records where in m_place. It then enables buttons
 * from the piece's properties and the main scene's state, and wires each button to a server
 * request or another popup. The view-only form draws a given item with every action disabled
 * except close. Both share initLayout and updateDetail, which hands drawing to
 * UIItemImageView::MakeItemDetail. OnItemUpdate redraws the popup on updates to its item, sets
 * m_changed and closes it on removal; onClose then asks for a hero attribute refresh if a
 * hero-worn piece changed.
 */
#include "Classes/scene/items/ItemDetail.h"

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/ReplaceEquipment.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;
using ItemPtr = boost::shared_ptr<pgs::ItemBase>;

namespace {

const char* const kItemDetailLayout = "equip_detail.json";

void enableWidget(gui::Widget* w, bool on)
{
    // Tolerates null, since a named widget may be missing from the layout.
    if (w) w->setEnabled(on);
}

void setButtonTexture(gui::Widget* w, const char* frame)
{
    // Only buttons get the new texture; other widget kinds are left as they are.
    if (gui::Button* b = dynamic_cast<gui::Button*>(w)) b->loadTextures(frame, nullptr, nullptr, gui::UI_TEX_TYPE_PLIST);
}

int currentMainState()
{
    SceneMain* s = SceneMain::sharedSceneMain();
    // Without a main scene the state is MSS_NONE, so init takes neither the bag branch nor the
    // equipment branch.
    return s ? s->GetCurrentState() : MSS_NONE;
}

} // namespace

// --- Entry functions ----------------------------------------------------------------------

void ShowItemDetail(UILayerEx* owner, unsigned long long uniqueId, unsigned int mercenaryId)
{
    ItemDetail::Show(owner, uniqueId, mercenaryId);
}

void ShowItemViewOther(UILayerEx* owner, boost::shared_ptr<protocol::game_server::ItemBase> item, TipsLayerType kind)
{
    ItemDetail::Show(owner, item, kind);
}

// --- The popup ----------------------------------------------------------------------------

void ItemDetail::Show(UILayerEx* owner, unsigned long long uniqueId, unsigned int mercenaryId)
{
    ItemDetail* popup = new ItemDetail();
    if (!popup->init(uniqueId, mercenaryId)) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

void ItemDetail::Show(UILayerEx* owner, ItemPtr item, TipsLayerType kind)
{
    ItemDetail* popup = new ItemDetail();
    if (!popup->init(item, kind)) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

bool ItemDetail::initLayout()
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kItemDetailLayout, true)) {
        CCLog("item detail not shown: the layout \"%s\" could not be loaded", kItemDetailLayout);
        return false;
    }
    if (gui::Widget* panel = seekWidgetByName("pnl_equip_props").get()) {
        const CCSize size = panel->getSize();
        // The properties panel is made 50 wider than the layout's size before any detail text is
        // drawn into it.
        panel->setSize(CCSize(size.width + 50, size.height));
    }
    return true;
}

ItemPtr ItemDetail::findOwnedItem() const
{
    // Uses the same search order as init (bag, then hero, then mercenary), and the first match
    // wins.
    if (ItemPtr item = ItemManager::GetInstance()->GetItem(m_uniqueId)) return item;
    if (ItemPtr item = DPlayerData::GetInstance()->GetEquipment(m_uniqueId)) return item;
    return DPlayerData::GetInstance()->GetMercenaryEquipment(m_uniqueId);
}

bool ItemDetail::init(unsigned long long uniqueId, unsigned int mercenaryId)
{
    if (!initLayout()) return false;
    // Starts as the bag; the lookups below change it to wherever the item is actually found.
    m_place = kInBag;
    m_changed = false;
    m_uniqueId = uniqueId;
    m_mercenaryId = mercenaryId;

    DPlayerData* player = DPlayerData::GetInstance();
    ItemPtr item = ItemManager::GetInstance()->GetItem(uniqueId);
    if (!item) {
        item = player->GetEquipment(uniqueId);
        if (item) {
            m_place = kWornByHero;
            // Looking at a worn piece answers the better-equipment mark that
            // names it.
            if (const ItemDataStruct* row = TemplateData::Instance()->GetItemData(item->templateId)) {
                const unsigned int type = row->equipType;
                // The equipment type indexes the better-equipment marks, so values at or beyond
                // EQUIPMENT_TYPE_MAX_SIZE are skipped.
                if (type < pgs::EQUIPMENT_TYPE_MAX_SIZE) {
                    // Each mark is cleared only if it names this exact piece; a mark naming
                    // another piece stays.
                    if (player->haveBetterEquip(type) == uniqueId) player->setBetterEquip(type, 0);
                    if (player->haveBetterMercenaryEquip(type) == uniqueId) player->setBetterMercenaryEquip(type, 0, true);
                }
            }
        } else {
            item = player->GetMercenaryEquipment(uniqueId);
            if (!item) {
                CCLog("item detail not shown: item %llu is neither in the bag nor worn", uniqueId);
                return false;
            }
            m_place = kWornByMercenary;
        }
    }

    // Drawing comes before the equipment check; if the check fails, Show deletes the popup, so
    // nothing is displayed.
    updateDetail(item, 0);
    pgs::ItemEquipment* e = dynamic_cast<pgs::ItemEquipment*>(item.get());
    if (!e) {
        CCLog("item detail not shown: item %llu (template %u) is not equipment", uniqueId, item->templateId);
        return false;
    }
    // A piece counts as special when either special property is non-zero. That disables the
    // special-property buttons here, and in the bag it also blocks selling.
    const bool special = e->m_specialProperty != 0 || e->m_2specialProperty != 0;
    // Refreshing needs at least two random properties.
    if (e->m_randomPropertyCount < 2) enableWidget(seekWidgetByName("btn_xilian").get(), false);
    if (!special) {
        enableWidget(seekWidgetByName("btn_sq_up").get(), false);
        enableWidget(seekWidgetByName("btn_sq_pass").get(), false);
    }
    enableWidget(seekWidgetByName("btn_sq_rh").get(), e->IsSingleSq());
    const int state = currentMainState();
    // In the bag: sell is enabled unless the piece is special or has exactly 5 random properties,
    // and exchange is disabled. The up button then moves to the exchange button's place, and the
    // refresh button takes the up button's old place.
    if (state == MSS_BAG) {
        gui::Widget* sell = seekWidgetByName("btn_sell").get();
        enableWidget(sell, !special && e->m_randomPropertyCount != 5);
        setButtonTexture(sell, "btn_cs.png");
        gui::Widget* change = seekWidgetByName("btn_change").get();
        enableWidget(change, false);
        gui::Widget* up = seekWidgetByName("btn_up").get();
        gui::Widget* refresh = seekWidgetByName("btn_xilian").get();
        // The positions are swapped only when both up and exchange exist; the refresh button is
        // optional.
        if (up && change) {
            const CCPoint upAt = up->getPosition();
            up->setPosition(change->getPosition());
            if (refresh) refresh->setPosition(upAt);
        }
    } else if (state == MSS_EQUIP) {
        // Worn pieces reach this state; Onbtn_sell takes them off instead of selling, and the
        // button gets a different texture.
        setButtonTexture(seekWidgetByName("btn_sell").get(), "btn_xx.png");
    }
    // Enhancing needs either a special property or at least one random property.
    enableWidget(seekWidgetByName("btn_up").get(), special || e->m_randomPropertyCount != 0);

    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&ItemDetail::Onbtn_close));
    addButtonHandler("btn_change", static_cast<SEL_WidgetHandler>(&ItemDetail::Onbtn_change));
    addButtonHandler("btn_sell", static_cast<SEL_WidgetHandler>(&ItemDetail::Onbtn_sell));
    addButtonHandler("btn_xilian", static_cast<SEL_WidgetHandler>(&ItemDetail::Onbtn_xilian));
    addButtonHandler("btn_up", static_cast<SEL_WidgetHandler>(&ItemDetail::Onbtn_up));
    addButtonHandler("btn_sq_pass", static_cast<SEL_WidgetHandler>(&ItemDetail::Onbtn_sq_pass));
    addButtonHandler("btn_sq_up", static_cast<SEL_WidgetHandler>(&ItemDetail::Onbtn_sq_up));
    addButtonHandler("btn_gem", static_cast<SEL_WidgetHandler>(&ItemDetail::Onbtn_gem));
    addButtonHandler("btn_lock", static_cast<SEL_WidgetHandler>(&ItemDetail::Onbtn_lock));
    addButtonHandler("btn_sq_rh", static_cast<SEL_WidgetHandler>(&ItemDetail::Onbtn_sq_rh));
    // UpdateLockBtn also enables the lock button and sets its texture from the item's lock bit.
    UpdateLockBtn(item);
    OutClickClose();
    return true;
}

bool ItemDetail::init(ItemPtr item, TipsLayerType kind)
{
    if (!item) {
        CCLog("item view not shown: there is no item to show");
        return false;
    }
    if (!initLayout()) return false;
    // A unique id of 0 marks the view-only form, and OnItemUpdate ignores every notice while it is
    // 0.
    m_uniqueId = 0;
    m_mercenaryId = 0;
    m_place = kInBag;
    m_changed = false;
    m_locked = false;
    updateDetail(item, kind);
    if (!dynamic_cast<pgs::ItemEquipment*>(item.get())) {
        CCLog("item view not shown: template %u is not equipment", item->templateId);
        return false;
    }
    for (const char* name : {"btn_xilian", "btn_sq_up", "btn_sq_pass", "btn_sell", "btn_change", "btn_gem", "btn_up",
                             "btn_lock", "btn_sq_rh"})
        enableWidget(seekWidgetByName(name).get(), false);
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&ItemDetail::Onbtn_close));
    OutClickClose();
    return true;
}

void ItemDetail::updateDetail(ItemPtr const& item, TipsLayerType kind)
{
    if (!item) return;
    // The text starts at the top of the panel and does not grow it: the
    // panel of this layout scrolls nothing, it is tall enough.
    UIItemImageView::MakeItemDetail(item, seekWidgetByName("pnl_equip_props").get(), seekWidgetByName("img_type").get(),
                                    dynamic_cast<gui::ImageView*>(seekWidgetByName("item_img").get()), 0, kind, -8,
                                    false);
}

void ItemDetail::UpdateLockBtn(ItemPtr const& item)
{
    if (!item) return;
    // Bit 0 of baseFlag is read as the lock state.
    m_locked = (item->baseFlag & 1u) != 0;
    gui::Widget* lock = seekWidgetByName("btn_lock").get();
    enableWidget(lock, true);
    setButtonTexture(lock, m_locked ? "btn_jszb.png" : "btn_sdzb.png");
}

void ItemDetail::OnSelfClicked(CCObject* sender, gui::TouchEventType event)
{
    UIPopupLayer::OnSelfClicked(sender, event);
}

void ItemDetail::onClose()
{
    // Only a piece on the hero with a pending change triggers the refresh, which is sent with a
    // unique id of 0.
    if (m_place == kWornByHero && m_changed) {
        pgs::C2S_RefreshEquipProperty refresh;
        refresh.uniqueId = 0;
        g_SendMsg(&refresh);
    }
}

void ItemDetail::OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, pgs::PACKAGE_TYPE, unsigned long long uid, ItemPtr& item,
                              ItemPtr&)
{
    // Drops notices after the root layer is gone, in the view-only form, and for other items.
    if (!GetRootLayer() || m_uniqueId == 0 || uid != m_uniqueId) return;
    UpdateLockBtn(item);
    // Reset on every notice for this item and set again only by an update, so m_changed reflects
    // whether the latest such notice was an update.
    m_changed = false;
    if (event == SUET_UPDATE) {
        updateDetail(item, 0);
        m_changed = true;
    } else if (event == SUET_REMOVE) {
        // A removal closes the popup; this is how a sale from the bag ends it.
        close(false, false);
    }
}

void ItemDetail::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void ItemDetail::Onbtn_sell(gui::Widget*)
{
    // For worn pieces this button takes the piece off. m_changed is cleared so that onClose sends
    // no refresh.
    if (m_place == kWornByHero) {
        m_changed = false;
        pgs::C2S_TakeOffEquipment takeOff;
        takeOff.uniqueId = m_uniqueId;
        g_SendMsg(&takeOff);
        close(false, false);
    } else if (m_place == kWornByMercenary) {
        m_changed = false;
        pgs::C2S_MercenaryTakeEquip takeOff;
        takeOff.mercenaryId = m_mercenaryId;
        takeOff.itemUniqueId = m_uniqueId;
        g_SendMsg(&takeOff);
        close(false, false);
    } else if (m_locked) {
        ShowMessage(StringTableText("SD_SELLLOCK_EQUIP"), nullptr, static_cast<SEL_CallFunc>(nullptr), MBT_OK);
    } else {
        // The popup stays until the removal notice of the sale closes it.
        pgs::C2S_ShopSellItem sell;
        sell.uniqueId = m_uniqueId;
        sell.sellMode = 0;
        g_SendMsg(&sell);
    }
}

void ItemDetail::Onbtn_change(gui::Widget*)
{
    // Everything needed later is copied to locals before close, so nothing after close reads the
    // closed popup's members.
    UILayerEx* owner = GetRootLayer();
    const int place = m_place;
    const unsigned long long uid = m_uniqueId;
    const unsigned int mercenaryId = m_mercenaryId;
    close(false, false);
    // Bag items have no replacement list; the button only closes the popup.
    if (place == kInBag) return;
    ItemPtr item = findOwnedItem();
    const ItemDataStruct* row = item ? TemplateData::Instance()->GetItemData(item->templateId) : nullptr;
    if (!row) {
        CCLog("item detail: item %llu or its template is gone; no replacement list", uid);
        return;
    }
    // The hero's list uses the player's race and the main inventory. A mercenary's list uses the
    // race from the mercenary's config and the mercenary inventory.
    if (place == kWornByHero) {
        const unsigned int race = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.race;
        ShowReplaceEquipment(owner, row->equipType, uid, pgs::PACKAGE_TYPE_INVENTORY, race);
    } else if (const SMercenaryCfg* mercenary = SMercenaryManager::GetMercenaryCfg(mercenaryId)) {
        ShowReplaceEquipment(owner, row->equipType, uid, pgs::PACKAGE_TYPE_MERCINVENTORY,
                             mercenary->race);
    } else {
        CCLog("item detail: mercenary %u has no table row; no replacement list", mercenaryId);
    }
}

void ItemDetail::Onbtn_lock(gui::Widget*)
{
    // The first flag carries the lock state asked for; the second is unused.
    pgs::C2S_UseLuckItem lock;
    lock.uniqueId = m_uniqueId;
    // Asks for the opposite of the current state. The button changes only when the item notice
    // comes back through UpdateLockBtn.
    lock.firstFlag = !m_locked;
    lock.secondFlag = false;
    g_SendMsg(&lock);
}

void ItemDetail::Onbtn_xilian(gui::Widget*)
{
    // The workshop popups open on the same root layer while this popup stays open, so its item
    // notices can still redraw it.
    ShowRefreshEquip(GetRootLayer(), m_uniqueId);
}

void ItemDetail::Onbtn_up(gui::Widget*)
{
    ShowEnhanceEquip(GetRootLayer(), m_uniqueId);
}

void ItemDetail::Onbtn_gem(gui::Widget*)
{
    ShowGemEmbed(GetRootLayer(), m_uniqueId);
}

void ItemDetail::Onbtn_sq_up(gui::Widget*)
{
    ShowSQEatEquip(GetRootLayer(), m_uniqueId);
}

void ItemDetail::Onbtn_sq_pass(gui::Widget*)
{
    UILayerEx* owner = GetRootLayer();
    // Unlike the other workshop buttons, this one closes the detail popup before opening the next
    // popup.
    close(false, false);
    ShowSQInheritEquip(owner, m_uniqueId);
}

void ItemDetail::Onbtn_sq_rh(gui::Widget*)
{
    ShowSQCombinEquipment(GetRootLayer(), m_uniqueId);
}
