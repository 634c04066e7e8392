// CPU time of the software mixer per second of audio (11025 samples, mixed
// in buffers of 1102 as the output device asks for them) with 1, 8 and 32
// tracks playing. The CPU time per iteration is the cost of one second of
// sound (so 1 ms means the mixer takes 0.1 % of one core).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Classes/utility/AudioPlayer.h"

namespace {

class ToneStream : public AudioStream {
public:
    explicit ToneStream(double hz)
    {
        m_length = kAudioSampleRate;
        m_samples.resize(m_length);
        for (unsigned long i = 0; i < m_length; ++i)
            m_samples[i] = static_cast<int16_t>(20000 * std::sin(2 * M_PI * hz * i / kAudioSampleRate));
    }
};

void BM_MixOneSecond(benchmark::State& state)
{
    const int tracks = static_cast<int>(state.range(0));
    std::vector<int> handles;
    for (int i = 0; i < tracks; ++i) {
        auto* stream = new ToneStream(200.0 + 37.0 * i);
        // Every fourth track lowers the others, as a voice message does.
        auto* track = new AudioTrack(stream, i % 4 == 3);
        track->setLoopsLeft(-1);
        track->play();
        handles.push_back(track->handle());
        track->release();
        stream->release();
    }

    std::vector<short> buffer(1102);
    for (auto _ : state) {
        for (int mixed = 0; mixed < kAudioSampleRate; mixed += 1102) {
            updateAudioBuffer(buffer.data(), 1102);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetLabel(std::to_string(tracks) + " track(s), per second of audio");

    for (int h : handles)
        StopAudioTrack(h);
    updateAudioBuffer(buffer.data(), 1102);
    g_AudioReleaseFinished();
}

} // namespace

BENCHMARK(BM_MixOneSecond)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
