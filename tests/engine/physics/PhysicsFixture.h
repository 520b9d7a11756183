/*
 * Gives a physics test an empty world, default settings and no remembered contacts, and clears the
 * same three again afterwards, so process-wide state does not pass from one test to the next. The
 * builders chain: one creates a placed object, the shape builders add a collider to it, and a body
 * can then be put on that collider's object. A test then steps the simulation and reads the
 * results from the objects or from a ContactLog added to one of them.
 */
#pragma once
// Shared set-up for the physics tests: a clean world, builders for the usual
// objects, and a behaviour that records every contact callback it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace physics_test {

using namespace Engine;

/// Records contact callbacks as "Enter:Other" lines and keeps the last collision's contacts.
class ContactLog : public Behaviour {
public:
    std::vector<std::string> lines;
    std::vector<ContactPoint> lastContacts;
    glm::vec3 lastImpulse{0.0f};

    // Matches whole lines: "CollisionEnter:Floor" does not count "CollisionEnter:Floor2". Each
    // match adds its bool as 1.
    int Count(const std::string& line) const {
        int n = 0;
        for (auto& l : lines) n += l == line;
        return n;
    }
    void OnTriggerEnter(Collider* other) override { lines.push_back("TriggerEnter:" + other->GetName()); }
    void OnTriggerExit(Collider* other) override { lines.push_back("TriggerExit:" + other->GetName()); }
    void OnCollisionEnter(const Collision& c) override {
        lines.push_back("CollisionEnter:" + c.collider->GetName());
        // Copied so that a test can read the contacts after the step. Stay and exit leave them and
        // the impulse alone, so both describe the latest enter.
        lastContacts.assign(c.contacts().begin(), c.contacts().end());
        lastImpulse = c.impulse;
    }
    void OnCollisionExit(const Collision& c) override { lines.push_back("CollisionExit:" + c.collider->GetName()); }
    /// Stay callbacks are counted, not listed (there is one every step).
    int stays = 0;
    void OnCollisionStay(const Collision&) override { ++stays; }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Reset();
        Physics::ResetSettings();
        detail::PhysicsWorld::Get().ClearContacts();
    }
    void TearDown() override {
        World::Get().Reset();
        Physics::ResetSettings();
        detail::PhysicsWorld::Get().ClearContacts();
    }

    // The position is set before a shape builder adds its collider, so the collider never exists
    // at the origin first.
    static GameObject* Make(const std::string& name, const glm::vec3& position) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        return go;
    }
    // `size` is the full edge length: {2, 2, 2} centred at z 5 has its near face at z 4.
    static BoxCollider* Box(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                            bool trigger = false) {
        auto* c = Make(name, position)->AddComponent<BoxCollider>();
        c->SetSize(size);
        c->SetIsTrigger(trigger);
        return c;
    }
    static SphereCollider* Sphere(const std::string& name, const glm::vec3& position, float radius,
                                  bool trigger = false) {
        auto* c = Make(name, position)->AddComponent<SphereCollider>();
        c->SetRadius(radius);
        c->SetIsTrigger(trigger);
        return c;
    }
    // `direction` is the index of the long axis: 1 stands the capsule along y, 2 lays it along z.
    static CapsuleCollider* Capsule(const std::string& name, const glm::vec3& position, float radius, float height,
                                    int direction, bool trigger = false) {
        auto* c = Make(name, position)->AddComponent<CapsuleCollider>();
        c->SetRadius(radius);
        c->SetHeight(height);
        c->SetDirection(direction);
        c->SetIsTrigger(trigger);
        return c;
    }
    /// A dynamic body without gravity moving at `velocity`.
    static Rigidbody* Fly(Collider* c, const glm::vec3& velocity) {
        auto* rb = c->gameObject()->AddComponent<Rigidbody>();
        rb->SetUseGravity(false);
        rb->SetVelocity(velocity);
        return rb;
    }
    // Runs n whole steps of dt seconds each, so Steps(50, 0.02) simulates one second; n of 0 or
    // less does nothing.
    static void Steps(int n, double dt) {
        for (int i = 0; i < n; ++i) Physics::Simulate(dt);
    }
};

} // namespace physics_test
