// The physics components as templates name them, with their fields.
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/ComponentRegistry.h"

namespace Engine::detail {

// A friend of the components, so that their fields can stay behind setters for
// code while templates fill them directly (before the object is activated).
struct PhysicsRegistration {
    // Ties each component type and its fields to the names that templates use. Renaming a member
    // is harmless, but changing a string breaks the templates that contain it. The bool result
    // exists only so that a static variable can trigger the call.
    static bool Run() {
        using namespace FieldDecls;
        ComponentRegistry::Register<BoxCollider>("BoxCollider", field(&BoxCollider::isTrigger_, "isTrigger"),
                                                 field(&BoxCollider::center_, "center"),
                                                 field(&BoxCollider::size_, "size"));
        ComponentRegistry::Register<SphereCollider>("SphereCollider", field(&SphereCollider::isTrigger_, "isTrigger"),
                                                    field(&SphereCollider::center_, "center"),
                                                    field(&SphereCollider::radius_, "radius"));
        // Fields are given as member pointers, so a value filled in this way passes through no
        // setter and none of a setter's checks or updates.
        ComponentRegistry::Register<CapsuleCollider>(
            "CapsuleCollider", field(&CapsuleCollider::isTrigger_, "isTrigger"),
            field(&CapsuleCollider::center_, "center"), field(&CapsuleCollider::radius_, "radius"),
            field(&CapsuleCollider::height_, "height"), field(&CapsuleCollider::direction_, "direction"));
        ComponentRegistry::Register<CharacterController>(
            "CharacterController", field(&CharacterController::center_, "center"),
            field(&CharacterController::radius_, "radius"), field(&CharacterController::height_, "height"),
            field(&CharacterController::slopeLimit_, "slopeLimit"),
            field(&CharacterController::skinWidth_, "skinWidth"),
            field(&CharacterController::minMoveDistance_, "minMoveDistance"));
        // The constraints field also gets the result of RigidbodyConstraintsNames(), while the
        // other fields are described by member and name alone.
        ComponentRegistry::Register<Rigidbody>(
            "Rigidbody", field(&Rigidbody::mass_, "mass"), field(&Rigidbody::drag_, "drag"),
            field(&Rigidbody::angularDrag_, "angularDrag"), field(&Rigidbody::useGravity_, "useGravity"),
            field(&Rigidbody::isKinematic_, "isKinematic"),
            field(&Rigidbody::constraints_, "constraints", RigidbodyConstraintsNames()));
        return true;
    }
};

namespace {
// Initialising this constant performs the registration during static initialisation, usually
// before main. The order between source files is not fixed then, so the registry must be usable at
// that early point. Nothing reads the constant, hence the attribute, and a linker may drop this
// object file from a static library if nothing else refers to it.
[[maybe_unused]] const bool kRegistered = PhysicsRegistration::Run();
}

} // namespace Engine::detail
