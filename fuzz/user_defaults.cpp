// The legacy user-defaults file ("UserDefault.xml" in the Caches folder),
// which a previous client version left behind: whatever it holds, reading
// keys of every kind moves what it can into the store or leaves it, never
// crashing, and a key read twice answers the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/CCCommon.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "engine/support/user_default/CCUserDefault.h"

using namespace engine;

namespace {

void quietLog(const char*) {}

const std::string& folder()
{
    static const std::string path = [] {
        const std::string root = "/tmp/fuzz-user-defaults-" + std::to_string(getpid()) + "/";
        ::mkdir(root.c_str(), 0700);
        CCFileUtilsLinux::setResourceDirectory(root + "Resources");
        CCFileUtilsLinux::setDataDirectory(root + "data");
        return root;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CCLogSetHook(quietLog);
    (void)folder();
    CCUserDefault* store = CCUserDefault::sharedUserDefault();
    FILE* file = std::fopen(CCUserDefault::getXMLFilePath().c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    const char* keys[] = {"account", "server", "level", "music", "volume", "a", "userDefaultRoot", ""};
    for (const char* key : keys) {
        const std::string text = store->getStringForKey(key, "none");
        const int number = store->getIntegerForKey(key, 5);
        const bool flag = store->getBoolForKey(key, true);
        const double real = store->getDoubleForKey(key, 0.5);
        (void)store->getFloatForKey(key, 0.25f);
        if (store->getStringForKey(key, "none") != text || store->getIntegerForKey(key, 5) != number ||
            store->getBoolForKey(key, true) != flag)
            __builtin_trap();
        const double again = store->getDoubleForKey(key, 0.5);
        if (!(again == real || (again != again && real != real)))
            __builtin_trap();
    }
    (void)store->getStringForKey(nullptr);
    return 0;
}
