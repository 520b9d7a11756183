#pragma once
// Where the game's sound goes. Sources (AudioSource) and the game's audio
// controller start voices on the installed output: the sound device (SDL2_mixer),
// the offline recorder of a headless run, or, when neither is open, the silent
// output that plays nothing. A clip is named by its file under the content
// folder's audio/ folder, without the extension ("Music" is audio/Music.ogg).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

/// Every clip is decoded to 16-bit stereo at this rate, the rate the device and the recorder mix at.
inline constexpr int kAudioRate = 44100;

/// A decoded clip: interleaved stereo frames.
struct PcmClip {
    std::string name;
    std::vector<int16_t> samples;
    size_t frames() const { return samples.size() / 2; }
    double seconds() const { return static_cast<double>(frames()) / kAudioRate; }
};
using PcmClipPtr = std::shared_ptr<const PcmClip>;

class IAudioOutput {
public:
    virtual ~IAudioOutput() = default;
    /// Starts `clip` at `volume` (0..1), looping or once; the voice's id, 0 when nothing plays.
    virtual uint64_t Start(const PcmClipPtr& clip, float volume, bool loop) = 0;
    virtual void Stop(uint64_t voice) = 0;
    virtual void SetVolume(uint64_t voice, float volume) = 0;
    /// False once a one-shot has ended or the voice was stopped.
    virtual bool IsPlaying(uint64_t voice) const = 0;
    /// The main mix's "volume" (0..1) over every voice.
    virtual void SetMasterVolume(float volume) = 0;
    /// Stops every voice.
    virtual void StopAll() = 0;
    /// False for the silent output: callers skip decoding clips nobody would hear.
    virtual bool Audible() const { return true; }
};

/// Nothing plays: a run without a device or a recorder.
class SilentOutput final : public IAudioOutput {
public:
    uint64_t Start(const PcmClipPtr&, float, bool) override { return 0; }
    void Stop(uint64_t) override {}
    void SetVolume(uint64_t, float) override {}
    bool IsPlaying(uint64_t) const override { return false; }
    void SetMasterVolume(float) override {}
    void StopAll() override {}
    bool Audible() const override { return false; }
};

class AudioOutput {
public:
    /// The installed output, else the silent one.
    static IAudioOutput& Get();
    /// Installs `output` until Remove(output).
    static void Install(IAudioOutput* output);
    static void Remove(const IAudioOutput* output);
};

/// Decoded clips by name, each file read once. A clip that is missing or cannot
/// be decoded is null, and its warning is logged once per name.
class AudioClips {
public:
    static PcmClipPtr Get(const std::string& name);
    /// Decodes an Ogg Vorbis file to 44.1 kHz stereo; null with `error` set when it cannot.
    static PcmClipPtr DecodeFile(const std::string& path, std::string* error);
    /// Forgets every clip (the content folder changed).
    static void Clear();
};

} // namespace Engine
