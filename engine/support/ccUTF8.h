#pragma once

// UTF-8 to 16-bit unit conversion and white-space trimming for the text that
// labels lay out. One 16-bit unit per decoded character; characters above
// U+FFFF keep only their low 16 bits.
#include <cstddef>
#include <vector>

namespace engine {

// Number of characters in text. maxBytes < 0 walks to the terminating zero
// byte; otherwise only characters that lie wholly within the first maxBytes
// bytes count, and the walk also stops at a zero byte. A null text gives 0.
// A multi-byte sequence cut short by the terminator counts as one character
// and the walk ends there: nothing past the terminator is ever read.
int cc_utf8_strlen(const char* text, int maxBytes);

// A new zero-terminated array of 16-bit units, one per character counted by
// cc_utf8_strlen (free it with delete[]). Malformed sequences decode to
// 0xFFFF. count, when not null, receives the number of characters.
unsigned short* cc_utf8_to_utf16(const char* text, int maxBytes = -1, int* count = nullptr);

// Number of units before the zero unit.
int cc_wcslen(const unsigned short* units);

// The units before the zero unit, as a vector.
std::vector<unsigned short> cc_utf16_vec_from_utf16_str(const unsigned short* units);

// True for the Unicode white-space units.
bool isspace_unicode(unsigned short unit);

// Removes the trailing run of white space.
void cc_utf8_trim_ws(std::vector<unsigned short>* units);

// Index of the last element that differs from unit; -1 when there is none.
int cc_utf8_find_last_not_char(std::vector<unsigned short> units, unsigned short unit);

} // namespace engine
