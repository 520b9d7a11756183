/*
 * Picks the OpenGL flavour, builds shader programs that run on either one, and collects GL errors
 * as text. BuildProgram asks the current context for its API and sends the matching header ahead
 * of each source, so a context must be current before it is called.
 */
#include "render/Gl.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Render {

GlApi RequestedGlApi(std::string* warning) {
    const char* v = std::getenv("EVADE_GL");
    // An empty variable counts as unset. The comparison is exact, so "GLES" takes the warning
    // path.
    if (!v || !*v || std::strcmp(v, "gl") == 0) return GlApi::Desktop;
    if (std::strcmp(v, "gles") == 0) return GlApi::Es;
    if (warning) *warning = std::string("EVADE_GL: expected gl or gles, got '") + v + "'; using desktop OpenGL";
    return GlApi::Desktop;
}

GlApi CurrentGlApi() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // ES contexts report "OpenGL ES 3.2 ...", desktop ones start with the number, as in "4.6 ...".
    // A null string, as without a context, reads as desktop.
    return version && std::strncmp(version, "OpenGL ES", 9) == 0 ? GlApi::Es : GlApi::Desktop;
}

const char* ShaderHeader(GlApi api) {
    // ES needs its precisions; highp everywhere keeps the two paths' pictures alike.
    return api == GlApi::Es ? "#version 300 es\n"
                              "precision highp float;\n"
                              "precision highp int;\n"
                              "precision highp sampler2DShadow;\n"
                            : "#version 330 core\n";
}

namespace {
GLuint Compile(GLenum kind, const char* source, std::string* error) {
    GLuint s = glCreateShader(kind);
    // GL joins the two strings, so the #version line comes first, as GLSL demands.
    const char* parts[] = {ShaderHeader(CurrentGlApi()), source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The reported length includes the terminating zero. With no log the single zeroed char
        // still makes a valid empty string.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
} // namespace

GLuint BuildProgram(const char* vs, const char* fs, std::string* error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader deleted while attached is only marked; GL frees it together with the program. This
    // holds for the failed link below too.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

std::string TakeGlErrors() {
    std::string out;
    // glGetError hands out one flag per call, so it is repeated until clear. The limit stops the
    // loop if an error keeps coming back.
    for (int i = 0; i < 16; ++i) {
        GLenum e = glGetError();
        if (e == GL_NO_ERROR) break;
        char buf[16];
        // Two pending errors come out as "0x0500, 0x0502".
        std::snprintf(buf, sizeof buf, "0x%04X", e);
        out += (out.empty() ? "" : ", ") + std::string(buf);
    }
    return out;
}

} // namespace Render
