/*
 * Builds the recharge popup from "vip-charge.json" and keeps it in step with player data. A fixed
 * table of nine packs gives each buy button its prices, first-purchase mark bit and store-build
 * crystal count. init wires every table button to one handler, which finds the pack from the
 * button's parent panel name and passes a price and a product text to the pay view. ShowVipStatus
 * takes any popup, so it can draw the VIP labels, bar and tip into another dialog's widgets;
 * VipProgressPercent does its arithmetic. OnPropUpdate redraws the VIP part or the marks when the
 * matching player property changes.
 */
#include "Classes/scene/activities/Charge.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Classes/DPlayerData.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/CPSprite.h"
#include "Classes/TemplateData.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/activities/VIPDetail.h"
#include "Classes/scene/activities/VipScreenSupport.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/TextFormat.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"
#include "proj.linux/PlatformBridge.h"

using engine::gui::Widget;
namespace pgs = protocol::game_server;

namespace {

constexpr int kPacks = 9;

// One row per buy panel. price is sent in the regular build and appStorePrice in the store build,
// where appStoreCrystals also replaces the panel's crystal label.
struct Pack {
    const char* buyButton;   // "<panel>:btn_buy"
    const char* mark;        // "<panel>:Image_25"
    unsigned int price;
    unsigned int appStorePrice;
    const char* label;
    unsigned int firstPurchaseBit; // 0: no bit (pack 1 has no mark, packs 7-9 are always marked)
    int appStoreCrystals;          // 0: the layout's labels stay
};

// Row i serves panel pnl_buy_(i+1): PackIndex turns "pnl_buy_3" into 2, and init's store loop
// rebuilds panel names the same way, so the rows must stay in panel order.
const Pack kPackTable[kPacks] = {
    {"pnl_buy_1:btn_buy", nullptr, 30, 30, "\xE6\x9C\x88\xE5\x8D\xA1-1", 0, 0},  // 月卡-1
    {"pnl_buy_2:btn_buy", "pnl_buy_2:Image_25", 500, 518, "\xE9\x92\xBB\xE7\x9F\xB3-5000", 0x40, 5180},  // 钻石-5000
    {"pnl_buy_3:btn_buy", "pnl_buy_3:Image_25", 300, 308, "\xE9\x92\xBB\xE7\x9F\xB3-3000", 0x20, 3080},
    {"pnl_buy_4:btn_buy", "pnl_buy_4:Image_25", 100, 108, "\xE9\x92\xBB\xE7\x9F\xB3-1000", 0x10, 1080},
    {"pnl_buy_5:btn_buy", "pnl_buy_5:Image_25", 50, 50, "\xE9\x92\xBB\xE7\x9F\xB3-500", 0x08, 500},
    {"pnl_buy_6:btn_buy", "pnl_buy_6:Image_25", 10, 12, "\xE9\x92\xBB\xE7\x9F\xB3-100", 0x04, 120},
    {"pnl_buy_7:btn_buy", "pnl_buy_7:Image_25", 1000, 1000, "\xE9\x92\xBB\xE7\x9F\xB3-10000", 0, 0},
    {"pnl_buy_8:btn_buy", "pnl_buy_8:Image_25", 2000, 2000, "\xE9\x92\xBB\xE7\x9F\xB3-20000", 0, 0},
    {"pnl_buy_9:btn_buy", "pnl_buy_9:Image_25", 3000, 3000, "\xE9\x92\xBB\xE7\x9F\xB3-30000", 0, 0},
};

} // namespace

void Charge::Show(UILayerEx* owner)
{
    // The dialog is deleted directly if init fails; after doModle, release gives up the reference
    // from new, so the dialog's lifetime rests with what doModle attached it to.
    Charge* dialog = new Charge();
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

bool Charge::init()
{
    // A failed base init or a missing layout makes Show delete the dialog before anything is
    // wired.
    if (!UIPopupLayer::init() || !initRootWidget("vip-charge.json", true)) return false;
    updateDetails();
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&Charge::Onbtn_close));
    addButtonHandler("btn_charge", static_cast<SEL_WidgetHandler>(&Charge::Onbtn_charge));
    // All nine buttons share one handler; the pack is found from the button's parent panel, not
    // from the button itself.
    for (const Pack& pack : kPackTable)
        addButtonHandler(pack.buyButton, static_cast<SEL_WidgetHandler>(&Charge::Onbtn_buy));
    OutClickClose();
    updateFirstPay();
    if (isAppStoreVersion()) {
        // Rows 1 to 5 (panels pnl_buy_2 to pnl_buy_6) are the only ones with store crystal counts.
        // For example, i = 1 writes 5180 into pnl_buy_2:lbl_ug and 518 into pnl_buy_2:lbl_price.
        // Labels missing from the layout are skipped.
        for (int i = 1; i <= 5; ++i) {
            const Pack& pack = kPackTable[i];
            const std::string panel = "pnl_buy_" + std::to_string(i + 1) + ":";
            if (auto* crystals = vipui::find<engine::gui::Label>(this, (panel + "lbl_ug").c_str()))
                crystals->setText(std::to_string(pack.appStoreCrystals));
            if (auto* price = vipui::find<engine::gui::Label>(this, (panel + "lbl_price").c_str()))
                price->setText(std::to_string(pack.appStorePrice));
        }
    }
    updateGiftBen();
    return true;
}

void Charge::ShowVipStatus(UILayerEx::UIPopupLayer* dialog)
{
    unsigned int cur = 0, next = 0, progress = 0;
    const unsigned int level = DPlayerData::GetInstance()->getCurrentVipLevel(cur, next, progress);
    if (auto* bar = vipui::find<engine::gui::LoadingBar>(dialog, "expbar")) {
        // At the top level there is no next threshold to measure against, so the bar is simply
        // filled.
        if (level >= vipui::kTopVipLevel) {
            bar->setPercent(100);
        } else {
            const int percent = VipProgressPercent(cur, next, progress);
            // A result of -1 leaves the bar as it was drawn before, 0 hides it, and 1 to 100 set
            // the fill and show the bar.
            if (percent > 0) {
                bar->setPercent(percent);
                bar->setVisible(true);
            } else if (percent == 0) {
                bar->setVisible(false);
            }
        }
    }
    if (auto* panel = vipui::find<engine::gui::Layout>(dialog, "pnl_info1")) {
        // The old tip is removed first, because this runs again on every totalCharge update and
        // would otherwise stack tips.
        panel->removeAllChildren();
        std::string tip;
        if (level != vipui::kTopVipLevel) {
            // The subtraction is guarded: with next 3000 and a total of 2600 the tip asks for 400
            // more. A total already at or past next gives 0 instead of wrapping the unsigned
            // value.
            const unsigned int missing = next > playerBaseData().totalCharge ? next - playerBaseData().totalCharge : 0;
            tip = safeFormat(StringTableText("VIP_TIP"), {missing, level + 1});
        } else {
            tip = StringTableText("VIP_TIP_MAX");
        }
        if (UIStaticRichText* text = UIStaticRichText::createWithString(tip.c_str(), 0, 0)) {
            const engine::CCSize size = panel->getSize();
            text->setPosition(engine::CCPoint(size.width / 2, size.height / 2));
            panel->addChild(text);
        }
    }
    if (auto* now = vipui::find<engine::gui::LabelBMFont>(dialog, "bmf_vip_now"))
        now->setText(safeFormat("VIP %u", {level}).c_str());
    // At the top level both labels show the same level, since there is no level above it.
    if (auto* nextLabel = vipui::find<engine::gui::LabelBMFont>(dialog, "bmf_vip_next"))
        nextLabel->setText(
            safeFormat("VIP %u", {level >= vipui::kTopVipLevel ? vipui::kTopVipLevel : level + 1}).c_str());
}

int Charge::VipProgressPercent(unsigned int cur, unsigned int next, unsigned int progress)
{
    if (next == 0) return -1;
    if (next <= cur) {
        // Thresholds that do not rise leave no span to measure progress
        // against.
        engine::CCLog("VIP table: the next level's threshold %u is not above the current one %u; the progress bar "
                      "is left as it is: check vipset.txt",
                      next, cur);
        return -1;
    }
    // In 64 bits: a large charge total times 100 does not fit 32.
    const uint64_t percent = uint64_t(progress) * 100u / (uint64_t(next) - cur);
    // progress is not bounded by the span; progress 2500 over a span of 2000 gives 125, which is
    // capped to 100.
    return static_cast<int>(std::min<uint64_t>(percent, 100));
}

void Charge::updateDetails()
{
    ShowVipStatus(this);
}

void Charge::updateFirstPay()
{
    const unsigned int used = playerBaseData().mCardGet;
    // The loop starts at 1 because pack 0 has no mark widget. A mark shows while its bit is clear
    // in mCardGet or the pack has no bit. With mCardGet 0x24, the marks of packs 3 and 6 (bits
    // 0x20 and 0x04) hide and the rest show.
    for (int i = 1; i < kPacks; ++i) {
        const Pack& pack = kPackTable[i];
        auto* mark = vipui::find<engine::gui::ImageView>(this, pack.mark);
        if (!mark) continue;
        mark->setVisible(pack.firstPurchaseBit == 0 || (used & pack.firstPurchaseBit) == 0);
    }
}

void Charge::updateGiftBen()
{
    auto* badge = vipui::find<engine::gui::ImageView>(this, "img_viplvchanged");
    if (!badge) return;
    // The badge is hidden once every VIP gift is claimed; otherwise it is shown and animated. This
    // runs only in init, so it is not refreshed while the dialog stays open.
    if (DPlayerData::GetInstance()->isVipGiftStateAllGetd()) {
        badge->setVisible(false);
        return;
    }
    badge->setVisible(true);
    vipui::animateGiftBadge(badge);
}

int Charge::PackIndex(const std::string& panelName)
{
    // "pnl_buy_" is 8 characters, so a name of that length or shorter carries no number.
    // "pnl_buy_9" parses 9 and gives index 8; "pnl_buy_12" parses 12, and its index of 11 is out
    // of range, so the result is -1.
    if (panelName.size() <= 8) return -1;
    const long number = std::strtol(panelName.c_str() + 8, nullptr, 10);
    const long index = number == 0 ? 0 : number - 1;
    return index >= 0 && index < kPacks ? static_cast<int>(index) : -1;
}

unsigned int Charge::PackPrice(int index, bool appStore)
{
    if (index < 0 || index >= kPacks) return 0;
    return appStore ? kPackTable[index].appStorePrice : kPackTable[index].price;
}

std::string Charge::PackProduct(int index, unsigned int crystals)
{
    if (index < 0 || index >= kPacks) return std::string();
    // The product text is the pack label, a dash and the crystal balance; with a balance of 250
    // the text is the label followed by "-250".
    return std::string(kPackTable[index].label) + "-" + std::to_string(static_cast<int>(crystals));
}

void Charge::Onbtn_buy(Widget* button)
{
    // Buy buttons sit inside their "pnl_buy_N" panel, so the panel's name, not the button's,
    // identifies the pack.
    Widget* panel = button ? dynamic_cast<Widget*>(button->getParent()) : nullptr;
    if (!panel) return;
    const int index = PackIndex(panel->getName());
    if (index < 0) {
        engine::CCLog("recharge: the panel \"%s\" names no pack; the tap is ignored", panel->getName());
        return;
    }
    // The product text is built from the player's crystal balance at tap time, while the price
    // depends on whether this is the store build.
    const std::string product = PackProduct(index, playerBaseData().cristal);
    UIHelperOverlayer::showPayView(PackPrice(index, isAppStoreVersion()), product.c_str());
}

void Charge::Onbtn_close(Widget*)
{
    close(false, false);
}

void Charge::Onbtn_charge(Widget*)
{
    // The root layer is read before the popup closes, and VIPDetail opens over that same layer.
    UILayerEx* owner = GetRootLayer();
    close(false, false);
    VIPDetail::Show(owner);
}

void Charge::OnSelfClicked(engine::CCObject*, engine::gui::TouchEventType event)
{
    if (event == engine::gui::TOUCH_EVENT_ENDED) close(false, false);
}

void Charge::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long)
{
    // Other property types are ignored. A totalCharge change redraws only the VIP labels, bar and
    // tip; an mCardGet change redraws only the pack marks.
    if (type == pgs::SYNC_PROP_TYPE_totalCharge)
        updateDetails();
    else if (type == pgs::SYNC_PROP_TYPE_mCardGet)
        updateFirstPay();
}
