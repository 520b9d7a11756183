/*
 * Plays scene sounds outside the controller and keeps their sources in step with the sound
 * setting. Sources read the setting through SoundOn as they start or are enabled, and ApplyToScene
 * passes on later changes.
 */
#include "game/services/AudioHelpers.h"

#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/services/AudioController.h"

EVADE_REGISTER_COMPONENT(ClipPlayer, "ClipPlayer",
    field(&ClipPlayer::Clip, "Clip"),
    field(&ClipPlayer::IsLoop, "IsLoop"),
    field(&ClipPlayer::Source, "Source"))

EVADE_REGISTER_COMPONENT(AudioHelper, "AudioHelper",
    field(&AudioHelper::AudioSource, "AudioSource"))

void ClipPlayer::StartLoop() {
    Engine::AudioSource* s = Source.Get();
    if (!s || Clip.empty()) return;
    // A loop uses only the first clip of the list; the rest matter only for one-shots.
    s->clip = Clip.front();
    s->loop = true;
    s->SetMute(!AudioController::SoundOn());
    if (AudioController::SoundOn()) s->Play();
}

void ClipPlayer::Start() {
    if (!IsLoop) {
        if (AudioController* a = AudioController::Instance()) a->PlayAudioClip(Clip, HapticType::None);
        return;
    }
    StartLoop();
}

void ClipPlayer::ApplySetting(bool soundOn) {
    // One-shots sound on the controller's source, which the controller mutes itself.
    if (!IsLoop) return;
    Engine::AudioSource* s = Source.Get();
    if (!s) return;
    if (!soundOn) {
        s->Stop();
        // The mute is lifted again in StartLoop, which sets it from the current setting.
        s->SetMute(true);
    } else if (!s->isPlaying()) {
        StartLoop();
    }
}

void AudioHelper::ApplySetting(bool soundOn) {
    Engine::AudioSource* s = AudioSource.Get();
    if (!s) return;
    s->SetMute(!soundOn);
    // This flag follows the setting too, so a silenced source is not left marked to play on awake.
    s->playOnAwake = soundOn;
    if (!soundOn) s->Stop();
}

void AudioHelper::OnEnable() { ApplySetting(AudioController::SoundOn()); }

void AudioHelper::ApplyToScene(bool soundOn) {
    const Engine::World& world = Engine::World::Get();
    for (ClipPlayer* p : world.FindObjectsOfType<ClipPlayer>()) p->ApplySetting(soundOn);
    for (AudioHelper* h : world.FindObjectsOfType<AudioHelper>()) h->ApplySetting(soundOn);
}
