/*
 * Keeps one offscreen target per interface graphic that shows 3D models. Each Render marks all
 * targets undrawn, draws the frame's model commands into theirs, then frees those left unmarked.
 * Texture serves the results by the same source pointer, so it must be asked after Render in the
 * same frame.
 */
#include "render/ModelViews.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/ModelImage.h"
#include "render/SceneRenderer.h"

namespace Render {

ModelViews::~ModelViews() { Shutdown(); }

// GL name 0 means not created, so a half-built target can be freed too. The reset also clears size
// and drawn, and freeing twice does nothing.
void ModelViews::Free(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = {};
}

void ModelViews::Shutdown() {
    for (auto& [source, t] : targets_) Free(t);
    targets_.clear();
}

bool ModelViews::Make(Target& t, glm::ivec2 size) {
    Free(t);
    t.size = size;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering at the border from blending in the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    // On success the new framebuffer stays bound; on failure the target is back to empty. Render
    // restores the caller's binding either way.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Free(t);
        return false;
    }
    return true;
}

void ModelViews::Render(SceneRenderer& scene, const std::vector<Engine::UIDrawCommand>& commands) {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    for (auto& [source, t] : targets_) t.drawn = false;
    for (const Engine::UIDrawCommand& c : commands) {
        if (c.kind != Engine::UIDrawCommand::Kind::Model || !c.source) continue;
        const auto* model = dynamic_cast<const Engine::ModelImage*>(c.source);
        if (!model) continue;
        // Distances between corners rather than coordinate differences give the true width and
        // height of a rotated rectangle as well.
        const float w = glm::distance(c.corners[0], c.corners[3]), h = glm::distance(c.corners[0], c.corners[1]);
        // Also keeps zero out of the divisions below.
        if (w < 1.0f || h < 1.0f) continue;
        Engine::CameraView view;
        if (!model->Framing(w / h, view)) continue;
        // 200 x 300 takes the full factor 2 and becomes 400 x 600; 800 x 600 is held to 1024 / 800
        // = 1.28 and becomes 1024 x 768.
        const float scale = std::min(static_cast<float>(kSupersample),
                                     static_cast<float>(kMaxSide) / std::max(w, h));
        // A very thin rectangle can round to 0: 4000 x 1 scales by 0.256, so the height is raised
        // to 1.
        const glm::ivec2 size(std::max(1, static_cast<int>(std::lround(w * scale))),
                              std::max(1, static_cast<int>(std::lround(h * scale))));
        Target& t = targets_[c.source];
        // Storage is remade only when the size changes. A failed Make leaves drawn false, and the
        // sweep below drops the entry.
        if ((t.size != size || !t.fbo) && !Make(t, size)) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        scene.DrawModels(view, size, model->Meshes());
        t.drawn = true;
    }
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (it->second.drawn) {
            ++it;
            continue;
        }
        // The GL objects must go before erase, since Target has no destructor to free them. The
        // source pointer is just a key here and is not dereferenced, so the graphic may already be
        // gone.
        Free(it->second);
        it = targets_.erase(it);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
}

GLuint ModelViews::Texture(const Engine::Graphic* source) const {
    auto it = targets_.find(source);
    return it != targets_.end() && it->second.drawn ? it->second.color : 0;
}

} // namespace Render
