#pragma once

// Base64 decoding for data embedded in property lists and tile maps.

namespace engine {

// Decodes `length` bytes of base64 text into a new buffer stored in *out
// (free it with delete[]). Bytes outside the alphabet are skipped; "=" ends
// the data. Returns the decoded byte count; on a decoding error logs it,
// stores null in *out and returns 0.
extern "C" int base64Decode(unsigned char* in, unsigned int length, unsigned char** out);

// The decoder proper: writes into out (which must hold at least
// length * 3 / 4 bytes), stores the number of bytes written in *outLength
// and returns the number of errors (0, or 1 for a dangling single character
// before "=").
int _base64Decode(unsigned char* in, unsigned int length, unsigned char* out, unsigned int* outLength);

} // namespace engine
