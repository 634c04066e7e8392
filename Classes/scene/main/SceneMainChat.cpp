// The main scene's chat: the store of world, faction and private lines fed
// by the HUD's JSON chat notices, the seven loudspeaker banner lanes, the
// roll banner of prompt texts, and received voice.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Classes/CPActions.h"
#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/main/DlgViewPlayer.h"
#include "Classes/scene/main/JsonFields.h"
#include "Classes/scene/battle/LayerBattle.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/hoverlayer/MainSceneHooks.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/G729Stream.h"
#include "engine/CCDirector.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/platform/CCCommon.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// The world and faction lists each keep at most this many lines; trim drops the oldest, from the
// front.
const size_t kChannelCap = 50;
// Per-conversation cap on private lines until an offline-chat notice sends a "limit" of at least
// 1.
const int kDefaultPrivateCap = 20;
// Seconds a banner line takes to cross the screen, and the gap (points)
// after which the next line of its lane follows.
const float kBannerSeconds = 8.0f;
const float kBannerGap = 64.0f;

// The chat store: lives as long as the process, across main-scene rebuilds.
struct ChatStore {
    // Every stored line except faction (type 5) lines, including loudspeakers from players and
    // private lines from others.
    ChatMsgList world;
    ChatMsgList club;
    // Private lines keyed by the other player's id (see AddPrivateChatInfo); one list per
    // conversation.
    PrivateChatMap privates;
    int privateCap = kDefaultPrivateCap;
};

// A function-local static, built on first use, so the lines outlive any SceneMain and survive
// scene rebuilds.
ChatStore& store()
{
    static ChatStore s;
    return s;
}

// Pops from the front, so the newest cap lines remain; a cap of 0 empties the list.
void trim(ChatMsgList& list, size_t cap)
{
    while (list.size() > cap) list.pop_front();
}

uint64_t selfId()
{
    return DPlayerData::GetInstance()->GetLocalPlayerid();
}

CCSize screenSize()
{
    return CCDirector::sharedDirector()->getVisibleSize();
}

// The lane's format with the line in place of its "%s".
std::string applyFormat(const std::string& format, const std::string& line)
{
    // Only the first "%s" is replaced. Example: "<c=ff4500>%s</>" with "hi" gives
    // "<c=ff4500>hi</>". A format without "%s" gets the line appended.
    const size_t at = format.find("%s");
    if (at == std::string::npos) return format + line;
    return format.substr(0, at) + line + format.substr(at + 2);
}

} // namespace

ChatPlayerMsg ChatPlayerMsg::FromJson(const rapidjson::Value& data)
{
    ChatPlayerMsg m;
    m.whoid = jsonfield::getUint64(data, "whoid");
    m.icon = jsonfield::getInt(data, "icon");
    m.level = jsonfield::getInt(data, "level");
    m.vip = jsonfield::getInt(data, "vip");
    m.who = jsonfield::getString(data, "who");
    m.txt = jsonfield::getString(data, "txt");
    m.newb = jsonfield::getString(data, "newb");
    return m;
}

namespace {

bool isHex(const std::string& s, size_t from, size_t count)
{
    for (size_t i = from; i < from + count; ++i) {
        // Running past the end of the string counts as a non-hex digit rather than reading out of
        // range.
        if (i >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

} // namespace

// Returns the longest prefix of text whose markup it accepts, then closes every tag still open.
// Example: "<c=ff0000>hi<x>" stops at "<x>" and gives "<c=ff0000>hi</>". "<c=" with six hex
// digits, "<s=" with a nonzero number, and "<ac…>" open a level. "</>" closes one. "<img=…>" and
// "<ani=…>" stand alone.
std::string ChatMarkupPrefix(const std::string& text)
{
    size_t i = 0, good = 0, depth = 0;
    while (i < text.size()) {
        // An escaped "<" or backslash is kept as both characters and never read as a tag; a
        // backslash before anything else is plain text.
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '<' || text[i + 1] == '\\')) {
            i = good = i + 2; // an escaped "<" or backslash
            continue;
        }
        if (text[i] != '<') {
            good = ++i;
            continue;
        }
        const size_t close = text.find('>', i + 1);
        // A "<" with no ">" after it cuts the text just before that "<".
        if (close == std::string::npos) break;
        const std::string body = text.substr(i + 1, close - i - 1);
        if (body == "/") {
            // A close with nothing open ends the prefix instead of going negative.
            if (depth == 0) break;
            --depth;
        } else if (body.size() == 8 && body.compare(0, 2, "c=") == 0 && isHex(body, 2, 6)) {
            ++depth;
        } else if (body.compare(0, 2, "s=") == 0 && body.size() > 2 && std::atoi(body.c_str() + 2) != 0) {
            ++depth;
        } else if (body.compare(0, 2, "ac") == 0) {
            ++depth;
        } else if (body.compare(0, 4, "img=") != 0 && body.compare(0, 4, "ani=") != 0) {
            break;
        }
        // The whole tag is accepted, so the prefix now reaches past its ">".
        i = good = close + 1;
    }
    std::string out = text.substr(0, good);
    // One "</>" per still-open level, so a cut line never leaves a colour or size running into
    // text appended after it.
    for (; depth > 0; --depth) out += "</>";
    return out;
}

void SceneMain::initChat()
{
    struct Lane {
        int kind;
        float height;
        int size;
        const char* format;
    };
    // Group 2 (one large lane), group 1 (two middle), group 0 (four small).
    static const Lane kLanes[kBannerLaneCount] = {
        {2, 0.5f, 48, "<c=ff4500>%s</>"},    {1, 0.625f, 36, "<c=d200ff>%s</>"}, {1, 0.375f, 36, "<c=d200ff>%s</>"},
        {0, 0.8f, 24, "<c=00f6ff>%s</>"},    {0, 0.7125f, 24, "<c=00f6ff>%s</>"}, {0, 0.2875f, 24, "<c=00f6ff>%s</>"},
        {0, 0.2f, 24, "<c=00f6ff>%s</>"},
    };
    // The order matters: PushChatMessage picks lanes by index (0 large, 1–2 middle, 3–6 small).
    for (int i = 0; i < kBannerLaneCount; ++i) {
        m_lanes[i].kind = kLanes[i].kind;
        m_lanes[i].height = kLanes[i].height;
        m_lanes[i].size = kLanes[i].size;
        m_lanes[i].format = kLanes[i].format;
        // Re-running init drops any line that was showing or queued, leaving every lane idle.
        m_lanes[i].current.clear();
        m_lanes[i].queue.clear();
    }
    if (!m_rollLabels) {
        m_rollLabels = CCArray::create();
        // The created array would otherwise be released with the autorelease pool; retaining keeps
        // it across frames, and the null check above makes it one array per scene.
        if (m_rollLabels) m_rollLabels->retain();
    }
    MainSceneHooks& h = mainSceneHooks();
    // The hooks look up the live scene on each call, so they do nothing while no SceneMain exists.
    h.pushRollMessage = [](const std::string& text, int key) {
        if (SceneMain* s = SceneMain::sharedSceneMain()) s->pushRollMessage(text.c_str(), key);
    };
    h.playerVoiceMessage = [](const std::string& key) {
        if (SceneMain* s = SceneMain::sharedSceneMain()) s->PlayerVoiceMessage(key);
    };
    // The battle screens borrow the HUD's chat panel.
    BattleScreenLinks& links = battleScreenLinks();
    links.setChatWidgetFather = [](UILayerEx* owner, int mode) {
        if (LayerRoot* root = LayerRoot::sharedLayerRoot()) root->SetChatWidgetFather(owner, mode);
    };
    links.setChatWidgetChatMode = [](bool chat) {
        if (LayerRoot* root = LayerRoot::sharedLayerRoot()) root->SetChatWidgetChatMode(chat);
    };
}

ChatMsgList& SceneMain::getChatInfoList()
{
    return store().world;
}

ChatMsgList& SceneMain::getClubChatInfoList()
{
    return store().club;
}

PrivateChatMap& SceneMain::getPrivateChatInfoMap()
{
    return store().privates;
}

int SceneMain::getPrivateChatLimit()
{
    return store().privateCap;
}

// Dispatch by "type". 5 (faction) goes to the faction list only. 7 (private) is filed per
// conversation and, when from another player, also shown in the world list. 1–3 (loudspeakers)
// also queue a banner. Every other type goes to the world list.
void SceneMain::OnRecvMsgJsonChatInfo(const rapidjson::Value& data)
{
    if (!data.IsObject()) {
        CCLog("SceneMain: a chat notice whose data is not an object; ignored");
        return;
    }
    ChatPlayerMsg msg = ChatPlayerMsg::FromJson(data);
    const int type = jsonfield::getInt(data, "type");
    LayerRoot* root = LayerRoot::sharedLayerRoot();
    ChatStore& s = store();
    const bool fromSelf = msg.whoid == selfId();

    // A voice line's text completes the image tag of the voice symbol.
    if (type == 4) msg.txt = "<img=2M_button:chat_yy_left.png" + msg.txt;
    // The private store gets the line before "newb" is overwritten below.
    if (type == 7) {
        if (!fromSelf) {
            DPlayerData::GetInstance()->SetPrivateChatNew(true);
            if (root) {
                root->UpdatePrivateChatNew(true);
                root->UpdatePrivateChatNewSecond(true, msg.whoid);
                root->SetLastPrivateChat(msg.whoid, msg.who);
            }
        }
        AddPrivateChatInfo(msg);
    }
    if (type == 5) {
        s.club.push_back(msg);
        trim(s.club, kChannelCap);
        if (root) root->ShowChatMessage(true);
        // Faction lines never reach the banners or the world list.
        return;
    }
    bool refresh = false;
    if (type >= 1 && type <= 3) {
        // A system loudspeaker reaches the banner only.
        if (msg.whoid != 0) {
            s.world.push_back(msg);
            refresh = true;
        }
    } else if (type == 7) {
        msg.newb = StringTableText("FRIENDS_SAY_NAME");
        if (!fromSelf) s.world.push_back(msg);
        refresh = true;
    } else {
        s.world.push_back(msg);
        refresh = true;
    }
    trim(s.world, kChannelCap);
    // Only types 1 to 3 pick a lane there; other types queue nothing.
    PushChatMessage(msg, type);
    if (refresh && root) root->ShowChatMessage(false);
}

// The faction and world history is replaced rather than appended to, but each element is replayed
// through the live handler. Private entries are therefore filed again on top of the unchanged
// private map, and loudspeakers are bannered again.
void SceneMain::OnRecvMsgJsonOldChatInfo(const rapidjson::Value& data)
{
    if (!data.IsArray()) {
        CCLog("SceneMain: an old-chat notice whose data is not an array; ignored");
        return;
    }
    store().club.clear();
    store().world.clear();
    for (rapidjson::SizeType i = 0; i < data.Size(); ++i) OnRecvMsgJsonChatInfo(data[i]);
}

// Lines are filed under the sender's id. Own lines go under the conversation open in the HUD, or
// key 0 without a HUD. A new conversation's first line skips the trim. With a cap of 20, the 21st
// line drops the oldest.
void SceneMain::AddPrivateChatInfo(const ChatPlayerMsg& msg)
{
    ChatStore& s = store();
    uint64_t key = msg.whoid;
    if (msg.whoid != 0 && msg.whoid == selfId()) {
        LayerRoot* root = LayerRoot::sharedLayerRoot();
        key = root ? root->GetCurrPrivateChat() : 0;
    }
    auto it = s.privates.find(key);
    if (it == s.privates.end()) {
        s.privates[key].push_back(msg);
        return;
    }
    it->second.push_back(msg);
    trim(it->second, static_cast<size_t>(s.privateCap));
}

void SceneMain::OnRecvMsgPrivateChatList(const rapidjson::Value& data)
{
    if (!data.IsObject()) {
        CCLog("SceneMain: an offline-chat notice whose data is not an object; ignored");
        return;
    }
    ChatStore& s = store();
    if (jsonfield::member(data, "limit")) {
        const int limit = jsonfield::getInt(data, "limit");
        // A limit below 1 would trim every conversation to nothing, so it is logged and ignored.
        if (limit >= 1) s.privateCap = limit;
        else CCLog("SceneMain: an offline-chat limit of %d is no cap; the cap stays %d", limit, s.privateCap);
    }
    LayerRoot* root = LayerRoot::sharedLayerRoot();
    const rapidjson::Value* items = jsonfield::member(data, "items");
    // Requiring at least one item ensures last holds a real line before it is reported as the
    // latest private chat.
    if (items && items->IsArray() && items->Size() > 0) {
        ChatPlayerMsg last;
        for (rapidjson::SizeType i = 0; i < items->Size(); ++i) {
            last = ChatPlayerMsg::FromJson((*items)[i]);
            AddPrivateChatInfo(last);
        }
        if (root) root->SetLastPrivateChat(last.whoid, last.who);
    } else if (items && !items->IsArray()) {
        CCLog("SceneMain: the offline-chat \"items\" is not an array; no line is filed");
    }
    const bool unread = jsonfield::getBool(data, "ihomsg");
    DPlayerData::GetInstance()->SetPrivateChatNew(unread);
    if (root) {
        root->UpdatePrivateChatNew(unread);
        // Player id 0 is passed since the unread flag here is not tied to one sender.
        root->UpdatePrivateChatNewSecond(unread, 0);
    }
}

// Example: loads (queued lines plus one if showing) {2, 0, 1, 3}. Lanes 1 and 2 are below the
// first lane's 2, and the later one wins, so lane 2 is chosen. It is not the minimum overall.
SceneMain::InfoList* SceneMain::SelectShortInfoList(InfoList* lanes, int count)
{
    if (!lanes || count <= 0) return nullptr;
    auto load = [](const InfoList& l) { return l.queue.size() + (l.current.empty() ? 0 : 1); };
    InfoList* chosen = &lanes[0];
    const size_t first = load(lanes[0]);
    for (int i = 1; i < count; ++i) {
        if (load(lanes[i]) < first) chosen = &lanes[i];
    }
    return chosen;
}

void SceneMain::PushChatMessage(const ChatPlayerMsg& msg, int type)
{
    InfoList* lane = nullptr;
    if (type == 1) lane = SelectShortInfoList(&m_lanes[3], 4);
    else if (type == 2) lane = SelectShortInfoList(&m_lanes[1], 2);
    else if (type == 3) lane = &m_lanes[0];
    if (!lane) return;
    // Each part is cut to well-formed markup before joining, so an open tag in a name cannot
    // colour the rest of the line or break the lane's colour wrapper.
    std::string line =
        applyFormat(lane->format, ChatMarkupPrefix(msg.who) + ChatMarkupPrefix(msg.newb) + ":" + ChatMarkupPrefix(msg.txt));
    if (msg.vip != 0) {
        // The fixed text plus at most ten digits fits in 96 bytes; snprintf would truncate rather
        // than overflow.
        char mark[96];
        std::snprintf(mark, sizeof mark, "<img=2M_icon_txt:icon_txt2_vip.png><c=ffcc00>%u</>",
                      static_cast<unsigned int>(msg.vip));
        line = mark + line;
    }
    std::string oneLine;
    oneLine.reserve(line.size());
    // Line breaks are stripped so the banner stays a single row.
    for (char c : line) {
        if (c != '\r' && c != '\n') oneLine += c;
    }
    lane->queue.push_back(oneLine);
    // A busy lane picks the line up later through OnPrevLabaEnd.
    if (lane->current.empty()) ShowChatMessage(static_cast<int>(lane - m_lanes));
}

// Takes queued lines until one can be drawn; undrawable ones are dropped. An empty queue leaves
// current empty, so the lane is idle. The text scale is size/25 (48 gives 1.92).
void SceneMain::ShowChatMessage(int laneIndex)
{
    if (laneIndex < 0 || laneIndex >= kBannerLaneCount) return;
    InfoList& lane = m_lanes[laneIndex];
    lane.current.clear();
    const CCSize screen = screenSize();
    while (!lane.queue.empty()) {
        std::string line = lane.queue.front();
        lane.queue.pop_front();
        UIStaticRichText* text = UIStaticRichText::createWithString(line.c_str(), 0, 0);
        if (!text) {
            CCLog("SceneMain: a banner line could not be drawn; the lane goes on with its next line");
            continue;
        }
        lane.current = line;
        const float scale = static_cast<float>(lane.size) / 25.0f;
        text->setScale(scale);
        text->setAnchorPoint(CCPoint(0, 0.5f));
        // The line starts just off the right edge. It moves left by the screen width plus its
        // scaled width over 8 s, so it fully leaves before removing itself.
        text->setPosition(CCPoint(screen.width, lane.height * screen.height));
        addChild(text, 1);
        const float w = text->getSize().width * scale;
        const float d = screen.width + w;
        text->runAction(CPSequence::create(CPMoveBy::create(kBannerSeconds, CCPoint(-d, 0)), CPRemoveSelf::create(true),
                                           nullptr));
        // The next line is started once this one's tail is 64 points inside the right edge.
        // Example: width 960, w 400 gives d 1360 and a delay of 464/1360 × 8 ≈ 2.73 s.
        text->runAction(CPSequence::create(
            CPDelayTime::create((w + kBannerGap) / d * kBannerSeconds),
            CCCallFuncND::create(this, callfuncND_selector(SceneMain::OnPrevLabaEnd),
                                 reinterpret_cast<void*>(static_cast<intptr_t>(laneIndex))),
            nullptr));
        // One line per lane at a time; the delayed callback drives the rest.
        return;
    }
}

void SceneMain::OnPrevLabaEnd(CCNode*, void* lane)
{
    // The lane index travels as an integer inside the void pointer.
    ShowChatMessage(static_cast<int>(reinterpret_cast<intptr_t>(lane)));
}

void SceneMain::ShowPrivateChat(unsigned long long playerId, const std::string& name)
{
    if (LayerRoot* root = LayerRoot::sharedLayerRoot()) root->SetPrivateChatChat(playerId, name, true);
}

void SceneMain::ShowChatPlayerList(bool club)
{
    // Nothing opens while no state layer is current.
    if (UILayerEx* layer = GetCurrentLayer()) DlgChatPlayerList::Show(layer, club);
}

void SceneMain::PlayerVoiceMessage(const std::string& key)
{
    pgs::C2S_Chat chat;
    // The content is the key behind a single marker byte.
    chat.content = std::string(1, '\x06') + key;
    g_SendMsg(&chat);
}

void SceneMain::OnRecvMsgChatInfo(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_Chat chat;
    msg.GetMsg(chat);
    // Only chat type 6 is handled here; the whole content is passed to the G729 player as sound
    // data.
    if (static_cast<uint32_t>(chat.chatType) != 6) return;
    if (chat.content.empty()) {
        CCLog("SceneMain: a voice message without sound; nothing is played");
        return;
    }
    PlayG729Stream(chat.content.data(), chat.content.size());
}

void SceneMain::pushRollMessage(const char* text, int priority)
{
    if (!text || !*text) return;
    // Texts are grouped by priority. Because std::map is ordered, updateRollMsg always takes the
    // lowest key first.
    m_rollTexts[priority].push_back(text);
}

// Checks only the oldest label, removing at most one per call: non-widget entries at once, widgets
// once their right edge has passed left of 0.
void SceneMain::checkRollMsgPos()
{
    if (!m_rollLabels || m_rollLabels->count() == 0) return;
    gui::Widget* first = dynamic_cast<gui::Widget*>(m_rollLabels->objectAtIndex(0));
    if (!first) {
        m_rollLabels->removeObjectAtIndex(0);
        return;
    }
    if (first->getRightInParent() < 0) {
        first->removeFromParentAndCleanup(true);
        m_rollLabels->removeObjectAtIndex(0);
    }
}

void SceneMain::updateRollMsg()
{
    checkRollMsgPos();
    if (!m_rollLabels) return;
    const CCSize screen = screenSize();
    if (m_rollLabels->count() > 0) {
        gui::Widget* newest = dynamic_cast<gui::Widget*>(m_rollLabels->lastObject());
        // A new label waits until the newest one's right edge is at least 30 points inside the
        // screen, so labels never overlap.
        if (newest && newest->getRightInParent() + 30 > screen.width) return;
    }
    for (auto it = m_rollTexts.begin(); it != m_rollTexts.end(); ++it) {
        if (it->second.empty()) continue;
        const std::string text = ChatMarkupPrefix(it->second.front());
        it->second.pop_front();
        // Erasing the emptied queue is fine because the loop returns below without advancing the
        // iterator.
        if (it->second.empty()) m_rollTexts.erase(it);
        UIStaticRichText* label = UIStaticRichText::createWithString(text.c_str(), 0, 0);
        // The text has already been popped, so a label that cannot be created is lost.
        if (!label) return;
        label->setAnchorPoint(CCPoint(0, 0.5f));
        label->setPosition(CCPoint(screen.width, 100));
        // The move never ends by itself; checkRollMsgPos removes the label once it has scrolled
        // off.
        label->runAction(CPRepeatForever::create(CPMoveBy::create(1.0f, CCPoint(-40, 0))));
        addChild(label, 10000);
        m_rollLabels->addObject(label);
        return;
    }
}
