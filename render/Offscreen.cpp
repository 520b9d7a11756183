/*
 * Provides a GL context with no window, a framebuffer to draw into, and the way from its pixels to
 * a PNG. The order is OffscreenContext::Create, Framebuffer::Create, drawing, ReadPixels and
 * WritePng. The framebuffer must be destroyed while the context is still current, because its
 * cleanup makes GL calls.
 */
#include "render/Offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <stb/stb_image_write.h>

#include <cstring>

namespace Render {

// --- Framebuffer ------------------------------------------------------------------------

Framebuffer::~Framebuffer() { Destroy(); }

bool Framebuffer::Create(glm::ivec2 size, std::string* error) {
    // Lets one object be created again at another size without leaking the old buffers. On success
    // the new framebuffer is left bound.
    Destroy();
    size_ = size;
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // Renderbuffers are enough because the result is read back with glReadPixels and never sampled
    // as a texture.
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        // The status is printed in decimal: 36054 is 0x8CD6, an incomplete attachment.
        if (error) *error = "the offscreen framebuffer is incomplete (status " + std::to_string(status) + ")";
        Destroy();
        return false;
    }
    return true;
}

void Framebuffer::Bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

void Framebuffer::Destroy() {
    // fbo_ is generated first, so zero here means the other two names do not exist either. It also
    // keeps GL from being called for an object that was never created.
    if (!fbo_) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteFramebuffers(1, &fbo_);
    fbo_ = color_ = depth_ = 0;
}

// --- EGL --------------------------------------------------------------------------------

OffscreenContext::~OffscreenContext() { Destroy(); }

bool OffscreenContext::Create(GlApi api, std::string* error) {
    // Each failure goes through here, so whatever was stored in display_ and context_ by then is
    // released before false is returned.
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        Destroy();
        return false;
    };
    // Asking without a display returns the client extensions, or null where EGL does not support
    // that query. The platform has to be checked before a display is requested from it.
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!clientExt || !std::strstr(clientExt, "EGL_MESA_platform_surfaceless"))
        return fail("EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)");
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return fail("EGL lacks eglGetPlatformDisplayEXT");
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) return fail("no surfaceless EGL display");
    display_ = d;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor)) return fail("eglInitialize failed");
    const bool es = api == GlApi::Es;
    // eglCreateContext makes a context for the API bound at that moment, so this must come before
    // it.
    if (!eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API))
        return fail(es ? "EGL cannot bind the OpenGL ES API" : "EGL cannot bind the OpenGL API");
    // No surface type is given, so EGL's default asks for window-capable configs, and a
    // surfaceless display may have none. That is not treated as an error here.
    const EGLint configAttr[] = {EGL_RENDERABLE_TYPE, es ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                                 EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(d, configAttr, &config, 1, &count);
    const EGLint desktopAttr[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                  EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    const EGLint esAttr[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    // With no matching config a config-less context is tried; a driver that lacks those fails the
    // check below. The pixel format drawn to comes from the Framebuffer, not from this config.
    EGLContext ctx = eglCreateContext(d, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, es ? esAttr : desktopAttr);
    if (ctx == EGL_NO_CONTEXT) return fail(es ? "no OpenGL ES 3.0 context on EGL" : "no OpenGL 3.3 core context on EGL");
    // Stored before it is made current, so that a failure on the next line still destroys it.
    context_ = ctx;
    // Without surfaces there is no default framebuffer, so a Framebuffer has to be bound before
    // anything is drawn.
    if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) return fail("eglMakeCurrent failed");
    return true;
}

void OffscreenContext::Destroy() {
    if (display_) {
        EGLDisplay d = static_cast<EGLDisplay>(display_);
        // A context that is still current is only marked for deletion, so it is released from the
        // thread first.
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context_) eglDestroyContext(d, static_cast<EGLContext>(context_));
        // The display stays initialised: terminating it unloads the driver, which
        // leaks on its way out, and a later context simply uses it again.
    }
    display_ = context_ = nullptr;
}

// --- Pixels -----------------------------------------------------------------------------

std::vector<uint8_t> ReadPixels(glm::ivec2 size) {
    // Widening each factor before multiplying avoids int overflow. 540 x 960 takes 2,073,600
    // bytes.
    std::vector<uint8_t> bottomUp(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<uint8_t> out(bottomUp.size());
    const size_t row = static_cast<size_t>(size.x) * 4;
    // GL returns the bottom row first and PNG wants the top one: with 3 rows, output rows 0, 1, 2
    // come from rows 2, 1, 0.
    for (int y = 0; y < size.y; ++y)
        std::memcpy(&out[static_cast<size_t>(y) * row], &bottomUp[static_cast<size_t>(size.y - 1 - y) * row], row);
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;   // a screenshot is opaque
    return out;
}

bool WritePng(const std::string& path, glm::ivec2 size, const std::vector<uint8_t>& rgba, std::string* error) {
    // The sign tests run first, so a negative size never reaches the conversion to size_t, where
    // it would turn into a huge number. A longer buffer is accepted and its tail ignored.
    if (size.x <= 0 || size.y <= 0 || rgba.size() < static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4) {
        if (error) *error = "no pixels to write";
        return false;
    }
    // The last argument is the row stride in bytes, here tightly packed rows of 4 bytes a pixel.
    // stb returns 0 on failure, for instance when the folder does not exist.
    if (!stbi_write_png(path.c_str(), size.x, size.y, 4, rgba.data(), size.x * 4)) {
        if (error) *error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

} // namespace Render
