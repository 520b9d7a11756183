#pragma once
// One frame on the screen: the world from the main camera, the interface model
// over it, and the developer panels on top.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/UISystem.h"
#include "render/ImGuiGl.h"
#include "render/ModelViews.h"
#include "render/SceneRenderer.h"
#include "render/UiRenderer.h"

struct ImGuiContext;

namespace Render {

class FrameRenderer {
public:
    FrameRenderer() = default;
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    /// Needs a current GL context; makes an ImGui context unless one is current.
    bool Init(std::string* error);
    void Shutdown();

    /// Draws into the bound framebuffer of `size` pixels. A platform back end
    /// may have started ImGui's frame input already (display size and mouse);
    /// without one the display is `size` at scale 1.
    void Render(glm::ivec2 size, double deltaTime, bool platformBackend = false);

    const SceneRenderer& Scene() const { return scene_; }
    SceneRenderer& Scene() { return scene_; }

private:
    void DrawEnginePanel();

    SceneRenderer scene_;
    ModelViews models_;
    ImGuiGl imgui_;
    std::unique_ptr<UiRenderer> ui_;
    std::vector<Engine::UIDrawCommand> commands_;
    ImGuiContext* ownContext_ = nullptr;
    double frameSeconds_ = 1.0 / 60.0;
};

} // namespace Render
