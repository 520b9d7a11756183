#include "game/gameplay/enemies/Hostage.h"

#include <algorithm>

#include "core/util/Log.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ragdoll/Ragdoll.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(Hostage, "Hostage",
    field(&Hostage::EmojiHappy, "EmojiHappy"),
    field(&Hostage::EmojiSad, "EmojiSad"),
    field(&Hostage::IsGunOnHead, "IsGunOnHead"),
    field(&Hostage::IsHostageSaved, "IsHostageSaved"),
    field(&Hostage::IsHostageKilled, "IsHostageKilled"),
    field(&Hostage::_hostageAnimator, "_hostageAnimator"),
    field(&Hostage::_puppet, "_puppet"),
    field(&Hostage::shotCount, "shotCount"),
    field(&Hostage::hostage_mod, "hostage_mod"))

namespace {

// The last shot throws the limp body back, away from the player it faces, about
// as hard as a body shot throws an enemy (the hit is given in newtons over one step).
constexpr float kKillUnpin = 5.0f;
constexpr float kKillPush = 40.0f;
// hostage_mod 2: hostages take no harm.
constexpr int kInvulnerableMode = 2;

void Show(const Engine::Ref<Engine::GameObject>& object, bool visible) {
    if (Engine::GameObject* go = object.Get()) go->SetActive(visible);
}

} // namespace

int Hostage::ShotsFromSettings() {
    // A count of zero or below would kill on no shot at all; one shot is the least.
    return std::max(1, UserPrefs::GetRemoteInt(Remote::hostage_shot_count, 1));
}

void Hostage::FindParts() {
    if (!_hostageAnimator) _hostageAnimator.Reset(gameObject()->GetComponentInChildren<Engine::Animator>(true));
    if (!_puppet) _puppet.Reset(gameObject()->GetComponentInChildren<Engine::Ragdoll>(true));
}

void Hostage::Awake() {
    FindParts();
    shotCount = ShotsFromSettings();
    hostage_mod = UserPrefs::GetRemoteInt(Remote::hostage_mod, 0);
    settingsRead_ = true;
}

void Hostage::OnEnable() {
    if (!settingsRead_) Awake();
}

void Hostage::KillHostage(Engine::Rigidbody* bodyPart) {
    if (IsHostageSaved || IsHostageKilled || hostage_mod == kInvulnerableMode) return;
    if (--shotCount > 0) {
        Log::Info(this, "Hostage hit, " + std::to_string(shotCount) + " more shot(s) kill it");
        return;
    }
    Show(EmojiSad, true);
    IsHostageKilled = true;
    // Limp first: a living kinematic ragdoll ignores hits.
    if (Engine::Ragdoll* puppet = _puppet.Get()) puppet->Kill();
    if (bodyPart)
        if (auto* receiver = bodyPart->gameObject()->GetComponent<Engine::RagdollHitReceiver>())
            receiver->Hit(kKillUnpin, -kKillPush * transform()->forward(), bodyPart->transform()->position());
    Quillon::Event("hostage_killed", LevelManager::LevelNoOfThisRun());
    Log::Info(this, "Hostage killed");
    if (GameManager* gm = _gameManager()) gm->SetGameEnd(false, true);
}

void Hostage::ReviveHostage() {
    if (!IsHostageKilled) return;
    IsHostageKilled = false;
    Show(EmojiSad, false);
    if (Engine::Ragdoll* puppet = _puppet.Get()) puppet->SetAlive();
    shotCount = ShotsFromSettings();
    Log::Info(this, "Hostage revived");
}

void Hostage::SaveHostage() {
    if (IsHostageSaved) return;
    IsHostageSaved = true;
    if (Engine::Animator* animator = _hostageAnimator.Get()) animator->SetTrigger("HostageSaved");
    Show(EmojiHappy, true);
}
