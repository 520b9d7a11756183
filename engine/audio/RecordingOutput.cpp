/*
 * Mixes voices in software into one growing buffer and writes that buffer out as a WAV file.
 * Starting a voice only queues it; sound is produced when Advance is called, which adds each voice
 * to a float scratch block, drops the finished ones and appends the block as 16-bit samples.
 * Volume changes and stops therefore take effect from the next Advance on.
 */
#include "engine/audio/RecordingOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace Engine {

uint64_t RecordingOutput::Start(const PcmClipPtr& clip, float volume, bool loop) {
    // Refusing empty clips matters to Advance, which wraps a loop to frame 0 and reads there
    // without another check.
    if (!clip || clip->frames() == 0) return 0;
    voices_.push_back({nextVoice_, clip, 0, volume, loop});
    return nextVoice_++;
}

// The pointer is good only until voices_ next changes.
RecordingOutput::Voice* RecordingOutput::Find(uint64_t voice) {
    for (Voice& v : voices_)
        if (v.id == voice) return &v;
    return nullptr;
}

const RecordingOutput::Voice* RecordingOutput::Find(uint64_t voice) const {
    return const_cast<RecordingOutput*>(this)->Find(voice);
}

void RecordingOutput::Stop(uint64_t voice) {
    std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void RecordingOutput::SetVolume(uint64_t voice, float volume) {
    if (Voice* v = Find(voice)) v->volume = volume;
}

bool RecordingOutput::IsPlaying(uint64_t voice) const { return voice != 0 && Find(voice) != nullptr; }

void RecordingOutput::Advance(double seconds) {
    // Written as a negation so that NaN is turned away too.
    if (!(seconds > 0.0)) return;
    // At 144 steps a second each step owes 306.25 frames: 306 are mixed and 0.25 is carried, so
    // about every fourth step mixes 307 and the recording does not drift.
    owed_ += seconds * kAudioRate;
    const auto frames = static_cast<size_t>(owed_);
    owed_ -= static_cast<double>(frames);
    if (frames == 0) return;
    scratch_.assign(frames * 2, 0.0f);
    for (Voice& v : voices_) {
        const std::vector<int16_t>& s = v.clip->samples;
        const size_t length = v.clip->frames();
        const float gain = std::clamp(v.volume, 0.0f, 1.0f);
        for (size_t i = 0; i < frames; ++i) {
            if (v.frame >= length) {
                if (!v.loop) break;
                v.frame = 0;
            }
            scratch_[i * 2] += gain * s[v.frame * 2];
            scratch_[i * 2 + 1] += gain * s[v.frame * 2 + 1];
            ++v.frame;
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.frame >= v.clip->frames(); });
    const float master = std::clamp(master_, 0.0f, 1.0f);
    const size_t at = mix_.size();
    mix_.resize(at + frames * 2);
    // Limited only after summing, so loud voices clip instead of wrapping: 30000 + 10000 becomes
    // 32767.
    for (size_t i = 0; i < frames * 2; ++i)
        mix_[at + i] = static_cast<int16_t>(std::clamp(std::lround(scratch_[i] * master), -32768L, 32767L));
}

namespace {
// Low byte first whatever the host's byte order, as WAV requires.
void Put32(std::ofstream& out, uint32_t v) {
    const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    out.write(b, 4);
}
void Put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {char(v), char(v >> 8)};
    out.write(b, 2);
}
} // namespace

bool RecordingOutput::WriteWav(const std::string& path, std::string* error) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (error) *error = "cannot create the file";
        return false;
    }
    const auto bytes = static_cast<uint32_t>(mix_.size() * sizeof(int16_t));
    out.write("RIFF", 4);
    // The size of all that follows this field: 100 frames are 400 data bytes, so 436.
    Put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);   // PCM
    Put16(out, 2);
    Put32(out, kAudioRate);
    Put32(out, kAudioRate * 4);
    Put16(out, 4);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, bytes);
    for (int16_t s : mix_) Put16(out, static_cast<uint16_t>(s));
    // Closing flushes, so a failure on the last buffered bytes shows in the check below.
    out.close();
    if (!out) {
        if (error) *error = "the write failed";
        return false;
    }
    return true;
}

} // namespace Engine
