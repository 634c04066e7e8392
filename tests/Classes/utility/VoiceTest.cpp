// Voice messages: G.729 Annex A encoding of recordings, decoding of received
// messages, and their playback on a track that lowers the other sounds.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Classes/gdefine.h"
#include "Classes/utility/AudioPlayer.h"
#include "Classes/utility/G729Stream.h"
#include "tests/Classes/utility/AudioTestSupport.h"
#include "tests/support/LogCapture.h"

namespace voice_test {

using audiotest::tone;

namespace {

// Encodes with an encoder of its own: the process's shared one carries its
// state over from the recordings of earlier tests.
std::vector<unsigned char> encode(const std::vector<int16_t>& pcm)
{
    G729Encoder encoder;
    return encoder.encode(reinterpret_cast<const unsigned char*>(pcm.data()), static_cast<unsigned int>(pcm.size() * 2));
}

class VoiceTest : public ::testing::Test {
protected:
    void TearDown() override { gdefine_base::destoryAll(); }
};

} // namespace

TEST_F(VoiceTest, RecordingOfBBytesEncodesToWholeFrames)
{
    // Each recording sits at the very end of its own allocation, so a read
    // past it would be caught by the address sanitizer.
    for (unsigned int b : {0u, 1u, 2u, 159u, 160u, 161u, 1000u, 22050u}) {
        SCOPED_TRACE(b);
        std::unique_ptr<unsigned char[]> pcm(new unsigned char[b ? b : 1]);
        for (unsigned int i = 0; i < b; ++i)
            pcm[i] = static_cast<unsigned char>(i * 7);
        auto out = G729EncodeRecording(pcm.get(), b);
        EXPECT_EQ(out.size(), (b + 159) / 160 * 10);
    }
}

TEST_F(VoiceTest, PartialLastFrameIsPaddedWithSilence)
{
    // 101 bytes: one whole frame, then 20 samples and a half. Two fresh
    // encoders must agree with an explicitly padded copy.
    auto pcm = tone(160);
    std::vector<unsigned char> bytes(reinterpret_cast<unsigned char*>(pcm.data()),
                                     reinterpret_cast<unsigned char*>(pcm.data()) + 201);
    std::vector<unsigned char> padded = bytes;
    padded.resize(320, 0);
    G729Encoder a, b;
    auto fromPartial = a.encode(bytes.data(), 201);
    auto fromPadded = b.encode(padded.data(), 320);
    ASSERT_EQ(fromPartial.size(), 20u);
    EXPECT_EQ(fromPartial, fromPadded);
}

TEST_F(VoiceTest, MessageDecodesToEightSamplesPerByte)
{
    auto frames = encode(tone(800));
    ASSERT_EQ(frames.size(), 100u);

    G729Stream* twenty = new G729Stream(frames.data(), 20);
    EXPECT_EQ(twenty->length(), 160u);  // about 14.5 ms
    twenty->release();

    G729Stream* empty = new G729Stream(nullptr, 0);
    EXPECT_EQ(empty->length(), 0u);
    empty->release();

    // The decoded voice resembles what was recorded (after the codec's delay).
    G729Stream* whole = new G729Stream(frames.data(), 100);
    ASSERT_EQ(whole->length(), 800u);
    double energy = 0;
    for (unsigned i = 400; i < 800; ++i)
        energy += static_cast<double>(whole->samples()[i]) * whole->samples()[i];
    double rms = std::sqrt(energy / 400);
    EXPECT_GT(rms, 2000.0);
    EXPECT_LT(rms, 12000.0);
    whole->release();
}

TEST_F(VoiceTest, TrailingPieceShorterThanAFrameIsDropped)
{
    auto frames = encode(tone(240));
    ASSERT_EQ(frames.size(), 30u);
    testsupport::LogCapture log;
    // 25 bytes: two frames and 5 bytes that are not a frame.
    std::unique_ptr<unsigned char[]> data(new unsigned char[25]);
    std::memcpy(data.get(), frames.data(), 25);
    G729Stream* s = new G729Stream(data.get(), 25);
    EXPECT_EQ(s->length(), 200u);
    for (unsigned i = 160; i < 200; ++i)
        ASSERT_EQ(s->samples()[i], 0) << i;
    EXPECT_EQ(log.count("not whole 10-byte frames"), 1);
    s->release();
}

TEST_F(VoiceTest, VoiceMessagePlaysDuckingAndReplacesTheOneBefore)
{
    auto frames = encode(tone(1600));
    G729Stream* reference = new G729Stream(frames.data(), 200);

    PlayG729Stream(frames.data(), 200);
    int first = g_GetVoiceTrack();
    EXPECT_GT(first, 0);
    EXPECT_EQ(g_GetDuckingCount(), 1);

    std::vector<short> out(1102);
    updateAudioBuffer(out.data(), 1102);
    const float duck = 100 * 1.25f / 255.0f;
    for (unsigned i = 0; i < 1102; ++i)
        ASSERT_EQ(out[i], static_cast<int>(duck * reference->samples()[i])) << i;

    // A second message stops the first and plays from its start.
    PlayG729Stream(frames.data(), 200);
    int second = g_GetVoiceTrack();
    EXPECT_NE(second, first);
    updateAudioBuffer(out.data(), 1102);
    for (unsigned i = 0; i < 1102; ++i)
        ASSERT_EQ(out[i], static_cast<int>(duck * reference->samples()[i])) << i;
    g_AudioReleaseFinished();
    EXPECT_EQ(g_GetDuckingCount(), 1) << "only the playing message lowers the others";

    updateAudioBuffer(out.data(), 1102);  // samples 1102..1599: the end
    updateAudioBuffer(out.data(), 1102);  // removed
    EXPECT_EQ(g_GetVoiceTrack(), 0);
    EXPECT_EQ(g_GetDuckingCount(), 0);
    reference->release();
}

TEST_F(VoiceTest, EmptyVoiceMessageIsRemovedWithoutSound)
{
    PlayG729Stream(nullptr, 0);
    std::vector<short> out(1102, 7);
    updateAudioBuffer(out.data(), 1102);
    EXPECT_EQ(out, std::vector<short>(1102, 0));
    EXPECT_EQ(g_GetVoiceTrack(), 0);
    EXPECT_EQ(g_GetPlayingTrackCount(), 0u);
}

} // namespace voice_test
