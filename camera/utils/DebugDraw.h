#pragma once
// Developer spheres: up to 20 reused markers shown for a number of frames.
#include <array>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace CameraFramework {

class DebugDraw : public platform::GameBehaviour {
public:
    struct DbgObject {
        platform::Ref<platform::GameObject> obj;
        int timer = -1;
    };
    static bool Enabled;
    // The drawer under the camera root, made on first use.
    static DebugDraw* Instance();
    // Shows a sphere at `position` for `frames` frames, reusing the entry closest to running out.
    static void Sphere(const platform::Vector3& position, const platform::Color& color, float scale, int frames);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    const std::array<DbgObject, 20>& Objects() const { return dbgObjects; }

private:
    static platform::Ref<DebugDraw> instance;
    platform::Ref<platform::GameObject> debugRoot;
    std::array<DbgObject, 20> dbgObjects;
};

}  // namespace CameraFramework
