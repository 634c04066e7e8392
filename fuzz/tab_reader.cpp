// Tab-file reader and "tpk" container: any bytes must give a table or a
// logged refusal, never a crash; every cell of a table that loads must read
// through every typed overload; an unpacked container must be exactly its
// stored size, and the input must be left as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/utility/FixedArray.h"
#include "Classes/utility/StrReader.h"
#include "Classes/utility/TFReader.h"
#include "Classes/utility/TpkContainer.h"
#include "engine/base/CCGeometry.h"
#include "engine/base/ccTypes.h"
#include "engine/platform/CCCommon.h"

namespace {

void quietLog(const char*) {}

void readAll(const TFReader& r)
{
    // Field names come from the header; try a few the reader may or may
    // not know.
    static const char* const kFields[] = {"id", "name", "a", "b", "text", ""};
    for (unsigned row = 0; row <= r.GetItemCount(); ++row) {
        for (const char* f : kFields) {
            std::string s;
            unsigned u;
            float fl;
            bool b;
            engine::CCPoint p;
            engine::ccColor4B c{};
            FixedArray<unsigned int, 10ul> arr;
            TFReader::const_ref_string ref;
            r.Read(row, f, s);
            r.Read(row, f, u);
            r.Read(row, f, fl);
            r.Read(row, f, b);
            r.Read(row, f, p);
            r.Read(row, f, c);
            r.Read(row, f, arr);
            r.Read(row, f, ref);
            if (const char* cell = r.GetItem(static_cast<int>(row), f)) {
                StrReader cursor(cell);
                for (int i = 0; i < 8; ++i) {
                    StrReader block = cursor.ReadBlock(nullptr);
                    block.Get(u, nullptr).Get(fl, nullptr).Get(s, nullptr);
                }
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::CCLogSetHook(quietLog);
    TFReader table;
    table.create(data, size, "fuzz");
    readAll(table);

    const std::vector<uint8_t> before(data, data + size);
    std::vector<unsigned char> out{1};
    const int rc = TryUnpackData(data, size, &out);
    if (size > 0 && std::memcmp(before.data(), data, size) != 0) __builtin_trap();
    if (rc != kTpkOk && out != std::vector<unsigned char>{1}) __builtin_trap();
    if (rc == kTpkOk && size >= 8 && std::memcmp(data, kTpkMagic, 4) == 0) {
        const uint32_t stored = data[4] | data[5] << 8 | data[6] << 16 | static_cast<uint32_t>(data[7]) << 24;
        if (out.size() != stored) __builtin_trap();
        TFReader unpacked;
        if (out.size() > 3) unpacked.create(out.data() + 3, out.size() - 3, "fuzz.tpk");
        readAll(unpacked);
    }
    return 0;
}
