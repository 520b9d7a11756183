#pragma once
// OpenGL 3.3 core without a loader: the prototypes come straight from the
// system's headers and library.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace Render {

/// A linked program from vertex and fragment sources, or 0 with the compiler's message.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string* error);
/// The GL errors raised since the last call, as text (empty when none).
std::string TakeGlErrors();

} // namespace Render
