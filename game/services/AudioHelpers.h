#pragma once
// Sound sources of the scene that are not the audio controller's: a clip player
// (a list of clips played once through the controller's effects source, or a
// loop on a source of its own) and a helper that makes one source obey the
// sound setting each time it is enabled. Both follow the setting when it changes.
#include <string>
#include <vector>

#include "core/behaviour/GameBehaviour.h"
#include "engine/audio/AudioSource.h"

class ClipPlayer : public GameBehaviour {
public:
    std::vector<std::string> Clip;
    bool IsLoop = false;
    /// Its own source (for a loop).
    Engine::Ref<Engine::AudioSource> Source;

    void Start() override;
    /// Sound turned off: the loop stops; on again: it starts again.
    void ApplySetting(bool soundOn);

private:
    void StartLoop();
};

class AudioHelper : public GameBehaviour {
public:
    Engine::Ref<Engine::AudioSource> AudioSource;

    void OnEnable() override;
    void ApplySetting(bool soundOn);

    /// Every clip player and helper of the scene follows the sound setting.
    static void ApplyToScene(bool soundOn);
};
