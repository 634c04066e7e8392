#pragma once

// Software decoding of ETC1 texture data (8-byte blocks of 4x4 pixels, the
// format of GL_OES_compressed_ETC1_RGB8_texture), for GPUs that can not take
// ETC1 data themselves.

namespace engine {

typedef unsigned char etc1_byte;
typedef int etc1_bool;
typedef unsigned int etc1_uint32;

// Bytes of ETC1 data for an image of the given size (blocks of 4x4 pixels,
// 8 bytes each; the size is rounded up to whole blocks).
etc1_uint32 etc1_get_encoded_data_size(etc1_uint32 width, etc1_uint32 height);

// Decodes one 8-byte block into 4x4 pixels of R, G, B bytes, row by row
// (48 bytes).
void etc1_decode_block(const etc1_byte* pIn, etc1_byte* pOut);

// Decodes a whole image. pIn holds etc1_get_encoded_data_size(width, height)
// bytes, blocks in row-major order. Pixels are written `stride` bytes apart
// per row, each either 3 bytes (R, G, B) or 2 bytes (RGB565, red in the top
// five bits, stored little-endian) as pixelSize says; blocks at the right and
// bottom edges are clipped to the image. Returns 0, or -1 when pixelSize is
// neither 2 nor 3 (nothing is written).
int etc1_decode_image(const etc1_byte* pIn, etc1_byte* pOut, etc1_uint32 width, etc1_uint32 height,
                      etc1_uint32 pixelSize, etc1_uint32 stride);

} // namespace engine
