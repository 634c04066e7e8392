/*
 * Reads a whole WAV file into memory, checks its RIFF header at fixed offsets, and then serves
 * 16-bit samples from the data chunk. Open must succeed before GetWaveSize or Read return
 * anything; a failed Open leaves every field zero. PCM data is copied straight out of the file
 * buffer. IMA ADPCM data is copied one block at a time into m_block and decoded by ImaDecodeSample
 * into m_decoded. ImaDecodeSample uses the step table and a next-index table that ImaInitTable
 * builds once and shares across threads.
 */
#include "Classes/utility/WavFile.h"

#include <cstring>
#include <mutex>

#include "Classes/utility/AudioServices.h"
#include "engine/platform/CCCommon.h"
#include "engine/support/CCByteOrder.h"

using engine::CCLog;

// Indexed by the step index 0..88, which ImaDecodeSample keeps in range through g_nextIndex.
const int16_t imaStepSizeTable[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,   253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,   876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749,  3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493,  10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767,
};

namespace {

// Step index change per code magnitude: magnitudes 0-3 lower the index by one, 4-7 raise it by 2,
// 4, 6 or 8.
const int kIndexChange[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// Next step index for every index and code magnitude (code & 7).
uint8_t g_nextIndex[89][8];
std::once_flag g_tableOnce;

// False instead of reading past the end when fewer than four bytes remain at offset at.
bool tagAt(const std::vector<unsigned char>& f, size_t at, const char* tag)
{
    return f.size() >= at + 4 && std::memcmp(f.data() + at, tag, 4) == 0;
}

} // namespace

void ImaInitTable()
{
    // call_once makes concurrent first callers wait until the table is complete, so no decoder
    // reads a half-filled table.
    std::call_once(g_tableOnce, [] {
        for (int index = 0; index < 89; ++index) {
            for (int code = 0; code < 8; ++code) {
                int next = index + kIndexChange[code];
                // Clamped to the table's range: index 0 with code 2 gives -1, stored as 0; index
                // 87 with code 7 gives 95, stored as 88.
                if (next < 0)
                    next = 0;
                if (next > 88)
                    next = 88;
                g_nextIndex[index][code] = static_cast<uint8_t>(next);
            }
        }
    });
}

unsigned int ImaDecodeSample(const unsigned char* block, unsigned int blockSize, int16_t* out,
                             unsigned int samplesPerBlock)
{
    // Zero samples are decoded when there is no 4-byte header or no room to write.
    if (!block || !out || blockSize < 4 || samplesPerBlock == 0)
        return 0;
    ImaInitTable();

    int predictor = static_cast<int16_t>(engine::readLE16(block));
    int index = block[2];
    // A corrupt header index restarts at 0 so the table lookups stay in bounds.
    if (index > 88)
        index = 0;
    out[0] = static_cast<int16_t>(predictor);

    // Each code byte carries two samples; the block holds (blockSize - 4) * 2.
    unsigned int available = 1 + (blockSize - 4) * 2;
    unsigned int count = samplesPerBlock < available ? samplesPerBlock : available;
    const unsigned char* codes = block + 4;
    for (unsigned int i = 1; i < count; ++i) {
        unsigned int byte = codes[(i - 1) >> 1];
        // Sample i uses code byte (i - 1) / 2: the low nibble when i is odd, the high nibble when
        // i is even.
        unsigned int code = ((i - 1) & 1) ? (byte >> 4) : (byte & 0x0F);
        int step = imaStepSizeTable[index];
        // Worked example: step 7 and code 5 give 0 + 7 + (7 >> 2) = 8, added because bit 8 of the
        // code is clear.
        int diff = step >> 3;
        if (code & 4)
            diff += step;
        if (code & 2)
            diff += step >> 1;
        if (code & 1)
            diff += step >> 2;
        predictor += (code & 8) ? -diff : diff;
        if (predictor > 32767)
            predictor = 32767;
        else if (predictor < -32768)
            predictor = -32768;
        // Bit 8 is the sign, so only the magnitude chooses the next index.
        index = g_nextIndex[index][code & 7];
        out[i] = static_cast<int16_t>(predictor);
    }
    return count;
}

bool WavFile::fail()
{
    // Clears any partly loaded state, so a failed Open leaves the object closed.
    Close();
    return false;
}

bool WavFile::Open(const char* path)
{
    // Drops any file that is already open before reading the new one.
    Close();
    const char* name = path ? path : "";
    if (!getAudioServices().readFile(name, m_file)) {
        CCLog("WavFile: cannot read sound file %s", name);
        return fail();
    }
    const auto& f = m_file;
    // 44 bytes is the shortest layout with a data header right after a 16-byte fmt chunk.
    if (f.size() < 44 || !tagAt(f, 0, "RIFF") || !tagAt(f, 8, "WAVE") || !tagAt(f, 12, "fmt ")) {
        CCLog("WavFile: %s is not a RIFF WAVE file", name);
        return fail();
    }
    uint32_t fmtSize = engine::readLE32(&f[16]);
    // Every field below sits at a fixed offset, so a longer fmt chunk would move the chunks that
    // follow.
    if (fmtSize > 20) {
        CCLog("WavFile: %s has a fmt chunk of %u bytes (at most 20 are read)", name, fmtSize);
        return fail();
    }
    unsigned int tag = engine::readLE16(&f[20]);
    unsigned int channels = engine::readLE16(&f[22]);
    unsigned int rate = engine::readLE32(&f[24]);
    unsigned int byteRate = engine::readLE32(&f[28]);
    unsigned int blockAlign = engine::readLE16(&f[32]);
    unsigned int bits = engine::readLE16(&f[34]);

    size_t dataStart;
    size_t dataSize;
    unsigned int samplesPerBlock = 0;
    if (tag == kFormatPcm) {
        if (!tagAt(f, 36, "data")) {
            CCLog("WavFile: %s has no data chunk at byte 36", name);
            return fail();
        }
        dataSize = engine::readLE32(&f[40]);
        dataStart = 44;
    } else if (tag == kFormatImaAdpcm) {
        if (channels != 1 || rate != 11025) {
            CCLog("WavFile: only suport one channel and sampleRate 11025 IMA-ADPCM file");
            return fail();
        }
        samplesPerBlock = engine::readLE16(&f[38]);
        // The decoder reads 4-bit codes only; a block needs its 4-byte header.
        unsigned int blkSamples = 0;
        // For example, blockAlign 256 with 4 bits and one channel gives (252 * 8) / 4 + 1 = 505
        // samples per block.
        if (bits == 4 && blockAlign > 4 * channels)
            blkSamples = ((blockAlign - 4 * channels) * 8) / (channels * bits) + 1;
        if (blkSamples == 0 || samplesPerBlock != blkSamples) {
            CCLog("WavFile: error IMA-ADPCM file bitsPerSample=%d channels=%d samplesPerBlock=%d "
                  "blkSamples=%d",
                  static_cast<int>(bits), static_cast<int>(channels),
                  static_cast<int>(samplesPerBlock), static_cast<int>(blkSamples));
            return fail();
        }
        if (f.size() < 60 || !tagAt(f, 40, "fact") || !tagAt(f, 52, "data")) {
            CCLog("WavFile: %s has no fact and data chunks at bytes 40 and 52", name);
            return fail();
        }
        dataSize = engine::readLE32(&f[56]);
        dataStart = 60;
    } else {
        CCLog("WavFile: %s has unsupported format tag %u (PCM and IMA ADPCM only)", name, tag);
        return fail();
    }

    // A data chunk that claims more than the file holds is cut to what is
    // there, so no sample comes from outside the file.
    size_t available = f.size() - dataStart;
    if (dataSize > available) {
        CCLog("WavFile: %s is truncated: data chunk of %zu bytes, %zu present", name, dataSize,
              available);
        dataSize = available;
    }

    // The members are written only after every check has passed.
    m_formatTag = tag;
    m_channels = channels;
    m_sampleRate = rate;
    m_byteRate = byteRate;
    m_blockAlign = blockAlign;
    m_bitsPerSample = bits;
    m_samplesPerBlock = samplesPerBlock;
    m_dataStart = dataStart;
    m_dataSize = dataSize;
    m_readPos = 0;
    if (tag == kFormatImaAdpcm) {
        // The buffers are sized once here, so Read never reallocates them.
        m_block.resize(blockAlign);
        m_decoded.resize(samplesPerBlock);
    }
    return true;
}

unsigned int WavFile::GetWaveSize() const
{
    if (m_formatTag == kFormatPcm)
        return static_cast<unsigned int>(m_dataSize);
    // Only whole blocks count, matching Read. For example, 2560 data bytes with blockAlign 256
    // give 10 * 505 * 1 * 2 = 10100 bytes.
    if (m_formatTag == kFormatImaAdpcm)
        return static_cast<unsigned int>((m_dataSize / m_blockAlign) * m_samplesPerBlock *
                                         m_channels * 2);
    return 0;
}

unsigned int WavFile::Read(void* destination, unsigned int size)
{
    if (!destination || m_formatTag == 0)
        return 0;
    unsigned char* dst = static_cast<unsigned char*>(destination);
    if (m_formatTag == kFormatPcm) {
        // m_readPos never passes m_dataSize, and m_dataSize never passes the file's end, so the
        // copy stays inside m_file.
        size_t left = m_dataSize - m_readPos;
        size_t n = size < left ? size : left;
        std::memcpy(dst, m_file.data() + m_dataStart + m_readPos, n);
        m_readPos += n;
        return static_cast<unsigned int>(n);
    }

    const unsigned int blockBytes = m_samplesPerBlock * 2;
    unsigned int written = 0;
    // A partial trailing block is never decoded. If size is below one block's decoded bytes,
    // nothing is written and 0 is returned.
    while (m_dataSize - m_readPos >= m_blockAlign && size - written >= blockBytes) {
        std::memcpy(m_block.data(), m_file.data() + m_dataStart + m_readPos, m_blockAlign);
        m_readPos += m_blockAlign;
        unsigned int n = ImaDecodeSample(m_block.data(), m_blockAlign, m_decoded.data(),
                                         m_samplesPerBlock);
        std::memcpy(dst + written, m_decoded.data(), n * 2);
        written += n * 2;
    }
    return written;
}

void WavFile::Close()
{
    // Swapping with an empty vector releases the memory as well as the contents.
    std::vector<unsigned char>().swap(m_file);
    std::vector<unsigned char>().swap(m_block);
    std::vector<int16_t>().swap(m_decoded);
    m_dataStart = m_dataSize = m_readPos = 0;
    // m_formatTag 0 makes isOpen false and Read return 0.
    m_formatTag = m_channels = m_sampleRate = m_byteRate = 0;
    m_blockAlign = m_bitsPerSample = m_samplesPerBlock = 0;
}
