/*
 * Holds two popups: the gift list and the gift-code entry it opens. DlgGift registers for messages
 * 88, 97 and 99 in onEnter and then asks for the achievement list. Message 97 fills the list
 * through UpdateUI, 88 removes the claimed row by achievement id, and a JSON notice with ptype
 * "DlgGift_showcdk" reveals the code button. Each claimable row's get button carries the
 * achievement id in its tag, which OnClickRequestAward sends back in a claim. onExit undoes the
 * registrations. DlgCDKey sends the typed code on confirm and can paste text from the clipboard.
 */
#include "Classes/scene/activities/DlgGift.h"

#include "Classes/item/UIItemImageView.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/WidgetShown.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/social/MercenaryArenaHelpers.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCDevice.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "extensions/studio/Json/JsonTextParser.h"

#include <rapidjson/document.h>

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

gui::Widget* giftPart(gui::Widget* row, const char* path)
{
    // Looks up a widget by name below the row and returns a raw pointer, or null when there is
    // none.
    return UIHelperOverlayer::seekWidgetByName(row, path).get();
}

// The label "txt" of a row's text panel, or null (a row may lack it).
gui::Widget* textIn(gui::Widget* row, const char* panel)
{
    gui::Widget* p = gui::UIHelper::seekWidgetByName(row, panel);
    // Both steps may fail; a missing panel or label yields null.
    return p ? gui::UIHelper::seekWidgetByName(p, "txt") : nullptr;
}

} // namespace

// ---- Gifts -----------------------------------------------------------------------------

void DlgGift::Show(UILayerEx* owner)
{
    DlgGift* dialog = new DlgGift();
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

bool DlgGift::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("dialog-gift.json", true)) return false;
    // Hidden until the server says gift codes are taken.
    showTouchable(seekWidgetByName("btn_cdk").get(), false);
    typedef SEL_WidgetHandler H;
    addButtonHandler("btn_close", static_cast<H>(&DlgGift::Onbtn_close));
    addButtonHandler("btn_cdk", static_cast<H>(&DlgGift::Onbtn_cdk));
    OutClickClose();
    return true;
}

void DlgGift::onEnter()
{
    UIPopupLayer::onEnter();
    // The delegates are registered only while the dialog is in the scene; onExit removes them all.
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        d->RegMsgDelegate(88, this, msgdispatch_selector(DlgGift::OnRecvSyncAchievementAward), true);
        d->RegMsgDelegate(97, this, msgdispatch_selector(DlgGift::OnRecvSyncAchievementItem), true);
        d->RegMsgDelegate(99, this, msgdispatch_selector(DlgGift::OnRecvMsgJsonMsg), true);
    }
    // The request is sent after registration, so the list reply (97) can be handled when it
    // arrives.
    pgs::C2S_RequestAchievementList ask;
    g_SendMsg(&ask);
}

void DlgGift::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void DlgGift::OnSelfClicked(CCObject*, gui::TouchEventType event)
{
    if (event == gui::TOUCH_EVENT_ENDED) close(false, false);
}

void DlgGift::OnRecvSyncAchievementItem(MsgData& msg)
{
    pgs::S2C_SyncSAchievementItem list;
    msg.GetMsg(list);
    UpdateUI(list.items);
}

void DlgGift::UpdateUI(std::vector<pgs::SAchievementItem>& items)
{
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("scv_list").get());
    // An empty item list or a missing list widget leaves the list untouched.
    if (!list || items.empty()) return;
    gui::Widget* rowTemplate = FuncAssemble::singleton()->LoadWidgetFromJsonFile("dialog-gift-item.json");
    if (!rowTemplate) {
        CCLog("DlgGift: the row layout \"dialog-gift-item.json\" cannot be loaded; no gifts are shown");
        return;
    }
    for (pgs::SAchievementItem& item : items) {
        gui::Widget* row = rowTemplate->clone();
        if (!row) continue;
        gui::ImageView* icon = dynamic_cast<gui::ImageView*>(giftPart(row, "img_icon"));
        gui::Widget* get = giftPart(row, "btn_get");
        gui::Widget* notYet = giftPart(row, "lbl_notok");
        // A row without any of the three parts is skipped entirely, so no half-built row reaches
        // the list.
        if (!icon || !get || !notYet) {
            CCLog("DlgGift: the row layout lacks \"img_icon\", \"btn_get\" or \"lbl_notok\"; gift %u is not shown",
                  item.achievementId);
            continue;
        }
        // The row's tag holds the achievement id; OnRecvSyncAchievementAward matches rows against
        // this tag.
        row->setTag(static_cast<int>(item.achievementId));
        petarena::setText(textIn(row, "pnl_info1"), item.description);
        petarena::setText(textIn(row, "pnl_info2"), item.awardText);
        // The icon slot is cleared first, so only the item icon is left in it.
        icon->removeAllChildren();
        if (item.itemTemplateId != 0) {
            // An icon that cannot be made (no table row) is left out.
            if (UIItemImageView* view = UIItemImageView::create(item.itemTemplateId, 0, 4, 1)) icon->addChild(view);
            else CCLog("DlgGift: no item icon for template %u; gift %u shows none", item.itemTemplateId,
                       item.achievementId);
        }
        if (item.canTake) {
            showTouchable(get, true);
            // The get button also carries the id, because the touch handler receives only the
            // button.
            get->setTag(static_cast<int>(item.achievementId));
            FuncAssemble::singleton()->RegTouchEvent(get, this,
                                                     static_cast<FuncAssemble::SEL_Touch>(&DlgGift::OnClickRequestAward));
            notYet->setVisible(false);
        } else {
            showTouchable(get, false);
            // Rows that cannot be claimed yet keep the get button hidden and show the not-yet
            // label instead.
            notYet->setVisible(true);
        }
        list->pushBackCustomItem(row);
    }
}

void DlgGift::OnRecvSyncAchievementAward(MsgData& msg)
{
    pgs::S2C_SyncAchievementAward award;
    msg.GetMsg(award);
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("scv_list").get());
    // The item count is re-checked on each pass. Only the first row whose tag matches the id is
    // removed; the loop then stops.
    for (unsigned int i = 0; list && list->getItems() && i < list->getItems()->count(); ++i) {
        gui::Widget* row = list->getItem(i);
        // The tag is cast back to uint32_t so that ids above INT_MAX, stored as negative ints,
        // still compare equal.
        if (row && static_cast<uint32_t>(row->getTag()) == award.achievementId) {
            list->removeItem(static_cast<int>(i));
            break;
        }
    }
    // The HUD's achievement counter is hidden after every award message, whether or not a row
    // matched.
    if (LayerRoot* root = LayerRoot::sharedLayerRoot()) root->SetVisbleAchievementCounter(false);
}

void DlgGift::OnRecvMsgJsonMsg(MsgData& msg)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    // An empty text or one that starts with a NUL is dropped before parsing.
    if (json.json.empty() || json.json[0] == '\0') return;
    rapidjson::Document reply;
    // Text that does not parse, or parses to something other than an object, is ignored.
    if (!engine::extension::parseJsonText(reply, json.json, "server notice") || !reply.IsObject()) return;
    auto ptype = reply.FindMember("ptype");
    if (ptype == reply.MemberEnd() || !ptype->value.IsString()) return;
    // Any other ptype is ignored.
    if (std::string(ptype->value.GetString()) == "DlgGift_showcdk") showTouchable(seekWidgetByName("btn_cdk").get(), true);
}

void DlgGift::OnClickRequestAward(CCObject* sender, gui::TouchEventType event)
{
    // A claim is sent only on touch end. The row stays in the list until message 88 confirms the
    // award.
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    pgs::C2S_RequestAchievementAward claim;
    // The achievement id comes back from the tag set in UpdateUI.
    claim.achievementId = static_cast<uint32_t>(button->getTag());
    g_SendMsg(&claim);
}

void DlgGift::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgGift::Onbtn_cdk(gui::Widget*)
{
    // The code dialog opens over the same root layer, and the gift list stays open beneath it.
    DlgCDKey::Show(GetRootLayer());
}

// ---- Gift code -------------------------------------------------------------------------

void DlgCDKey::Show(UILayerEx* owner)
{
    DlgCDKey* dialog = new DlgCDKey();
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

bool DlgCDKey::init()
{
    // Unlike DlgGift, this dialog does not call OutClickClose, so only its buttons close it.
    if (!UIPopupLayer::init() || !initRootWidget("cdkey.json", true)) return false;
    typedef SEL_WidgetHandler H;
    addButtonHandler("btn_close", static_cast<H>(&DlgCDKey::Onbtn_close));
    addButtonHandler("btn_yes", static_cast<H>(&DlgCDKey::Onbtn_yes));
    addButtonHandler("btn_paste", static_cast<H>(&DlgCDKey::Onbtn_paste));
    return true;
}

void DlgCDKey::onEnter()
{
    UIPopupLayer::onEnter();
}

void DlgCDKey::onExit()
{
    // All of this dialog's message delegates are removed on exit.
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void DlgCDKey::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgCDKey::Onbtn_yes(gui::Widget*)
{
    // The dialog closes first; the text field is then read and its text is sent as typed.
    close(false, false);
    // If the layout has no "txt_cdk" field, nothing is sent.
    if (gui::TextField* field = dynamic_cast<gui::TextField*>(seekWidgetByName("txt_cdk").get())) {
        pgs::C2S_UseCard card;
        card.code = field->getStringValue();
        g_SendMsg(&card);
    }
}

void DlgCDKey::Onbtn_paste(gui::Widget*)
{
    // Pasting replaces the field's whole text with the clipboard text rather than inserting it at
    // a cursor.
    if (gui::TextField* field = dynamic_cast<gui::TextField*>(seekWidgetByName("txt_cdk").get()))
        field->setText(CCDevice::getClipboardText());
}
