// Sound devices on SDL2's audio layer. Each open device holds one reference
// to SDL's audio subsystem, so the subsystem lives exactly as long as some
// device does. SDL converts between our format and the hardware's when they
// differ, so the callbacks always see the format that was asked for.
#include "engine/platform/CCAudioDevice.h"

#include <SDL.h>


#include "engine/platform/CCCommon.h"

namespace engine {

namespace {

SDL_AudioDeviceID openDevice(bool capture, int sampleRate, int channels,
                             unsigned int bufferSamples, SDL_AudioCallback callback, void* self,
                             unsigned int* obtainedSamples)
{
    const char* what = capture ? "recording" : "output";
    // Each open takes one reference on the audio subsystem. The failure path below releases it,
    // and closeDevice releases it for a device that opened.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        CCLog("audio: cannot start the %s device: %s", what, SDL_GetError());
        return 0;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = sampleRate;
    // Signed 16-bit samples in the machine's byte order. Because no changes are allowed below, SDL
    // converts whenever the hardware uses another format.
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    // SDL's sample count is a 16-bit field, so larger requests are clamped: 100000 becomes 65535.
    want.samples = static_cast<Uint16>(bufferSamples > 0xFFFF ? 0xFFFF : bufferSamples);
    want.callback = callback;
    want.userdata = self;
    SDL_AudioSpec have;
    SDL_zero(have);
    // A null name picks the system's default device. Allowed changes of 0 make SDL deliver the
    // requested format.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
    if (id == 0) {
        CCLog("audio: cannot open the %s device (%d Hz, %d channel(s), 16-bit): %s", what,
              sampleRate, channels, SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    // Only output asks for this; the granted buffer size is kept in m_bufferSamples.
    if (obtainedSamples)
        *obtainedSamples = have.samples;
    return id;
}

void closeDevice(uint32_t id)
{
    // An id of 0 means the device never opened and took no subsystem reference. This happens when
    // open drops its object after a failed openDevice, and it must not release anything.
    if (id == 0)
        return;
    SDL_CloseAudioDevice(id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace

std::unique_ptr<CCAudioOutput> CCAudioOutput::open(int sampleRate, int channels,
                                                   unsigned int bufferSamples, FillFunction fill,
                                                   void* user)
{
    // Checked before the object is built, so bad arguments never touch SDL.
    if (!fill || sampleRate <= 0 || channels <= 0)
        return nullptr;
    std::unique_ptr<CCAudioOutput> out(new CCAudioOutput());
    out->m_fill = fill;
    out->m_user = user;
    out->m_device = openDevice(false, sampleRate, channels, bufferSamples, &CCAudioOutput::callback,
                               out.get(), &out->m_bufferSamples);
    if (out->m_device == 0)
        return nullptr;
    // SDL was given this object's address as callback data. Returning the unique_ptr moves
    // ownership without moving the object, so the address stays valid.
    return out;
}

CCAudioOutput::~CCAudioOutput()
{
    closeDevice(m_device);
}

void CCAudioOutput::start()
{
    // SDL opens devices paused; callbacks begin only after this unpause.
    SDL_PauseAudioDevice(m_device, 0);
    m_paused = false;
}

void CCAudioOutput::pause()
{
    SDL_PauseAudioDevice(m_device, 1);
    m_paused = true;
}

void CCAudioOutput::callback(void* self, uint8_t* stream, int len)
{
    auto* out = static_cast<CCAudioOutput*>(self);
    // len counts bytes, and each 16-bit value takes two. A 4096-byte buffer gives fill 2048
    // values, counted over all channels.
    unsigned int count = len > 0 ? static_cast<unsigned int>(len) / 2 : 0;
    if (count > 0)
        out->m_fill(out->m_user, reinterpret_cast<int16_t*>(stream), count);
    // An odd last byte lies outside the values fill wrote, so it is zeroed.
    if (len > 0 && (len & 1))
        stream[len - 1] = 0;
}

std::unique_ptr<CCAudioCapture> CCAudioCapture::open(int sampleRate, int channels,
                                                     unsigned int bufferSamples, DataFunction data,
                                                     void* user)
{
    if (!data || sampleRate <= 0 || channels <= 0)
        return nullptr;
    std::unique_ptr<CCAudioCapture> in(new CCAudioCapture());
    in->m_data = data;
    in->m_user = user;
    in->m_device = openDevice(true, sampleRate, channels, bufferSamples, &CCAudioCapture::callback,
                              in.get(), nullptr);
    if (in->m_device == 0)
        return nullptr;
    return in;
}

CCAudioCapture::~CCAudioCapture()
{
    closeDevice(m_device);
}

void CCAudioCapture::start()
{
    SDL_PauseAudioDevice(m_device, 0);
}

void CCAudioCapture::stop()
{
    SDL_PauseAudioDevice(m_device, 1);
}

void CCAudioCapture::callback(void* self, uint8_t* stream, int len)
{
    auto* in = static_cast<CCAudioCapture*>(self);
    // Fewer than two bytes hold no whole value. Halving len sends 3 bytes as 1 value, and the odd
    // byte is not passed on.
    if (len >= 2)
        in->m_data(in->m_user, reinterpret_cast<const int16_t*>(stream),
                   static_cast<unsigned int>(len) / 2);
}

} // namespace engine
