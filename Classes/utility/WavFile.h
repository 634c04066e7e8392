#pragma once

// Reader of the client's sound files: RIFF WAV holding 16-bit PCM, or IMA
// ADPCM (format 0x11) with one channel at 11025 Hz. The whole file is read
// into memory on Open; Read hands out 16-bit samples.
#include <cstddef>
#include <cstdint>
#include <vector>

// The standard IMA ADPCM step table (89 entries).
extern const int16_t imaStepSizeTable[89];

// Fills, once per process, the table of next step indices for every index and
// code magnitude. Safe to call more than once and from any thread.
void ImaInitTable();

// Decodes one mono IMA ADPCM block of blockSize bytes into samplesPerBlock
// samples: a 4-byte header (first sample, step index, one skipped byte), then
// 4-bit codes, low nibble first. Never reads past the block: samples that the
// block has no codes for are left out, and the number written is returned.
unsigned int ImaDecodeSample(const unsigned char* block, unsigned int blockSize, int16_t* out,
                             unsigned int samplesPerBlock);

class WavFile {
public:
    enum { kFormatPcm = 1, kFormatImaAdpcm = 17 };

    WavFile() = default;
    ~WavFile() { Close(); }
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    // Reads and checks the file; logs once and returns false when it is
    // missing or not a supported WAV file (and nothing is left open).
    bool Open(const char* path);
    // Bytes of 16-bit samples the file yields.
    unsigned int GetWaveSize() const;
    // Copies (PCM) or decodes (whole IMA ADPCM blocks) up to size bytes of
    // samples into destination; returns the bytes written.
    unsigned int Read(void* destination, unsigned int size);
    void Close();

    bool isOpen() const { return m_formatTag != 0; }
    unsigned int formatTag() const { return m_formatTag; }
    unsigned int channels() const { return m_channels; }
    unsigned int sampleRate() const { return m_sampleRate; }
    unsigned int blockAlign() const { return m_blockAlign; }
    unsigned int bitsPerSample() const { return m_bitsPerSample; }
    unsigned int samplesPerBlock() const { return m_samplesPerBlock; }

private:
    bool fail();

    std::vector<unsigned char> m_file;
    std::vector<unsigned char> m_block;
    std::vector<int16_t> m_decoded;
    size_t m_dataStart = 0;
    size_t m_dataSize = 0;
    size_t m_readPos = 0;  // offset into the data chunk
    unsigned int m_formatTag = 0;
    unsigned int m_channels = 0;
    unsigned int m_sampleRate = 0;
    unsigned int m_byteRate = 0;
    unsigned int m_blockAlign = 0;
    unsigned int m_bitsPerSample = 0;
    unsigned int m_samplesPerBlock = 0;
};
