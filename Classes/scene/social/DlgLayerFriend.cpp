/*
 * Runs three friend popups that talk to the server only through JSON side-channel messages: the
 * friend ranking list, the recommendations, and the search with its list of applications. Each
 * popup sends requests built by sendRequest, with ptype "friends" and a type_ naming the
 * operation. Each subscribes to message 99 in onEnter and drops all its subscriptions in onExit.
 * Every reply goes through friendsReply and is acted on only when its type_ is one the popup
 * handles. Fields are read through intOf, u64Of and stringOf, so a missing or mistyped field reads
 * as 0 or empty.
 */
#include "Classes/scene/social/DlgLayerFriend.h"

#include <algorithm>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/NewBadge.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/WidgetShown.h"
#include "Classes/scene/main/JsonFields.h"
#include "Classes/scene/social/SocialScreenUtil.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/main/ViewPlayerEntryPoint.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"
#include "extensions/studio/Json/JsonTextParser.h"

using namespace engine;
namespace pgs = protocol::game_server;

// The friend count from the last friend list shown, excluding the player; GetFriendCountStr reads
// it.
int g_FriendCount = 0;

namespace {

// Index 0 is the head used for any sex of 0 or less; indices 3 to 5 are the heads of races 0 to 2.
// Indices 1 and 2 are not picked by FriendHeadFrame.
const char* const kRaceSexIcon[] = {"img_bg_053.png", "img_bg_057.png", "img_bg_054.png",
                                    "img_bg_056.png", "img_bg_055.png", "img_bg_058.png"};

// --- Reading a reply: a member of the wrong type reads as missing ---------------------

int intOf(const rapidjson::Value& object, const char* key)
{
    // An absent key gives 0, as does a double, string or other non-integer member.
    const rapidjson::Value* v = jsonfield::member(object, key);
    if (!v) return 0;
    if (v->IsInt()) return v->GetInt();
    // IsInt is tested first, so this branch sees only integers outside the int range; they are
    // clamped. For example, 3000000000 gives INT32_MAX and -3000000000 gives INT32_MIN.
    if (v->IsInt64()) return v->GetInt64() < 0 ? INT32_MIN : INT32_MAX;
    // What is left here is an unsigned value above the int64 range, which is always positive.
    if (v->IsUint64()) return INT32_MAX;
    return 0;
}

uint64_t u64Of(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* v = jsonfield::member(object, key);
    // Negative, fractional and non-numeric values read as 0.
    return v && v->IsUint64() ? v->GetUint64() : 0;
}

std::string stringOf(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* v = jsonfield::member(object, key);
    // The stored length is used, so a string with embedded NUL characters is kept whole.
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

const rapidjson::Value& dataOf(const rapidjson::Value& document)
{
    // A data member that is absent or not an object reads as this shared null value, so later
    // lookups on it find nothing.
    static const rapidjson::Value none;
    const rapidjson::Value* data = jsonfield::member(document, "data");
    return data && data->IsObject() ? *data : none;
}

// The "items" array of the reply's data; null when there is none.
const rapidjson::Value* itemsOf(const rapidjson::Value& document)
{
    const rapidjson::Value* items = jsonfield::member(dataOf(document), "items");
    return items && items->IsArray() ? items : nullptr;
}

// Parses a side-channel message; true with the "type_" of its data when it
// is a "friends" reply.
bool friendsReply(MsgDispatcher::MsgDelegate::MsgData& msg, rapidjson::Document& document, std::string& type)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    if (json.json.empty() || json.json[0] == '\0') return false; // a script chunk
    // Text that fails to parse, or parses to something other than an object, is not a friends
    // reply.
    if (!engine::extension::parseJsonText(document, json.json, "server notice") || !document.IsObject()) return false;
    if (stringOf(document, "ptype") != "friends") return false;
    // type_ sits inside data, not at the top level; it reads as empty when absent.
    type = stringOf(dataOf(document), "type_");
    return true;
}

// --- Requests: written by the JSON writer, so typed text is escaped ----------------

void sendRequest(std::initializer_list<std::pair<const char*, std::string>> fields)
{
    // Every field is written as a JSON string, including "true", "false" and numeric indices. For
    // example, {{"type_","search"},{"apply","false"},{"uid","12"}} becomes
    // {"ptype":"friends","type_":"search","apply":"false","uid":"12"}.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("ptype");
    w.String("friends");
    for (const auto& f : fields) {
        w.Key(f.first);
        // The explicit length keeps the whole value, even past an embedded NUL.
        w.String(f.second.c_str(), static_cast<rapidjson::SizeType>(f.second.size()));
    }
    w.EndObject();
    pgs::C2S_JsonMsg msg;
    msg.json = buffer.GetString();
    social::send(msg);
}

void loadHead(gui::Widget* widget, int race, int sex)
{
    gui::ImageView* image = dynamic_cast<gui::ImageView*>(widget);
    // A widget that is not an image view is left untouched.
    if (!image) return;
    const char* frame = FriendHeadFrame(race, sex);
    if (!frame) {
        CCLog("friends: race %d with sex %d has no head image; the head is left as it was", race, sex);
        return;
    }
    image->loadTexture(frame, gui::UI_TEX_TYPE_PLIST);
}

std::string levelAndName(const rapidjson::Value& item)
{
    // Level 12 with Name "abc" gives "LV.12 abc"; a missing name leaves only "LV.12 ".
    return social::format("LV.%d %s", intOf(item, "Level"), stringOf(item, "Name").c_str());
}

} // namespace

bool SortFriendJsonCfg(const FriendJsonCfg& a, const FriendJsonCfg& b)
{
    // Ascending rank, so rank 1 comes first. std::sort is not stable, so entries of equal rank
    // keep no defined order.
    return a.rank < b.rank;
}

std::string GetFriendCountStr()
{
    // The dialog opens only from the friend level on; a lower level gets
    // the cap of level 20.
    const int level = std::max(20, static_cast<int>(std::min(playerBaseData().level, 100000u)));
    // Five more friends are allowed per ten levels above 20. Level 45 gives 20 + 5 * 2 = 30;
    // levels 20 to 29 give 20.
    const int cap = 20 + 5 * ((level - 20) / 10);
    return social::keyText("FRIENDS_COUNT_LIMIT", g_FriendCount, cap);
}

const char* FriendHeadFrame(int race, int sex)
{
    // Any sex of 0 or less gets the first head whatever the race, so that race is never checked.
    if (sex <= 0) return kRaceSexIcon[0];
    if (race < 0 || race > 2) return nullptr;
    // Races 0 to 2 map to entries 3 to 5; race 1 with sex 1 takes entry 4.
    return kRaceSexIcon[race + 3];
}

// --- Friend list ----------------------------------------------------------------------

void DlgLayerFriendMain::Show(UILayerEx* owner)
{
    social::showDialog<DlgLayerFriendMain>(owner);
}

DlgLayerFriendMain::~DlgLayerFriendMain() = default;

bool DlgLayerFriendMain::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("friends_main.json", true)) return false;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgLayerFriendMain::Onbtn_close));
    addButtonHandler("btn_tuijianfrends", static_cast<SEL_WidgetHandler>(&DlgLayerFriendMain::Onbtn_tuijianfrends));
    addButtonHandler("btn_Searchfrends", static_cast<SEL_WidgetHandler>(&DlgLayerFriendMain::Onbtn_Searchfrends));
    addButtonHandler("btn_give_yb", static_cast<SEL_WidgetHandler>(&DlgLayerFriendMain::Onbtn_btn_give_yb));
    // The list is reset and the position set to "not found" until the mainlist reply rebuilds
    // both.
    sendRequest({{"type_", "mainlist"}});
    m_friends.clear();
    m_myPosition = -1;
    // The search button gets its new-application badge at once if the player data already holds a
    // pending application.
    UpdateFriendNew();
    return true;
}

void DlgLayerFriendMain::onEnter()
{
    // Unlike the base call order in the honour shop, the subscription here comes before the base
    // onEnter.
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(99, this, msgdispatch_selector(DlgLayerFriendMain::OnRecvMsgJsonMsg));
    UIPopupLayer::onEnter();
}

void DlgLayerFriendMain::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void DlgLayerFriendMain::onClose()
{
    // Rows are removed on close, so a later opening does not show stale entries.
    if (gui::ListView* list = dynamic_cast<gui::ListView*>(social::find(GetRootWidget(), "listitem")))
        list->removeAllItems();
}

void DlgLayerFriendMain::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgLayerFriendMain::Onbtn_tuijianfrends(gui::Widget*)
{
    DlgLayerFriendTuiJian::Show(GetRootLayer());
}

void DlgLayerFriendMain::Onbtn_Searchfrends(gui::Widget*)
{
    DlgLayerFriendSearch::Show(GetRootLayer());
    // Opening the search clears the new-application mark both on the button and in the player
    // data, so UpdateFriendNew does not bring the badge back.
    OnFriendNew(false, 0);
    DPlayerData::GetInstance()->SetFriendApplyNew(false);
}

void DlgLayerFriendMain::Onbtn_btn_give_yb(gui::Widget*)
{
    // Giving is not available; the button only shows the "not open" message.
    ShowKeyMessage("SD_MODEL_NOOPEN");
}

void DlgLayerFriendMain::UpdateFriendNew()
{
    if (DPlayerData::GetInstance()->GetFriendApplyNew()) OnFriendNew(true, 0);
}

void DlgLayerFriendMain::OnFriendNew(bool show, int index)
{
    static const char* const kButtons[] = {"btn_Searchfrends", ""};
    // Only index 0 names a button. Index 1 has an empty name and, like any out-of-range index,
    // does nothing.
    if (index < 0 || index > 1 || !*kButtons[index]) return;
    gui::Widget* button = social::find(GetRootWidget(), kButtons[index]);
    if (!button) return;
    // The old badge is removed first, so repeated calls never stack badges and show=false simply
    // clears it.
    tagged::remove(button, -9530);
    if (!show) return;
    if (CCNode* badge = makeNewBadge()) tagged::add(button, badge, 999, -9530);
}

void DlgLayerFriendMain::OnRecvMsgJsonMsg(MsgData& msg)
{
    rapidjson::Document document;
    std::string type;
    // Replies of any other type_, such as recommendations meant for another open popup, are
    // ignored.
    if (!friendsReply(msg, document, type) || type != "mainlist") return;
    GenFriendJsonCfg(document);
    GenList();
}

void DlgLayerFriendMain::GenFriendJsonCfg(const rapidjson::Value& document)
{
    m_friends.clear();
    if (const rapidjson::Value* items = itemsOf(document)) {
        for (rapidjson::SizeType i = 0; i < items->Size(); ++i) {
            const rapidjson::Value& item = (*items)[i];
            FriendJsonCfg f;
            f.uid = u64Of(item, "UId");
            f.name = stringOf(item, "Name");
            f.level = intOf(item, "Level");
            f.power = intOf(item, "Power");
            f.race = intOf(item, "Race");
            f.rank = intOf(item, "Rank");
            // A negative rank becomes kFriendNoRank so that unranked entries sort by that value.
            if (f.rank < 0) f.rank = kFriendNoRank;
            m_friends.push_back(f);
        }
    }
    // The player is added as one more entry carrying myrank, so sorting places the player among
    // the friends.
    FriendJsonCfg self;
    self.uid = playerBaseData().roleId;
    self.rank = intOf(dataOf(document), "myrank");
    if (self.rank < 0) self.rank = kFriendNoRank;
    m_friends.push_back(self);
    std::sort(m_friends.begin(), m_friends.end(), SortFriendJsonCfg);
    // The first entry with the player's uid gives a 1-based position and is then removed. Friends
    // ranked 1 and 3 with myrank 2 give position 2 and leave two entries. The player was just
    // pushed, so a match is always found.
    for (size_t i = 0; i < m_friends.size(); ++i) {
        if (m_friends[i].uid == self.uid) {
            m_myPosition = static_cast<int>(i) + 1;
            m_friends.erase(m_friends.begin() + static_cast<long>(i));
            break;
        }
    }
}

void DlgLayerFriendMain::GenList()
{
    gui::Widget* root = GetRootWidget();
    gui::ListView* list = dynamic_cast<gui::ListView*>(social::find(root, "listitem"));
    if (list) {
        while (list->getItems() && list->getItems()->count() > 0) list->removeLastItem();
        gui::Widget* tpl = FuncAssemble::singleton()->LoadWidgetFromJsonFile("friends_main_item.json");
        if (!tpl) CCLog("DlgLayerFriendMain: the row layout \"friends_main_item.json\" is missing; no rows shown");
        for (size_t i = 0; tpl && i < m_friends.size(); ++i) {
            const FriendJsonCfg& f = m_friends[i];
            gui::Widget* row = tpl->clone();
            if (!row) continue;
            // The tag indexes m_friends, which Onbtn_click relies on.
            row->setTag(static_cast<int>(i));
            // The shown rank is the row's position among the friends, not their server Rank.
            social::setText(social::find(row, "txt_rank"), social::format("%d", static_cast<int>(i) + 1));
            social::setText(social::find(row, "txt_name"), f.name);
            social::setText(social::find(row, "txt_level"), social::format("%d", f.level));
            static const char* const kRaces[] = {"SD_Warrior", "SD_Mage", "SD_Priest"};
            // A race outside 0 to 2 leaves the template's race text unchanged.
            if (f.race >= 0 && f.race <= 2) social::setText(social::find(row, "txt_race"), StringTableText(kRaces[f.race]));
            social::setText(social::find(row, "txt_zhanli"), social::format("%d", f.power));
            FuncAssemble::singleton()->RegTouchEvent(
                row, this, static_cast<FuncAssemble::SEL_Touch>(&DlgLayerFriendMain::Onbtn_click));
            list->pushBackCustomItem(row);
        }
    }
    social::setText(social::find(root, "text_rank"), m_myPosition > 0
                                                         ? social::keyText("FRIENDS_IN_RANK", m_myPosition)
                                                         : std::string(StringTableText("FRIENDS_IN_NORANK")));
    // The count excludes the player, who was removed from m_friends.
    g_FriendCount = static_cast<int>(m_friends.size());
    social::setText(social::find(root, "text_frendsnum"), GetFriendCountStr());
}

void DlgLayerFriendMain::Onbtn_click(CCObject* sender, gui::TouchEventType type)
{
    if (type != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* row = dynamic_cast<gui::Widget*>(sender);
    if (!row) return;
    const int tag = row->getTag();
    // A tag that no longer indexes m_friends, for example after a shorter reply rebuilt the list,
    // does nothing.
    if (tag < 0 || static_cast<size_t>(tag) >= m_friends.size()) return;
    ShowViewPlayer(GetRootLayer(), m_friends[static_cast<size_t>(tag)].uid);
}

// --- Recommendations ------------------------------------------------------------------

void DlgLayerFriendTuiJian::Show(UILayerEx* owner)
{
    social::showDialog<DlgLayerFriendTuiJian>(owner);
}

bool DlgLayerFriendTuiJian::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("friends_tuijian.json", true)) return false;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgLayerFriendTuiJian::Onbtn_close));
    addButtonHandler("btn_Refresh", static_cast<SEL_WidgetHandler>(&DlgLayerFriendTuiJian::Onbtn_Refresh));
    SendRefreshMsg();
    return true;
}

void DlgLayerFriendTuiJian::onEnter()
{
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(99, this, msgdispatch_selector(DlgLayerFriendTuiJian::OnRecvMsgJsonMsg));
    UIPopupLayer::onEnter();
}

void DlgLayerFriendTuiJian::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void DlgLayerFriendTuiJian::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgLayerFriendTuiJian::Onbtn_Refresh(gui::Widget*)
{
    SendRefreshMsg();
}

void DlgLayerFriendTuiJian::SendRefreshMsg()
{
    // Frames are hidden before the request is sent, so a reply with fewer players leaves the
    // unused frames hidden.
    HideAllItems();
    sendRequest({{"type_", "tuijian"}});
}

void DlgLayerFriendTuiJian::HideAllItems()
{
    for (int i = 1; i <= kFrames; ++i)
        showTouchable(social::find(GetRootWidget(), social::format("friendsframe_%d", i).c_str()), false);
}

void DlgLayerFriendTuiJian::OnRecvMsgJsonMsg(MsgData& msg)
{
    rapidjson::Document document;
    std::string type;
    if (friendsReply(msg, document, type) && type == "tuijian") GenList(document);
}

void DlgLayerFriendTuiJian::GenList(const rapidjson::Value& document)
{
    const rapidjson::Value* items = itemsOf(document);
    if (!items) return;
    // At most kFrames players are shown; extra entries in the reply are ignored.
    for (rapidjson::SizeType i = 0; i < items->Size() && i < static_cast<rapidjson::SizeType>(kFrames); ++i) {
        const rapidjson::Value& item = (*items)[i];
        gui::Widget* frame = social::find(GetRootWidget(), social::format("friendsframe_%u", i + 1).c_str());
        if (!frame) continue;
        showTouchable(frame, true);
        social::setText(social::find(frame, "playername"), levelAndName(item));
        social::setText(social::find(frame, "playerzhanli"), social::keyText("SD2_BattlePower", intOf(item, "Power")));
        loadHead(social::find(frame, "img_header"), intOf(item, "Race"), intOf(item, "Sex"));
        if (gui::Widget* add = social::find(frame, "btn_add")) {
            // The add button's tag is the player's index in the reply, not a uid.
            add->setTag(static_cast<int>(i));
            FuncAssemble::singleton()->RegTouchEvent(
                add, this, static_cast<FuncAssemble::SEL_Touch>(&DlgLayerFriendTuiJian::Onbtn_clickAdd));
        }
        FuncAssemble::singleton()->RegTouchEvent(
            frame, this, static_cast<FuncAssemble::SEL_Touch>(&DlgLayerFriendTuiJian::Onbtn_click));
    }
}

void DlgLayerFriendTuiJian::Onbtn_clickAdd(CCObject* sender, gui::TouchEventType type)
{
    if (type != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    const int i = button->getTag();
    if (i < 0 || i >= kFrames) return;
    // The request names the recommended player by that index in the last reply, sent as a string,
    // and the frame is hidden at once without waiting for an answer.
    sendRequest({{"type_", "tuijian"}, {"add", social::format("%d", i)}});
    showTouchable(social::find(GetRootWidget(), social::format("friendsframe_%d", i + 1).c_str()), false);
}

void DlgLayerFriendTuiJian::Onbtn_click(CCObject*, gui::TouchEventType) {}

// --- Search and applications ------------------------------------------------------------

void DlgLayerFriendSearch::Show(UILayerEx* owner)
{
    social::showDialog<DlgLayerFriendSearch>(owner);
}

DlgLayerFriendSearch::~DlgLayerFriendSearch() = default;

bool DlgLayerFriendSearch::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("friends_search.json", true)) return false;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgLayerFriendSearch::Onbtn_close));
    addButtonHandler("btn_Search", static_cast<SEL_WidgetHandler>(&DlgLayerFriendSearch::Onbtn_Search));
    // The player's own id is printed in full as an unsigned 64-bit number.
    const std::string id = social::format("%llu", static_cast<unsigned long long>(playerBaseData().roleId));
    social::setText(social::find(GetRootWidget(), "text_selfID"), social::keyText("FRIENDS_MYID", id.c_str()));
    social::setText(social::find(GetRootWidget(), "input_textID"), "");
    SendRefreshMsg();
    // The search result panel stays hidden until a search reply arrives.
    ShowSearchedWgt(false);
    return true;
}

void DlgLayerFriendSearch::onEnter()
{
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(99, this, msgdispatch_selector(DlgLayerFriendSearch::OnRecvMsgJsonMsg));
    UIPopupLayer::onEnter();
}

void DlgLayerFriendSearch::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void DlgLayerFriendSearch::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgLayerFriendSearch::SendRefreshMsg()
{
    sendRequest({{"type_", "applylist"}});
}

void DlgLayerFriendSearch::ShowSearchedWgt(bool on)
{
    showTouchable(social::find(GetRootWidget(), "pnl_searched_bg"), on);
}

void DlgLayerFriendSearch::Onbtn_Search(gui::Widget*)
{
    const std::string typed = social::getText(social::find(GetRootWidget(), "input_textID"));
    // The typed text goes out unchanged as uid, with apply "false", so this only looks the player
    // up; the JSON writer escapes the text.
    sendRequest({{"type_", "search"}, {"apply", "false"}, {"uid", typed}});
}

void DlgLayerFriendSearch::OnRecvMsgJsonMsg(MsgData& msg)
{
    rapidjson::Document document;
    std::string type;
    if (!friendsReply(msg, document, type)) return;
    if (type == "applylist") {
        GenList(document);
    } else if (type == "search") {
        // A search reply both fills the result panel and rebuilds the list from its items.
        ShowSearchedWgt(true);
        updateSearchedWgt(document);
        GenList(document);
    }
}

void DlgLayerFriendSearch::GenList(const rapidjson::Value& document)
{
    // The uid map is cleared even when the list widget is missing, so no stale tag can answer an
    // application.
    m_rowUids.clear();
    gui::ListView* list = dynamic_cast<gui::ListView*>(social::find(GetRootWidget(), "listitem"));
    if (!list) return;
    list->removeAllItems();
    const rapidjson::Value* items = itemsOf(document);
    if (!items) return;
    gui::Widget* tpl = FuncAssemble::singleton()->LoadWidgetFromJsonFile("friends_listframe.json");
    if (!tpl) {
        CCLog("DlgLayerFriendSearch: the row layout \"friends_listframe.json\" is missing; no rows shown");
        return;
    }
    for (rapidjson::SizeType i = 0; i < items->Size(); ++i) {
        const rapidjson::Value& item = (*items)[i];
        gui::Widget* row = tpl->clone();
        if (!row) continue;
        const int tag = static_cast<int>(i);
        row->setTag(tag);
        social::setText(social::find(row, "text_selfname"), levelAndName(item));
        social::setText(social::find(row, "text_selfzhanli"), social::keyText("SD2_BattlePower", intOf(item, "Power")));
        loadHead(social::find(row, "img_header"), intOf(item, "Race"), intOf(item, "Sex"));
        // Give and get buttons stay disabled in this list.
        for (const char* name : {"btn_give", "btn_get"}) {
            if (gui::Widget* w = social::find(row, name)) w->setEnabled(false);
        }
        for (const char* name : {"btn_Agree", "btn_Refuse"}) {
            if (gui::Widget* w = social::find(row, name)) {
                // Both buttons carry the row's tag and share one handler, which tells them apart
                // by widget name.
                w->setTag(tag);
                FuncAssemble::singleton()->RegTouchEvent(
                    w, this, static_cast<FuncAssemble::SEL_Touch>(&DlgLayerFriendSearch::Onbtn_clickAgree));
            }
        }
        FuncAssemble::singleton()->RegTouchEvent(
            row, this, static_cast<FuncAssemble::SEL_Touch>(&DlgLayerFriendSearch::Onbtn_click));
        list->pushBackCustomItem(row);
        // The row tag maps to the applicant's uid; an entry without a numeric UId maps to 0.
        m_rowUids[tag] = u64Of(item, "UId");
    }
}

void DlgLayerFriendSearch::Onbtn_clickAgree(CCObject* sender, gui::TouchEventType type)
{
    if (type != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* button = dynamic_cast<gui::Widget*>(sender);
    if (!button) return;
    const int tag = button->getTag();
    auto it = m_rowUids.find(tag);
    if (it == m_rowUids.end()) return;
    // Any button name other than "btn_Agree" is sent as a refusal.
    const bool agree = std::string(button->getName()) == "btn_Agree";
    sendRequest({{"type_", "applylist"},
                 {"agree", agree ? "true" : "false"},
                 {"uid", social::format("%llu", static_cast<unsigned long long>(it->second))}});
    gui::ListView* list = dynamic_cast<gui::ListView*>(social::find(GetRootWidget(), "listitem"));
    CCArray* items = list ? list->getItems() : nullptr;
    // The row is found by its tag rather than its position, because earlier answers may already
    // have removed rows above it. Its uid stays in m_rowUids until the next rebuild.
    for (unsigned int i = 0; items && i < items->count(); ++i) {
        gui::Widget* row = dynamic_cast<gui::Widget*>(items->objectAtIndex(i));
        if (row && row->getTag() == tag) {
            list->removeItem(static_cast<int>(i));
            break;
        }
    }
}

void DlgLayerFriendSearch::Onbtn_click(CCObject*, gui::TouchEventType) {}

void DlgLayerFriendSearch::updateSearchedWgt(const rapidjson::Value& document)
{
    gui::Widget* panel = social::find(GetRootWidget(), "pnl_searched_bg");
    if (!panel) return;
    const rapidjson::Value& data = dataOf(document);
    // The search reply's fields sit directly in data and use lower-case keys, unlike the
    // Capitalised keys of list items.
    social::setText(social::find(panel, "text_name"), stringOf(data, "name"));
    social::setText(social::find(panel, "text_level"), social::format("LV.%d", intOf(data, "level")));
    loadHead(social::find(panel, "img_header"), intOf(data, "race"), intOf(data, "sex"));
    // The uid is kept for Onbtn_SearchApply; a reply without a numeric uid leaves it at 0.
    m_searchedUid = u64Of(data, "uid");
    if (gui::Widget* apply = social::find(panel, "btn_Agree"))
        FuncAssemble::singleton()->RegTouchEvent(
            apply, this, static_cast<FuncAssemble::SEL_Touch>(&DlgLayerFriendSearch::Onbtn_SearchApply));
    if (gui::Widget* shut = social::find(panel, "btn_Refuse"))
        FuncAssemble::singleton()->RegTouchEvent(
            shut, this, static_cast<FuncAssemble::SEL_Touch>(&DlgLayerFriendSearch::Onbtn_Searchclose));
}

void DlgLayerFriendSearch::Onbtn_SearchApply(CCObject*, gui::TouchEventType type)
{
    if (type != gui::TOUCH_EVENT_ENDED) return;
    // The application uses the uid from the last search reply rather than the text now in the
    // input field.
    sendRequest({{"type_", "search"},
                 {"apply", "true"},
                 {"uid", social::format("%llu", static_cast<unsigned long long>(m_searchedUid))}});
}

void DlgLayerFriendSearch::Onbtn_Searchclose(CCObject*, gui::TouchEventType type)
{
    if (type != gui::TOUCH_EVENT_ENDED) return;
    ShowSearchedWgt(false);
}
