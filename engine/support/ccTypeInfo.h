#pragma once

#include <cstdint>
#include <string>
#include <typeinfo>

namespace engine {

// A 32-bit number naming a class, for code (the script binding) that needs to
// tell classes apart without the compiler's type information: start from 0
// and, for every character of the name, multiply by 16777619 and XOR the
// character's upper-case code (ASCII), in 32-bit arithmetic.
inline uint32_t getHashCodeByString(const char* name)
{
    uint32_t hash = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        unsigned char c = *p;
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 'a' + 'A');
        hash = (hash * 16777619u) ^ c;
    }
    return hash;
}

// A class's name as the source spells it ("engine::CCScene"), or the
// compiler's own name for it when that can not be read back.
std::string readableTypeName(const std::type_info& type);

// Mixed into classes that report such a number.
class TypeInfo {
public:
    virtual uint32_t getClassTypeInfo() = 0;
    virtual ~TypeInfo() = default;
};

} // namespace engine
