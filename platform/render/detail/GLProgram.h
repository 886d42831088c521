#pragma once
// internal: only platform/render. Shader programs and the shading every lit program shares.
#include <epoxy/gl.h>

#include <string>

namespace platform::detail {

// Compiles one stage; a failure is logged with `what` and the driver's message.
GLuint CompileShader(GLenum type, const char* source, const char* what);
// Compiles and links a program from its two stages.
GLuint LinkProgram(const char* vertex, const char* fragment, const char* what);

// The scene's per-vertex lighting and fog: the uniforms and `vec3 LightAt(vec3 normal, vec3 world)`,
// `float FogAt(vec3 world)`. Placed after a vertex shader's inputs by WithLightFog.
extern const char* const kLightFogGLSL;
// `head` (the "#version" line, inputs, outputs and the stage's own uniforms) + the shared shading +
// `body` (its main).
std::string WithLightFog(const char* head, const char* body);

}  // namespace platform::detail
