#include "engine/support/ccUTF8.h"

namespace engine {

namespace {

// Bytes from a lead byte to the next character. A stray continuation byte
// (0x80-0xBF) and the bytes 0xFE and 0xFF step over one byte.
int leadLength(unsigned char c)
{
    if (c < 0xC0) return 1;
    if (c < 0xE0) return 2;
    if (c < 0xF0) return 3;
    if (c < 0xF8) return 4;
    if (c < 0xFC) return 5;
    if (c < 0xFE) return 6;
    return 1;
}

// Step from the character at p to the next one. p[0] is not the terminator.
// avail is the number of bytes that may be read from p (negative: no bound).
// A sequence that meets a zero byte ends there, so the caller stops at the
// terminator; a sequence that runs past avail gives 0 (not a whole
// character).
int stepOver(const unsigned char* p, long avail)
{
    const int n = leadLength(p[0]);
    for (int i = 1; i < n; ++i) {
        if (avail >= 0 && i >= avail) return 0;
        if (p[i] == 0) return i;
    }
    return n;
}

// Decodes the character at p whose step is `step` (as given by stepOver).
unsigned short decode(const unsigned char* p, int step)
{
    const unsigned char lead = p[0];
    if (lead < 0x80) return lead;
    const int n = leadLength(lead);
    if (n == 1) return 0xFFFF;   // continuation byte, 0xFE or 0xFF as lead
    if (step < n) return 0xFFFF; // cut short by the terminator
    static const unsigned char payloadMask[7] = {0, 0, 0x1F, 0x0F, 0x07, 0x03, 0x01};
    unsigned long value = lead & payloadMask[n];
    for (int i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0xFFFF;
        value = (value << 6) | (p[i] & 0x3F);
    }
    return static_cast<unsigned short>(value & 0xFFFF);
}

} // namespace

int cc_utf8_strlen(const char* text, int maxBytes)
{
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int count = 0;
    if (maxBytes < 0) {
        while (*p) {
            p += stepOver(p, -1);
            ++count;
        }
        return count;
    }
    long pos = 0;
    while (pos < maxBytes && p[pos]) {
        int step = stepOver(p + pos, maxBytes - pos);
        if (step == 0) break;
        pos += step;
        ++count;
    }
    return count;
}

unsigned short* cc_utf8_to_utf16(const char* text, int maxBytes, int* count)
{
    const int n = cc_utf8_strlen(text, maxBytes);
    unsigned short* units = new unsigned short[n + 1];
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    // cc_utf8_strlen has already checked that each of the n characters is
    // whole within the bound, so no bound is needed while decoding them.
    for (int i = 0; i < n; ++i) {
        int step = stepOver(p, -1);
        units[i] = decode(p, step);
        p += step;
    }
    units[n] = 0;
    if (count) *count = n;
    return units;
}

int cc_wcslen(const unsigned short* units)
{
    int n = 0;
    if (units)
        while (units[n]) ++n;
    return n;
}

std::vector<unsigned short> cc_utf16_vec_from_utf16_str(const unsigned short* units)
{
    return std::vector<unsigned short>(units, units + cc_wcslen(units));
}

bool isspace_unicode(unsigned short c)
{
    return (c >= 0x0009 && c <= 0x000D) || c == 0x0020 || c == 0x0085 || c == 0x00A0 ||
           c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

void cc_utf8_trim_ws(std::vector<unsigned short>* units)
{
    if (!units || units->empty() || !isspace_unicode(units->back())) return;
    std::size_t first = units->size() - 1;
    while (first > 0 && isspace_unicode((*units)[first - 1])) --first;
    units->erase(units->begin() + first, units->end());
}

int cc_utf8_find_last_not_char(std::vector<unsigned short> units, unsigned short unit)
{
    for (int i = static_cast<int>(units.size()) - 1; i >= 0; --i)
        if (units[i] != unit) return i;
    return -1;
}

} // namespace engine
