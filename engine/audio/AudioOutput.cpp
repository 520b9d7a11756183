/*
 * Keeps the one installed sound output and the table of decoded clips that callers share by name.
 * A lookup asks the table first and decodes the Ogg file on a miss, and the result stays there
 * until the table is cleared. Neither piece of state is locked, so installing, removing and
 * looking up belong on one thread.
 */
#include "engine/audio/AudioOutput.h"

#include <cstdio>
#include <unordered_map>

#include <vorbis/vorbisfile.h>

#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"

namespace Engine {

namespace {
// Not owned: an output has to be removed before it is destroyed, or Get would return a dangling
// reference.
IAudioOutput* gInstalled = nullptr;

std::unordered_map<std::string, PcmClipPtr>& Cache() {
    static std::unordered_map<std::string, PcmClipPtr> cache;
    return cache;
}
} // namespace

IAudioOutput& AudioOutput::Get() {
    static SilentOutput silent;
    return gInstalled ? *gInstalled : silent;
}

void AudioOutput::Install(IAudioOutput* output) { gInstalled = output; }

// Compares first, so a late call from an output that was already replaced leaves its successor
// installed.
void AudioOutput::Remove(const IAudioOutput* output) {
    if (gInstalled == output) gInstalled = nullptr;
}

PcmClipPtr AudioClips::DecodeFile(const std::string& path, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (error) *error = "no such file";
        return nullptr;
    }
    OggVorbis_File vf;
    // ov_open takes the file over, also when it fails.
    if (ov_open(file, &vf, nullptr, 0) != 0) {
        std::fclose(file);
        if (error) *error = "not an Ogg Vorbis file";
        return nullptr;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    if (!info || info->rate != kAudioRate || info->channels < 1 || info->channels > 2) {
        ov_clear(&vf);
        if (error) *error = "not 44.1 kHz mono or stereo";
        return nullptr;
    }
    const int channels = info->channels;
    auto clip = std::make_shared<PcmClip>();
    char buffer[8192];
    int section = 0;
    for (;;) {
        // Little-endian signed 16-bit samples; `got` counts bytes, so 4096 bytes are 2048 values,
        // or 1024 stereo frames.
        const long got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == 0) break;
        if (got < 0) {
            ov_clear(&vf);
            if (error) *error = "damaged Ogg Vorbis data";
            return nullptr;
        }
        const auto* s = reinterpret_cast<const int16_t*>(buffer);
        const long count = got / 2;
        for (long i = 0; i < count; i += channels) {
            clip->samples.push_back(s[i]);
            // Mono goes to both sides: 100 mono samples become 200 values, still 100 frames.
            clip->samples.push_back(channels == 2 ? s[i + 1] : s[i]);
        }
    }
    ov_clear(&vf);
    return clip;
}

PcmClipPtr AudioClips::Get(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::string error;
    const std::string path = ContentFolder() + "/audio/" + name + ".ogg";
    PcmClipPtr clip = name.empty() ? nullptr : DecodeFile(path, &error);
    if (clip) std::const_pointer_cast<PcmClip>(clip)->name = name;
    else LogWarning("[Audio] clip \"" + name + "\" cannot be played (" + path + ": " +
                    (name.empty() ? std::string("no name") : error) + ")");
    // Null is stored as well, which keeps a missing file from being opened and warned about on
    // every call.
    cache.emplace(name, clip);
    return clip;
}

void AudioClips::Clear() { Cache().clear(); }

} // namespace Engine
