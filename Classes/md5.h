#pragma once

// MD5 message digest (RFC 1321), used when logging in and registering.

// Digest of `length` bytes at data: 16 bytes in RFC 1321 output order. The
// bytes live in static storage that the next call overwrites, so copy or
// format them first. Not reentrant: main thread only. A negative length or a
// null data pointer with a positive length is logged and digests nothing.
const unsigned char* compute_md5(const char* data, int length);
