#include "Classes/utility/TextFormat.h"

#include <cctype>
#include <cstdio>
#include <cstring>

std::string safeFormat(const std::string& format, const FmtArg* first, const FmtArg* last)
{
    std::string out;
    const FmtArg* next = first;
    size_t k = 0;
    while (k < format.size()) {
        const char c = format[k];
        if (c != '%') {
            out += c;
            ++k;
            continue;
        }
        if (k + 1 < format.size() && format[k + 1] == '%') {
            out += '%';
            k += 2;
            continue;
        }
        std::string conversion = "%";
        size_t j = k + 1;
        while (j < format.size() && std::strchr("-+ #0", format[j])) conversion += format[j++];
        int digits = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            if (digits++ < 3) conversion += format[j++]; else ++j;
        if (j < format.size() && format[j] == '.') {
            conversion += format[j++];
            digits = 0;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
                if (digits++ < 3) conversion += format[j++]; else ++j;
        }
        while (j < format.size() && std::strchr("hlLqjzt", format[j])) ++j;
        if (j >= format.size()) {
            out += format.substr(k);  // an unfinished conversion stays as written
            break;
        }
        const char conv = format[j];
        k = j + 1;
        if (conv == '\0')
            continue;
        if (next == last)
            continue;
        const FmtArg& a = *next++;
        char buf[4200];
        buf[0] = '\0';
        if (std::strchr("di", conv)) {
            const long long v = a.kind == FmtArg::kDouble ? static_cast<long long>(a.d) : a.i;
            if (a.kind != FmtArg::kText) std::snprintf(buf, sizeof buf, (conversion + "lld").c_str(), v);
        } else if (std::strchr("uxXoc", conv)) {
            const unsigned long long v =
                a.kind == FmtArg::kDouble ? static_cast<unsigned long long>(a.d) : static_cast<unsigned long long>(a.i);
            if (a.kind != FmtArg::kText) {
                if (conv == 'c')
                    std::snprintf(buf, sizeof buf, (conversion + "c").c_str(), static_cast<int>(v & 0xFF));
                else
                    std::snprintf(buf, sizeof buf, (conversion + "ll" + conv).c_str(), v);
            }
        } else if (std::strchr("fFeEgGaA", conv)) {
            const double v = a.kind == FmtArg::kInt ? static_cast<double>(a.i) : a.d;
            if (a.kind != FmtArg::kText) std::snprintf(buf, sizeof buf, (conversion + conv).c_str(), v);
        } else if (conv == 's') {
            std::string v = a.s;
            if (a.kind == FmtArg::kInt) v = std::to_string(a.i);
            if (a.kind == FmtArg::kDouble) v = std::to_string(a.d);
            std::snprintf(buf, sizeof buf, (conversion + "s").c_str(), v.c_str());
            if (v.size() >= sizeof buf - 1 && conversion == "%") {  // a long text stays whole
                out += v;
                continue;
            }
        }
        out += buf;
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
