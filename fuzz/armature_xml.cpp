// XML armature reader: any bytes give records or a clear refusal, never a
// crash, and every registered transform (child frames made relative to their
// parent's included) is finite.
#include <cstddef>
#include <cstdint>

#include "fuzz/ArmatureFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::extension::ArmatureFileContent content;
    engine::extension::parseArmatureXml(reinterpret_cast<const char*>(data), size, content);
    armaturefuzz::registerAndCheck(content);
    return 0;
}
