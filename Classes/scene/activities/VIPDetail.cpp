/*
 * Shows one VIP level's privileges per page and lets the player claim that level's gift. Show
 * builds and opens the dialog. init picks the first page, using the gift state when it is nonzero
 * and otherwise the player's VIP level, then wires the buttons. updateDetails rebuilds the title
 * and description from the VIP table row and then refreshes the claim button through
 * updateGiftBen. While the dialog is on stage it listens for server JSON messages, and on a
 * "vipgift_state" notice updateGiftGoNext moves on to the next claimable page or refreshes this
 * one.
 */
#include "Classes/scene/activities/VIPDetail.h"

#include <algorithm>
#include <string>

#include <rapidjson/document.h>

#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/TemplateVIPSet.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/activities/Charge.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/activities/VipScreenSupport.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/TextFormat.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/Layouts/UILayout.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/Json/JsonTextParser.h"

using engine::gui::Widget;
namespace pgs = protocol::game_server;

namespace {

// The page text is cut to what the description's 2048-byte buffer holds.
constexpr size_t kDescriptionBytes = 2047;

} // namespace

void VIPDetail::Show(UILayerEx* owner)
{
    VIPDetail* dialog = new VIPDetail();
    // When init fails, the object is deleted at once; after doModle, the reference taken by new is
    // released.
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

bool VIPDetail::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("vip.json", true)) return false;
    // 0 lies outside the clamped range 1..15, so the first updateDetails call never matches it and
    // always builds the page.
    m_pageLevel = 0;
    if (auto* times = vipui::find<engine::gui::Label>(this, "lbl_times")) times->removeFromParent();
    Charge::ShowVipStatus(this);
    const DPlayerData* player = DPlayerData::GetInstance();
    const unsigned int first = player->getVipGiftCurrState();
    // Example: gift state 0 at VIP level 4 opens page 4, while gift state 2 opens page 2 whatever
    // the level.
    updateDetails(static_cast<int>(first != 0 ? first : player->getCurrentVipLevel()));
    typedef SEL_WidgetHandler H;
    addButtonHandler("btn_next", static_cast<H>(&VIPDetail::Onbtn_next));
    addButtonHandler("btn_prev", static_cast<H>(&VIPDetail::Onbtn_prev));
    addButtonHandler("btn_close", static_cast<H>(&VIPDetail::Onbtn_close));
    addButtonHandler("btn_charge", static_cast<H>(&VIPDetail::Onbtn_charge));
    addButtonHandler("btn_charge_receive", static_cast<H>(&VIPDetail::Onbtn_charge_receive));
    OutClickClose();
    return true;
}

void VIPDetail::onEnter()
{
    // Registered on enter and dropped on exit, so gift notices reach the dialog only while it is
    // on stage.
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(pgs::S2C_JsonMsg::kMsgId, this, msgdispatch_selector(VIPDetail::OnRecvMsgJsonMsg));
    UIPopupLayer::onEnter();
}

void VIPDetail::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void VIPDetail::updateDetails(int level)
{
    // Paging past either end clamps back to the shown level and returns. Prev on page 1 asks for
    // 0, clamps to 1 and stops; next on page 15 asks for 16 and stops.
    level = std::clamp(level, 1, static_cast<int>(vipui::kTopVipLevel));
    if (level == m_pageLevel) return;
    // Stored before the look-ups below, so a level whose page or table row is missing still counts
    // as shown. A repeat call then returns early, and the claim button is not refreshed for that
    // level.
    m_pageLevel = level;
    auto* page = vipui::find<engine::gui::Layout>(this, "pnl_vip_0");
    if (!page) return;
    const engine::CCSize size = page->getSize();
    const VIPSet* row = TemplateVIPSet::GetVIPSet(static_cast<unsigned int>(level));
    if (!row) {
        engine::CCLog("VIP details: the VIP table has no row for level %d; the page stays as it was", level);
        return;
    }
    // The previous title is found by name and removed, so titles do not pile up across page turns.
    if (Widget* old = seekWidgetByName("lbl_vip").get()) old->removeFromParent();
    const std::string title = safeFormat(StringTableText("VIP_TITLE"), {row->lv});
    if (UIStaticRichText* text = UIStaticRichText::createWithString(title.c_str(), 0, 0)) {
        // Centred horizontally, 40 units below the page's top edge.
        text->setPosition(engine::CCPoint(size.width / 2, size.height - 40));
        text->setName("lbl_vip");
        page->addChild(text);
    }
    auto* list = dynamic_cast<engine::gui::ListView*>(
        UIHelperOverlayer::seekWidgetByName(page, "List_des").get());
    if (list) {
        list->removeAllItems();
        // The mercenary line says present or absent depending on the row's tenmercenaryCulture.
        const char* function =
            StringTableText(row->tenmercenaryCulture != 0 ? "PLAYER_HAVE_FUNCTION" : "PLAYER_NO_FUNCTION");
        // The arguments go in this fixed order, so the string-table format must consume them in
        // the same order. The result is cut to kDescriptionBytes.
        const std::string description = utf8Prefix(
            safeFormat(StringTableText("VIP_STRINGS"),
                       {row->diamond, level, row->vipgift.text(), row->eliteChallenge, row->quickBattle,
                        row->bossChallenge, row->buyGold, row->additionalBossAward.text(),
                        row->mercenaryCulture.text(), row->remark.text(), function, row->remark_essence.text(),
                        row->function_boss.text(), row->arena_award.text(), row->labaFirst, row->labaSecond,
                        row->labaThird}),
            kDescriptionBytes);
        const engine::CCSize listSize = list->getSize();
        // The text width keeps a margin of 20 units, and a list 20 wide or narrower gives width 0.
        // Example: a list 300 wide gives 280.
        const unsigned int width = listSize.width > 20 ? static_cast<unsigned int>(listSize.width - 20) : 0;
        if (UIStaticRichText* text = UIStaticRichText::createWithString(description.c_str(), width, 3)) {
            text->setPosition(engine::CCPoint(listSize.width / 2, listSize.height / 2));
            text->setName("lbl_info");
            list->pushBackCustomItem(text);
        }
    }
    updateGiftBen();
}

void VIPDetail::updateGiftBen()
{
    auto* button = vipui::find<engine::gui::Button>(this, "btn_charge_receive");
    if (!button) return;
    // Disabled when the shown level's gift cannot be claimed; only the enabled path shows and
    // animates the badge.
    if (!DPlayerData::GetInstance()->isCanGetVipGift(static_cast<unsigned int>(m_pageLevel))) {
        button->setEnabled(false);
        return;
    }
    button->setEnabled(true);
    auto* badge = dynamic_cast<engine::gui::ImageView*>(
        UIHelperOverlayer::seekWidgetByName(button, "img_viplvchanged").get());
    if (!badge) return;
    badge->setVisible(true);
    // The animation is replaced by tag, so repeated refreshes do not stack animations.
    vipui::animateGiftBadge(badge);
}

void VIPDetail::updateGiftGoNext()
{
    // Example: after claiming level 3, page 4 opens if its gift can be claimed; otherwise page 3's
    // claim button is refreshed.
    if (DPlayerData::GetInstance()->isCanGetVipGift(static_cast<unsigned int>(m_pageLevel + 1)))
        updateDetails(m_pageLevel + 1);
    else
        updateGiftBen();
}

void VIPDetail::Onbtn_next(Widget*)
{
    updateDetails(m_pageLevel + 1);
}

void VIPDetail::Onbtn_prev(Widget*)
{
    updateDetails(m_pageLevel - 1);
}

void VIPDetail::Onbtn_close(Widget*)
{
    close(false, false);
}

void VIPDetail::OnSelfClicked(engine::CCObject*, engine::gui::TouchEventType event)
{
    if (event == engine::gui::TOUCH_EVENT_ENDED) close(false, false);
}

void VIPDetail::Onbtn_charge(Widget*)
{
    // The root layer is read before close, so the recharge screen opens on the same owner.
    UILayerEx* owner = GetRootLayer();
    close(false, false);
    Charge::Show(owner);
}

void VIPDetail::Onbtn_charge_receive(Widget*)
{
    pgs::C2S_JsonMsg claim;
    // The level is sent as a quoted string: page 3 sends "getindex":"3". The dialog changes only
    // when the server's notice arrives.
    claim.json = safeFormat("{\"ptype\":\"vipgift_get\",\"getindex\":\"%d\"}", {m_pageLevel});
    g_SendMsg(&claim);
}

void VIPDetail::OnRecvMsgJsonMsg(MsgData& msg)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    // A payload that is empty or starts with a NUL byte is skipped before parsing.
    if (json.json.empty() || json.json[0] == '\0') return;
    rapidjson::Document doc;
    if (!engine::extension::parseJsonText(doc, json.json, "server notice") || !doc.IsObject()) return;
    const auto ptype = doc.FindMember("ptype");
    if (ptype == doc.MemberEnd() || !ptype->value.IsString()) return;
    // Every other ptype is ignored here.
    if (std::string(ptype->value.GetString()) == "vipgift_state") updateGiftGoNext();
}
