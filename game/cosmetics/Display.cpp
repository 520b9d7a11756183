/*
 * Registers five display components with their serialized fields and implements the four that have
 * behaviour. The engine's callbacks drive them: PivotColor copies colours from the colour
 * manager's current set when first enabled, TransparencyInBetween casts a ray at the player on
 * each update, CasinoLights runs a routine between enable and disable, and FaceCamera turns its
 * object in LateUpdate. They share no state with one another. The per-frame work sits in methods
 * such as Step, Swap and Face, which take their input as arguments or from fields and can be
 * called directly.
 */
#include "game/cosmetics/Display.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/Seams.h"
#include "game/cosmetics/ColorManager.h"

EVADE_REGISTER_COMPONENT(PivotColor, "PivotColor",
    field(&PivotColor::image, "image"),
    field(&PivotColor::spIndicator, "spIndicator"),
    field(&PivotColor::spHand, "spHand"),
    field(&PivotColor::imageIndicatorUI, "imageIndicatorUI"),
    field(&PivotColor::imageHandUI, "imageHandUI"))

EVADE_REGISTER_COMPONENT(TransparencyInBetween, "TransparencyInBetween",
    field(&TransparencyInBetween::IsActive, "IsActive"),
    field(&TransparencyInBetween::WallLayer, "WallLayer"))

EVADE_REGISTER_COMPONENT(CasinoLights, "CasinoLights",
    field(&CasinoLights::Lights, "Lights"),
    field(&CasinoLights::seconds, "seconds"))

EVADE_REGISTER_COMPONENT(FaceCamera, "FaceCamera",
    field(&FaceCamera::FaceOnlyOnDodge, "FaceOnlyOnDodge"),
    field(&FaceCamera::referenceCamera, "referenceCamera"),
    field(&FaceCamera::reverseFace, "reverseFace"),
    field(&FaceCamera::axis, "axis", Tolvar::Core::EnumTable<FaceCamera::Axis>()))

EVADE_REGISTER_COMPONENT(FixDepthForAndroid, "FixDepthForAndroid")

// --- PivotColor -------------------------------------------------------------------------------

void PivotColor::SetPivotColors(const FiveColor& c) {
    // An image that is not assigned is skipped, so an indicator may fill in any subset of the five
    // references.
    const auto paint = [](const Engine::Ref<Engine::Image>& ref, const Engine::Color& color) {
        if (Engine::Image* i = ref.Get()) i->color = color;
    };
    paint(spIndicator, c.PlayerIndicator);
    paint(spHand, c.PlayerHand);
    paint(image, c.PlayerIndicator);
    paint(imageIndicatorUI, c.PlayerIndicator);
    paint(imageHandUI, c.PlayerHand);
}

void PivotColor::SetPivotColors() {
    // The colour manager has applied the set the level chose (entry 11 of the
    // overriding list when the scene is green), so its current set is the one.
    if (const ColorManager* cm = ColorManager::Instance()) SetPivotColors(cm->CurrentColorSet);
}

// Paints on the first enable only. If the colour set changes later, SetPivotColors has to be
// called again.
void PivotColor::OnEnable() {
    if (firstEnabled_) return;
    firstEnabled_ = true;
    SetPivotColors();
}

// --- TransparencyInBetween --------------------------------------------------------------------

void TransparencyInBetween::Update() {
    if (!IsActive) return;
    const Engine::GameObject* player = Engine::World::Get().FindWithTag("Player");
    if (!player) return;
    Step(transform()->position(), player->transform()->position());
}

void TransparencyInBetween::Step(const glm::vec3& from, const glm::vec3& playerPosition) {
    // The ray aims at height 1 above the player's x and z, whatever the player's own height is.
    const glm::vec3 target(playerPosition.x, 1.0f, playerPosition.z);
    const glm::vec3 toTarget = target - from;
    const float distance = glm::length(toTarget);
    // Guards the division below, which normalizes the direction.
    if (distance <= 1e-5f) return;
    // The ray is as long as the distance to the target, so walls beyond the player are not hit.
    const std::vector<Engine::RaycastHit> hits =
        Engine::Physics::RaycastAll(Engine::Ray(from, toTarget / distance), distance, WallLayer);
    for (const Engine::RaycastHit& hit : hits) {
        Engine::GameObject* go = hit.gameObject();
        if (!go) continue;
        // A newly met wall is just remembered here; the branch below hides it if it is hit again
        // while still remembered. For one wall in the way, the first call stores it and the second
        // disables its renderer.
        if (go != oldGO.Get()) {
            // Only a renderer hidden here is shown again: one the level keeps
            // off (a wall drawn by another part) stays off.
            if (Engine::MeshRenderer* r = old_renderer.Get(); r && hidOld_) r->SetEnabled(true);
            oldGO.Reset(go);
            old_renderer.Reset(go->GetComponentInChildren<Engine::MeshRenderer>(true));
            // The flag describes the remembered renderer, so it must be cleared whenever that one
            // is replaced.
            hidOld_ = false;
        } else if (Engine::MeshRenderer* r = old_renderer.Get(); r && r->enabled()) {
            // Reached only if the renderer was on, so hidOld_ is never set for one that something
            // else had turned off.
            r->SetEnabled(false);
            hidOld_ = true;
        }
    }
}

// --- CasinoLights -----------------------------------------------------------------------------

void CasinoLights::Swap() {
    const size_t n = Lights.size();
    if (n == 0) return;
    // The value n stands for "none lit", as no valid index equals it; the search ends at the first
    // lit light.
    size_t lit = n;
    for (size_t i = 0; i < n && lit == n; ++i)
        if (const Engine::GameObject* go = Lights[i].Get(); go && go->activeSelf()) lit = i;
    // None lit: the first lights up, as a pair with the first dark would.
    const size_t next = lit == n ? 0 : (lit + 1) % n;
    // Every light is set, so if several were lit, at most one remains. With three lights and index
    // 2 lit, next is (2 + 1) % 3 = 0; a single light picks itself and stays on.
    for (size_t i = 0; i < n; ++i)
        if (Engine::GameObject* go = Lights[i].Get()) go->SetActive(i == next);
}

Engine::Routine CasinoLights::Blink() {
    // The interval is read once as the routine starts, so a new value of seconds counts from the
    // next enable. Zero or less becomes one second, which keeps the endless loop from turning
    // without a pause.
    Engine::WaitForSeconds wait(seconds > 0.0f ? seconds : 1.0f);
    for (;;) {
        // Waiting comes before swapping, so the lights keep their initial arrangement for one full
        // interval.
        co_await wait;
        Swap();
    }
}

void CasinoLights::OnEnable() {
    if (Lights.empty()) return;
    handle = Engine::StartRoutine(this, Blink());
}

void CasinoLights::OnDisable() {
    Engine::StopRoutine(handle);
    handle = {};
}

// --- FaceCamera -------------------------------------------------------------------------------

glm::vec3 FaceCamera::GetAxis(Axis refAxis) {
    switch (refAxis) {
    case Axis::down: return {0, -1, 0};
    case Axis::left: return {-1, 0, 0};
    case Axis::right: return {1, 0, 0};
    case Axis::forward: return {0, 0, 1};
    case Axis::back: return {0, 0, -1};
    case Axis::up: break;
    }
    return {0, 1, 0};
}

void FaceCamera::Awake() {
    TransformObject::Awake();
    // A camera assigned beforehand is kept; the main camera is the fallback.
    if (!referenceCamera)
        if (Engine::Camera* main = Engine::Camera::main()) referenceCamera.Reset(main->transform());
}

// Uses the camera's rotation and not its position, so billboards sharing a camera and settings end
// up parallel. With an identity rotation the object looks along (0, 0, -1), or (0, 0, 1) when
// reversed. The up vector is rotated too, so the billboard rolls with the camera.
void FaceCamera::Face(const glm::quat& r) {
    const glm::vec3 towards = r * (reverseFace ? glm::vec3(0, 0, 1) : glm::vec3(0, 0, -1));
    transform()->LookAt(transform()->position() + towards, r * GetAxis(axis));
}

void FaceCamera::LateUpdate() {
    if (FaceOnlyOnDodge) {
        const IDodgeState* player = InScene<IDodgeState>::Find();
        // With no player, or one not dodging, the object keeps the rotation it last had.
        if (!player || !player->IsDodging()) return;
    }
    if (const Engine::Transform* cam = referenceCamera.Get()) Face(cam->rotation());
}
