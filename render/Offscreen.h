#pragma once
// Rendering without a window: an OpenGL 3.3 core or OpenGL ES 3.0 context on
// EGL's surfaceless platform (Mesa), drawing into a framebuffer object. Tests
// render through it, on both APIs.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "render/Gl.h"

namespace Render {

/// A colour and depth target of a fixed size, bound while drawing.
class Framebuffer {
public:
    Framebuffer() = default;
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;
    bool Create(glm::ivec2 size, std::string* error);
    void Bind() const;
    glm::ivec2 Size() const { return size_; }
    void Destroy();

private:
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    glm::ivec2 size_{0};
};

class OffscreenContext {
public:
    OffscreenContext() = default;
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    /// Makes a context of `api` current; false with the reason (no EGL, no
    /// surfaceless platform, no such context).
    bool Create(std::string* error) { return Create(RequestedGlApi(), error); }
    bool Create(GlApi api, std::string* error);
    void Destroy();

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
};

/// The bound framebuffer's pixels as RGBA rows, top row first.
std::vector<uint8_t> ReadPixels(glm::ivec2 size);
/// Writes RGBA rows (top first) as a PNG; false with the reason.
bool WritePng(const std::string& path, glm::ivec2 size, const std::vector<uint8_t>& rgba, std::string* error);

} // namespace Render
