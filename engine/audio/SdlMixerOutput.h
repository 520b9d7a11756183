#pragma once
// The sound device, through SDL2_mixer: every voice is one mixer channel playing
// a decoded clip. SDL mixes on its own audio thread; this side only starts, stops
// and sets volumes. A device that fails to open leaves the game silent with one
// warning.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioOutput.h"

struct Mix_Chunk;

namespace Engine {

class SdlMixerOutput final : public IAudioOutput {
public:
    SdlMixerOutput() = default;
    ~SdlMixerOutput() override;
    SdlMixerOutput(const SdlMixerOutput&) = delete;
    SdlMixerOutput& operator=(const SdlMixerOutput&) = delete;

    /// Opens the default device at 44.1 kHz stereo; false (and one warning) when it cannot.
    bool Open();
    bool IsOpen() const { return open_; }

    uint64_t Start(const PcmClipPtr& clip, float volume, bool loop) override;
    void Stop(uint64_t voice) override;
    void SetVolume(uint64_t voice, float volume) override;
    bool IsPlaying(uint64_t voice) const override;
    void SetMasterVolume(float volume) override;
    void StopAll() override;

private:
    int ChannelOf(uint64_t voice) const;
    Mix_Chunk* ChunkOf(const PcmClipPtr& clip);

    struct Held {
        PcmClipPtr clip;
        Mix_Chunk* chunk = nullptr;
    };
    bool open_ = false;
    uint64_t nextVoice_ = 1;
    std::vector<uint64_t> channelVoice_;
    std::unordered_map<const PcmClip*, Held> chunks_;
};

} // namespace Engine
