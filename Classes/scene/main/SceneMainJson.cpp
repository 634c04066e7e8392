// The main scene's JSON notices (using buff items, boxes that open or do
// not, failed gem level-ups, the tutorial guide), the guide hand, and the
// small services other screens call on the scene.
//
// The server's "data" values are checked before use: a value of another
// type than the notice carries is logged and the notice dropped.
#include "Classes/scene/main/SceneMain.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "Classes/CPSprite.h"
#include "Classes/SpriteBuilders.h"
#include "Classes/TemplateData.h"
#include "Classes/TemplateData/ItemDataManager.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/protocol/ItemMessages.h"
#include "Classes/scene/items/BoxPopupEntryPoints.h"
#include "Classes/scene/battle/LayerBattle.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/PopupMessageBox.h"
#include "Classes/scene/hoverlayer/UIUtility.h"
#include "engine/platform/CCCommon.h"

using namespace engine;
namespace pgs = protocol::game_server;

namespace {

// A whole number member given as a JSON number or as a decimal text (the
// requests send numbers as texts); false when absent, of another type, or
// outside [0, max].
bool readUnsigned(const rapidjson::Value& object, const char* key, unsigned long long max, unsigned long long& out)
{
    // Only an object can carry members, so null, an array or a scalar yields false and leaves out
    // unchanged.
    if (!object.IsObject()) return false;
    const rapidjson::Value::ConstMemberIterator it = object.FindMember(key);
    if (it == object.MemberEnd()) return false;
    const rapidjson::Value& v = it->value;
    unsigned long long value = 0;
    // IsUint64 holds for any non-negative whole JSON number, so a negative number or a fraction
    // falls to the last branch and is refused.
    if (v.IsUint64()) {
        value = v.GetUint64();
    } else if (v.IsString()) {
        const char* text = v.GetString();
        // The first character must be a digit. This refuses the empty text, a leading space and
        // any sign, all of which strtoull would otherwise accept; "-1" would wrap to a huge value.
        if (*text < '0' || *text > '9') return false;
        char* end = nullptr;
        errno = 0;
        value = std::strtoull(text, &end, 10);
        // errno catches overflow, where strtoull returns its maximum with ERANGE, and *end catches
        // trailing characters: "12" passes, while "12x" and "99999999999999999999" fail.
        if (errno != 0 || *end != '\0') return false;
    } else {
        return false;
    }
    // With max set to the unsigned int maximum, "4294967296" parses but is refused here, so the
    // callers' later casts to unsigned int cannot cut the value.
    if (value > max) return false;
    // out is written only on success, so the caller's initial value stays when reading fails.
    out = value;
    return true;
}

// Reads a signed whole number given as a JSON number or as a decimal text. It is false when the
// member is absent, of another type, outside long long or followed by other characters. Unlike
// readUnsigned, it lets strtoll accept leading spaces and a sign.
bool readSigned(const rapidjson::Value& object, const char* key, long long& out)
{
    if (!object.IsObject()) return false;
    const rapidjson::Value::ConstMemberIterator it = object.FindMember(key);
    if (it == object.MemberEnd()) return false;
    const rapidjson::Value& v = it->value;
    if (v.IsInt64()) {
        out = v.GetInt64();
        return true;
    }
    if (v.IsString()) {
        const char* text = v.GetString();
        char* end = nullptr;
        errno = 0;
        const long long value = std::strtoll(text, &end, 10);
        // end == text refuses a text with no digits, including the empty one. errno refuses
        // overflow and *end refuses trailing characters, so "1" and "-3" pass while "" and "1.5"
        // fail.
        if (end == text || errno != 0 || *end != '\0') return false;
        out = value;
        return true;
    }
    return false;
}

// The text of a string member, or null when data is not an object or the member is absent or not a
// string. The pointer belongs to the JSON value.
const char* readString(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject()) return nullptr;
    const rapidjson::Value::ConstMemberIterator it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsString() ? it->value.GetString() : nullptr;
}

// The text of a notice whose data is one string; null (logged) otherwise.
const char* stringData(const char* ptype, const rapidjson::Value& data)
{
    if (data.IsString()) return data.GetString();
    CCLog("SceneMain: the \"%s\" notice carries no text; it is dropped", ptype);
    return nullptr;
}

} // namespace

// Turns the guide hand on a widget on or off. A hand already tagged there is taken off first, and
// only on adds a fresh one. The result is true when on made a hand or off removed one. It is false
// for a null widget, for off with no hand present, and when the hand cannot be made.
bool OnBtnGuide(gui::Widget* widget, bool on)
{
    if (!widget) return false;
    bool answer = false;
    if (tagged::find(widget, SceneMain::kTagGuideHand)) {
        tagged::remove(widget, SceneMain::kTagGuideHand);
        // answer is true only for off, and then only when a hand was removed.
        answer = !on;
    }
    if (!on) return answer;
    CPSprite* hand = CreateAnimation("e_guide_shou_%02u.png", "e_mainben.plist", 0.15f, 3);
    if (!hand) {
        CCLog("OnBtnGuide: the guide hand could not be made; \"%s\" shows none", widget->getName());
        return false;
    }
    // The hand is anchored at its top-left corner, shown at 1.5 times its size and placed 20 left
    // of and 20 above the widget's origin.
    hand->setAnchorPoint(CCPoint(0, 1));
    hand->setScale(1.5f);
    hand->setPosition(CCPoint(-20, 20));
    // The kTagGuideHand tag is what lets the find and remove above locate this hand on the next
    // call.
    tagged::add(widget, hand, 999, SceneMain::kTagGuideHand);
    return true;
}

// Decodes the raw message into an S2C_JsonMsg and passes it on; regDataSyncHandlers binds this
// method to message 99.
void SceneMain::OnRecvMsgJsonMsg(MsgDispatcher::MsgDelegate::MsgData& msg)
{
    pgs::S2C_JsonMsg m;
    msg.GetMsg(m);
    HandleJsonMsg(m);
}

// Binds each notice name to its handler. cannotopenbox and hcsqspbz both show the box popup, and
// leveupgemnot and dkczbz both show the gem failure popup.
void SceneMain::RegJsonMsgHander()
{
    RegJsonMsgHander("UserBuffItemResult", this, jsonmsg_selector(SceneMain::JsonHandle_UserBuffItemResult));
    RegJsonMsgHander("cannotopenbox", this, jsonmsg_selector(SceneMain::JsonHandle_cannotopenbox));
    RegJsonMsgHander("leveupgemnot", this, jsonmsg_selector(SceneMain::JsonHandle_leveupgemnot));
    RegJsonMsgHander("hcsqspbz", this, jsonmsg_selector(SceneMain::JsonHandle_hcsqspbz));
    RegJsonMsgHander("dkczbz", this, jsonmsg_selector(SceneMain::JsonHandle_dkczbz));
    RegJsonMsgHander("afteropenbox", this, jsonmsg_selector(SceneMain::JsonHandle_afteropenbox));
    RegJsonMsgHander("guide", this, jsonmsg_selector(SceneMain::JsonHandle_guide));
}

// item and id may come as numbers or as decimal texts. item must fit in unsigned int for the
// template lookup, while id may use all 64 bits.
void SceneMain::JsonHandle_UserBuffItemResult(const rapidjson::Value& data)
{
    unsigned long long templateId = 0, uid = 0;
    long long result = 0;
    if (!readUnsigned(data, "item", std::numeric_limits<unsigned int>::max(), templateId) ||
        !readUnsigned(data, "id", std::numeric_limits<unsigned long long>::max(), uid) ||
        !readSigned(data, "result", result)) {
        CCLog("SceneMain: the \"UserBuffItemResult\" notice lacks a whole \"item\", \"id\" or \"result\"; it is "
              "dropped");
        return;
    }
    const char* text = nullptr;
    // A result of 1 shows the item template's description; any other result shows the server's
    // retain text. In both cases the box offers OK and Cancel and carries the uid for
    // OnUseItemConfirm.
    if (result == 1) {
        const ItemDataStruct* row = TemplateData::Instance()->GetItemData(static_cast<unsigned int>(templateId));
        if (!row) {
            CCLog("SceneMain: the \"UserBuffItemResult\" notice names item template %llu, which the item table "
                  "lacks; it is dropped",
                  templateId);
            return;
        }
        text = row->itemDescription.c_str();
    } else {
        text = readString(data, "retain");
        if (!text) {
            CCLog("SceneMain: the \"UserBuffItemResult\" notice has no \"retain\" text; it is dropped");
            return;
        }
    }
    // The uid is wrapped in a CCUint64 object and passed along with the confirm callback.
    ShowMessage(text, this, callfuncO_selector(SceneMain::OnUseItemConfirm), MBT_OKCANCEL, nullptr,
                CCUint64::create(uid));
}

void SceneMain::JsonHandle_cannotopenbox(const rapidjson::Value& data)
{
    // For this notice and the three below, the data is the text itself rather than an object.
    if (const char* text = stringData("cannotopenbox", data)) ShowCanNotOpenBox(m_curLayer, text);
}

void SceneMain::JsonHandle_hcsqspbz(const rapidjson::Value& data)
{
    if (const char* text = stringData("hcsqspbz", data)) ShowCanNotOpenBox(m_curLayer, text);
}

void SceneMain::JsonHandle_leveupgemnot(const rapidjson::Value& data)
{
    if (const char* text = stringData("leveupgemnot", data)) ShowLevelUpGemFailed(m_curLayer, text);
}

void SceneMain::JsonHandle_dkczbz(const rapidjson::Value& data)
{
    if (const char* text = stringData("dkczbz", data)) ShowLevelUpGemFailed(m_curLayer, text);
}

void SceneMain::JsonHandle_afteropenbox(const rapidjson::Value& data)
{
    const char* tip = readString(data, "tip");
    unsigned long long box = 0;
    // A missing tip or a bad itemId drops the notice before any popup. The itemId bound keeps the
    // cast to unsigned int below exact.
    if (!tip || !readUnsigned(data, "itemId", std::numeric_limits<unsigned int>::max(), box)) {
        CCLog("SceneMain: the \"afteropenbox\" notice lacks its \"tip\" text or a box template \"itemId\"; it is "
              "dropped");
        return;
    }
    ShowContinueOpenBox(m_curLayer, tip, static_cast<unsigned int>(box));
}

void SceneMain::JsonHandle_guide(const rapidjson::Value& data)
{
    // Only "equip" and "ronglian" have an effect; any other name is ignored without a log.
    const char* name = stringData("guide", data);
    if (!name) return;
    const std::string guide = name;
    if (guide == "equip") {
        // The equip hand goes on the main bar button. The ronglian hand goes through the root
        // layer, which may be absent. In both cases the guide is then marked active in the
        // template data.
        OnBtnGuide(mainBarButton("btn_equip"), true);
        TemplateData::Instance()->guides().AtciveGuide("equip", 2);
    } else if (guide == "ronglian") {
        if (m_layerRoot) m_layerRoot->ShowBtnGuide("btn_ronglian", true);
        TemplateData::Instance()->guides().AtciveGuide("equip-ronglian", 2);
    }
}

void SceneMain::ShowBattleWinRateTip()
{
    // Forwards only when the battle state's layer exists and is a LayerBattle; otherwise nothing
    // happens. The two methods below work the same way.
    if (LayerBattle* battle = dynamic_cast<LayerBattle*>(GetStateLayer(MSS_BATTLE))) battle->ShowBattleWinRateTip();
}

void SceneMain::ShowQuickFightTip()
{
    if (LayerBattle* battle = dynamic_cast<LayerBattle*>(GetStateLayer(MSS_BATTLE))) battle->ShowQuickFightTip();
}

void SceneMain::ShowToBeStrong()
{
    if (LayerBattle* battle = dynamic_cast<LayerBattle*>(GetStateLayer(MSS_BATTLE))) battle->ShowToBeStrong();
}
