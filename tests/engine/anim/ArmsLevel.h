#pragma once
// The rig's rest pose, a T, as the pose tests see it: both upper arms out level
// with the shoulders and one of the arms straight.
#include <cmath>

#include <glm/glm.hpp>

#include "engine/anim/HumanoidRig.h"
#include "engine/core/Transform.h"

namespace PoseTesting {

// A bone is "out level" when it runs along the shoulder line (the chest's
// sideways axis, so a twisted body twists it too) within 20 degrees of the
// horizontal. Hands behind the head keep the forearms up.
inline bool OutLevel(const Engine::HumanoidRig& rig, Engine::HumanBone from, Engine::HumanBone to) {
    const Engine::Transform* a = rig.GetBone(from);
    const Engine::Transform* b = rig.GetBone(to);
    const Engine::Transform* chest = rig.GetBone(Engine::HumanBone::Chest);
    if (!a || !b || !chest) return false;
    const glm::vec3 d = glm::normalize(b->position() - a->position());
    const glm::vec3 shoulders = chest->TransformDirection(glm::vec3(1, 0, 0));
    return std::abs(d.y) < std::sin(glm::radians(20.0f)) && std::abs(glm::dot(d, shoulders)) > 0.8f;
}

inline bool BothArmsOutLevel(const Engine::HumanoidRig& rig) {
    using Engine::HumanBone;
    const bool left = OutLevel(rig, HumanBone::LeftUpperArm, HumanBone::LeftLowerArm);
    const bool right = OutLevel(rig, HumanBone::RightUpperArm, HumanBone::RightLowerArm);
    const bool straight = (left && OutLevel(rig, HumanBone::LeftLowerArm, HumanBone::LeftHand)) ||
                          (right && OutLevel(rig, HumanBone::RightLowerArm, HumanBone::RightHand));
    return left && right && straight;
}

} // namespace PoseTesting
