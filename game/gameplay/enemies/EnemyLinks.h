#pragma once
// The enemies' calls into classes that come after them: the tornado, sound and haptics, the floating texts, the freeze widgets and the
// fracture of props. Each link stands for exactly one call and names it; when
// its class exists, the callers make the call directly and the link goes. An
// empty link is skipped, as a missing singleton is, and reads as the absent
// object's answer (no tornado: off).
//
// The player controller exists: its links stay as the stand-in the enemy tests
// put in its place, used only when the scene has no controller (EnemyPlayer.h).
// The player's state and its gun's magazine are links of the level flow
// (GameFlowLinks); the body controller is called directly.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "game/GameTypes.h"

namespace Engine {
class Collider;
class GameObject;
class Rigidbody;
}
class Enemy;
class Hat;

struct EnemyLinks {
    // --- PlayerController::Instance() ---------------------------------------------------
    /// ->Position; nothing without a player.
    std::function<std::optional<glm::vec3>()> playerPosition;
    /// ->IsPlayerProtected()
    std::function<bool()> isPlayerProtected;
    /// ->OnBeam
    std::function<bool()> onBeam;
    /// ->SetPlayerDead(collisionRigid)
    std::function<void(Engine::Rigidbody*)> setPlayerDead;
    /// ->PlayerHat; null without a player or hat.
    std::function<Hat*()> playerHat;
    /// ->CurrPlayerState.OnValueChange.Subscribe(callback, owner)
    std::function<void(std::function<void()>, const void*)> subscribePlayerState;
    /// ->CurrPlayerState.OnValueChange.Unsubscribe(owner)
    std::function<void(const void*)> unsubscribePlayerState;

    // --- TornadoManager::Instance() -------------------------------------------------------
    /// ->IsTornadoOn
    std::function<bool()> isTornadoOn;

    // --- AudioController / FeedbackManager ------------------------------------------------
    /// Plays a clip set of the audio controller by name ("HumanHit", "HumanDead",
    /// "HumanHeadShoot", "Throw").
    std::function<void(std::string_view)> playClip;
    /// FeedbackManager::StartVibrating(heavy impact)
    std::function<void()> heavyImpactHaptic;

    // --- UITextUpdater::Instance() --------------------------------------------------------
    /// ->CreateTextOnScreen(text, worldPosition, animated)
    std::function<void(const std::string&, const glm::vec3&)> createTextOnScreen;

    // --- The freeze widget (EnemyFreezeFeatureUI) ------------------------------------------
    /// The widget's ResetTimer().
    std::function<void(Engine::GameObject*)> resetFreezeTimer;

    // --- The mesh-fracture component of a fragile prop --------------------------------------
    /// Breaks the prop at a point given in the prop's own space, when it has a
    /// fracture component; false when it has none.
    std::function<bool(Engine::GameObject*, const glm::vec3&)> fractureProp;

    // --- ExplodingObject of an explosive prop ---------------------------------------------------
    /// ->Explode() on the prop's exploding object, when it has one.
    std::function<void(Engine::GameObject*)> explodeProp;

    static EnemyLinks& Get() {
        static EnemyLinks links;
        return links;
    }
    /// Every link empty again (tests).
    static void Reset() { Get() = EnemyLinks(); }

    // Answers of the absent objects.
    static bool TornadoOn() { return Get().isTornadoOn && Get().isTornadoOn(); }
    static bool PlayerProtected() { return Get().isPlayerProtected && Get().isPlayerProtected(); }
    static bool PlayerOnBeam() { return Get().onBeam && Get().onBeam(); }
    static void PlayClip(std::string_view clip) {
        if (Get().playClip) Get().playClip(clip);
    }
};
