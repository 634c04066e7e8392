/*
 * Implements three popups: a player profile, a title list and a self-introduction editor. The
 * profile fills its labels from the DPlayerData singleton during init. It then sends JSON asks,
 * and the replies come back as S2C_JsonMsg messages that the popup hands to the ptype handlers it
 * registered in init. Binary message delegates are registered in onEnter and all removed in
 * onExit, and the per-frame update counts the buff timer down. The title list builds its rows from
 * a "newbilitylist" reply and sends a change only on close, when the choice differs from the one
 * at open. The editor sends the typed signature, and the S2C_UpdateSelfIntroduce reply is stored
 * in the player data and shown on the profile.
 */
#include "Classes/scene/main/PlayerInfo.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Classes/AppDelegate.h"
#include "Classes/DPlayerData.h"
#include "Classes/CPSprite.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/scene/main/JsonFields.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/hoverlayer/ActivityHooks.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/social/SocialScreenUtil.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/TextFormat.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"

using engine::gui::Widget;
namespace pgs = protocol::game_server;

namespace {

// Widget path prefix of the profile panel; child names are appended after a ':' separator.
const char* const kProfilePanel = "Panel_29:Panel_3";
const char* const kSignature = "Panel_29:Panel_20_0:lbl_sig";
// Cap handed to the editor's text field through setMaxLength.
const unsigned int kSignatureLength = 40;

// Returns null when the path finds nothing or the widget is not a Label, so every caller checks
// the result.
engine::gui::Label* label(UILayerEx::UIPopupLayer* popup, const std::string& path)
{
    return dynamic_cast<engine::gui::Label*>(popup->seekWidgetByName(path.c_str()).get());
}

// The label keeps the start of its layout caption (that many bytes, never
// half a character) and shows the value after it.
void setCaptioned(engine::gui::Label* l, size_t captionBytes, const char* format, const FmtArg& value)
{
    if (!l) return;
    // A label with no string value gives an empty caption; the format then receives the caption
    // first and the value second.
    const std::string caption = utf8Prefix(l->getStringValue() ? l->getStringValue() : "", captionBytes);
    l->setText(safeFormat(format, {caption, value}));
}

std::string text(const rapidjson::Value* v)
{
    // Builds the string from the explicit length, so embedded NULs are kept; a null or non-string
    // value gives an empty string.
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

int integer(const rapidjson::Value* v)
{
    // Missing or non-integer values read as 0, which is also the "no title" id used by the title
    // list.
    return v && v->IsInt() ? v->GetInt() : 0;
}

// Hands the side-channel text of a message to the popup's ptype map. The
// message stays unhandled, so later handlers of id 99 see it too.
void dispatchJson(MsgDispatcher::MsgDelegate::MsgData& msg, JsonMsgDispatcher* to)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    // An empty payload, or one whose first byte is NUL, is dropped before any parsing.
    if (json.json.empty() || json.json[0] == '\0') return;
    to->HandleJsonMsg(json);
}

} // namespace

// --- Profile -----------------------------------------------------------------------------

void PlayerInfo::Show(UILayerEx* owner)
{
    social::showDialog<PlayerInfo>(owner);
}

bool PlayerInfo::init()
{
    // Both the base init and the layout load must succeed before fill, because fill looks up
    // widgets in that layout.
    if (!UIPopupLayer::init() || !initRootWidget("player-info.json", true)) return false;
    fill();
    addButtonHandler("btn_changesig", static_cast<SEL_WidgetHandler>(&PlayerInfo::Onbtn_changesig));
    addButtonHandler("btn_logout", static_cast<SEL_WidgetHandler>(&PlayerInfo::Onbtn_logout));
    addButtonHandler("btn_vip", static_cast<SEL_WidgetHandler>(&PlayerInfo::Onbtn_vip));
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&PlayerInfo::Onbtn_close));
    addButtonHandler("btn_changeChen", static_cast<SEL_WidgetHandler>(&PlayerInfo::Onbtn_changeChen));
    OutClickClose();
    // The ptype handlers are registered before the asks below are sent, so replies have somewhere
    // to land.
    RegJsonMsgHander("CurNewbilityName", this, jsonmsg_selector(PlayerInfo::OnCurNewbilityName));
    RegJsonMsgHander("PlayerBuffInfoResult", this, jsonmsg_selector(PlayerInfo::OnPlayerBuffInfoResult));
    SendAskInfoJsonMsg();
    SendAskBuffInfoJsonMsg();
    return true;
}

void PlayerInfo::fill()
{
    const DPlayerData* player = DPlayerData::GetInstance();
    const pgs::SPlayerBaseData& b = player->m_PlayerData.playerFullData.playerBaseData;
    const std::string panel = std::string(kProfilePanel) + ":";
    if (Widget* icon = seekWidgetByName((panel + "img_icon").c_str()).get()) {
        icon->setVisible(true);
        if (CPSprite* head = MakeHeroHeadIcon(static_cast<int>(b.race), static_cast<int>(b.sex)))
            icon->addNode(head, 0, -1);
    }
    if (engine::gui::Label* name = label(this, panel + "lbl_name")) name->setText(b.name);
    // Example: lbl_id keeps the first 11 bytes of its layout text, followed by two spaces and the
    // role id in decimal.
    setCaptioned(label(this, panel + "lbl_id"), 11, "%s  %s", std::to_string(b.roleId));
    // For a race above 2 the job label keeps its layout text unchanged.
    if (b.race <= 2) setCaptioned(label(this, panel + "lbl_job"), 9, "%s    %s", mainscene::getRaceStr(static_cast<int>(b.race)));
    setCaptioned(label(this, panel + "lbl_lv"), 9, "%s    %u", b.level);
    // Only the low 32 bits of exp are shown, to match the %u conversion.
    setCaptioned(label(this, panel + "lbl_exp"), 9, "%s    %u", static_cast<unsigned int>(b.exp & 0xFFFFFFFFu));
    setCaptioned(label(this, panel + "lbl_popularity"), 7, "%s     %u", b.honor);
    // Placeholder that stays until a CurNewbilityName reply arrives and ChangeNewBilityName
    // replaces it.
    if (engine::gui::Label* title = label(this, panel + "lbl_chengname")) title->setText("   --");
    setCaptioned(label(this, panel + "lbl_vip"), 12, "%s %u", player->getCurrentVipLevel());
    // An empty stored signature leaves the layout's text in place.
    if (!b.selfIntroduce.empty()) ShowSignature(b.selfIntroduce);
    // While the tip flag is set, btn_changeChen shows the new-badge at offset (0, 16);
    // Onbtn_changeChen clears both the flag and the badge.
    if (player->m_newbilityTip)
        if (LayerRoot* root = LayerRoot::sharedLayerRoot())
            root->ButtonNewShow(seekWidgetByName("btn_changeChen").get(), true, engine::CCPoint(0, 16));
}

void PlayerInfo::onEnter()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        // Paired with UnregAllMsgDelegate in onExit, so the delegates are removed when the popup
        // leaves the stage.
        d->RegMsgDelegate(pgs::S2C_UpdateSelfIntroduce::kMsgId, this,
                          msgdispatch_selector(PlayerInfo::OnUpdateSelfIntroduce));
        d->RegMsgDelegate(pgs::S2C_JsonMsg::kMsgId, this, msgdispatch_selector(PlayerInfo::OnRecvMsgJsonMsg));
    }
    // Drives update, which ticks the buff countdown.
    scheduleUpdate();
    UIPopupLayer::onEnter();
}

void PlayerInfo::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    unscheduleUpdate();
    UIPopupLayer::onExit();
}

void PlayerInfo::OnSelfClicked(engine::CCObject*, engine::gui::TouchEventType event)
{
    if (event == engine::gui::TOUCH_EVENT_ENDED) close(false, false);
}

void PlayerInfo::Onbtn_changesig(Widget*)
{
    PlayerInfo_ChangeSI::Show(GetRootLayer());
}

void PlayerInfo::Onbtn_logout(Widget*)
{
    AppDelegate::ReturnToLogin();
}

void PlayerInfo::Onbtn_vip(Widget*)
{
    // The details open on the layer that owned the profile, not over it.
    UILayerEx* owner = GetRootLayer();
    // The owner is read before close so the VIP details still have a parent layer to open on.
    close(false, false);
    ShowVipDetail(owner);
}

void PlayerInfo::Onbtn_close(Widget*)
{
    close(false, false);
}

void PlayerInfo::Onbtn_changeChen(Widget* button)
{
    NewBility_Panel::Show(GetRootLayer());
    DPlayerData* player = DPlayerData::GetInstance();
    // The badge is cleared once only; later taps just open the title list.
    if (player->m_newbilityTip) {
        player->m_newbilityTip = false;
        if (LayerRoot* root = LayerRoot::sharedLayerRoot()) root->ButtonNewShow(button, false, engine::CCPoint(0, 16));
    }
}

void PlayerInfo::OnRecvMsgJsonMsg(MsgData& msg)
{
    dispatchJson(msg, this);
}

void PlayerInfo::OnCurNewbilityName(const rapidjson::Value& data)
{
    ChangeNewBilityName(text(jsonfield::member(data, "curName")));
}

void PlayerInfo::OnPlayerBuffInfoResult(const rapidjson::Value& data)
{
    // Used later as a string-table key by UpdateTime.
    m_buffName = text(jsonfield::member(data, "type"));
    // Seconds as decimal text; anything else reads as 0.
    const std::string time = text(jsonfield::member(data, "time"));
    const unsigned long seconds = std::strtoul(time.c_str(), nullptr, 10);
    // The leading '-' check is needed because strtoul wraps negative text to a huge value;
    // example: "-5" gives 0, "90" gives 90, and anything above 0xFFFFFFFF is clamped to that
    // value.
    m_buffLeft = time.empty() || time[0] == '-' ? 0 : static_cast<unsigned int>(seconds > 0xFFFFFFFFul ? 0xFFFFFFFFul : seconds);
    const rapidjson::Value* pause = jsonfield::member(data, "pause");
    // A missing or non-boolean pause field counts as running.
    m_buffPaused = pause && pause->IsBool() && pause->GetBool();
    UpdateTime();
}

void PlayerInfo::OnUpdateSelfIntroduce(MsgData& msg)
{
    pgs::S2C_UpdateSelfIntroduce reply;
    msg.GetMsg(reply);
    // Stored in the player data so that the editor, which reads it in init, opens with the new
    // text next time.
    DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.selfIntroduce = reply.text;
    ShowSignature(reply.text);
}

void PlayerInfo::ShowSignature(const std::string& signature)
{
    // A label ignores an empty text; a cleared signature shows as a blank
    // instead of keeping the old words.
    if (engine::gui::Label* l = label(this, kSignature)) l->setText(signature.empty() ? std::string(" ") : signature);
}

void PlayerInfo::ChangeNewBilityName(const std::string& name)
{
    // Keeps the text between the first '>' and the last '<'. Example: "<c=red>Hero</c>" has '>' at
    // 6 and the last '<' at 11, so substr(7, 4) gives "Hero". Plain "Hero" is kept whole. In
    // "a<b>c" the last '<' lies before from, so the result runs to the end: "c".
    const size_t open = name.find('>');
    const size_t close = name.rfind('<');
    const size_t from = open == std::string::npos ? 0 : open + 1;
    const size_t to = close == std::string::npos || close < from ? name.size() : close;
    if (engine::gui::Label* l = label(this, std::string(kProfilePanel) + ":lbl_chengname"))
        l->setText("   " + name.substr(from, to - from));
}

void PlayerInfo::update(float dt)
{
    m_buffTick += dt;
    // Time gathers until it passes one second; the reset to 0 drops the excess, and each pass
    // takes at most one second off the timer.
    if (m_buffTick <= 1.0f) return;
    m_buffTick = 0;
    // A paused timer, or one already at 0, is only redrawn.
    if (!m_buffPaused && m_buffLeft > 0) --m_buffLeft;
    UpdateTime();
}

void PlayerInfo::UpdateTime()
{
    engine::gui::Label* l = label(this, std::string(kProfilePanel) + ":lbl_buff");
    if (!l) return;
    const std::string format = StringTableText("PLAYER_BUFF_INFO");
    if (m_buffLeft > 0) {
        char clock[32];
        // Example: 3725 seconds gives 3725/3600 = 1, 3725/60 % 60 = 2 and 3725 % 60 = 5, so the
        // clock reads "01:02:05"; hours above 99 simply print more digits.
        std::snprintf(clock, sizeof clock, "%02u:%02u:%02u", m_buffLeft / 3600, m_buffLeft / 60 % 60, m_buffLeft % 60);
        l->setText(safeFormat(format, {StringTableText(m_buffName.c_str()), clock}));
    } else {
        // At zero the buff name is replaced by a fixed message key.
        l->setText(safeFormat(format, {StringTableText("PLAYER_BUFF_MESSAGE"), "00:00:00"}));
    }
}

void PlayerInfo::SendAskInfoJsonMsg()
{
    sendJsonMessage("{\"ptype\":\"PlayerInfo_ask\"}");
}

void PlayerInfo::SendAskBuffInfoJsonMsg()
{
    sendJsonMessage("{\"ptype\":\"PlayerBuffInfo_ask\"}");
}

// --- Title list --------------------------------------------------------------------------

void NewBility_Panel::Show(UILayerEx* owner)
{
    social::showDialog<NewBility_Panel>(owner);
}

bool NewBility_Panel::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("newbility.json", true)) return false;
    // Both ids stay 0 until the list reply arrives, so closing before then sends no change.
    m_atOpen = m_selected = 0;
    addButtonHandler("btnClose", static_cast<SEL_WidgetHandler>(&NewBility_Panel::OnbtnClose));
    RegJsonMsgHander("newbilitylist", this, jsonmsg_selector(NewBility_Panel::GenList));
    // The reply is routed by OnRecvMsgJsonMsg to GenList.
    sendJsonMessage("{\"ptype\":\"newbilitylist\"}");
    return true;
}

void NewBility_Panel::onEnter()
{
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(pgs::S2C_JsonMsg::kMsgId, this, msgdispatch_selector(NewBility_Panel::OnRecvMsgJsonMsg));
    UIPopupLayer::onEnter();
}

void NewBility_Panel::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    if (UIHelperOverlayer* overlay = UIHelperOverlayer::sharedOverlayer()) overlay->OnUIActiveNotify(this, false);
    UIPopupLayer::onExit();
}

void NewBility_Panel::OnbtnClose(Widget*)
{
    close(false, false);
}

void NewBility_Panel::OnRecvMsgJsonMsg(MsgData& msg)
{
    dispatchJson(msg, this);
}

namespace {

engine::gui::ListView* titleList(UILayerEx::UIPopupLayer* popup)
{
    return dynamic_cast<engine::gui::ListView*>(popup->seekWidgetByName("pvp_list").get());
}

// The row's rich text of that name, made when the row has none.
void setRichText(Widget* row, const char* name, const std::string& markup, const engine::CCPoint& position)
{
    // A row layout may carry the rich text itself; most do not, so a miss is
    // not worth a log line.
    if (auto* existing = dynamic_cast<UIStaticRichText*>(engine::gui::UIHelper::seekWidgetByName(row, name))) {
        // An existing rich text is reused, so calling this again on the same row does not stack
        // copies.
        existing->setText(markup.c_str());
        return;
    }
    UIStaticRichText* text = UIStaticRichText::createWithString(markup.c_str(), 0, 0);
    if (!text) return;
    text->setName(name);
    text->setAnchorPoint(engine::CCPoint(0.5f, 0.5f));
    text->setPosition(position);
    row->addChild(text, 999, 9527);
}

} // namespace

void NewBility_Panel::GenList(const rapidjson::Value& data)
{
    // The server's current id seeds both values, so an unchanged choice sends nothing in onClose.
    m_atOpen = m_selected = integer(jsonfield::member(data, "curid"));
    engine::gui::ListView* list = titleList(this);
    // The list is emptied first, so a repeated reply replaces the rows instead of adding to them.
    battleui::emptyList(list);
    if (!list) return;
    Widget* rowTemplate = FuncAssemble::singleton()->LoadWidgetFromJsonFile("newbility_item.json");
    const rapidjson::Value* items = jsonfield::member(data, "items");
    // Without a row template or an items array the list stays empty; only a non-array items value
    // is logged.
    if (!rowTemplate || !items || !items->IsArray()) {
        if (items && !items->IsArray()) engine::CCLog("NewBility_Panel: the title list is not an array");
        return;
    }
    std::vector<Widget*> current, usable, unusable;
    for (const rapidjson::Value& item : items->GetArray()) {
        // Non-object entries are skipped without making a row.
        if (!item.IsObject()) continue;
        Widget* row = rowTemplate->clone();
        if (!row) continue;
        const int id = integer(jsonfield::member(item, "id"));
        const rapidjson::Value* canuseValue = jsonfield::member(item, "canuse");
        const bool canuse = canuseValue && canuseValue->IsBool() && canuseValue->GetBool();
        row->setTag(id);
        setRichText(row, "sr_newbility_name", text(jsonfield::member(item, "name")), engine::CCPoint(80, 100));
        setRichText(row, "sr_newbility_tip", text(jsonfield::member(item, "tip")), engine::CCPoint(250, 50));
        // The imgwdc marker is enabled only for titles that cannot be used.
        if (Widget* locked = UIHelperOverlayer::seekWidgetByName(row, "imgwdc").get()) locked->setEnabled(!canuse);
        if (auto* box = dynamic_cast<engine::gui::CheckBox*>(UIHelperOverlayer::seekWidgetByName(row, "checkbox").get())) {
            box->setEnabled(canuse);
            box->setTouchEnabled(canuse);
            box->setSelectedState(id == m_atOpen);
            box->setTag(id);
            // Only usable boxes get the click handler, matching their touch state.
            if (canuse) box->addTouchEventListener(this, toucheventselector(NewBility_Panel::OnCheckClick));
        }
        (id == m_atOpen ? current : canuse ? usable : unusable).push_back(row);
    }
    // Groups are pushed in that order, so the current title comes first in the list.
    for (const std::vector<Widget*>* group : {&current, &usable, &unusable})
        for (Widget* row : *group) list->pushBackCustomItem(row);
}

void NewBility_Panel::OnCheckClick(engine::CCObject* sender, engine::gui::TouchEventType event)
{
    auto* touched = dynamic_cast<engine::gui::CheckBox*>(sender);
    if (event != engine::gui::TOUCH_EVENT_ENDED || !touched) return;
    // The box flips itself after this handler: a selected box being touched
    // means no title.
    m_selected = touched->getSelectedState() ? 0 : touched->getTag();
    engine::gui::ListView* list = titleList(this);
    for (unsigned int i = 0; list && i < list->getItems()->count(); ++i) {
        auto* box = dynamic_cast<engine::gui::CheckBox*>(
            UIHelperOverlayer::seekWidgetByName(list->getItem(i), "checkbox").get());
        // The touched box is skipped because it flips itself after this handler.
        if (box && box != touched) box->setSelectedState(box->getTag() == m_selected);
    }
}

void NewBility_Panel::onClose()
{
    // The chosen id is sent as quoted decimal text, with 0 standing for no title; a 64-byte buffer
    // fits any int.
    if (m_selected != m_atOpen) {
        char request[64];
        std::snprintf(request, sizeof request, "{\"ptype\":\"newbility\",\"data\":\"%d\"}", m_selected);
        sendJsonMessage(request);
    }
    // The rows are released when the panel closes.
    battleui::emptyList(titleList(this));
}

// --- Self-introduction editor ------------------------------------------------------------

void PlayerInfo_ChangeSI::Show(UILayerEx* owner)
{
    social::showDialog<PlayerInfo_ChangeSI>(owner);
}

bool PlayerInfo_ChangeSI::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("player-info-change-sig.json", true)) return false;
    if (auto* field = dynamic_cast<engine::gui::TextField*>(seekWidgetByName("txt_sr").get())) {
        // The cap is set before the stored signature is written, so the prefilled text is subject
        // to the same limit.
        field->setMaxLength(kSignatureLength);
        field->setMaxLengthEnabled(true);
        field->setText(DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.selfIntroduce);
    }
    addButtonHandler("pnl_sig", static_cast<SEL_WidgetHandler>(&PlayerInfo_ChangeSI::Onpnl_sig));
    addButtonHandler("btn_yes", static_cast<SEL_WidgetHandler>(&PlayerInfo_ChangeSI::Onbtn_yes));
    addButtonHandler("btn_cancel", static_cast<SEL_WidgetHandler>(&PlayerInfo_ChangeSI::Onbtn_cancel));
    return true;
}

void PlayerInfo_ChangeSI::Onpnl_sig(Widget*)
{
    // Tapping the panel opens the keyboard for the text field.
    if (auto* field = dynamic_cast<engine::gui::TextField*>(seekWidgetByName("txt_sr").get())) field->attachWithIME();
}

void PlayerInfo_ChangeSI::Onbtn_yes(Widget*)
{
    pgs::C2S_UpdateSelfIntroduce request;
    auto* field = dynamic_cast<engine::gui::TextField*>(seekWidgetByName("txt_sr").get());
    const char* typed = field && field->getStringValue() ? field->getStringValue() : "";
    // With nothing typed, request.text is left as the request was constructed.
    if (*typed) {
        request.text = typed;
        // The profile label is updated at once only when a signature was already stored and the
        // parent is a PlayerInfo; otherwise it waits for the server's S2C_UpdateSelfIntroduce
        // reply.
        if (!DPlayerData::GetInstance()->m_PlayerData.playerFullData.playerBaseData.selfIntroduce.empty())
            if (auto* profile = dynamic_cast<PlayerInfo*>(GetParent())) profile->ShowSignature(request.text);
    }
    // The request is sent whether or not anything was typed.
    g_SendMsg(&request);
    close(false, false);
}

void PlayerInfo_ChangeSI::Onbtn_cancel(Widget*)
{
    close(false, false);
}
