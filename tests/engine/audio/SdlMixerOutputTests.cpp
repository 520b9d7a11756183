/*
 * Opens SdlMixerOutput under an SDL audio driver chosen through the environment, so the tests need
 * no sound hardware. One test names a driver that does not exist and checks that each later call
 * is harmless; the other uses SDL's dummy driver and checks that voices are independent. The
 * driver must be set before Open().
 */
#include "engine/audio/SdlMixerOutput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/Log.h"

namespace {

/// SDL_AUDIODRIVER set for one test and put back after it.
class AudioDriver {
public:
    // The old value is copied into a string first, because setenv may invalidate the pointer
    // getenv returned.
    explicit AudioDriver(const char* name) {
        if (const char* was = std::getenv("SDL_AUDIODRIVER")) was_ = was;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        // An empty optional means the variable was not set at all, which is restored by unsetting
        // it, not by an empty value.
        if (was_) setenv("SDL_AUDIODRIVER", was_->c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::optional<std::string> was_;
};

// One second of stereo, long enough for an unlooped voice to be still sounding when the test asks
// about it.
Engine::PcmClipPtr Tone() {
    auto clip = std::make_shared<Engine::PcmClip>();
    clip->name = "tone";
    clip->samples.assign(static_cast<size_t>(Engine::kAudioRate) * 2, 1000);
    return clip;
}

TEST(SdlMixerOutputTest, ADeviceThatCannotOpenLeavesTheGameSilentWithOneWarning) {
    // Declared before the device, so it is destroyed after it and the variable stays in place for
    // the device's whole life.
    AudioDriver driver("no-such-driver");
    Engine::LogCapture log;
    Engine::SdlMixerOutput device;
    EXPECT_FALSE(device.Open());
    EXPECT_FALSE(device.IsOpen());
    EXPECT_EQ(log.Count("the game runs silent"), 1u);
    // Everything the sources ask of it is refused quietly.
    const uint64_t voice = device.Start(Tone(), 1.0f, true);
    // Zero is the id of no voice, and the calls below pass it on just as a source would.
    EXPECT_EQ(voice, 0u);
    EXPECT_FALSE(device.IsPlaying(voice));
    device.SetVolume(voice, 0.5f);
    device.SetMasterVolume(0.0f);
    device.Stop(voice);
    device.StopAll();
    // The count is still one: using the closed device adds no further warnings.
    EXPECT_EQ(log.Count("the game runs silent"), 1u);
}

TEST(SdlMixerOutputTest, VoicesPlayUntilStoppedAndEachVoiceIsItsOwn) {
    AudioDriver driver("dummy");
    Engine::SdlMixerOutput device;
    ASSERT_TRUE(device.Open());
    const Engine::PcmClipPtr tone = Tone();
    const uint64_t loop = device.Start(tone, 0.5f, true);
    const uint64_t once = device.Start(tone, 0.5f, false);
    ASSERT_NE(loop, 0u);
    ASSERT_NE(once, 0u);
    EXPECT_NE(loop, once);
    EXPECT_TRUE(device.IsPlaying(loop));
    device.Stop(loop);
    EXPECT_FALSE(device.IsPlaying(loop));
    EXPECT_TRUE(device.IsPlaying(once)) << "stopping one voice leaves the other";
    EXPECT_FALSE(device.IsPlaying(0));
    device.StopAll();
    EXPECT_FALSE(device.IsPlaying(once));
    EXPECT_EQ(device.Start(nullptr, 1.0f, false), 0u) << "a clip that could not be read plays nothing";
}

} // namespace
