/*
 * Keeps the two player settings and turns requests for a sound or a haptic into calls on the audio
 * sources and the feedback manager. A setting change goes through SetAudio or SetVibration, which
 * update the profile, the flag and the mark together, so the three agree. A clip request passes
 * through PlayAudioClip to PlayOne, where missing clips and the sound setting are dealt with, and
 * then to Vibrate, which checks its own setting. Start must run to load the stored choices,
 * because the flags begin as true.
 */
#include "game/services/AudioController.h"

#include "core/util/Log.h"
#include "engine/audio/AudioOutput.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/Seams.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/AdFlowState.h"
#include "game/services/AudioHelpers.h"
#include "game/services/FeedbackManager.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(AudioController, "AudioController",
    field(&AudioController::AudioOffCizgisi, "AudioOffCizgisi"),
    field(&AudioController::VibrationOffCizgisi, "VibrationOffCizgisi"),
    field(&AudioController::musicAudioSource, "musicAudioSource"),
    field(&AudioController::sfxAudioSource, "sfxAudioSource"),
    field(&AudioController::Music, "Music"),
    field(&AudioController::MusicMatrixMode, "MusicMatrixMode"),
    field(&AudioController::TimeWarpStart, "TimeWarpStart"),
    field(&AudioController::TimeWarpEnd, "TimeWarpEnd"),
    field(&AudioController::ChestOpen, "ChestOpen"),
    field(&AudioController::DeathMachineGunRecharge, "DeathMachineGunRecharge"),
    field(&AudioController::ConfettiPatlamaSesi, "ConfettiPatlamaSesi"),
    field(&AudioController::ButtonClick, "ButtonClick"),
    field(&AudioController::ArrowHit, "ArrowHit"),
    field(&AudioController::WomanScream, "WomanScream"),
    field(&AudioController::ManScream, "ManScream"),
    field(&AudioController::HumanDead, "HumanDead"),
    field(&AudioController::HumanHit, "HumanHit"),
    field(&AudioController::HumanHeadShoot, "HumanHeadShoot"),
    field(&AudioController::ThrowSound, "ThrowSound"))

void AudioController::Start() {
    // Both flags are read before either setter runs. The setters then find the stored value
    // unchanged and write nothing to the profile.
    isAudioOn = UserPrefs::GetSound();
    isVibrationOn = UserPrefs::GetVibration();
    // The stored choices set up the marks, the sources, the mix and the music.
    SetAudio(isAudioOn);
    SetVibration(isVibrationOn);
}

// A mark may be absent, for instance before a screen has handed its own over, so an empty
// reference is skipped.
void AudioController::ShowMark(Engine::Ref<Engine::GameObject>& mark, bool visible) {
    if (Engine::GameObject* m = mark.Get()) m->SetActive(visible);
}

// The new marks are brought in line at once, since the setters only reach marks already held when
// a setting changes.
void AudioController::SetMarks(Engine::GameObject* audioOff, Engine::GameObject* vibrationOff) {
    AudioOffCizgisi.Reset(audioOff);
    VibrationOffCizgisi.Reset(vibrationOff);
    ShowMark(AudioOffCizgisi, !isAudioOn);
    ShowMark(VibrationOffCizgisi, !isVibrationOn);
}

// The flip starts from the controller's own flag, so it works whatever state the button reports.
void AudioController::ToggleAudio(bool) { SetAudio(!isAudioOn); }

void AudioController::ToggleVibration(bool) { SetVibration(!isVibrationOn); }

void AudioController::SetAudio(bool on) {
    // Saved only when it changes: every level's start applies the stored choice again.
    if (UserPrefs::GetSound() != on) UserPrefs::SetSound(on);
    // The flag must change before StartPlayingMusic is reached below, because that method returns
    // early while it is false.
    isAudioOn = on;
    mixerVolume_ = on ? 1.0f : 0.0f;
    Engine::AudioOutput::Get().SetMasterVolume(mixerVolume_);
    ShowMark(AudioOffCizgisi, !on);
    // Muting alone would leave the clips running silently, so they are stopped as well. The music
    // can then start afresh when sound returns.
    if (!on) {
        if (Engine::AudioSource* s = musicAudioSource.Get()) s->Stop();
        if (Engine::AudioSource* s = sfxAudioSource.Get()) s->Stop();
    }
    MuteUnMuteAll(!on);
    // The scene's other sources obey the setting too, loops of the clip players included.
    AudioHelper::ApplyToScene(on);
    // With sound off this does nothing. With sound on it comes after the unmuting, so the music is
    // audible from its start.
    StartPlayingMusic();
}

void AudioController::SetVibration(bool on) {
    if (UserPrefs::GetVibration() != on) UserPrefs::SetVibration(on);
    isVibrationOn = on;
    ShowMark(VibrationOffCizgisi, !on);
}

// The insert succeeds only for a name not yet in the set, so a clip requested many times gives one
// warning per controller.
void AudioController::MissingOnce(const std::string& what) {
    if (reported_.insert(what).second) Log::Warning(this, "no clip for " + what + ": nothing plays");
}

void AudioController::PlayOne(const std::string& clip, const std::string& what) {
    // The empty name is tested before the sound setting, so a missing clip is reported even while
    // sound is off.
    if (clip.empty()) {
        MissingOnce(what);
        return;
    }
    if (!isAudioOn) return;
    if (Engine::AudioSource* s = sfxAudioSource.Get()) s->PlayOneShot(clip);
}

// Fields are matched by address, not by content, so two fields holding the same clip name are
// still told apart. Callers must pass the member itself: a copy has another address and gets the
// fallback name, which all such clips share for their single warning.
std::string AudioController::NameOf(const void* field) const {
    const std::pair<const void*, const char*> names[] = {
        {&Music, "Music"}, {&MusicMatrixMode, "MusicMatrixMode"}, {&TimeWarpStart, "TimeWarpStart"},
        {&TimeWarpEnd, "TimeWarpEnd"}, {&ChestOpen, "ChestOpen"}, {&DeathMachineGunRecharge, "DeathMachineGunRecharge"},
        {&ConfettiPatlamaSesi, "ConfettiPatlamaSesi"}, {&ButtonClick, "ButtonClick"}, {&ArrowHit, "ArrowHit"},
        {&WomanScream, "WomanScream"}, {&ManScream, "ManScream"}, {&HumanDead, "HumanDead"},
        {&HumanHit, "HumanHit"}, {&HumanHeadShoot, "HumanHeadShoot"}, {&ThrowSound, "ThrowSound"}};
    for (const auto& [f, name] : names)
        if (f == field) return name;
    return "a caller's clip";
}

void AudioController::PlayAudioClip(const Clips& clips, HapticType type) {
    // An empty list has no valid index to pick, so it is reported instead. The haptic below is
    // requested in either case.
    if (clips.empty()) MissingOnce(NameOf(&clips));
    else PlayOne(clips[static_cast<size_t>(picks_.Range(0, static_cast<int>(clips.size())))], NameOf(&clips));
    Vibrate(type);
}

void AudioController::PlayAudioClip(const std::string& clip, HapticType type) {
    PlayOne(clip, NameOf(&clip));
    Vibrate(type);
}

void AudioController::StartPlayingMusic() {
    if (!isAudioOn) return;
    Engine::AudioSource* s = musicAudioSource.Get();
    if (!s) return;
    const IAdFlowState* flow = InScene<IAdFlowState>::Find();
    // Without an ad flow in the scene the ordinary music is chosen. The result must stay a
    // reference to the member, because NameOf recognises it by address.
    const std::string& clip = flow && flow->MatrixModeRunning() ? MusicMatrixMode : Music;
    if (clip.empty()) {
        MissingOnce(NameOf(&clip));
        return;
    }
    // The right music already playing is left alone, so applying the settings again does not
    // restart it. A change of event gives a different clip and passes this test.
    if (s->isPlaying() && s->playingClip() == clip) return;
    s->clip = clip;
    s->loop = true;
    s->Play();
}

// Only the volume changes here, not mute or playback, so the track keeps running while silent and
// continues from there.
void AudioController::MusicVolume(bool isLow) {
    if (Engine::AudioSource* s = musicAudioSource.Get()) s->SetVolume(isLow ? 0.0f : kMusicVolume);
}

void AudioController::MuteUnMuteAll(bool isMute) {
    if (Engine::AudioSource* s = musicAudioSource.Get()) s->SetMute(isMute);
    if (Engine::AudioSource* s = sfxAudioSource.Get()) s->SetMute(isMute);
}

// The feedback manager may still drop the request, as it ignores a type whose window is open.
void AudioController::Vibrate(HapticType type) {
    if (!isVibrationOn) return;
    if (FeedbackManager* f = FeedbackManager::Instance()) f->StartVibrating(type);
}

// The member pointer lets callers name a field without holding a controller. Applying it yields
// the field itself, so a warning can give its name.
void AudioController::Play(const std::string AudioController::*clip, HapticType type) {
    if (AudioController* a = Instance()) a->PlayAudioClip(a->*clip, type);
}

void AudioController::Play(const Clips AudioController::*clips, HapticType type) {
    if (AudioController* a = Instance()) a->PlayAudioClip(a->*clips, type);
}

void AudioController::Haptic(HapticType type) {
    if (AudioController* a = Instance()) a->Vibrate(type);
}

bool AudioController::SoundOn() {
    const AudioController* a = Instance();
    return a ? a->isAudioOn : UserPrefs::GetSound();
}
