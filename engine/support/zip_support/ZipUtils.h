#pragma once

// Inflation helpers for the engine's compressed data: zlib or gzip streams in
// memory (tile-map layer data), gzip files and CCZ files (compressed textures).
//
// Every buffer these functions hand out is allocated with malloc and belongs
// to the caller, who frees it with free(). On failure the output pointer is
// null and the reason has been logged once.
//
// A CCZ file is a 16-byte header followed by one zlib stream:
//   0  "CCZ!"                    signature
//   4  compression type (u16 BE) must be 0 (zlib)
//   6  version (u16 BE)          at most 2
//   8  reserved (u32 BE)
//   12 uncompressed length (u32 BE)
//   16 zlib stream
// The keyed variant "CCZp" is refused: this client never holds its key.

#include <cstddef>

namespace engine {

class ZipUtils {
public:
    // Inflates a zlib or gzip stream (the header kind is detected). Returns
    // the output length, or 0 with *out null on failure. The first output
    // buffer is 256 KiB and doubles as needed.
    static int ccInflateMemory(const unsigned char* in, unsigned int inLength, unsigned char** out);

    // The same with a first buffer of outLengthHint bytes (at least 1).
    static int ccInflateMemoryWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                       unsigned int outLengthHint);

    // The same again, returning the zlib status (Z_OK on success, else
    // Z_DATA_ERROR for corrupt or truncated input or Z_MEM_ERROR) and the
    // output length through *outLength. On failure *out is null and
    // *outLength 0.
    static int ccInflateMemoryWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                       unsigned int* outLength, unsigned int outLengthHint);

    // Reads a gzip file whole (the path is used as given). A file that is not
    // gzip-compressed is read as it is. Returns the length, or -1 with *out
    // null when the file can not be opened or its stream is corrupt or
    // truncated.
    static int ccInflateGZipFile(const char* filename, unsigned char** out);

    // Reads a CCZ file through the file utilities and inflates it. Returns
    // the uncompressed length, or -1 with *out null.
    static int ccInflateCCZFile(const char* filename, unsigned char** out);

    // Inflates a CCZ file already in memory; `name` only labels log lines.
    // Returns the uncompressed length, or -1 with *out null.
    static int ccInflateCCZBuffer(const unsigned char* data, size_t length, unsigned char** out,
                                  const char* name = "CCZ data");
};

} // namespace engine
