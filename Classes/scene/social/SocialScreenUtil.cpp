/*
 * Implements the shared social-screen helpers. Formatting measures the output with one vsnprintf
 * pass and fills a buffer of that size with a second pass. Text reads and writes try the label,
 * bitmap-font label and text-field types in turn through dynamic_cast. Typed numbers are read as
 * atoi would read them, but into 32 bits, with refusals for negative and oversized values. A held
 * variant clamps refused values to the nearest end of the range.
 */
#include "Classes/scene/social/SocialScreenUtil.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "Classes/SpriteBuilders.h"
#include "Classes/CPSprite.h"
#include "Classes/TemplateData.h"
#include "Classes/network/ServerLink.h"
#include "Classes/scene/TaggedNodes.h"
#include "Classes/scene/hoverlayer/UIHelperOverlayer.h"
#include "extensions/studio/GUI/UIWidgets/UILabel.h"
#include "extensions/studio/GUI/UIWidgets/UILabelBMFont.h"
#include "extensions/studio/GUI/UIWidgets/UITextField.h"

using namespace engine;

namespace social {

namespace {
// The first pass runs on a copy because a va_list is used up once read. n <= 0 (a formatting error
// or empty output) gives "". For example, "%d" with 42 gives n = 2 and a three-byte buffer; the
// string keeps only the 2 characters, not the terminator.
std::string vformat(const char* fmt, va_list args)
{
    if (!fmt) return std::string();
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::vector<char> out(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, args);
    return std::string(out.data(), static_cast<size_t>(n));
}
} // namespace

std::string format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    std::string out = vformat(fmt, args);
    va_end(args);
    return out;
}

void setText(gui::Widget* widget, const std::string& text)
{
    // The first type that matches wins; a widget of none of the three types is left as it is.
    if (gui::Label* l = dynamic_cast<gui::Label*>(widget)) l->setText(text.c_str());
    else if (gui::LabelBMFont* b = dynamic_cast<gui::LabelBMFont*>(widget)) b->setText(text.c_str());
    else if (gui::TextField* f = dynamic_cast<gui::TextField*>(widget)) f->setText(text);
}

std::string getText(gui::Widget* widget)
{
    const char* text = nullptr;
    if (gui::Label* l = dynamic_cast<gui::Label*>(widget)) text = l->getStringValue();
    else if (gui::LabelBMFont* b = dynamic_cast<gui::LabelBMFont*>(widget)) text = b->getStringValue();
    else if (gui::TextField* f = dynamic_cast<gui::TextField*>(widget)) text = f->getStringValue();
    // A widget that gives null text reads as "".
    return text ? text : "";
}

gui::Widget* find(gui::Widget* root, const char* path)
{
    // A null root gives null without a lookup.
    if (!root) return nullptr;
    // The overlay's lookup names a missing widget with its layout itself.
    return UIHelperOverlayer::seekWidgetByName(root, path).get();
}

bool parseTypedU32(const std::string& text, uint32_t& out)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Checked after every digit, so value stays at most UINT32_MAX before each multiply, and value
    // * 10 + 9 always fits in 64 bits.
    uint64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        if (value > UINT32_MAX) return false;
    }
    // "-0" is accepted as 0. "-5" is refused. "12ab" reads 12, and "4294967296" is refused at its
    // last digit.
    if (negative && value != 0) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

uint32_t typedU32Held(const std::string& text)
{
    uint32_t value = 0;
    if (parseTypedU32(text, value)) return value;
    // Refused: negative or too large. The first sign tells which.
    const size_t first = text.find_first_not_of(" \t\n\v\f\r");
    return first != std::string::npos && text[first] == '-' ? 0 : UINT32_MAX;
}

void send(protocol::ProtocolBase& msg)
{
    g_SendMsg(&msg);
}

} // namespace social
