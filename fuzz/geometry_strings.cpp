// Property-list geometry texts ("{x,y}", "{w,h}", "{{x,y},{w,h}}") come from
// data files: any text must parse to a value or to zero, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/CCNS.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::CCPoint p = engine::CCPointFromString(text.c_str());
    engine::CCSize s = engine::CCSizeFromString(text.c_str());
    engine::CCRect r = engine::CCRectFromString(text.c_str());
    engine::strArray parts;
    bool ok = engine::splitWithForm(text.c_str(), parts);
    if (ok != (parts.size() == 2)) {
        __builtin_trap();
    }
    volatile float sink = p.x + s.width + r.origin.y + r.size.height;
    (void)sink;
    return 0;
}
