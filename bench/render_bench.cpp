// The offscreen renderer drawing a busy frame at the phone's 540x960: a track,
// a dozen characters of rounded parts and a yard of crates, under the key light
// with its shadow map and without it (the look before shadows). Needs EGL's
// surfaceless platform; without it the benchmark says so and skips.
#include <benchmark/benchmark.h>

#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/World.h"
#include "engine/render/RenderView.h"
#include "engine/render/Renderers.h"
#include "engine/ui/UISystem.h"
#include "render/FrameRenderer.h"
#include "render/Offscreen.h"

namespace {

using namespace Engine;

void Shape(PrimitiveType type, glm::vec3 at, glm::vec3 scale, Color c) {
    GameObject* go = GameObject::Create("Shape");
    go->transform()->SetPosition(at);
    go->transform()->SetLocalScale(scale);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = type;
    r->material.color = c;
}

// About 260 meshes, roughly what a shooting scene with its set dressing draws.
void BuildBusyScene() {
    World::Get().Reset();
    UISystem::Get().Reset();
    RenderSettings::Reset();
    Shape(PrimitiveType::Box, {0, -0.05f, 15}, {8, 0.1f, 40}, Color(0.93f, 0.88f, 0.8f, 1));
    Shape(PrimitiveType::Box, {0, -1, 15}, {80, 0.1f, 80}, Color(0.6f, 0.85f, 0.65f, 1));
    for (int i = 0; i < 12; ++i) {
        const glm::vec3 at((i % 4 - 1.5f) * 1.6f, 0, 4.0f + static_cast<float>(i / 4) * 3.0f);
        const Color shirt(0.2f + 0.05f * i, 0.3f, 0.7f, 1);
        Shape(PrimitiveType::Sphere, at + glm::vec3(0, 1.65f, 0), glm::vec3(0.26f), Color(0.95f, 0.8f, 0.7f, 1));
        Shape(PrimitiveType::Box, at + glm::vec3(0, 1.2f, 0), {0.45f, 0.55f, 0.25f}, shirt);
        for (float side : {-1.0f, 1.0f}) {
            Shape(PrimitiveType::Capsule, at + glm::vec3(0.3f * side, 1.15f, 0), {0.12f, 0.3f, 0.12f}, shirt);
            Shape(PrimitiveType::Capsule, at + glm::vec3(0.32f * side, 0.8f, 0.05f), {0.1f, 0.25f, 0.1f}, Color(0.95f, 0.8f, 0.7f, 1));
            Shape(PrimitiveType::Capsule, at + glm::vec3(0.12f * side, 0.65f, 0), {0.14f, 0.3f, 0.14f}, Color(0.1f, 0.1f, 0.2f, 1));
            Shape(PrimitiveType::Capsule, at + glm::vec3(0.12f * side, 0.25f, 0), {0.12f, 0.25f, 0.12f}, Color(0.1f, 0.1f, 0.2f, 1));
            Shape(PrimitiveType::Box, at + glm::vec3(0.12f * side, 0.04f, 0.05f), {0.14f, 0.08f, 0.28f}, Color(0.1f, 0.1f, 0.1f, 1));
        }
    }
    for (int i = 0; i < 150; ++i) {
        const float x = static_cast<float>(i % 10) * 1.3f - 6.0f, z = 14.0f + static_cast<float>(i / 10) * 1.5f;
        Shape(i % 3 ? PrimitiveType::Box : PrimitiveType::Cylinder, {x, 0.4f, z}, glm::vec3(0.8f), Color(0.7f, 0.45f, 0.25f, 1));
    }
    SetMainCameraProvider([](CameraView& v) {
        v.position = glm::vec3(1.3f, 2.3f, -2.2f);
        v.rotation = glm::quatLookAtLH(glm::normalize(glm::vec3(-0.8f, -1.3f, 10.0f)), glm::vec3(0, 1, 0));
        v.fieldOfView = 55.0f;
        return true;
    });
}

void BM_RenderBusyFrame(benchmark::State& state) {
    Render::OffscreenContext context;
    std::string why;
    if (!context.Create(&why)) {
        state.SkipWithError(("no offscreen OpenGL: " + why).c_str());
        return;
    }
    const glm::ivec2 size(540, 960);
    Render::Framebuffer target;
    if (!target.Create(size, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    target.Bind();
    BuildBusyScene();
    Render::FrameRenderer renderer;
    if (!renderer.Init(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    renderer.Scene().shadows = state.range(0) != 0;
    for (auto _ : state) {
        renderer.Render(size, 1.0 / 60.0);
        glFinish();   // the frame is drawn, not just queued
    }
    state.counters["meshes"] = renderer.Scene().LastStats().meshes;
    renderer.Shutdown();
    SetMainCameraProvider({});
    World::Get().Reset();
    UISystem::Get().Reset();
}

BENCHMARK(BM_RenderBusyFrame)->ArgName("shadows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
