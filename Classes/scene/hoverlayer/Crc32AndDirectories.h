#pragma once

// The checksum and directory helpers of the resource updater.
//
// GetCrc32 is the table CRC-32 with the reflected polynomial 0xEDB88320,
// started at 0 and returned without a final inversion, so it differs from
// zlib's crc32 of the same bytes ("abc" gives 0xCA6598D0). mkdirEx makes
// every missing directory of a path and remembers each answer for the rest
// of the run.
#include <cstdint>
#include <string>

// The 256-entry table, built on first use.
const uint32_t* getCrc32Table();
// The checksum of length bytes; 0 for no bytes (or a negative length).
unsigned int GetCrc32(void const* data, int length);
// Continues a checksum over more bytes: GetCrc32 of a whole equals
// Crc32Append over its pieces in order, starting from 0.
unsigned int Crc32Append(unsigned int crc, void const* data, size_t length);
// The checksum of length bytes whose zlib CRC-32 is zlibCrc (as a writer
// that ran zlib's crc32 over them reports it), without the bytes.
unsigned int Crc32FromZlibCrc(uint32_t zlibCrc, uint64_t length);

// Makes every missing directory of path, looking for "/" (or backslash)
// from position start + 1 on; with isFile false the whole path is a
// directory too. Answers whether the last directory handled exists (false
// when none was handled). Directories are made with mode 0775; each answer,
// failure included, is cached for the rest of the run.
bool mkdirEx(std::string const& path, unsigned long start, bool isFile);
// Forgets the cached answers (tests, and the updater after it removed
// folders it had made).
void mkdirExForget();
