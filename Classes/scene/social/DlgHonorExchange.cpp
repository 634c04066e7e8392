/*
 * Runs the honour shop popup. init loads the layout, wires its buttons and asks the server for the
 * offer; onEnter subscribes to the offer (92) and exchange (93) replies, and onExit drops every
 * subscription. An offer reply first takes its header record's price as the refresh cost, then
 * fills one panel per remaining offer and hides the rest. A buy button sends its slot, which it
 * carries in its widget tag. The exchange reply marks that slot exchanged in the player data and
 * disables its button. A refresh goes through an OK/cancel box that quotes the current cost.
 */
#include "Classes/scene/social/DlgHonorExchange.h"

#include <cstdio>
#include <string>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "Classes/scene/social/MercenaryArenaHelpers.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// The help page of the shop's help button.
const int kDlgHonorExchangeHelpPage = 4;

// Panel names count from 1, so slot 0 is "pnl_buy_1" and slot 5 is "pnl_buy_6". Thirty-two bytes
// hold the prefix plus any unsigned value, so the name is never cut.
std::string panelName(unsigned int slot)
{
    char name[32];
    std::snprintf(name, sizeof name, "pnl_buy_%u", slot + 1);
    return name;
}

} // namespace

// A failed init deletes the dialog directly. Otherwise the dialog is shown modally over owner and
// the reference taken by new is released.
void DlgHonorExchange::Show(UILayerEx* owner)
{
    DlgHonorExchange* dialog = new DlgHonorExchange();
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

bool DlgHonorExchange::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("honor-shop.json", true)) return false;
    typedef SEL_WidgetHandler H;
    addButtonHandler("btn_close", static_cast<H>(&DlgHonorExchange::Onbtn_close));
    addButtonHandler("btn_reset", static_cast<H>(&DlgHonorExchange::Onbtn_reset));
    addButtonHandler("btn_help", static_cast<H>(&DlgHonorExchange::Onbtn_help));
    addButtonHandler("btn_forge", static_cast<H>(&DlgHonorExchange::Onbtn_forge));
    // The offer is asked for once per opening, here; the reply handlers are subscribed only later,
    // in onEnter.
    pgs::C2S_HonorShopRequestItemList ask;
    g_SendMsg(&ask);
    // Until an offer header arrives, the refresh box quotes the default cost.
    m_refreshCost = kDefaultRefreshCost;
    if (gui::Widget* help = seekWidgetByName("btn_help")) help->setTag(kDlgHonorExchangeHelpPage);
    OutClickClose();
    return true;
}

void DlgHonorExchange::onEnter()
{
    UIPopupLayer::onEnter();
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        d->RegMsgDelegate(92, this, msgdispatch_selector(DlgHonorExchange::OnRecvMsgHonorShopItemList));
        d->RegMsgDelegate(93, this, msgdispatch_selector(DlgHonorExchange::OnRecvMsgHonorShopExchange));
    }
}

void DlgHonorExchange::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void DlgHonorExchange::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long newValue)
{
    // Only honour changes matter; the label shows the new balance cut to int.
    if (type == pgs::SYNC_PROP_TYPE_honor)
        petarena::setText(seekWidgetByName("lbl_honor"), std::to_string(static_cast<int>(newValue)));
}

void DlgHonorExchange::OnRecvMsgHonorShopItemList(MsgData& msg)
{
    pgs::S2C_HonorShopSyncItemList offer;
    msg.GetMsg(offer);
    if (offer.items.empty()) {
        CCLog("DlgHonorExchange: an honour-shop offer without its header record; the shown offer stays");
        return;
    }
    // The header's price becomes the next refresh cost. Erasing the header leaves only offers, so
    // index 0 is slot 0: a reply of four records shows three slots.
    m_refreshCost = offer.items.front().price;
    offer.items.erase(offer.items.begin());

    const pgs::SPlayerBaseData& b = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData;
    // The balance shown comes from the player data, not from the offer message.
    petarena::setText(seekWidgetByName("lbl_honor"), std::to_string(static_cast<int>(b.honor)));
    // Every panel is hidden first, so slots past the end of a shorter offer stay hidden.
    for (unsigned int slot = 0; slot < kSlots; ++slot)
        if (gui::Widget* panel = seekWidgetByName(panelName(slot).c_str())) panel->setVisible(false);

    for (unsigned int slot = 0; slot < kSlots && slot < offer.items.size(); ++slot) {
        const pgs::SHonorShopItem& item = offer.items[slot];
        gui::Widget* panel = seekWidgetByName(panelName(slot).c_str());
        if (!panel) continue;
        panel->setVisible(true);
        if (gui::Widget* count = petarena::find(panel, "lbl_num")) count->setVisible(false);
        const ItemDataStruct* row = TemplateData::Instance()->GetItemData(item.itemTemplateId);
        if (row) petarena::setText(petarena::find(panel, "lbl_ug"), row->name.text());
        petarena::setText(petarena::find(panel, "lbl_price"), petarena::format("SD02_HONOR_SHOP_HONOR", item.price));
        if (gui::Widget* image = petarena::find(panel, "Image_18")) {
            // The old icon is removed before a new one is added, so a refreshed offer does not
            // stack icons in one slot.
            if (image->getChildByTag(kTagIcon)) image->removeChildByTag(kTagIcon, true);
            // An item the table lacks has no icon: the slot shows none
            // rather than an empty child.
            if (UIItemImageView* icon = row ? UIItemImageView::create(row, workshop::kTltBag, 0, 1) : nullptr) {
                const CCSize size = image->getSize();
                icon->setPosition(CCPoint(size.width / 2, size.height / 2));
                image->addChild(icon, 0, kTagIcon);
            } else {
                CCLog("DlgHonorExchange: honour-shop item %u has no row in the item table; its slot shows no icon",
                      item.itemTemplateId);
            }
        }
        if (gui::Widget* buy = petarena::find(panel, "btn_buy")) {
            FuncAssemble::singleton()->RegTouchEvent(
                buy, this, static_cast<FuncAssemble::SEL_Touch>(&DlgHonorExchange::OnClickBuy));
            // The tag carries the slot to OnClickBuy. Offers that can no longer be exchanged keep
            // a disabled button.
            buy->setTag(static_cast<int>(slot));
            buy->setEnabled(item.canExchange());
        }
    }
}

void DlgHonorExchange::OnClickBuy(CCObject* sender, gui::TouchEventType event)
{
    // Only a finished touch buys; touches that begin, move or are cancelled are ignored.
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    // The tag is the slot, 0 to 5.
    const int slot = button->getTag();
    if (slot < 0 || slot >= static_cast<int>(kSlots)) {
        CCLog("DlgHonorExchange: a buy button carries slot %d, not 0 to 5; nothing is sent", slot);
        return;
    }
    pgs::C2S_HonorShopExchange exchange;
    exchange.slot = static_cast<uint32_t>(slot);
    g_SendMsg(&exchange);
}

void DlgHonorExchange::OnRecvMsgHonorShopExchange(MsgData& msg)
{
    pgs::S2C_HonorShopExchange answer;
    msg.GetMsg(answer);
    // A slot of 6 or more is dropped before it indexes the player data or names a panel.
    if (answer.slot >= kSlots) return;
    // The slot is marked exchanged by a negative id; a repeated notice
    // leaves the mark as it is.
    int32_t& id = DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.honorShopItemIds[answer.slot];
    if (id > 0) id = -id;
    if (gui::Widget* panel = seekWidgetByName(panelName(answer.slot).c_str()))
        if (gui::Widget* buy = petarena::find(panel, "btn_buy")) buy->setEnabled(false);
}

void DlgHonorExchange::Onbtn_reset(gui::Widget*)
{
    // The OK/cancel box quotes m_refreshCost and names ConfirmRefreshItemList as its callback. The
    // refreshed offer then comes back as an ordinary offer reply.
    ShowMessage(petarena::format("SD02_HONOR_SHOP_CONFIRM_REFRESH", m_refreshCost).c_str(), this,
                static_cast<SEL_CallFunc>(&DlgHonorExchange::ConfirmRefreshItemList), MBT_OKCANCEL);
}

void DlgHonorExchange::ConfirmRefreshItemList()
{
    pgs::C2S_HonorShopRefreshItemList refresh;
    g_SendMsg(&refresh);
}

void DlgHonorExchange::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgHonorExchange::Onbtn_help(gui::Widget*)
{
    // The touch hub shows the help page of the button's tag itself.
}

void DlgHonorExchange::Onbtn_forge(gui::Widget*)
{
    petarena::ShowHonourForge(GetRootLayer());
}
