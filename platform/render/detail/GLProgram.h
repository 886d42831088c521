#pragma once
// internal: only platform/render. Shader programs and the shading every lit program shares.
#include <epoxy/gl.h>

#include <string>

namespace platform {
class Texture2D;
}

namespace platform::detail {

// Compiles one stage; a failure is logged with `what` and the driver's message.
GLuint CompileShader(GLenum type, const char* source, const char* what);
// Compiles and links a program from its two stages.
GLuint LinkProgram(const char* vertex, const char* fragment, const char* what);

// What a scene program does beyond the plain lit and fogged surface; each set is its own program,
// so a software rasteriser never runs the work of a feature a draw does not use.
enum SceneFeature : unsigned {
    kShadow = 1u,      // the sun's shadow map
    kSoftShadow = 2u,  // four filtered taps instead of one
    kLightmap = 4u,    // baked light projected from above
    kEmission = 8u,    // emission colour and map
    kWorldUV = 16u,    // box faces tiled by their size in metres
    kSkinned = 32u,    // vertices blended by bones
    kExactGamma = 64u, // sRGB decoded and encoded exactly rather than by a gamma of 2
    kTwoBones = 128u,  // skinned vertices of at most two bones each
    kWorldSpace = 256u, // vertices already in world space (the merged city): no instance matrix
    kFeatureSets = 512u,
};

// The scene's lighting (a sky and ground hemisphere, a fill opposite the sun, the sun apart so
// its shadow can take it away per pixel, and the other lights), fog and gamma, in a program of
// the given features. `vertexHead`/`vertexBody` are the stage's own inputs and main; the shared
// functions sit between them. Colours arrive as they are written (sRGB) and are lit in linear light.
std::string SceneVertexSource(unsigned features, const char* vertexHead, const char* vertexBody);
std::string SceneFragmentSource(unsigned features);

// Uploads a picture with its whole chain of mipmaps (sRGB-decoded when `srgb`, for colour
// pictures), filtered with up to `anisotropy` samples where the driver allows it.
void UploadTexture(GLuint tex, const Texture2D& t, bool srgb, float anisotropy);
// The driver's largest anisotropy, 1 without the extension.
float MaxAnisotropy();

}  // namespace platform::detail
