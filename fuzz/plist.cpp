// Property-list reader: any bytes must give a tree or a clear refusal, never
// a crash, in both number modes; a tree that is read must write and read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/CCObject.h"
#include "engine/platform/linux/CCPropertyList.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    for (plist::NumberMode mode : {plist::NumberMode::AsText, plist::NumberMode::AsBoxed}) {
        std::string error;
        int skipped = 0;
        CCObject* root = plist::parse(text, size, mode, &error, &skipped);
        if (root == nullptr) {
            if (error.empty())
                __builtin_trap();
            continue;
        }
        std::string written = plist::serialize(root, mode);
        CCObject* again = plist::parse(written.data(), written.size(), mode, &error, &skipped);
        if (again == nullptr || plist::serialize(again, mode) != written)
            __builtin_trap();
        again->release();
        root->release();
    }
    return 0;
}
