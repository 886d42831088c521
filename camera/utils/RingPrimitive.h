#pragma once
// A flat elliptic ring mesh: the follow camera's dead zone made visible (developer view).
#include <string>

#include "platform/math/Color.h"

namespace platform {
class GameObject;
class Mesh;
}

namespace CameraFramework {

class RingPrimitive {
public:
    // A new object "DebugRing" with the ring mesh and a "VertexLit" material of the colour.
    static platform::GameObject* Create(float radiusA, float radiusB, float thickness, int segments,
                                        const platform::Color& color);
    // Rebuilds the mesh of a ring made by Create.
    static void Generate(platform::GameObject* obj, float radiusA, float radiusB, float thickness, int segments);
    // Radii and thickness are clamped to [0, 100], segments to [3, 100].
    static void GenerateGeometry(platform::Mesh& mesh, float radiusA, float radiusB, float thickness, int segments);
};

}  // namespace CameraFramework
