// zlib, gzip and CCZ inflation.
#include "engine/support/zip_support/ZipUtils.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <zlib.h>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/support/CCByteOrder.h"

namespace engine {

namespace {

// No output buffer grows beyond what an int length can describe.
const size_t kMaxOutput = static_cast<size_t>(INT_MAX);

// Deflate never shrinks data by more than about 1032:1, so a header that
// promises more than this from its compressed bytes is corrupt.
bool plausibleInflatedLength(uint64_t inflated, uint64_t compressed)
{
    // Both sides are 64-bit, so the product cannot wrap for any 32-bit length. For example, 100
    // compressed bytes allow at most 100*1032+1024 = 104224 inflated bytes, and a header declaring
    // 104225 is refused.
    return inflated <= compressed * 1032u + 1024u;
}

} // namespace

// Runs inflate over the whole input into one malloc buffer. The buffer starts at the hint and
// doubles each time inflate fills it. It is freed on every failure path and handed to the caller
// only after Z_STREAM_END.
int ZipUtils::ccInflateMemoryWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                      unsigned int* outLength, unsigned int outLengthHint)
{
    // Outputs are cleared before any check, so every failure, the argument check included, leaves
    // *out null and *outLength 0.
    if (out)
        *out = nullptr;
    if (outLength)
        *outLength = 0;
    if (in == nullptr || out == nullptr || outLength == nullptr) {
        CCLog("ZipUtils: inflate called without input or output");
        return Z_MEM_ERROR;
    }
    // A hint of 0 still gets a 1-byte buffer, because the doubling below needs a nonzero size to
    // grow from.
    size_t bufferSize = outLengthHint > 0 ? outLengthHint : 1;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (buffer == nullptr) {
        CCLog("ZipUtils: no memory for %zu bytes of inflated data", bufferSize);
        return Z_MEM_ERROR;
    }

    z_stream stream;
    // Zeroed so zalloc, zfree and opaque are null, which makes zlib use its default allocator.
    std::memset(&stream, 0, sizeof(stream));
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = inLength;
    stream.next_out = buffer;
    stream.avail_out = static_cast<uInt>(bufferSize);

    // 15 window bits, +32: take a zlib or a gzip header, whichever is there.
    int err = inflateInit2(&stream, 15 + 32);
    if (err != Z_OK) {
        std::free(buffer);
        CCLog("ZipUtils: inflate can not start (zlib status %d)", err);
        return err;
    }

    for (;;) {
        err = inflate(&stream, Z_NO_FLUSH);
        if (err == Z_STREAM_END)
            break;
        // No preset dictionary is ever supplied, so a stream that asks for one is treated as
        // corrupt.
        if (err == Z_NEED_DICT)
            err = Z_DATA_ERROR;
        if (err == Z_DATA_ERROR || err == Z_MEM_ERROR) {
            CCLog("ZipUtils: inflate failed: %s", err == Z_MEM_ERROR ? "out of memory"
                                                     : (stream.msg ? stream.msg : "corrupt data"));
            inflateEnd(&stream);
            std::free(buffer);
            return err;
        }
        // Reaching here means inflate returned without ending the stream (Z_OK or Z_BUF_ERROR);
        // only a full output buffer justifies growing.
        if (stream.avail_out != 0) {
            // Room was left and the stream did not end: the input ran out
            // before the end of the stream.
            CCLog("ZipUtils: compressed data ends before its stream does (%u bytes read)", inLength);
            inflateEnd(&stream);
            std::free(buffer);
            return Z_DATA_ERROR;
        }
        // Output full: double the buffer and carry on into the new half.
        if (bufferSize > kMaxOutput / 2) {
            CCLog("ZipUtils: inflated data exceeds %zu bytes", kMaxOutput);
            inflateEnd(&stream);
            std::free(buffer);
            return Z_MEM_ERROR;
        }
        // The INT_MAX/2 check above keeps bufferSize*2 within INT_MAX, so the uInt avail_out and
        // the int-range length stay exact.
        unsigned char* grown = static_cast<unsigned char*>(std::realloc(buffer, bufferSize * 2));
        if (grown == nullptr) {
            CCLog("ZipUtils: no memory for %zu bytes of inflated data", bufferSize * 2);
            inflateEnd(&stream);
            // A failed realloc leaves the old block valid, so that block is still freed here.
            std::free(buffer);
            return Z_MEM_ERROR;
        }
        buffer = grown;
        // The old bytes keep their place and output resumes in the new upper half. Example: a
        // 4-byte buffer that fills grows to 8, with next_out at offset 4 and avail_out 4, and
        // bufferSize then becomes 8.
        stream.next_out = buffer + bufferSize;
        stream.avail_out = static_cast<uInt>(bufferSize);
        bufferSize *= 2;
    }

    *outLength = static_cast<unsigned int>(bufferSize - stream.avail_out);
    // The length was taken just above as bufferSize minus the unused tail; in the example, a
    // stream that ends with 1 byte free gives 7.
    inflateEnd(&stream);
    *out = buffer;
    return Z_OK;
}

// Drops the zlib status: any failure answers 0 with *out null, and on success the length comes
// back as the return value.
int ZipUtils::ccInflateMemoryWithHint(const unsigned char* in, unsigned int inLength, unsigned char** out,
                                      unsigned int outLengthHint)
{
    unsigned int outLength = 0;
    int err = ccInflateMemoryWithHint(in, inLength, out, &outLength, outLengthHint);
    if (err != Z_OK) {
        if (out)
            *out = nullptr;
        return 0;
    }
    return static_cast<int>(outLength);
}

int ZipUtils::ccInflateMemory(const unsigned char* in, unsigned int inLength, unsigned char** out)
{
    return ccInflateMemoryWithHint(in, inLength, out, 256 * 1024);
}

// Reads in chunks whose request doubles each round, into a buffer that grows by the new request
// size, and stops at the first read that comes back short of its request.
int ZipUtils::ccInflateGZipFile(const char* path, unsigned char** out)
{
    if (out)
        *out = nullptr;
    if (path == nullptr || out == nullptr) {
        CCLog("ZipUtils: gzip read called without a path or output");
        return -1;
    }
    gzFile file = gzopen(path, "rb");
    if (file == nullptr) {
        CCLog("ZipUtils: can not open gzip file \"%s\"", path);
        return -1;
    }

    size_t request = 512 * 1024;
    size_t bufferSize = request;
    size_t total = 0;
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(bufferSize));
    if (buffer == nullptr) {
        gzclose(file);
        CCLog("ZipUtils: no memory to read gzip file \"%s\"", path);
        return -1;
    }

    for (;;) {
        // Each read asks for exactly the free space. After the first full 512 KiB read, total is
        // 512 KiB, the request becomes 1 MiB and the buffer 1.5 MiB, so the next read at offset
        // 512 KiB ends exactly at the buffer's end.
        int got = gzread(file, buffer + total, static_cast<unsigned>(request));
        if (got < 0) {
            int errnum = 0;
            const char* msg = gzerror(file, &errnum);
            CCLog("ZipUtils: gzip file \"%s\" is corrupt: %s", path, msg ? msg : "read error");
            std::free(buffer);
            gzclose(file);
            return -1;
        }
        total += static_cast<size_t>(got);
        // A short read, including 0 at end of file, is the normal way out of the loop.
        if (static_cast<size_t>(got) < request)
            break;
        // The read filled its request: double the request and grow the
        // buffer by the new request size.
        request *= 2;
        // Checked before realloc, so neither the buffer nor total ever exceeds INT_MAX and the int
        // return stays exact.
        if (bufferSize + request > kMaxOutput) {
            CCLog("ZipUtils: gzip file \"%s\" inflates beyond %zu bytes", path, kMaxOutput);
            std::free(buffer);
            gzclose(file);
            return -1;
        }
        unsigned char* grown = static_cast<unsigned char*>(std::realloc(buffer, bufferSize + request));
        if (grown == nullptr) {
            CCLog("ZipUtils: no memory to read gzip file \"%s\"", path);
            std::free(buffer);
            gzclose(file);
            return -1;
        }
        buffer = grown;
        bufferSize += request;
    }

    // A short read also ends a stream that stops before its end; zlib then
    // notes "unexpected end of file" instead of failing the read.
    int errnum = Z_OK;
    const char* msg = gzerror(file, &errnum);
    if (errnum != Z_OK) {
        CCLog("ZipUtils: gzip file \"%s\" is corrupt: %s", path, msg ? msg : "truncated");
        std::free(buffer);
        gzclose(file);
        return -1;
    }
    // Any status other than Z_OK from gzclose also fails the read; the handle is already released
    // by then, so only the buffer is freed.
    if (gzclose(file) != Z_OK) {
        CCLog("ZipUtils: gzip file \"%s\" fails its check at the end", path);
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(total);
}

// Checks the 16-byte header field by field, then inflates the rest in one uncompress call into a
// buffer of exactly the declared size. The result is accepted only when it fills that buffer
// exactly.
int ZipUtils::ccInflateCCZBuffer(const unsigned char* data, size_t length, unsigned char** out, const char* name)
{
    if (out)
        *out = nullptr;
    if (out == nullptr)
        return -1;
    if (name == nullptr)
        name = "CCZ data";
    // Requiring 16 bytes also keeps each later length - 16 from wrapping.
    if (data == nullptr || length < 16) {
        CCLog("ZipUtils: \"%s\" is too short for a CCZ header (%zu bytes)", name, data ? length : 0);
        return -1;
    }
    // The keyed signature is tested first so that it gets its own log line instead of the
    // bad-signature one.
    if (std::memcmp(data, "CCZp", 4) == 0) {
        CCLog("ZipUtils: \"%s\" is an encrypted CCZ file, which this client can not read", name);
        return -1;
    }
    if (std::memcmp(data, "CCZ!", 4) != 0) {
        CCLog("ZipUtils: \"%s\" is not a CCZ file (bad signature)", name);
        return -1;
    }
    // Bytes 8 to 11 are never read.
    uint16_t compression = readBE16(data + 4);
    uint16_t version = readBE16(data + 6);
    uint32_t declared = readBE32(data + 12);
    if (compression != 0) {
        CCLog("ZipUtils: \"%s\" uses CCZ compression type %u; only 0 (zlib) is supported", name, compression);
        return -1;
    }
    if (version > 2) {
        CCLog("ZipUtils: \"%s\" is CCZ version %u; versions up to 2 are supported", name, version);
        return -1;
    }
    // The plausibility bound rejects a header whose malloc below would be far larger than the
    // input could ever inflate to.
    if (declared > kMaxOutput || !plausibleInflatedLength(declared, length - 16)) {
        CCLog("ZipUtils: \"%s\" claims %u uncompressed bytes from %zu compressed bytes", name, declared,
              length - 16);
        return -1;
    }

    // A zero length still gets a 1-byte block, so a null from malloc always means out of memory.
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(declared > 0 ? declared : 1));
    if (buffer == nullptr) {
        CCLog("ZipUtils: no memory for the %u bytes of \"%s\"", declared, name);
        return -1;
    }
    uLongf produced = declared;
    // produced starts as the buffer capacity and comes back as the bytes written. A stream longer
    // than declared makes uncompress return a nonzero status instead of writing past the buffer.
    int err = uncompress(buffer, &produced, data + 16, static_cast<uLong>(length - 16));
    if (err != Z_OK) {
        CCLog("ZipUtils: \"%s\" does not inflate (zlib status %d)", name, err);
        std::free(buffer);
        return -1;
    }
    // A stream shorter than declared inflates without error, so its length is compared with the
    // header here.
    if (produced != declared) {
        CCLog("ZipUtils: \"%s\" inflates to %lu bytes but its header says %u", name,
              static_cast<unsigned long>(produced), declared);
        std::free(buffer);
        return -1;
    }
    *out = buffer;
    return static_cast<int>(declared);
}

int ZipUtils::ccInflateCCZFile(const char* path, unsigned char** out)
{
    if (out)
        *out = nullptr;
    if (path == nullptr || out == nullptr) {
        CCLog("ZipUtils: CCZ read called without a path or output");
        return -1;
    }
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
    if (data == nullptr) {
        CCLog("ZipUtils: can not read CCZ file \"%s\"", path);
        return -1;
    }
    // The path labels the log lines. The file bytes are released with delete[] whatever the
    // result, and only the malloc output reaches the caller.
    int result = ccInflateCCZBuffer(data, size, out, path);
    delete[] data;
    return result;
}

} // namespace engine
