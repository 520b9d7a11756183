#pragma once
// A hostage kneeling among a checkpoint's enemies. A player shot takes one of its
// `shotCount` lives (remote hostage_shot_count); the last one kills it, which fails
// the level with the hostage view. Clearing the checkpoint saves it (it cheers and
// can no longer be hurt); the fail screen's paid rewind stands it up again with its
// count reloaded, so that clearing the checkpoint can still save it. With the
// remote hostage_mod 2 no shot hurts it.
//
// Its looks are the shared humanoid rig with the "hostage" skin; the animator and
// the ragdoll are the first ones found under it, the emojis come from the template.
#include "core/behaviour/GameBehaviour.h"
#include "engine/core/Object.h"

namespace Engine {
class Animator;
class GameObject;
class Ragdoll;
class Rigidbody;
} // namespace Engine

class Hostage : public GameBehaviour {
public:
    Engine::Ref<Engine::GameObject> EmojiHappy;
    Engine::Ref<Engine::GameObject> EmojiSad;
    bool IsGunOnHead = false;   // the template's pose choice; the game does not read it
    bool IsHostageSaved = false;
    bool IsHostageKilled = false;
    Engine::Ref<Engine::Animator> _hostageAnimator;
    Engine::Ref<Engine::Ragdoll> _puppet;
    int shotCount = 1;
    int hostage_mod = 0;

    /// Every enemy of the checkpoint is dead and no hostage was shot.
    virtual void SaveHostage();
    /// Shot by the player in the body part with this rigid body (may be null).
    virtual void KillHostage(Engine::Rigidbody* bodyPart);
    /// The rewind: standing again with its shots reloaded. A saved hostage is never
    /// killed, so never revived.
    virtual void ReviveHostage();
    void GunOnHead() {}

    /// Shots a hostage takes, from the remote setting (at least one).
    static int ShotsFromSettings();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void FindParts();
    bool settingsRead_ = false;
};
