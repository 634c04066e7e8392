#include "engine/platform/linux/CCHeapSettings.h"

#include <malloc.h>

#include "engine/platform/CCCommon.h"

namespace engine {

namespace {

// Freed memory at the top of the heap is kept up to this much before it
// goes back to the system, and the heap grows by this much beyond a request.
constexpr int kKeptHeapBytes = 64 * 1024 * 1024;
constexpr int kHeapGrowthPadBytes = 16 * 1024 * 1024;
// Blocks up to this size come from the heap rather than from a mapping of
// their own.
constexpr int kLargestHeapBlockBytes = 4 * 1024 * 1024;

} // namespace

void keepHeapBetweenFrames()
{
    // A frame draws each sprite with its own call from client memory; the
    // GL driver allocates for every draw (about 4 MiB over the HUD's frame)
    // and frees it all when the frame is finished. With the allocator's
    // defaults the heap is then trimmed back to the system, and the next
    // frame faults the same memory in again, about a thousand page faults a
    // frame: the HUD's frame took 29 ms on the software renderer instead of
    // 8.4 ms with the freed memory kept (main scene benchmark, median of
    // three runs of five on two pinned cores). The running client's memory
    // stays flat with it. Setting the trim threshold also fixes the mmap
    // threshold, which would otherwise follow the largest freed block: at
    // its default of 128 KiB the client's texts and pictures were mapped
    // and faulted in afresh each time, a dozen faults a second in the main
    // scene; at 4 MiB there are none.
    static bool done = false;
    if (done) return;
    done = true;
    if (mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes) != 1 || mallopt(M_TOP_PAD, kHeapGrowthPadBytes) != 1 ||
        mallopt(M_MMAP_THRESHOLD, kLargestHeapBlockBytes) != 1) {
        CCLog("heap: the allocator refused the trim settings; frames may spend time faulting memory back in");
    }
}

} // namespace engine
