// Writes the sample configuration tables (tools/tables/SampleTables.h) into
// a folder, plain or packed in the "tpk" container.
//
//   gen_sample_tables DIR [--packed] [--extra-items N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "tools/tables/SampleTables.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: gen_sample_tables DIR [--packed] [--extra-items N]\n");
        return 2;
    }
    tables::SampleOptions options;
    bool packed = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--packed") == 0) {
            packed = true;
        } else if (std::strcmp(argv[i], "--extra-items") == 0 && i + 1 < argc) {
            options.extraItems = static_cast<unsigned int>(std::strtoul(argv[++i], nullptr, 10));
        } else {
            std::fprintf(stderr, "gen_sample_tables: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    try {
        tables::writeSampleTables(argv[1], options, packed);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gen_sample_tables: %s\n", e.what());
        return 1;
    }
    return 0;
}
