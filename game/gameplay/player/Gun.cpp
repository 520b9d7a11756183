#include "game/gameplay/player/Gun.h"

#include "engine/core/GameObject.h"
#include "engine/scene/ComponentRegistry.h"

EVADE_REGISTER_COMPONENT(Gun, "Gun",
    field(&Gun::EffectTransform, "EffectTransform"),
    field(&Gun::GunName, "GunName"),
    field(&Gun::CurrentAmmoCount, "CurrentAmmoCount"),
    field(&Gun::TotalAmmoCount, "TotalAmmoCount"),
    field(&Gun::initialAmmoCount, "initialAmmoCount"),
    field(&Gun::Rigidbody, "Rigidbody"))

void Gun::UnParent() {
    if (!Rigidbody) Rigidbody.Reset(gameObject()->GetComponentInChildren<Engine::Rigidbody>(true));
    if (Engine::Rigidbody* body = Rigidbody.Get()) body->SetIsKinematic(false);
    transform()->SetParent(nullptr, true);
}
