/*
 * Turns received G.729 voice bytes into a playable stream of 16-bit samples and encodes recorded
 * samples back into 10-byte frames. PlayG729Stream builds a G729Stream from the received bytes and
 * hands it to a new track that plays at once. G729EncodeRecording sends every recording through
 * one shared G729Encoder, guarded by a mutex.
 */
#include "Classes/utility/G729Stream.h"

// The codec's headers declare C functions without saying so.
extern "C" {
#include <bcg729/decoder.h>
#include <bcg729/encoder.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/platform/CCCommon.h"

using engine::CCLog;

namespace {

constexpr unsigned int kFrameBytes = 10;
constexpr unsigned int kFrameSamples = 80;

} // namespace

G729Stream::G729Stream(const unsigned char* data, unsigned int length)
{
    if (!data)
        length = 0;
    // Eight samples a byte, since 10 bytes decode to 80 samples. For example, 25 bytes give 200
    // silent samples; two frames then fill the first 160, and the 40 that belong to the 5 dropped
    // bytes stay zero.
    m_length = static_cast<unsigned long>(length) * 8;
    m_samples.assign(m_length, 0);
    const unsigned int frames = length / kFrameBytes;
    if (length % kFrameBytes != 0)
        CCLog("G729Stream: voice data of %u bytes is not whole 10-byte frames; the last %u bytes "
              "are dropped",
              length, length % kFrameBytes);
    if (frames == 0)
        return;

    bcg729DecoderChannelContextStruct* decoder = initBcg729DecoderChannel();
    if (!decoder) {
        CCLog("G729Stream: cannot create a decoder; the voice message stays silent");
        return;
    }
    // Frame f writes samples 80f to 80f+79. These stay inside m_samples because frames * 80 is
    // never more than length * 8.
    for (unsigned int f = 0; f < frames; ++f)
        bcg729Decoder(decoder, data + f * kFrameBytes, kFrameBytes, 0, 0, 0,
                      m_samples.data() + static_cast<size_t>(f) * kFrameSamples);
    closeBcg729DecoderChannel(decoder);
}

void PlayG729Stream(const void* data, unsigned long length)
{
    g_AudioReleaseFinished();
    if (int playing = g_GetVoiceTrack())
        StopAudioTrack(playing);
    // Longer lengths are refused so that the narrowing to unsigned int below keeps the value, and
    // length * 8 samples still fits in 32 bits.
    if (length > 0xFFFFFFFFul / 8) {
        CCLog("PlayG729Stream: voice message of %lu bytes is too long to play", length);
        return;
    }
    G729Stream* stream =
        new G729Stream(static_cast<const unsigned char*>(data), static_cast<unsigned int>(length));
    AudioTrack* track = new AudioTrack(stream, true);
    g_SetVoiceTrack(track->handle());
    track->play();
    track->release();
    stream->release();
}

G729Encoder::G729Encoder() : m_state(initBcg729EncoderChannel(0))
{
    if (!m_state)
        CCLog("G729Encoder: cannot create the encoder; recordings encode as silence");
}

G729Encoder::~G729Encoder()
{
    if (m_state)
        closeBcg729EncoderChannel(m_state);
}

std::vector<unsigned char> G729Encoder::encode(const unsigned char* data, unsigned int byteCount)
{
    if (!data)
        byteCount = 0;
    // One frame per 160 bytes (80 samples of two bytes each), rounded up. For example, 330 bytes
    // give 3 frames, and the third copies only 10 bytes.
    const unsigned int frames = (byteCount + 159) / 160;
    std::vector<unsigned char> out(static_cast<size_t>(frames) * kFrameBytes, 0);
    // With no encoder the output still has the full frame count, all zero bytes.
    if (!m_state)
        return out;
    int16_t frame[kFrameSamples];
    for (unsigned int f = 0; f < frames; ++f) {
        const size_t start = static_cast<size_t>(f) * 160;
        // start is below byteCount because f < frames, so the subtraction cannot wrap.
        const size_t bytes = std::min<size_t>(160, byteCount - start);
        // Zeroing first makes the bytes past a short tail silence.
        std::memset(frame, 0, sizeof frame);
        std::memcpy(frame, data + start, bytes);
        uint8_t length = 0;
        bcg729Encoder(m_state, frame, out.data() + static_cast<size_t>(f) * kFrameBytes, &length);
    }
    return out;
}

std::vector<unsigned char> G729EncodeRecording(const unsigned char* data, unsigned int byteCount)
{
    // The encoder keeps state between frames, so concurrent callers would interleave on it. The
    // lock also covers its creation on first use.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    static G729Encoder encoder;
    return encoder.encode(data, byteCount);
}
