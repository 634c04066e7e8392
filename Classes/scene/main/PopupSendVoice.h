#pragma once

// The voice popup of the chat widget: records up to ten seconds from the
// audio device while the player holds the voice button, shows the seconds
// left, encodes the recording to G.729 Annex A and sends it as a voice chat
// message (C2S_Chat, kind byte 4).
//
// The recording arrives through AudioRecodeCallBack, which the audio device
// may call on its capture thread: the callback writes the encoded buffer and
// its length, then publishes them with the ready flag (release); the popup
// reads them only after it has seen the flag (acquire). Ending the recording
// joins the capture thread, so once it has ended the flag is final; closing
// the popup unregisters the callback and ends the recording before the
// buffer is freed, so no callback ever writes a freed buffer.
//
// Main thread only, except AudioRecodeCallBack.
#include "Classes/scene/hoverlayer/UIPopupLayer.h"

class UIStaticRichText;

class PopupSendVoice : public UILayerEx::UIPopupLayer {
public:
    static constexpr int kSeconds = 10;

    PopupSendVoice() = default;
    ~PopupSendVoice() override;

    // Opens the popup (recording starts) on the main scene's current layer.
    // The arguments do not change the recording.
    static void Show(bool flag, unsigned long long playerId);
    bool init() override;
    void onShow() override;
    void update(float dt) override;
    void onClose() override;

    bool IsStopped() const { return m_stopped; }
    // Ends the recording; the next update sends it.
    void Stop();

private:
    bool m_stopped = false;
    bool m_finished = false; // sent or dropped; the popup is closing
    double m_deadline = 0;
    int m_secondsShown = kSeconds;
    UIStaticRichText* m_label = nullptr;
};

// Ends the recording of the voice popup at the head of the main scene's
// current layer, when there is one still recording.
void SendVoice();

// The recording callback: 16-bit mono PCM at 11025 Hz.
void AudioRecodeCallBack(unsigned char* pcm, unsigned int byteCount, int sampleRate, int channels,
                         unsigned int format);

// The encoded length of a recording of that many PCM bytes: 10 bytes for
// every started block of 160 bytes (80 samples).
unsigned int VoiceEncodedLength(unsigned int pcmBytes);
