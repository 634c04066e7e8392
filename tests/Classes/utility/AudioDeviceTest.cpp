// The sound devices end to end, on SDL's "disk" driver: what the mixer
// plays lands in a file, and recordings come from a file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Classes/gdefine.h"
#include "Classes/utility/AudioDevice.h"
#include "Classes/utility/AudioPlayer.h"
#include "Classes/utility/G729Stream.h"
#include "tests/Classes/utility/AudioTestSupport.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PollUntil.h"

namespace audio_device_test {

using audiotest::TempFile;
using audiotest::tone;
using testsupport::pollUntil;

namespace {

// How far this process has read the file at path, through any descriptor
// open on it (the recording device's reader); 0 when none is open.
long long readOffsetOf(const std::string& path)
{
    std::error_code ec;
    const auto target = std::filesystem::canonical(path, ec);
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(fd.path(), linkError) != target || linkError)
            continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        std::string key;
        long long pos = 0;
        if (info >> key >> pos && key == "pos:")
            return pos;
    }
    return 0;
}

// Index of the first non-zero sample at or after from (size when none).
size_t firstSound(const std::vector<int16_t>& s, size_t from = 0)
{
    while (from < s.size() && s[from] == 0)
        ++from;
    return from;
}

// The output holds, from its first sound, n samples and then a stretch of
// silence long enough to show that the sound ended.
bool playedAndEnded(const std::string& path, size_t n)
{
    auto s = audiotest::readSamples(path);
    size_t start = firstSound(s);
    return start < s.size() && s.size() >= start + n + 4096 && firstSound(s, start + n) == s.size();
}

std::mutex g_sinkLock;
std::vector<unsigned char> g_recorded;
std::atomic<int> g_sinkCalls{0};
int g_sinkRate, g_sinkChannels;
unsigned int g_sinkFormat;

void sink(unsigned char* data, unsigned int bytes, int rate, int channels, unsigned int format)
{
    std::lock_guard<std::mutex> lock(g_sinkLock);
    g_recorded.assign(data, data + bytes);
    g_sinkRate = rate;
    g_sinkChannels = channels;
    g_sinkFormat = format;
    ++g_sinkCalls;
}

std::vector<unsigned char> recorded()
{
    std::lock_guard<std::mutex> lock(g_sinkLock);
    return g_recorded;
}

class AudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.set("SDL_AUDIODRIVER", "disk");
        env.set("SDL_DISKAUDIOFILE", output.c_str());
        env.set("SDL_DISKAUDIODELAY", "1");
        g_sinkCalls = 0;
        std::lock_guard<std::mutex> lock(g_sinkLock);
        g_recorded.clear();
    }
    void TearDown() override
    {
        AC_EndRecode();
        AC_SetRecordSink(nullptr);
        gdefine_base::destoryAll();  // stops the output device too
        EXPECT_FALSE(AC_IsOutputRunning());
    }

    TempFile output{"mixed_output"};
    testsupport::EnvironmentGuard env;
};

} // namespace

TEST_F(AudioDeviceTest, FullScaleWavPlaysAtTheMixerLevelAndMasterVolume)
{
    TempFile wav("full_scale", audiotest::pcmWav(std::vector<int16_t>(3000, 32767)));
    testsupport::LogCapture log;
    AC_Init();
    AC_Init();
    EXPECT_EQ(log.count("AC_Init"), 1) << "one device";
    ASSERT_TRUE(AC_IsOutputRunning());

    PlayWavFile(wav.c_str(), 0, false, nullptr);
    ASSERT_TRUE(pollUntil([&] { return playedAndEnded(output.path(), 3000); }));
    setGlobalAudioVolume(50);
    PlayWavFile(wav.c_str(), 0, false, nullptr);
    auto second = [&] {
        auto s = audiotest::readSamples(output.path());
        size_t b = firstSound(s, firstSound(s) + 3000);
        return b < s.size() && s.size() >= b + 3000 + 4096;
    };
    ASSERT_TRUE(pollUntil(second));
    AC_Stop();
    EXPECT_FALSE(AC_IsOutputRunning());

    auto s = audiotest::readSamples(output.path());
    size_t a = firstSound(s);
    for (size_t i = 0; i < 3000; ++i)
        ASSERT_EQ(s[a + i], 12799) << "first run, sample " << i;
    size_t b = firstSound(s, a + 3000);
    for (size_t i = 0; i < 3000; ++i)
        ASSERT_EQ(s[b + i], 6399) << "at half volume, sample " << i;
    EXPECT_EQ(firstSound(s, b + 3000), s.size()) << "silence after";
}

TEST_F(AudioDeviceTest, VoiceMessageLowersTheMusicWhileItPlays)
{
    auto frames = G729EncodeRecording(
        reinterpret_cast<const unsigned char*>(tone(1600).data()), 3200);
    // The voice's own samples, from an independent decode of the same data.
    G729Stream* voice = new G729Stream(frames.data(), static_cast<unsigned int>(frames.size()));
    ASSERT_EQ(voice->length(), 1600u);
    TempFile music("music", audiotest::pcmWav(std::vector<int16_t>(5000, 32767)));

    // Both start in the same buffer: held back by a pause until both are in.
    g_AudioPause();
    AC_Init();
    PlayG729Stream(frames.data(), frames.size());
    PlayWavFile(music.c_str(), 0, false, nullptr);
    g_AudioResume();
    ASSERT_TRUE(pollUntil([&] { return playedAndEnded(output.path(), 5000); }));
    AC_Stop();

    auto s = audiotest::readSamples(output.path());
    size_t start = firstSound(s);
    const float duck = 100 * 1.25f / 255.0f;
    size_t i = 0;
    for (; i < 1600; ++i)
        ASSERT_EQ(s[start + i], 3199 + static_cast<int>(duck * voice->samples()[i])) << i;
    // Until the buffer in which the voice track is removed, the music stays low.
    size_t low = 0;
    while (s[start + i] == 3199 && i < 5000)
        ++i, ++low;
    EXPECT_LT(low, 4096u);
    for (; i < 5000; ++i)
        ASSERT_EQ(s[start + i], 12799) << i;
    EXPECT_EQ(firstSound(s, start + 5000), s.size());
    EXPECT_EQ(g_GetVoiceTrack(), 0);
    voice->release();
}


TEST_F(AudioDeviceTest, RecordingFillsItsBufferAndEncodes)
{
    auto source = tone(16538);
    std::vector<unsigned char> sourceBytes(reinterpret_cast<unsigned char*>(source.data()),
                                           reinterpret_cast<unsigned char*>(source.data()) +
                                               source.size() * 2);
    TempFile input("recording_source", sourceBytes);
    env.set("SDL_DISKAUDIOFILEIN", input.c_str());
    AC_SetRecordSink(sink);
    testsupport::LogCapture log;

    AC_Init();
    ASSERT_EQ(AC_BeginRecode(1), 1);
    EXPECT_FALSE(AC_IsOutputRunning()) << "nothing plays while recording";
    EXPECT_EQ(AC_BeginRecode(1), 0) << "one recording at a time";
    EXPECT_EQ(log.count("AC_BeginRecode"), 2);
    ASSERT_TRUE(pollUntil([] { return g_sinkCalls.load() > 0; }));
    EXPECT_EQ(AC_EndRecode(), 1);
    EXPECT_TRUE(AC_IsOutputRunning()) << "the output is back";

    EXPECT_EQ(g_sinkCalls.load(), 1) << "one recording yields one buffer";
    auto got = recorded();
    ASSERT_EQ(got.size(), 22050u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), sourceBytes.begin()));
    EXPECT_EQ(g_sinkRate, 11025);
    EXPECT_EQ(g_sinkChannels, 1);
    EXPECT_EQ(g_sinkFormat, 0x6C70636Du);
    // The callback's line numbers the process's recordings, which earlier
    // tests may have made.
    int callbacks = 0;
    for (const std::string& line : log.lines())
        if (line.rfind("AC_RecoderCallBack ", 0) == 0 && line.size() > 12 &&
            line.compare(line.size() - 12, 12, " 22050 22050") == 0)
            ++callbacks;
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(log.count("AC_EndRecode"), 1);

    EXPECT_EQ(G729EncodeRecording(got.data(), static_cast<unsigned int>(got.size())).size(), 1380u);
}

TEST_F(AudioDeviceTest, EndingEarlyHandsOnWhatWasRecorded)
{
    auto source = tone(11025 * 5);
    std::vector<unsigned char> sourceBytes(reinterpret_cast<unsigned char*>(source.data()),
                                           reinterpret_cast<unsigned char*>(source.data()) +
                                               source.size() * 2);
    TempFile input("recording_source", sourceBytes);
    env.set("SDL_DISKAUDIOFILEIN", input.c_str());
    env.set("SDL_DISKAUDIODELAY", "20");
    AC_SetRecordSink(sink);

    ASSERT_EQ(AC_BeginRecode(5), 1);
    // The device reads its input through a buffer of a block or more, a
    // chunk of 1024 samples at a time, each handed to the recorder before
    // the next is read: once it reads a second block, at least one chunk
    // has been recorded.
    long long firstBlock = 0;
    ASSERT_TRUE(testsupport::pollUntil([&] { return (firstBlock = readOffsetOf(input.c_str())) > 0; }))
        << "the recording device never read its input";
    ASSERT_TRUE(testsupport::pollUntil([&] { return readOffsetOf(input.c_str()) > firstBlock; }))
        << "the recording device read no more than its first block";
    EXPECT_EQ(g_sinkCalls.load(), 0);
    EXPECT_EQ(AC_EndRecode(), 1);
    ASSERT_EQ(g_sinkCalls.load(), 1);
    auto got = recorded();
    EXPECT_GT(got.size(), 0u);
    EXPECT_LT(got.size(), 5u * 22050);
    EXPECT_EQ(got.size() % 2, 0u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), sourceBytes.begin()));
}

TEST_F(AudioDeviceTest, EndWithoutRecordingLeavesTheOutputAlone)
{
    testsupport::LogCapture log;
    EXPECT_EQ(AC_EndRecode(), 1);
    EXPECT_FALSE(AC_IsOutputRunning());
    EXPECT_EQ(log.count("AC_Init"), 0);
    // Pause and resume without a device do nothing.
    AC_Pause();
    AC_Resume();
    AC_Stop();
    EXPECT_FALSE(AC_IsOutputRunning());
    EXPECT_EQ(AC_BeginRecode(0), 0);
    EXPECT_EQ(AC_IsRecording(), 0);
}

} // namespace audio_device_test
