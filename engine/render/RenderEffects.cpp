#include "engine/render/RenderEffects.h"

#include "engine/core/GameObject.h"
#include "engine/core/InstanceList.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"

namespace Engine {

RenderEffects& RenderEffects::Get() {
    static RenderEffects* e = [] {
        auto* fx = new RenderEffects();
        Systems::Register(fx, 10);   // after the other late-update systems: positions are final
        return fx;
    }();
    return *e;
}

void RenderEffects::Advance(double deltaTime) {
    // Copies: an effect may be destroyed or made while these run.
    auto systems = InstanceList<ParticleSystem>::All();
    for (ParticleSystem* ps : systems)
        if (ps->gameObject() && !ps->IsDestroyed() && !ps->gameObject()->IsPrototype() && ps->gameObject()->activeInHierarchy())
            ps->Simulate(deltaTime);
    auto trails = InstanceList<TrailRenderer>::All();
    for (TrailRenderer* t : trails)
        if (t->gameObject() && !t->IsDestroyed() && t->isActiveAndEnabled() && !t->gameObject()->IsPrototype())
            t->Advance(static_cast<float>(deltaTime));
}

} // namespace Engine
