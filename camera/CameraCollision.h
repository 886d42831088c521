#pragma once
// How far the camera may stand from its target: a ray from the head pulls the orbit point in, then
// one of three algorithms shortens the distance where scenery stands between orbit point and
// camera. See-through scenery is faded by the TransparencyManager instead of blocking.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "camera/Modes.h"
#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/render/Camera.h"
#include "platform/scene/Ref.h"

namespace platform {
class Camera;
class Collider;
}
class Config;

class ViewCollision {
public:
    enum class CollisionClass : int32_t { Collision = 0, Trigger = 1, Ignore = 2, IgnoreTransparent = 3 };

    explicit ViewCollision(Config* config) : config(config) {}
    virtual ~ViewCollision() = default;
    // The free camera distance along -cameraDir from cameraTarget, at most `distance`.
    virtual float Process(const platform::Vector3& cameraTarget, const platform::Vector3& cameraDir, float distance) = 0;
    static CollisionClass GetCollisionClass(const platform::Collider* collider, const std::string& ignoreTag,
                                            const std::string& transparentTag);
    static void UpdateTransparency(const platform::Collider* collider);

    Config* config;

protected:
    CollisionClass ClassOf(const platform::Collider* collider) const;
    // Nearest solid hit less the tolerance (and offset), fading every see-through hit; hits sorted.
    float Resolve(const std::vector<platform::RaycastHit>& hits, float distance, float tolerance, float offset) const;
};

// Room for the hits of a ray through a crowd and the cars behind it, so the view's ray takes no memory in play.
constexpr size_t kViewHitsKept = 64;

class SimpleCollision : public ViewCollision {
public:
    explicit SimpleCollision(Config* config) : ViewCollision(config) { hits.reserve(kViewHitsKept); }
    float Process(const platform::Vector3& cameraTarget, const platform::Vector3& cameraDir, float distance) override;
    platform::Ray ray;
    std::vector<platform::RaycastHit> hits;
};

class SphericalCollision : public ViewCollision {
public:
    explicit SphericalCollision(Config* config) : ViewCollision(config) { hits.reserve(kViewHitsKept); }
    float Process(const platform::Vector3& cameraTarget, const platform::Vector3& cameraDir, float distance) override;
    platform::Ray ray;
    std::vector<platform::RaycastHit> hits;
};

// A cone of rays between the orbit point and the camera.
class VolumetricCollision : public ViewCollision {
public:
    static constexpr float offset = -0.5f;
    static constexpr int maxRays = 10;
    explicit VolumetricCollision(Config* config);
    float Process(const platform::Vector3& cameraTarget, const platform::Vector3& cameraDir, float distance) override;
    std::vector<platform::RaycastHit> hits;
    std::array<platform::Ray, maxRays> rays;
    std::array<platform::RaycastHit, 10> currentHits;
};

class TargetCollision {
public:
    static constexpr const char* Ignorecollisiontag = "IgnoreCollisionTag";
    static constexpr const char* Transparentcollisiontag = "TransparentCollisionTag";
    static constexpr const char* Targetsphereradius = "TargetSphereRadius";
    explicit TargetCollision(Config* config) : config(config) { hits.reserve(10); }
    // The free fraction of the way from the head to the orbit point, 0 to 1.
    float CalculateTarget(const platform::Vector3& targetHead, const platform::Vector3& cameraTarget);
    std::vector<platform::RaycastHit> hits;
    Config* config;
    std::array<platform::RaycastHit, 10> currentHits;
};

// Scenery the camera ignores, only while the current mode is listed (always when the list is empty).
class IgnoreCollision : public platform::GameBehaviour {
public:
    std::vector<Modes::Type> NeededCameraMods;
    bool IsWorking() const;
};

// Scenery the camera sees through (it is faded instead).
class TransparentCollision : public platform::GameBehaviour {};

class CameraCollision : public platform::GameBehaviour {
public:
    static constexpr float DistanceToSwitchNearClipPlanes = 2.0f;
    static constexpr float LowDistanceNearClipPlanes = 0.07f;

    // The registered collision, else the scene's.
    static CameraCollision* Instance();

    CameraCollision() = default;
    // A copy takes the settings; its algorithms are made when it wakes.
    CameraCollision(const CameraCollision& o)
        : GameBehaviour(o), Enabled(o.Enabled), standartNeapClipPlane(o.standartNeapClipPlane),
          cameraNearClipPlanes(o.cameraNearClipPlanes) {}
    ~CameraCollision() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void ProcessCollision(const platform::Vector3& cameraTarget, const platform::Vector3& targetHead,
                          const platform::Vector3& dir, float distance, float& collisionTarget, float& collisionDistance);
    // The free distance back from `origin` against `dir` by the algorithm in use, and nothing more:
    // no head test and no near clip change. `distance` itself while disabled.
    float FreeDistance(const platform::Vector3& origin, const platform::Vector3& dir, float distance);
    void SetCollisionConfig(const std::string& modeName);
    void Enable(bool status) { Enabled = status; }
    // "Simple", "Spherical" or "Volumetric"; null for other names.
    ViewCollision* GetCollisionAlgorithm(const std::string& algorithm);
    float GetRaycastTolerance() const;
    float GetClipSpeed() const;
    float GetTargetClipSpeed() const;
    float GetReturnSpeed() const;
    float GetReturnTargetSpeed() const;
    float GetHeadOffset() const;
    ViewCollision::CollisionClass GetCollisionClass(const platform::Collider* collider) const;
    void ControllCameraNearClipPlanes(float collisionDistance);
    ViewCollision* CurrentAlgorithm() const { return current_; }

    platform::Ref<platform::Camera> viewCamera;
    platform::Ref<Config> config;
    bool Enabled = true;
    float standartNeapClipPlane = 0.01f;
    float cameraNearClipPlanes = 0.01f;

private:
    void Bind();
    static platform::Ref<CameraCollision> instance;
    std::unique_ptr<TargetCollision> targetCollision;
    std::unique_ptr<SimpleCollision> simpleCollision;
    std::unique_ptr<VolumetricCollision> volumetricCollision;
    std::unique_ptr<SphericalCollision> sphericalCollision;
    ViewCollision* current_ = nullptr;
};
