#pragma once
// Draws a humanoid: one mesh per shape of the rig (coloured by the look's body
// parts) and the look's extra shapes, each on a small object under its bone so
// that it follows the animated, IK-bent or falling bone. A character with several
// skins carries one HumanoidSkin per skin object; only the active ones show, so
// switching skins is switching which skin object is active.
#include <string>
#include <vector>

#include "engine/anim/HumanoidLook.h"
#include "engine/core/Behaviour.h"

namespace Engine {

class MeshRenderer;

class HumanoidSkin : public Behaviour {
public:
    HumanoidSkin() = default;
    explicit HumanoidSkin(std::string lookName) : look(std::move(lookName)) {}
    const char* TypeName() const override { return "HumanoidSkin"; }

    /// The look's name in `looks`; empty: this object's name (skin objects are named after their skin).
    std::string look;
    /// Resource path of the looks.
    std::string looks = "Rigs/Looks";

    /// Makes (or, in a copy, finds) the mesh objects on the rig above. Idempotent;
    /// false with an error logged when there is no rig or no such look.
    bool Build();
    const std::vector<Ref<MeshRenderer>>& parts() const { return parts_; }
    /// The look's name as used (the object's name when `look` is empty).
    std::string LookName() const;

protected:
    void Awake() override { Build(); }
    void OnEnable() override { Show(true); }
    void OnDisable() override { Show(false); }
    void OnDestroy() override;

private:
    void Show(bool visible);
    std::vector<Ref<MeshRenderer>> parts_;
    bool built_ = false;
};

} // namespace Engine
