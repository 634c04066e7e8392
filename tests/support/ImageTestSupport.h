#pragma once

// Helpers of the image and texture tests: the fixtures written by
// tools/gen_image_fixtures.sh, digests, and the synthetic pattern those
// fixtures encode (ImagePattern.h).

#include <cstddef>
#include <string>
#include <vector>

#include "tests/support/ImagePattern.h"

namespace imagetest {

using Bytes = std::vector<unsigned char>;

// Full path of tests/fixtures/images/<name>.
std::string fixture(const std::string& name);
// The whole file (empty when it can not be read).
Bytes readBytes(const std::string& path);
// Writes the bytes; returns the path.
std::string writeBytes(const std::string& path, const Bytes& data);

// Lower-case hex MD5 digest.
std::string md5Hex(const void* data, size_t length);
inline std::string md5Hex(const Bytes& data) { return md5Hex(data.data(), data.size()); }

// (c * a + 127) / 255, the premultiplication the decoders apply.
inline unsigned char premultiplied(unsigned c, unsigned a) { return static_cast<unsigned char>((c * a + 127) / 255); }

} // namespace imagetest
