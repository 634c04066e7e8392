#include "Classes/utility/TextFormat.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/platform/CCCommon.h"

namespace {

// One conversion of a format: where it starts and ends in the text, the
// conversion written back without its length modifier, and its letter.
struct Conversion {
    size_t begin = 0, end = 0;
    std::string spec;
    char letter = 0;
};

// What the conversion letter takes: an integer, a floating value, a text;
// or nothing the filler accepts (%n, %p, an unknown letter).
FmtArg::Kind kindOf(char letter, bool* usable)
{
    *usable = true;
    if (std::strchr("diuxXoc", letter)) return FmtArg::kInt;
    if (std::strchr("fFeEgGaA", letter)) return FmtArg::kDouble;
    if (letter == 's') return FmtArg::kText;
    *usable = false;
    return FmtArg::kInt;
}

const char* kindName(FmtArg::Kind kind)
{
    return kind == FmtArg::kInt ? "an integer" : kind == FmtArg::kDouble ? "a number" : "a text";
}

// Reads the format's conversions; false (with the reason) when one of them
// is something the filler does not take: a '*' width, a positional
// argument, %n, %p, an unfinished or unknown conversion.
bool parse(const std::string& format, std::vector<Conversion>* out, std::string* why)
{
    size_t k = 0;
    while (k < format.size()) {
        if (format[k] != '%') {
            ++k;
            continue;
        }
        if (k + 1 < format.size() && format[k + 1] == '%') {
            k += 2;
            continue;
        }
        Conversion c;
        c.begin = k;
        c.spec = "%";
        size_t j = k + 1;
        while (j < format.size() && std::strchr("-+ #0", format[j])) c.spec += format[j++];
        int digits = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
            if (++digits > 3) {
                *why = "a width of more than three digits";
                return false;
            }
            c.spec += format[j++];
        }
        if (j < format.size() && format[j] == '.') {
            c.spec += format[j++];
            digits = 0;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
                if (++digits > 3) {
                    *why = "a precision of more than three digits";
                    return false;
                }
                c.spec += format[j++];
            }
        }
        if (j < format.size() && (format[j] == '*' || format[j] == '$')) {
            *why = "a '*' width or a numbered argument";
            return false;
        }
        while (j < format.size() && std::strchr("hlLqjzt", format[j])) ++j;
        if (j >= format.size()) {
            *why = "an unfinished conversion";
            return false;
        }
        c.letter = format[j];
        bool usable = false;
        kindOf(c.letter, &usable);
        if (!usable) {
            *why = std::string("the conversion %") + (c.letter ? std::string(1, c.letter) : std::string("\\0"));
            return false;
        }
        c.end = j + 1;
        out->push_back(c);
        k = j + 1;
    }
    return true;
}

// The text of one conversion filled with a value of the matching kind.
std::string fill(const Conversion& c, const FmtArg& a)
{
    char buf[4200];
    buf[0] = '\0';
    if (std::strchr("di", c.letter)) {
        std::snprintf(buf, sizeof buf, (c.spec + "lld").c_str(), a.i);
    } else if (c.letter == 'c') {
        std::snprintf(buf, sizeof buf, (c.spec + "c").c_str(), static_cast<int>(a.i & 0xFF));
    } else if (std::strchr("uxXo", c.letter)) {
        std::snprintf(buf, sizeof buf, (c.spec + "ll" + c.letter).c_str(), static_cast<unsigned long long>(a.i));
    } else if (std::strchr("fFeEgGaA", c.letter)) {
        std::snprintf(buf, sizeof buf, (c.spec + c.letter).c_str(), a.d);
    } else {
        if (c.spec == "%") return a.s; // a long text stays whole
        std::snprintf(buf, sizeof buf, (c.spec + "s").c_str(), a.s.c_str());
    }
    return buf;
}

std::string plain(const std::string& format, const std::string& why)
{
    // A key the table lacks gives an empty text: nothing to show or tell.
    if (format.empty()) return format;
    engine::CCLog("text format \"%s\" does not fit its arguments (%s); shown unformatted", format.c_str(), why.c_str());
    return format;
}

} // namespace

bool formatTakes(const std::string& format, std::initializer_list<FmtArg::Kind> kinds, std::string* why)
{
    std::vector<Conversion> conversions;
    if (!parse(format, &conversions, why)) return false;
    if (conversions.size() != kinds.size()) {
        *why = std::to_string(conversions.size()) + " conversions for " + std::to_string(kinds.size()) + " values";
        return false;
    }
    size_t n = 0;
    for (FmtArg::Kind kind : kinds) {
        bool usable = false;
        const FmtArg::Kind wanted = kindOf(conversions[n].letter, &usable);
        if (wanted != kind) {
            *why = std::string("%") + conversions[n].letter + " takes " + kindName(wanted) + ", not " + kindName(kind);
            return false;
        }
        ++n;
    }
    return true;
}

std::string safeFormat(const std::string& format, const FmtArg* first, const FmtArg* last)
{
    std::vector<Conversion> conversions;
    std::string why;
    if (!parse(format, &conversions, &why)) return plain(format, why);
    const size_t given = static_cast<size_t>(last - first);
    if (conversions.size() != given)
        return plain(format, std::to_string(conversions.size()) + " conversions for " + std::to_string(given) +
                                 " arguments");
    for (size_t n = 0; n < given; ++n) {
        bool usable = false;
        const FmtArg::Kind wanted = kindOf(conversions[n].letter, &usable);
        if (wanted != first[n].kind)
            return plain(format, "argument " + std::to_string(n + 1) + " is " + kindName(first[n].kind) + ", %" +
                                     conversions[n].letter + " takes " + kindName(wanted));
    }
    std::string out;
    size_t k = 0;
    for (size_t n = 0; n <= given; ++n) {
        const size_t stop = n < given ? conversions[n].begin : format.size();
        // The literal part, with "%%" written as one '%'.
        for (; k < stop; ++k) {
            out += format[k];
            if (format[k] == '%' && k + 1 < stop && format[k + 1] == '%') ++k;
        }
        if (n < given) {
            out += fill(conversions[n], first[n]);
            k = conversions[n].end;
        }
    }
    return out;
}

std::string utf8Prefix(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the lead byte of the
    // character that would be cut, and cut before it.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}
