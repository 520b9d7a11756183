#pragma once
// The hat and glasses holder on a character's head. The models are children of
// HatParent and GlassesParent, named after their HatType and GlassesType
// values; the worn one is shown and the others hidden. A worn accessory is
// kinematic and follows the head; detached (a bullet knocks the player's hat
// off, a headshot the enemy's), it falls as a physics object and stays off.
//
// With ModelsFolder set, a model is loaded into the holder the first time its
// type is asked for ("Hats/CowboyHat2", "Hats/Glasses/HeartSunglasses"), so a
// character carries the one or two models it wears and not all sixty-five.
#include <string>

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
    /// Where the models are loaded from; empty: only the holders' own children.
    std::string ModelsFolder;
    /// Empty holders are made on the head bone of the rig this object belongs to
    /// (enemies' rigs are built when they wake, so no template can name the bone).
    bool AttachToHead = false;

    /// Shows the model named after the type (the first model when none has that
    /// name); None hides them all. Does not put a detached model back on.
    void SetHat(HatType hatType);
    void SetGlasses(GlassesType glassesType);
    /// Attached: kinematic on the head. Detached: unparented and thrown off.
    void ToggleHatAttachment(bool attached);

    void OnEnable() override;
    /// A rig builds its bones when it wakes, possibly after the first SetHat: the
    /// holders are made then and the chosen models (glasses too) put on.
    void Start() override;

    /// A holder on the character's head that loads its models from the content:
    /// for characters whose template carries none.
    static Hat* AddToCharacter(Engine::GameObject* character);

    /// Where the holders go on the head bone: the top of the skull, the eyes.
    static constexpr glm::vec3 kHatHolderOffset{0.0f, 0.2f, 0.0f};
    static constexpr glm::vec3 kGlassesHolderOffset{0.0f, 0.12f, 0.115f};
    static constexpr const char* kModelsFolder = "Hats";

private:
    bool firstEnabled_ = false;
    void MakeHolders();
};
