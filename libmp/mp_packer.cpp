/*
 * Implements the out-of-line half of the packer: buffer growth, the general decoder and the handle
 * functions. `Buffer::BuyMemory` grows the array that the inline `write` fills, and `Packer`
 * derives from `Buffer`, so each handle owns one array. The general decoder is `Unpacker::unpack`.
 * `decode_one` wraps it for the public and slow-path decoders: it decodes on a private copy of the
 * position and commits that position only after the caller's type check accepts the value. The
 * inline fast paths in the header fall back to the `*_slow` functions whenever their shortcut does
 * not apply.
 */
#include "libmp/mp_packer.h"

#include <cmath>
#include <limits>
#include <new>

namespace mp {

namespace {

// Growth granularity, and the size of the buffer `mp_init` and `mp_clear` start from.
constexpr uint32_t kStep = 1024;
// A buffer this large is given back by mp_clear rather than kept for reuse.
constexpr uint32_t kKeepLimit = 512 * 1024;

using detail::load_le;

// Width of the fixed payload after a type byte, or -1 for codes without one.
int payload_width(uint8_t code)
{
    // These codes are float32/64, uint8-64 and int8-64. Every other code below 0xE0 not handled
    // earlier has no fixed payload and ends up as -4.
    switch (code) {
    case 0xCC: case 0xD0: return 1;
    case 0xCD: case 0xD1: return 2;
    case 0xCA: case 0xCE: case 0xD2: return 4;
    case 0xCB: case 0xCF: case 0xD3: return 8;
    default: return -1;
    }
}

// Saturating conversion of a floating-point value to a signed 64-bit integer,
// truncating toward zero. The plain conversion is undefined for NaN,
// infinities and out-of-range values; here NaN gives 0 and the others the
// nearest end of the range.
int64_t to_int64(double v)
{
    // NaN compares false with everything, so it must be caught before the range tests.
    if (std::isnan(v))
        return 0;
    // 2^63 is exactly representable; every double below it converts.
    constexpr double kLimit = 9223372036854775808.0;
    if (v >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (v < -kLimit)
        return std::numeric_limits<int64_t>::min();
    // Truncates toward zero: 3.9 gives 3 and -3.9 gives -3.
    return static_cast<int64_t>(v);
}

} // namespace

Buffer::~Buffer()
{
    delete[] data;
}

void Buffer::BuyMemory(uint64_t need)
{
    // The result is always above `need`, which keeps `used < capacity` after `write`. For example,
    // need 0 gives 1,024, need 1,500 gives 2,048 and need 1,024 gives 2,048.
    uint64_t size = (need + kStep) / kStep * kStep;
    if (size > std::numeric_limits<uint32_t>::max())
        throw std::bad_alloc();
    // The new array is allocated before the old one is freed, so a `bad_alloc` here leaves the
    // buffer as it was.
    char* bigger = new char[size];
    if (used)
        std::memcpy(bigger, data, used);
    delete[] data;
    data = bigger;
    capacity = static_cast<uint32_t>(size);
}

int Unpacker::unpack(uint8_t& type, unpack_value& value)
{
    // At or past the end, even the type byte is missing.
    if (pos >= size)
        return -1;
    const uint8_t* p = data + pos;
    const uint8_t code = *p;
    // Bytes after the type byte; pos < size, so this cannot wrap.
    const uint32_t left = size - pos - 1;

    if (code <= 0x7F) {
        type = 0x00;
        value.u64 = code;
        pos += 1;
        return 0;
    }
    if (code >= 0xE0) {
        type = 0xE0;
        // Reinterprets the byte as signed: 0xFF gives -1 and 0xE0 gives -32.
        value.i64 = static_cast<int8_t>(code);
        pos += 1;
        return 0;
    }
    // Fixmap (0x80-0x8F) and fixarray (0x90-0x9F) are rejected with the normalised type set and
    // `pos` unmoved.
    if (code <= 0x8F) {
        type = 0x80;
        return -2;
    }
    if (code <= 0x9F) {
        type = 0x90;
        return -2;
    }
    if (code <= 0xBF) {
        // Fixraw carries its length in the low five bits. 0xA5 needs five bytes after the type
        // byte.
        uint32_t len = code - 0xA0u;
        if (len > left)
            return -1;
        type = 0xA0;
        value.raw.ptr = reinterpret_cast<const char*>(p + 1);
        value.raw.len = len;
        pos += 1 + len;
        return 0;
    }
    switch (code) {
    // Nil, false and true carry no payload. 0xC1 falls through to `payload_width` and yields -4.
    case 0xC0: case 0xC2: case 0xC3:
        type = code;
        value.u64 = 0;
        pos += 1;
        return 0;
    case 0xDA: case 0xDB: {
        uint32_t width = code == 0xDA ? 2 : 4;
        if (width > left)
            return -1;
        // Raw16/raw32 lengths are little-endian. For DA 03 00 'a' 'b' 'c', `len` is 3 and `pos`
        // advances by 6.
        uint32_t len = code == 0xDA ? load_le<uint16_t>(p + 1) : load_le<uint32_t>(p + 1);
        // Compared against the bytes left, so a huge declared length cannot
        // wrap around and pass.
        if (len > left - width)
            return -1;
        type = code;
        value.raw.ptr = reinterpret_cast<const char*>(p + 1 + width);
        value.raw.len = len;
        pos += 1 + width + len;
        return 0;
    }
    // Array16/32 and map16/32 are refused without reading their counts.
    case 0xDC: case 0xDD: case 0xDE: case 0xDF:
        type = code;
        return -2;
    default:
        break;
    }
    // Only the reserved and unsupported codes reach here without a width.
    int width = payload_width(code);
    if (width < 0) {
        type = code;
        return -4;
    }
    if (static_cast<uint32_t>(width) > left)
        return -1;
    switch (code) {
    case 0xCA: {
        // The bits go through an integer and `memcpy`, so the float is rebuilt bit for bit without
        // type punning.
        uint32_t bits = load_le<uint32_t>(p + 1);
        std::memcpy(&value.f32, &bits, sizeof bits);
        break;
    }
    case 0xCB: {
        uint64_t bits = load_le<uint64_t>(p + 1);
        std::memcpy(&value.f64, &bits, sizeof bits);
        break;
    }
    case 0xCC: value.u64 = p[1]; break;
    case 0xCD: value.u64 = load_le<uint16_t>(p + 1); break;
    case 0xCE: value.u64 = load_le<uint32_t>(p + 1); break;
    case 0xCF: value.u64 = load_le<uint64_t>(p + 1); break;
    case 0xD0: value.i64 = static_cast<int8_t>(p[1]); break;
    case 0xD1: value.i64 = load_le<int16_t>(p + 1); break;
    case 0xD2: value.i64 = load_le<int32_t>(p + 1); break;
    // Every code with a width other than those listed above is 0xD3.
    default: value.i64 = load_le<int64_t>(p + 1); break; // 0xD3
    }
    type = code;
    pos += 1 + width;
    return 0;
}

namespace {

// Runs the decoder on a private unpacker and hands the position back only on
// success. Returns -1 for null arguments.
template <class F>
int decode_one(const void* data, uint32_t length, uint32_t* pos, F&& convert)
{
    // Zero length is refused here even though `unpack` would also report -1.
    if (!data || !pos || length == 0)
        return -1;
    Unpacker u(data, length, *pos);
    uint8_t type = 0;
    unpack_value v;
    int rc = u.unpack(type, v);
    if (rc != 0)
        return rc;
    rc = convert(type, v);
    // Without this check, a value the converter refuses with -5 would still advance the caller's
    // position.
    if (rc == 0)
        *pos = u.pos;
    return rc;
}

} // namespace

namespace detail {

int unpack_uint64_slow(const void* data, uint32_t length, uint32_t* pos, uint64_t* out)
{
    if (!out)
        return -1;
    return decode_one(data, length, pos, [out](uint8_t type, const unpack_value& v) {
        switch (type) {
        case 0x00: case 0xCC: case 0xCD: case 0xCE: case 0xCF:
            *out = v.u64;
            return 0;
        // The signed payload's two's-complement bits are kept, so 0xD0 0xFF gives
        // 0xFFFFFFFFFFFFFFFF.
        case 0xD0: case 0xD1: case 0xD2: case 0xD3:
            *out = static_cast<uint64_t>(v.i64);
            return 0;
        default:
            return -5;
        }
    });
}

int unpack_int64_slow(const void* data, uint32_t length, uint32_t* pos, int64_t* out)
{
    if (!out)
        return -1;
    return decode_one(data, length, pos, [out](uint8_t type, const unpack_value& v) {
        switch (type) {
        // uint64 (0xCF) is not listed, so it gives -5. 0xCE fits, since 2^32-1 is inside the
        // signed range.
        case 0x00: case 0xCC: case 0xCD: case 0xCE:
            *out = static_cast<int64_t>(v.u64);
            return 0;
        case 0xE0: case 0xD0: case 0xD1: case 0xD2: case 0xD3:
            *out = v.i64;
            return 0;
        default:
            return -5;
        }
    });
}

int unpack_bool_slow(const void* data, uint32_t length, uint32_t* pos, int32_t* out)
{
    if (!out)
        return -1;
    return decode_one(data, length, pos, [out](uint8_t type, const unpack_value&) {
        if (type != 0xC2 && type != 0xC3)
            return -5;
        *out = type == 0xC3;
        return 0;
    });
}

} // namespace detail

} // namespace mp

using mp::Packer;

mp_packer* mp_init()
{
    auto* p = new Packer;
    try {
        // `BuyMemory(0)` sets up the 1,024-byte buffer. If it throws, the half-built packer is
        // deleted and the exception is passed on.
        p->BuyMemory(0);
    } catch (...) {
        delete p;
        throw;
    }
    return p;
}

void mp_free(mp_packer** packer)
{
    if (!packer)
        return;
    delete *packer;
    *packer = nullptr;
}

void mp_clear(mp_packer* packer)
{
    if (!packer)
        return;
    packer->used = 0;
    // Only buffers of at least 512 KiB are swapped; smaller ones keep their capacity for the next
    // message.
    if (packer->capacity >= mp::kKeepLimit) {
        // Give a large buffer back; keep the old one if the new one cannot
        // be had.
        char* fresh = new (std::nothrow) char[mp::kStep];
        if (fresh) {
            delete[] packer->data;
            packer->data = fresh;
            packer->capacity = mp::kStep;
        }
    }
}

void mp_get_buffer(mp_packer* packer, const char** data, uint32_t* length)
{
    if (!packer || !data || !length)
        return;
    *data = packer->data;
    *length = packer->used;
}

int mp_pack_float(mp_packer* p, float v)
{
    // The float is widened exactly to double before the saturating conversion, so 2.7f packs as
    // the integer 2.
    p->pack_int(mp::to_int64(static_cast<double>(v)));
    return 0;
}

int mp_pack_double(mp_packer* p, double v)
{
    p->pack_int(mp::to_int64(v));
    return 0;
}

int mp_unpack_nil(const void* data, uint32_t length, uint32_t* pos)
{
    return mp::decode_one(data, length, pos,
                          [](uint8_t type, const mp::unpack_value&) { return type == 0xC0 ? 0 : -5; });
}

int mp_unpack_double(const void* data, uint32_t length, uint32_t* pos, double* out)
{
    if (!out)
        return -1;
    return mp::decode_one(data, length, pos, [out](uint8_t type, const mp::unpack_value& v) {
        switch (type) {
        // 0xCC, 0xCF and 0xD3 are not listed here and give -5.
        case 0x00: case 0xCD: case 0xCE:
            *out = static_cast<double>(v.u64);
            return 0;
        case 0xE0: case 0xD0: case 0xD1: case 0xD2:
            *out = static_cast<double>(v.i64);
            return 0;
        case 0xCA:
            *out = v.f32;
            return 0;
        case 0xCB:
            *out = v.f64;
            return 0;
        default:
            return -5;
        }
    });
}

int mp::detail::unpack_raw_slow(const void* data, uint32_t length, uint32_t* pos, const char** out,
                                uint32_t* outLength)
{
    if (!out || !outLength)
        return -1;
    return mp::decode_one(data, length, pos, [out, outLength](uint8_t type, const mp::unpack_value& v) {
        if (type != 0xA0 && type != 0xDA && type != 0xDB)
            return -5;
        *out = v.raw.ptr;
        *outLength = v.raw.len;
        return 0;
    });
}

int mp_unpack_peek_type(const void* data, uint32_t length, uint32_t pos, uint8_t* type)
{
    if (!data || !type || length == 0)
        return -1;
    // `pos` is taken by value and the `Unpacker` is local, so peeking never moves the caller's
    // position.
    mp::Unpacker u(data, length, pos);
    uint8_t t = 0;
    mp::unpack_value v;
    int rc = u.unpack(t, v);
    // The type is reported on success and on the array/map and unsupported codes, but not when
    // bytes are missing.
    if (rc == 0 || rc == -2 || rc == -4)
        *type = t;
    return rc;
}
