/*
 * Holds the frame of the activity dialogs and the table of the activity keys that open them. A
 * dialog registers its id-99 handler on entering and drops all of its handlers on exiting. Each
 * reply text that parses to an object with a text "ptype" goes whole to OnJsonReply, which reads
 * members through the fallback helpers and DataOf. The key table maps each key to an opener and is
 * filled with this client's dialogs on the first lookup or registration; openActivity runs a key's
 * opener over an owner.
 */
#include "Classes/scene/activities/ActivityDialog.h"

#include <climits>
#include <map>

#include "Classes/protocol/AccountMessages.h"
#include "Classes/scene/activities/ActivityInfoPanels.h"
#include "Classes/scene/activities/DlgBetBSActivity.h"
#include "Classes/scene/activities/DlgGoldEgg.h"
#include "Classes/scene/activities/DlgLoginActivity.h"
#include "Classes/scene/activities/DlgPayActivity.h"
#include "Classes/scene/activities/DlgYBFZActivity.h"
#include "Classes/scene/main/LayerRoot.h"
#include "Classes/scene/activities/LevelActivity.h"
#include "Classes/scene/activities/RankActivity.h"
#include "engine/platform/CCCommon.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"
#include "extensions/studio/Json/JsonTextParser.h"

using namespace engine;
namespace pgs = protocol::game_server;

// ---- The frame -------------------------------------------------------------------

void ActivityDialog::onEnter()
{
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(99, this, msgdispatch_selector(ActivityDialog::OnRecvMsgJsonMsg), true);
    UIPopupLayer::onEnter();
}

void ActivityDialog::onExit()
{
    // UnregAllMsgDelegate drops every registration this dialog holds, not only the id-99 one.
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void ActivityDialog::OnRecvMsgJsonMsg(MsgData& msg)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    // Script code (a leading zero byte) is the script host's.
    if (json.json.empty() || json.json[0] == '\0') return;
    rapidjson::Document reply;
    // A text that fails to parse or is not an object ends here without a reply.
    if (!engine::extension::parseJsonText(reply, json.json, "server notice") || !reply.IsObject()) return;
    const rapidjson::Value* ptype = Member(reply, "ptype");
    if (!ptype || !ptype->IsString()) return;
    // The whole reply is passed on; DataOf picks out its "data".
    OnJsonReply(std::string(ptype->GetString(), ptype->GetStringLength()), reply);
}

void ActivityDialog::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

// Items are removed from the end until the list holds none; a null list or a null item array stops
// at once.
void ActivityDialog::EmptyList(gui::ListView* list)
{
    if (!list) return;
    while (list->getItems() && list->getItems()->count() > 0) list->removeLastItem();
}

const rapidjson::Value* ActivityDialog::Member(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject()) return nullptr;
    const rapidjson::Value::ConstMemberIterator it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

int ActivityDialog::IntMember(const rapidjson::Value& object, const char* name, int fallback)
{
    const rapidjson::Value* v = Member(object, name);
    if (!v) return fallback;
    // IsInt64 covers every integer up to INT64_MAX, clamped to int: 5000000000 gives INT_MAX and
    // -5000000000 gives INT_MIN. A uint64 above that range gives INT_MAX, and doubles, text or
    // null give the fallback.
    if (v->IsInt64()) {
        const int64_t n = v->GetInt64();
        return n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : static_cast<int>(n);
    }
    if (v->IsUint64()) return INT_MAX;
    return fallback;
}

bool ActivityDialog::BoolMember(const rapidjson::Value& object, const char* name, bool fallback)
{
    const rapidjson::Value* v = Member(object, name);
    return v && v->IsBool() ? v->GetBool() : fallback;
}

std::string ActivityDialog::StringMember(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* v = Member(object, name);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

const rapidjson::Value& ActivityDialog::DataOf(const rapidjson::Value& reply)
{
    // A static null value, so the returned reference stays valid when "data" is absent.
    static const rapidjson::Value kNone;
    const rapidjson::Value* data = Member(reply, "data");
    return data ? *data : kNone;
}

void ActivityDialog::JumpTo(const std::function<void(UILayerEx*)>& show)
{
    // The owner is read before the close; with a null owner or an empty function the dialog only
    // closes.
    UILayerEx* owner = GetRootLayer();
    // The owner outlives this dialog's close; keep this alive until the
    // target is open, since closing may hand the last reference away.
    retain();
    close(false, false);
    if (owner && show) show(owner);
    release();
}

// ---- Activity keys ---------------------------------------------------------------

namespace {

// builtIn records whether the built-in openers were loaded; openers holds one opener per key.
struct Registry {
    bool builtIn = false;
    std::map<std::string, ActivityOpener> openers;
};

Registry& registry()
{
    static Registry r;
    return r;
}

// The dialogs of this client, by the activity key that opens them.
void registerActivityDialogs()
{
    registerActivity("PayActivity", [](UILayerEx* o) { DlgPayActivity::Show(o); });
    registerActivity("PayActivityEx", [](UILayerEx* o) { DlgPayActivityEx::Show(o); });
    registerActivity("ChargeActivity", [](UILayerEx* o) { DlgChargeActivity::Show(o); });
    registerActivity("ConsumeActivity", [](UILayerEx* o) { DlgConsumeActivity::Show(o); });
    registerActivity("YBFZActivity", [](UILayerEx* o) { DlgYBFZActivity::Show(o); });
    registerActivity("GoldEggActivity", [](UILayerEx* o) { DlgGoldEgg::Show(o); });
    registerActivity("LoginActivity", [](UILayerEx* o) { DlgLoginActivity::Show(o); });
    registerActivity("LoginDateActivity", [](UILayerEx* o) { DlgLoginDateActivity::Show(o); });
    registerActivity("LevelActivity", [](UILayerEx* o) { LevelActivity::Show(o); });
    registerActivity("BetBSActivity", [](UILayerEx* o) { DlgBetBSActivity::Show(o); });
    registerActivity("ChargeRankActivity", [](UILayerEx* o) { ChargeRankActivity::Show(o); });
    registerActivity("ConsumeRankActivity", [](UILayerEx* o) { ConsumeRankActivity::Show(o); });
    registerActivity("FirstChargeActivity", [](UILayerEx* o) { FirstChargeActivityInfo::Show(o); });
    registerActivity("LoginDiamondActivity", [](UILayerEx* o) { LoginDiamondActivityInfo::Show(o); });
    registerActivity("ArenaActivity", [](UILayerEx* o) { ArenaActivityInfo::Show(o); });
    registerActivity("TimesActivityEx", [](UILayerEx* o) { TimesActivityInfo::Show(o); });
    registerActivity("VIPPrivilegeGift", [](UILayerEx* o) { VIPPrivilegeGiftInfo::Show(o); });
    // The bonus events share the general panel, told apart by their key; over
    // the HUD it opens through the HUD's own entry.
    for (const char* key : {"ActivityGeneral_money", "ActivityGeneral_drop", "ActivityGeneral_exp",
                            "ActivityGeneral_remark", "ActivityGeneral_mall", "ActivityGeneral_fight"}) {
        // Each opener keeps its own copy of the key to hand to the panel.
        const std::string k = key;
        registerActivity(k, [k](UILayerEx* o) {
            // Over the HUD the panel opens through the HUD; over any other owner it opens on its
            // own.
            if (LayerRoot* hud = dynamic_cast<LayerRoot*>(o)) hud->ShowActivityGeneral(k);
            else ActivityInfo_general::Show(o, k);
        });
    }
}

Registry& filledRegistry()
{
    Registry& r = registry();
    // builtIn is set before loading, so the registerActivity calls made while loading find it set
    // and do not load again.
    if (!r.builtIn) {
        r.builtIn = true;
        registerActivityDialogs();
    }
    return r;
}

} // namespace

// The built-ins are loaded first, so a key registered here replaces a built-in opener instead of
// being overwritten by it; registering the same key twice keeps the later opener.
void registerActivity(const std::string& key, ActivityOpener opener)
{
    Registry& r = registry();
    if (!r.builtIn) {
        r.builtIn = true;
        registerActivityDialogs();
    }
    r.openers[key] = std::move(opener);
}

bool openActivity(const std::string& key, UILayerEx* owner)
{
    Registry& r = filledRegistry();
    auto it = r.openers.find(key);
    // An unknown key or an empty opener leaves the owner untouched and returns false.
    if (it == r.openers.end() || !it->second) return false;
    // A copy: the opener may register again while it runs.
    ActivityOpener open = it->second;
    open(owner);
    return true;
}

// Makes the same test as openActivity, without running the opener.
bool hasActivity(const std::string& key)
{
    Registry& r = filledRegistry();
    auto it = r.openers.find(key);
    return it != r.openers.end() && it->second;
}

void resetActivityRegistry()
{
    // builtIn goes back to false, so the next lookup or registration reloads the built-ins and any
    // openers added since are gone.
    registry() = Registry();
}
