/*
 * Builds the inputs and reads the outputs of the sound tests. The WAV builders write each field
 * little-endian through `put16` and `put32` and fill the chunk sizes from the byte counts. `tone`
 * makes sine samples at 11025 Hz. `TempFile` gives each file a path unique within the process and
 * deletes it when the object goes away, and `readSamples` reads a file such as the mixer's output
 * back as 16-bit samples.
 */
#pragma once

// Helpers of the sound tests: test tones, WAV files built in memory,
// temporary files and the reset of the mixer between cases.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/TemporaryFolders.h"

namespace audiotest {

inline void put16(std::vector<unsigned char>& b, unsigned v)
{
    // Low byte first, as WAV fields are little-endian; only the low 16 bits of `v` are written.
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

inline void put32(std::vector<unsigned char>& b, uint32_t v)
{
    // Low half, then high half, which makes the whole 32-bit field little-endian.
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

inline void tag(std::vector<unsigned char>& b, const char* t)
{
    // Copies exactly four characters and no terminator, as a RIFF chunk id takes.
    b.insert(b.end(), t, t + 4);
}

// n samples of a sine at 11025 Hz.
inline std::vector<int16_t> tone(size_t n, double hz = 300.0, double amplitude = 8000.0)
{
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(amplitude * std::sin(2 * M_PI * hz * i / 11025.0));
    return s;
}

// A PCM WAV: RIFF header, fmt chunk of fmtSize bytes (16 or more), data.
inline std::vector<unsigned char> pcmWav(const std::vector<int16_t>& samples, unsigned fmtSize = 16,
                                         unsigned channels = 1, unsigned rate = 11025)
{
    std::vector<unsigned char> b;
    tag(b, "RIFF");
    put32(b, 0);  // patched below
    tag(b, "WAVE");
    tag(b, "fmt ");
    put32(b, fmtSize);
    put16(b, 1);
    put16(b, channels);
    put32(b, rate);
    // The byte rate is two bytes per sample per channel: 11025 Hz mono gives 22050.
    put32(b, rate * 2 * channels);
    put16(b, 2 * channels);
    put16(b, 16);
    // A `fmtSize` above 16 is padded with zero bytes, so readers must skip the extra fmt bytes to
    // find the data chunk.
    for (unsigned i = 16; i < fmtSize; ++i)
        b.push_back(0);
    tag(b, "data");
    put32(b, static_cast<uint32_t>(samples.size() * 2));
    for (int16_t s : samples)
        put16(b, static_cast<uint16_t>(s));
    // The RIFF size counts everything after its own field. With 3000 mono samples and fmt 16, the
    // file is 12 + 24 + 8 + 6000 = 6044 bytes, so the field holds 6036.
    uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    return b;
}

// An IMA ADPCM WAV around the given block bytes (fmt 20, fact, data).
inline std::vector<unsigned char> imaWav(const std::vector<unsigned char>& blocks, unsigned blockAlign,
                                         unsigned samplesPerBlock, unsigned bits = 4,
                                         unsigned channels = 1, unsigned rate = 11025)
{
    std::vector<unsigned char> b;
    tag(b, "RIFF");
    // 52 is the header after the RIFF size field: 4 for WAVE, 28 for fmt, 12 for fact and 8 for
    // the data header.
    put32(b, static_cast<uint32_t>(52 + blocks.size()));
    tag(b, "WAVE");
    tag(b, "fmt ");
    put32(b, 20);
    put16(b, 17);
    put16(b, channels);
    put32(b, rate);
    // The byte rate is derived from the block shape; a `samplesPerBlock` of 0 is treated as 1 to
    // avoid dividing by zero. For example, 11025 Hz with 256-byte blocks of 505 samples gives
    // 5588.
    put32(b, rate * blockAlign / (samplesPerBlock ? samplesPerBlock : 1));
    put16(b, blockAlign);
    put16(b, bits);
    put16(b, 2);
    put16(b, samplesPerBlock);
    tag(b, "fact");
    put32(b, 4);
    // The fact count is the number of whole blocks times the samples per block, so a trailing
    // partial block adds nothing: 512 bytes of 256-byte, 505-sample blocks give 1010.
    put32(b, static_cast<uint32_t>(blocks.size() / (blockAlign ? blockAlign : 1) * samplesPerBlock));
    tag(b, "data");
    put32(b, static_cast<uint32_t>(blocks.size()));
    b.insert(b.end(), blocks.begin(), blocks.end());
    return b;
}

// A file in the test's temporary folder, removed with the object.
class TempFile {
public:
    // Combining the process id with a counter that only grows keeps paths distinct across tests in
    // one process.
    TempFile(const std::string& stem, const std::vector<unsigned char>& bytes)
        : m_path(testsupport::temporaryPath(stem + "_" + std::to_string(::getpid()) + "_" +
                 std::to_string(counter()++)))
    {
        FILE* f = std::fopen(m_path.c_str(), "wb");
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Creates no file and only reserves a path, for example for output that another component
    // writes.
    explicit TempFile(const std::string& stem)
        : m_path(testsupport::temporaryPath(stem + "_" + std::to_string(::getpid()) + "_" +
                 std::to_string(counter()++)))
    {
    }
    ~TempFile() { std::remove(m_path.c_str()); }
    // Copying is removed so that exactly one object deletes the file.
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& path() const { return m_path; }
    const char* c_str() const { return m_path.c_str(); }

private:
    static int& counter()
    {
        static int n = 0;
        return n;
    }
    std::string m_path;
};

inline std::vector<unsigned char> readBytes(const std::string& path)
{
    std::vector<unsigned char> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    unsigned char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

inline std::vector<int16_t> readSamples(const std::string& path)
{
    auto bytes = readBytes(path);
    // An odd trailing byte is dropped, since only whole 16-bit samples are kept.
    std::vector<int16_t> s(bytes.size() / 2);
    if (!s.empty())
        std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

} // namespace audiotest
