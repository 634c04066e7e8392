// The SDL sound devices, run on SDL's "disk" driver: output goes to a file,
// recording comes from a file.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/CCAudioDevice.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/PollUntil.h"
#include "tests/support/TemporaryFolders.h"

namespace audio_device_test {

using namespace engine;

namespace {

// Adding the process id to the name gives each running test process its own file.
std::string tempPath(const char* stem)
{
    return testsupport::temporaryPath(stem + std::to_string(::getpid()));
}

// Reads the whole file as 16-bit samples in host byte order; dividing by 2 drops an odd trailing
// byte.
std::vector<int16_t> readSamples(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> s(bytes.size() / 2);
    std::memcpy(s.data(), bytes.data(), s.size() * 2);
    return s;
}

// Fill callback for the output device: it writes a ramp that continues across calls, using values
// from 1 to 30000 and never 0, so its samples can be told apart from the driver's silence. For
// example, with base 29999 the first two samples are 30000 and then 1.
struct Ramp {
    std::atomic<unsigned int> produced{0};
    std::atomic<unsigned int> calls{0};
    static void fill(void* user, int16_t* out, unsigned int count)
    {
        auto* self = static_cast<Ramp*>(user);
        unsigned int base = self->produced.load();
        for (unsigned int i = 0; i < count; ++i)
            out[i] = static_cast<int16_t>((base + i) % 30000 + 1);
        self->produced += count;
        ++self->calls;
    }
};

} // namespace

TEST(CCAudioOutput, DiskDriverWritesExactlyWhatTheFillFunctionProduces)
{
    std::string out = tempPath("audio_out_");
    testsupport::EnvironmentGuard env;
    // These variables must be set before the device opens so that SDL picks the disk driver and
    // writes into this file.
    env.set("SDL_AUDIODRIVER", "disk");
    env.set("SDL_DISKAUDIOFILE", out);
    env.set("SDL_DISKAUDIODELAY", "1");

    Ramp ramp;
    {
        auto dev = CCAudioOutput::open(11025, 1, 1102, &Ramp::fill, &ramp);
        ASSERT_TRUE(dev);
        EXPECT_TRUE(dev->isPaused());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A device must not call the fill function until start, so after 20 ms of waiting the
        // count is still zero.
        EXPECT_EQ(ramp.calls.load(), 0u) << "a new device starts paused";
        dev->start();
        ASSERT_TRUE(testsupport::pollUntil([&] { return ramp.calls >= 5; }, {}, 60.0));
        // The device is destroyed when this block ends, so no fill runs after produced is read
        // below.
        dev->pause();
    }
    // While paused the driver writes silence of its own; everything the fill
    // function produced follows in one piece, in order.
    unsigned int produced = ramp.produced;
    auto samples = readSamples(out);
    std::remove(out.c_str());
    // Skips the zero samples the driver wrote while the device was paused before start.
    size_t first = 0;
    while (first < samples.size() && samples[first] == 0)
        ++first;
    // The file must hold at least every produced sample after the leading silence; a shorter file
    // would mean a buffer was lost.
    ASSERT_GE(samples.size() - first, produced);
    for (size_t i = 0; i < produced; ++i)
        ASSERT_EQ(samples[first + i], static_cast<int16_t>(i % 30000 + 1)) << "at sample " << i;
    // After the last produced sample, only the driver's silence may follow.
    for (size_t i = first + produced; i < samples.size(); ++i)
        ASSERT_EQ(samples[i], 0) << "after the pause, at sample " << i;
}

TEST(CCAudioCapture, DiskDriverDeliversTheRecordedFile)
{
    std::string in = tempPath("audio_in_");
    // 11025 samples are one second of mono audio at the 11025 Hz rate opened below.
    std::vector<int16_t> source(11025);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<int16_t>(i * 7 - 20000);
    {
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(source.data()), source.size() * 2);
    }
    testsupport::EnvironmentGuard env;
    env.set("SDL_AUDIODRIVER", "disk");
    env.set("SDL_DISKAUDIOFILEIN", in);
    env.set("SDL_DISKAUDIODELAY", "1");

    // Capture calls data on the audio thread while the test polls size, so both take the mutex.
    struct Sink {
        std::mutex m;
        std::vector<int16_t> got;
        static void data(void* user, const int16_t* s, unsigned int n)
        {
            auto* self = static_cast<Sink*>(user);
            std::lock_guard<std::mutex> lock(self->m);
            self->got.insert(self->got.end(), s, s + n);
        }
        size_t size()
        {
            std::lock_guard<std::mutex> lock(m);
            return got.size();
        }
    } sink;
    {
        auto dev = CCAudioCapture::open(11025, 1, 1024, &Sink::data, &sink);
        ASSERT_TRUE(dev);
        dev->start();
        ASSERT_TRUE(testsupport::pollUntil([&] { return sink.size() >= source.size(); }, {}, 60.0));
    }
    std::remove(in.c_str());
    ASSERT_GE(sink.got.size(), source.size());
    for (size_t i = 0; i < source.size(); ++i)
        ASSERT_EQ(sink.got[i], source[i]) << "at sample " << i;
}

} // namespace audio_device_test
