#pragma once
// OpenGL 3.3 core or OpenGL ES 3.0 without a loader: the prototypes come
// straight from the system's headers and library (the functions we call exist in
// both). Shaders are written once in the common subset; BuildProgram puts the
// header of the current context's language in front.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace Render {

enum class GlApi { Desktop, Es };

/// The API asked for in the environment: EVADE_GL=gles picks OpenGL ES 3.0,
/// unset or "gl" desktop OpenGL 3.3. Anything else is reported in `warning`
/// (when given) and read as desktop.
GlApi RequestedGlApi(std::string* warning = nullptr);
/// The API of the current context, from its version string.
GlApi CurrentGlApi();
/// The first lines of every shader in that API's language.
const char* ShaderHeader(GlApi api);

/// A linked program from vertex and fragment sources (without a #version line:
/// the current context's header goes first), or 0 with the compiler's message.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string* error);
/// The GL errors raised since the last call, as text (empty when none).
std::string TakeGlErrors();

} // namespace Render
