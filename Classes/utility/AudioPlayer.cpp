/*
 * The software mixer. The main thread appends referenced tracks to MixerState::tracks under its
 * lock. In updateAudioBuffer the output thread swaps that list out, mixes each live track into an
 * accumulator, moves stopped or finished tracks to finished, and writes the sum through the master
 * volume and a limiter. g_AudioReleaseFinished releases the finished tracks on the main thread, so
 * reference counts change only there. The game functions find sound files through AudioServices
 * and play them as WaveStreams.
 */
#include "Classes/utility/AudioPlayer.h"

#include <algorithm>
#include <mutex>

#include "Classes/gdefine.h"
#include "Classes/utility/AudioDevice.h"
#include "Classes/utility/AudioServices.h"
#include "Classes/utility/WavFile.h"
#include "engine/base/CCGeometry.h"
#include "engine/platform/CCCommon.h"

using engine::CCLog;

namespace {

// The mixer's state. The output thread reaches it only while the output
// device exists, and destroying the block stops the device first.
struct MixerState {
    MixerState() = default;
    ~MixerState();

    // A track handle or 0. The mixer clears it when that track is removed.
    std::atomic<int> voiceTrack{0};
    std::atomic<bool> paused{false};
    std::atomic<int> musicTrack{0};

    // Guards tracks, stopRequests and finished.
    std::mutex lock;
    std::vector<AudioTrack*> tracks;      // each entry holds one reference
    std::vector<int> stopRequests;        // track handles
    std::vector<AudioTrack*> finished;    // removed by the mixer, released by the main thread

    // Output thread only.
    std::vector<AudioTrack*> working;
    std::vector<int> workingStops;
    std::vector<AudioTrack*> removed;
    // Grows to the largest count seen and never shrinks, so the output thread rarely allocates.
    std::vector<MixUnit> accumulator;

    // Carried from one buffer to the next so the limiter's recovery continues across buffers.
    std::atomic<double> limiterGain{1.0};
    // Ducking tracks that still hold their share; while above 0, non-ducking tracks are mixed
    // quieter.
    std::atomic<int> duckingCount{0};
    std::atomic<float> masterVolume{1.0f};
};

gdefine<MixerState> g_mixer;

std::atomic<int> g_nextHandle{0};

// Returns 1, 2, 3 and so on. When the counter passes the int maximum it wraps to a non-positive
// value; the counter is reset to 0 and the loop yields 1. 0 is never returned, so 0 can mean "no
// track".
int newHandle()
{
    for (;;) {
        int h = ++g_nextHandle;
        if (h > 0)
            return h;
        g_nextHandle = 0;  // wrapped after 2^31 tracks
    }
}

// Releases every track still in the list or waiting in finished.
MixerState::~MixerState()
{
    // No mix may run on a state that is going away.
    AC_Stop();
    std::vector<AudioTrack*> all;
    all.swap(tracks);
    all.insert(all.end(), finished.begin(), finished.end());
    finished.clear();
    for (AudioTrack* t : all)
        t->release();
}

// The slot is cleared only if it still holds this handle, so a newer music or voice track stored
// meanwhile survives.
void clearIf(std::atomic<int>& slot, int handle)
{
    int expected = handle;
    slot.compare_exchange_strong(expected, 0);
}

} // namespace

// ---------------------------------------------------------------- streams

int AudioStream::prepare(unsigned long position, unsigned long)
{
    // The samples are already in memory, so preparing only records the offset and reports ready.
    m_readOffset = position;
    return 1;
}

WaveStream::WaveStream(const char* path)
{
    WavFile file;
    // A file that fails to open leaves length 0 and no samples.
    if (!file.Open(path))
        return;
    unsigned int size = file.GetWaveSize();
    // Bytes to 16-bit samples, e.g. 22050 bytes give 11025 samples, one second.
    m_length = size / 2;
    m_samples.assign(m_length, 0);
    file.Read(m_samples.data(), static_cast<unsigned int>(m_length * 2));
    file.Close();
}

// ---------------------------------------------------------------- tracks

AudioTrack::AudioTrack(AudioStream* stream, bool ducking)
    : m_stream(stream ? stream : new AudioStream()), m_handle(newHandle()), m_ducking(ducking)
{
    // Only a caller's stream is retained; the destructor releases m_stream either way.
    if (stream)
        m_stream->retain();
    // Ducking counts from construction, not from play.
    if (m_ducking) {
        m_duckingHeld = true;
        ++g_mixer->duckingCount;
    }
}

AudioTrack::~AudioTrack()
{
    endDucking();
    m_stream->release();
}

void AudioTrack::endDucking()
{
    // exchange lets both mixer removal and the destructor call this while the count is lowered
    // once.
    if (m_duckingHeld.exchange(false))
        --g_mixer->duckingCount;
}

void AudioTrack::play()
{
    MixerState& m = *g_mixer.get();
    // The mixer list's reference; it comes back through finished and is released in
    // g_AudioReleaseFinished.
    retain();
    std::lock_guard<std::mutex> lock(m.lock);
    m.tracks.push_back(this);
}

void AudioTrack::update(std::vector<MixUnit>& accumulator, unsigned int count)
{
    const unsigned long length = m_stream->length();
    // Clamp to what is left: at length 1000, position 900 and count 1102, n is 100; at or past the
    // end, n is 0.
    unsigned long n = count;
    if (m_position < length && length - m_position < n)
        n = length - m_position;
    else if (m_position >= length)
        n = 0;

    // A track at level 0 adds nothing but still advances below.
    if (m_level >= 1 && n > 0 && m_stream->prepare(m_position, n) == 1) {
        const int16_t* samples = m_stream->samples();
        const unsigned long offset = m_stream->readOffset();
        const int level = m_level;
        const bool othersDucked = g_mixer->duckingCount.load() > 0;
        // At the mixer's level 100 a ducking track plays at about 0.49.
        const float duckGain = static_cast<float>(level) * 1.25f / 255.0f;
        for (unsigned long k = 0; k < n; ++k) {
            int s = offset + k < length ? samples[offset + k] : 0;
            int add;
            // At level 100: a ducking track gets about 0.49 of s, other tracks about 0.098 while
            // someone ducks, and about 0.39 otherwise. Level 255 gives a quarter or the full
            // sample.
            if (m_ducking)
                add = static_cast<int>(duckGain * static_cast<float>(s));
            else if (othersDucked)
                add = level >= 255 ? (s >> 2) : ((level * s) >> 10);
            else
                add = level >= 255 ? s : ((level * s) >> 8);
            accumulator[k].sum += add;
            accumulator[k].contributions += 1;
        }
    }
    // Position moves on even when nothing was mixed, so a muted track keeps time.
    m_position += n;
}

// ---------------------------------------------------------------- mixer

void updateAudioBuffer(short* buffer, unsigned int count)
{
    // Nothing is written for a null buffer or zero count.
    if (!buffer || count == 0)
        return;
    MixerState& m = *g_mixer.get();
    // Paused: silence, and no track advances.
    if (m.paused.load()) {
        std::fill(buffer, buffer + count, 0);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m.lock);
        // With no tracks the limiter gain is left as it was.
        if (m.tracks.empty()) {
            std::fill(buffer, buffer + count, 0);
            return;
        }
        // From here the game may add tracks and stop requests without waiting.
        m.working.swap(m.tracks);
        m.workingStops.swap(m.stopRequests);
    }

    // Only the first count units are cleared and used.
    if (m.accumulator.size() < count)
        m.accumulator.resize(count);
    std::fill(m.accumulator.begin(), m.accumulator.begin() + count, MixUnit{0, 0});

    m.removed.clear();
    size_t kept = 0;
    for (size_t i = 0; i < m.working.size(); ++i) {
        AudioTrack* t = m.working[i];
        // Every track is mixed at level 100, whatever was set before.
        t->setLevel(100);
        bool remove = std::find(m.workingStops.begin(), m.workingStops.end(), t->handle()) !=
                      m.workingStops.end();
        // The end is checked before mixing, so a track that ran out in one buffer is removed in
        // the next. Loops: 0 removes the track, -1 rewinds for ever, n > 0 counts down.
        if (!remove && t->position() >= t->stream()->length()) {
            if (t->loopsLeft() == 0) {
                remove = true;
            } else {
                if (t->loopsLeft() > 0)
                    t->setLoopsLeft(t->loopsLeft() - 1);
                t->rewind();
            }
        }
        if (remove) {
            // The reference goes back to the main thread, which releases it.
            clearIf(m.voiceTrack, t->handle());
            clearIf(m.musicTrack, t->handle());
            t->endDucking();
            m.removed.push_back(t);
            continue;
        }
        t->update(m.accumulator, count);
        // Compacts in place and keeps the order of the tracks that stay.
        m.working[kept++] = t;
    }
    m.working.resize(kept);

    std::lock_guard<std::mutex> lock(m.lock);
    // Tracks played meanwhile follow the ones that were mixed.
    m.working.insert(m.working.end(), m.tracks.begin(), m.tracks.end());
    m.tracks.swap(m.working);
    m.working.clear();
    m.workingStops.clear();
    // The main thread releases these in g_AudioReleaseFinished.
    m.finished.insert(m.finished.end(), m.removed.begin(), m.removed.end());

    // Output with a limiter: a sample that would clip is written at full
    // scale and pulls the gain down to the value that would just have fitted
    // it; the gain then returns towards 1 by 1/32 of the distance per sample.
    double gain = m.limiterGain.load();
    const float volume = m.masterVolume.load();
    for (unsigned int i = 0; i < count; ++i) {
        float scaled = volume * static_cast<float>(m.accumulator[i].sum);
        // The cast truncates toward zero. Example: gain 1 and a sum of 40000 write 32767 and set
        // gain to 32767/40000 = 0.819; the recovery below in the same step brings it to 0.825.
        long long v = static_cast<long long>(gain * static_cast<double>(scaled));
        if (v >= 32768) {
            buffer[i] = 32767;
            gain = gain * 32767.0 / static_cast<double>(v);
        } else if (v < -32768) {
            buffer[i] = -32768;
            gain = gain * -32768.0 / static_cast<double>(v);
        } else {
            buffer[i] = static_cast<short>(v);
        }
        if (gain < 1.0)
            gain = gain + (1.0 - gain) * 0.03125;
    }
    m.limiterGain.store(gain);
}

void AudioMixerInit()
{
    // Must run before any device pulls from updateAudioBuffer; AC_Init does this.
    g_mixer.alloc();
}

void g_AudioReleaseFinished()
{
    MixerState& m = *g_mixer.get();
    std::vector<AudioTrack*> done;
    {
        std::lock_guard<std::mutex> lock(m.lock);
        if (m.finished.empty())
            return;
        // The list is taken under the lock and released outside it, so destructors never run while
        // the output thread may be waiting for the lock.
        done.swap(m.finished);
    }
    for (AudioTrack* t : done)
        t->release();
}

// ---------------------------------------------------------------- game functions

void StopAudioTrack(int track)
{
    g_AudioReleaseFinished();
    // 0 ("no track") and the -1 from g_PlayEffect are ignored.
    if (track <= 0)
        return;
    MixerState& m = *g_mixer.get();
    std::lock_guard<std::mutex> lock(m.lock);
    // Applied when the mixer builds its next buffer.
    m.stopRequests.push_back(track);
}

int PlayWavFile(const char* path, int loops, bool ducking, const engine::CCPoint* position)
{
    (void)loops;  // the track plays once whatever the count
    g_AudioReleaseFinished();
    const char* name = path ? path : "";
    const int volume = 100;  // the level the mixer gives every track
    WaveStream* stream = new WaveStream(name);
    if (position) {
        // The listener stands at the origin; the position is only reported.
        CCLog("%s pos = ( %d/%d ) ( %d/%d ) volume = %d", name, static_cast<int>(position->x),
              static_cast<int>(position->y), 0, 0, volume);
    } else {
        // The length is the stream's, in samples; the loop count plays no part.
        CCLog("%s length = %d volume = %d", name, static_cast<int>(stream->length()), volume);
    }
    AudioTrack* track = new AudioTrack(stream, ducking);
    // The mixer raises it to 100 before mixing.
    track->setLevel(0);  // the mixer sets the level before every buffer
    track->play();
    // Read before release; the mixer's reference from play keeps the track alive.
    int handle = track->handle();
    // Drops the creator's references: the mixer holds the track, and the track holds the stream.
    track->release();
    stream->release();
    return handle;
}

namespace {

bool lookUpSound(const std::string& key, const char* fallbackKey, const char*& fileName,
                 bool& ducking)
{
    const AudioServices& s = getAudioServices();
    if (s.getAudioFileName(key, fileName, ducking))
        return true;
    // The fallback is tried only when key is unknown and a fallback is given.
    return fallbackKey && s.getAudioFileName(fallbackKey, fileName, ducking);
}

} // namespace

void g_PlayBGM(const std::string& key, const char* fallbackKey)
{
    // Music checks the statistics display but not the sound switch, unlike effects.
    if (getAudioServices().isDisplayStats())
        return;
    // The current music stops even if the new key turns out to be unknown.
    g_StopBGM(false);
    const char* fileName = nullptr;
    bool ducking = false;
    if (!lookUpSound(key, fallbackKey, fileName, ducking))
        return;
    // The "music" search path is in force only while PlayWavFile loads the file.
    AudioSearchPathScope music("music");
    g_mixer->musicTrack = PlayWavFile(fileName, 3, ducking, nullptr);
}

void g_StopBGM(bool)
{
    // exchange hands the handle to one caller only.
    int music = g_mixer->musicTrack.exchange(0);
    if (music)
        StopAudioTrack(music);
    else
        g_AudioReleaseFinished();
}

int g_PlayEffect(const std::string& key, const char* fallbackKey, const engine::CCPoint* position)
{
    const AudioServices& s = getAudioServices();
    if (s.isDisplayStats() || !s.isSoundOn())
        return -1;
    const char* fileName = nullptr;
    bool ducking = false;
    if (!lookUpSound(key, fallbackKey, fileName, ducking))
        return -1;
    AudioSearchPathScope music("music");
    return PlayWavFile(fileName, 3, ducking, position);
}

void g_AudioPause()
{
    // The mixer then writes silence and leaves every track where it is.
    g_mixer->paused = true;
    g_AudioReleaseFinished();
}

void g_AudioResume()
{
    g_mixer->paused = false;
    g_AudioReleaseFinished();
}

void setGlobalAudioVolume(int percent)
{
    float v = static_cast<float>(percent) / 100.0f;
    // Clamped: 150 gives 1.0 and -20 gives 0.
    g_mixer->masterVolume = std::min(1.0f, std::max(0.0f, v));
    g_AudioReleaseFinished();
}

int g_GetMusicTrack()
{
    return g_mixer->musicTrack.load();
}

int g_GetVoiceTrack()
{
    return g_mixer->voiceTrack.load();
}

void g_SetVoiceTrack(int track)
{
    // Negative handles are stored as 0.
    g_mixer->voiceTrack = track > 0 ? track : 0;
}

float g_GetMasterVolume()
{
    return g_mixer->masterVolume.load();
}

double g_GetLimiterGain()
{
    return g_mixer->limiterGain.load();
}

int g_GetDuckingCount()
{
    return g_mixer->duckingCount.load();
}

size_t g_GetPlayingTrackCount()
{
    MixerState& m = *g_mixer.get();
    std::lock_guard<std::mutex> lock(m.lock);
    return m.tracks.size();
}
