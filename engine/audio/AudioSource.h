#pragma once
// A sound source on a scene object: one clip of its own (music, a loop) and any
// number of one-shots laid over it, all under the source's volume and mute.
// Muting keeps the voices running at volume 0, as a player expects when sound
// comes back on in the middle of a loop; stopping ends them. A disabled or
// destroyed source stops what it plays.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace Engine {

class AudioSource : public Behaviour {
public:
    const char* TypeName() const override { return "AudioSource"; }

    /// The source's own clip (its file name under audio/, without the extension).
    std::string clip;
    bool loop = false;
    float volume = 1.0f;
    bool mute = false;
    bool playOnAwake = false;

    /// Starts the source's own clip from the beginning (what it played before stops).
    void Play();
    void Stop();
    /// The own clip is playing (a loop until stopped, a one-shot until it ends).
    bool isPlaying() const;
    /// Lays `clipName` once over whatever plays, at volume x volumeScale.
    void PlayOneShot(const std::string& clipName, float volumeScale = 1.0f);
    /// Applies a changed volume or mute to every voice of the source.
    void SetVolume(float v);
    void SetMute(bool m);
    /// The clip the last Play started.
    const std::string& playingClip() const { return playingClip_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    float Effective(float scale = 1.0f) const { return mute ? 0.0f : volume * scale; }
    void Apply();

    uint64_t voice_ = 0;
    bool playing_ = false;
    std::string playingClip_;
    struct OneShot {
        uint64_t voice;
        float scale;
    };
    std::vector<OneShot> oneShots_;
};

} // namespace Engine
