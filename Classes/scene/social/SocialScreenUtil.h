#pragma once

// Small helpers shared by the guild and friend screens: texts formatted from
// string-table keys, label filling that takes any of the text widgets, a
// widget lookup that names what a layout lacks, the animated "new" badge,
// and the parsing of numbers the player types.
//
// Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/TemplateData.h"
#include "Classes/utility/TextFormat.h"
#include "extensions/studio/GUI/BaseClasses/UIWidget.h"

namespace protocol {
class ProtocolBase;
}
class UILayerEx;

namespace social {

// printf into a string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The string table's text of the key filled with the arguments; a text
// whose conversions do not fit them is shown as it stands (safeFormat).
template <class... A>
std::string keyText(const char* key, A... args)
{
    const std::vector<FmtArg> list{FmtArg(args)...};
    return safeFormat(StringTableText(key), list);
}

// Sets the text of a label, bitmap-font label or text field; other widgets
// and null are left alone.
void setText(engine::gui::Widget* widget, const std::string& text);
// The text of a label, bitmap-font label or text field; "" for others.
std::string getText(engine::gui::Widget* widget);

// The widget at the ":"-separated path under root; when absent, the layout
// is named in the log once for that lookup and null is returned.
engine::gui::Widget* find(engine::gui::Widget* root, const char* path);

// Reads a number as the player typed it, the way atoi does (leading blanks,
// an optional sign, the digits up to the first other character; no digits
// reads 0), but refuses (false) a negative value and one whose digits do
// not fit 32 bits instead of wrapping it.
bool parseTypedU32(const std::string& text, uint32_t& out);
// The same reading held to 0..4294967295: a negative value gives 0, one too
// large for 32 bits gives 4294967295, never a wrapped value.
uint32_t typedU32Held(const std::string& text);

// Sends a message to the game server.
void send(protocol::ProtocolBase& msg);

// Opens a popup of type D over the owner; a popup whose layout fails to
// load is dropped.
template <class D>
void showDialog(UILayerEx* owner)
{
    D* dialog = new D();
    if (!dialog->init()) {
        delete dialog;
        return;
    }
    dialog->doModle(owner);
    dialog->release();
}

} // namespace social
