// Inflation of zlib and gzip streams in memory, CCZ containers and gzip
// files: any bytes give output of the reported length or a refusal.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "engine/support/zip_support/ZipUtils.h"

using namespace engine;

namespace {

void touch(const unsigned char* p, int n)
{
    if (n > 0 && p == nullptr)
        __builtin_trap();
    unsigned sum = 0;
    // Reading every byte lets the sanitizers catch an output shorter than the reported length;
    // zero or negative lengths read nothing.
    for (int i = 0; i < n; ++i)
        sum += p[i];
    (void)sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    unsigned char* out = nullptr;

    int n = ZipUtils::ccInflateMemoryWithHint(data, static_cast<unsigned>(size), &out, 64);
    touch(out, n);
    // std::free of a null pointer does nothing, so a refused input needs no separate branch.
    std::free(out);

    n = ZipUtils::ccInflateCCZBuffer(data, size, &out, "fuzz.ccz");
    if (n < 0 && out != nullptr)
        __builtin_trap();
    touch(out, n);
    std::free(out);

    // The process id in the name keeps parallel fuzzing processes from sharing one file; being
    // static, the path is built only once.
    static const std::string path = "/tmp/fuzz_image_zip_" + std::to_string(getpid()) + ".gz";
    FILE* f = std::fopen(path.c_str(), "wb");
    // When the file cannot be created, the gzip-file check is skipped for this input.
    if (f == nullptr)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    n = ZipUtils::ccInflateGZipFile(path.c_str(), &out);
    if (n < 0 && out != nullptr)
        __builtin_trap();
    touch(out, n);
    std::free(out);
    std::remove(path.c_str());
    return 0;
}
