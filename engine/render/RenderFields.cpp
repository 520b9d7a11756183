// The render components' template fields.
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "engine/ui/FieldHelpers.h"

namespace Engine {

// Names the parts of a Material, the type behind MeshRenderer's `material` field. C++ wants an
// explicit specialisation declared before its first use, so this one and the next stay above the
// registrations. The tuple is built on the first call and then returned by reference.
template <>
struct RecordFields<Material> {
    static const auto& Members() {
        static const auto m = std::make_tuple(Member("color", &Material::color), Member("emission", &Material::emission),
                                              Member("unlit", &Material::unlit));
        return m;
    }
};

// The same for one entry of a particle system's `bursts` list.
template <>
struct RecordFields<ParticleBurst> {
    static const auto& Members() {
        static const auto m = std::make_tuple(Member("time", &ParticleBurst::time), Member("count", &ParticleBurst::count));
        return m;
    }
};

namespace {

// The lambda runs while the program's static objects are initialised, so linking this file in is
// what registers the components. The bool exists only to give it something to initialise, hence
// maybe_unused.
[[maybe_unused]] const bool kRenderFieldsRegistered = [] {
    using namespace FieldDecls;
    // `customMesh` has no field here, so it is left to code to set. The enum goes in with
    // PrimitiveTypeName, which supplies its names.
    ComponentRegistry::Register<MeshRenderer>(
        "MeshRenderer", field(&MeshRenderer::mesh, "mesh", NamePairs(&PrimitiveTypeName)),
        field(&MeshRenderer::material, "material"), field(&MeshRenderer::meshOffset, "meshOffset"),
        field(&MeshRenderer::meshRotation, "meshRotation"), field(&MeshRenderer::meshScale, "meshScale"));
    ComponentRegistry::Register<LineRenderer>(
        "LineRenderer", field(&LineRenderer::positions, "positions"), field(&LineRenderer::useWorldSpace, "useWorldSpace"),
        field(&LineRenderer::startWidth, "startWidth"), field(&LineRenderer::endWidth, "endWidth"),
        field(&LineRenderer::startColor, "startColor"), field(&LineRenderer::endColor, "endColor"),
        field(&LineRenderer::dashLength, "dashLength"), field(&LineRenderer::gapLength, "gapLength"));
    // Covers the settings only; the points a trail has collected are private running state.
    ComponentRegistry::Register<TrailRenderer>(
        "TrailRenderer", field(&TrailRenderer::time, "time"), field(&TrailRenderer::startWidth, "startWidth"),
        field(&TrailRenderer::endWidth, "endWidth"), field(&TrailRenderer::startColor, "startColor"),
        field(&TrailRenderer::endColor, "endColor"), field(&TrailRenderer::minVertexDistance, "minVertexDistance"),
        field(&TrailRenderer::emitting, "emitting"));
    // The member `type` goes under the name "lightType", the one name here that differs from its
    // member.
    ComponentRegistry::Register<Light>("Light", field(&Light::type, "lightType", NamePairs(&LightTypeName)),
                                       field(&Light::color, "color"), field(&Light::intensity, "intensity"),
                                       field(&Light::range, "range"));
    // Each public setting of the class is listed, while the live particles and the cycle's clock
    // are not. A setting added to the class needs a line here before the registry knows of it.
    ComponentRegistry::Register<ParticleSystem>(
        "ParticleSystem", field(&ParticleSystem::preset, "preset", NamePairs(&ParticlePresetName)),
        field(&ParticleSystem::duration, "duration"), field(&ParticleSystem::looping, "looping"),
        field(&ParticleSystem::playOnAwake, "playOnAwake"), field(&ParticleSystem::startLifetime, "startLifetime"),
        field(&ParticleSystem::startSpeed, "startSpeed"), field(&ParticleSystem::startSize, "startSize"),
        field(&ParticleSystem::startColors, "startColors"), field(&ParticleSystem::gravityModifier, "gravityModifier"),
        field(&ParticleSystem::drag, "drag"), field(&ParticleSystem::shape, "shape", NamePairs(&ParticleShapeName)),
        field(&ParticleSystem::shapeAngle, "shapeAngle"), field(&ParticleSystem::shapeRadius, "shapeRadius"),
        field(&ParticleSystem::rateOverTime, "rateOverTime"), field(&ParticleSystem::bursts, "bursts"),
        field(&ParticleSystem::maxParticles, "maxParticles"), field(&ParticleSystem::endSizeScale, "endSizeScale"),
        field(&ParticleSystem::endAlpha, "endAlpha"));
    return true;
}();

} // namespace
} // namespace Engine
