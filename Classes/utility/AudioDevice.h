#pragma once

// The client's sound devices: the output that plays the mixer
// (AudioPlayer.h) and the recorder of voice messages. Both use 11025 Hz,
// mono, 16-bit signed samples; they never run together: starting a recording
// removes the output device, ending it creates the output device again.
// Main thread, except the two callbacks.

extern "C" {

// Creates and starts the output device unless it exists; logs "AC_Init".
void AC_Init();
// Pause / restart the output; nothing while there is no output device.
void AC_Pause();
void AC_Resume();
// Stops the output at once and frees the device; nothing when there is none.
void AC_Stop();
// The output callback: fills count samples from the mixer. Output thread.
void AC_PlayerCallBack(void* userData, short* buffer, unsigned int count);
// Whether the output device exists.
int AC_IsOutputRunning();
// 1 while the output device exists and is paused (AC_Pause).
int AC_IsOutputPaused();

// Starts recording seconds of sound into one buffer; 1 when recording
// started, 0 when a recording runs already or it cannot start.
int AC_BeginRecode(int seconds);
// Stops the recording (handing on what was recorded, if the buffer was not
// full yet) and starts the output device again; always 1.
int AC_EndRecode();
// Called once per recording with its samples: data holds byteSize bytes of
// a buffer of capacity bytes. Recording thread (or the main thread when
// AC_EndRecode hands on a partly filled buffer).
void AC_RecoderCallBack(void* userData, unsigned char* data, unsigned int capacity,
                        unsigned int byteSize);
// Whether a recording runs.
int AC_IsRecording();

// Where recorded sound goes: data, byte count, sample rate (11025), channel
// count (1) and format code (0x6C70636D, "lpcm"). The platform bridge installs
// its DoAudioRecodeCallback here; null drops recordings.
typedef void (*AudioRecordSink)(unsigned char* data, unsigned int byteCount, int sampleRate,
                                int channels, unsigned int formatCode);
void AC_SetRecordSink(AudioRecordSink sink);

}  // extern "C"
