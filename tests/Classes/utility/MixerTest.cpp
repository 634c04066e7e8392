// The software mixer, driven buffer by buffer the way the output device
// drives it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <thread>

#include <sys/stat.h>

#include "Classes/gdefine.h"
#include "Classes/utility/AudioPlayer.h"
#include "Classes/utility/AudioServices.h"
#include "engine/base/CCGeometry.h"
#include "engine/platform/CCFileUtils.h"
#include "engine/platform/linux/CCFileUtilsLinux.h"
#include "tests/Classes/utility/AudioTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryFolders.h"

namespace mixer_test {

namespace {

// Default number of samples per mix call. A 1500-sample track spans two buffers: 1102 samples in
// the first and 398 in the second.
constexpr unsigned kBuffer = 1102;

// A stream of given samples that notes on which thread it goes away.
class TestStream : public AudioStream {
public:
    explicit TestStream(std::vector<int16_t> samples, std::thread::id* destroyedOn = nullptr)
        : m_destroyedOn(destroyedOn)
    {
        // The length is read before the move below, because the moved-from vector is left with no
        // defined size.
        m_length = samples.size();
        m_samples = std::move(samples);
    }
    // Records which thread ran the destructor, so a test can see where the mixer let the stream
    // go.
    ~TestStream() override
    {
        if (m_destroyedOn)
            *m_destroyedOn = std::this_thread::get_id();
    }

private:
    // Optional out-pointer that the destructor fills in; when it is null, nothing is recorded.
    std::thread::id* m_destroyedOn;
};

// Starts a track on the given samples; returns its handle.
int play(std::vector<int16_t> samples, bool ducking = false, std::thread::id* destroyedOn = nullptr)
{
    // The handle is taken before the test drops its own references with release(). After that, the
    // track can only be reached through its handle.
    auto* stream = new TestStream(std::move(samples), destroyedOn);
    auto* track = new AudioTrack(stream, ducking);
    track->play();
    int handle = track->handle();
    track->release();
    stream->release();
    return handle;
}

std::vector<int16_t> mix(unsigned count = kBuffer)
{
    // The buffer is prefilled with a non-zero value, so a silent result proves that the mixer
    // wrote zeros rather than skipping the buffer.
    std::vector<int16_t> out(count, 12345);
    updateAudioBuffer(out.data(), count);
    return out;
}

std::vector<int16_t> constant(size_t n, int16_t v)
{
    return std::vector<int16_t>(n, v);
}

class MixerTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The application's teardown: every block goes, the mixer's with its
        // tracks, so the next case starts from a fresh mixer.
        resetAudioServices();
        // The services are reset before the blocks are destroyed, so the next case starts with
        // neither the mixer nor the faked services of this one.
        gdefine_base::destoryAll();
    }
};

} // namespace

TEST_F(MixerTest, SilenceWithoutTracks)
{
    auto out = mix();
    EXPECT_EQ(out, std::vector<int16_t>(kBuffer, 0));
}

TEST_F(MixerTest, FullScaleTrackMixesTo12799AndEnds)
{
    testsupport::LogCapture log;
    play(constant(1500, 32767));
    auto first = mix();
    EXPECT_EQ(first, constant(kBuffer, 12799));  // (100 * 32767) >> 8
    auto second = mix();
    for (unsigned i = 0; i < kBuffer; ++i)
        ASSERT_EQ(second[i], i < 1500 - kBuffer ? 12799 : 0) << i;
    // The track ran out during the second buffer but is still counted; only the third call removes
    // it.
    EXPECT_EQ(g_GetPlayingTrackCount(), 1u) << "removed at the buffer after its end";
    mix();
    EXPECT_EQ(g_GetPlayingTrackCount(), 0u);
    EXPECT_DOUBLE_EQ(g_GetLimiterGain(), 1.0) << "a single track never clips";

    // Negative full scale, and a quiet sample, scale the same way.
    play({-32768, -1, 1000});
    auto neg = mix(3);
    // -32768 * 100 = -3276800, and >> 8 gives -12800. -100 >> 8 gives -1, because the shift rounds
    // toward negative infinity. 1000 * 100 >> 8 gives 390.
    EXPECT_EQ(neg, (std::vector<int16_t>{-12800, -1, 390}));
}

TEST_F(MixerTest, OverloadEngagesTheLimiter)
{
    // Three loud tracks: the first sample overloads, then the signal drops.
    std::vector<int16_t> s = constant(400, 8000);
    // Only the first sample overloads: 3 * 12799 = 38397 > 32767. The other samples sum to 3 *
    // 3125 = 9375, which fits.
    s[0] = 32767;
    for (int i = 0; i < 3; ++i)
        play(s);
    auto out = mix(400);

    EXPECT_EQ(out[0], 32767);
    const double sum0 = 3 * 12799;               // 38397
    const int sumRest = 3 * ((100 * 8000) >> 8);  // 9375
    // The limiter model: the gain drops so that the clipped sum just reaches 32767, giving 32767 /
    // 38397 ≈ 0.8534. It then recovers 1/32 of its distance to 1 on each sample. After one step it
    // is ≈ 0.8580, so out[1] = int(0.8580 * 9375) = 8043.
    double gain = 32767.0 / sum0;                 // just fits the clipped sample
    gain += (1.0 - gain) / 32;
    for (int i = 1; i < 400; ++i) {
        ASSERT_EQ(out[i], static_cast<int16_t>(gain * sumRest)) << "sample " << i;
        gain += (1.0 - gain) / 32;
    }
    EXPECT_LT(out[1], sumRest) << "the gain is down after the clip";
    EXPECT_GE(out[399], sumRest - 1) << "and back to (nearly) 1 long after";
    // The gain is not reset between buffers, so the next call starts from where this one stopped.
    EXPECT_NEAR(g_GetLimiterGain(), gain, 1e-12) << "the gain carries into the next buffer";
}

TEST_F(MixerTest, SustainedOverloadSettlesTheGainWhereTheSignalFits)
{
    // Four tracks at negative full scale sum to -51200, which fits at a gain
    // of 0.64. However long the overload lasts, the output stays at full
    // scale and the gain stays just above that value: it does not jump back
    // up on a later clipped sample.
    for (unsigned n : {1000u, 1001u}) {
        // Both an even and an odd length are run. The two mix() calls at the end of each round
        // empty and remove the four tracks before the next round adds its own.
        SCOPED_TRACE(n);
        for (int i = 0; i < 4; ++i)
            play(constant(n, -32768));
        auto out = mix(n);
        for (unsigned i = 0; i < n; ++i)
            ASSERT_LE(out[i], -32767) << i;
        // 32768 / 51200 = 0.64, the largest gain at which the negative sum still fits.
        const double fit = 32768.0 / 51200.0;
        EXPECT_GE(g_GetLimiterGain(), fit - 1e-9);
        // The upper bound is one recovery step above the fit: 0.64 + 0.36 / 32 = 0.65125. If the
        // gain rose further, the next sample would clip again.
        EXPECT_LE(g_GetLimiterGain(), fit + (1.0 - fit) / 32 + 1e-9);
        mix();
        mix();
    }
}

TEST_F(MixerTest, MasterVolumeScalesTheOutput)
{
    struct Case {
        int percent;
        float volume;
        int16_t sample;
    };
    // Percentages are clamped to 0..100, as the 150 and -5 cases show. At 50 the sample is 50 *
    // 32767 >> 8 = 6399.
    const Case cases[] = {{100, 1.0f, 12799}, {50, 0.5f, 6399}, {150, 1.0f, 12799}, {-5, 0.0f, 0},
                          {0, 0.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        setGlobalAudioVolume(c.percent);
        EXPECT_EQ(g_GetMasterVolume(), c.volume);
        play(constant(10, 32767));
        EXPECT_EQ(mix(10), constant(10, c.sample));
        // A second buffer removes the spent 10-sample track before the next case plays its own.
        // The volume set here carries into the next case.
        mix(10);
    }
}

TEST_F(MixerTest, DuckingTrackLowersTheOthersWhileItPlays)
{
    // The voice first, so that the buffer in which it is removed mixes the
    // music at full level again.
    play(constant(500, 32767), true);
    play(constant(3000, 32767));
    EXPECT_EQ(g_GetDuckingCount(), 1);
    auto out = mix();
    // The voice level is computed in float as shown, giving 16062. While the voice plays, the
    // music uses >> 10 instead of >> 8, which gives 3199.
    const int voice = static_cast<int>(100 * 1.25f / 255.0f * 32767);  // 16062
    for (unsigned i = 0; i < kBuffer; ++i)
        ASSERT_EQ(out[i], i < 500 ? voice + 3199 : 3199) << i;  // (100 * s) >> 10 while ducked
    // The 500-sample voice ended in the first buffer. The music has 3000 - 1102 = 1898 samples
    // left, so it fills this whole buffer at the undimmed 12799 and the ducking count is back to
    // 0.
    out = mix();
    EXPECT_EQ(out, constant(kBuffer, 12799));
    EXPECT_EQ(g_GetDuckingCount(), 0);
}

TEST_F(MixerTest, StopRequestsAndHandles)
{
    int a = play(constant(5000, 1000));
    int b = play(constant(5000, 2000));
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    auto both = mix(10);
    // The shift binds more loosely than the product, so this is 390 + 781 = 1171.
    EXPECT_EQ(both[0], (100 * 1000 >> 8) + (100 * 2000 >> 8));

    // Handles that name no playing track are ignored. Both tracks are constant, so the output
    // repeats exactly.
    StopAudioTrack(987654);  // names nothing
    StopAudioTrack(-1);
    EXPECT_EQ(mix(10), both);

    StopAudioTrack(a);
    EXPECT_EQ(g_GetPlayingTrackCount(), 2u) << "a stopped track plays until the next buffer";
    // The stopped track adds nothing to this buffer and is gone after it.
    EXPECT_EQ(mix(10), constant(10, 100 * 2000 >> 8));
    EXPECT_EQ(g_GetPlayingTrackCount(), 1u);

    // A handle is never given again, so an old one cannot stop a new track.
    int c = play(constant(5000, 3000));
    EXPECT_NE(c, a);
    // a's handle is still unknown to the mixer, so c keeps playing beside b.
    StopAudioTrack(a);
    EXPECT_EQ(mix(10)[0], (100 * 2000 >> 8) + (100 * 3000 >> 8));
}

TEST_F(MixerTest, EmptyStreamIsRemovedSilently)
{
    // A zero-length stream neither adds samples nor stays in the track list.
    play({});
    EXPECT_EQ(mix(), std::vector<int16_t>(kBuffer, 0));
    EXPECT_EQ(g_GetPlayingTrackCount(), 0u);
}

TEST_F(MixerTest, PauseHoldsEverything)
{
    // A ramp of i * 256 mixes to exactly i * 100, so each output value shows which sample was
    // played: a[99] = 9900 and b[0] = 10000.
    std::vector<int16_t> s(300);
    for (int i = 0; i < 300; ++i)
        s[i] = static_cast<int16_t>(i * 256);
    play(s);
    auto a = mix(100);
    g_AudioPause();
    // While paused, the output is silence and the track's position does not advance.
    EXPECT_EQ(mix(100), std::vector<int16_t>(100, 0));
    g_AudioResume();
    auto b = mix(100);
    EXPECT_EQ(a[99] + 100, b[0]) << "the track goes on where it was";
}

TEST_F(MixerTest, FinishedTracksAreReleasedOnTheMainThread)
{
    std::thread::id destroyedOn;
    play(constant(50, 100), false, &destroyedOn);
    // The whole 50-sample track ends and is removed on another thread. The unchanged default id
    // shows that its stream was not destroyed there.
    std::thread output([] {
        for (int i = 0; i < 3; ++i)
            mix(kBuffer);
    });
    output.join();
    EXPECT_EQ(g_GetPlayingTrackCount(), 0u);
    EXPECT_EQ(destroyedOn, std::thread::id()) << "not released on the output thread";
    // Finished tracks are only destroyed here, on the thread that calls this.
    g_AudioReleaseFinished();
    EXPECT_EQ(destroyedOn, std::this_thread::get_id());
}

namespace {

// Function-local statics hold the fake services' state, because the callbacks below capture
// nothing.
std::map<std::string, std::string>& soundTable()
{
    static std::map<std::string, std::string> table;
    return table;
}
std::vector<std::string>& searchPathsSeen()
{
    static std::vector<std::string> seen;
    return seen;
}
std::vector<std::string>& pathStack()
{
    static std::vector<std::string> s;
    return s;
}
// Flags read by the isSoundOn and isDisplayStats callbacks, changed by the tests between calls.
bool g_soundOn = true;
bool g_stats = false;

bool fakeLookup(const std::string& key, const char*& fileName, bool& ducking)
{
    auto it = soundTable().find(key);
    if (it == soundTable().end())
        return false;
    fileName = it->second.c_str();
    ducking = false;
    return true;
}

bool fakeRead(const char* path, std::vector<unsigned char>& data)
{
    // Records the innermost pushed search path at each read, or "-" when none is pushed, so a test
    // can check which folder a read happened under.
    searchPathsSeen().push_back(pathStack().empty() ? std::string("-") : pathStack().back());
    // Only "click.wav" exists; every other name fails as a missing file would.
    if (std::string(path) != "click.wav")
        return false;
    // 2000 full-scale samples: longer than one buffer and shorter than two.
    data = audiotest::pcmWav(constant(2000, 32767));
    return true;
}

AudioServices fakeServices()
{
    // Value-initialized, so any callback left unassigned stays empty.
    AudioServices s{};
    s.getAudioFileName = fakeLookup;
    s.isSoundOn = [] { return g_soundOn; };
    s.isDisplayStats = [] { return g_stats; };
    s.readFile = fakeRead;
    s.pushSearchPath = [](const char* p) { pathStack().push_back(p); };
    s.popSearchPath = [](const char*) { pathStack().pop_back(); };
    return s;
}

} // namespace

TEST_F(MixerTest, EffectsAndMusicByKey)
{
    soundTable() = {{"click", "click.wav"}, {"broken", "missing.wav"}};
    searchPathsSeen().clear();
    g_soundOn = true;
    g_stats = false;
    setAudioServices(fakeServices());
    testsupport::LogCapture log;

    // Neither key, nor the null second key, is in the table, so nothing plays and -1 comes back.
    EXPECT_EQ(g_PlayEffect("nothing", nullptr, nullptr), -1);
    EXPECT_EQ(g_PlayEffect("nothing", "also nothing", nullptr), -1);
    int effect = g_PlayEffect("nothing", "click", nullptr);
    EXPECT_GT(effect, 0) << "the fallback key plays";
    EXPECT_EQ(searchPathsSeen(), std::vector<std::string>{"music"});
    // The logged length is the stream's sample count, 2000.
    EXPECT_TRUE(log.contains("click.wav length = 2000 volume = 100")) << "the stream's samples, not the loop count";

    engine::CCPoint where(12.7f, -3.2f);
    int placed = g_PlayEffect("click", nullptr, &where);
    EXPECT_GT(placed, effect);
    // The position is logged with each coordinate cut to an integer: 12.7 becomes 12 and -3.2
    // becomes -3.
    EXPECT_TRUE(log.contains("click.wav pos = ( 12/-3 ) ( 0/0 ) volume = 100"));

    g_soundOn = false;
    // With sound off, and then with statistics shown, effects return -1.
    EXPECT_EQ(g_PlayEffect("click", nullptr, nullptr), -1);
    g_soundOn = true;
    g_stats = true;
    EXPECT_EQ(g_PlayEffect("click", nullptr, nullptr), -1);
    g_PlayBGM("click", nullptr);
    EXPECT_EQ(g_GetMusicTrack(), 0) << "no music while the statistics show";
    g_stats = false;

    // Music: a missing file is a silent track that the next buffer removes.
    StopAudioTrack(effect);
    // Both effects are stopped and a buffer is mixed so that they are gone before the music
    // checks, which expect silence.
    StopAudioTrack(placed);
    mix();
    // "broken" names missing.wav, which fakeRead refuses. A track is still made and then dropped
    // at the next buffer.
    g_PlayBGM("broken", nullptr);
    EXPECT_GT(g_GetMusicTrack(), 0);
    EXPECT_EQ(mix(), std::vector<int16_t>(kBuffer, 0));
    EXPECT_EQ(g_GetMusicTrack(), 0) << "the music's track is forgotten when it ends";

    g_PlayBGM("click", nullptr);
    int music = g_GetMusicTrack();
    EXPECT_GT(music, 0);
    EXPECT_EQ(mix()[0], 12799);
    // An unknown key still stops the current music before the lookup fails.
    g_PlayBGM("unknown", nullptr);
    EXPECT_EQ(g_GetMusicTrack(), 0) << "new music stops the old even when the key is unknown";
    EXPECT_EQ(mix(), std::vector<int16_t>(kBuffer, 0));

    g_PlayBGM("click", nullptr);
    // After these two buffers all 2000 samples are played (1102 + 898), but the track is still
    // listed until the next buffer.
    mix();
    mix();
    EXPECT_GT(g_GetMusicTrack(), 0);
    mix();  // 2000 samples are done: the track goes
    EXPECT_EQ(g_GetMusicTrack(), 0) << "music that ended by itself leaves no track behind";
    g_StopBGM(true);  // harmless
    int next = g_PlayEffect("click", nullptr, nullptr);
    // If g_StopBGM had stopped a track through the stale handle, this effect would be silent.
    EXPECT_EQ(mix(10), constant(10, 12799)) << "stopping stale music touches no other track";
    StopAudioTrack(next);
}

TEST_F(MixerTest, MusicFileIsFoundUnderTheMusicSearchPath)
{
    // A resource folder with music/theme.wav; only the sound table is faked.
    const std::string root = testsupport::makeTemporaryFolder("mixer_res_");
    ASSERT_FALSE(root.empty());
    // The file is written under "music" so that it is found only while that folder is pushed as a
    // search path.
    ASSERT_EQ(::mkdir((root + "/music").c_str(), 0755), 0);
    {
        auto bytes = audiotest::pcmWav(constant(2000, 32767));
        FILE* f = std::fopen((root + "/music/theme.wav").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // Resources and data are pointed at the temporary folder, so the real file utilities look only
    // there.
    engine::CCFileUtilsLinux::setResourceDirectory(root);
    engine::CCFileUtilsLinux::setDataDirectory(root + "/data");
    soundTable() = {{"theme", "theme.wav"}};
    AudioServices s{};
    s.getAudioFileName = fakeLookup;
    setAudioServices(s);
    // This snapshot is compared after playback to show that the pushed music path was popped
    // again.
    auto pathsBefore = engine::CCFileUtils::sharedFileUtils()->getSearchPaths();

    testsupport::LogCapture log;
    g_PlayBGM("theme", nullptr);
    EXPECT_GT(g_GetMusicTrack(), 0);
    EXPECT_EQ(mix(10), constant(10, 12799));
    EXPECT_EQ(engine::CCFileUtils::sharedFileUtils()->getSearchPaths(), pathsBefore)
        << "the music folder is searched only during the call";
    EXPECT_FALSE(log.contains("cannot read"));

    // The shared file utilities are dropped so that later cases do not keep the deleted folder as
    // their resource directory.
    engine::CCFileUtils::purgeFileUtils();
    EXPECT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

} // namespace mixer_test
