// TGA reading for tile maps.
#include "engine/support/image_support/TGAlib.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/support/CCByteOrder.h"

namespace engine {

namespace {

// Every entry point checks the buffer against this length before reading any header byte, so
// offsets up to 17 are in range.
const size_t kTGAHeaderSize = 18;
// Larger than any map the client draws; a header asking for more is corrupt.
const uint64_t kMaxTGAPixels = uint64_t(2048) * 2048;

// Where the pixels start: after the header, the image-ID field and any
// colour map (a true-colour image may carry one that it does not use).
size_t pixelDataOffset(const unsigned char* buffer)
{
    size_t idLength = buffer[0];
    size_t mapLength = 0;
    if (buffer[1] != 0) {
        size_t entries = readLE16(buffer + 5);
        size_t entryBits = buffer[7];
        // Each entry's bit width is rounded up to whole bytes: 256 entries of 24 bits add 768
        // bytes, and 256 entries of 15 bits add 512.
        mapLength = entries * ((entryBits + 7) / 8);
    }
    return kTGAHeaderSize + idLength + mapLength;
}

// A record whose size and depth describe a buffer that can be walked.
bool usableInfo(const tImageTGA* info)
{
    return info != nullptr && info->imageData != nullptr && info->width > 0 && info->height > 0 &&
           info->pixelDepth >= 8;
}

size_t imageBytes(const tImageTGA* info)
{
    // The depth is cut to whole bytes, so 16 bits gives 2 bytes a pixel, and a 64x32 image of 24
    // bits takes 6144 bytes.
    return size_t(info->width) * size_t(info->height) * (info->pixelDepth / 8);
}

// Decodes run-length packets. Returns 1 when every pixel was decoded, 0 when
// the data ended first, -1 when a packet runs past the last pixel.
int decodeRunLength(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info)
{
    const size_t pixelBytes = info->pixelDepth / 8;
    const size_t total = imageBytes(info);
    size_t in = pixelDataOffset(buffer);
    size_t out = 0;
    while (out < total && in < bufSize) {
        unsigned char header = buffer[in++];
        // The low seven bits hold the pixel count minus one: header 0x83 is a run of 4 copies, and
        // 0x05 is a raw packet of 6 pixels.
        size_t count = size_t(header & 0x7F) + 1;
        // Checked before any write, so no packet writes past imageData; one that would go past the
        // last pixel ends the decode with -1.
        if (count * pixelBytes > total - out)
            return -1;
        // A set top bit marks a run: one pixel value follows and is copied count times.
        if (header & 0x80) {
            // Stops without writing when the run's own pixel value is cut off by the end of the
            // buffer.
            if (bufSize - in < pixelBytes)
                break;
            for (size_t i = 0; i < count; ++i, out += pixelBytes)
                std::memcpy(info->imageData + out, buffer + in, pixelBytes);
            in += pixelBytes;
        } else {
            size_t bytes = count * pixelBytes;
            if (bufSize - in < bytes) {
                // Keep the whole pixels that are there.
                bytes = (bufSize - in) / pixelBytes * pixelBytes;
                std::memcpy(info->imageData + out, buffer + in, bytes);
                out += bytes;
                in = bufSize;
                break;
            }
            std::memcpy(info->imageData + out, buffer + in, bytes);
            in += bytes;
            out += bytes;
        }
    }
    // A short buffer is not an error here: decoded pixels stay, the rest keep their prior
    // contents, and the caller gets 0.
    return out == total ? 1 : 0;
}

} // namespace

bool tgaLoadHeader(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info)
{
    if (buffer == nullptr || info == nullptr || bufSize < kTGAHeaderSize)
        return false;
    info->type = buffer[2];
    // The size fields are cast to signed 16-bit values, so a field of 0x8000 or above becomes
    // negative and fails tgaLoadBuffer's size check.
    info->width = static_cast<signed short>(readLE16(buffer + 12));
    info->height = static_cast<signed short>(readLE16(buffer + 14));
    info->pixelDepth = buffer[16];
    // Status is left alone, and flipped is reset because only tgaFlipImage sets it.
    info->flipped = 0;
    return true;
}

bool tgaLoadImageData(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info)
{
    if (buffer == nullptr || !usableInfo(info) || bufSize < kTGAHeaderSize)
        return false;
    size_t offset = pixelDataOffset(buffer);
    size_t total = imageBytes(info);
    // Split into two comparisons so offset + total cannot wrap; offset 18 with a 10x10 image of 24
    // bits needs bufSize of at least 318.
    if (offset > bufSize || total > bufSize - offset)
        return false;
    std::memcpy(info->imageData, buffer + offset, total);
    return true;
}

bool tgaLoadRLEImageData(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info)
{
    if (buffer == nullptr || !usableInfo(info) || bufSize < kTGAHeaderSize)
        return false;
    // Truncated data (0) counts as success; only a packet that runs past the last pixel (-1)
    // fails.
    return decodeRunLength(buffer, bufSize, info) >= 0;
}

void tgaFlipImage(tImageTGA* info)
{
    if (info == nullptr || info->imageData == nullptr || info->height < 2)
        return;
    const size_t rowBytes = size_t(info->width) * (info->pixelDepth / 8);
    unsigned char* row = static_cast<unsigned char*>(std::malloc(rowBytes > 0 ? rowBytes : 1));
    if (row == nullptr) {
        info->status = TGA_ERROR_MEMORY;
        return;
    }
    // Swaps rows from both ends toward the middle; with height 5, rows 0 and 4 swap, rows 1 and 3
    // swap, and row 2 stays.
    for (int top = 0, bottom = info->height - 1; top < bottom; ++top, --bottom) {
        unsigned char* a = info->imageData + size_t(top) * rowBytes;
        unsigned char* b = info->imageData + size_t(bottom) * rowBytes;
        std::memcpy(row, a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row, rowBytes);
    }
    std::free(row);
    info->flipped = 1;
}

tImageTGA* tgaLoadBuffer(const unsigned char* buffer, unsigned long bufSize, const char* name)
{
    if (name == nullptr)
        name = "TGA data";
    // calloc leaves imageData null, so every early return below hands back a record without
    // pixels, which tgaDestroy can still free.
    tImageTGA* info = static_cast<tImageTGA*>(std::calloc(1, sizeof(tImageTGA)));
    if (info == nullptr) {
        CCLog("TGA: no memory to load \"%s\"", name);
        return nullptr;
    }

    // A null buffer is passed with size 0, so the header check fails before anything is read.
    if (!tgaLoadHeader(buffer, buffer ? bufSize : 0, info)) {
        info->status = TGA_ERROR_MEMORY;
        CCLog("TGA: \"%s\" is shorter than a TGA header (%lu bytes)", name, buffer ? bufSize : 0ul);
        return info;
    }
    if (info->type == 1) {
        info->status = TGA_ERROR_INDEXED_COLOR;
        CCLog("TGA: \"%s\" is colour-mapped, which is not supported", name);
        return info;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        info->status = TGA_ERROR_COMPRESSED_FILE;
        CCLog("TGA: \"%s\" has image type %u; only types 2, 3 and 10 are supported", name, info->type);
        return info;
    }
    // The product is taken in 64 bits so the two sizes cannot overflow; 2048x2048 passes, and
    // 2048x2049 does not.
    if (info->width <= 0 || info->height <= 0 ||
        uint64_t(info->width) * uint64_t(info->height) > kMaxTGAPixels) {
        info->status = TGA_ERROR_MEMORY;
        CCLog("TGA: \"%s\" has an unusable size %dx%d", name, info->width, info->height);
        return info;
    }
    if (info->pixelDepth != 8 && info->pixelDepth != 16 && info->pixelDepth != 24 && info->pixelDepth != 32) {
        info->status = TGA_ERROR_MEMORY;
        CCLog("TGA: \"%s\" has %u bits per pixel; 8, 16, 24 or 32 are supported", name, info->pixelDepth);
        return info;
    }

    const size_t total = imageBytes(info);
    // Zero-filled, so pixels that a short run-length stream never reaches read as transparent
    // black.
    info->imageData = static_cast<unsigned char*>(std::calloc(total, 1));
    if (info->imageData == nullptr) {
        info->status = TGA_ERROR_MEMORY;
        CCLog("TGA: no memory for the %zu bytes of \"%s\"", total, name);
        return info;
    }

    if (info->type == 10) {
        int decoded = decodeRunLength(buffer, bufSize, info);
        if (decoded < 0) {
            info->status = TGA_ERROR_READING_FILE;
            CCLog("TGA: \"%s\" has a run-length packet that runs past the end of the image", name);
            std::free(info->imageData);
            info->imageData = nullptr;
            return info;
        }
        if (decoded == 0)
            CCLog("TGA: \"%s\" ends before its last pixel; the rest of the image is left transparent black",
                  name);
    } else if (!tgaLoadImageData(buffer, bufSize, info)) {
        info->status = TGA_ERROR_READING_FILE;
        CCLog("TGA: \"%s\" is truncated: %dx%d pixels of %u bits do not fit in %lu bytes", name, info->width,
              info->height, info->pixelDepth, bufSize);
        std::free(info->imageData);
        info->imageData = nullptr;
        return info;
    }

    // TGA stores colour pixels as B, G, R(, A); swapping bytes 0 and 2 of each pixel gives R, G,
    // B(, A), and 16-bit pixels are left as stored.
    if (info->pixelDepth == 24 || info->pixelDepth == 32) {
        const size_t step = info->pixelDepth / 8;
        for (size_t i = 0; i + step <= total; i += step) {
            unsigned char t = info->imageData[i];
            info->imageData[i] = info->imageData[i + 2];
            info->imageData[i + 2] = t;
        }
    }

    info->status = TGA_OK;
    // Reading byte 17 is in range because the header loaded, which needs at least 18 bytes.
    if (buffer[17] & 0x20) {
        tgaFlipImage(info);
        if (info->status != TGA_OK) {
            CCLog("TGA: no memory to reorder the rows of \"%s\"", name);
            std::free(info->imageData);
            info->imageData = nullptr;
        }
    }
    return info;
}

tImageTGA* tgaLoad(const char* fileName)
{
    if (fileName == nullptr) {
        CCLog("TGA: load called without a file name");
        return nullptr;
    }
    unsigned long size = 0;
    unsigned char* buffer = CCFileUtils::sharedFileUtils()->getFileData(fileName, "rb", &size);
    if (buffer == nullptr) {
        CCLog("TGA: can not read \"%s\"", fileName);
        return nullptr;
    }
    tImageTGA* info = tgaLoadBuffer(buffer, size, fileName);
    // The pixels were already copied or decoded into imageData, so the file buffer is no longer
    // needed once the record is built.
    delete[] buffer;
    return info;
}

void tgaDestroy(tImageTGA* info)
{
    if (info == nullptr)
        return;
    std::free(info->imageData);
    std::free(info);
}

} // namespace engine
