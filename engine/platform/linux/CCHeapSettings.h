#pragma once

// The process's allocator settings for drawing frames, applied once at
// start-up by the client and by the programs that time its frames.

namespace engine {

// Keeps freed memory in the C heap instead of handing it back to the
// system after every frame. Call before the first window opens; calling it
// again changes nothing.
void keepHeapBetweenFrames();

} // namespace engine
