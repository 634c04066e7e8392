// Packs files into the "tpk" container that the table reader and the script
// host unpack, or unpacks them again.
//
//   tpkpack IN OUT        packs IN into OUT
//   tpkpack -d IN OUT     unpacks IN into OUT
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "Classes/utility/TpkContainer.h"
#include "tools/tables/TpkWriter.h"

namespace {

// Reads the whole file at path into out as raw bytes, replacing what out held; it returns false
// only when the file cannot be opened.
bool readAll(const char* path, std::vector<unsigned char>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeAll(const char* path, const std::vector<unsigned char>& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // The stream's state after the write covers both a failed open and a short write, so one check
    // reports either.
    return static_cast<bool>(out);
}

int usage()
{
    // Exit code 2 marks a usage error, apart from 1 for read, write or format failures.
    std::fprintf(stderr, "usage: tpkpack IN OUT | tpkpack -d IN OUT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // Unpack mode needs exactly four arguments with "-d" first, so "tpkpack -d IN" has three
    // arguments and packs a file named "-d" into IN.
    const bool unpack = argc == 4 && std::strcmp(argv[1], "-d") == 0;
    if (!(argc == 3 || unpack)) return usage();
    const char* inPath = argv[unpack ? 2 : 1];
    const char* outPath = argv[unpack ? 3 : 2];
    std::vector<unsigned char> in;
    if (!readAll(inPath, in)) {
        std::fprintf(stderr, "tpkpack: cannot read %s\n", inPath);
        return 1;
    }
    std::vector<unsigned char> out;
    if (unpack) {
        // The size and magic are checked here so a non-container gets a clearer message than the
        // unpack code.
        if (in.size() < kTpkHeaderSize || std::memcmp(in.data(), kTpkMagic, 4) != 0) {
            std::fprintf(stderr, "tpkpack: %s is not a tpk container\n", inPath);
            return 1;
        }
        const int rc = TryUnpackData(in.data(), in.size(), &out);
        if (rc != kTpkOk) {
            std::fprintf(stderr, "tpkpack: %s does not unpack (%d)\n", inPath, rc);
            return 1;
        }
    } else {
        // This limit is enforced before packing because tpkPack writes the length into a 32-bit
        // header field.
        if (in.size() > kTpkMaxUnpackedSize) {
            std::fprintf(stderr, "tpkpack: %s is larger than a container may hold\n", inPath);
            return 1;
        }
        out = tables::tpkPack(in);
    }
    if (!writeAll(outPath, out)) {
        std::fprintf(stderr, "tpkpack: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
