#pragma once
// Scene objects that stand in for the player controller where a test runs the level
// flow or the enemies without a character: each answers one of the interfaces the
// real controller implements by handing the call to the test's double. They belong
// to the scene they were placed in: a test that loads a scene with a real player
// loses them with the old scene, and the real one answers.
#include <functional>
#include <optional>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/gameplay/enemies/EnemyPlayer.h"
#include "game/gameplay/level/FlowPlayer.h"

namespace StandIns {

template <class I>
class Forward;

template <>
class Forward<IFlowPlayer> : public Engine::Component, public IFlowPlayer {
public:
    IFlowPlayer* to = nullptr;
    PlayerState CurrentState() const override { return to->CurrentState(); }
    void SetPlayerRunning() override { to->SetPlayerRunning(); }
    void SetPlayerIdle() override { to->SetPlayerIdle(); }
    void SetPlayerDance() override { to->SetPlayerDance(); }
    void SetPlayerOnCheckpoint() override { to->SetPlayerOnCheckpoint(); }
    void SetPlayerShooting() override { to->SetPlayerShooting(); }
    void SetPlayerDodging(float d) override { to->SetPlayerDodging(d); }
    void SetPlayerAnimationBeforeDodge() override { to->SetPlayerAnimationBeforeDodge(); }
    void BulletTimeUp() override { to->BulletTimeUp(); }
    void OverrideAnimatorSpeedWhenShot(float s) override { to->OverrideAnimatorSpeedWhenShot(s); }
    std::optional<int> GunTotalAmmoCount() const override { return to->GunTotalAmmoCount(); }
    std::optional<int> GunLastAmmoCount() const override { return to->GunLastAmmoCount(); }
    void ReloadGun() override { to->ReloadGun(); }
};

template <>
class Forward<IEnemyTarget> : public Engine::Component, public IEnemyTarget {
public:
    IEnemyTarget* to = nullptr;
    std::optional<glm::vec3> TargetPosition() const override { return to->TargetPosition(); }
    bool IsPlayerProtected() const override { return to->IsPlayerProtected(); }
    bool OnBeam() const override { return to->OnBeam(); }
    void SetPlayerDead(Engine::Rigidbody* part) override { to->SetPlayerDead(part); }
    Hat* PlayerHat() const override { return to->PlayerHat(); }
    void SubscribeState(std::function<void()> cb, const void* owner) override { to->SubscribeState(std::move(cb), owner); }
    void UnsubscribeState(const void* owner) override { to->UnsubscribeState(owner); }
};

/// Places a stand-in answering I with `double_` (which must outlive it).
template <class I>
Engine::GameObject* Place(I& double_) {
    Engine::GameObject* go = Engine::GameObject::Create("PlayerStandIn");
    go->AddComponent<Forward<I>>()->to = &double_;
    return go;
}

/// Takes a stand-in away at once (nothing when a world reset already has).
inline void Remove(const Engine::Ref<Engine::GameObject>& standIn) {
    if (Engine::GameObject* go = standIn.Get()) Engine::DestroyImmediate(go);
}

} // namespace StandIns
