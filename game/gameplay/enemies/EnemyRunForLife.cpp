/*
 * Keeps a bystander sitting or dancing until the player shoots, then sends it running in a
 * straight line. Start sets the waiting animation, and Update checks the player's state and
 * shooter each frame until StartRunning sets isEnemyRunning. From the next Update on, the same
 * flag selects the movement branch, and nothing here clears it.
 */
#include "game/gameplay/enemies/EnemyRunForLife.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/PlayerShooter.h"
#include "game/services/Sound.h"
#include "game/services/AudioController.h"

EVADE_REGISTER_COMPONENT(EnemyRunForLife, "EnemyRunForLife",
    field(&EnemyRunForLife::IsWoman, "IsWoman"),
    field(&EnemyRunForLife::DanceMove, "DanceMove", Tolvar::Core::EnumTable<EnemyRunForLife::DanceMovesRun4Life>()),
    field(&EnemyRunForLife::IsDancing, "IsDancing"),
    field(&EnemyRunForLife::Speed, "Speed"),
    field(&EnemyRunForLife::EnemyRunPoint, "EnemyRunPoint"),
    field(&EnemyRunForLife::isEnemyRunning, "isEnemyRunning"))

PlayerState EnemyRunForLife::_playerState() {
    const PlayerController* player = PlayerController::Instance();
    return player ? player->CurrentState() : PlayerState::Idle;
}

// The component lookup is done once; enabling the object again keeps the references already found.
void EnemyRunForLife::OnEnable() {
    if (found_) return;
    found_ = true;
    CheckAndAssignObject(_characterController, true);
    CheckAndAssignObject(_animator, true);
}

void EnemyRunForLife::Start() {
    // Here, not when enabled: the animator beside it may load its controller after
    // this is enabled, and a trigger set before that is lost.
    if (Engine::Animator* animator = _animator.Get())
        animator->SetTrigger(IsDancing ? std::string(Tolvar::Core::EnumName(DanceMove)) : std::string("Sit"));
}

void EnemyRunForLife::Update() {
    if (!isEnemyRunning) {
        const PlayerController* player = PlayerController::Instance();
        const PlayerShooter* shooter = player ? player->Shooter() : nullptr;
        // The first shot fired at the checkpoint, wherever it goes.
        if (_playerState() == PlayerState::Shooting && shooter && shooter->IsGunShot) StartRunning();
        return;
    }
    // Speed goes in as a velocity, without frame time. The direction is read each frame from the
    // heading StartRunning left; without a run point, that is the heading it had while waiting.
    if (Engine::CharacterController* controller = _characterController.Get())
        controller->SimpleMove(Transform()->forward() * Speed);
}

void EnemyRunForLife::StartRunning() {
    // Keeps a second call from repeating the scream and the turn.
    if (isEnemyRunning) return;
    AudioController::Play(IsWoman ? &AudioController::WomanScream : &AudioController::ManScream);
    Engine::Transform* t = Transform();
    if (const Engine::Transform* point = EnemyRunPoint.Get()) {
        // About the vertical axis only: it runs level, not into the ground.
        glm::vec3 target = point->position();
        // With the point at (4, 0, 7) and the bystander at height 1.5, it faces (4, 1.5, 7).
        target.y = t->position().y;
        // A point directly above or below leaves no direction to face, so the turn is skipped.
        if (target != t->position()) t->LookAt(target);
    }
    if (Engine::Animator* animator = _animator.Get()) animator->SetTrigger("Run");
    isEnemyRunning = true;
}
