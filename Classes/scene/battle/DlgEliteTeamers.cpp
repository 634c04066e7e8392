/*
 * Implements the elite dungeon's team list for one map and its team room, both driven by JSON
 * notices from the server. The team list sends "elite_teams" with a map id and page index, keeping
 * one request outstanding through m_pending, and rebuilds its rows from each reply; each join
 * button carries the team's member count, power limit and team id for the join checks. The team
 * room asks for "elite_teamers" in init, rebuilds everything from that full notice, and then
 * patches itself from the power, leave, join and auto-start notices registered in onEnter.
 * Leader-only controls appear when the notice's leaderid equals the player's role id. Text typed
 * into the input popup goes out through sendTyped, which refuses text that is not valid UTF-8.
 */
#include "Classes/scene/battle/DlgEliteTeamers.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Classes/CPSprite.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/scene/WidgetShown.h"
#include "Classes/scene/battle/BattleDialogSupport.h"
#include "Classes/scene/battle/DlgEliteFbMap.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/main/ViewPlayerEntryPoint.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/GUI/UIWidgets/UICheckBox.h"
#include "extensions/studio/GUI/UIWidgets/UIImageView.h"

using namespace engine;

namespace {

// A team whose member count is this or more is refused on a join tap before any request; for
// example, a teamernum of 3 shows SD_ELITE_JOIN_FULL.
const int kFullTeam = 3;

// A 64-bit id of the JSON text; 0 for anything else (no id is 0).
uint64_t jsonId(const rapidjson::Value& v)
{
    return v.IsUint64() ? v.GetUint64() : 0;
}

// Gives 0 when the value is not an object, the key is absent or the member is not a uint64, so
// callers can treat 0 as "no id".
uint64_t jsonId(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject()) return 0;
    rapidjson::Value::ConstMemberIterator it = object.FindMember(key);
    return it == object.MemberEnd() ? 0 : jsonId(it->value);
}

// True only for a real JSON true; a string "true" or the number 1 reads as false.
bool jsonBool(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject()) return false;
    rapidjson::Value::ConstMemberIterator it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsBool() && it->value.GetBool();
}

// Reads the CCUint64 that rows, join buttons, icons and kick buttons carry as user object; gives 0
// when the holder is not a node or carries another object.
uint64_t userId(CCObject* holder)
{
    CCNode* node = dynamic_cast<CCNode*>(holder);
    CCUint64* id = node ? dynamic_cast<CCUint64*>(node->getUserObject()) : nullptr;
    return id ? id->getValue() : 0;
}

// Compared with the room's leaderid and with leave notices to find out whether they concern this
// player.
uint64_t ownId()
{
    return playerBaseData().roleId;
}

// Sends {"ptype":ptype,"key":text,...} with the player's text as a JSON
// string and the number members after it. The writer escapes quotes,
// backslashes and control characters; a text that is not UTF-8 is refused.
void sendTyped(const char* ptype, const char* key, const std::string& text, const char* numberKey = nullptr,
               int number = 0)
{
    rapidjson::StringBuffer buffer;
    // kWriteValidateEncodingFlag makes String return false on invalid UTF-8 instead of writing it.
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::CrtAllocator,
                      rapidjson::kWriteValidateEncodingFlag>
        w(buffer);
    w.StartObject();
    w.Key("ptype");
    w.String(ptype);
    w.Key(key);
    // On failure the function returns before EndObject, so the half-written buffer is dropped and
    // nothing goes to the server.
    if (!w.String(text.c_str(), static_cast<rapidjson::SizeType>(text.size()))) {
        CCLog("elite teams: the entered text is not valid UTF-8; no %s request sent", ptype);
        return;
    }
    if (numberKey) {
        w.Key(numberKey);
        w.Int(number);
    }
    w.EndObject();
    // The length is passed explicitly rather than relying on the terminator alone.
    sendJsonMessage(std::string(buffer.GetString(), buffer.GetSize()));
}

} // namespace

// --- Team list -------------------------------------------------------------------------------

DlgEliteMapTesms* DlgEliteMapTesms::Show(UILayerEx* owner, int mapId)
{
    return battleui::showDialog<DlgEliteMapTesms>(owner, mapId);
}

bool DlgEliteMapTesms::init(int mapId)
{
    // When the layout cannot be loaded init fails and no request is sent.
    if (!UIPopupLayer::init() || !initRootWidget("jyfbteam_view.json", false)) return false;
    battleui::emptyList(seekWidgetByName("map_list").get());
    OutClickClose();
    // The first request asks for index 0; later refreshes reuse whatever index the last reply
    // carried.
    m_index = 0;
    m_mapId = mapId;
    // Must be false before RefreshTeams, or the first request would be skipped.
    m_pending = false;
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgEliteMapTesms::Onbtn_close));
    for (const char* name : {"btn_request", "btn_create", "btn_search"})
        addButtonHandler(name, static_cast<SEL_WidgetHandler>(&DlgEliteMapTesms::Onbtn_Click));
    // The request goes out from init; the handler for its reply is registered in onEnter.
    RefreshTeams();
    return true;
}

void DlgEliteMapTesms::onEnter()
{
    RegJsonMsgHander("elite_teams", this, jsonmsg_selector(DlgEliteMapTesms::JsonHandle_elite_teams));
    BattleJsonDialog::onEnter();
}

void DlgEliteMapTesms::onClose()
{
    battleui::emptyList(seekWidgetByName("map_list").get());
}

void DlgEliteMapTesms::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void DlgEliteMapTesms::RefreshTeams()
{
    // Only one elite_teams request is outstanding at a time; the flag clears only in
    // JsonHandle_elite_teams, so refresh presses made before the reply are dropped.
    if (m_pending) return;
    // Copied into locals so the writer lambda captures plain values, not this.
    const int mapId = m_mapId;
    const int index = m_index;
    battleui::sendJson("elite_teams", [mapId, index](battleui::JsonWriter& w) {
        w.Key("mapid");
        w.Int(mapId);
        w.Key("index");
        w.Int(index);
    });
    m_pending = true;
}

void DlgEliteMapTesms::JsonHandle_elite_teams(const rapidjson::Value& data)
{
    // Cleared before any validation so that even a malformed reply lets the next refresh go out.
    m_pending = false;
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("map_list").get());
    // Emptied before the reply is checked, so a malformed reply leaves an empty list rather than
    // the old rows.
    battleui::emptyList(list);
    if (!data.IsObject()) {
        CCLog("elite teams: the team list is not an object; nothing shown");
        return;
    }
    m_index = static_cast<int>(battleui::jsonInt(data, "index"));
    rapidjson::Value::ConstMemberIterator teams = data.FindMember("teams");
    // A reply without a teams array, or a missing list widget, leaves the list empty.
    if (teams == data.MemberEnd() || !teams->value.IsArray() || !list) return;
    for (rapidjson::SizeType i = 0; i < teams->value.Size(); ++i) {
        const rapidjson::Value& team = teams->value[i];
        gui::Widget* row = battleui::rowClone("elite teams", "jyfbteam_item.json");
        // If a row cannot be cloned the loop stops, and the rows added so far stay.
        if (!row) return;
        const int power = static_cast<int>(battleui::jsonInt(team, "power"));
        const int members = static_cast<int>(battleui::jsonInt(team, "teamernum"));
        battleui::setText(battleui::child(row, "lbl_mapname"),
                          battleui::keyText("SD_ELITE_LEADER_NAME", battleui::jsonString(team, "leadername").c_str()));
        battleui::setText(battleui::child(row, "lab_teamfighting"), battleui::keyText("SD_ELITE_POWER_LIMIT", power));
        battleui::setText(
            battleui::child(row, "lab_limit_lv"),
            battleui::keyText("SD_ELITE_LEADER_LV", static_cast<int>(battleui::jsonInt(team, "leaderlv"))));
        battleui::setText(battleui::child(row, "lab_teamtimes"), battleui::keyText("SD_ELITE_TEAMER_NUM", members));
        if (gui::Widget* join = battleui::child(row, "btn_join")) {
            // The join tap reads these back instead of the JSON: tag is the member count, action
            // tag the power limit, and the user object the team id (0 when missing, in which case
            // the tap sends nothing).
            join->setTag(members);
            join->setActionTag(power);
            join->setUserObject(CCUint64::create(jsonId(team, "teamid")));
            join->setTouchEnabled(true);
            FuncAssemble::singleton()->RegTouchEvent(
                join, this, static_cast<FuncAssemble::SEL_Touch>(&DlgEliteMapTesms::WidgetOnbtn_Click));
        }
        list->pushBackCustomItem(row);
    }
}

void DlgEliteMapTesms::Onbtn_Click(gui::Widget* widget)
{
    if (!widget) return;
    const std::string name = widget->getName();
    if (name == "btn_request") {
        RefreshTeams();
    } else if (name == "btn_create") {
        // With elitenum at 0 no create request is sent and SD_ELITE_NONUM is shown instead.
        if (DPlayerData::GetInstance()->elitenum == 0) {
            ShowMessage(battleui::textOf("SD_ELITE_NONUM").c_str());
            return;
        }
        const int mapId = m_mapId;
        battleui::sendJson("elite_createteam", [mapId](battleui::JsonWriter& w) {
            w.Key("mapid");
            w.Int(mapId);
        });
    } else if (name == "btn_search") {
        // The popup starts with "0"; the confirmed text reaches SearchTeamCallBack.
        DlgELiteNormalInput::Show(GetRootLayer(), battleui::textOf("SD_ELITE_SECH_SET_TITLE"),
                                  battleui::textOf("SD_ELITE_SECH_SET_TIP"), "0", this,
                                  elitetext_selector(DlgEliteMapTesms::SearchTeamCallBack));
    }
}

void DlgEliteMapTesms::SearchTeamCallBack(std::string text)
{
    // The text travels as a JSON string; for example, "123" on map 7 gives
    // {"ptype":"elite_search","searchid":"123","mapid":7}.
    sendTyped("elite_search", "searchid", text, "mapid", m_mapId);
}

void DlgEliteMapTesms::WidgetOnbtn_Click(CCObject* sender, gui::TouchEventType event)
{
    // Only the end of a touch acts, so one tap sends at most one join.
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* join = dynamic_cast<gui::Widget*>(sender);
    if (!join || join->getName() != std::string("btn_join")) return;
    if (DPlayerData::GetInstance()->elitenum == 0) {
        ShowMessage(battleui::textOf("SD_ELITE_NONUM").c_str());
    } else if (join->getTag() >= kFullTeam) {
        ShowMessage(battleui::textOf("SD_ELITE_JOIN_FULL").c_str());
    } else if (static_cast<int64_t>(battleui::battlePower()) < join->getActionTag()) {
        ShowMessage(battleui::keyText("SD_ELITE_JOIN_POWER", join->getActionTag()).c_str());
    } else if (const uint64_t team = userId(join)) {
        battleui::sendJson("elite_join", [team](battleui::JsonWriter& w) {
            w.Key("teamid");
            // The team id goes as a decimal string, for example 1234567890123 becomes
            // "1234567890123".
            w.String(std::to_string(team).c_str());
        });
    }
}

// --- Team room -------------------------------------------------------------------------------

DlgEliteTeamers* DlgEliteTeamers::Show(UILayerEx* owner)
{
    return battleui::showDialog<DlgEliteTeamers>(owner);
}

bool DlgEliteTeamers::init()
{
    if (!UIPopupLayer::init() || !initRootWidget("team_view.json", false)) return false;
    // Leader controls and the team id label stay hidden until the first member notice says who
    // leads.
    for (const char* name : {"btn_friend", "btn_start", "btn_set", "check_astart", "lab_teamid"})
        showTouchable(seekWidgetByName(name).get(), false);
    m_powerLimit = 0;
    m_members = 0;
    // With the leader id at 0, IsLeader is false until a notice arrives.
    m_leaderId = 0;
    battleui::emptyList(seekWidgetByName("team_list").get());
    OutClickClose();
    addButtonHandler("btn_close", static_cast<SEL_WidgetHandler>(&DlgEliteTeamers::Onbtn_close));
    for (const char* name : {"btn_quit", "btn_start", "btn_set", "check_astart"})
        addButtonHandler(name, static_cast<SEL_WidgetHandler>(&DlgEliteTeamers::Onbtn_Click));
    // Asks for the full room state; JsonHandle_elite_teamers builds the room from the answer.
    battleui::sendJson("elite_teamers");
    return true;
}

void DlgEliteTeamers::onEnter()
{
    RegJsonMsgHander("elite_teamers", this, jsonmsg_selector(DlgEliteTeamers::JsonHandle_elite_teamers));
    RegJsonMsgHander("elite_power", this, jsonmsg_selector(DlgEliteTeamers::JsonHandle_elite_power));
    RegJsonMsgHander("elite_teamer_out", this, jsonmsg_selector(DlgEliteTeamers::JsonHandle_elite_teamer_out));
    RegJsonMsgHander("elite_teamer_join", this, jsonmsg_selector(DlgEliteTeamers::JsonHandle_elite_teamer_join));
    RegJsonMsgHander("elite_autostart", this, jsonmsg_selector(DlgEliteTeamers::JsonHandle_elite_autostart));
    BattleJsonDialog::onEnter();
}

void DlgEliteTeamers::onClose()
{
    battleui::emptyList(seekWidgetByName("team_list").get());
}

void DlgEliteTeamers::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

bool DlgEliteTeamers::IsLeader() const
{
    // A leader id of 0 never counts as leadership, even if the role id were 0.
    return m_leaderId != 0 && m_leaderId == ownId();
}

void DlgEliteTeamers::JsonHandle_elite_teamers(const rapidjson::Value& data)
{
    if (!data.IsObject()) {
        CCLog("elite room: the member notice is not an object; the room stays as it was");
        return;
    }
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("team_list").get());
    // Each full notice rebuilds the list from scratch.
    battleui::emptyList(list);
    rapidjson::Value::ConstMemberIterator teamers = data.FindMember("teamers");
    const bool hasMembers = teamers != data.MemberEnd() && teamers->value.IsArray();
    // The member count comes from the array size, and is 0 when the array is absent.
    m_members = hasMembers ? static_cast<int>(teamers->value.Size()) : 0;
    m_powerLimit = static_cast<int>(battleui::jsonInt(data, "power"));
    m_leaderId = jsonId(data, "leaderid");
    const int searchId = static_cast<int>(battleui::jsonInt(data, "searchid"));
    const bool autostart = jsonBool(data, "autostart");
    gui::Widget* teamId = seekWidgetByName("lab_teamid").get();
    showTouchable(teamId, true);
    battleui::setText(teamId, battleui::keyText("BAT_ELITE_TEAM_ID", searchId));
    battleui::setText(seekWidgetByName("lab_map_name").get(), battleui::jsonString(data, "name"));
    const bool leader = IsLeader();
    // Re-evaluated on every full notice, so a change of leader shows or hides start, set and
    // auto-start.
    for (const char* name : {"btn_start", "btn_set", "check_astart"})
        showTouchable(seekWidgetByName(name).get(), leader);
    if (gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(seekWidgetByName("check_astart").get()))
        box->setSelectedState(autostart);
    // Without a members array the labels and controls are still updated, but the list stays empty.
    if (!hasMembers || !list) return;
    for (rapidjson::SizeType i = 0; i < teamers->value.Size(); ++i) {
        gui::Widget* row = battleui::rowClone("elite teams", "team_item.json");
        if (!row) return;
        AddTeamer(teamers->value[i], row);
    }
}

void DlgEliteTeamers::AddTeamer(const rapidjson::Value& member, gui::Widget* row)
{
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("team_list").get());
    if (!row || !list) return;
    const uint64_t playerId = jsonId(member, "playerid");
    const int64_t mercId = battleui::jsonInt(member, "mercid");
    // Uses the leader id from the last full notice; a joining row is judged against it.
    const bool leader = IsLeader();
    if (gui::ImageView* merc = dynamic_cast<gui::ImageView*>(battleui::child(row, "img_merc"))) {
        merc->setVisible(mercId > 0);
        // Any positive mercid shows the image, but a texture is loaded only when the id fits in 32
        // bits; for example, mercid 12 loads "mc_12.png".
        if (mercId > 0 && mercId <= static_cast<int64_t>(UINT32_MAX))
            merc->loadTexture(battleui::format("mc_%u.png", static_cast<unsigned int>(mercId)).c_str(),
                              gui::UI_TEX_TYPE_PLIST);
    }
    if (gui::Widget* mark = battleui::child(row, "img_leader"))
        mark->setVisible(playerId != 0 && playerId == m_leaderId);
    battleui::setText(battleui::child(row, "lab_name"), battleui::jsonString(member, "name"));
    battleui::setText(battleui::child(row, "lab_fighting"),
                      battleui::keyText("SD2_BattlePower", static_cast<int>(battleui::jsonInt(member, "power"))));
    if (gui::Widget* icon = battleui::child(row, "img_icon")) {
        // Cleared first because a row may already hold a head from the template or an earlier
        // fill.
        icon->removeAllChildren();
        icon->removeAllNodes();
        icon->setVisible(true);
        if (CPSprite* head = MakeHeroHeadIcon(static_cast<int>(battleui::jsonInt(member, "icon"))))
            tagged::add(icon, head, 0, -1);
        // Lets a tap on the head open that player's view.
        icon->setUserObject(CCUint64::create(playerId));
        icon->setTouchEnabled(true);
        FuncAssemble::singleton()->RegTouchEvent(
            icon, this, static_cast<FuncAssemble::SEL_Touch>(&DlgEliteTeamers::WidgetOnbtn_Click));
    }
    if (gui::Widget* kick = battleui::child(row, "btn_kick")) {
        // Only the leader sees kick buttons, and never on the leader's own row.
        const bool canKick = leader && playerId != m_leaderId;
        showTouchable(kick, canKick);
        if (canKick) {
            kick->setUserObject(CCUint64::create(playerId));
            FuncAssemble::singleton()->RegTouchEvent(
                kick, this, static_cast<FuncAssemble::SEL_Touch>(&DlgEliteTeamers::WidgetOnbtn_Click));
        }
    }
    // JsonHandle_elite_teamer_out finds the row to remove through this id.
    row->setUserObject(CCUint64::create(playerId));
    list->pushBackCustomItem(row);
}

void DlgEliteTeamers::Onbtn_Click(gui::Widget* widget)
{
    if (!widget) return;
    const std::string name = widget->getName();
    DPlayerData* p = DPlayerData::GetInstance();
    if (name == "btn_start") {
        if (!IsLeader()) return;
        // The confirmation shows the current member count; elite_start is sent only after OK.
        ShowMessage(battleui::keyText("SD_ELITE_START", m_members).c_str(), this,
                    static_cast<SEL_CallFunc>(&DlgEliteTeamers::StartCallBack), MBT_OKCANCEL);
    } else if (name == "btn_quit") {
        // The leader is asked to dismiss and a member to quit, but both confirm into the same
        // elite_quit request.
        ShowMessage(battleui::textOf(IsLeader() ? "SD_ELITE_DISMIS" : "SD_ELITE_QUIT").c_str(), this,
                    static_cast<SEL_CallFunc>(&DlgEliteTeamers::QuickCallBack), MBT_OKCANCEL);
    } else if (name == "btn_set") {
        if (!IsLeader()) return;
        // The popup is filled with the current limit, for example 5000 becomes "5000".
        DlgELiteNormalInput::Show(GetRootLayer(), battleui::textOf("SD_ELITE_TEAM_SET_TITLE"),
                                  battleui::textOf("SD_ELITE_TEAM_SET_TIP"), battleui::format("%d", m_powerLimit),
                                  this, elitetext_selector(DlgEliteTeamers::SetPowerLimitCallBack));
    } else if (name == "check_astart") {
        if (p->getCurrentVipLevel() >= p->elitasvip) {
            // Only the request is sent; the server's elite_autostart notice then sets the box.
            battleui::sendJson("elite_autostart");
        } else {
            // The touch's own toggle follows and unticks the box again.
            if (gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(widget)) box->setSelectedState(true);
            ShowMessage(battleui::keyText("BAT_ELITE_VIP_NO", p->elitasvip).c_str());
        }
    }
}

void DlgEliteTeamers::StartCallBack()
{
    battleui::sendJson("elite_start");
}

void DlgEliteTeamers::QuickCallBack()
{
    battleui::sendJson("elite_quit");
    // The room closes right away, without waiting for an answer.
    close(false, false);
}

void DlgEliteTeamers::SetPowerLimitCallBack(std::string text)
{
    // For example, "5000" is sent as {"ptype":"elite_power","power":"5000"}.
    sendTyped("elite_power", "power", text);
}

void DlgEliteTeamers::KickCallBack(CCObject* userObject)
{
    // The id arrives as the user object that WidgetOnbtn_Click passed to ShowMessage.
    CCUint64* id = dynamic_cast<CCUint64*>(userObject);
    if (!id) return;
    const uint64_t member = id->getValue();
    battleui::sendJson("elite_kick", [member](battleui::JsonWriter& w) {
        w.Key("id");
        w.String(std::to_string(member).c_str());
    });
}

void DlgEliteTeamers::WidgetOnbtn_Click(CCObject* sender, gui::TouchEventType event)
{
    if (event != gui::TOUCH_EVENT_ENDED) return;
    gui::Widget* widget = dynamic_cast<gui::Widget*>(sender);
    if (!widget) return;
    const std::string name = widget->getName();
    const uint64_t member = userId(widget);
    if (name == "img_icon") {
        if (member != 0) ShowViewPlayer(GetRootLayer(), member);
    } else if (name == "btn_kick") {
        // Checked again at tap time because the leader may have changed since the row was built.
        if (!IsLeader() || member == 0 || member == m_leaderId) return;
        DPlayerData* p = DPlayerData::GetInstance();
        // Crystals are checked before the confirmation, and both messages quote elitkickcost.
        if (p->GetCristal() < p->elitkickcost) {
            ShowMessage(battleui::keyText("SD_ELITE_KICK_COST", p->elitkickcost).c_str());
            return;
        }
        ShowMessage(battleui::keyText("SD_ELITE_KICK", p->elitkickcost).c_str(), this,
                    static_cast<SEL_CallFuncO>(&DlgEliteTeamers::KickCallBack), MBT_OKCANCEL, nullptr,
                    CCUint64::create(member));
    }
}

void DlgEliteTeamers::JsonHandle_elite_power(const rapidjson::Value& data)
{
    // This notice is a bare integer, not an object; only the stored limit changes, and it fills
    // the power popup next time.
    if (!data.IsInt()) {
        CCLog("elite room: the power limit notice is not an integer; the limit stays %d", m_powerLimit);
        return;
    }
    m_powerLimit = data.GetInt();
}

void DlgEliteTeamers::JsonHandle_elite_teamer_out(const rapidjson::Value& data)
{
    // The leave notice is a bare player id.
    if (!data.IsUint64()) {
        CCLog("elite room: the leaving notice carries no player id; the room stays as it was");
        return;
    }
    const uint64_t id = data.GetUint64();
    // An id of 0 or the player's own id means this player left or was removed, so the room closes.
    if (id == 0 || id == ownId()) {
        close(false, false);
        return;
    }
    gui::ListView* list = dynamic_cast<gui::ListView*>(seekWidgetByName("team_list").get());
    if (!list) return;
    // Rows are matched by the id stored in AddTeamer; the first match is removed, and the count
    // never goes below 0.
    for (unsigned int i = 0; i < list->getItems()->count(); ++i) {
        gui::Widget* row = list->getItem(i);
        if (row && userId(row) == id) {
            list->removeItem(static_cast<int>(i));
            if (m_members > 0) --m_members;
            return;
        }
    }
}

void DlgEliteTeamers::JsonHandle_elite_teamer_join(const rapidjson::Value& data)
{
    if (!data.IsObject()) {
        CCLog("elite room: the joining notice is not a member object; the room stays as it was");
        return;
    }
    gui::Widget* row = battleui::rowClone("elite teams", "team_item.json");
    if (!row) return;
    // The count grows only once a row could be cloned.
    ++m_members;
    AddTeamer(data, row);
}

void DlgEliteTeamers::JsonHandle_elite_autostart(const rapidjson::Value& data)
{
    // A bool notice sets the box to the server's state, overriding any local toggle.
    if (!data.IsBool()) {
        CCLog("elite room: the auto-start notice is not a bool; the box stays as it was");
        return;
    }
    if (gui::CheckBox* box = dynamic_cast<gui::CheckBox*>(seekWidgetByName("check_astart").get()))
        box->setSelectedState(data.GetBool());
}
