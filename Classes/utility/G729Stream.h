#pragma once

// Voice messages: G.729 Annex A frames of 10 bytes, 80 samples each at
// 11025 Hz. Received messages decode into a G729Stream and play on a ducking
// track; recordings encode with G729EncodeRecording.
#include <vector>

#include "Classes/utility/AudioPlayer.h"

struct bcg729EncoderChannelContextStruct_struct;

class G729Stream : public AudioStream {
public:
    // Decodes every whole 10-byte frame with a fresh decoder; the stream
    // holds 8 samples per input byte. A trailing piece shorter than a frame
    // is not voice data: it is dropped (logged) and its samples stay silent.
    G729Stream(const unsigned char* data, unsigned int length);
};

// Plays a received voice message, stopping the one that plays now; every
// other sound is lowered while it plays. Main thread.
void PlayG729Stream(const void* data, unsigned long length);

// A G.729 Annex A encoder with its own state (no voice activity detection).
class G729Encoder {
public:
    G729Encoder();
    ~G729Encoder();
    G729Encoder(const G729Encoder&) = delete;
    G729Encoder& operator=(const G729Encoder&) = delete;

    // Encodes byteCount bytes of 16-bit samples into (byteCount + 159) / 160
    // frames of 10 bytes. A last frame of fewer than 80 samples is completed
    // with silence in a copy; nothing past byteCount is read.
    std::vector<unsigned char> encode(const unsigned char* data, unsigned int byteCount);

private:
    bcg729EncoderChannelContextStruct_struct* m_state;
};

// Encodes a recording with the process's encoder, created on first use (the
// voice popup's recording callback). Safe from any thread.
std::vector<unsigned char> G729EncodeRecording(const unsigned char* data, unsigned int byteCount);
