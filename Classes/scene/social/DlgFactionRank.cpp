/*
 * Three guild popups: the guild ranking, the guild shop and the boss damage ranking. Each requests
 * its data in init and draws it when the reply arrives through a delegate registered in onEnter
 * and dropped in onExit. The two rankings rebuild their list from a row template on each reply
 * through prepareList, numbering rows from 1 in the server's order. The shop fills fixed slot
 * panels and keeps the shop key from the last item list, sending it back with each purchase. Its
 * purchase replies and single-slot updates refresh only the contribution and limit labels.
 */
#include "Classes/scene/social/DlgFactionRank.h"

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/scene/social/LayerFaction.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/social/SocialScreenUtil.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {
// The name of the item icon a shop slot carries, by which the next list
// replaces it.
const char* const kShopIconName = "itemView";

// Empties the popup's "item_list" and hands back the list and the row
// template of the orientation; false when either is missing.
bool prepareList(gui::Widget* root, const char* rowLayout, gui::ListView*& view, gui::Widget*& tpl)
{
    view = dynamic_cast<gui::ListView*>(social::find(root, "item_list"));
    if (!view) return false;
    // Emptying comes first, so a missing template leaves an empty list rather than the previous
    // reply's rows.
    view->removeAllItems();
    tpl = nullptr;
    SceneMain::LoadNewWidgetByScreenOrientation(tpl, rowLayout);
    if (!tpl) {
        CCLog("guild ranking: the row layout \"%s\" is missing; the list stays empty", rowLayout);
        return false;
    }
    return true;
}
} // namespace

// --- Guild ranking ------------------------------------------------------------------

void DlgFactionRank::Show(UILayerEx* owner)
{
    social::showDialog<DlgFactionRank>(owner);
}

bool DlgFactionRank::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("club-rank.json", true)) return false;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgFactionRank::Onbtn_close));
    addButtonHandler("btn_close2", static_cast<SEL_WidgetHandler>(&DlgFactionRank::Onbtn_close));
    // Only the request is sent from init; the list is drawn once the reply reaches
    // OnRecvMsgFactionRankList.
    pgs::C2S_RequestFactionRankList ask;
    social::send(ask);
    return true;
}

void DlgFactionRank::onEnter()
{
    UIPopupLayer::onEnter();
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(58, this, msgdispatch_selector(DlgFactionRank::OnRecvMsgFactionRankList));
}

void DlgFactionRank::onExit()
{
    // Dropping the delegate before the base onExit keeps a late reply from reaching a popup that
    // has left.
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void DlgFactionRank::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgFactionRank::OnRecvMsgFactionRankList(MsgData& msg)
{
    pgs::S2C_FactionRankList list;
    msg.GetMsg(list);
    gui::ListView* view = nullptr;
    gui::Widget* tpl = nullptr;
    if (!prepareList(GetRootWidget(), "club-rank-item", view, tpl)) return;
    // The player's own guild as it is now: a guild left since the home
    // screen last showed it has no rank here.
    const uint64_t own = DPlayerData::GetInstance()->m_PlayerData.factionId;
    int myRank = 0;
    int position = 0;
    // position counts every entry, even one whose clone fails, so each drawn row keeps its number
    // from the server's order.
    for (const pgs::SFactionInfo& guild : list.factions) {
        ++position;
        gui::Widget* row = tpl->clone();
        if (!row) continue;
        social::setText(row->getChildByName("lbl_rank"), social::format("%d", position));
        social::setText(row->getChildByName("lbl_lv"), social::format("Lv.%d", static_cast<int>(guild.level)));
        social::setText(row->getChildByName("lbl_name"), guild.name);
        social::setText(row->getChildByName("lbl_leader"), guild.leaderName.empty() ? " " : guild.leaderName);
        view->pushBackCustomItem(row);
        // An own id of 0 never matches. For example, the player's guild as the third entry gives
        // myRank 3.
        if (own != 0 && guild.factionId == own) myRank = position;
    }
    gui::Widget* root = GetRootWidget();
    // myRank 0, meaning no entry matched, shows the no-rank text; otherwise the rank fills
    // "SD02_FACTION_MY_RANK".
    social::setText(social::find(root, "lbl_myrank"), myRank == 0 ? std::string(StringTableText("SD02_FACTION_NO_RANK"))
                                                                  : social::keyText("SD02_FACTION_MY_RANK", myRank));
    // The leader of the guild the player belongs to now: the home screen's
    // last data speak of a guild left since only while it is still his.
    const GuildBlock& block = guildBlock();
    const std::string leader = own != 0 && block.factionId == own ? block.leaderName : std::string();
    // The popup's own label, not the rows' labels of the same name.
    social::setText(root->getChildByName("lbl_leader"),
                    leader.empty() ? std::string(" ") : social::keyText("SD02_FACTION_LEADER_NAME", leader.c_str()));
}

// --- Guild shop ---------------------------------------------------------------------

void DlgFactionShop::Show(UILayerEx* owner)
{
    social::showDialog<DlgFactionShop>(owner);
}

bool DlgFactionShop::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("club-shop.json", true)) return false;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgFactionShop::Onbtn_close));
    addButtonHandler("btn_close2", static_cast<SEL_WidgetHandler>(&DlgFactionShop::Onbtn_close));
    pgs::C2S_RequestFactionShop ask;
    social::send(ask);
    return true;
}

void DlgFactionShop::onEnter()
{
    UIPopupLayer::onEnter();
    // Message 51 redraws all slots, 66 reports a purchase and 95 updates the limit of one slot.
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        d->RegMsgDelegate(51, this, msgdispatch_selector(DlgFactionShop::OnRecvMsgFactionShopItems));
        d->RegMsgDelegate(66, this, msgdispatch_selector(DlgFactionShop::OnRecvMsgBuyFactionShopItem));
        d->RegMsgDelegate(95, this, msgdispatch_selector(DlgFactionShop::OnRecvMsgFactionShopItem));
    }
}

void DlgFactionShop::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void DlgFactionShop::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgFactionShop::OnRecvMsgFactionShopItems(MsgData& msg)
{
    pgs::S2C_FactionShopItems shop;
    msg.GetMsg(shop);
    gui::Widget* root = GetRootWidget();
    social::setText(social::find(root, "lbl_dkp"), social::format("%d", static_cast<int>(shop.contribution)));
    // Kept for Onbtn_buy, which sends the key of the latest list with each purchase.
    m_shopKey = shop.shopKey;
    const size_t shown = shop.shownCount();
    for (size_t i = 0; i < shown; ++i) {
        const pgs::SFactionShopItem& item = shop.items[i];
        // Item i goes to panel "pnl_buy_<i+1>"; for example, items[0] goes to "pnl_buy_1". A
        // missing panel skips that item.
        gui::Widget* panel = social::find(root, social::format("pnl_buy_%u", static_cast<unsigned>(i + 1)).c_str());
        if (!panel) continue;
        if (gui::Widget* image = social::find(panel, "Image_18")) {
            // The old icon is removed before create is tried, so if create fails the slot is left
            // with no icon at all.
            if (gui::Widget* old = image->getChildByName(kShopIconName)) image->removeChild(old, true);
            if (UIItemImageView* icon = UIItemImageView::create(item.itemTemplateId, 0 /* no tips */, 4, 1)) {
                icon->setName(kShopIconName);
                image->addChild(icon);
            } else {
                CCLog("DlgFactionShop: item %u has no row in the item table; its slot shows no icon",
                      item.itemTemplateId);
            }
            if (gui::Widget* placeholder = image->getChildByName("item")) placeholder->setVisible(false);
            if (gui::Widget* limit = social::find(image, "lbl_num")) {
                social::setText(limit, social::keyText("SD02_FACTION_SHOP_ITEM_LIMIT", item.buyLimit));
                // Raised to z-order 100 so the limit stays drawn above the icon just added to the
                // same image.
                limit->setZOrder(100);
            }
        }
        social::setText(social::find(panel, "lbl_price"), social::keyText("SD02_FACTION_SHOP_ITEM_PRICE", item.price));
        const ItemDataStruct* row = TemplateData::Instance()->GetItemData(item.itemTemplateId);
        // A template id missing from the item table leaves the name label empty.
        social::setText(social::find(panel, "lbl_ug"), row ? row->name.text() : "");
        if (gui::Widget* buy = social::find(panel, "btn_buy")) {
            // The button's tag carries the item template id, which Onbtn_buy reads back as the
            // item to buy.
            buy->setTag(static_cast<int>(item.itemTemplateId));
            FuncAssemble::singleton()->RegTouchEvent(buy, this,
                                                     static_cast<FuncAssemble::SEL_Touch>(&DlgFactionShop::Onbtn_buy));
        }
    }
}

void DlgFactionShop::Onbtn_buy(CCObject* sender, gui::TouchEventType type)
{
    // Acts only when the touch ends.
    if (type != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    pgs::C2S_BuyFactionShopItem buy;
    buy.shopKey = m_shopKey;
    buy.itemTemplateId = static_cast<uint32_t>(button->getTag());
    // Nothing on screen changes here; the contribution and any result text come with the reply
    // handled by OnRecvMsgBuyFactionShopItem.
    social::send(buy);
}

void DlgFactionShop::OnRecvMsgBuyFactionShopItem(MsgData& msg)
{
    pgs::S2C_BuyFactionShopItem result;
    msg.GetMsg(result);
    social::setText(social::find(GetRootWidget(), "lbl_dkp"), social::format("%d", static_cast<int>(result.contribution)));
    // A null result key shows no message; the contribution label updates either way.
    if (const char* key = result.resultTextKey()) ShowKeyMessage(key);
}

void DlgFactionShop::OnRecvMsgFactionShopItem(MsgData& msg)
{
    pgs::S2C_FactionShopItem update;
    msg.GetMsg(update);
    // slot is 0-based, so slot 0 is "pnl_buy_1"; any slot from kSlots upward is logged and
    // ignored.
    if (update.slot >= kSlots) {
        CCLog("DlgFactionShop: an update for shop slot %u, which the shop does not have; ignored", update.slot);
        return;
    }
    gui::Widget* panel =
        social::find(GetRootWidget(), social::format("pnl_buy_%u", static_cast<unsigned>(update.slot + 1)).c_str());
    gui::Widget* image = social::find(panel, "Image_18");
    // Only the purchase-limit label is rewritten; the icon, price and name stay as the last full
    // list drew them.
    social::setText(social::find(image, "lbl_num"), social::keyText("SD02_FACTION_SHOP_ITEM_LIMIT", update.item.buyLimit));
}

// --- Boss damage ranking ------------------------------------------------------------

void DlgFactionBossDamageRank::Show(UILayerEx* owner)
{
    social::showDialog<DlgFactionBossDamageRank>(owner);
}

bool DlgFactionBossDamageRank::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("club-boss.json", true)) return false;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgFactionBossDamageRank::Onbtn_close));
    addButtonHandler("btn_close2", static_cast<SEL_WidgetHandler>(&DlgFactionBossDamageRank::Onbtn_close));
    pgs::C2S_FactionBossDamageRank ask;
    social::send(ask);
    return true;
}

void DlgFactionBossDamageRank::onEnter()
{
    UIPopupLayer::onEnter();
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(63, this, msgdispatch_selector(DlgFactionBossDamageRank::OnRecvMsgFactionBossDamageRank));
}

void DlgFactionBossDamageRank::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void DlgFactionBossDamageRank::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgFactionBossDamageRank::OnRecvMsgFactionBossDamageRank(MsgData& msg)
{
    pgs::S2C_FactionBossDamageRank list;
    msg.GetMsg(list);
    gui::ListView* view = nullptr;
    gui::Widget* tpl = nullptr;
    // Shares prepareList with the guild ranking; a missing list or template leaves the popup
    // without rows.
    if (!prepareList(GetRootWidget(), "club-boss-item", view, tpl)) return;
    int position = 0;
    // Rows follow the server's order and are numbered from 1, counting entries whose clone failed.
    for (const pgs::SFactionBossBattleRankItem& line : list.ranking) {
        ++position;
        gui::Widget* row = tpl->clone();
        if (!row) continue;
        social::setText(row->getChildByName("lbl_rank"), social::format("%d", position));
        social::setText(row->getChildByName("lbl_lv"), social::format("Lv.%d", static_cast<int>(line.level)));
        social::setText(row->getChildByName("lbl_name"), line.name);
        social::setText(row->getChildByName("lbl_score"), social::format("%d", static_cast<int>(line.damage)));
        // "%%" prints a literal percent sign; for example, damagePercent 37 shows "37%".
        social::setText(row->getChildByName("lbl_per"), social::format("%d%%", static_cast<int>(line.damagePercent)));
        view->pushBackCustomItem(row);
    }
}
