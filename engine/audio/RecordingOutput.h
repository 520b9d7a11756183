#pragma once
// A headless run's ears: the voices are mixed here, offline and at game time,
// into one 44.1 kHz stereo WAV of everything the player would have heard. The
// frame loop advances it by each frame's real (unscaled) seconds, so the file is
// as long as the run and a sound sits at the moment it was started.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioOutput.h"
#include "engine/core/Systems.h"

namespace Engine {

class RecordingOutput final : public IAudioOutput, public ISystem {
public:
    RecordingOutput() = default;

    uint64_t Start(const PcmClipPtr& clip, float volume, bool loop) override;
    void Stop(uint64_t voice) override;
    void SetVolume(uint64_t voice, float volume) override;
    bool IsPlaying(uint64_t voice) const override;
    void SetMasterVolume(float volume) override { master_ = volume; }
    void StopAll() override { voices_.clear(); }

    /// Mixes `seconds` more of every playing voice onto the end of the recording.
    void Advance(double seconds);
    const std::vector<int16_t>& Samples() const { return mix_; }
    double Seconds() const { return static_cast<double>(mix_.size() / 2) / kAudioRate; }
    /// Writes the recording as a 16-bit stereo WAV; false with `error` set when it cannot.
    bool WriteWav(const std::string& path, std::string* error) const;

    const char* SystemName() const override { return "AudioRecorder"; }
    void OnTweens(double, double unscaledDeltaTime) override { Advance(unscaledDeltaTime); }

private:
    struct Voice {
        uint64_t id = 0;
        PcmClipPtr clip;
        size_t frame = 0;
        float volume = 1.0f;
        bool loop = false;
    };
    Voice* Find(uint64_t voice);
    const Voice* Find(uint64_t voice) const;

    std::vector<Voice> voices_;
    std::vector<int16_t> mix_;
    std::vector<float> scratch_;
    double owed_ = 0.0;   // the fraction of a sample frame not mixed yet
    float master_ = 1.0f;
    uint64_t nextVoice_ = 1;
};

} // namespace Engine
