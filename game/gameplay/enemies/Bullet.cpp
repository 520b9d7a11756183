#include "game/gameplay/enemies/Bullet.h"

#include "engine/core/Transform.h"
#include "engine/scene/ComponentRegistry.h"

EVADE_REGISTER_COMPONENT(Bullet, "Bullet",
    field(&Bullet::IsBulletActive, "IsBulletActive"),
    field(&Bullet::targetPoint, "targetPoint"))

float Bullet::GetDistance(bool tweaked) const {
    const Engine::Transform* t = transform();
    glm::vec3 aim = targetPoint;
    if (tweaked) aim -= t->forward() * 0.3f;
    return glm::length(aim - t->position());
}
