#pragma once
// Engine-internal: the owner of joints handed to the physics world
// (PhysicsWorld::AddJoint). Kept apart so that a component owning joints can say
// so without pulling Bullet into its header.
class btTypedConstraint;

namespace Engine::detail {

class IJointOwner {
public:
    virtual ~IJointOwner() = default;
    /// `joint` is out of the world because a body it held is being rebuilt or
    /// removed; its bodies are still alive during the call, never after it.
    virtual void JointLost(btTypedConstraint* joint) = 0;
};

} // namespace Engine::detail
