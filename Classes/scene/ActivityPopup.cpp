/*
 * Gives activity popups a shared reply path and a set of UI helpers. While on stage, the popup
 * decodes each registered message as S2C_JsonMsg and parses its text as a JSON object. It then
 * hands the string "ptype" and the "data" member to OnActivityReply; anything else is dropped
 * without notice. The activityui functions read JSON members with fallbacks instead of failures,
 * format string-table text, send C2S_JsonMsg requests, set text on whichever label kind a widget
 * is, and find widgets by colon-separated paths.
 */
#include "Classes/scene/ActivityPopup.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <sstream>

#include "Classes/TemplateData.h"
#include "Classes/network/ServerLink.h"
#include "Classes/protocol/AccountMessages.h"
#include "Classes/ui_custom/CCStaticRichText.h"
#include "extensions/studio/GUI/System/UIHelper.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"

using namespace engine;
namespace pgs = protocol::game_server;

void ActivityPopup::onEnter()
{
    // Registered before the base onEnter and removed in onExit, so replies reach the popup only
    // while it is on stage.
    if (MsgDispatcher* d = GetMsgDispatcher())
        d->RegMsgDelegate(99, this, msgdispatch_selector(ActivityPopup::OnRecvMsgJsonMsg));
    UIPopupLayer::onEnter();
}

void ActivityPopup::onExit()
{
    if (MsgDispatcher* d = GetMsgDispatcher()) d->UnregAllMsgDelegate(this);
    UIPopupLayer::onExit();
}

void ActivityPopup::OnRecvMsgJsonMsg(MsgData& msg)
{
    pgs::S2C_JsonMsg json;
    msg.GetMsg(json);
    // Script code rides the same message behind a NUL byte.
    if (json.json.empty() || json.json[0] == '\0') return;
    // Parsed without recursion: deep nesting from the server must not run
    // the stack out.
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(json.json.c_str(), json.json.size());
    // Malformed text, arrays and bare scalars are dropped here.
    if (doc.HasParseError() || !doc.IsObject()) return;
    auto ptype = doc.FindMember("ptype");
    if (ptype == doc.MemberEnd() || !ptype->value.IsString()) return;
    // A default Value is null; it is passed when "data" is absent, so OnActivityReply always gets
    // a reference, and being static it stays alive after this method returns.
    static const rapidjson::Value kNone;
    auto data = doc.FindMember("data");
    OnActivityReply(std::string(ptype->value.GetString(), ptype->value.GetStringLength()),
                    data == doc.MemberEnd() ? kNone : data->value);
}

void ActivityPopup::Onbtn_close(gui::Widget*)
{
    close(false, false);
}

void ActivityPopup::JumpTo(void (*show)(UILayerEx* owner))
{
    UILayerEx* owner = GetRootLayer();
    // The owner outlives the closing fade; keep it for the call below.
    close(false, false);
    // With a null owner or a null show, the popup still closes but nothing opens.
    if (owner && show) show(owner);
}

namespace activityui {

namespace {

const rapidjson::Value* member(const rapidjson::Value& object, const char* name)
{
    if (!object.IsObject()) return nullptr;
    auto m = object.FindMember(name);
    return m == object.MemberEnd() ? nullptr : &m->value;
}

} // namespace

int jsonInt(const rapidjson::Value& object, const char* name, int fallback)
{
    const rapidjson::Value* v = member(object, name);
    if (!v) return fallback;
    // Integers are clamped into int range: 5000000000 gives INT_MAX and -5000000000 gives INT_MIN.
    if (v->IsInt64()) return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, v->GetInt64())));
    // Only values above INT64_MAX reach here, and they also clamp to INT_MAX; doubles, strings and
    // other kinds give the fallback.
    if (v->IsUint64()) return INT_MAX;
    return fallback;
}

bool jsonBool(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* v = member(object, name);
    // True only for a JSON true; a missing member, the string "true" or the number 1 all give
    // false.
    return v && v->IsBool() && v->GetBool();
}

std::string jsonString(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* v = member(object, name);
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : std::string();
}

bool hasString(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* v = member(object, name);
    // Tells an absent or non-string member apart from an empty string, which jsonString returns in
    // both cases.
    return v && v->IsString();
}

const rapidjson::Value* jsonArray(const rapidjson::Value& object, const char* name)
{
    const rapidjson::Value* v = member(object, name);
    return v && v->IsArray() ? v : nullptr;
}

std::string tableText(const char* key, std::initializer_list<FmtArg> args)
{
    // A key missing from the string table formats an empty text instead of failing.
    const char* text = StringTableText(key);
    return safeFormat(text ? text : "", args);
}

void sendJson(const std::string& text)
{
    pgs::C2S_JsonMsg msg;
    msg.json = text;
    g_SendMsg(&msg);
}

void setText(gui::Widget* widget, const std::string& text)
{
    // Only these three label kinds take text; any other widget, or null, is left unchanged.
    if (auto* label = dynamic_cast<gui::Label*>(widget)) label->setText(text.c_str());
    else if (auto* bm = dynamic_cast<gui::LabelBMFont*>(widget)) bm->setText(text.c_str());
    else if (auto* rich = dynamic_cast<UIStaticRichText*>(widget)) rich->setText(text.c_str());
}

gui::Widget* findQuiet(gui::Widget* root, const char* path)
{
    std::stringstream parts(path ? path : "");
    std::string part;
    gui::Widget* w = root;
    while (w && std::getline(parts, part, ':')) w = gui::UIHelper::seekWidgetByName(w, part.c_str());
    return w;
}

} // namespace activityui
