/*
 * Builds and runs the gem level-up popup. Show creates it, init loads the layout and finds the gem
 * among the bag's other items, and updateDetail fills the labels from the gem's config and item
 * row, with updateLuck drawing the luck counter and bar. The plain button sends the level-up
 * request at once; the sure one first asks for confirmation and then sends a JSON request. Item
 * and property notices keep the popup current, following the next-level gem when it appears. Every
 * handler reads m_gemId and m_templateId, which only updateDetail sets.
 */
#include "Classes/scene/items/GemLevelup.h"

#include <algorithm>
#include <cstdio>

#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GemTables.h"
#include "Classes/item/ItemManager.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/WidgetShown.h"
#include "Classes/scene/items/EquipmentEntryPoints.h"
#include "Classes/scene/items/WorkshopSupport.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/UILoadingBar.h"

using namespace engine;
namespace pgs = protocol::game_server;
using ItemPtr = boost::shared_ptr<pgs::ItemBase>;

namespace {
const char* const kGemLevelupLayout = "gem-up.json";

// fluck2 / fluck, 0 when fluck is 0.
unsigned int luckOnFailure(const SGemConfig& gem)
{
    // Guards the division, so a config with fluck 0 gives 0. Otherwise it is integer division:
    // fluck2 30 and fluck 10 give 3, while 25 and 10 give 2.
    return gem.fluck ? gem.fluck2 / gem.fluck : 0;
}
} // namespace

void ShowGemLevelUp(UILayerEx* owner, unsigned long long uniqueId)
{
    GemLevelup::Show(owner, uniqueId);
}

void GemLevelup::Show(UILayerEx* owner, unsigned long long gemId)
{
    GemLevelup* popup = new GemLevelup();
    // A popup that failed init was never shown, so it is deleted directly. Otherwise doModle puts
    // it on the owner, and release gives up the reference this function held.
    if (!popup->init(gemId)) {
        delete popup;
        return;
    }
    popup->doModle(owner);
    popup->release();
}

bool GemLevelup::init(unsigned long long gemId)
{
    if (!UIPopupLayer::init()) return false;
    if (!initRootWidget(kGemLevelupLayout, true)) {
        CCLog("gem level-up not shown: the layout \"%s\" could not be loaded", kGemLevelupLayout);
        return false;
    }
    if (gui::Widget* help = seekWidgetByName("btn_help").get()) help->setTag(10);
    // Cleared first because updateDetail stores only non-zero template ids. A gem whose template
    // id is 0 therefore leaves nothing to show.
    m_templateId = 0;
    // Only the bag's other items are searched, so equipment or worn pieces fail init and nothing
    // opens.
    ItemPtr gem = ItemManager::GetInstance()->GetMiscItem(gemId);
    if (!gem) {
        CCLog("gem level-up not shown: item %llu is not in the bag's other items", gemId);
        return false;
    }
    updateDetail(gem->uniqueId, gem->templateId);
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&GemLevelup::Onbtn_close));
    addButtonHandler("btn_up", static_cast<SEL_WidgetHandler>(&GemLevelup::Onbtn_up));
    addButtonHandler("btn_luckup", static_cast<SEL_WidgetHandler>(&GemLevelup::Onbtn_luckup));
    addButtonHandler("btn_help", static_cast<SEL_WidgetHandler>(&GemLevelup::Onbtn_help));
    OutClickClose();
    return true;
}

void GemLevelup::updateDetail(unsigned long long gemId, unsigned int templateId)
{
    // A template id of 0 means: redraw the gem already stored. The notice handlers call it with
    // (0, 0) for this.
    if (templateId != 0) {
        m_gemId = gemId;
        m_templateId = templateId;
    }
    const SGemConfig* gem = SGemConfig::GetConfig(m_templateId);
    const ItemDataStruct* row = TemplateData::Instance()->GetItemData(m_templateId);
    // With no gem config or item row, the widgets keep whatever they showed before.
    if (!gem || !row) return;
    const pgs::SPlayerBaseData& player = playerBaseData();

    workshop::setLabel(seekWidgetByName("labCriTip").get(), workshop::format("SD_GEM_LUCKLVUP", {gem->cricost}));
    if (gem->fluck != 0)
        workshop::setLabel(seekWidgetByName("labCriluck").get(),
                           workshop::format("SD_GEM_LUCKLVUPFAIL", {luckOnFailure(*gem)}));
    if (gui::Widget* holder = seekWidgetByName("item_img_main:item").get()) {
        holder->setVisible(true);
        // Old children are removed first so that repeated redraws do not stack icons.
        holder->removeAllChildren();
        if (UIItemImageView* icon = UIItemImageView::create(row, workshop::kTltPlayerBody, 1, 1)) holder->addChild(icon);
    }
    workshop::setLabel(seekWidgetByName("Label_23").get(), row->name.text());

    gui::Widget* expendItem = seekWidgetByName("Label_expend1").get();
    gui::Widget* expendMoney = seekWidgetByName("Label_expend2").get();
    // A nextid of 0 marks the top level. The luck widgets and the item cost are hidden, the money
    // label shows the top-level text instead of a price, and nothing more is drawn.
    if (gem->nextid == 0) {
        showTouchable(seekWidgetByName("lbl_luck").get(), false);
        showTouchable(seekWidgetByName("luck_bar").get(), false);
        showTouchable(expendItem, false);
        workshop::setLabel(expendMoney, StringTableText("SD_GEM_TOP"));
        return;
    }
    updateLuck();
    workshop::setLabel(expendMoney, workshop::format("SD_MONEY_NEED", {gem->costmoney, player.money}));
    // The item cost is shown only when both its id and count are non-zero. It gives the cost
    // item's name, the count needed and the count in the backpack.
    if (gem->costid != 0 && gem->costnum != 0) {
        showTouchable(expendItem, true);
        if (const ItemDataStruct* cost = TemplateData::Instance()->GetItemData(gem->costid))
            workshop::setLabel(expendItem,
                               workshop::format("SD_GEM_NEED", {cost->name.text(), gem->costnum,
                                                                ItemManager::GetInstance()->GetItemCountFromBacpackByTemplateId(gem->costid)}));
    } else {
        showTouchable(expendItem, false);
    }
}

void GemLevelup::updateLuck()
{
    const SGemConfig* gem = SGemConfig::GetConfig(m_templateId);
    if (!gem) return;
    gui::Widget* luck = seekWidgetByName("lbl_luck").get();
    gui::LoadingBar* bar = dynamic_cast<gui::LoadingBar*>(seekWidgetByName("luck_bar").get());
    // Checked again here because property notices call updateLuck without going through
    // updateDetail.
    if (gem->nextid == 0) {
        showTouchable(luck, false);
        showTouchable(bar, false);
        return;
    }
    const uint32_t have = playerBaseData().gemExp;
    char text[48];
    std::snprintf(text, sizeof text, "%u/%u", have, gem->mluck);
    workshop::setLabel(luck, text);
    // Computed in 64 bits, with mluck raised to at least 1, so a large gemExp cannot overflow and
    // an mluck of 0 cannot divide by zero. Luck 45 of 200 gives 22; 0 hides the bar; 300 of 200
    // gives 150, which is clamped to 100.
    const uint64_t percent = uint64_t(have) * 100 / std::max(gem->mluck, 1u);
    if (bar) {
        if (percent == 0) {
            bar->setVisible(false);
        } else {
            bar->setVisible(true);
            bar->setPercent(static_cast<int>(std::min<uint64_t>(percent, 100)));
        }
    }
}

void GemLevelup::Onbtn_up(gui::Widget*)
{
    // Only the gem's unique id is sent; the outcome comes back through item notices.
    pgs::C2S_GemLevelup up;
    up.uniqueId = m_gemId;
    g_SendMsg(&up);
}

void GemLevelup::Onbtn_luckup(gui::Widget*)
{
    const SGemConfig* gem = SGemConfig::GetConfig(m_templateId);
    // A config without a critical cost offers no sure level-up, so the button does nothing.
    if (!gem || gem->cricost == 0) return;
    ShowMessage(workshop::format("SD_GEM_LUCKLVUPCOM", {gem->cricost, luckOnFailure(*gem)}).c_str(), this,
                static_cast<SEL_CallFunc>(&GemLevelup::OnLuckUp), MBT_OKCANCEL);
}

void GemLevelup::OnLuckUp()
{
    char text[96];
    // The JSON is written by hand, with the unique id as a quoted decimal string. Even a 20-digit
    // id fits well inside the 96 bytes.
    std::snprintf(text, sizeof text, "{\"ptype\":\"gem_crilv\",\"uniqueId\":\"%llu\"}", m_gemId);
    sendJsonMessage(text);
}

void GemLevelup::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void GemLevelup::Onbtn_help(gui::Widget*) {}

void GemLevelup::OnSelfClicked(CCObject* sender, gui::TouchEventType event)
{
    UIPopupLayer::OnSelfClicked(sender, event);
}

void GemLevelup::OnItemUpdate(SYNC_UPDATE_EVENT_TYPE event, pgs::PACKAGE_TYPE, unsigned long long, ItemPtr& item,
                              ItemPtr& other)
{
    if (!GetRootLayer()) return;
    const SGemConfig* shown = SGemConfig::GetConfig(m_templateId);
    if (!shown) return;
    // For a removal the code looks at the other item; for any other event it looks at the item
    // itself.
    const ItemPtr& looked = event == SUET_REMOVE ? other : item;
    if (!looked) return;
    // When a new item carries the shown gem's nextid, the level-up worked. For example, if the
    // shown gem's nextid is 5002 and an item of template 5002 arrives, the popup switches to that
    // item's unique id and template.
    if (event != SUET_REMOVE && shown->nextid != 0 && looked->templateId == shown->nextid) {
        // The level-up worked: the popup follows the new gem.
        updateDetail(looked->uniqueId, looked->templateId);
        return;
    }
    // Any other notice about an item that has a gem config redraws the current gem. Notices about
    // items without a gem config are ignored.
    if (SGemConfig::GetConfig(looked->templateId)) updateDetail(0, 0);
}

void GemLevelup::OnPropUpdate(pgs::SYNC_PROP_TYPE type, long long, long long)
{
    // Luck changes redraw only the luck widgets. Money changes need the full redraw, because the
    // money label is built in updateDetail.
    if (type == pgs::SYNC_PROP_TYPE_gemExp)
        updateLuck();
    else if (type == pgs::SYNC_PROP_TYPE_money)
        updateDetail(0, 0);
}
