#pragma once
// The hat and glasses holder on a character's head. The models are children of
// HatParent and GlassesParent, named after their HatType and GlassesType
// values; the worn one is shown and the others hidden. A worn accessory is
// kinematic and follows the head; detached (a bullet knocks the player's hat
// off, a headshot the enemy's), it falls as a physics object and stays off.
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameTypes.h"
#include "game/TransformObject.h"

class Hat : public TransformObject {
public:
    HatType CurrentHatType = HatType::None;
    GlassesType CurrentGlassesType = GlassesType::None;
    Engine::Ref<Engine::Transform> HatParent;
    Engine::Ref<Engine::Transform> GlassesParent;
    Engine::Ref<Engine::GameObject> currentHatGO;
    Engine::Ref<Engine::Rigidbody> hatRigid;
    Engine::Ref<Engine::Collider> hatCollider;
    Engine::Ref<Engine::GameObject> currentGlassesGO;
    Engine::Ref<Engine::Rigidbody> glassesRigid;
    Engine::Ref<Engine::Collider> glassesCollider;
    bool isHatWore = false;
    bool isGlassesWore = false;

    /// Shows the model named after the type (the first model when none has that
    /// name); None hides them all. Does not put a detached model back on.
    void SetHat(HatType hatType);
    void SetGlasses(GlassesType glassesType);
    /// Attached: kinematic on the head. Detached: unparented and thrown off.
    void ToggleHatAttachment(bool attached);

    void OnEnable() override;

private:
    bool firstEnabled_ = false;
};
