#pragma once
// Draws Dear ImGui's output with our own small OpenGL 3.3 program (no loader
// needed), and builds its font atlas.
#include <string>

#include "render/Gl.h"

struct ImDrawData;

namespace Render {

class ImGuiGl {
public:
    ImGuiGl() = default;
    ~ImGuiGl();
    ImGuiGl(const ImGuiGl&) = delete;
    ImGuiGl& operator=(const ImGuiGl&) = delete;

    /// Needs a current GL context and an ImGui context whose fonts are added.
    bool Init(std::string* error);
    void Shutdown();
    /// Draws into the bound framebuffer (ImGui's display size in pixels).
    void Draw(const ImDrawData* data);

private:
    bool ready_ = false;
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0, fontTexture_ = 0;
    GLint uProj_ = -1, uTex_ = -1;
};

} // namespace Render
