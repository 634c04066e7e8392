/*
 * Shows up to six mall offers the server sends, lets the player buy them one at a time or all at
 * once, and offers a paid refresh. One retained instance is shared through g_sharedMall, and its
 * six offer cells, cloned once in init and held in m_cells, are reused on every sync.
 * OnRecvMsgMallSyncItemList reads the first record as the refresh rule and the rest as offers. It
 * copies each offer into the player's mallItems and places a filled cell in "list_item", tagged
 * with its slot. Buy buttons send that slot, and OnRecvMsgMallBuyItem hides the cell whose tag
 * matches the bought slot. RefreshPrice rebuilds the stored rule to price the next refresh.
 */
#include "Classes/scene/social/LayerMall.h"

#include <string>

#include <boost/shared_ptr.hpp>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/item/UIItemImageView.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/social/MercenaryArenaHelpers.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/ActivityHooks.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/utility/TextFormat.h"
#include "engine/base/CCArray.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// The item-tip kind of a mall icon.
const int kTipsMall = 9;
// Where the k-th shown cell goes in "list_item".
const CCPoint kCellPositions[LayerMall::kSlots] = {CCPoint(18, 224), CCPoint(208, 224), CCPoint(398, 224),
                                                   CCPoint(18, 0),   CCPoint(208, 0),   CCPoint(398, 0)};

// Holds the one reference taken by sharedLayerMall; ClearsharedLayerMall gives it back.
LayerMall* g_sharedMall = nullptr;

// Casts a LayerMall touch method to the selector type that FuncAssemble and BindButtons take.
FuncAssemble::SEL_Touch touch(void (LayerMall::*fn)(CCObject*, gui::TouchEventType))
{
    return static_cast<FuncAssemble::SEL_Touch>(fn);
}

} // namespace

LayerMall* LayerMall::sharedLayerMall()
{
    if (!g_sharedMall) {
        // The autoreleased object is retained so it outlives the autorelease pool. If create
        // fails, the pointer stays null and the next call tries again.
        g_sharedMall = create();
        if (g_sharedMall) g_sharedMall->retain();
    }
    return g_sharedMall;
}

void LayerMall::ClearsharedLayerMall()
{
    if (!g_sharedMall) return;
    // The global is cleared before the release, so anything the release sets off finds no shared
    // mall.
    LayerMall* mall = g_sharedMall;
    g_sharedMall = nullptr;
    mall->release();
}

LayerMall* LayerMall::create()
{
    LayerMall* layer = new LayerMall();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

LayerMall::~LayerMall()
{
    if (m_cells) {
        // Each cell is detached from whatever list holds it before the array lets go of it, so no
        // list keeps showing cells of a destroyed mall.
        for (unsigned int i = 0; i < m_cells->count(); ++i)
            if (gui::Widget* cell = dynamic_cast<gui::Widget*>(m_cells->objectAtIndex(i))) cell->removeFromParent();
        m_cells->release();
    }
}

bool LayerMall::init()
{
    if (!UILayerEx::init()) return false;
    m_root = nullptr;
    // The defaults stay in force until a sync brings the server's rule.
    m_refreshCost = kDefaultRefreshCost;
    m_refreshCap = kDefaultRefreshCap;
    m_fixedRefreshPrice = false;
    m_cells = CCArray::createWithCapacity(kSlots);
    if (!m_cells) return false;
    m_cells->retain();
    gui::Widget* model = FuncAssemble::singleton()->LoadWidgetFromJsonFile("shop_item.json");
    // Without the cell model, init still succeeds with an empty array, so GetItemCellWidget
    // returns null for every slot and no offers show.
    if (!model) {
        CCLog("LayerMall: the offer cell layout \"shop_item.json\" cannot be loaded; the mall shows no offers");
        return true;
    }
    for (unsigned int i = 0; i < kSlots; ++i)
        if (gui::Widget* cell = model->clone()) m_cells->addObject(cell);
    return true;
}

gui::Widget* LayerMall::GetItemCellWidget(int index) const
{
    // A negative index or one past the cells made gives null.
    if (!m_cells || index < 0 || static_cast<unsigned int>(index) >= m_cells->count()) return nullptr;
    return dynamic_cast<gui::Widget*>(m_cells->objectAtIndex(static_cast<unsigned int>(index)));
}

gui::Widget* LayerMall::find(const char* path) const
{
    return petarena::find(m_root, path);
}

void LayerMall::clearList()
{
    // Removing the list's children only detaches the cells; m_cells still holds them for the next
    // sync.
    if (gui::Widget* list = find("list_item")) list->removeAllChildren();
}

void LayerMall::onEnter()
{
    // Every entry starts from an empty list and asks for the offers again.
    clearList();
    pgs::C2S_MallRequestItemList ask;
    // The offers are requested before the reply handlers are registered below.
    g_SendMsg(&ask);
    UILayerEx::onEnter();
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        d->RegMsgDelegate(80, this, msgdispatch_selector(LayerMall::OnRecvMsgMallSyncItemList));
        d->RegMsgDelegate(81, this, msgdispatch_selector(LayerMall::OnRecvMsgMallBuyItem));
    }
    // The mall tab is dimmed and the coin exchange tab lit, the reverse of what LayerMallBuyCoin
    // sets.
    if (gui::Button* other = dynamic_cast<gui::Button*>(find("btn_buycoin"))) other->setBright(true);
    if (gui::Button* self = dynamic_cast<gui::Button*>(find("btn_goblin"))) self->setBright(false);
}

void LayerMall::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UILayerEx::onExit();
}

void LayerMall::OnChangeDeviceOrientation(ScreenOrientation)
{
    gui::Widget* layout = m_root;
    if (!SceneMain::LoadNewWidgetByScreenOrientation(layout, "shop") || !layout) return;
    // The old layout is detached without cleanup, and any cells still inside it are pulled out
    // again by removeFromParent when the next sync places them.
    if (m_root) m_root->removeFromParentAndCleanup(false);
    m_root = layout;
    addWidget(m_root);
    UIHelperOverlayer::TraverseRestore(m_root);
    const FuncAssemble::SEL_Touch handler = touch(&LayerMall::OnButtonClick);
    TraverseAll(m_root, BindButtons(this, handler, true));
    // The same handler is bound to every button and to the layout root.
    FuncAssemble::singleton()->RegTouchEvent(m_root, this, handler);
}

void LayerMall::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long newValue)
{
    // Only money and diamond changes are shown; other properties are ignored.
    if (type == pgs::SYNC_PROP_TYPE_money)
        petarena::setText(find("lab_money"), std::to_string(static_cast<int>(newValue)));
    else if (type == pgs::SYNC_PROP_TYPE_cristal)
        petarena::setText(find("lab_zuan"), std::to_string(static_cast<int>(newValue)));
}

void LayerMall::showHeader()
{
    const pgs::SPlayerBaseData& b = playerBaseData();
    petarena::setText(find("lab_lv"), "Lv." + std::to_string(static_cast<int>(b.level)));
    petarena::setText(find("lab_money"), std::to_string(static_cast<int>(b.money)));
    petarena::setText(find("lab_zuan"), std::to_string(static_cast<int>(b.cristal)));
    petarena::setText(find("lab_vip"), "VIP " + std::to_string(DPlayerData::GetInstance()->getCurrentVipLevel()));
}

void LayerMall::OnRecvMsgMallSyncItemList(MsgData& msg)
{
    pgs::S2C_MallSyncItemList list;
    msg.GetMsg(list);
    // The first record carries the refresh rule; a list without it is not
    // an offer this screen can show.
    if (list.items.empty()) {
        CCLog("LayerMall: a mall offer without its settings record; the shown offer and the refresh price stay");
        return;
    }
    // The settings record maps count to the base cost, price to the cap, and template id 1 to a
    // fixed price; for example, {id 1, count 50, price 1000} makes every refresh cost 50.
    const pgs::SMallItem& settings = list.items.front();
    m_refreshCost = settings.count;
    m_refreshCap = settings.price;
    m_fixedRefreshPrice = settings.itemTemplateId == 1;

    showHeader();
    clearList();
    gui::Widget* shownList = find("list_item");
    pgs::SPlayerBaseData& b = playerBaseData();
    // placed counts only the cells actually shown, so positions pack up: if slot 1's item is
    // missing from the table, slot 2 takes the second position while keeping tag 2.
    unsigned int placed = 0;
    // Offers are the records after the first: 4 records fill slots 0 to 2, and records past the
    // seventh are ignored. Slots not written keep what mallItems held before.
    for (unsigned int slot = 0; slot < kSlots && slot + 1 < list.items.size(); ++slot) {
        const pgs::SMallItem& offer = list.items[slot + 1];
        // The offer is stored even when its item is not in the table.
        b.mallItems[slot] = offer;
        const ItemDataStruct* row = TemplateData::Instance()->GetItemData(offer.itemTemplateId);
        if (!row) {
            // A template id of 0 is skipped without a log.
            if (offer.itemTemplateId != 0)
                CCLog("LayerMall: offer %u names item %u, which the item table lacks; its cell is left out", slot,
                      offer.itemTemplateId);
            continue;
        }
        gui::Widget* cell = GetItemCellWidget(static_cast<int>(slot));
        if (!cell || !shownList) continue;
        // The cell leaves whichever list or old layout held it before joining the current list.
        cell->removeFromParent();
        cell->setPosition(kCellPositions[placed++]);
        shownList->addChild(cell);
        fillCell(cell, slot, offer, *row);
    }
}

void LayerMall::fillCell(gui::Widget* cell, unsigned int slot, const pgs::SMallItem& offer, const ItemDataStruct& row)
{
    // The slot tag is how OnRecvMsgMallBuyItem finds this cell again.
    cell->setTag(static_cast<int>(slot));
    cell->setVisible(true);
    cell->setEnabled(true);

    const std::string name = row.name.text();
    // A count below 2 shows the name alone; a count of 3 shows "Name*3".
    petarena::setText(petarena::find(cell, "lbl_name"),
                      offer.count < 2 ? name : name + "*" + std::to_string(static_cast<int>(offer.count)));
    // A nonzero useCoin shows the second cost icon and hides the first; zero does the opposite.
    const bool gold = offer.useCoin != 0;
    if (gui::Widget* crystals = petarena::find(cell, "icon_cost")) crystals->setVisible(!gold);
    if (gui::Widget* coins = petarena::find(cell, "icon_cost2")) coins->setVisible(gold);
    petarena::setText(petarena::find(cell, "txt_cost"), std::to_string(pgs::MallShownPrice(offer)));

    if (gui::Widget* image = petarena::find(cell, "item_img")) {
        if (gui::Widget* holder = petarena::find(image, "item")) {
            holder->setVisible(true);
            // Cells are reused across syncs, so the previous icon is cleared first.
            holder->removeAllChildren();
            holder->removeAllNodes();
            if (UIItemImageView* icon = UIItemImageView::create(&row, kTipsMall, 4, 1)) {
                holder->addChild(icon);
                // Only items of class 0 get the equipment preview built from the offer.
                if (row.itemClass == 0) {
                    // An equipment offer shows what the piece will be: its
                    // stars and how many random and special properties.
                    const pgs::MallEquipPreview preview = pgs::MallPreviewOf(offer);
                    boost::shared_ptr<pgs::ItemEquipment> piece(new pgs::ItemEquipment);
                    piece->templateId = offer.itemTemplateId;
                    piece->stackCount = 1;
                    piece->m_randomPropertyCount = preview.randomProperties;
                    piece->m_specialProperty = preview.specialProperty ? 1 : 0;
                    // The star count is held to 65535 to fit uint16_t, so 70000 shows as 65535.
                    piece->m_starNum = static_cast<uint16_t>(preview.stars > 0xFFFFu ? 0xFFFFu : preview.stars);
                    icon->UpdateUI(piece);
                }
            }
        }
    }
    // A discount of 1, 2 or 3 shows the first, second or third mark; any other value shows none.
    static const char* const kCheap[3] = {"img_cheap_1", "img_cheap_5", "img_cheap_8"};
    for (unsigned int d = 0; d < 3; ++d)
        if (gui::Widget* mark = petarena::find(cell, kCheap[d])) mark->setVisible(offer.discount == d + 1);
    if (gui::Widget* buy = petarena::find(cell, "btn_buy")) {
        FuncAssemble::singleton()->RegTouchEvent(buy, this, touch(&LayerMall::OnClickBuy));
        // The buy button carries the slot too, and OnClickBuy sends it.
        buy->setTag(static_cast<int>(slot));
    }
}

void LayerMall::OnClickBuy(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    const int slot = button->getTag();
    // Guards against buttons that never received a slot tag.
    if (slot < 0 || slot >= static_cast<int>(kSlots)) {
        CCLog("LayerMall: a buy button carries slot %d, not 0 to 5; nothing is sent", slot);
        return;
    }
    pgs::C2S_MallBuyItem buy;
    buy.slot = static_cast<uint32_t>(slot);
    g_SendMsg(&buy);
}

void LayerMall::OnRecvMsgMallBuyItem(MsgData& msg)
{
    pgs::S2C_MallBuyItem bought;
    msg.GetMsg(bought);
    // Slots outside 0 to 5 are ignored, so mallItems is never indexed out of range.
    if (bought.slot >= kSlots) {
        CCLog("LayerMall: the server reports slot %u bought, not 0 to 5; ignored", bought.slot);
        return;
    }
    // The slot is marked empty in the player data with template id 0.
    playerBaseData().mallItems[bought.slot].itemTemplateId = 0;
    gui::Widget* list = find("list_item");
    if (!list || !list->getChildren()) return;
    CCObject* child = nullptr;
    // The first list child tagged with the slot is hidden and disabled rather than removed, so its
    // cell stays available for the next sync.
    CCARRAY_FOREACH(list->getChildren(), child)
    {
        gui::Widget* cell = dynamic_cast<gui::Widget*>(child);
        if (cell && cell->getTag() == static_cast<int>(bought.slot)) {
            cell->setVisible(false);
            cell->setEnabled(false);
            break;
        }
    }
}

unsigned int LayerMall::RefreshPrice() const
{
    // Packs the stored rule back into a record the same way the sync unpacked it, then prices it
    // with the refreshes made so far and the current VIP level.
    pgs::SMallItem rule;
    rule.itemTemplateId = m_fixedRefreshPrice ? 1 : 0;
    rule.count = m_refreshCost;
    rule.price = m_refreshCap;
    return pgs::S2C_MallSyncItemList::RefreshPrice(rule, playerBaseData().mallRefreshTimes,
                                                   DPlayerData::GetInstance()->getCurrentVipLevel());
}

void LayerMall::OnButtonClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Button* button = dynamic_cast<gui::Button*>(sender);
    if (!button) return;
    const std::string name = button->getName();
    if (name == "btn_buyall") {
        ShowMessage(StringTableText("MALL_CONFIRM_BUY_ALL"), this, static_cast<SEL_CallFunc>(&LayerMall::ConfirmBuyAll),
                    MBT_OKCANCEL);
    } else if (name == "btn_refresh") {
        const unsigned int price = RefreshPrice();
        // A price of 0 shows the VIP text. Otherwise the text names the price and the number of
        // the coming refresh: after 2 refreshes it says 3.
        const std::string text =
            price == 0 ? std::string(StringTableText("MALL_CONFIRM_REFRESH_VIP"))
                       : petarena::format("MALL_CONFIRM_REFRESH", price, playerBaseData().mallRefreshTimes + 1);
        ShowMessage(text.c_str(), this, static_cast<SEL_CallFunc>(&LayerMall::ConfirmRefresh), MBT_OKCANCEL);
    } else if (name == "btn_buycoin") {
        if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->ChangeState(MSS_MALL_BUY_COIN);
    } else if (name == "btn_charge") {
        ShowCharge(this);
    }
}

void LayerMall::ConfirmBuyAll()
{
    pgs::C2S_MallBuyItemAll all;
    // Only the request is sent; nothing on screen changes here.
    g_SendMsg(&all);
}

void LayerMall::ConfirmRefresh()
{
    pgs::C2S_MallRefreshItemList refresh;
    g_SendMsg(&refresh);
}
