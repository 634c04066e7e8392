#pragma once

// The picture of the statistics labels: the characters "./0123456789" in
// cells of 12 x 32 pixels, white on transparent, drawn from a small pixel
// font kept here, so the statistics need no image file.

namespace engine {

class CCTexture2D;

// The first character of the picture and the cell size.
const unsigned int kStatsFirstChar = '.';
const unsigned int kStatsCellWidth = 12;
const unsigned int kStatsCellHeight = 32;

// The texture of the picture, kept in the texture cache under
// kStatsImageKey; null (logged) when it can not be made.
CCTexture2D* ccStatsTexture();
// Drops the texture from the cache.
void ccStatsTextureRemove();

extern const char* const kStatsImageKey;

} // namespace engine
