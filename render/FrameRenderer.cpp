/*
 * Drives one displayed frame through the scene, model-viewport, interface and ImGui renderers,
 * which Init sets up and Shutdown releases. Render fills the shared commands_ list once, and both
 * the model viewports and the UI emitter read it. The interface and panels only queue ImGui draw
 * lists, which reach the framebuffer in one final draw, on top of the world.
 */
#include "render/FrameRenderer.h"

#include <imgui.h>

#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/render/RenderView.h"
#include "engine/time/Time.h"
#include "engine/ui/DeveloperPanels.h"
#include "engine/ui/ModelImage.h"

namespace Render {

using namespace Engine;

// Shutdown deletes GL objects, so the GL context must still be current when this object dies,
// unless Shutdown ran earlier.
FrameRenderer::~FrameRenderer() { Shutdown(); }

bool FrameRenderer::Init(std::string* error) {
    if (!ImGui::GetCurrentContext()) {
        ownContext_ = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;   // no imgui.ini in whatever folder the game runs in
    }
    ImGui::StyleColorsDark();
    // Fonts must be loaded before imgui_.Init below, which bakes the font atlas into a texture.
    UiFonts fonts = UiFonts::Load(ImGui::GetIO());
    ui_ = std::make_unique<UiRenderer>(fonts);
    if (!scene_.Init(error)) return false;
    if (!imgui_.Init(error)) return false;
    return true;
}

void FrameRenderer::Shutdown() {
    imgui_.Shutdown();
    models_.Shutdown();
    scene_.Shutdown();
    ui_.reset();
    // Only a context made by Init is destroyed; one that was already current belongs to the
    // caller. ui_ goes first because it was built from that context's fonts.
    if (ownContext_) {
        ImGui::DestroyContext(ownContext_);
        ownContext_ = nullptr;
    }
}

void FrameRenderer::DrawEnginePanel() {
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    // ImGui wants End after every Begin, even when Begin returns false for a collapsed window.
    if (!ImGui::Begin("Engine")) {
        ImGui::End();
        return;
    }
    ImGui::Text("%.1f ms per frame", frameSeconds_ * 1000.0);
    ImGui::Text("screen %d x %d", Screen::width(), Screen::height());
    ImGui::Text("objects %zu", World::Get().ObjectCount());
    const auto& s = scene_.LastStats();
    ImGui::Text("meshes %d, lines %d, particles %d", s.meshes, s.lines, s.particles);
    float scale = static_cast<float>(Time::timeScale());
    // Written back only when the slider moves, so a scale the game set above 2 stays until someone
    // drags it.
    if (ImGui::SliderFloat("time scale", &scale, 0.0f, 2.0f)) Time::SetTimeScale(scale);
    bool input = UISystem::Get().InputEnabled();
    if (ImGui::Checkbox("interface input", &input)) UISystem::Get().SetInputEnabled(input);
    ImGui::End();
}

void FrameRenderer::Render(glm::ivec2 size, double deltaTime, bool platformBackend) {
    // A moving average that steadies the panel's reading: from 16.7 ms, one 50 ms frame gives 15 +
    // 5 = 20 ms. A zero delta leaves it alone.
    if (deltaTime > 0) frameSeconds_ = frameSeconds_ * 0.9 + deltaTime * 0.1;
    // The interface first: its 3D viewports are drawn into their textures before the world.
    UISystem::Get().BuildDrawList(commands_);
    models_.Render(scene_, commands_);
    CameraView world = MainCameraView();
    world.cullingMask &= ~(1u << ModelImage::kLayer);   // the viewports' models are pictures, not the level
    scene_.Draw(world, size);

    ImGuiIO& io = ImGui::GetIO();
    if (!platformBackend) {
        io.DisplaySize = ImVec2(static_cast<float>(size.x), static_cast<float>(size.y));
        io.DisplayFramebufferScale = ImVec2(1, 1);
    }
    // ImGui asserts on a zero delta after its first frame, so a paused or first frame counts as
    // 1/60 s.
    io.DeltaTime = deltaTime > 0 ? static_cast<float>(deltaTime) : 1.0f / 60.0f;
    ImGui::NewFrame();
    float pixelsPerUnit = io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1.0f;
    // The background list lies behind all ImGui windows, which keeps the panels above the game's
    // interface. models_ supplies the textures drawn earlier in this call.
    ui_->Emit(ImGui::GetBackgroundDrawList(), commands_, size, pixelsPerUnit, &models_);
    if (DeveloperPanels::Visible()) {
        DrawEnginePanel();
        auto panels = DeveloperPanels::All();   // a panel may add or remove panels
        for (const auto& p : panels) {
            if (ImGui::Begin(p.title.c_str()) && p.draw) p.draw();
            ImGui::End();
        }
    }
    for (const auto& overlay : DeveloperPanels::Overlays())   // a copy: an overlay may remove itself
        if (overlay) overlay();
    ImGui::Render();
    imgui_.Draw(ImGui::GetDrawData());
}

} // namespace Render
