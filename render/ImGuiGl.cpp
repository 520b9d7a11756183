/*
 * Turns ImGui's draw data into GL calls with one program, one vertex array and a pair of buffers
 * refilled for each draw list. Init creates these and uploads the font atlas, storing its GL name
 * as ImGui's texture id; Draw casts each command's id back to a GL name, so any GL texture can be
 * drawn the same way. ready_ guards the whole life cycle: Draw and Shutdown do nothing until Init
 * has succeeded.
 */
#include "render/ImGuiGl.h"

#include <imgui.h>

namespace Render {

namespace {
// Starts without a #version line because BuildProgram adds it. The attribute locations 0, 1 and 2
// must match the pointers set in Init.
const char* kVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";
// The atlas is white with coverage in alpha, so multiplying by the vertex colour tints glyphs,
// while other textures keep their colours under a white vertex.
const char* kFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";
} // namespace

ImGuiGl::~ImGuiGl() { Shutdown(); }

bool ImGuiGl::Init(std::string* error) {
    // A second call keeps the existing objects, so fonts added after the first one do not reach
    // the texture.
    if (ready_) return true;
    program_ = BuildProgram(kVs, kFs, error);
    if (!program_) return false;
    uProj_ = glGetUniformLocation(program_, "uProj");
    uTex_ = glGetUniformLocation(program_, "uTex");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array records the attribute layout and the index buffer binding, so both buffers
    // must be bound while it is set up.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // GL_TRUE normalises the packed colour bytes: 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(IM_OFFSETOF(ImDrawVert, col)));
    glBindVertexArray(0);

    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    // There is only one mip level, and GL's default minifying filter needs mipmaps; without this
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(fontTexture_)));
    ready_ = true;
    return true;
}

void ImGuiGl::Shutdown() {
    if (!ready_) return;
    glDeleteTextures(1, &fontTexture_);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteProgram(program_);
    ready_ = false;
}

void ImGuiGl::Draw(const ImDrawData* data) {
    if (!ready_ || !data) return;
    // Pixels are display units times scale: 540 x 960 at scale 2 makes 1080 x 1920. A minimised
    // window can give zero, which would also divide by zero in the projection.
    const float fbW = data->DisplaySize.x * data->FramebufferScale.x;
    const float fbH = data->DisplaySize.y * data->FramebufferScale.y;
    if (fbW <= 0 || fbH <= 0) return;
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own source factor so that an opaque target stays opaque: 0.5 over 1 gives 0.5
    // + 0.5 = 1, where GL_SRC_ALPHA would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, static_cast<GLsizei>(fbW), static_cast<GLsizei>(fbH));
    const float L = data->DisplayPos.x, R = data->DisplayPos.x + data->DisplaySize.x;
    const float T = data->DisplayPos.y, B = data->DisplayPos.y + data->DisplaySize.y;
    // Column-major orthographic matrix that puts y = 0 at the top. For a 540 x 960 display at the
    // origin, x 0 and 540 map to -1 and 1, and y 0 and 960 map to 1 and -1.
    const float proj[16] = {2.0f / (R - L), 0, 0, 0, 0, 2.0f / (T - B), 0, 0, 0, 0, -1, 0,
                            (R + L) / (L - R), (T + B) / (B - T), 0, 1};
    glUseProgram(program_);
    glUniformMatrix4fv(uProj_, 1, GL_FALSE, proj);
    glUniform1i(uTex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const ImVec2 off = data->DisplayPos, scale = data->FramebufferScale;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size * sizeof(ImDrawVert)), list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size * sizeof(ImDrawIdx)), list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (int i = 0; i < list->CmdBuffer.Size; ++i) {
            const ImDrawCmd& cmd = list->CmdBuffer[i];
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value, not a real function, and must
                // not be called.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            // Clip rectangles are in ImGui's display space, so the display origin comes off before
            // scaling to pixels.
            ImVec2 clipMin((cmd.ClipRect.x - off.x) * scale.x, (cmd.ClipRect.y - off.y) * scale.y);
            ImVec2 clipMax((cmd.ClipRect.z - off.x) * scale.x, (cmd.ClipRect.w - off.y) * scale.y);
            if (clipMax.x <= clipMin.x || clipMax.y <= clipMin.y) continue;
            // The scissor box counts from the bottom left: with fbH 1920, a clip from y 100 to 300
            // starts at 1920 - 300 = 1620 and is 200 high.
            glScissor(static_cast<GLint>(clipMin.x), static_cast<GLint>(fbH - clipMax.y),
                      static_cast<GLsizei>(clipMax.x - clipMin.x), static_cast<GLsizei>(clipMax.y - clipMin.y));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.GetTexID())));
            // IdxOffset counts indices while GL wants bytes, so 300 two-byte indices become 600.
            // VtxOffset is added to each index by GL.
            glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                     reinterpret_cast<void*>(static_cast<intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))),
                                     static_cast<GLint>(cmd.VtxOffset));
        }
    }
    glBindVertexArray(0);
    // Scissoring would otherwise cut later clears and draws. Depth testing and culling remain off,
    // so a later pass that needs them must enable them.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glUseProgram(0);
}

} // namespace Render
