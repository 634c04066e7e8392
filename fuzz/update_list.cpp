// Update lists and the module patch answer: any text must give a plan or a
// logged refusal, never a crash; every planned target path must be one that
// stays inside "assets/", and the counts must agree with the plan.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Classes/scene/login/UpdatePlan.h"
#include "engine/platform/CCCommon.h"

namespace {
void quietLog(const char*) {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::CCLogSetHook(quietLog);
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The input as one list, and cut in two at its middle as two versions.
    const std::vector<std::vector<updater::UpdateListText>> variants = {
        {{1, text}},
        {{4, text.substr(0, size / 2)}, {5, text.substr(size / 2)}},
    };
    for (const auto& lists : variants) {
        updater::UpdatePlan plan;
        std::string error;
        // Every other local file exists with CRC 0.
        int calls = 0;
        const bool ok = updater::PlanUpdate(
            lists, "linux",
            [&calls](const std::string&, uint32_t* crc) {
                *crc = 0;
                return (calls++ & 1) == 0;
            },
            &plan, &error);
        if (!ok) {
            if (error.empty()) __builtin_trap();
            continue;
        }
        unsigned files = 0;
        uint64_t bytes = 0;
        for (const auto& [target, info] : plan.pending) {
            if (!updater::IsSafeAssetPath(target) || !updater::IsSafeAssetPath(info.downloadPath)) __builtin_trap();
            if (info.kind != updater::kKindDelete) ++files, bytes += info.size;
        }
        if (files != plan.fileCount || bytes != plan.totalSize) __builtin_trap();
    }
    updater::ListEntry entry;
    if (updater::ParsePatchReply(text, &entry) && !updater::IsSafeAssetPath(entry.path)) __builtin_trap();
    return 0;
}
