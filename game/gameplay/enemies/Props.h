#pragma once
// What a shot does to the level's props beyond the hit itself: a fragile prop
// breaks apart at the point hit (the mesh-fracture tool), an explosive one explodes
// (its exploding object). Neither is built yet: NoMeshFracture (nothing breaks) and
// NoExplodingProps (nothing explodes) stand in, and the props' issue installs the
// real ones.
#include <glm/glm.hpp>

#include "game/Seams.h"

namespace Engine {
class GameObject;
}

class IMeshFracture {
public:
    virtual ~IMeshFracture() = default;
    /// Breaks the prop at a point given in the prop's own space; false when it cannot break.
    virtual bool Fracture(Engine::GameObject* prop, const glm::vec3& localPoint) = 0;
};

class NoMeshFracture final : public IMeshFracture {
public:
    bool Fracture(Engine::GameObject*, const glm::vec3&) override { return false; }
};

class IExplodingProps {
public:
    virtual ~IExplodingProps() = default;
    /// Explodes the prop, when it has an exploding object.
    virtual void Explode(Engine::GameObject* prop) = 0;
};

class NoExplodingProps final : public IExplodingProps {
public:
    void Explode(Engine::GameObject*) override {}
};

using MeshFracture = Installed<IMeshFracture, NoMeshFracture>;
using ExplodingProps = Installed<IExplodingProps, NoExplodingProps>;
