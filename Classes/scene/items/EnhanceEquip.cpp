/*
 * Runs the enhance popup for one owned piece of equipment. Show builds the popup, and init finds
 * the piece in the bag or on a wearer and draws it. The enforce button sends the enhance request
 * without checking funds. Item notices for this unique id go through updateDetail, which redraws
 * only when quality, template level or enhancement changed and then refreshes the price lines;
 * gold changes refresh only the price lines. m_changed, set by the button and by update notices,
 * decides in onClose whether a piece worn by the hero triggers the attribute refresh.
 */
#include "Classes/scene/items/EnhanceEquip.h"

#include <algorithm>

#include "Classes/TemplateData.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;
namespace pgs = protocol::game_server;
using ItemPtr = boost::shared_ptr<pgs::ItemBase>;

namespace {
const char* const kEnhanceEquipLayout = "equip-qianghua.json";

// value * numerator / denominator, held at the limit.
uint64_t scaled(uint64_t value, uint64_t numerator, uint64_t denominator)
{
    // Once value reaches kPriceLimit / numerator, the result is the limit itself. Below that,
    // value * numerator stays under kPriceLimit, so the 64-bit product cannot wrap.
    if (value >= EnhanceEquip::kPriceLimit / numerator) return EnhanceEquip::kPriceLimit;
    return value * numerator / denominator;
}
} // namespace

void ShowEnhanceEquip(UILayerEx* owner, unsigned long long uniqueId)
{
    EnhanceEquip::Show(owner, uniqueId);
}

EnhanceEquip::Price EnhanceEquip::ComputePrice(uint32_t quality, uint32_t templateLevel, uint32_t enhancement)
{
    Price p;
    // Example: quality 2 and template level 10 give gold (2*200+1000)*10 = 14000 and essence 2 +
    // 10/5 + 1 = 5. With enhancement 1, one loop step makes them 14000*140/100 = 19600 and
    // 5*160/100 = 8. A template level of 0 keeps gold at 0 at every enhancement.
    p.money = std::min<uint64_t>((uint64_t(quality) * 200 + 1000) * templateLevel, kPriceLimit);
    p.essence = std::min<uint64_t>(uint64_t(quality) + templateLevel / 5 + 1, kPriceLimit);
    // Both grow by at least a third a step, so a few hundred steps reach the
    // limit: an absurd enhancement from the server does not loop for long.
    for (uint32_t i = 0; i < enhancement; ++i) {
        // Stops early once both are held at the limit, since further steps could not change them.
        if (p.money >= kPriceLimit && p.essence >= kPriceLimit) break;
        p.money = scaled(p.money, 140, 100);
        p.essence = scaled(p.essence, 160, 100);
    }
    return p;
}

void EnhanceEquip::Show(UILayerEx* owner, unsigned long long uniqueId)
{
    EnhanceEquip* popup = new EnhanceEquip();
    // A failed init deletes the popup directly; after doModle, release gives up the reference that
    // new created.
    if (!popup->init(uniqueId)) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

bool EnhanceEquip::init(unsigned long long uniqueId)
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kEnhanceEquipLayout, true)) {
        CCLog("enhance popup not shown: the layout \"%s\" could not be loaded", kEnhanceEquipLayout);
        return false;
    }
    if (gui::Widget* help = seekWidgetByName("btn_help").get()) help->setTag(9);
    m_wornByHero = false;
    m_changed = false;
    m_uniqueId = uniqueId;
    workshop::Place place = workshop::kInBag;
    ItemPtr item = workshop::findOwnedItem(uniqueId, &place);
    // No popup is shown for an item found neither in the bag nor worn; Show then deletes it.
    if (!item) {
        CCLog("enhance popup not shown: item %llu is neither in the bag nor worn", uniqueId);
        return false;
    }
    m_wornByHero = place == workshop::kWornByHero;
    // Zeroing the cache and clearing m_drawn makes the updateDetail call below draw
    // unconditionally.
    m_quality = m_templateLevel = m_enhancement = 0;
    m_drawn = false;
    updateDetail(item);
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&EnhanceEquip::Onbtn_close));
    addButtonHandler("btn_enforce", static_cast<SEL_WidgetHandler>(&EnhanceEquip::Onbtn_enforce));
    addButtonHandler("btn_help", static_cast<SEL_WidgetHandler>(&EnhanceEquip::Onbtn_help));
    OutClickClose();
    return true;
}

void EnhanceEquip::OnSelfClicked(CCObject* sender, gui::TouchEventType event)
{
    UIPopupLayer::OnSelfClicked(sender, event);
}

void EnhanceEquip::onClose()
{
    // m_changed is set both by the enforce press and by any update notice for this piece, so a
    // press followed by no notice still triggers the refresh for a worn piece.
    if (m_wornByHero && m_changed) workshop::sendRefreshHeroAttributes();
}

void EnhanceEquip::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long)
{
    // Only gold changes matter here; lbl_coin reads the held gold from playerBaseData whenever
    // updateRes runs.
    if (type == pgs::SYNC_PROP_TYPE_money) updateRes();
}

void EnhanceEquip::OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, pgs::PACKAGE_TYPE, unsigned long long uid, ItemPtr& item,
                                ItemPtr&)
{
    // Notices for other items, or ones arriving while the popup has no root layer, are ignored.
    if (!GetRootLayer() || uid != m_uniqueId) return;
    if (event == SUET_UPDATE) {
        m_changed = true;
        updateDetail(item);
    } else if (event == SUET_REMOVE) {
        close(false, false);
    }
}

void EnhanceEquip::updateDetail(const ItemPtr& item)
{
    pgs::ItemEquipment* e = dynamic_cast<pgs::ItemEquipment*>(item.get());
    if (!e) return;
    const ItemDataStruct* row = TemplateData::Instance()->GetItemData(e->templateId);
    // A missing template row counts as level 0, which makes the gold price 0.
    const uint32_t level = row ? row->level : 0;
    if (m_drawn && e->m_randomPropertyCount == m_quality && level == m_templateLevel &&
        e->m_enhancedLevel == m_enhancement)
        return;
    m_drawn = true;
    m_quality = e->m_randomPropertyCount;
    m_templateLevel = level;
    m_enhancement = e->m_enhancedLevel;
    workshop::showDetail(item, seekWidgetByName("pnl_equip_props").get(), nullptr,
                         dynamic_cast<gui::ImageView*>(seekWidgetByName("item_img").get()), 2, workshop::kTltNull);
    updateRes();
}

void EnhanceEquip::updateRes()
{
    const Price price = ComputePrice(m_quality, m_templateLevel, m_enhancement);
    // The essence is the stack of the first bag item of template 1.
    uint32_t essenceHeld = 0;
    if (ItemPtr essence = ItemManager::GetInstance()->GetItemFromWarehouseByTemplateId(1))
        essenceHeld = essence->stackCount;
    workshop::setLabel(seekWidgetByName("lbl_msg").get(),
                       workshop::format("SD_ENHANCE_TIP_0", {uint64_t(m_quality) * 2 + 2}));
    workshop::setLabel(seekWidgetByName("lbl_jinghua").get(),
                       workshop::format("SD_ENHANCE_TIP_1", {price.essence, essenceHeld}));
    workshop::setLabel(seekWidgetByName("lbl_coin").get(),
                       workshop::format("SD_MONEY_NEED", {price.money, playerBaseData().money}));
}

void EnhanceEquip::Onbtn_enforce(gui::Widget*)
{
    // Set before any reply arrives, so closing right after a press still counts as a change.
    m_changed = true;
    pgs::C2S_EnhanceEquip enhance;
    enhance.uniqueId = m_uniqueId;
    g_SendMsg(&enhance);
}

void EnhanceEquip::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void EnhanceEquip::Onbtn_help(gui::Widget*) {}
