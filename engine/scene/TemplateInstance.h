#pragma once
// Places a copy of another template under its own object when it wakes: how a
// scene takes in a part built as a template of its own (the player, the camera
// rig) instead of repeating its objects. The copy keeps the template root's local
// placement under this object and is made once; a template that cannot be loaded
// is logged (file and JSON path) and leaves the object empty.
//
//   { "name": "PlayerRoot", "components": [ { "type": "TemplateInstance", "Template": "Player/Player" } ] }
//
// The copy is made inside this object's Awake, so its behaviours wake right
// there, in the scene's object order: objects listed earlier in the scene have
// woken before it, later ones after it.
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/scene/TemplateRef.h"

namespace Engine {

class TemplateInstance final : public Behaviour {
public:
    const char* TypeName() const override { return "TemplateInstance"; }

    /// The template to copy.
    TemplateRef Template;

    /// The copy's root; empty before waking or when nothing could be placed.
    GameObject* Instance() const { return instance_.Get(); }

protected:
    void Awake() override;

private:
    Ref<GameObject> instance_;
    bool placed_ = false;
};

} // namespace Engine
