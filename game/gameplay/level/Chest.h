#pragma once
// The chest of a final checkpoint: on arrival its body shakes, the lid swings
// open with a springy ease and the burst effect shows.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/behaviour/GameBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

class Chest : public GameBehaviour {
public:
    Engine::Ref<Engine::GameObject> ChestMain;
    Engine::Ref<Engine::GameObject> ChestKapak;   ///< the lid
    Engine::Ref<Engine::GameObject> ChestKutu;    ///< the box
    Engine::Ref<Engine::GameObject> ExplosionEffect;

    /// Seconds the shake and the lid's swing take.
    static constexpr float kOpenSeconds = 0.25f;
    /// Degrees the lid turns about its local X axis.
    static constexpr float kLidDegrees = 135.0f;

    void OpenChest();
    bool IsOpening() const { return opening_; }

    void Update() override;

private:
    bool opening_ = false;
    float elapsed_ = 0.0f;
    glm::vec3 mainScale_{1.0f};
    glm::quat lidFrom_{1.0f, 0.0f, 0.0f, 0.0f};
    void Apply(float t);
};
