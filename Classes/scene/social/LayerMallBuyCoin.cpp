/*
 * Shows the coin exchange tab of the mall: the player header, the purchases left today under the
 * VIP table, and the exchange terms, with OK/Cancel prompts before buying once or buying all.
 * OnChangeDeviceOrientation builds the layout, binds every button to OnButtonClick and calls
 * UpdateUI to fill it. After that, OnPropUpdate keeps the money, diamonds and purchase count
 * current. The mall button switches back to the mall state.
 */
#include "Classes/scene/social/LayerMallBuyCoin.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GemTables.h"
#include "Classes/TemplateData/TemplateVIPSet.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/social/MercenaryArenaHelpers.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/ActivityHooks.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/utility/TextFormat.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

} // namespace

// Two-phase creation: a failed init deletes the object, and a good one is autoreleased for the
// caller to retain or attach.
LayerMallBuyCoin* LayerMallBuyCoin::create()
{
    LayerMallBuyCoin* layer = new LayerMallBuyCoin();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerMallBuyCoin::init()
{
    if (!UILayerEx::init()) return false;
    m_root = nullptr;
    return true;
}

void LayerMallBuyCoin::onEnter()
{
    UILayerEx::onEnter();
    // Lights the mall tab and dims this one, the reverse of what LayerMall sets.
    if (gui::Button* mall = dynamic_cast<gui::Button*>(find("btn_goblin"))) mall->setBright(true);
    if (gui::Button* self = dynamic_cast<gui::Button*>(find("btn_buycoin"))) self->setBright(false);
}

void LayerMallBuyCoin::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UILayerEx::onExit();
}

gui::Widget* LayerMallBuyCoin::find(const char* path) const
{
    return petarena::find(m_root, path);
}

void LayerMallBuyCoin::OnChangeDeviceOrientation(ScreenOrientation)
{
    gui::Widget* layout = m_root;
    // When no layout can be loaded, the current one and its labels stay as they were.
    if (!SceneMain::LoadNewWidgetByScreenOrientation(layout, "shop_buycoin") || !layout) return;
    if (m_root) m_root->removeFromParentAndCleanup(false);
    m_root = layout;
    addWidget(m_root);
    UIHelperOverlayer::TraverseRestore(m_root);
    const FuncAssemble::SEL_Touch handler = static_cast<FuncAssemble::SEL_Touch>(&LayerMallBuyCoin::OnButtonClick);
    TraverseAll(m_root, BindButtons(this, handler, true));
    FuncAssemble::singleton()->RegTouchEvent(m_root, this, handler);
    // UpdateUI runs after the new layout is in place, so its labels get filled rather than the old
    // ones.
    UpdateUI();
}

bool LayerMallBuyCoin::PurchasesLeft(unsigned int vipLevel, unsigned int made, unsigned int* left)
{
    const VIPSet* row = TemplateVIPSet::GetVIPSet(vipLevel);
    if (!row) return false;
    *left = row->buyGold > made ? row->buyGold - made : 0;
    return true;
}

void LayerMallBuyCoin::showPurchasesLeft()
{
    const unsigned int vip = DPlayerData::GetInstance()->getCurrentVipLevel();
    unsigned int left = 0;
    // With no VIP row, the label keeps its previous text.
    if (!PurchasesLeft(vip, playerBaseData().mallBuyCoinTimes, &left)) {
        CCLog("LayerMallBuyCoin: the VIP table has no row for level %u; the purchases left are not shown", vip);
        return;
    }
    petarena::setText(find("lbl_left"), petarena::format("SD02_MALL_BUY_COIN_TIMES", left));
}

void LayerMallBuyCoin::UpdateUI()
{
    const pgs::SPlayerBaseData& b = playerBaseData();
    const unsigned int vip = DPlayerData::GetInstance()->getCurrentVipLevel();
    petarena::setText(find("lab_lv"), "Lv." + std::to_string(static_cast<int>(b.level)));
    petarena::setText(find("lab_money"), std::to_string(static_cast<int>(b.money)));
    petarena::setText(find("lab_zuan"), std::to_string(static_cast<int>(b.cristal)));
    petarena::setText(find("lab_vip"), "VIP " + std::to_string(vip));
    showPurchasesLeft();

    // Without a row, the header and purchases left are already shown, but the three term labels
    // keep their old text.
    const SMallBuyCoinConfig* terms = SMallBuyCoinConfig::GetConfig(vip);
    if (!terms) {
        CCLog("LayerMallBuyCoin: \"mall_buy_coin.txt\" has no row for VIP level %u; the exchange terms are not shown",
              vip);
        return;
    }
    petarena::setText(find("lbl_vip"), petarena::format("SD02_MALL_BUY_COIN_VIP_DESC", vip, terms->buyTimes));
    // Held to the largest number the text can show.
    const uint64_t gold = std::min<uint64_t>(uint64_t(b.level) * kGoldPerLevel, UINT32_MAX);
    // The amount grows with the player's level.
    petarena::setText(find("lbl_coin"), petarena::format("SD02_MALL_BUY_COIN", static_cast<unsigned int>(gold)));
    petarena::setText(find("lbl_ug"), petarena::format("SD02_MALL_BUY_COIN_COST", kCrystalsPerPurchase));
}

void LayerMallBuyCoin::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long newValue)
{
    switch (type) {
    case pgs::SYNC_PROP_TYPE_mallBuyCoinTimes:
        showPurchasesLeft();
        // The cost text is redrawn only when the exchange table has a row for the VIP level,
        // matching UpdateUI.
        if (SMallBuyCoinConfig::GetConfig(DPlayerData::GetInstance()->getCurrentVipLevel()))
            petarena::setText(find("lbl_ug"), petarena::format("SD02_MALL_BUY_COIN_COST", kCrystalsPerPurchase));
        break;
    case pgs::SYNC_PROP_TYPE_money:
        petarena::setText(find("lab_money"), std::to_string(static_cast<int>(newValue)));
        break;
    case pgs::SYNC_PROP_TYPE_cristal:
        petarena::setText(find("lab_zuan"), std::to_string(static_cast<int>(newValue)));
        break;
    // Other properties do not appear on this tab.
    default: break;
    }
}

void LayerMallBuyCoin::OnButtonClick(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Button* button = dynamic_cast<gui::Button*>(sender);
    if (!button) return;
    const std::string name = button->getName();
    if (name == "btn_goblin") {
        // Returns to the mall state; the mall's own onEnter then asks for fresh offers.
        if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->ChangeState(MSS_MALL);
    } else if (name == "btn_refresh") {
        // The buy-once button carries this name in the layout.
        ShowMessage(petarena::format("MALL_CONFIRM_BUY_GOLD", kCrystalsPerPurchase).c_str(), this,
                    static_cast<SEL_CallFunc>(&LayerMallBuyCoin::ConfirmBuy), MBT_OKCANCEL);
    } else if (name == "btn_buyall") {
        // Buying all is confirmed first, and the box calls ConfirmBuyAll on OK.
        ShowMessage(StringTableText("MALL_CONFIRM_BUYGOLD_ALL"), this,
                    static_cast<SEL_CallFunc>(&LayerMallBuyCoin::ConfirmBuyAll), MBT_OKCANCEL);
    } else if (name == "btn_charge") {
        ShowCharge(this);
    }
}

void LayerMallBuyCoin::ConfirmBuy()
{
    pgs::C2S_MallBuyCoin buy;
    // Only the request is sent; the counts shown change when the property updates arrive.
    g_SendMsg(&buy);
}

void LayerMallBuyCoin::ConfirmBuyAll()
{
    pgs::C2S_MallBuyCoinAll all;
    g_SendMsg(&all);
}
