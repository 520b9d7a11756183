/*
 * Drives RecordingOutput by hand: voices are started, Advance mixes the given span of time into
 * Samples(), and the tests read the mix back at chosen moments. No real time passes, so sample
 * values can be checked exactly. The last test covers AudioClips::DecodeFile, which reports
 * failure as a null clip with a reason.
 */
#include "engine/audio/RecordingOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Samples are interleaved stereo, so a clip of n frames holds 2n values; a constant level makes
// the expected mix plain arithmetic.
Engine::PcmClipPtr Constant(int16_t value, size_t frames) {
    auto clip = std::make_shared<Engine::PcmClip>();
    clip->name = "constant";
    clip->samples.assign(frames * 2, value);
    return clip;
}

// Turns the time into a whole frame first and then doubles it, which lands on the left sample. A
// time past the end of the recording makes at() throw.
int16_t LeftAt(const Engine::RecordingOutput& r, double seconds) {
    return r.Samples().at(static_cast<size_t>(seconds * Engine::kAudioRate) * 2);
}

TEST(RecordingOutputTest, AVoiceSoundsFromTheMomentItStartsAndLoopsOrEnds) {
    Engine::RecordingOutput r;
    r.Advance(0.5);
    const uint64_t once = r.Start(Constant(1000, 4410), 1.0f, false);   // 0.1 s
    const uint64_t loop = r.Start(Constant(100, 441), 0.5f, true);       // 10 ms, looped
    r.Advance(0.5);
    EXPECT_EQ(LeftAt(r, 0.25), 0);
    // 1000 x 1.0 + 100 x 0.5 = 1050, read 0.05 s into the one-shot's 0.1 s.
    EXPECT_EQ(LeftAt(r, 0.55), 1050);   // both voices, the loop at half volume
    EXPECT_EQ(LeftAt(r, 0.95), 50);     // the one-shot ended, the loop goes on
    EXPECT_FALSE(r.IsPlaying(once));
    EXPECT_TRUE(r.IsPlaying(loop));
    EXPECT_NEAR(r.Seconds(), 1.0, 1e-4);

    r.SetMasterVolume(0.0f);   // sound off: the run goes on in silence
    r.Advance(0.1);
    EXPECT_EQ(LeftAt(r, 1.05), 0);
    // Full volume is restored before the stop, so the silence read at 1.15 s can only come from
    // the stopped voice.
    r.SetMasterVolume(1.0f);
    r.Stop(loop);
    r.Advance(0.1);
    EXPECT_EQ(LeftAt(r, 1.15), 0);

    // Overlapping voices clip instead of wrapping round.
    r.Start(Constant(30000, 4410), 1.0f, false);
    r.Start(Constant(30000, 4410), 1.0f, false);
    r.Advance(0.05);
    // 30000 + 30000 = 60000 is held at the 16-bit maximum; wrapped round it would be -5536.
    EXPECT_EQ(r.Samples().back(), 32767);
}

TEST(RecordingOutputTest, FramesOfOneSixtiethAddUpToTheRunsLength) {
    Engine::RecordingOutput r;
    // 1/60 has no exact binary form, so rounding down in each call could lose frames over 600
    // calls.
    for (int i = 0; i < 600; ++i) r.Advance(1.0 / 60.0);
    EXPECT_EQ(r.Samples().size() / 2, static_cast<size_t>(10 * Engine::kAudioRate));

    const std::string path = ::testing::TempDir() + "recording.wav";
    std::string error;
    ASSERT_TRUE(r.WriteWav(path, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 44-byte header, then two bytes for each sample.
    EXPECT_EQ(bytes.size(), 44 + r.Samples().size() * 2);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    std::remove(path.c_str());
    EXPECT_FALSE(r.WriteWav("/nonexistent-folder/x.wav", &error));
    EXPECT_FALSE(error.empty());
}

TEST(AudioClipsTest, AClipThatCannotBeReadIsNullWithItsReason) {
    std::string error;
    EXPECT_EQ(Engine::AudioClips::DecodeFile("/nonexistent/clip.ogg", &error), nullptr);
    EXPECT_EQ(error, "no such file");
    const std::string path = ::testing::TempDir() + "not-ogg.ogg";
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // DecodeFile opens it.
    std::ofstream(path) << "plain text";
    EXPECT_EQ(Engine::AudioClips::DecodeFile(path, &error), nullptr);
    EXPECT_EQ(error, "not an Ogg Vorbis file");
    std::remove(path.c_str());
}

} // namespace
