#pragma once
// Two small bases for scene behaviours that use their transform or their rigid
// body all the time: the reference is taken when the behaviour is created and
// taken again whenever the stored one is empty or was destroyed.
#include "core/behaviour/GameBehaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

class TransformObject : public GameBehaviour {
public:
    Engine::Ref<Engine::Transform> _transform;

    Engine::Transform* Transform();

    void Awake() override;

protected:
    TransformObject() = default;
};

class RigidbodyObject : public GameBehaviour {
public:
    Engine::Ref<Engine::Transform> _transform;
    /// The first rigid body on this object or its descendants.
    Engine::Ref<Engine::Rigidbody> _rigidbody;

    Engine::Transform* Transform();
    Engine::Rigidbody* Rigidbody();

    void Awake() override;

protected:
    RigidbodyObject() = default;
};
