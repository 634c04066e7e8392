#pragma once

// The software mixer behind all of the client's sound, and the game's sound
// functions. The output device (AudioDevice.h) pulls mixed samples from
// updateAudioBuffer on its own thread at 11025 Hz, mono, 16-bit; tracks are
// started and stopped from the main thread.
//
// Tracks are named by integer handles (positive, never reused while the
// process runs); a stale handle names nothing. Engine objects (streams and
// tracks) are created and released on the main thread only: the mixer hands
// the tracks it has finished with back, and the main thread releases them in
// g_AudioReleaseFinished (which every game sound function also calls).
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/CCObject.h"

namespace engine {
class CCPoint;
}

// Samples per second of the output (and of recordings).
constexpr int kAudioSampleRate = 11025;

// A block of decoded 16-bit samples in memory.
class AudioStream : public engine::CCObject {
public:
    AudioStream() = default;
    virtual ~AudioStream() = default;

    virtual unsigned long length() const { return m_length; }
    // Sets the read offset to position; 1 means the samples are ready.
    virtual int prepare(unsigned long position, unsigned long count);

    const int16_t* samples() const { return m_samples.data(); }
    unsigned long readOffset() const { return m_readOffset; }

protected:
    std::vector<int16_t> m_samples;
    unsigned long m_length = 0;
    unsigned long m_readOffset = 0;
};

// A WAV file decoded whole at construction; a file that cannot be read gives
// an empty stream.
class WaveStream : public AudioStream {
public:
    explicit WaveStream(const char* path);
};

// The accumulator of one output sample.
struct MixUnit {
    int32_t sum;
    uint32_t contributions;
};

// One playing instance of a stream.
class AudioTrack : public engine::CCObject {
public:
    // Retains the stream. A ducking track lowers every other track to a
    // quarter while it plays.
    AudioTrack(AudioStream* stream, bool ducking);
    virtual ~AudioTrack();

    // Hands the track to the mixer (which keeps a reference until it is done).
    void play();
    // Mixes the next count samples (fewer at the stream's end) into the
    // accumulator and advances the position. Mixer thread.
    using engine::CCObject::update;
    void update(std::vector<MixUnit>& accumulator, unsigned int count);

    int handle() const { return m_handle; }
    AudioStream* stream() const { return m_stream; }
    bool ducking() const { return m_ducking; }
    unsigned long position() const { return m_position; }
    int level() const { return m_level; }
    void setLevel(int level) { m_level = level; }
    int loopsLeft() const { return m_loopsLeft; }
    void setLoopsLeft(int loops) { m_loopsLeft = loops; }

    // Gives back this track's share of the ducking count (once).
    void endDucking();

    // Back to the start of the stream (a loop).
    void rewind() { m_position = 0; }

private:
    AudioStream* m_stream;
    int m_handle;
    unsigned long m_position = 0;
    int m_loopsLeft = 0;  // 0 once, -1 for ever, n > 0: n more times
    int m_level = 255;
    bool m_ducking;
    std::atomic<bool> m_duckingHeld{false};
};

// Fills count samples with the mix of every playing track. Output thread.
void updateAudioBuffer(short* buffer, unsigned int count);

// Creates the mixer's state; the main thread calls it before an output
// device starts pulling from the mixer (AC_Init does).
void AudioMixerInit();

// Releases, on the main thread, the tracks the mixer has finished with.
// Called by every function below; the frame loop calls it once per frame.
void g_AudioReleaseFinished();

// Background music: plays the sound of key (or of fallbackKey when key is
// unknown) in place of the current music.
void g_PlayBGM(const std::string& key, const char* fallbackKey);
void g_StopBGM(bool);
// Plays an effect; returns its track handle, or -1 when nothing plays.
int g_PlayEffect(const std::string& key, const char* fallbackKey,
                 const engine::CCPoint* position);
// Plays a WAV file once (loops has no effect); returns the track handle.
int PlayWavFile(const char* path, int loops, bool ducking, const engine::CCPoint* position);
// Asks the mixer to remove a track at its next buffer; an unknown or
// finished handle changes nothing.
void StopAudioTrack(int track);
void g_AudioPause();
void g_AudioResume();
// Master volume in percent, limited to 0..100.
void setGlobalAudioVolume(int percent);

// Observers, for the game and for tests.
int g_GetMusicTrack();          // 0 when no music plays
int g_GetVoiceTrack();          // 0 when no voice message plays
float g_GetMasterVolume();
double g_GetLimiterGain();
int g_GetDuckingCount();
// Tracks handed to the mixer and not yet removed by it (exact while no
// buffer is being mixed).
size_t g_GetPlayingTrackCount();

// Sets the track of the voice message being played (0 clears it).
void g_SetVoiceTrack(int track);
