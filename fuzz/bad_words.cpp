// Forbidden-word check: any text against any word (the input split at its
// first NUL byte, or at its middle) must answer without hanging or reading
// outside either string, and the strict check must refuse the five bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Classes/TemplateData/TemplateNameManager.h"
#include "engine/platform/CCCommon.h"

namespace {
void quietLog(const char*) {}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::CCLogSetHook(quietLog);
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = size ? std::memchr(data, 0, size) : nullptr;
    const size_t split = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size / 2;
    const std::string word(bytes, split);
    const std::string text(bytes + (nul ? split + 1 : split), size - split - (nul ? 1 : 0));
    const bool matches = TemplateNameManager::CheckKeyWord(text, word.c_str());
    // A word made of ASCII only matches exactly when it occurs in the text.
    bool ascii = true;
    for (unsigned char c : word) ascii = ascii && c < 0x80;
    if (ascii && matches != (text.find(word) != std::string::npos)) __builtin_trap();

    TemplateNameManager names;
    if (text.find_first_of("<>`%\\") != std::string::npos && names.checkBadWord(text, true)) __builtin_trap();
    return 0;
}
