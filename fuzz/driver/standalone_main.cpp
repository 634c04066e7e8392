// Runs a fuzz target without libFuzzer: every file of the given corpus folders
// or files first, then a fixed, seeded run of generated inputs (random bytes
// and mutations of the corpus). Used where clang's libFuzzer is not linked, so
// that the sanitizer build still exercises every target.
//
// An input that runs longer than the time limit (-timeout=N seconds, 25 by
// default) ends the run as a failure, so that a freeze does not pass.
//
//   fuzz_x [-runs=N] [-max_len=N] [-timeout=N] [corpus-dir-or-file ...]
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Set-up a target does once, before the first input and outside its time
// limit, as libFuzzer calls it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Bytes = std::vector<uint8_t>;

unsigned g_timeout = 25;

void onTimeout(int)
{
    static const char message[] = "fuzz driver: one input ran past the time limit\n";
    (void)!write(2, message, sizeof message - 1);
    _exit(70);
}

void runOne(const Bytes& input)
{
    alarm(g_timeout);
    // Copy into an exactly sized heap block so reads past the end are caught.
    auto* copy = static_cast<uint8_t*>(std::malloc(input.empty() ? 1 : input.size()));
    if (!input.empty())
        std::memcpy(copy, input.data(), input.size());
    LLVMFuzzerTestOneInput(copy, input.size());
    alarm(0);
    std::free(copy);
}

void addFile(const std::filesystem::path& p, std::vector<Bytes>& corpus)
{
    std::ifstream in(p, std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes mutate(Bytes b, std::mt19937& rng, size_t maxLen)
{
    std::uniform_int_distribution<int> op(0, 4);
    int steps = 1 + static_cast<int>(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        switch (op(rng)) {
        case 0: if (!b.empty()) b[rng() % b.size()] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 1: if (!b.empty()) b[rng() % b.size()] = static_cast<uint8_t>(rng()); break;
        case 2: if (!b.empty()) b.resize(rng() % b.size()); break;
        case 3: if (b.size() < maxLen) b.insert(b.begin() + static_cast<long>(b.empty() ? 0 : rng() % b.size()), static_cast<uint8_t>(rng())); break;
        default: if (!b.empty()) { size_t i = rng() % b.size(); b[i] = static_cast<uint8_t>(b[i] + 1); } break;
        }
    }
    return b;
}

} // namespace

int main(int argc, char** argv)
{
    long runs = 1000;
    size_t maxLen = 4096;
    std::vector<Bytes> corpus;
    std::signal(SIGALRM, onTimeout);
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-runs=", 6) == 0) { runs = std::atol(argv[i] + 6); continue; }
        if (std::strncmp(argv[i], "-max_len=", 9) == 0) { maxLen = static_cast<size_t>(std::atol(argv[i] + 9)); continue; }
        if (std::strncmp(argv[i], "-timeout=", 9) == 0) { g_timeout = static_cast<unsigned>(std::atol(argv[i] + 9)); continue; }
        if (argv[i][0] == '-') continue; // libFuzzer flags that mean nothing here
        std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (const auto& e : std::filesystem::directory_iterator(p, ec))
                if (e.is_regular_file()) addFile(e.path(), corpus);
        } else if (std::filesystem::is_regular_file(p, ec)) {
            addFile(p, corpus);
        }
    }
    for (const auto& c : corpus) runOne(c);

    std::mt19937 rng(12345);
    for (long r = 0; r < runs; ++r) {
        Bytes input;
        if (!corpus.empty() && (r % 4) != 0) {
            input = mutate(corpus[rng() % corpus.size()], rng, maxLen);
        } else {
            input.resize(rng() % (std::min<size_t>(maxLen, 512) + 1));
            for (auto& b : input) b = static_cast<uint8_t>(rng());
        }
        runOne(input);
    }
    std::printf("fuzz driver: %zu corpus inputs, %ld generated inputs, no crash\n", corpus.size(), runs);
    return 0;
}
