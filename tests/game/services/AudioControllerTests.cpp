/*
 * Checks which sounds and haptics AudioController lets through, by replacing the audio and haptic
 * devices with recorders. HeardOutput keeps a record of each voice started, and CountedRumble
 * counts rumbles. Build assembles a small scene around the controller, while the last test loads
 * the real game scene instead. The tests then switch sound or vibration, play clips and let frames
 * pass, and compare the recorded voices, log lines and rumbles with what should have reached the
 * devices.
 */
#include "game/services/AudioController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/GameRunFixture.h"
#include "engine/audio/AudioOutput.h"
#include "engine/core/Component.h"
#include "engine/platform/HapticDevice.h"
#include "engine/platform/Log.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/AdFlowState.h"
#include "game/services/AudioHelpers.h"
#include "game/services/FeedbackManager.h"

using Tolvar::Utils::UserPrefs;

namespace {

/// An output that keeps what was asked of it, as the device would play it.
class HeardOutput final : public Engine::IAudioOutput {
public:
    struct Voice {
        std::string clip;
        float volume;
        bool loop;
        bool playing = true;
    };
    std::map<uint64_t, Voice> voices;
    float master = 1.0f;

    uint64_t Start(const Engine::PcmClipPtr& clip, float volume, bool loop) override {
        // Ids begin at 1, which leaves 0 to mean that nothing was started.
        if (!clip) return 0;
        voices[++next_] = {clip->name, volume, loop};
        return next_;
    }
    void Stop(uint64_t v) override {
        if (voices.count(v)) voices[v].playing = false;
    }
    void SetVolume(uint64_t v, float volume) override {
        if (voices.count(v)) voices[v].volume = volume;
    }
    // One-shots are reported as finished at once, because no time passes in this output; only a
    // loop keeps playing until it is stopped.
    bool IsPlaying(uint64_t v) const override {
        auto it = voices.find(v);
        return it != voices.end() && it->second.playing && it->second.loop;
    }
    void SetMasterVolume(float v) override { master = v; }
    void StopAll() override {
        for (auto& [_, v] : voices) v.playing = false;
    }

    std::vector<std::string> Started() const {
        std::vector<std::string> names;
        for (const auto& [_, v] : voices) names.push_back(v.clip);
        return names;
    }
    /// Voices still sounding (loops not stopped).
    std::vector<std::string> Sounding() const {
        std::vector<std::string> names;
        for (const auto& [_, v] : voices)
            if (v.playing && v.loop && v.volume > 0.0f) names.push_back(v.clip);
        return names;
    }

private:
    uint64_t next_ = 0;
};

class CountedRumble final : public Engine::IHapticDevice {
public:
    int rumbles = 0;
    void Rumble(float, double) override { ++rumbles; }
};

// Lets a test choose whether the Matrix event is running, which decides between the two music
// clips.
class MatrixFlow final : public Engine::Component, public IAdFlowState {
public:
    bool matrix = false;
    bool MatrixModeRunning() const override { return matrix; }
    bool WeaponOfferWatched() const override { return false; }
};

class AudioControllerTest : public GameRunTest {
protected:
    // The recorders are members of the fixture and are installed by address, so TearDown has to
    // remove them before the fixture is destroyed.
    void SetUp() override {
        GameRunTest::SetUp();
        Engine::AudioOutput::Install(&heard);
        Engine::HapticDevice::Install(&rumble);
    }
    void TearDown() override {
        Engine::HapticDevice::Remove(&rumble);
        Engine::AudioOutput::Remove(&heard);
        GameRunTest::TearDown();
    }

    /// The controller as the game scene has it: two sources, two marks, the clips of data/audio.
    AudioController* Build(bool matrix = false) {
        Engine::GameObject* o = Engine::GameObject::Create("Audio");
        o->AddComponent<MatrixFlow>()->matrix = matrix;
        // The flow and the feedback manager are put on the object before the controller, so both
        // exist when it starts.
        o->AddComponent<FeedbackManager>();
        audio = o->AddComponent<AudioController>();
        music = Engine::GameObject::Create("Music", o->transform())->AddComponent<Engine::AudioSource>();
        music->volume = AudioController::kMusicVolume;
        sfx = Engine::GameObject::Create("Sfx", o->transform())->AddComponent<Engine::AudioSource>();
        audio->musicAudioSource.Reset(music);
        audio->sfxAudioSource.Reset(sfx);
        audioMark = Engine::GameObject::Create("AudioOff");
        vibrationMark = Engine::GameObject::Create("VibrationOff");
        audio->AudioOffCizgisi.Reset(audioMark);
        audio->VibrationOffCizgisi.Reset(vibrationMark);
        audio->Music = "Music";
        audio->MusicMatrixMode = "MusicMatrixMode";
        audio->HumanHit = {"HumanHit1", "HumanHit2", "HumanHit3"};
        audio->ChestOpen = "ChestOpen";
        // One frame lets the components start; the stored sound setting and the music are applied
        // by the time Build returns.
        Frames(1);
        return audio;
    }

    HeardOutput heard;
    CountedRumble rumble;
    AudioController* audio = nullptr;
    Engine::AudioSource* music = nullptr;
    Engine::AudioSource* sfx = nullptr;
    Engine::GameObject* audioMark = nullptr;
    Engine::GameObject* vibrationMark = nullptr;
};

// Runs once for each kind of level. With sound stored as off no voice is even opened, so the music
// heard after the tap must have been started by the tap itself.
TEST_F(AudioControllerTest, StoredSoundOffStartsMutedAndTappingTurnsItOnWithTheRightMusic) {
    for (bool matrix : {false, true}) {
        SCOPED_TRACE(matrix ? "Matrix event" : "normal level");
        ResetRun();
        // Clears what the previous pass recorded; the checks below rely on the music being the
        // first voice in the map.
        heard.voices.clear();
        UserPrefs::SetSound(false);
        Build(matrix);
        EXPECT_TRUE(audioMark->activeSelf());
        EXPECT_FALSE(vibrationMark->activeSelf());
        EXPECT_TRUE(music->mute);
        EXPECT_TRUE(sfx->mute);
        EXPECT_EQ(audio->MixerVolume(), 0.0f);
        EXPECT_EQ(heard.master, 0.0f);
        EXPECT_TRUE(heard.Started().empty());

        audio->ToggleAudio(false);   // the argument is ignored: the tap flips
        EXPECT_TRUE(UserPrefs::GetSound());
        EXPECT_FALSE(audioMark->activeSelf());
        EXPECT_EQ(heard.master, 1.0f);
        EXPECT_EQ(heard.Sounding(), std::vector<std::string>{matrix ? "MusicMatrixMode" : "Music"});

        // True silences the music through its volume, and false brings back kMusicVolume on the
        // same first voice.
        audio->MusicVolume(true);
        EXPECT_TRUE(heard.Sounding().empty());
        audio->MusicVolume(false);
        EXPECT_FLOAT_EQ(heard.voices.begin()->second.volume, AudioController::kMusicVolume);
    }
}

TEST_F(AudioControllerTest, EffectsPickUniformlyAndPlayOnlyWithSoundOnWhileTheHapticFollowsEitherWay) {
    Build();
    std::map<std::string, int> picks;
    // 300 picks from three clips should give about 100 each. The limits accept 71 to 129, wide
    // enough for chance but too narrow for a pick that favours or skips a clip.
    for (int i = 0; i < 300; ++i) audio->PlayAudioClip(audio->HumanHit, HapticType::None);
    for (const std::string& clip : heard.Started()) ++picks[clip];
    ASSERT_EQ(picks.size(), 4u);   // the music and the three hits
    for (const char* hit : {"HumanHit1", "HumanHit2", "HumanHit3"}) {
        EXPECT_GT(picks[hit], 70) << hit;
        EXPECT_LT(picks[hit], 130) << hit;
    }

    audio->SetAudio(false);
    const size_t before = heard.voices.size();
    Engine::LogCapture log;
    audio->PlayAudioClip(audio->ChestOpen, HapticType::Success);
    EXPECT_EQ(heard.voices.size(), before);
    EXPECT_EQ(log.Count("VIBRATION STARTED : Success"), 1u);
    // The 300 earlier calls passed HapticType::None and caused no rumble, so the total is the
    // single Success, which came through although sound was off.
    EXPECT_EQ(rumble.rumbles, 1);
}

TEST_F(AudioControllerTest, AMissingClipOrAnEmptyListPlaysNothingAndIsReportedOncePerName) {
    Build();
    // Three ways to have nothing to play: a list emptied here, a scream list that Build does not
    // fill, and a name with no clip behind it. Three rounds must still log one line for each.
    audio->ThrowSound.clear();
    audio->ArrowHit = "NoSuchClip";
    Engine::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        audio->PlayThrowSound();
        audio->PlayScreamWoman();
        audio->PlayAudioClip(audio->ArrowHit, HapticType::None);
    }
    EXPECT_EQ(log.Count("no clip for ThrowSound"), 1u);
    EXPECT_EQ(log.Count("no clip for WomanScream"), 1u);
    EXPECT_EQ(log.Count("\"NoSuchClip\" cannot be played"), 1u);
    EXPECT_EQ(heard.Started(), std::vector<std::string>{"Music"});
}

TEST_F(AudioControllerTest, SoundOffStopsEveryLoopTheClipPlayersAndHelpersStartedAndOnBringsThemBack) {
    Build();
    Engine::GameObject* o = Engine::GameObject::Create("Fan");
    ClipPlayer* player = o->AddComponent<ClipPlayer>();
    Engine::AudioSource* own = o->AddComponent<Engine::AudioSource>();
    player->Clip = {"DeathMachineGunRecharge"};
    player->IsLoop = true;
    player->Source.Reset(own);
    Engine::GameObject* h = Engine::GameObject::Create("Radio");
    Engine::AudioSource* radio = h->AddComponent<Engine::AudioSource>();
    radio->clip = "ChestOpen";
    radio->loop = true;
    h->AddComponent<AudioHelper>()->AudioSource.Reset(radio);
    // Started before the frame in which the ClipPlayer begins its own loop, which fixes the order
    // expected below: music, radio, fan.
    radio->Play();
    Frames(1);
    EXPECT_EQ(heard.Sounding(), (std::vector<std::string>{"Music", "ChestOpen", "DeathMachineGunRecharge"}));

    audio->SetAudio(false);
    EXPECT_TRUE(heard.Sounding().empty());
    EXPECT_FALSE(own->isPlaying());
    EXPECT_FALSE(radio->isPlaying());

    audio->SetAudio(true);
    const std::vector<std::string> back = heard.Sounding();
    // A count of 1 catches both a loop that stayed silent and one that was started twice.
    EXPECT_EQ(std::count(back.begin(), back.end(), "Music"), 1);
    EXPECT_EQ(std::count(back.begin(), back.end(), "DeathMachineGunRecharge"), 1);
}

// The first haptic of a type opens a 25-second window in which repeats of that type are dropped.
// HeavyImpact passes during RigidImpact's window, so two rumbles are expected from three calls.
TEST_F(AudioControllerTest, HapticsOfATypeAreHeldForTwentyFiveSecondsAndTypesAreIndependent) {
    Build();
    Engine::LogCapture log;
    AudioController::Haptic(HapticType::RigidImpact);
    Seconds(1.0);
    AudioController::Haptic(HapticType::RigidImpact);
    AudioController::Haptic(HapticType::HeavyImpact);
    EXPECT_EQ(log.Count("VIBRATION STARTED : RigidImpact"), 1u);
    EXPECT_EQ(log.Count("VIBRATION STARTED : HeavyImpact"), 1u);
    EXPECT_EQ(rumble.rumbles, 2);
    // Brings the total to 24.5 seconds, just inside the window; the next second takes it to 25.5.
    // The repeat at 1 second did not extend the window, or it would have lasted until 26.
    Seconds(23.5);
    EXPECT_EQ(log.Count("VIBRATION STOPPED : RigidImpact"), 0u);
    Seconds(1.0);
    EXPECT_EQ(log.Count("VIBRATION STOPPED : RigidImpact"), 1u);
    AudioController::Haptic(HapticType::RigidImpact);
    EXPECT_EQ(log.Count("VIBRATION STARTED : RigidImpact"), 2u);

    // Vibration off: nothing reaches the manager, no window opens.
    audio->ToggleVibration(true);
    EXPECT_FALSE(UserPrefs::GetVibration());
    EXPECT_TRUE(vibrationMark->activeSelf());
    AudioController::Haptic(HapticType::Success);
    EXPECT_EQ(log.Count("VIBRATION STARTED : Success"), 0u);
    EXPECT_FALSE(FeedbackManager::Instance()->IsVibrating(HapticType::Success));
}

TEST_F(AudioControllerTest, ALevelHearsTheWarpOnceIntoTheDodgeAndOnceOutOfItAndNothingAtItsStart) {
    UserPrefs::SetLevelNo(1, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Seconds(1.0);
    // Filters the voices by the prefix "TimeWarp"; rfind with position 0 can match only at the
    // start of the name.
    auto warps = [this] {
        std::vector<std::string> w;
        for (const std::string& clip : heard.Started())
            if (clip.rfind("TimeWarp", 0) == 0) w.push_back(clip);
        return w;
    };
    EXPECT_TRUE(warps().empty()) << "a checkpoint with no bullet in the air changes no pace";
    Tap();
    PlayerController* player = PlayerController::Instance();
    ASSERT_NE(player, nullptr);
    // The wait is capped at 3600 frames, so a level that never reaches the dodge fails here
    // instead of hanging. The extra frame afterwards gives the sound time to be started.
    ASSERT_TRUE(FramesUntil([&] { return player->CurrPlayerState.Value() == PlayerState::Dodging; }, 3600));
    Frames(1);
    EXPECT_EQ(warps(), std::vector<std::string>{"TimeWarpStart"});
    // Untouched, the body is hit or the bullets fly past; either way the pace comes back once.
    ASSERT_TRUE(FramesUntil([] { return Engine::Time::timeScale() == 1.0; }, 3600));
    Frames(1);
    // The whole list is compared, so a second TimeWarpStart or a repeated end would fail as well
    // as a missing one.
    EXPECT_EQ(warps(), (std::vector<std::string>{"TimeWarpStart", "TimeWarpEnd"}));
}

} // namespace
