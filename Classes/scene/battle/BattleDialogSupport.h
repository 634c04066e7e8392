#pragma once

// Small helpers shared by the battle screens and dialogs (skills, PvP list,
// battleground, group fight, statistics, map, elite dungeon): finding a
// widget by name, emptying a list view, setting a label of either
// label kind, string-table texts used as printf formats, reading the JSON
// side channel's values with a fallback for absent or mistyped members, and sending a
// request whose JSON text is written by RapidJSON's writer.
//
// Main thread only.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/platform/CCCommon.h"
#include "engine/support/WholeNumber.h"

#include "Classes/DPlayerData.h"
#include "Classes/TemplateData.h"
#include "Classes/scene/JsonMessageSend.h"
#include "Classes/scene/PlayerBaseData.h"
#include "Classes/scene/hoverlayer/FuncAssemble.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "Classes/scene/hoverlayer/UIPopupLayer.h"
#include "Classes/utility/TextFormat.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"
#include "extensions/studio/GUI/UIWidgets/ScrollWidget/UIListView.h"

namespace battleui {

// The battleground's camps as the server names them.
constexpr int kUnionCamp = 100;
constexpr int kTribeCamp = 101;

// The widget of that name under parent; null without a parent or a match.
inline engine::gui::Widget* child(engine::gui::Widget* parent, const char* name)
{
    return parent ? UIHelperOverlayer::seekWidgetByName(parent, name).get() : nullptr;
}

// Removes a list view's items from the last one on; other widgets and null
// are left alone.
inline void emptyList(engine::gui::Widget* widget)
{
    engine::gui::ListView* list = dynamic_cast<engine::gui::ListView*>(widget);
    if (!list) return;
    while (list->getItems()->count() > 0) list->removeLastItem();
}

// The text of a Label or a LabelBMFont; other widgets and null are left
// alone.
inline void setText(engine::gui::Widget* w, const std::string& text)
{
    if (engine::gui::Label* l = dynamic_cast<engine::gui::Label*>(w)) l->setText(text.c_str());
    else if (engine::gui::LabelBMFont* b = dynamic_cast<engine::gui::LabelBMFont*>(w)) b->setText(text.c_str());
}

// A clone of a row layout from the hub's cache; null when the layout cannot
// be had, logged under the screen's name.
inline engine::gui::Widget* rowClone(const char* screen, const char* file)
{
    engine::gui::Widget* model = FuncAssemble::singleton()->LoadWidgetFromJsonFile(file);
    if (!model) {
        engine::CCLog("%s: the row layout \"%s\" cannot be loaded; the list stays short", screen, file);
        return nullptr;
    }
    return model->clone();
}

// printf into a string.
inline std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline std::string format(const char* fmt, ...)
{
    if (fmt == nullptr)
        return std::string();
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

// The string-table text of the key; keyText fills it with the arguments
// when its conversions fit them, and shows it as it stands otherwise
// (safeFormat).
inline std::string textOf(const char* key)
{
    return StringTableText(key);
}
template <class... A>
std::string keyText(const char* key, A... args)
{
    const std::vector<FmtArg> list{FmtArg(args)...};
    return safeFormat(StringTableText(key), list);
}

// "hh:mm:ss" of a number of seconds.
inline std::string clockText(uint32_t seconds)
{
    return format("%02u:%02u:%02u", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

// A plain value as an integer: 0 when it is not a number; a fraction is
// cut off, and a number beyond the 64-bit range is held to its ends
// rather than converted (which C++ leaves undefined).
inline int64_t jsonInt(const rapidjson::Value& v)
{
    if (v.IsInt64()) return v.GetInt64();
    if (v.IsUint64()) return INT64_MAX; // only values above INT64_MAX get here
    if (v.IsDouble()) return engine::clampedWhole<int64_t>(v.GetDouble());
    return 0;
}

// A member of a JSON object as an integer; 0 when the value is not an
// object, lacks the member, or the member is not a number.
inline int64_t jsonInt(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject()) return 0;
    rapidjson::Value::ConstMemberIterator it = object.FindMember(key);
    if (it == object.MemberEnd()) return 0;
    return jsonInt(it->value);
}

// A member of a JSON object as an unsigned 64-bit id (player and role ids
// use the whole range); 0 when the value is not an object, lacks the
// member, or the member is not a whole number from 0 to 2^64 - 1.
inline uint64_t jsonId(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject()) return 0;
    rapidjson::Value::ConstMemberIterator it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsUint64()) return 0;
    return it->value.GetUint64();
}

// Whether a plain value is an integer of the JSON text.
inline bool jsonIsInt(const rapidjson::Value& v)
{
    return v.IsInt64() || v.IsUint64();
}

// A member text, empty when absent or not a string.
inline std::string jsonString(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject()) return std::string();
    rapidjson::Value::ConstMemberIterator it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString()) return std::string();
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

typedef rapidjson::Writer<rapidjson::StringBuffer> JsonWriter;

// The JSON text of {"ptype":ptype, ...}, the rest written by fill.
inline std::string jsonRequest(const char* ptype, const std::function<void(JsonWriter&)>& fill = nullptr)
{
    rapidjson::StringBuffer buffer;
    JsonWriter w(buffer);
    w.StartObject();
    w.Key("ptype");
    w.String(ptype);
    if (fill) fill(w);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Sends the request of jsonRequest(ptype, fill).
inline void sendJson(const char* ptype, const std::function<void(JsonWriter&)>& fill = nullptr)
{
    sendJsonMessage(jsonRequest(ptype, fill));
}

inline uint32_t battlePower()
{
    return DPlayerData::GetInstance()->m_PlayerData.playerStatus.abilityData[protocol::game_server::ABILITY_TYPE_BATTLE_POWER];
}

// Allocates a dialog, runs its init with the arguments and opens it over
// the owner; a dialog whose init fails is deleted. Returns the dialog that
// opened, or null.
template <class D, class... A>
D* showDialog(UILayerEx* owner, A&&... args)
{
    D* dialog = new D();
    if (!dialog->init(std::forward<A>(args)...)) {
        delete dialog;
        return nullptr;
    }
    dialog->doModle(owner);
    const bool opened = dialog->GetRootLayer() != nullptr;
    dialog->release();
    return opened ? dialog : nullptr;
}

} // namespace battleui
