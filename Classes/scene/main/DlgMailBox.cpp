/*
 * Shows the mail box popup. Each mail becomes a list row with its text, its reward lines and
 * either a collect button or a delete button. The list comes either from a request sent by init()
 * or from a JSON array handed to init(list). The row and its action button both carry the mail id
 * as their tag. Button presses send fetch or delete requests with that tag. The server's replies,
 * handled between onEnter and onExit, remove the matching row through DeleteMailWidget.
 */
#include "Classes/scene/main/DlgMailBox.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Classes/TemplateData.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/TextFormat.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"

using engine::gui::Widget;
namespace pgs = protocol::game_server;

namespace {

// The longest row text the builder keeps, as the reward lines are added.
const size_t kMarkupRoom = 1023;
// The rich text's tag and z-order in its row's "txt" panel.
const int kRichTextTag = 9527;

// A missing or non-integer member counts as 0.
long long member(const rapidjson::Value& mail, const char* key)
{
    // Values are read as signed 64-bit; an unsigned value above the signed range wraps negative
    // when cast. Strings and floats read as 0.
    const auto it = mail.FindMember(key);
    if (it == mail.MemberEnd()) return 0;
    if (it->value.IsInt64()) return it->value.GetInt64();
    if (it->value.IsUint64()) return static_cast<long long>(it->value.GetUint64());
    return 0;
}

// One reward line: the string table's text with its one number.
std::string rewardLine(const char* key, long long value)
{
    // The value is cut to int for the format.
    return safeFormat(StringTableText(key), {static_cast<int>(value)});
}

bool hasAttachment(const rapidjson::Value& mail)
{
    // Any one of the five non-zero marks the mail as having something to collect.
    for (const char* key : {"attachment", "money", "crystal", "honor", "credit"})
        if (member(mail, key) != 0) return true;
    return false;
}

engine::gui::ListView* mailList(DlgMailBox* box)
{
    return dynamic_cast<engine::gui::ListView*>(box->seekWidgetByName("maillist").get());
}

} // namespace

void DlgMailBox::Show(UILayerEx* parent)
{
    // The box's own reference is released after doModle has placed it on the parent. If init
    // fails, the box is deleted without being shown.
    auto* box = new DlgMailBox();
    if (!box->init()) {
        delete box;
        return;
    }
    box->doModle(parent);
    box->release();
}

void DlgMailBox::Show(UILayerEx* parent, const rapidjson::Value& list)
{
    auto* box = new DlgMailBox();
    if (!box->init(list)) {
        delete box;
        return;
    }
    box->doModle(parent);
    box->release();
}

bool DlgMailBox::initCommon()
{
    // A clone of the cached layout, so a second box can open over the first.
    if (!UIPopupLayer::init() || !initRootWidget("mail.json", true)) return false;
    // Starts from an empty list, since the cloned layout may come with rows already in it.
    battleui::emptyList(mailList(this));
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgMailBox::Onbtn_close));
    OutClickClose();
    return true;
}

bool DlgMailBox::init()
{
    if (!initCommon()) return false;
    pgs::C2S_RequestMailList request;
    g_SendMsg(&request);
    return true;
}

bool DlgMailBox::init(const rapidjson::Value& list)
{
    if (!initCommon()) return false;
    OnRecvMsgMailList(list);
    return true;
}

void DlgMailBox::onEnter()
{
    UIPopupLayer::onEnter();
    // Fetch and delete replies are only handled while the box is on screen. onExit unregisters
    // every delegate of the box.
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        d->RegMsgDelegate(pgs::S2C_FetchAttachment::kMsgId, this,
                          msgdispatch_selector(DlgMailBox::OnRecvMsgFetchAttachment));
        d->RegMsgDelegate(pgs::S2C_DeleteMail::kMsgId, this, msgdispatch_selector(DlgMailBox::OnRecvMsgDeleteMail));
    }
}

void DlgMailBox::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    if (UIHelperOverlayer* overlay = UIHelperOverlayer::sharedOverlayer()) overlay->OnUIActiveNotify(this, false);
    UIPopupLayer::onExit();
}

void DlgMailBox::OnSelfClicked(engine::CCObject*, engine::gui::TouchEventType event)
{
    if (event == engine::gui::TOUCH_EVENT_ENDED) close(false, false);
}

void DlgMailBox::Onbtn_close(Widget*)
{
    close(false, false);
}

std::string DlgMailBox::RowMarkup(const rapidjson::Value& mail)
{
    const auto text = mail.FindMember("text");
    // A missing or non-string text counts as empty; the newline always follows.
    std::string markup = text != mail.MemberEnd() && text->value.IsString() ? text->value.GetString() : "";
    markup += "\n";
    // The mail's own text is always shown; a reward line that would take the
    // text past the room is left out whole.
    auto push = [&markup](const std::string& piece) {
        // A skipped piece does not stop later ones. For example, at 1001 bytes a 30-byte line is
        // dropped (1031 > 1023) but a following 20-byte line fits (1021).
        if (markup.size() + piece.size() <= kMarkupRoom) markup += piece;
    };
    if (hasAttachment(mail)) push(StringTableText("SD02_MAIL_AWARD"));
    const struct {
        const char* member;
        const char* key;
    } lines[] = {{"money", "SD02_MAIL_AWARD_MONEY"},
                 {"crystal", "SD02_MAIL_AWARD_CRYSTAL"},
                 {"honor", "SD02_MAIL_AWARD_HONOR"},
                 {"credit", "SD02_MAIL_AWARD_CRIDET"}};
    for (const auto& line : lines) {
        const long long value = member(mail, line.member);
        if (value != 0) push(rewardLine(line.key, value));
    }
    // The low 16 bits are the item id and the next 16 the count. For example, 0x00030005 names
    // item 5 with count 3. An unknown item adds no line.
    const unsigned long long attachment = static_cast<unsigned long long>(member(mail, "attachment"));
    if (attachment != 0) {
        if (const ItemDataStruct* item = TemplateData::Instance()->GetItemData(attachment & 0xFFFFu)) {
            // Equipment comes one piece at a time, whatever the count says.
            const unsigned count = item->itemClass != 0 ? static_cast<unsigned>((attachment >> 16) & 0xFFFFu) : 1u;
            push(safeFormat(StringTableText("SD02_MAIL_AWARD_ITEM"), {item->name.text(), count}));
        }
    }
    return markup;
}

Widget* DlgMailBox::buildRow(Widget* rowTemplate, const rapidjson::Value& mail)
{
    Widget* row = rowTemplate->clone();
    if (!row) return nullptr;
    // The id is tagged on the row and again on its action button, so a reply or a press can be
    // matched back to the row.
    const unsigned int id = static_cast<unsigned int>(member(mail, "id"));
    row->setTag(static_cast<int>(id));

    Widget* panel = UIHelperOverlayer::seekWidgetByName(row, "txt").get();
    UIStaticRichText* text = nullptr;
    if (panel) {
        // The rich text starts empty at the panel's width and gets its markup once the buttons are
        // set up.
        text = UIStaticRichText::createWithString("", static_cast<unsigned int>(panel->getSize().width), 3);
        if (text) {
            if (text->getVirtualRenderer()) text->getVirtualRenderer()->setAnchorPoint(engine::CCPoint(0, 0));
            panel->addChild(text, 999, kRichTextTag);
        }
    }
    Widget* reward = UIHelperOverlayer::seekWidgetByName(row, "btn_getreward").get();
    Widget* view = UIHelperOverlayer::seekWidgetByName(row, "btn_view").get();
    Widget* del = UIHelperOverlayer::seekWidgetByName(row, "btn_del").get();
    if (view) view->setEnabled(false);
    const bool attached = hasAttachment(mail);
    // A mail with something to collect shows only the collect button; other mails show only the
    // delete button.
    Widget* shown = attached ? reward : del;
    Widget* hidden = attached ? del : reward;
    if (hidden) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
    if (shown) {
        shown->setVisible(true);
        shown->setEnabled(true);
        shown->setTag(static_cast<int>(id));
        shown->addTouchEventListener(this, attached ? toucheventselector(DlgMailBox::OnClickAward)
                                                    : toucheventselector(DlgMailBox::OnClickDel));
    }
    if (!text) return row;
    text->setText(RowMarkup(mail).c_str());

    const engine::CCSize rendered =
        text->getStaticRichText() ? text->getStaticRichText()->getContentSize() : engine::CCSize(0, 0);
    // The row grows to fit the text. For example, a text 80 high makes the row 115 high, puts the
    // collect button at 107.5 and the content panel at 95.
    row->setSize(engine::CCSize(row->getSize().width, rendered.height + 35));
    if (reward) reward->setPositionY(row->getSize().height * 0.5f + 50);
    engine::CCSize size = row->getSize();
    if (size.width < rendered.width) size.width += std::floor(rendered.width - size.width);
    if (size.height < rendered.height) size.height += std::floor(rendered.height - size.height) + 50;
    row->setSize(size);
    if (Widget* content = UIHelperOverlayer::seekWidgetByName(row, "pnl_content").get()) {
        content->ignoreContentAdaptWithSize(false);
        content->setSize(engine::CCSize(content->getSize().width, size.height - 20));
    }
    return row;
}

void DlgMailBox::OnRecvMsgMailList(const rapidjson::Value& list)
{
    engine::gui::ListView* view = mailList(this);
    battleui::emptyList(view);
    if (!view) return;
    if (!list.IsArray()) {
        engine::CCLog("DlgMailBox: the mail list is not an array; the box stays empty");
        return;
    }
    Widget* rowTemplate = nullptr;
    // Loads the row layout that matches the screen orientation. Without it, no row can be built.
    SceneMain::LoadNewWidgetByScreenOrientation(rowTemplate, "mail-item");
    if (!rowTemplate) {
        engine::CCLog("DlgMailBox: the row layout \"mail-item\" is missing; no mails are shown");
        return;
    }
    // Entries that are not objects are skipped; one log line covers all of them.
    bool skipped = false;
    for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
        if (!list[i].IsObject()) {
            skipped = true;
            continue;
        }
        if (Widget* row = buildRow(rowTemplate, list[i])) view->pushBackCustomItem(row);
    }
    if (skipped) engine::CCLog("DlgMailBox: mails that are not objects were left out of the list");
}

void DlgMailBox::DeleteMailWidget(unsigned int mailId)
{
    engine::gui::ListView* view = mailList(this);
    if (!view) return;
    // Stops at the first row with the matching tag, since removing a row moves the indices after
    // it.
    for (unsigned int i = 0; i < view->getItems()->count(); ++i) {
        if (static_cast<unsigned int>(view->getItem(i)->getTag()) == mailId) {
            view->removeItem(static_cast<int>(i));
            return;
        }
    }
}

void DlgMailBox::OnClickAward(engine::CCObject* button, engine::gui::TouchEventType event)
{
    auto* widget = dynamic_cast<Widget*>(button);
    if (event != engine::gui::TOUCH_EVENT_ENDED || !widget) return;
    pgs::C2S_FetchAttachment request;
    // The tag holds the mail id set in buildRow. The row stays until the server confirms.
    request.mailId = static_cast<unsigned int>(widget->getTag());
    g_SendMsg(&request);
}

void DlgMailBox::OnClickDel(engine::CCObject* button, engine::gui::TouchEventType event)
{
    auto* widget = dynamic_cast<Widget*>(button);
    if (event != engine::gui::TOUCH_EVENT_ENDED || !widget) return;
    pgs::C2S_DeleteMail request;
    request.mailId = static_cast<unsigned int>(widget->getTag());
    g_SendMsg(&request);
}

void DlgMailBox::OnRecvMsgFetchAttachment(MsgData& msg)
{
    pgs::S2C_FetchAttachment reply;
    msg.GetMsg(reply);
    // Only a result of 0 removes the row; any other result leaves the mail listed.
    if (reply.result == 0) DeleteMailWidget(reply.mailId);
}

void DlgMailBox::OnRecvMsgDeleteMail(MsgData& msg)
{
    pgs::S2C_DeleteMail reply;
    msg.GetMsg(reply);
    if (reply.deleted) DeleteMailWidget(reply.mailId);
}
