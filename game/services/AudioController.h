#pragma once
// The game's music and sound effects, and the player's two settings: sound on or
// off and vibration on or off. Both are stored in the profile and shown by a
// strike-through mark on their settings button (a visible mark means "off").
// Effects play as one-shots on the effects source, only with sound on; a clip
// list picks one entry uniformly at random. The haptic a call asks for is
// requested either way, through the feedback manager, when vibration is on.
// Turning sound off mutes every source (the controller's, the clip players',
// the helpers') and stops what they play.
#include <set>
#include <string>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Random.h"
#include "game/services/Sound.h"

class AudioController : public Tolvar::Core::Singleton<AudioController> {
public:
    using Clips = std::vector<std::string>;

    bool isAudioOn = true;
    bool isVibrationOn = true;
    Engine::Ref<Engine::GameObject> AudioOffCizgisi;
    Engine::Ref<Engine::GameObject> VibrationOffCizgisi;
    Engine::Ref<Engine::AudioSource> musicAudioSource;
    Engine::Ref<Engine::AudioSource> sfxAudioSource;

    std::string Music, MusicMatrixMode, TimeWarpStart, TimeWarpEnd, ChestOpen, DeathMachineGunRecharge,
        ConfettiPatlamaSesi, ButtonClick, ArrowHit;
    Clips WomanScream, ManScream, HumanDead, HumanHit, HumanHeadShoot, ThrowSound;

    /// The music source's volume when it is not turned low.
    static constexpr float kMusicVolume = 0.2f;

    /// Bound to the settings buttons; the argument is ignored and each call flips the setting.
    void ToggleAudio(bool isOn);
    void ToggleVibration(bool isOn);
    /// Turns sound on or off (stores it, mutes or unmutes, the mark, the music).
    void SetAudio(bool on);
    void SetVibration(bool on);
    /// The marks the screens put on the settings buttons, shown as the settings are.
    void SetMarks(Engine::GameObject* audioOff, Engine::GameObject* vibrationOff);

    /// One clip picked uniformly from the list, then the haptic.
    void PlayAudioClip(const Clips& clips, HapticType type);
    void PlayAudioClip(const std::string& clip, HapticType type);

    void PlayThrowSound() { PlayAudioClip(ThrowSound, HapticType::None); }
    void PlayScreamWoman() { PlayAudioClip(WomanScream, HapticType::None); }
    void PlayScreamMan() { PlayAudioClip(ManScream, HapticType::None); }
    void PlayTimeWarpStart() { PlayAudioClip(TimeWarpStart, HapticType::None); }
    void PlayTimeWarpStop() { PlayAudioClip(TimeWarpEnd, HapticType::None); }
    void PlayButtonClick() { PlayAudioClip(ButtonClick, HapticType::None); }

    /// With sound on: the music (the Matrix event's during that event) loops.
    void StartPlayingMusic();
    /// The music goes silent (isLow) or back to its volume.
    void MusicVolume(bool isLow);
    void MuteUnMuteAll(bool isMute);
    /// Forwards the request to the feedback manager when vibration is on.
    void Vibrate(HapticType type);
    /// The main mix's "volume": 1 with sound on, 0 with it off.
    float MixerVolume() const { return mixerVolume_; }

    /// Plays `clip` on the effects source of the scene's controller (nothing without one).
    static void Play(const std::string AudioController::*clip, HapticType type = HapticType::None);
    static void Play(const Clips AudioController::*clips, HapticType type = HapticType::None);
    /// Requests a haptic through the scene's controller (nothing without one).
    static void Haptic(HapticType type);
    /// Sound is on: the scene's controller says so, else the stored setting.
    static bool SoundOn();

    void Start() override;

private:
    void PlayOne(const std::string& clip, const std::string& what);
    /// The field's name, for the warnings.
    std::string NameOf(const void* field) const;
    void MissingOnce(const std::string& what);
    void ShowMark(Engine::Ref<Engine::GameObject>& mark, bool visible);

    float mixerVolume_ = 1.0f;
    std::set<std::string> reported_;
    // Picks have a generator of their own, so sounds never shift the game's random numbers.
    Engine::RandomSource picks_{0x5EED5};
};
