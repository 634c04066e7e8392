#pragma once

// The platform's sound devices: one output stream that pulls 16-bit signed
// samples from a fill function on the device's own thread, and one capture
// stream that pushes recorded samples to a data function on its thread.
// Samples are native-endian 16-bit signed, interleaved when there is more
// than one channel.
#include <cstdint>
#include <memory>

namespace engine {

class CCAudioOutput {
public:
    // Called on the device thread for every buffer; must fill count samples.
    // The count depends on the device and may differ from one call to the next.
    using FillFunction = void (*)(void* user, int16_t* samples, unsigned int count);

    // Opens the default output device, paused. Null (logged) when there is no
    // device or the format cannot be had.
    static std::unique_ptr<CCAudioOutput> open(int sampleRate, int channels,
                                               unsigned int bufferSamples, FillFunction fill,
                                               void* user);
    // Stops at once: no fill call runs after the destructor returns.
    ~CCAudioOutput();
    CCAudioOutput(const CCAudioOutput&) = delete;
    CCAudioOutput& operator=(const CCAudioOutput&) = delete;

    void start();
    void pause();
    bool isPaused() const { return m_paused; }
    // The buffer size the device settled on, in samples per channel.
    unsigned int bufferSamples() const { return m_bufferSamples; }

private:
    CCAudioOutput() = default;
    static void callback(void* self, uint8_t* stream, int len);

    uint32_t m_device = 0;
    unsigned int m_bufferSamples = 0;
    bool m_paused = true;
    FillFunction m_fill = nullptr;
    void* m_user = nullptr;
};

class CCAudioCapture {
public:
    // Called on the device thread with the samples recorded since the last call.
    using DataFunction = void (*)(void* user, const int16_t* samples, unsigned int count);

    // Opens the default recording device, stopped. Null (logged) on failure.
    static std::unique_ptr<CCAudioCapture> open(int sampleRate, int channels,
                                                unsigned int bufferSamples, DataFunction data,
                                                void* user);
    // Stops at once: no data call runs after the destructor returns.
    ~CCAudioCapture();
    CCAudioCapture(const CCAudioCapture&) = delete;
    CCAudioCapture& operator=(const CCAudioCapture&) = delete;

    void start();
    void stop();

private:
    CCAudioCapture() = default;
    static void callback(void* self, uint8_t* stream, int len);

    uint32_t m_device = 0;
    DataFunction m_data = nullptr;
    void* m_user = nullptr;
};

} // namespace engine
