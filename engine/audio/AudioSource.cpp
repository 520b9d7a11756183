/*
 * Turns a source's settings into voices on the installed output and keeps their ids, so that later
 * volume, mute and stop calls can reach them. The source's own clip has one voice and the
 * one-shots have a list; both take their loudness from the same volume and mute. Enabling may
 * start the own clip, and disabling ends everything.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioOutput.h"
#include "engine/scene/ComponentRegistry.h"

EVADE_REGISTER_COMPONENT(Engine::AudioSource, "AudioSource",
    field(&Engine::AudioSource::clip, "clip"),
    field(&Engine::AudioSource::loop, "loop"),
    field(&Engine::AudioSource::volume, "volume"),
    field(&Engine::AudioSource::mute, "mute"),
    field(&Engine::AudioSource::playOnAwake, "playOnAwake"))

namespace Engine {

void AudioSource::Play() {
    IAudioOutput& out = AudioOutput::Get();
    out.Stop(voice_);
    voice_ = 0;
    // Set before the audibility check, so a silent run still remembers that a loop was started;
    // isPlaying relies on this.
    playing_ = !clip.empty();
    playingClip_ = clip;
    if (!playing_ || !out.Audible()) return;
    voice_ = out.Start(AudioClips::Get(clip), Effective(), loop);
    if (voice_ == 0) playing_ = false;   // a clip that cannot be played
}

void AudioSource::Stop() {
    IAudioOutput& out = AudioOutput::Get();
    out.Stop(voice_);
    for (const OneShot& s : oneShots_) out.Stop(s.voice);
    oneShots_.clear();
    voice_ = 0;
    playing_ = false;
}

bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    // Without a device a loop still counts as playing: the game's state does not
    // depend on whether anybody listens.
    const IAudioOutput& out = AudioOutput::Get();
    if (!out.Audible()) return loop;
    return out.IsPlaying(voice_);
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    IAudioOutput& out = AudioOutput::Get();
    if (!out.Audible() || !isActiveAndEnabled()) return;
    // Ended one-shots are dropped here, which keeps the list from growing with each sound.
    std::erase_if(oneShots_, [&out](const OneShot& s) { return !out.IsPlaying(s.voice); });
    if (const uint64_t v = out.Start(AudioClips::Get(clipName), Effective(volumeScale), false))
        oneShots_.push_back({v, volumeScale});
}

void AudioSource::Apply() {
    IAudioOutput& out = AudioOutput::Get();
    out.SetVolume(voice_, Effective());
    // The stored scale is applied again: volume 0.5 with scale 0.4 gives 0.2, and unmuting
    // restores exactly that.
    for (const OneShot& s : oneShots_) out.SetVolume(s.voice, Effective(s.scale));
}

void AudioSource::SetVolume(float v) {
    volume = v;
    Apply();
}

void AudioSource::SetMute(bool m) {
    mute = m;
    Apply();
}

void AudioSource::OnEnable() {
    // Stop clears playing_ on disable, so enabling again restarts the clip from its beginning.
    if (playOnAwake && !playing_) Play();
}

void AudioSource::OnDisable() { Stop(); }

} // namespace Engine
