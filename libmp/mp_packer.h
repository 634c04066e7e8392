#pragma once

// The packer: the value encoding of every message exchanged with the game
// server, and the functions that write and read it.
//
// The type codes are those of the older MessagePack code set (the "raw"
// family for byte strings; no str8, bin or ext), but every multi-byte payload
// (lengths, integers, floats) is stored little-endian. Arrays and maps are
// never written: a list goes on the wire as its element count followed by the
// elements.
//
// Encoders (mp_pack_*) append to a growable buffer and cannot fail except by
// running out of memory (std::bad_alloc). Decoders (mp_unpack_*) read one
// value at the caller's position and return a result code:
//    0  success: the output is set and the position stands behind the value
//   -1  null input, position or output, zero input length, or not enough
//       bytes left for the type byte, its payload or the declared raw length
//   -2  an array or map code
//   -4  a reserved or unsupported code (0xC1, 0xC4-0xC9, 0xD4-0xD9)
//   -5  a well-formed value of a type the function does not accept
// On failure neither the output nor the position changes, so the caller may
// try another decoder at the same place. Decoders never throw and never read
// outside [data, data + length).
//
// The small, hot encoders and decoders are defined inline here so that the
// message classes compile down to straight stores and loads; the rest lives
// in mp_packer.cpp.

#include <cstdint>
#include <cstring>

namespace mp {

// A growable byte buffer. Invariant after every write: used < capacity.
class Buffer {
public:
    Buffer() = default;
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Grows the array to (need + 1,024) rounded down to a multiple of 1,024
    // bytes and keeps the bytes written so far. Throws std::bad_alloc when
    // that size does not fit in 32 bits or memory runs out; the buffer is
    // then unchanged.
    void BuyMemory(uint64_t need);

    // Appends n bytes, growing first when used + n would reach capacity.
    void write(const void* bytes, uint32_t n)
    {
        if (n >= capacity - used)
            BuyMemory(static_cast<uint64_t>(used) + n);
        std::memcpy(data + used, bytes, n);
        used += n;
    }

    char* data = nullptr;
    uint32_t used = 0;
    uint32_t capacity = 0;
};

// The encoders, appending to their own buffer.
class Packer : public Buffer {
public:
    void pack_uint(uint64_t v);
    void pack_int(int64_t v);
    // A raw header, then the n bytes.
    void pack_raw(const void* bytes, uint32_t n);
    void pack_byte(uint8_t code) { write(&code, 1); }

private:
    // Appends the type code and v little-endian behind it, in one write of
    // 1 + sizeof(T) bytes.
    template <class T>
    void pack_fixed(uint8_t code, T v);
};

// One decoded value. Raw values point into the input (no copy).
union unpack_value {
    uint8_t u8;
    uint16_t u16;
    uint32_t u32;
    uint64_t u64;
    int8_t i8;
    int16_t i16;
    int32_t i32;
    int64_t i64;
    float f32;
    double f64;
    struct {
        const char* ptr;
        uint32_t len;
    } raw;
};

// Reads values from a borrowed byte range; owns nothing.
class Unpacker {
public:
    Unpacker(const void* bytes, uint32_t length, uint32_t position)
        : data(static_cast<const uint8_t*>(bytes)), size(length), pos(position) {}

    // Decodes the value at pos. On success stores its normalised type
    // (positive fixint 0x00, negative fixint 0xE0, fixraw 0xA0, every other
    // code itself) and value, advances pos and returns 0. Returns -2 for
    // array and map codes and -4 for reserved and unsupported codes, with the
    // normalised type stored (fixmap 0x80, fixarray 0x90); -1 when bytes are
    // missing. pos only moves on success.
    int unpack(uint8_t& type, unpack_value& value);

    const uint8_t* data;
    uint32_t size;
    uint32_t pos;
};

namespace detail {

// Stores v little-endian into out[0..n).
template <class T>
inline void store_le(uint8_t* out, T v)
{
    for (unsigned i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

} // namespace detail

template <class T>
inline void Packer::pack_fixed(uint8_t code, T v)
{
    uint8_t b[1 + sizeof(T)];
    b[0] = code;
    detail::store_le(b + 1, v);
    write(b, sizeof b);
}

inline void Packer::pack_uint(uint64_t v)
{
    if (v <= 0x7F)
        pack_byte(static_cast<uint8_t>(v));
    else if (v <= 0xFF)
        pack_fixed(0xCC, static_cast<uint8_t>(v));
    else if (v <= 0xFFFF)
        pack_fixed(0xCD, static_cast<uint16_t>(v));
    else if (v <= 0xFFFFFFFFu)
        pack_fixed(0xCE, static_cast<uint32_t>(v));
    else
        pack_fixed(0xCF, v);
}

inline void Packer::pack_int(int64_t v)
{
    if (v >= 0) {
        if (v <= 127)
            pack_byte(static_cast<uint8_t>(v));
        else if (v <= 32767)
            pack_fixed(0xD1, static_cast<int16_t>(v)); // 128 to 255 too: never uint8 or int8
        else if (v <= 2147483647)
            pack_fixed(0xD2, static_cast<int32_t>(v));
        else
            pack_fixed(0xD3, v);
    } else if (v >= -32) {
        pack_byte(static_cast<uint8_t>(v));
    } else if (v >= -128) {
        pack_fixed(0xD0, static_cast<int8_t>(v));
    } else if (v >= -32768) {
        pack_fixed(0xD1, static_cast<int16_t>(v));
    } else if (v >= -2147483647 - 1) {
        pack_fixed(0xD2, static_cast<int32_t>(v));
    } else {
        pack_fixed(0xD3, v);
    }
}

inline void Packer::pack_raw(const void* bytes, uint32_t n)
{
    // The header and the bytes are appended by separate writes.
    if (n <= 31)
        pack_byte(static_cast<uint8_t>(0xA0 | n));
    else if (n <= 0xFFFF)
        pack_fixed(0xDA, static_cast<uint16_t>(n));
    else
        pack_fixed(0xDB, n);
    if (n)
        write(bytes, n);
}

} // namespace mp

// The handle that message classes and scripts hold.
using mp_packer = mp::Packer;

// --- Handle management -----------------------------------------------------

// A new packer with an empty 1,024-byte buffer.
mp_packer* mp_init();
// Frees the packer and sets the caller's pointer to null; null is accepted.
void mp_free(mp_packer** packer);
// Forgets what was written. A buffer of 512 KiB or more is given back and
// replaced by a fresh 1,024-byte one; smaller buffers are kept for reuse.
void mp_clear(mp_packer* packer);
// The bytes written so far, owned by the packer and valid until its next
// write, clear or free. Does nothing unless both outputs are non-null.
void mp_get_buffer(mp_packer* packer, const char** data, uint32_t* length);

// --- Encoders: append one value and return 0 -------------------------------

inline int mp_pack_uint64(mp_packer* p, uint64_t v) { p->pack_uint(v); return 0; }
inline int mp_pack_uint32(mp_packer* p, uint32_t v) { p->pack_uint(v); return 0; }
inline int mp_pack_uint16(mp_packer* p, uint16_t v) { p->pack_uint(v); return 0; }
inline int mp_pack_uint8(mp_packer* p, uint8_t v) { p->pack_uint(v); return 0; }
inline int mp_pack_int64(mp_packer* p, int64_t v) { p->pack_int(v); return 0; }
inline int mp_pack_int32(mp_packer* p, int32_t v) { p->pack_int(v); return 0; }
inline int mp_pack_int16(mp_packer* p, int16_t v) { p->pack_int(v); return 0; }
inline int mp_pack_int8(mp_packer* p, int8_t v) { p->pack_int(v); return 0; }
// Floating-point values travel as integers: the value truncated toward zero.
// NaN packs as 0; infinities and values beyond the signed 64-bit range pack
// as the nearest end of that range.
int mp_pack_float(mp_packer* p, float v);
int mp_pack_double(mp_packer* p, double v);
inline int mp_pack_nil(mp_packer* p) { p->pack_byte(0xC0); return 0; }
inline int mp_pack_true(mp_packer* p) { p->pack_byte(0xC3); return 0; }
inline int mp_pack_false(mp_packer* p) { p->pack_byte(0xC2); return 0; }
// A raw header (fixraw, raw16 or raw32 by length), then the bytes.
inline int mp_pack_raw_buffer(mp_packer* p, const void* bytes, uint32_t length)
{
    p->pack_raw(bytes, length);
    return 0;
}

// --- Decoders ----------------------------------------------------------------

int mp_unpack_nil(const void* data, uint32_t length, uint32_t* pos);
// 1 for true (0xC3), 0 for false (0xC2).
inline int mp_unpack_bool(const void* data, uint32_t length, uint32_t* pos, int32_t* out);
// Positive fixint and every integer code except negative fixint; the signed
// codes 0xD0-0xD2 are sign-extended and their 64-bit pattern taken as it is.
inline int mp_unpack_uint64(const void* data, uint32_t length, uint32_t* pos, uint64_t* out);
// Every integer code except uint64 (0xCF).
inline int mp_unpack_int64(const void* data, uint32_t length, uint32_t* pos, int64_t* out);
// Fixints, float32 (widened), float64, uint16, uint32, int8, int16, int32.
// The codes 0xCC, 0xCF and 0xD3 are refused.
int mp_unpack_double(const void* data, uint32_t length, uint32_t* pos, double* out);
// A raw value: a pointer into the input and its length (0 for an empty raw).
inline int mp_unpack_raw_buffer(const void* data, uint32_t length, uint32_t* pos, const char** out,
                                uint32_t* outLength);
namespace mp::detail {
int unpack_raw_slow(const void* data, uint32_t length, uint32_t* pos, const char** out, uint32_t* outLength);
} // namespace mp::detail
// Decodes the value at pos without moving anything and reports its normalised
// type. Returns the decode's result; on -2 and -4 the type is still reported.
int mp_unpack_peek_type(const void* data, uint32_t length, uint32_t pos, uint8_t* type);

namespace mp::detail {
int unpack_uint64_slow(const void* data, uint32_t length, uint32_t* pos, uint64_t* out);
int unpack_int64_slow(const void* data, uint32_t length, uint32_t* pos, int64_t* out);
int unpack_bool_slow(const void* data, uint32_t length, uint32_t* pos, int32_t* out);
} // namespace mp::detail

// Fast paths for the commonest values (small integers and booleans); every
// other case goes through the general decoder.
namespace mp::detail {

template <class T>
inline T load_le(const uint8_t* in)
{
    uint64_t v = 0;
    for (unsigned i = 0; i < sizeof(T); ++i)
        v |= static_cast<uint64_t>(in[i]) << (8 * i);
    return static_cast<T>(v);
}

// Reads the unsigned payload of 0xCC-0xCF at p when it is all there.
inline bool fast_unsigned(const uint8_t* p, uint32_t left, uint64_t& v, uint32_t& width)
{
    switch (p[0]) {
    case 0xCC: width = 1; if (left < 1) return false; v = p[1]; return true;
    case 0xCD: width = 2; if (left < 2) return false; v = load_le<uint16_t>(p + 1); return true;
    case 0xCE: width = 4; if (left < 4) return false; v = load_le<uint32_t>(p + 1); return true;
    case 0xCF: width = 8; if (left < 8) return false; v = load_le<uint64_t>(p + 1); return true;
    default: return false;
    }
}

} // namespace mp::detail

inline int mp_unpack_uint64(const void* data, uint32_t length, uint32_t* pos, uint64_t* out)
{
    if (data && pos && out && *pos < length) {
        const uint8_t* p = static_cast<const uint8_t*>(data) + *pos;
        if (*p < 0x80) {
            *out = *p;
            ++*pos;
            return 0;
        }
        uint64_t v;
        uint32_t width;
        if (mp::detail::fast_unsigned(p, length - *pos - 1, v, width)) {
            *out = v;
            *pos += 1 + width;
            return 0;
        }
    }
    return mp::detail::unpack_uint64_slow(data, length, pos, out);
}

inline int mp_unpack_int64(const void* data, uint32_t length, uint32_t* pos, int64_t* out)
{
    if (data && pos && out && *pos < length) {
        uint8_t c = static_cast<const uint8_t*>(data)[*pos];
        if (c < 0x80 || c >= 0xE0) {
            *out = static_cast<int8_t>(c);
            ++*pos;
            return 0;
        }
    }
    return mp::detail::unpack_int64_slow(data, length, pos, out);
}

inline int mp_unpack_bool(const void* data, uint32_t length, uint32_t* pos, int32_t* out)
{
    if (data && pos && out && *pos < length) {
        uint8_t c = static_cast<const uint8_t*>(data)[*pos];
        if (c == 0xC2 || c == 0xC3) {
            *out = c == 0xC3;
            ++*pos;
            return 0;
        }
    }
    return mp::detail::unpack_bool_slow(data, length, pos, out);
}

inline int mp_unpack_raw_buffer(const void* data, uint32_t length, uint32_t* pos, const char** out,
                                uint32_t* outLength)
{
    if (data && pos && out && outLength && *pos < length) {
        const uint8_t* p = static_cast<const uint8_t*>(data) + *pos;
        const uint32_t n = *p - 0xA0u; // fixraw: 0xA0-0xBF
        if (n <= 31 && n <= length - *pos - 1) {
            *out = reinterpret_cast<const char*>(p + 1);
            *outLength = n;
            *pos += 1 + n;
            return 0;
        }
    }
    return mp::detail::unpack_raw_slow(data, length, pos, out, outLength);
}
