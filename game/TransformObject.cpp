/*
 * Keeps component references between calls: Awake fills them, and the accessors look them up again
 * when a reference tests empty.
 */
#include "game/TransformObject.h"

#include "engine/core/GameObject.h"

Engine::Transform* TransformObject::Transform() {
    if (!_transform) _transform.Reset(transform());
    return _transform.Get();
}

void TransformObject::Awake() { _transform.Reset(transform()); }

Engine::Transform* RigidbodyObject::Transform() {
    if (!_transform) _transform.Reset(transform());
    return _transform.Get();
}

Engine::Rigidbody* RigidbodyObject::Rigidbody() {
    // With no body found the reference stays empty, so each later call searches the hierarchy
    // again.
    if (!_rigidbody) _rigidbody.Reset(gameObject()->GetComponentInChildren<Engine::Rigidbody>(true));
    return _rigidbody.Get();
}

void RigidbodyObject::Awake() {
    _transform.Reset(transform());
    _rigidbody.Reset(gameObject()->GetComponentInChildren<Engine::Rigidbody>(true));
}
