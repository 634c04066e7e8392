/*
 * Drives the output device that pulls mixed samples from the mixer, and a capture device that
 * fills one fixed buffer per recording. g_output and g_recording are the shared state.
 * AC_BeginRecode removes the output device, and AC_EndRecode hands on any partly filled buffer and
 * then calls AC_Init to create the output again. Each recording reaches the installed sink at most
 * once, through AC_RecoderCallBack.
 */
#include "Classes/utility/AudioDevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "Classes/utility/AudioPlayer.h"
#include "engine/platform/CCAudioDevice.h"
#include "engine/platform/CCCommon.h"

using engine::CCLog;

namespace {

// 1102 samples (about 0.1 s) per output buffer.
constexpr unsigned int kOutputBufferSamples = 2205 / 2;
// Samples per capture callback; 2048 bytes at 16 bits.
constexpr unsigned int kCaptureChunkSamples = 1024;
constexpr unsigned int kLinearPcm = 0x6C70636D;  // 'lpcm'

// Plain pointers: these outlive every static destructor that may stop them.
engine::CCAudioOutput* g_output = nullptr;

struct RecordingState {
    std::unique_ptr<engine::CCAudioCapture> input;
    std::vector<unsigned char> buffer;  // seconds x 22050 bytes
    size_t filled = 0;                  // bytes recorded so far
    bool delivered = false;             // the buffer went out (once per recording)
};
RecordingState* g_recording = nullptr;

// Atomic because AC_RecoderCallBack reads it on the recording thread while the main thread may
// install a sink.
std::atomic<AudioRecordSink> g_recordSink{nullptr};
// Only numbers the log lines.
std::atomic<int> g_recordCallbacks{0};

// Capture thread. Copies the smaller of the chunk and the space left. For 2 seconds (44100 bytes),
// 21 chunks of 2048 bytes fill 43008, and the 22nd copies only 1092 bytes, fills the buffer and
// delivers it.
void captureData(void* user, const int16_t* samples, unsigned int count)
{
    auto* rec = static_cast<RecordingState*>(user);
    // Chunks that arrive after delivery are dropped.
    if (rec->delivered)
        return;
    size_t bytes = std::min<size_t>(static_cast<size_t>(count) * 2, rec->buffer.size() - rec->filled);
    std::memcpy(rec->buffer.data() + rec->filled, samples, bytes);
    rec->filled += bytes;
    if (rec->filled == rec->buffer.size()) {
        rec->delivered = true;
        AC_RecoderCallBack(rec, rec->buffer.data(), static_cast<unsigned int>(rec->buffer.size()),
                           static_cast<unsigned int>(rec->filled));
    }
}

} // namespace

extern "C" {

void AC_Init()
{
    // A second call while the device exists does nothing.
    if (g_output)
        return;
    CCLog("AC_Init");
    // The mixer's state exists before the output thread reads it, and goes
    // (stopping this device) only on the main thread.
    AudioMixerInit();
    // Mono, 1102-sample buffers, no user data; the lambda forwards to the mixer through
    // AC_PlayerCallBack.
    std::unique_ptr<engine::CCAudioOutput> out = engine::CCAudioOutput::open(
        kAudioSampleRate, 1, kOutputBufferSamples,
        [](void* user, int16_t* samples, unsigned int count) {
            AC_PlayerCallBack(user, samples, count);
        },
        nullptr);
    if (!out)
        return;  // the device layer logged why
    out->start();
    // The device now lives in g_output until AC_Stop deletes it.
    g_output = out.release();
}

void AC_Pause()
{
    if (g_output)
        g_output->pause();
}

void AC_Resume()
{
    // start also restarts a paused device.
    if (g_output)
        g_output->start();
}

void AC_Stop()
{
    if (!g_output)
        return;
    // Deleting the device is what stops the output.
    delete g_output;
    g_output = nullptr;
}

void AC_PlayerCallBack(void*, short* buffer, unsigned int count)
{
    updateAudioBuffer(buffer, count);
}

int AC_IsOutputRunning()
{
    return g_output ? 1 : 0;
}

int AC_IsOutputPaused()
{
    return g_output && g_output->isPaused() ? 1 : 0;
}

int AC_BeginRecode(int seconds)
{
    CCLog("AC_BeginRecode");
    // Only one recording at a time; a second call returns 0 and leaves the first running.
    if (g_recording)
        return 0;
    if (seconds <= 0) {
        CCLog("AC_BeginRecode: a recording needs at least one second (asked for %d)", seconds);
        return 0;
    }
    RecordingState* rec = new (std::nothrow) RecordingState();
    if (!rec)
        return 0;
    try {
        // seconds x 11025 samples x 2 bytes, e.g. 5 seconds gives 110250 bytes; a failed
        // allocation refuses the recording.
        rec->buffer.resize(static_cast<size_t>(seconds) * kAudioSampleRate * 2);
    } catch (const std::bad_alloc&) {
        CCLog("AC_BeginRecode: no memory for %d seconds of sound", seconds);
        delete rec;
        return 0;
    }
    // rec is the user pointer, so captureData gets this recording's state.
    rec->input = engine::CCAudioCapture::open(kAudioSampleRate, 1, kCaptureChunkSamples,
                                              &captureData, rec);
    if (!rec->input) {
        delete rec;
        return 0;
    }
    // Published before the output is stopped and capture starts, so AC_IsRecording reports 1 from
    // here on.
    g_recording = rec;
    // Nothing is played while recording.
    AC_Stop();
    rec->input->start();
    return 1;
}

int AC_EndRecode()
{
    RecordingState* rec = g_recording;
    if (!rec)
        return 1;
    rec->input.reset();  // stops at once; no capture call runs after this
    g_recording = nullptr;
    // A buffer that was already delivered full, or an empty one, is not handed on again. Capacity
    // still reports the whole buffer while byteSize reports only what was filled.
    if (!rec->delivered && rec->filled > 0) {
        rec->delivered = true;
        AC_RecoderCallBack(rec, rec->buffer.data(), static_cast<unsigned int>(rec->buffer.size()),
                           static_cast<unsigned int>(rec->filled));
    }
    delete rec;
    CCLog("AC_EndRecode");
    // Recreates the output that AC_BeginRecode removed.
    AC_Init();
    return 1;
}

void AC_RecoderCallBack(void*, unsigned char* data, unsigned int capacity, unsigned int byteSize)
{
    // fetch_add returns the earlier count, so the first callback logs 0.
    CCLog("AC_RecoderCallBack %i %u %u", g_recordCallbacks.fetch_add(1), capacity, byteSize);
    // The sink is loaded once for this call; with none set, the recording is dropped.
    if (AudioRecordSink sink = g_recordSink.load())
        sink(data, byteSize, kAudioSampleRate, 1, kLinearPcm);
}

int AC_IsRecording()
{
    return g_recording ? 1 : 0;
}

void AC_SetRecordSink(AudioRecordSink sink)
{
    g_recordSink = sink;
}

}  // extern "C"
