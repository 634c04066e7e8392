// The WAV reader and the IMA ADPCM decoder.
#include <gtest/gtest.h>

#include <memory>

#include "Classes/utility/AudioPlayer.h"
#include "Classes/utility/WavFile.h"
#include "tests/Classes/utility/AudioTestSupport.h"
#include "tests/support/LogCapture.h"

namespace wav_file_test {

using audiotest::TempFile;

namespace {

// Makes n samples stepping by 37 from -9000. For the sizes used here (at most 1000), the largest
// value is 27963, so every sample fits in int16_t and no two are equal.
std::vector<int16_t> ramp(size_t n)
{
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<int16_t>(i * 37 - 9000);
    return s;
}

// Opens path into the caller's reader and asks for every decoded byte in one Read. The caller can
// then query the format of the same reader.
std::vector<int16_t> decodeWhole(const char* path, WavFile& f)
{
    EXPECT_TRUE(f.Open(path));
    // GetWaveSize counts bytes, two per 16-bit sample, so this holds exactly the decoded sound.
    std::vector<int16_t> out(f.GetWaveSize() / 2);
    unsigned int got = f.Read(out.data(), static_cast<unsigned int>(out.size() * 2));
    EXPECT_EQ(got, f.GetWaveSize());
    return out;
}

} // namespace

TEST(WavFile, PcmFileReadsItsSamples)
{
    auto samples = ramp(1000);
    TempFile file("pcm", audiotest::pcmWav(samples));
    WavFile f;
    auto got = decodeWhole(file.c_str(), f);
    EXPECT_EQ(f.formatTag(), 1u);
    EXPECT_EQ(got, samples);
    // The whole wave was consumed above, so a further read returns 0 bytes.
    EXPECT_EQ(f.Read(got.data(), 2), 0u) << "nothing is left";

    // Partial reads advance through the data.
    ASSERT_TRUE(f.Open(file.c_str()));
    int16_t part[10];
    // Each read of 20 bytes takes 10 samples, so the second read starts at sample 10.
    EXPECT_EQ(f.Read(part, 20), 20u);
    EXPECT_EQ(f.Read(part, 20), 20u);
    EXPECT_EQ(part[0], samples[10]);
}

TEST(WavFile, PcmSamplesComeOnlyFromTheDataChunk)
{
    auto samples = ramp(100);
    auto bytes = audiotest::pcmWav(samples);
    // A chunk after the data is not sound.
    audiotest::tag(bytes, "LIST");
    // The LIST chunk's size of 4 covers only the INFO tag that follows it.
    audiotest::put32(bytes, 4);
    audiotest::tag(bytes, "INFO");
    TempFile file("trailer", bytes);
    WavFile f;
    EXPECT_EQ(decodeWhole(file.c_str(), f), samples);
}

TEST(WavFile, TruncatedDataChunkIsCutToTheFile)
{
    auto samples = ramp(100);
    // Byte 40 holds the data chunk's size field. Both 400 and 0xFFFFFFFF claim more than the 200
    // bytes present, so the reader must cap the size at the file's end and log once.
    for (uint32_t claimed : {400u, 0xFFFFFFFFu}) {
        auto bytes = audiotest::pcmWav(samples);
        std::memcpy(&bytes[40], &claimed, 4);
        TempFile file("truncated", bytes);
        testsupport::LogCapture log;
        WavFile f;
        ASSERT_TRUE(f.Open(file.c_str()));
        EXPECT_EQ(f.GetWaveSize(), 200u);
        EXPECT_EQ(log.count("truncated"), 1);
        std::vector<int16_t> got(100);
        EXPECT_EQ(f.Read(got.data(), 200), 200u);
        EXPECT_EQ(got, samples);
    }
}

TEST(WavFile, BadFilesFailWithOneClearLogLine)
{
    auto samples = ramp(50);
    auto riffBroken = audiotest::pcmWav(samples);
    riffBroken[0] = 'X';
    // An 18-byte fmt chunk moves the data tag away from byte 36, where the reader looks for it. A
    // 24-byte fmt chunk is refused by its size instead.
    auto fmt18 = audiotest::pcmWav(samples, 18);
    auto fmt24 = audiotest::pcmWav(samples, 24);
    auto alaw = audiotest::pcmWav(samples);
    // Byte 20 is the format tag field; 6 replaces the PCM tag of 1.
    alaw[20] = 6;
    std::vector<unsigned char> block(256, 0);
    // A 256-byte mono 4-bit block holds one sample in its 4-byte header plus 252 code bytes at two
    // samples each: 1 + 504 = 505 samples.
    auto imaStereo = audiotest::imaWav(block, 256, 505, 4, 2);
    auto ima22k = audiotest::imaWav(block, 256, 505, 4, 1, 22050);
    auto imaBadSpb = audiotest::imaWav(block, 256, 500);
    auto imaBits3 = audiotest::imaWav(block, 256, 505, 3);
    auto imaBits0 = audiotest::imaWav(block, 256, 505, 0);
    // A 2-byte block cannot hold the 4-byte header, so no samples fit, as the expected
    // blkSamples=0 shows.
    auto imaTinyBlock = audiotest::imaWav(block, 2, 1);
    auto tiny = std::vector<unsigned char>{'R', 'I', 'F', 'F'};

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* log;
    };
    const Case cases[] = {
        {"not riff", riffBroken, "is not a RIFF WAVE file"},
        {"too short", tiny, "is not a RIFF WAVE file"},
        {"fmt of 18 bytes", fmt18, "has no data chunk at byte 36"},
        {"fmt of 24 bytes", fmt24, "has a fmt chunk of 24 bytes"},
        {"a-law", alaw, "has unsupported format tag 6"},
        {"ima stereo", imaStereo, "WavFile: only suport one channel and sampleRate 11025 IMA-ADPCM file"},
        {"ima 22050 Hz", ima22k, "WavFile: only suport one channel and sampleRate 11025 IMA-ADPCM file"},
        {"ima samples per block", imaBadSpb,
         "WavFile: error IMA-ADPCM file bitsPerSample=4 channels=1 samplesPerBlock=500 blkSamples=505"},
        {"ima 3 bits", imaBits3,
         "WavFile: error IMA-ADPCM file bitsPerSample=3 channels=1 samplesPerBlock=505 blkSamples=0"},
        {"ima 0 bits", imaBits0,
         "WavFile: error IMA-ADPCM file bitsPerSample=0 channels=1 samplesPerBlock=505 blkSamples=0"},
        {"ima block without codes", imaTinyBlock,
         "WavFile: error IMA-ADPCM file bitsPerSample=4 channels=1 samplesPerBlock=1 blkSamples=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFile file("bad", c.bytes);
        testsupport::LogCapture log;
        WavFile f;
        // Each bad file must fail, leave the reader closed with size 0, and log exactly one line
        // holding the expected text.
        EXPECT_FALSE(f.Open(file.c_str()));
        EXPECT_FALSE(f.isOpen());
        EXPECT_EQ(f.GetWaveSize(), 0u);
        auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.log), std::string::npos) << lines[0];
    }

    testsupport::LogCapture log;
    WavFile f;
    EXPECT_FALSE(f.Open("/no/such/sound.wav"));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"WavFile: cannot read sound file /no/such/sound.wav"});
}

TEST(WavFile, FailedOpenClosesTheFileThatWasOpen)
{
    TempFile good("good", audiotest::pcmWav(ramp(10)));
    WavFile f;
    ASSERT_TRUE(f.Open(good.c_str()));
    testsupport::LogCapture log;
    // The failed open must close the earlier file, so the next Read returns 0 rather than that
    // file's samples.
    EXPECT_FALSE(f.Open("/no/such/file.wav"));
    EXPECT_FALSE(f.isOpen());
    int16_t s;
    EXPECT_EQ(f.Read(&s, 2), 0u);
}

TEST(ImaAdpcm, DecodesLikeAnIndependentDecoder)
{
    const std::string dir = std::string(TEST_FIXTURES_DIR) + "/audio/";
    auto reference = audiotest::readSamples(dir + "ima_tone_ref.raw");
    // The reference holds 7 blocks of 505 samples each.
    ASSERT_EQ(reference.size(), 7u * 505);
    WavFile f;
    auto got = decodeWhole((dir + "ima_tone.wav").c_str(), f);
    EXPECT_EQ(f.formatTag(), 17u);
    EXPECT_EQ(f.samplesPerBlock(), 505u);
    ASSERT_EQ(got.size(), reference.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], reference[i]) << "sample " << i;
}

TEST(ImaAdpcm, StepIndexAbove88IsTakenAsZero)
{
    // Bytes 0 and 1 give the first sample, 0x2710 or 10000, and byte 2 gives step index 95, above
    // 88. The copy with index 0 must decode identically. The 9 samples are the header sample plus
    // 8 codes from the 4 remaining bytes.
    std::vector<unsigned char> block = {0x10, 0x27, 95, 0, 0x7F, 0x3A, 0xC1, 0x99};
    std::vector<unsigned char> zero = block;
    zero[2] = 0;
    int16_t a[9], b[9];
    ASSERT_EQ(ImaDecodeSample(block.data(), 8, a, 9), 9u);
    ASSERT_EQ(ImaDecodeSample(zero.data(), 8, b, 9), 9u);
    EXPECT_EQ(a[0], 10000);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a[i], b[i]) << i;
    // Hand-computed from the step table: code 0xF at step 7 subtracts 12.
    EXPECT_EQ(a[1], 10000 - (7 + 3 + 1 + 0));
}

TEST(ImaAdpcm, NeverReadsPastTheBlock)
{
    // The block holds codes for 5 samples; asking for more decodes 5.
    std::unique_ptr<unsigned char[]> block(new unsigned char[6]{0, 0, 10, 0, 0x12, 0x34});
    int16_t out[64];
    // The 6-byte block gives the header sample plus 2 code bytes at two samples each, 5 in all,
    // although 64 were asked for.
    EXPECT_EQ(ImaDecodeSample(block.get(), 6, out, 64), 5u);
    // A length of 3 cannot hold the 4-byte header, so nothing is decoded.
    EXPECT_EQ(ImaDecodeSample(block.get(), 3, out, 64), 0u);
}

TEST(WaveStream, HoldsTheDecodedFileOrNothing)
{
    auto samples = ramp(333);
    TempFile file("stream", audiotest::pcmWav(samples));
    // The stream holds the whole decoded file as soon as it is constructed.
    WaveStream* s = new WaveStream(file.c_str());
    ASSERT_EQ(s->length(), 333u);
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), s->samples()));
    EXPECT_EQ(s->prepare(100, 5), 1);
    EXPECT_EQ(s->readOffset(), 100u);
    s->release();

    testsupport::LogCapture log;
    // An unreadable file gives an empty stream; the capture keeps its failure log out of the test
    // output.
    WaveStream* missing = new WaveStream("/no/such/file.wav");
    EXPECT_EQ(missing->length(), 0u);
    missing->release();
}

} // namespace wav_file_test
