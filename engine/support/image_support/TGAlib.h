#pragma once

// Reader of TGA images for tile maps: uncompressed true colour (type 2),
// uncompressed grey (type 3) and run-length true colour (type 10), 8, 16, 24
// or 32 bits per pixel.
//
// After a successful load the pixels are packed without padding, rows from
// the bottom of the picture to the top (the order the tile-map reader
// indexes), and 24- and 32-bit pixels are in R, G, B(, A) order. Files
// stored top to bottom (bit 5 of the descriptor byte) are reversed into that
// order and marked `flipped`.

#include <cstddef>

namespace engine {

enum {
    TGA_OK,
    TGA_ERROR_FILE_OPEN,
    TGA_ERROR_READING_FILE,
    TGA_ERROR_INDEXED_COLOR,
    TGA_ERROR_MEMORY,
    TGA_ERROR_COMPRESSED_FILE,
};

typedef struct sImageTGA {
    int status;                  // one of the TGA_ values above
    unsigned char type;          // image type from the header
    unsigned char pixelDepth;    // bits per pixel
    signed short width;          // pixels
    signed short height;         // pixels
    unsigned char* imageData;    // malloc'd pixels, null until loaded
    int flipped;                 // 1 when the rows were reversed on load
} tImageTGA;

// Reads the 18-byte header into info (type, depth, width, height). False
// when the buffer is shorter than the header.
bool tgaLoadHeader(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info);

// Copies the pixels of a type 2 or 3 image into info->imageData, which
// holds width * height * depth/8 bytes. False (nothing written) when the
// buffer does not hold them all.
bool tgaLoadImageData(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info);

// Decodes the packets of a type 10 image into info->imageData. Stops at the
// end of the buffer (the rest of the pixels keep their value) and answers
// true; answers false when a packet would run past the end of the image.
bool tgaLoadRLEImageData(const unsigned char* buffer, unsigned long bufSize, tImageTGA* info);

// Reverses the order of the rows. Sets status TGA_ERROR_MEMORY when no row
// buffer can be had.
void tgaFlipImage(tImageTGA* info);

// Loads a TGA file through the file utilities. Null only when the file can
// not be read; otherwise check `status` (TGA_OK when loaded). Free the
// result with tgaDestroy.
tImageTGA* tgaLoad(const char* fileName);

// The same for a file already in memory; `name` only labels log lines.
// Never null except when memory for the record runs out.
tImageTGA* tgaLoadBuffer(const unsigned char* buffer, unsigned long bufSize, const char* name = "TGA data");

// Frees the pixels and the record; null is ignored.
void tgaDestroy(tImageTGA* info);

} // namespace engine
