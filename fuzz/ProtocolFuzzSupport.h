#pragma once

// The round trip the message fuzz targets run on every server-to-client
// class they list. The first input byte picks the class (modulo the number of
// classes), the rest is the body. Every decode must stay inside the body; a
// body that decodes must pack into bytes that decode again and pack to the
// same bytes. A target may pass a check that runs on each decoded message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libmp/mp_packer.h"

namespace protofuzz {

template <class... Ts>
struct MessageList {};

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The check for targets that run none.
struct NoCheck {
    template <class T>
    void operator()(const T&) const {}
};

// Packs the message and returns its body (the bytes after the id).
template <class T>
std::vector<char> bodyOf(T& msg, mp_packer* packer)
{
    msg.Pack(packer);
    const char* data = nullptr;
    uint32_t len = 0;
    mp_get_buffer(packer, &data, &len);
    uint32_t pos = 0;
    uint64_t id = 0;
    require(mp_unpack_uint64(data, len, &pos, &id) == 0 && id == T::kMsgId);
    return std::vector<char>(data + pos, data + len);
}

template <class T, class Check>
void fuzzOne(const uint8_t* body, size_t size)
{
    // An exactly sized copy, so any read past the end is caught.
    char* copy = static_cast<char*>(std::malloc(size ? size : 1));
    if (size)
        std::memcpy(copy, body, size);
    T first;
    unsigned long pos = 0;
    int rc = first.Unpack(copy, size, &pos);
    require(pos <= size);
    std::free(copy);
    if (rc != 0)
        return;
    Check{}(first);

    mp_packer* packer = mp_init();
    std::vector<char> once = bodyOf(first, packer);
    // One spare byte keeps the pointer valid for a body of no bytes.
    std::vector<char> spare(once);
    spare.push_back(0);
    T second;
    unsigned long pos2 = 0;
    require(second.Unpack(spare.data(), once.size(), &pos2) == 0 && pos2 == once.size());
    require(bodyOf(second, packer) == once);
    mp_free(&packer);
}

template <class Check, class... Ts>
void dispatch(MessageList<Ts...>, unsigned index, const uint8_t* body, size_t size)
{
    using Fn = void (*)(const uint8_t*, size_t);
    static const Fn table[] = {&fuzzOne<Ts, Check>...};
    table[index % sizeof...(Ts)](body, size);
}

// The whole of LLVMFuzzerTestOneInput for a list of classes.
template <class Check = NoCheck, class... Ts>
int fuzzMessages(MessageList<Ts...> list, const uint8_t* data, size_t size)
{
    if (size == 0 || size > 0xFFFFFF)
        return 0;
    dispatch<Check>(list, data[0], data + 1, size - 1);
    return 0;
}

} // namespace protofuzz
