#pragma once

// Protocol messages and records, and the one mechanism that carries their
// fields to and from the packer.
//
// HOW TO DECLARE A MESSAGE
//
//   struct C2S_Example : protocol::Message<C2S_Example, 42> {
//       uint64_t roleId = 0;                 // initialise every field
//       std::string name;
//       std::vector<SAttackData> attacks;    // records, scalars, strings
//       bool useAll = false;
//       PROTOCOL_FIELDS(roleId, name, attacks, useAll)
//   };
//
// The base supplies the id (msgId, and the constant kMsgId), Pack (clear the
// packer, the id as an unsigned integer, then the fields in the listed order)
// and Unpack (the fields without the id, from *position on, advancing it;
// 0 or the first nonzero result code). Both directions get both operations,
// so tests and tools can decode what the client sends.
//
// HOW TO DECLARE A RECORD (nested by value, no id)
//
//   struct SAttackData : protocol::Record<SAttackData> {
//       uint32_t targetId = 0;
//       uint32_t value = 0;
//       PROTOCOL_FIELDS(targetId, value)
//   };
//
// A record gets Pack(packer, clearFirst) and Unpack(buffer, length, position).
// A versioned record (one that begins with its field count) derives from
//   protocol::VersionedRecord<Self, protocol::ShortRecord::Fail>          or
//   protocol::VersionedRecord<Self, protocol::ShortRecord::StopReading>
// instead. The writer packs the number of listed fields (mp_pack_uint64)
// before them; the reader reads the count (mp_unpack_int64) and, when it runs
// out before the known fields do, either fails with -1 or stops and leaves
// the rest as they were. Fields beyond the known ones are read as unsigned
// integers and dropped.
//
// FIELD KINDS, chosen by the member's C++ type:
//   bool                      true/false codes
//   uint8_t/16/32, uint64_t   smallest unsigned form; read back truncated
//   int32_t, int64_t          smallest signed form; read back truncated
//   std::string               raw bytes; an empty raw leaves the field as it was
//   std::vector<T>            count (uint64), then the elements
//   std::set<uint64_t>        count (uint64), then the elements ascending
//   a Record                  its fields inline, nothing else
//   ItemPtr (shared item)     a type tag (uint64), then the item; 127 = null
//                             (see Classes/item/ItemBase.h)
// Field adapters for what the member type cannot say:
//   protocol::fixedArray<int32_t>(arr)   fixed-capacity C array, count packed
//   protocol::fixedArray<uint64_t>(arr)  with mp_pack_int32 / mp_pack_uint64;
//                                        read: count (uint64), that many
//                                        entries from index 0, surplus entries
//                                        read and dropped, later entries kept
//   protocol::boolField(u32)             a 32-bit member carried as a bool
// A member of any other type does not compile. To support a new kind, add a
// FieldCodec specialisation with write(mp_packer*, const T&) and
// read(FieldReader&, T&) -> int.
//
// WHERE THINGS LIVE
//   Classes/protocol/ProtocolEnums.h   the protocol enumerations
//   Classes/protocol/PlayerRecords.h   SPlayerStatus, SMallItem, SPlayerBaseData,
//                                      SMercenary, SMercenaryData(List)
//   Classes/item/ItemBase.h            items, ItemPtr and its field codec
//   Classes/protocol/*Messages.h       one header per message family
// A received message is decoded with DecodeMessage (below). Add each new
// server-to-client class to the list in fuzz/AccountItemFightMessages.h (the
// guild, arena and mercenary families: fuzz/protocol_messages_social.cpp) and a row
// for every new class to a table like tests/Classes/protocol/MessageTableTest.cpp
// (tests/Classes/protocol/MessageCaseTable.h holds the row checks).

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "libmp/mp_packer.h"

namespace protocol {

// Lists a class's fields in wire order; defines the visitor that every
// operation of the mechanism walks.
#define PROTOCOL_FIELDS(...)                                                                       \
    template <class ProtocolVisitor>                                                               \
    void visitFields(ProtocolVisitor& visitor)                                                     \
    {                                                                                              \
        visitor(__VA_ARGS__);                                                                      \
    }                                                                                              \
    template <class ProtocolVisitor>                                                               \
    void visitFields(ProtocolVisitor& visitor) const                                               \
    {                                                                                              \
        visitor(__VA_ARGS__);                                                                      \
    }

// The read cursor over one received body. The length and position are 32-bit
// like the packer's; Unpack entry points check the caller's values fit.
struct FieldReader {
    const char* data;
    uint32_t size;
    uint32_t pos;
};

template <class T, class Enable = void>
struct FieldCodec; // no codec: the member's type is not a wire kind

template <class T>
inline void writeField(mp_packer* p, const T& v)
{
    FieldCodec<std::remove_cv_t<T>>::write(p, v);
}

template <class T>
inline int readField(FieldReader& r, T& v)
{
    return FieldCodec<std::remove_cv_t<T>>::read(r, v);
}

// --- Scalars -------------------------------------------------------------------

template <>
struct FieldCodec<bool> {
    static void write(mp_packer* p, bool v) { v ? mp_pack_true(p) : mp_pack_false(p); }
    static int read(FieldReader& r, bool& v)
    {
        int32_t b = 0;
        int rc = mp_unpack_bool(r.data, r.size, &r.pos, &b);
        if (rc == 0)
            v = b != 0;
        return rc;
    }
};

template <class T>
struct UnsignedCodec {
    static void write(mp_packer* p, T v) { mp_pack_uint64(p, v); }
    static int read(FieldReader& r, T& v)
    {
        uint64_t u = 0;
        int rc = mp_unpack_uint64(r.data, r.size, &r.pos, &u);
        if (rc == 0)
            v = static_cast<T>(u); // truncated to the field's width, no range check
        return rc;
    }
};
template <> struct FieldCodec<uint8_t> : UnsignedCodec<uint8_t> {};
template <> struct FieldCodec<uint16_t> : UnsignedCodec<uint16_t> {};
template <> struct FieldCodec<uint32_t> : UnsignedCodec<uint32_t> {};
template <> struct FieldCodec<uint64_t> : UnsignedCodec<uint64_t> {};

template <class T>
struct SignedCodec {
    static void write(mp_packer* p, T v) { mp_pack_int64(p, v); }
    static int read(FieldReader& r, T& v)
    {
        int64_t s = 0;
        int rc = mp_unpack_int64(r.data, r.size, &r.pos, &s);
        if (rc == 0)
            v = static_cast<T>(s);
        return rc;
    }
};
template <> struct FieldCodec<int32_t> : SignedCodec<int32_t> {};
template <> struct FieldCodec<int64_t> : SignedCodec<int64_t> {};

template <>
struct FieldCodec<std::string> {
    static void write(mp_packer* p, const std::string& v)
    {
        mp_pack_raw_buffer(p, v.data(), static_cast<uint32_t>(v.size()));
    }
    static int read(FieldReader& r, std::string& v)
    {
        const char* bytes = nullptr;
        uint32_t len = 0;
        int rc = mp_unpack_raw_buffer(r.data, r.size, &r.pos, &bytes, &len);
        if (rc == 0 && len != 0)
            v.assign(bytes, len);
        return rc;
    }
};

// --- Records -------------------------------------------------------------------

enum class ShortRecord {
    Fail,        // a count that runs out before the known fields: -1
    StopReading, // ... stops reading; the unread fields keep their values
};

struct VersioningNone {};
template <ShortRecord Rule>
struct VersioningCount {
    static constexpr ShortRecord rule = Rule;
};

namespace detail {

struct ProbeVisitor {
    template <class... Fs>
    void operator()(const Fs&...) const {}
};

template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(std::declval<const T&>().visitFields(
                       std::declval<ProbeVisitor&>()))>> : std::true_type {};

template <class T, class = void>
struct VersioningOf {
    using type = VersioningNone;
};
template <class T>
struct VersioningOf<T, std::void_t<typename T::ProtocolVersioning>> {
    using type = typename T::ProtocolVersioning;
};

// Reads `count` further values as unsigned integers and drops them.
inline int discardValues(FieldReader& r, int64_t count)
{
    for (; count > 0; --count) {
        uint64_t dropped = 0;
        if (int rc = mp_unpack_uint64(r.data, r.size, &r.pos, &dropped))
            return rc;
    }
    return 0;
}

} // namespace detail

template <class Versioning>
struct FieldWriteVisitor {
    mp_packer* packer;
    template <class... Fs>
    void operator()(const Fs&... fields) const
    {
        if constexpr (!std::is_same_v<Versioning, VersioningNone>)
            mp_pack_uint64(packer, sizeof...(Fs));
        (writeField(packer, fields), ...);
    }
};

template <class Versioning>
struct FieldReadVisitor {
    FieldReader& reader;
    int result = 0;

    template <class... Fs>
    void operator()(Fs&&... fields)
    {
        if constexpr (std::is_same_v<Versioning, VersioningNone>) {
            (void)(((result = readField(reader, fields)) == 0) && ...);
        } else {
            int64_t left = 0;
            result = mp_unpack_int64(reader.data, reader.size, &reader.pos, &left);
            if (result != 0)
                return;
            auto one = [&](auto& field) {
                if (left <= 0) {
                    if (Versioning::rule == ShortRecord::Fail)
                        result = -1;
                    return false;
                }
                --left;
                result = readField(reader, field);
                return result == 0;
            };
            bool complete = (one(fields) && ...);
            if (complete && left > 0)
                result = detail::discardValues(reader, left);
        }
    }
};

// Writes a record's fields (and its count, when it is versioned).
template <class T>
inline void writeRecord(mp_packer* p, const T& record)
{
    FieldWriteVisitor<typename detail::VersioningOf<T>::type> v{p};
    record.visitFields(v);
}

template <class T>
inline int readRecord(FieldReader& r, T& record)
{
    FieldReadVisitor<typename detail::VersioningOf<T>::type> v{r};
    record.visitFields(v);
    return v.result;
}

template <class T>
struct FieldCodec<T, std::enable_if_t<detail::IsRecord<T>::value>> {
    static void write(mp_packer* p, const T& v) { writeRecord(p, v); }
    static int read(FieldReader& r, T& v) { return readRecord(r, v); }
};

// Direct helpers for hand-written Pack/Unpack (the item classes): the listed
// fields, plain or behind a field count.
template <class... Fs>
inline void packFields(mp_packer* p, const Fs&... fields)
{
    FieldWriteVisitor<VersioningNone>{p}(fields...);
}
template <class... Fs>
inline void packVersioned(mp_packer* p, const Fs&... fields)
{
    FieldWriteVisitor<VersioningCount<ShortRecord::Fail>>{p}(fields...);
}
template <class... Fs>
inline int unpackFields(FieldReader& r, Fs&&... fields)
{
    FieldReadVisitor<VersioningNone> v{r};
    v(std::forward<Fs>(fields)...);
    return v.result;
}
template <ShortRecord Rule, class... Fs>
inline int unpackVersioned(FieldReader& r, Fs&&... fields)
{
    FieldReadVisitor<VersioningCount<Rule>> v{r};
    v(std::forward<Fs>(fields)...);
    return v.result;
}

// --- Containers ----------------------------------------------------------------

template <class T>
struct FieldCodec<std::vector<T>> {
    static void write(mp_packer* p, const std::vector<T>& v)
    {
        mp_pack_uint64(p, v.size());
        for (const T& e : v)
            writeField(p, e);
    }
    static int read(FieldReader& r, std::vector<T>& v)
    {
        uint64_t count = 0;
        if (int rc = mp_unpack_uint64(r.data, r.size, &r.pos, &count))
            return rc;
        for (uint64_t i = 0; i < count; ++i) {
            const uint32_t before = r.pos;
            int rc;
            if constexpr (detail::IsRecord<T>::value) {
                // A record is appended first and read in place.
                v.emplace_back();
                rc = readField(r, v.back());
            } else {
                T e{};
                rc = readField(r, e);
                if (rc == 0)
                    v.push_back(std::move(e));
            }
            if (rc != 0)
                return rc;
            // Every element takes at least one byte; a count larger than the
            // body can hold runs out of bytes and fails above.
            if (r.pos == before)
                return -1;
        }
        return 0;
    }
};

template <>
struct FieldCodec<std::set<uint64_t>> {
    static void write(mp_packer* p, const std::set<uint64_t>& v)
    {
        mp_pack_uint64(p, v.size());
        for (uint64_t e : v)
            mp_pack_uint64(p, e);
    }
    static int read(FieldReader& r, std::set<uint64_t>& v)
    {
        uint64_t count = 0;
        if (int rc = mp_unpack_uint64(r.data, r.size, &r.pos, &count))
            return rc;
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t e = 0;
            if (int rc = mp_unpack_uint64(r.data, r.size, &r.pos, &e))
                return rc;
            v.insert(e);
        }
        return 0;
    }
};

// --- Adapters ------------------------------------------------------------------

// A fixed-capacity array; CountT is the kind its count is written with.
template <class CountT, class T, std::size_t N>
struct FixedArrayRef {
    T* items;
};

template <class CountT, class T, std::size_t N>
inline FixedArrayRef<CountT, T, N> fixedArray(T (&items)[N])
{
    static_assert(std::is_same_v<CountT, int32_t> || std::is_same_v<CountT, uint64_t>,
                  "the count of a fixed array is an int32_t or a uint64_t");
    return {items};
}

template <class CountT, class T, std::size_t N>
struct FieldCodec<FixedArrayRef<CountT, T, N>> {
    using Element = std::remove_const_t<T>;
    static void write(mp_packer* p, const FixedArrayRef<CountT, T, N>& a)
    {
        if constexpr (std::is_same_v<CountT, int32_t>)
            mp_pack_int32(p, static_cast<int32_t>(N));
        else
            mp_pack_uint64(p, N);
        for (std::size_t i = 0; i < N; ++i)
            writeField(p, a.items[i]);
    }
    static int read(FieldReader& r, FixedArrayRef<CountT, T, N>& a)
    {
        uint64_t count = 0;
        if (int rc = mp_unpack_uint64(r.data, r.size, &r.pos, &count))
            return rc;
        for (uint64_t i = 0; i < count; ++i) {
            const uint32_t before = r.pos;
            int rc;
            if (i < N) {
                rc = readField(r, a.items[i]);
            } else {
                // More entries than the array holds: read and drop them.
                Element surplus{};
                rc = readField(r, surplus);
            }
            if (rc != 0)
                return rc;
            if (r.pos == before)
                return -1;
        }
        return 0;
    }
};

// A 32-bit member carried on the wire as a bool.
template <class T>
struct BoolFieldRef {
    T* value;
};

inline BoolFieldRef<uint32_t> boolField(uint32_t& v) { return {&v}; }
inline BoolFieldRef<const uint32_t> boolField(const uint32_t& v) { return {&v}; }

template <class T>
struct FieldCodec<BoolFieldRef<T>> {
    static void write(mp_packer* p, const BoolFieldRef<T>& b) { writeField(p, *b.value != 0); }
    static int read(FieldReader& r, BoolFieldRef<T>& b)
    {
        bool v = false;
        int rc = readField(r, v);
        if (rc == 0)
            *b.value = v ? 1 : 0;
        return rc;
    }
};

// --- Entry points --------------------------------------------------------------

// Runs a read over the caller's (buffer, length, position) and hands the
// position back, also after a failure (fields read so far keep their values).
template <class F>
inline int unpackAt(void* buffer, unsigned long length, unsigned long* position, F&& read)
{
    if (!buffer || !position || *position > length || length > UINT32_MAX)
        return -1;
    FieldReader r{static_cast<const char*>(buffer), static_cast<uint32_t>(length),
                  static_cast<uint32_t>(*position)};
    int rc = read(r);
    *position = r.pos;
    return rc;
}

// Base of records: plain structures without a virtual table or an id.
template <class Self>
struct Record {
    // The fields only (no id, no count unless versioned); clears first when
    // asked. Records inside messages are packed with clearFirst false.
    void Pack(mp_packer* packer, bool clearFirst) const
    {
        if (clearFirst)
            mp_clear(packer);
        writeRecord(packer, static_cast<const Self&>(*this));
    }
    int Unpack(void* buffer, unsigned long length, unsigned long* position)
    {
        return unpackAt(buffer, length, position,
                        [this](FieldReader& r) { return readRecord(r, static_cast<Self&>(*this)); });
    }
};

// Base of records that begin with their field count.
template <class Self, ShortRecord Rule>
struct VersionedRecord : Record<Self> {
    using ProtocolVersioning = VersioningCount<Rule>;
};

// The base of every message class.
class ProtocolBase {
public:
    explicit ProtocolBase(uint32_t id) : msgId(id) {}
    virtual ~ProtocolBase() = default;
    // Clears the packer, packs the id as an unsigned integer, then the fields.
    virtual void Pack(mp_packer* packer) = 0;

    uint32_t msgId;
};

// Base of the concrete message classes: Self lists its fields with
// PROTOCOL_FIELDS and Id is its fixed message id.
template <class Self, uint32_t Id>
class Message : public ProtocolBase {
public:
    static constexpr uint32_t kMsgId = Id;

    Message() : ProtocolBase(Id) {}

    void Pack(mp_packer* packer) override
    {
        mp_clear(packer);
        mp_pack_uint32(packer, msgId);
        FieldWriteVisitor<VersioningNone> v{packer};
        static_cast<const Self&>(*this).visitFields(v);
    }

    // Reads the body (the fields, not the id) from *position on.
    int Unpack(void* buffer, unsigned long length, unsigned long* position)
    {
        return unpackAt(buffer, length, position, [this](FieldReader& r) {
            FieldReadVisitor<VersioningNone> v{r};
            static_cast<Self&>(*this).visitFields(v);
            return v.result;
        });
    }
};

// Decodes a received body into msg: the id must be msg's own, and the body
// must decode. Throws std::invalid_argument with "find error msg type in msg
// decoding" or "unpack msg fail" (each logged once with the details).
void throwWrongMessageId(uint32_t expected, uint32_t received);
void throwUnpackFailed(uint32_t id, int result, unsigned long position, unsigned long length);

template <class T>
inline void DecodeMessage(T& msg, uint32_t id, void* payload, unsigned long length, unsigned long bodyStart)
{
    if (id != msg.msgId)
        throwWrongMessageId(msg.msgId, id);
    unsigned long position = bodyStart;
    int rc = msg.Unpack(payload, length, &position);
    if (rc != 0)
        throwUnpackFailed(id, rc, position, length);
}

} // namespace protocol
