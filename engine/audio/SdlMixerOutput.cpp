#include "engine/audio/SdlMixerOutput.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/platform/Log.h"

namespace Engine {

namespace {
constexpr int kChannels = 32;

int MixVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
} // namespace

SdlMixerOutput::~SdlMixerOutput() {
    if (!open_) return;
    // The window's SDL_Quit may have stopped the audio system first; then the device is gone already.
    const bool running = SDL_WasInit(SDL_INIT_AUDIO) != 0;
    if (running) Mix_HaltChannel(-1);
    Mix_CloseAudio();
    // The chunks point into clips we hold; they are freed after the device stopped reading them.
    for (auto& [_, held] : chunks_) Mix_FreeChunk(held.chunk);
    if (running) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlMixerOutput::Open() {
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogWarning(std::string("[Audio] no sound device, the game runs silent: ") + SDL_GetError());
        return false;
    }
    // No format changes allowed: SDL converts, so every clip can be handed over as decoded.
    if (Mix_OpenAudioDevice(kAudioRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
        LogWarning(std::string("[Audio] the sound device cannot be opened, the game runs silent: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(kChannels);
    channelVoice_.assign(kChannels, 0);
    open_ = true;
    return true;
}

Mix_Chunk* SdlMixerOutput::ChunkOf(const PcmClipPtr& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) return it->second.chunk;
    // The chunk borrows the clip's samples; holding the clip keeps them alive.
    auto* bytes = reinterpret_cast<Uint8*>(const_cast<int16_t*>(clip->samples.data()));
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(bytes, static_cast<Uint32>(clip->samples.size() * sizeof(int16_t)));
    if (chunk) chunks_.emplace(clip.get(), Held{clip, chunk});
    return chunk;
}

uint64_t SdlMixerOutput::Start(const PcmClipPtr& clip, float volume, bool loop) {
    if (!open_ || !clip || clip->samples.empty()) return 0;
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!chunk) return 0;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels) return 0;   // every channel busy: the new sound is dropped
    Mix_Volume(channel, MixVolume(volume));
    const uint64_t voice = nextVoice_++;
    channelVoice_[channel] = voice;
    return voice;
}

int SdlMixerOutput::ChannelOf(uint64_t voice) const {
    if (voice == 0) return -1;
    auto it = std::find(channelVoice_.begin(), channelVoice_.end(), voice);
    return it == channelVoice_.end() ? -1 : static_cast<int>(it - channelVoice_.begin());
}

void SdlMixerOutput::Stop(uint64_t voice) {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    channelVoice_[channel] = 0;
}

void SdlMixerOutput::SetVolume(uint64_t voice, float volume) {
    const int channel = ChannelOf(voice);
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

bool SdlMixerOutput::IsPlaying(uint64_t voice) const {
    const int channel = ChannelOf(voice);
    return channel >= 0 && Mix_Playing(channel) != 0;
}

void SdlMixerOutput::SetMasterVolume(float volume) {
    if (open_) Mix_MasterVolume(MixVolume(volume));
}

void SdlMixerOutput::StopAll() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    std::fill(channelVoice_.begin(), channelVoice_.end(), 0);
}

} // namespace Engine
