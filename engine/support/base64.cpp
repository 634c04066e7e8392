/*
 * Decodes base64 by mapping each byte through a 256-entry table of alphabet positions, built on
 * first use. Each character adds six bits, and every four characters emit three bytes; "=" ends
 * the input and flushes any partial group. base64Decode sizes a heap buffer for _base64Decode,
 * then either hands it to the caller or frees it on error.
 */
#include "engine/support/base64.h"

#include <cstdint>

#include "engine/platform/CCCommon.h"

namespace engine {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Entries of -1 mark bytes outside the alphabet, which the decoder skips.
struct DecodeTable {
    signed char value[256];
    DecodeTable()
    {
        for (int i = 0; i < 256; ++i) value[i] = -1;
        for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    }
};

const DecodeTable& table()
{
    // A function-local static is built once, on the first call.
    static const DecodeTable t;
    return t;
}

} // namespace

int _base64Decode(unsigned char* in, unsigned int length, unsigned char* out, unsigned int* outLength)
{
    const DecodeTable& t = table();
    unsigned long bits = 0;
    int pending = 0;
    unsigned int written = 0;
    int errors = 0;
    bool sawEnd = false;

    for (unsigned int i = 0; i < length; ++i) {
        const unsigned char c = in[i];
        if (c == '=') {
            sawEnd = true;
            break;
        }
        // c is unsigned, so it always indexes within the 256 entries.
        const int v = t.value[c];
        if (v < 0) continue;
        bits = (bits << 6) | static_cast<unsigned long>(v);
        // bits never holds more than 24 bits, since it is reset after every four characters.
        if (++pending == 4) {
            out[written++] = static_cast<unsigned char>(bits >> 16);
            out[written++] = static_cast<unsigned char>(bits >> 8);
            out[written++] = static_cast<unsigned char>(bits);
            bits = 0;
            pending = 0;
        }
    }

    if (sawEnd) {
        switch (pending) {
        // Three characters carry 18 bits: the top 16 make two bytes and the low 2 bits are
        // padding.
        case 3:
            out[written++] = static_cast<unsigned char>(bits >> 10);
            out[written++] = static_cast<unsigned char>(bits >> 2);
            break;
        case 2:
            // Two characters carry 12 bits: one byte, with 4 padding bits dropped.
            out[written++] = static_cast<unsigned char>(bits >> 4);
            break;
        case 1:
            // A single character holds only 6 bits, less than one byte, so it counts as an error.
            errors = 1;
            break;
        default:
            break;
        }
    }
    // Without "=", an unfinished group is dropped silently.

    if (outLength) *outLength = written;
    return errors;
}

extern "C" int base64Decode(unsigned char* in, unsigned int length, unsigned char** out)
{
    if (!out) return 0;
    if (!in && length > 0) {
        CCLog("base64Decode: null input of %u bytes", length);
        *out = nullptr;
        return 0;
    }
    // length * 3 / 4 bounds what the decoder can write (three bytes per four
    // alphabet characters, two for three, one for two); the product is formed
    // in 64-bit integers so that no input length can make it too small.
    const uint64_t size = static_cast<uint64_t>(length) * 3 / 4 + 1;
    unsigned char* buffer = new unsigned char[size];
    unsigned int outLength = 0;
    // A nonzero result means the input was malformed; the buffer is freed rather than returned.
    if (_base64Decode(in, length, buffer, &outLength) != 0) {
        CCLog("base64Decode: malformed input (a single character before '='), %u bytes not decoded", length);
        delete[] buffer;
        *out = nullptr;
        return 0;
    }
    *out = buffer;
    return static_cast<int>(outLength);
}

} // namespace engine
