// The HUD's notice hub: the server notices that concern no particular
// dialog (badge counters, the mail notice, the day's activity tip, the
// faction-battle notice and the JSON side channel's configuration values,
// player values, chat lists and orders to open screens), and the HUD's
// hosting of the chat widget. The HUD lives as long as the main scene, so
// the hub answers in every state.
#include <cstdio>
#include <string>

#include "Classes/AppDelegate.h"
#include "Classes/CPSprite.h"
#include "Classes/DPlayerData.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ArenaMessages.h"
#include "Classes/protocol/GuildMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/activities/ActivityInfoPanels.h"
#include "Classes/protocol/MercenaryMessages.h"
#include "Classes/scene/battle/DlgBattleEnd.h"
#include "Classes/scene/battle/DlgBattleField.h"
#include "Classes/scene/battle/DlgBattleFieldReady.h"
#include "Classes/scene/battle/DlgBattleList.h"
#include "Classes/scene/battle/DlgEliteFbMap.h"
#include "Classes/scene/battle/DlgEliteTeamers.h"
#include "Classes/scene/main/QuickBattleInfo.h"
#include "Classes/scene/main/ChatWidget.h"
#include "Classes/scene/main/DlgMailBox.h"
#include "Classes/scene/main/JsonFields.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/NewBadge.h"
#include "Classes/scene/main/SceneMain.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/ActivityHooks.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "Classes/utility/TextFormat.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/System/UIHelper.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// The quick-option values of the last "qopt" notice.
struct NoticeGlobals {
    int bagCost = 0;
    int bagNum = 0;
};

// A function-local static, so the quick-option values are built on first use and shared by every
// caller; they keep the last "qopt" notice's numbers until the next one arrives.
NoticeGlobals& noticeGlobals()
{
    static NoticeGlobals g;
    return g;
}

// Only logs; each JSON handler writes "return malformed(...)", so the notice is dropped after the
// log line.
void malformed(const char* ptype, const char* expected)
{
    CCLog("LayerRoot: a \"%s\" notice whose data is not %s; ignored", ptype, expected);
}

void pushFloatText(const std::string& text)
{
    // Without a live main scene the text is dropped, so float texts pushed before the scene exists
    // are lost.
    if (SceneMain* s = SceneMain::sharedSceneMain()) s->pushFloatInfo(text.c_str());
}

// The answer of the disconnect box: back to the login scene. A plain object
// of its own, so that the box's answer works whatever screens are gone.
class DisconnectAnswer : public CCObject {
public:
    // Both the OK and the close callback of the disconnect box point here, so any answer leads
    // back to the login scene.
    void onAnswer() { AppDelegate::ReturnToLogin(); }
};

DisconnectAnswer& disconnectAnswer()
{
    // A static object that outlives every layer, so the box's callback target still exists after
    // the HUD and its screens are torn down.
    static DisconnectAnswer answer;
    return answer;
}

// The second-rank artifact ability label of a type, with the change as a
// percent of ten-thousandths.
std::string sq2Text(int type, bool plus, double tenThousandths)
{
    char key[32];
    // The label comes from the string table by type, e.g. type 3 reads "SYNC_PROP_SQ2_3".
    std::snprintf(key, sizeof key, "SYNC_PROP_SQ2_%d", type);
    char line[256];
    // The change is divided by 100 before printing, e.g. 250 ten-thousandths prints "+ 2.50%". The
    // plus or minus form only picks the sign and colour; the caller passes a non-negative amount.
    std::snprintf(line, sizeof line, plus ? "<c=ff8888>%s</><c=00ff00> + %.02f%%" : "<c=ff8888>%s</><c=ff0000> - %.02f%%",
                  StringTableText(key), tenThousandths * 100 / 10000.0);
    return line;
}

void fillIntegers(std::vector<uint32_t>& out, const rapidjson::Value& object, const char* key)
{
    // Cleared first, so a missing or non-array key leaves the list empty rather than keeping the
    // previous configuration.
    out.clear();
    const rapidjson::Value* list = jsonfield::member(object, key);
    if (!list) return;
    if (!list->IsArray()) {
        CCLog("LayerRoot: the equipment configuration's \"%s\" is not an array; it is left empty", key);
        return;
    }
    for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
        // Non-number elements are skipped, not zero-filled, so later indices shift, e.g. [5,"x",7]
        // gives {5,7}.
        if ((*list)[i].IsNumber()) out.push_back(static_cast<uint32_t>(jsonfield::asInt64((*list)[i])));
    }
}

// Stores one {"type", "value"} points entry; true for the credit.
bool storePoints(const rapidjson::Value& entry, bool withText)
{
    // Types other than "credit", "elitenum" and "belitenum" store nothing and return false.
    const std::string type = jsonfield::getString(entry, "type");
    const int value = jsonfield::getInt(entry, "value");
    DPlayerData* p = DPlayerData::GetInstance();
    if (type == "credit") {
        if (withText) {
            const char* label = StringTableText("SYNC_PROP_TYPE_CREDIT");
            char line[256];
            // The old credit is compared before it is overwritten so the text shows the change.
            // With credit 40 and value 55 it prints "+ 15"; with value 30 it prints "- 10". An
            // equal value takes the minus branch and prints "- 0".
            if (static_cast<int64_t>(p->credit) < value)
                std::snprintf(line, sizeof line, "%s <c=00ff00>+ %d", label, value - static_cast<int>(p->credit));
            else
                std::snprintf(line, sizeof line, "%s <c=ff0000>- %u", label,
                              static_cast<unsigned int>(p->credit - static_cast<uint32_t>(value)));
            pushFloatText(line);
        }
        // A negative value wraps to a large unsigned number in the conversion.
        p->credit = static_cast<uint32_t>(value);
        return true;
    }
    if (type == "elitenum") p->elitenum = static_cast<uint32_t>(value);
    else if (type == "belitenum") p->elitebuynum = static_cast<uint32_t>(value);
    return false;
}

// Short name for the handler type used in the registration table.
typedef JsonMsgDispatcher::JsonMsgHandler JH;

} // namespace

int LayerRoot::GetQoptBagCost()
{
    // Zero until the first "qopt" notice has been handled.
    return noticeGlobals().bagCost;
}

int LayerRoot::GetQoptBagNum()
{
    return noticeGlobals().bagNum;
}

void LayerRoot::RegisterNoticeHandlers()
{
    // Without a message dispatcher none of the packed notices are registered, but the JSON
    // handlers below still are.
    if (MsgDispatcher* d = GetMsgDispatcher()) {
        // Ids 86, 30, 73 and 99 go to this object; id 99 carries the JSON side channel that feeds
        // the ptype handlers.
        d->RegMsgDelegate(86, this, msgdispatch_selector(LayerRoot::OnRecvMsgSyncAchievementCounter));
        d->RegMsgDelegate(30, this, msgdispatch_selector(LayerRoot::OnRecvMailInfo));
        d->RegMsgDelegate(73, this, msgdispatch_selector(LayerRoot::OnRecvMsgArenaChallenge));
        d->RegMsgDelegate(99, this, msgdispatch_selector(LayerRoot::OnRecvMsgJsonMsg));
        // The guild battle event (id 103) is registered beside the guild
        // screens' flag it sets.
    }
    // The JSON handlers are registered after the packed-message delegates, and always, even when
    // there is no dispatcher.
    RegJsonMsgHander();
}

void LayerRoot::RegJsonMsgHander()
{
    // Pairs a ptype string with its member handler so the registrations can be read as one table.
    struct Entry {
        const char* ptype;
        JH handler;
    };
    // Registration follows the table order; each ptype is registered once for this object.
    const Entry entries[] = {
        {"op", jsonmsg_selector(LayerRoot::JsonHandle_open_dlg)},
        {"bfopen_ready", jsonmsg_selector(LayerRoot::JsonHandle_bfopen_ready)},
        {"bf_cfg", jsonmsg_selector(LayerRoot::JsonHandle_bfcfg)},
        {"bfopen", jsonmsg_selector(LayerRoot::JsonHandle_bfopen)},
        {"float", jsonmsg_selector(LayerRoot::JsonHandle_float)},
        {"EquipRemark_Cfg", jsonmsg_selector(LayerRoot::JsonHandle_remarkcfg)},
        {"qopt", jsonmsg_selector(LayerRoot::JsonHandle_qopt)},
        {"chatmsg", jsonmsg_selector(LayerRoot::JsonHandle_chat)},
        {"oldchat", jsonmsg_selector(LayerRoot::JsonHandle_chatold)},
        {"fix4", jsonmsg_selector(LayerRoot::JsonHandle_fix4)},
        {"jsonmail", jsonmsg_selector(LayerRoot::JsonHandle_jsonmail)},
        {"sq2abi", jsonmsg_selector(LayerRoot::JsonHandle_sq2abi)},
        {"sq2abi_mec", jsonmsg_selector(LayerRoot::JsonHandle_sq2abi_mec)},
        {"sq2abiaball", jsonmsg_selector(LayerRoot::JsonHandle_sq2abiaball)},
        {"pointex", jsonmsg_selector(LayerRoot::JsonHandle_pointex)},
        {"pointexall", jsonmsg_selector(LayerRoot::JsonHandle_pointexall)},
        {"Activity_LoginOpen", jsonmsg_selector(LayerRoot::JsonHandle_Activity_LoginOpen)},
        {"vipgift_state", jsonmsg_selector(LayerRoot::JsonHandle_VipGiftState)},
        {"disconnect", jsonmsg_selector(LayerRoot::JsonHandle_disconnect)},
        {"friends", jsonmsg_selector(LayerRoot::JsonHandle_FriensRet)},
        {"elitecfg", jsonmsg_selector(LayerRoot::JsonHandle_elitecfg)},
        {"elite_open", jsonmsg_selector(LayerRoot::JsonHandle_elite_open)},
        {"battlenew", jsonmsg_selector(LayerRoot::JsonHandle_BattleNewTips)},
        {"friendnew", jsonmsg_selector(LayerRoot::JsonHandle_FriendNewTips)},
        {"offlinechat", jsonmsg_selector(LayerRoot::JsonHandle_OfflineChat)},
        {"prichatnew", jsonmsg_selector(LayerRoot::JsonHandle_PrivateChatNew)},
    };
    // The base class is named explicitly because LayerRoot's own argument-less RegJsonMsgHander
    // hides the base's overload of the same name.
    for (const Entry& e : entries) JsonMsgDispatcher::RegJsonMsgHander(e.ptype, this, e.handler);
}

// --- Packed notices --------------------------------------------------------------------

void LayerRoot::OnRecvMsgSyncAchievementCounter(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_SyncAchievementCounter counter;
    // Decodes the packed payload into the counter before the switch reads its type and value.
    msg.GetMsg(counter);
    DPlayerData* p = DPlayerData::GetInstance();
    const uint32_t value = counter.value32();
    // Types 1, 2 and 6 only turn a badge on, never off. Types 3 and 4 store the value first so
    // ShowNewIconTips recomputes the badge from it. Types 7 to 9 only store. Unknown types are
    // ignored.
    switch (counter.type) {
    case 1: SetVisbleAchievementCounter(true); break;
    case 2: SetClubBossOpenVisiable(true); break;
    case 3:
        p->m_quickBattleCost = value;
        ShowNewIconTips();
        break;
    case 4:
        p->m_winRate = value;
        ShowNewIconTips();
        break;
    case 5:
        if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->ShowToBeStrong();
        break;
    case 6: ShowPayActivityTips(true); break;
    case 7: p->m_labaMan = value; break;
    case 8: p->m_labaHero = value; break;
    case 9: p->m_labaCity = value; break;
    case 10:
        // The flag is stored in the player data before the badge is shown from it, so later
        // readers see the same state.
        p->m_newbilityTip = true;
        ShowNewBilityTips(p->m_newbilityTip);
        break;
    default: break;
    }
}

void LayerRoot::OnRecvMailInfo(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_SyncMailInfo mail;
    msg.GetMsg(mail);
    // The mail badge is both enabled and made visible, whatever the mail notice holds.
    if (gui::Widget* badge = find("btn_mail:img_new")) {
        badge->setEnabled(true);
        badge->setVisible(true);
    }
    SceneMain* scene = SceneMain::sharedSceneMain();
    // In the elite battle field state the mail box is also opened over that state's layer.
    if (scene && scene->GetCurrentState() == MSS_ELITE_BATTLE_FIELD && scene->GetCurrentLayer())
        DlgMailBox::Show(scene->GetCurrentLayer());
}

void LayerRoot::OnRecvMsgArenaChallenge(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_ArenaChallenge notice;
    msg.GetMsg(notice);
    // Only the activity-tip result is acted on; other challenge results are left to other handlers
    // of id 73.
    if (notice.result == pgs::S2C_ArenaChallenge::kActivityTip) ShowTodayActiveTip(notice.text.c_str());
}

void LayerRoot::OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    // Script code is the script host's; every other handler of id 99 sees the
    // message too, since it is never marked handled here.
    if (!json.json.empty() && json.json[0] == '\0') return;
    // Passes the decoded message to the JSON dispatcher base, which routes it by ptype to the
    // handlers registered in RegJsonMsgHander.
    HandleJsonMsg(json);
}

void LayerRoot::ShowTodayActiveTip(const char* text)
{
    gui::Widget* background = find("main_backgorund");
    // Without the background widget nothing is shown, even if a tip label already exists; a null
    // text is also ignored.
    if (!background || !text) return;
    const std::string shown = ChatMarkupPrefix(text);
    // An existing label is reused by name, so a repeated tip replaces the text instead of stacking
    // labels.
    if (UIStaticRichText* tip = dynamic_cast<UIStaticRichText*>(gui::UIHelper::seekWidgetByName(m_layout, "lbl_activetip"))) {
        tip->setText(shown.c_str());
        return;
    }
    // The label is added as a sibling of the background, at z-order 10 so it draws above it, at a
    // fixed point in the parent's space.
    gui::Widget* parent = dynamic_cast<gui::Widget*>(background->getParent());
    if (!parent) return;
    UIStaticRichText* tip = UIStaticRichText::createWithString(shown.c_str(), 0, 0);
    if (!tip) return;
    tip->setName("lbl_activetip");
    tip->setPosition(CCPoint(320, 735));
    parent->addChild(tip, 10);
}

// --- JSON notices ----------------------------------------------------------------------

void LayerRoot::JsonHandle_open_dlg(const rapidjson::Value& data)
{
    // The data must be an integer; only 1 opens the gift dialog, and any other integer is ignored.
    if (!data.IsInt()) return malformed("op", "an integer");
    if (data.GetInt() != 1) return;
    SceneMain* scene = SceneMain::sharedSceneMain();
    UILayerEx* layer = scene ? scene->GetCurrentLayer() : nullptr;
    // The dialog goes over the current state's layer when there is one, else over the HUD itself.
    ShowDlgGift(layer ? layer : this);
}

void LayerRoot::JsonHandle_bfopen_ready(const rapidjson::Value& data)
{
    // The data is passed through unchecked; DlgBattleFieldReady reads its own fields.
    DlgBattleFieldReady::Show(this, data);
}

void LayerRoot::JsonHandle_bfcfg(const rapidjson::Value& data)
{
    if (!data.IsObject()) return malformed("bf_cfg", "an object");
    DPlayerData* p = DPlayerData::GetInstance();
    // Each value is read as a 64-bit integer and narrowed to 32 bits; a negative number wraps.
    p->bfenmax = static_cast<uint32_t>(jsonfield::getInt64(data, "bfenmax"));
    p->bfenffhp = static_cast<uint32_t>(jsonfield::getInt64(data, "bfenffhp"));
    p->bfenffdam = static_cast<uint32_t>(jsonfield::getInt64(data, "bfenffdam"));
    p->bfencost = static_cast<uint32_t>(jsonfield::getInt64(data, "bfencost"));
    p->bfplimit = static_cast<uint32_t>(jsonfield::getInt64(data, "bfplimit"));
    p->bfsignpower = static_cast<uint32_t>(jsonfield::getInt64(data, "bfsignpower"));
}

void LayerRoot::JsonHandle_bfopen(const rapidjson::Value& data)
{
    if (!data.IsString()) return malformed("bfopen", "a string");
    const std::string state = data.GetString();
    // "close" and "sign" both open the sign-up dialog; a string that matches none of the four
    // states does nothing.
    if (state == "close" || state == "sign") {
        DlgBattleFieldSign::Show(this);
    } else if (state == "fighting") {
        // "fighting" switches the whole scene to the battle field state instead of opening a
        // dialog over the HUD.
        if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->ChangeState(MSS_BATTLE_FIELD);
    } else if (state == "fighted") {
        DlgBattleEnd::Show(this);
    }
}

void LayerRoot::JsonHandle_float(const rapidjson::Value& data)
{
    if (!data.IsObject()) return malformed("float", "an object");
    const std::string text = jsonfield::getString(data, "txt");
    // An object without "txt", or with an empty one, shows nothing.
    if (!text.empty()) pushFloatText(text);
}

void LayerRoot::JsonHandle_remarkcfg(const rapidjson::Value& data)
{
    if (!data.IsObject()) return malformed("EquipRemark_Cfg", "an object");
    DPlayerData* p = DPlayerData::GetInstance();
    // Reads a key as a 64-bit integer and narrows it to uint32_t, the form most configuration
    // fields take.
    auto u = [&](const char* key) { return static_cast<uint32_t>(jsonfield::getInt64(data, key)); };
    p->buildEquipCost0 = u("buildEquipCost0");
    p->buildEquipCost1 = u("buildEquipCost1");
    p->buildEquipCost2 = u("buildEquipCost2");
    p->refreshEquip = u("refreshEquip");
    // The only fractional value in this configuration; it is read as a double and narrowed to
    // float.
    p->CristalScaling = static_cast<float>(jsonfield::getDouble(data, "CristalScaling"));
    p->sqeat = u("SqEat");
    p->sqinherit = u("SqInherit");
    // The experience lists are replaced whole; see fillIntegers for missing keys and non-number
    // elements.
    fillIntegers(p->m_sqExp, data, "SqExp");
    p->sq2eat = u("Sq2Eat");
    p->sq2inherit = u("Sq2Inherit");
    fillIntegers(p->m_sq2Exp, data, "Sq2Exp");
    fillIntegers(p->m_sq2evalue, data, "Sq2evalue");
    p->sqrhsw = u("Sqrhsw");
    p->sqrhmoney = u("Sqrhmoney");
}

void LayerRoot::JsonHandle_qopt(const rapidjson::Value& data)
{
    if (!data.IsObject()) return malformed("qopt", "an object");
    NoticeGlobals& g = noticeGlobals();
    // Both values are stored before any dialog opens, since the dialog's answer handlers read them
    // later from the globals.
    g.bagCost = jsonfield::getInt(data, "bagCost");
    g.bagNum = jsonfield::getInt(data, "bagNum");
    const std::string tip = jsonfield::getString(data, "tip");
    const std::string title = jsonfield::getString(data, "title");
    // A non-zero bag cost asks the player to confirm buying bag space; a zero cost only shows the
    // quick-battle information.
    if (g.bagCost != 0) {
        // Cancel at this first box answers "0" to the server at once.
        ShowMessage(title.c_str(), tip.c_str(), this, callfunc_selector(LayerRoot::OnQoptOk), MBT_OKCANCEL,
                    callfunc_selector(LayerRoot::OnQoptNo));
    } else {
        SceneMain* scene = SceneMain::sharedSceneMain();
        UILayerEx* layer = scene ? scene->GetCurrentLayer() : nullptr;
        QuickBattleInfo::Show(layer ? layer : this, title.c_str(), tip.c_str());
    }
}

void LayerRoot::OnQoptOk()
{
    // The second box formats the cost and the count into the string-table line, so the player
    // confirms the exact numbers, e.g. cost 20 and count 5.
    const std::string line =
        safeFormat(StringTableText("SD_Quick_BuyBagCapacity"), {noticeGlobals().bagCost, noticeGlobals().bagNum});
    // Only OK at this second box reaches CfmQoptOk; cancel here also sends "0".
    ShowMessage(line.c_str(), this, callfunc_selector(LayerRoot::CfmQoptOk), MBT_OKCANCEL, callfunc_selector(LayerRoot::OnQoptNo));
}

void LayerRoot::CfmQoptOk()
{
    // The answer's data is the string "1", not a number.
    sendJsonMessage("{\"ptype\":\"qopt\",\"data\":\"1\"}");
}

void LayerRoot::OnQoptNo()
{
    sendJsonMessage("{\"ptype\":\"qopt\",\"data\":\"0\"}");
}

void LayerRoot::JsonHandle_chat(const rapidjson::Value& data)
{
    // Chat lists are handled by the main scene; without one the notice is dropped.
    if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->OnRecvMsgJsonChatInfo(data);
}

void LayerRoot::JsonHandle_chatold(const rapidjson::Value& data)
{
    if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->OnRecvMsgJsonOldChatInfo(data);
}

void LayerRoot::JsonHandle_fix4(const rapidjson::Value& data)
{
    if (!data.IsObject()) return malformed("fix4", "an object");
    DPlayerData* p = DPlayerData::GetInstance();
    // The four keys fill m_ability4Fix[0] to [3] in this fixed order.
    const char* const keys[] = {"armor_r", "pdef_r", "mdef_r", "crit_r"};
    for (int i = 0; i < 4; ++i) p->m_ability4Fix[i] = static_cast<uint32_t>(jsonfield::getInt64(data, keys[i]));
}

void LayerRoot::JsonHandle_jsonmail(const rapidjson::Value& data)
{
    if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->OnRecvMsgMailList(data);
}

void LayerRoot::JsonHandle_sq2abi(const rapidjson::Value& data)
{
    if (!data.IsObject()) return malformed("sq2abi", "an object");
    const int type = jsonfield::getInt(data, "type");
    // Only types 0 to 9 are taken, the same ten entries sq2abiaball fills; any other type is
    // dropped with no text and no change.
    if (type < 0 || type > 9) return;
    const int64_t value = jsonfield::getInt64(data, "value");
    uint32_t& slot = DPlayerData::GetInstance()->sq2AbilityValues[type];
    // The old value is read before the overwrite so the text shows the difference, e.g. old 100
    // and new 350 gives "+ 2.50%". An equal value takes the minus form, "- 0.00%".
    const int64_t old = slot;
    pushFloatText(old < value ? sq2Text(type, true, static_cast<double>(value - old))
                              : sq2Text(type, false, static_cast<double>(old - value)));
    // The new value is stored after the text, narrowed to 32 bits.
    slot = static_cast<uint32_t>(value);
}

void LayerRoot::JsonHandle_sq2abi_mec(const rapidjson::Value& data)
{
    if (!data.IsObject()) return malformed("sq2abi_mec", "an object");
    const int type = jsonfield::getInt(data, "type");
    if (type < 0 || type > 9) return;
    const int64_t value = jsonfield::getInt64(data, "value");
    // Here the value is itself the change and nothing is stored; 0 takes the minus form and prints
    // "- 0.00%".
    pushFloatText(value >= 1 ? sq2Text(type, true, static_cast<double>(value))
                             : sq2Text(type, false, static_cast<double>(-value)));
}

void LayerRoot::JsonHandle_sq2abiaball(const rapidjson::Value& data)
{
    if (!data.IsArray()) return malformed("sq2abiaball", "an array");
    DPlayerData* p = DPlayerData::GetInstance();
    // A short array sets the entries it has; a longer one stops at ten.
    for (rapidjson::SizeType i = 0; i < data.Size() && i < 10; ++i)
        p->sq2AbilityValues[i] = static_cast<uint32_t>(jsonfield::asInt64(data[i]));
}

void LayerRoot::JsonHandle_pointex(const rapidjson::Value& data)
{
    if (!data.IsObject()) return malformed("pointex", "an object");
    // A single points entry also floats a text when it is a credit change.
    storePoints(data, true);
}

void LayerRoot::JsonHandle_pointexall(const rapidjson::Value& data)
{
    if (!data.IsArray()) return malformed("pointexall", "an array");
    for (rapidjson::SizeType i = 0; i < data.Size(); ++i) {
        // Bulk entries store silently, with no float text, and entries that are not objects are
        // skipped.
        if (data[i].IsObject()) storePoints(data[i], false);
    }
}

void LayerRoot::JsonHandle_Activity_LoginOpen(const rapidjson::Value& data)
{
    const rapidjson::Value* items = jsonfield::member(data, "items");
    // The data must be an object holding an "items" array; anything else is logged and dropped.
    if (!items || !items->IsArray()) return malformed("Activity_LoginOpen", "an object with an \"items\" array");
    for (rapidjson::SizeType i = 0; i < items->Size(); ++i) {
        // Non-string items are skipped; each key goes to OnLoginOpen_Activity, which opens the
        // dialog or logs it.
        if ((*items)[i].IsString()) OnLoginOpen_Activity((*items)[i].GetString());
    }
}

void LayerRoot::ShowActivityGeneral(const std::string& key)
{
    // The general activity dialog is always hosted on the HUD itself.
    ActivityInfo_general::Show(this, key);
}

void LayerRoot::JsonHandle_VipGiftState(const rapidjson::Value& data)
{
    if (!data.IsObject()) return malformed("vipgift_state", "an object");
    DPlayerData* p = DPlayerData::GetInstance();
    p->setVipGiftState(static_cast<unsigned int>(jsonfield::getInt64(data, "vipgift_data")));
    // The VIP badge is shown while any gift is not yet taken and hidden once all are taken.
    OnVipLevelChangedShow(!p->isVipGiftStateAllGetd());
}

void LayerRoot::JsonHandle_disconnect(const rapidjson::Value& data)
{
    if (!data.IsString()) return malformed("disconnect", "a string");
    const std::string text = data.GetString();
    // The connection is dropped before the box appears, so the box stays on screen with no further
    // server traffic behind it.
    g_Disconnect();
    ShowMessage(text.c_str(), &disconnectAnswer(), callfunc_selector(DisconnectAnswer::onAnswer), MBT_OK,
                callfunc_selector(DisconnectAnswer::onAnswer));
}

void LayerRoot::JsonHandle_FriensRet(const rapidjson::Value& data)
{
    if (!data.IsObject()) return malformed("friends", "an object");
    // Only "retmsg" replies are shown; other friend notices are ignored here.
    if (jsonfield::getString(data, "type_") != "retmsg") return;
    char key[48];
    // The result code picks the string-table line, e.g. ret 3 reads "FRIENDS_RET_3".
    std::snprintf(key, sizeof key, "FRIENDS_RET_%d", jsonfield::getInt(data, "ret"));
    ShowMessage(StringTableText(key), this, nullptr, MBT_OK);
}

void LayerRoot::JsonHandle_elitecfg(const rapidjson::Value& data)
{
    if (!data.IsObject()) return malformed("elitecfg", "an object");
    DPlayerData* p = DPlayerData::GetInstance();
    p->elitbuycost = static_cast<uint32_t>(jsonfield::getInt64(data, "buycost"));
    p->elitkickcost = static_cast<uint32_t>(jsonfield::getInt64(data, "kickcost"));
    p->elitasvip = static_cast<uint32_t>(jsonfield::getInt64(data, "asvip"));
}

void LayerRoot::JsonHandle_elite_open(const rapidjson::Value& data)
{
    if (!data.IsObject()) return malformed("elite_open", "an object");
    SceneMain* scene = SceneMain::sharedSceneMain();
    // Only acted on while the scene is in the battle state; in any other state the notice is
    // dropped, after the data check.
    if (!scene || scene->GetCurrentState() != MSS_BATTLE) return;
    if (UILayerEx* layer = scene->GetCurrentLayer()) {
        // The top popup of the current layer is closed first so the next screen is not opened
        // under it; an unknown status only closes it.
        if (UILayerEx::UIPopupLayer* head = layer->GetPopupStack()) head->close(true, false);
    }
    switch (jsonfield::getInt(data, "status")) {
    case 2: {
        // The map name is read before the state change and set on the elite field layer that the
        // scene returns afterwards; a layer of another type gets no name.
        const std::string map = jsonfield::getString(data, "parms");
        scene->ChangeState(MSS_ELITE_BATTLE_FIELD);
        if (auto* field = dynamic_cast<DlgEliteBattleField*>(scene->GetEliteFieldLayer()))
            field->SetMapName(map.c_str());
        break;
    }
    case 1:
        if (UILayerEx* layer = scene->GetCurrentLayer()) DlgEliteTeamers::Show(layer);
        break;
    case 0:
        if (UILayerEx* layer = scene->GetCurrentLayer()) DlgEliteFbMap::Show(layer);
        break;
    default: break;
    }
}

void LayerRoot::JsonHandle_BattleNewTips(const rapidjson::Value& data)
{
    if (!data.IsObject()) return malformed("battlenew", "an object");
    DPlayerData* p = DPlayerData::GetInstance();
    p->SetBFNew(jsonfield::getBool(data, "bf"));
    p->SetGFNew(jsonfield::getBool(data, "gf"));
    // The badge is only turned on here; two false flags do not hide a badge that is already shown.
    if (p->GetBFNew() || p->GetGFNew()) OnBattleBtnNew(true);
}

void LayerRoot::JsonHandle_FriendNewTips(const rapidjson::Value& data)
{
    if (!data.IsObject()) return malformed("friendnew", "an object");
    DPlayerData* p = DPlayerData::GetInstance();
    p->SetFriendApplyNew(jsonfield::getBool(data, "apply"));
    // As with the battle badge, a false "apply" only updates the stored flag and leaves the badge
    // as it is.
    if (p->GetFriendApplyNew()) OnFriendNew(true);
}

void LayerRoot::JsonHandle_OfflineChat(const rapidjson::Value& data)
{
    if (SceneMain* scene = SceneMain::sharedSceneMain()) scene->OnRecvMsgPrivateChatList(data);
}

void LayerRoot::JsonHandle_PrivateChatNew(const rapidjson::Value&)
{
}

// --- Chat-widget hosting ---------------------------------------------------------------

void LayerRoot::ShowChatMessage(bool club)
{
    // Each chat-widget method is a no-op until the widget exists.
    if (!m_chatWidget) return;
    // The flag picks which new-message tip lights: the club one or the general one.
    if (club) m_chatWidget->ShowNewCbChatTip(true);
    else m_chatWidget->ShowNewChatTip(true);
    m_chatWidget->ShowChatMessage();
}

void LayerRoot::SetChatWidgetFather(UILayerEx* layer, int mode)
{
    if (m_chatWidget) m_chatWidget->SetFather(layer, mode);
}

void LayerRoot::SetChatWidgetChatMode(bool on)
{
    if (m_chatWidget) m_chatWidget->SetChatMode(on);
}

void LayerRoot::SetPrivateChatChat(unsigned long long playerId, const std::string& name, bool flag)
{
    if (!m_chatWidget) return;
    SceneMain* scene = SceneMain::sharedSceneMain();
    if (scene) {
        if (UILayerEx* layer = scene->GetCurrentLayer()) {
            // Any popup over the current layer is closed before the chat opens.
            if (UILayerEx::UIPopupLayer* head = layer->GetPopupStack()) head->close(true, false);
        }
        // A widget that no host holds forces the battle state, so a host layer exists for it.
        if (!m_chatWidget->GetHost()) scene->ChangeState(MSS_BATTLE);
        // The hosts are tried in this order and the first that accepts chat mode wins; null hosts
        // are skipped.
        UILayerEx* hosts[] = {scene->GetStateLayer(MSS_BATTLE), scene->GetBattleFieldLayer(), scene->GetEliteFieldLayer()};
        for (UILayerEx* host : hosts) {
            if (host && SetHostChatMode(host, true)) break;
        }
    }
    // The partner is set even when no main scene exists or no host took the widget.
    m_chatWidget->SetPrivateChat(playerId, name, flag);
}

unsigned long long LayerRoot::GetCurrPrivateChat() const
{
    // Zero when there is no widget.
    return m_chatWidget ? m_chatWidget->GetCurrPrivateId() : 0;
}

bool LayerRoot::IsInPrivatechat() const
{
    return m_chatWidget && m_chatWidget->IsPrivateMode();
}

void LayerRoot::SetLastPrivateChat(unsigned long long playerId, const std::string& name)
{
    if (m_chatWidget) m_chatWidget->SetLastPrivateChatPartner(playerId, name);
}

void LayerRoot::UpdatePrivateChatNew(bool show)
{
    if (!m_chatWidget) return;
    // While lent, the chat panel itself is on screen.
    if (show && m_chatWidget->GetHost()) return;
    // The badge uses tag -100 at z-order 10 and replaces any earlier badge with that tag, so
    // repeated calls never stack badges.
    replaceNewBadgeAtCentre(find("btn_liaotian"), -100, 10, show);
}

void LayerRoot::UpdatePrivateChatNewSecond(bool show, unsigned long long playerId)
{
    if (!m_chatWidget) return;
    // No badge is shown for a message from the partner whose private chat is already open.
    if (show && m_chatWidget->IsPrivateMode() && m_chatWidget->GetCurrPrivateId() == playerId) return;
    replaceNewBadgeAtCentre(m_chatWidget->find("button_chat_setup"), -100, 10, show);
}

void LayerRoot::ShowBattleStatistics(UILayerEx* owner)
{
    // The statistics go over the given layer, or over the HUD when it is null.
    DlgBattleStatistics::Show(owner ? owner : this);
}
