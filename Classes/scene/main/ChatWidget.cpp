/*
 * Shows the world, faction or private chat in one panel lent to battle screens, and sends what the
 * player types. SetFather moves the widget into a host layer and lays it out for the host's mode,
 * then ShowChatMessage builds the log text from the main scene's chat store through lineBlock and
 * showLog. onClickBtn sends each button's touch to its action. The club, private and host-mode
 * members are shared by the send, display and badge paths, so sending and showing both depend on
 * the last mode switch. ShowChatMessage draws nothing until the widget has a parent, so SetFather
 * has to come before any display call.
 */
#include "Classes/scene/main/ChatWidget.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "Classes/DPlayerData.h"
#include "Classes/scene/WidgetShown.h"
#include "Classes/scene/battle/BattelStatistics.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/GuildSkillVipTables.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/battle/DlgBattleField.h"
#include "Classes/scene/battle/LayerBattle.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/main/PopupSendSuona.h"
#include "Classes/scene/main/PopupSendVoice.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UILayerEx.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIScrollView.h"
#include "extensions/studio/GUI/UIWidgets/UIButton.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"
#include "Classes/utility/TextFormat.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

const char kChatLayoutFile[] = "chat_widget.json";
// The text size of a world line whose sender's VIP level has no row.
const unsigned int kDefaultChatTextSize = 25;
// Main-scene states as named; SetFather sets the layout for each of them, and the statistics
// button acts on them.
const int kModeBattle = 4, kModeBattleField = 12, kModeElite = 13;

// printf into a string of any length.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The first vsnprintf only measures the output. It works on a va_copy because it consumes the list
// the second call still needs. For example, "%u" with 7 gives n = 1, a 2-byte buffer and "7". A
// zero or negative result, meaning empty output or an encoding error, returns "".
std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string out;
    if (n > 0) {
        std::vector<char> buffer(static_cast<size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
        out.assign(buffer.data(), static_cast<size_t>(n));
    }
    va_end(args);
    return out;
}

// Casts the member function to the selector type that FuncAssemble's button and touch registration
// take.
FuncAssemble::SEL_Touch touch(void (Chat_Widget::*fn)(CCObject*, gui::TouchEventType))
{
    return static_cast<FuncAssemble::SEL_Touch>(fn);
}

// The block of one line: the VIP mark, then the faction or the world form.
std::string lineBlock(const ChatPlayerMsg& m, bool club)
{
    // Each field is cut to its valid markup prefix on its own, so a bad tag in a name cannot
    // swallow the message text or colour the rest of the log.
    const std::string who = ChatMarkupPrefix(m.who);
    const std::string newb = ChatMarkupPrefix(m.newb);
    const std::string txt = ChatMarkupPrefix(m.txt);
    std::string block;
    if (m.vip != 0) block = format("<img=2M_icon_txt:icon_txt2_vip.png><c=ffcc00>%u</>", static_cast<unsigned int>(m.vip));
    if (club) {
        block += "<c=ff8899>";
        block += StringTableText("SD_CHAT_CLUB_BX");
        block += who + newb + "</>:" + txt + "\n";
        return block;
    }
    // A negative VIP level skips the table lookup. For example, VIP 3 with a row whose
    // chatinfo_size is 0 falls back to 25, the same as a missing row.
    const VipAwardConfig* row = m.vip >= 0 ? VipAwardConfig::GetConfig(static_cast<unsigned int>(m.vip)) : nullptr;
    // A size of 0 would be a malformed size tag and blank the whole log.
    const unsigned int size = row && row->chatinfo_size ? row->chatinfo_size : kDefaultChatTextSize;
    std::string line = safeFormat(StringTableText("VIP_CHAT_MESSAGE"), {size, who, newb, txt});
    // Makes sure every block ends a line, even if the string-table format lacks the newline, so
    // two messages never run together.
    if (line.empty() || line.back() != '\n') line += '\n';
    return block + line;
}

} // namespace

Chat_Widget::~Chat_Widget()
{
    // Removes the cloned layout and everything under it before the widget goes away.
    removeAllChildren();
}

Chat_Widget* Chat_Widget::create()
{
    // The usual create pattern: on success the caller gets an autoreleased widget; if init fails
    // the widget is deleted at once and null is returned.
    Chat_Widget* widget = new Chat_Widget();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

bool Chat_Widget::init()
{
    if (!ExVersion<gui::Widget>::init()) return false;
    gui::Widget* cached = FuncAssemble::singleton()->LoadWidgetFromJsonFile(kChatLayoutFile);
    if (!cached) {
        CCLog("Chat_Widget: the layout \"%s\" is missing; there is no chat panel", kChatLayoutFile);
        return false;
    }
    // Adds a clone, not the loaded widget itself, so the buttons bound below belong only to this
    // panel.
    m_layout = cached->clone();
    if (!m_layout) return false;
    addChild(m_layout);
    TraverseAll(m_layout, BindButtons(this, touch(&Chat_Widget::onClickBtn), true));
    // The touch handler goes on the text field's parent, so a tap anywhere on that area opens the
    // keyboard through OnTouchInput.
    if (gui::Widget* txt = find("txt")) {
        if (gui::Widget* parent = dynamic_cast<gui::Widget*>(txt->getParent()))
            FuncAssemble::singleton()->RegTouchEvent(parent, this, touch(&Chat_Widget::OnTouchInput));
    }
    if (gui::Widget* log = find("chat_log"))
        FuncAssemble::singleton()->RegTouchEvent(log, this, touch(&Chat_Widget::OnTouchChat));
    // The private-chat banner stays hidden until SetPrivateChat or the chat button shows it.
    if (gui::Widget* bg = find("img_parivate_bg")) bg->setVisible(false);
    return true;
}

gui::Widget* Chat_Widget::find(const char* path) const
{
    // Empty before init has set the layout. The path may name nested widgets, as in
    // "btn_chat:img_new_chat".
    return m_layout ? UIHelperOverlayer::seekWidgetByName(m_layout, path).get() : nullptr;
}

void Chat_Widget::SetFather(UILayerEx* layer, int mode)
{
    // Kept alive by the HUD; leaving the old host does not free it.
    if (getParent()) removeFromParentAndCleanup(false);
    m_host = layer;
    // The mode is only kept while there is a host. With no host, onClickBtn ignores every button.
    m_hostMode = layer ? mode : 0;
    if (!layer) return;
    setZOrder(10);
    if (gui::Widget* buttons = find("pan_btn")) {
        // All children of pan_btn get the same height: 462 in the elite view, 642 everywhere else.
        const float y = mode == kModeElite ? 462.f : 642.f;
        CCArray* children = buttons->getChildren();
        for (unsigned int i = 0; children && i < children->count(); ++i) {
            if (CCNode* child = dynamic_cast<CCNode*>(children->objectAtIndex(i))) child->setPositionY(y);
        }
    }
    gui::Widget* log = find("chat_log");
    gui::Widget* bg = find("img_parivate_bg");
    if (mode == kModeBattle || mode == kModeBattleField) {
        if (log) log->setSize(CCSize(541, 321));
        if (bg) bg->setPositionY(595);
    } else if (mode == kModeElite) {
        if (log) log->setSize(CCSize(541, 160));
        if (bg) bg->setPositionY(435);
    } else if (bg) {
        bg->setPositionY(435);
    }
    // Added to the host before ShowChatMessage below, which draws nothing while the widget has no
    // parent.
    layer->addWidget(this);
    if (gui::TextField* txt = dynamic_cast<gui::TextField*>(find("txt"))) {
        // The field takes at most 50 characters, and any half-typed text from the previous host is
        // cleared.
        txt->setMaxLength(50);
        txt->setMaxLengthEnabled(true);
        txt->setText("");
    }
    ShowChatMessage();
}

void Chat_Widget::SetChatMode(bool on)
{
    if (gui::Widget* panel = find("pan_chat")) {
        // The panel's visibility and touch follow the mode together, so a hidden chat panel cannot
        // swallow touches meant for the fight log.
        showTouchable(panel, on);
        panel->setTouchEnabled(on);
    }
    // The fight-log and chat buttons: the one of the shown view is disabled
    // (and so not drawn), the other leads to the view not shown.
    if (gui::Widget* chat = find("btn_chat")) {
        chat->setVisible(true);
        chat->setEnabled(!on);
    }
    if (gui::Widget* log = find("btn_zdrz")) {
        log->setVisible(true);
        log->setEnabled(on);
    }
}

bool SetHostChatMode(UILayerEx* host, bool on)
{
    // The order of the casts decides which SetChatMode runs when a layer matches more than one
    // type. A null host fails every cast and returns false.
    if (LayerBattle* battle = dynamic_cast<LayerBattle*>(host)) battle->SetChatMode(on);
    else if (FightFieldLayer* field = dynamic_cast<FightFieldLayer*>(host)) field->SetChatMode(on);
    else if (ChatHost* other = dynamic_cast<ChatHost*>(host)) other->SetChatMode(on);
    else return false;
    return true;
}

void Chat_Widget::setHostChatMode(bool on)
{
    // When the host is not a known chat host, the widget switches its own buttons and panel
    // instead.
    if (!SetHostChatMode(m_host, on)) SetChatMode(on);
}

void Chat_Widget::onClickBtn(CCObject* sender, gui::TouchEventType event)
{
    if (!m_host) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    const std::string name = button->getName();
    // The voice button reacts to press, release and cancel. Every other button only reacts to a
    // release.
    if (name == "btn_do_send_phonetic") {
        if (event == gui::TOUCH_EVENT_BEGAN) {
            PopupSendVoice::Show(false, 0);
        } else if (event == gui::TOUCH_EVENT_ENDED) {
            SendVoice();
        } else if (event == gui::TOUCH_EVENT_CANCELED) {
            // The finger left the button: the recording is dropped. The voice
            // popup opens on the main scene's current layer, the host itself
            // in the game.
            SceneMain* scene = SceneMain::sharedSceneMain();
            UILayerEx* layer = scene && scene->GetCurrentLayer() ? scene->GetCurrentLayer() : m_host;
            if (UILayerEx::UIPopupLayer* head = layer->GetPopupStack()) {
                if (dynamic_cast<PopupSendVoice*>(head)) head->close(false, false);
            }
        }
        return;
    }
    if (event != gui::TOUCH_EVENT_ENDED) return;
    LayerRoot* root = LayerRoot::sharedLayerRoot();
    if (name == "button_battleSet" || name == "button_chat_setup") {
        // Opens the remembered private chat and clears every "new private message" mark: the
        // player data and both HUD badges.
        SetLastPrivateChat(true);
        DPlayerData::GetInstance()->SetPrivateChatNew(false);
        if (root) {
            root->UpdatePrivateChatNew(false);
            root->UpdatePrivateChatNewSecond(false, 0);
        }
    } else if (name == "btn_battle_statistics") {
        // The states differ here. In the battle and elite states a query goes to the server. In
        // the battleground state the HUD shows the statistics directly.
        if (m_hostMode == kModeBattle || m_hostMode == kModeElite) {
            // The server's answer opens the statistics.
            SendQueryStatistics(true);
        } else if (m_hostMode == kModeBattleField && root) {
            root->ShowBattleStatistics(m_host);
        }
    } else if (name == "btn_do_send") {
        sendLine();
    } else if (name == "btn_do_send_barrage") {
        gui::TextField* txt = dynamic_cast<gui::TextField*>(find("txt"));
        // text is only non-empty when txt was found, so the setText below always has a field.
        const std::string text = txt && txt->getStringValue() ? txt->getStringValue() : "";
        if (text.empty()) {
            ShowKeyMessage("SD_Barrage_Msg_Null");
            return;
        }
        PopupSendSuona::Show(text);
        txt->setText("");
    } else if (name == "btn_zdrz") {
        setHostChatMode(false);
        if (gui::Widget* bg = find("img_parivate_bg")) bg->setVisible(false);
    } else if (name == "btn_chat") {
        ShowNewChatTip(false);
        if (m_privateMode) {
            if (gui::Widget* bg = find("img_parivate_bg")) bg->setVisible(true);
        }
        setHostChatMode(true);
    } else if (name == "btn_club_chat") {
        // Leaving faction mode is allowed without a faction; only switching it on needs one.
        if (!m_clubMode && DPlayerData::GetInstance()->m_PlayerData.factionId == 0) {
            ShowKeyMessage("SD_CHAT_CLUB_ERR");
            return;
        }
        if (gui::Widget* bg = find("img_parivate_bg")) bg->setVisible(false);
        m_privateMode = false;
        // Any private chat ends, and the log is rebuilt in the other form.
        m_clubMode = !m_clubMode;
        if (gui::Button* b = dynamic_cast<gui::Button*>(button))
            b->loadTextureNormal(m_clubMode ? "btn_sjlt.png" : "btn_ghlt.png", gui::UI_TEX_TYPE_PLIST);
        ShowNewCbChatTip(false);
        ShowChatMessage();
    }
}

void Chat_Widget::sendLine()
{
    gui::TextField* field = dynamic_cast<gui::TextField*>(find("txt"));
    // The faction check does not apply to private messages, even in faction mode.
    if (m_clubMode && !m_privateMode && DPlayerData::GetInstance()->m_PlayerData.factionId == 0) {
        ShowKeyMessage("SD_CHAT_CLUB_ERR");
        return;
    }
    const std::string text = field && field->getStringValue() ? field->getStringValue() : "";
    if (text.empty()) return;
    // A line starting with "/" goes out as a GM command, before the bad-word filter and the length
    // limit.
    if (text[0] == '/') {
        pgs::C2S_GMMsg gm;
        gm.command = text;
        gm.gmType = 3;
        g_SendMsg(&gm);
        return;
    }
    if (!TemplateData::Instance()->checkBadWords(text, true)) {
        ShowKeyMessage("SD_INVALID_NAME");
        return;
    }
    pgs::C2S_Chat chat;
    // The kind byte comes first, then, for a private line, the partner id and "@". For example,
    // partner 12345 and "hi" make 1 + 5 + 1 + 2 = 9 bytes.
    if (m_privateMode) chat.content = std::string(1, '\x07') + std::to_string(m_privateId) + "@" + text;
    else if (m_clubMode) chat.content = std::string(1, '\x05') + text;
    else chat.content = text;
    // The field is cleared before the length check, so a line that is too long is thrown away
    // rather than left for the player to edit.
    field->setText("");
    // The whole payload counts, prefix included, so at most 199 bytes are sent. A private prefix
    // leaves less room for the text.
    if (chat.content.size() >= kMaxSentBytes) {
        ShowKeyMessage("SD_CHAT_TOO_LONG");
        return;
    }
    g_SendMsg(&chat);
}

void Chat_Widget::OnTouchInput(CCObject*, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    if (gui::TextField* txt = dynamic_cast<gui::TextField*>(find("txt"))) txt->attachWithIME();
}

void Chat_Widget::OnTouchChat(CCObject*, gui::TouchEventType event)
{
    // A tap means BEGAN then ENDED with nothing in between. A MOVED event from scrolling clears
    // the flag below, so dragging the log does not open the player list.
    if (event == gui::TOUCH_EVENT_BEGAN) {
        m_chatTouch = 1;
        return;
    }
    const bool tapped = event == gui::TOUCH_EVENT_ENDED && m_chatTouch;
    m_chatTouch = 0;
    if (tapped) {
        if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->ShowChatPlayerList(m_clubMode);
    }
}

std::string Chat_Widget::BuildChatLogText(const ChatMsgList& lines, bool club)
{
    std::string text;
    for (const ChatPlayerMsg& m : lines) text += lineBlock(m, club);
    return text;
}

void Chat_Widget::showLog(const std::string& text)
{
    gui::ScrollView* log = dynamic_cast<gui::ScrollView*>(find("chat_log"));
    if (!log) return;
    log->setDirection(gui::SCROLLVIEW_DIR_VERTICAL);
    // Drops the previous log's rich text, so each call redraws the log from nothing.
    log->removeAllChildren();
    // Leaves a 40-point margin and never passes a width below 1 to the rich text.
    const float width = log->getSize().width - 40;
    UIStaticRichText* rich =
        UIStaticRichText::createWithString(text.c_str(), width > 0 ? static_cast<unsigned int>(width) : 1u, 3);
    if (!rich) return;
    if (CCStaticRichText* r = rich->getStaticRichText()) r->enableBorder(false);
    rich->setAnchorPoint(CCPoint(0, 0));
    rich->setPosition(CCPoint(4, 4));
    log->addChild(rich);
    // The scroll area takes the rendered text's size. The scroll to the bottom then brings the
    // newest line into view.
    log->setInnerContainerSize(rich->getSize());
    log->setTouchEnabled(true);
    log->setInertiaScrollEnabled(true);
    log->scrollToBottom(0.1f, false);
}

void Chat_Widget::ShowChatMessage()
{
    // Private mode takes priority over the faction flag, which SetPrivateChat also sets.
    if (m_privateMode) {
        ShowPrivateChatMessage(m_privateId);
        return;
    }
    if (!m_layout || !getParent()) return;
    showLog(BuildChatLogText(m_clubMode ? SceneMain::getClubChatInfoList() : SceneMain::getChatInfoList(), m_clubMode));
}

void Chat_Widget::ShowPrivateChatMessage(unsigned long long playerId)
{
    // Id 0 means no partner. A partner with no stored messages gets an empty log, which clears the
    // old one. Private lines use the world form.
    if (playerId == 0 || !getParent()) return;
    const PrivateChatMap& map = SceneMain::getPrivateChatInfoMap();
    auto it = map.find(playerId);
    showLog(it == map.end() ? std::string() : BuildChatLogText(it->second, false));
}

void Chat_Widget::SetPrivateChat(unsigned long long playerId, const std::string& name, bool flag)
{
    if (gui::Button* b = dynamic_cast<gui::Button*>(find("btn_club_chat")))
        b->loadTextureNormal("btn_sjlt.png", gui::UI_TEX_TYPE_PLIST);
    // Entering a private chat also sets faction mode and gives the faction button that look. flag
    // alone decides whether private mode is on.
    m_clubMode = true;
    m_privateMode = flag;
    m_privateId = playerId;
    m_privateName = name;
    if (gui::Label* label = dynamic_cast<gui::Label*>(find("lbl_privateName"))) label->setText(name);
    if (gui::Widget* bg = find("img_parivate_bg")) bg->setVisible(true);
    ShowPrivateChatMessage(playerId);
}

void Chat_Widget::SetLastPrivateChat(bool flag)
{
    if (m_lastPrivateId != 0 && !m_lastPrivateName.empty()) {
        // Copies are taken first because SetPrivateChat assigns the very members these values come
        // from.
        const unsigned long long id = m_lastPrivateId;
        const std::string name = m_lastPrivateName;
        SetPrivateChat(id, name, flag);
    } else {
        const unsigned long long id = m_privateId;
        const std::string name = m_privateName;
        SetPrivateChat(id, name, flag);
    }
}

void Chat_Widget::SetLastPrivateChatPartner(unsigned long long playerId, const std::string& name)
{
    m_lastPrivateId = playerId;
    m_lastPrivateName = name;
}

void Chat_Widget::ShowNewChatTip(bool show)
{
    gui::Widget* button = find("btn_chat");
    // The chat button is disabled while the chat is shown, so the badge only changes while the
    // fight log is on screen.
    if (!button || !button->isEnabled()) return;
    if (gui::Widget* badge = find("btn_chat:img_new_chat")) badge->setVisible(show);
}

void Chat_Widget::ShowNewCbChatTip(bool show)
{
    // The faction badge never shows while the faction chat is already the view.
    if (gui::Widget* badge = find("btn_club_chat:img_new_chat_cb")) badge->setVisible(show && !m_clubMode);
}
