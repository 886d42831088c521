/*
 * Keeps the camera out of scenery in two steps. ProcessCollision first finds how much of the way
 * from head to orbit point is free, then casts backwards from that shortened point with the
 * selected algorithm, and last adapts the near clip plane to the distance found. The three
 * algorithms differ in what they cast but share Resolve, which needs its hits sorted by distance
 * and also triggers the fading of see-through objects. Bind builds the algorithms on first need,
 * so the entry points that use them call it first. Settings are read from the config on each call,
 * with fallbacks when it has none.
 */
#include "camera/CameraCollision.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraManager.h"
#include "camera/Configs.h"
#include "camera/TransparencyManager.h"
#include "platform/core/Log.h"
#include "platform/math/Maths.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/Instantiate.h"
#include "platform/scene/Transform.h"

using platform::Collider;
using platform::Maths;
using platform::Physics;
using platform::Quaternion;
using platform::RaycastHit;
using platform::Vector2;
using platform::Vector3;

namespace {

// Resolve and CalculateTarget take the first solid hit they meet as the nearest, so hits must pass
// through here after a cast and before either loop.
void SortByDistance(std::vector<RaycastHit>& hits) {
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance() < b.distance(); });
}

// Tags are read in place: casts run every physics step and must not copy strings.
const std::string& Tag(const Config* config, const char* key) {
    // Gives the function something lasting to refer to when the config or the key is missing.
    // GetCollisionClass skips its tag test for an empty tag.
    static const std::string none;
    const std::string* s = config ? config->FindString(key) : nullptr;
    return s ? *s : none;
}

// A missing config, a missing key and a value that is not a float all give the fallback, so
// callers need no null test of their own.
float Param(const Config* config, const char* key, float fallback) {
    return config && config->IsFloat(key) ? config->GetFloat(key) : fallback;
}

}  // namespace

// --- classes of what a cast hits ---

bool IgnoreCollision::IsWorking() const {
    if (NeededCameraMods.empty()) return true;
    CameraManager* manager = CameraManager::Instance();
    CameraMode* mode = manager ? manager->GetCurrentCameraMode() : nullptr;
    // Without a current mode a restricted object does not count as ignored, and GetCollisionClass
    // goes on to its other tests.
    if (!mode) return false;
    return std::find(NeededCameraMods.begin(), NeededCameraMods.end(), mode->Type()) != NeededCameraMods.end();
}

// The first match wins, so the order matters. A trigger is a Trigger whatever else it carries, and
// an object that is both ignored and see-through is ignored, which means Resolve does not fade it.
// What matches nothing blocks the camera.
ViewCollision::CollisionClass ViewCollision::GetCollisionClass(const Collider* collider, const std::string& ignoreTag,
                                                               const std::string& transparentTag) {
    if (!collider) return CollisionClass::Ignore;
    if (collider->isTrigger()) return CollisionClass::Trigger;
    const platform::GameObject* go = collider->gameObject();
    if (auto* ignore = go->GetComponent<IgnoreCollision>(); ignore && ignore->IsWorking()) return CollisionClass::Ignore;
    if (!ignoreTag.empty() && go->CompareTag(ignoreTag)) return CollisionClass::Ignore;
    if (go->GetComponent<TransparentCollision>()) return CollisionClass::IgnoreTransparent;
    if (!transparentTag.empty() && go->CompareTag(transparentTag)) return CollisionClass::IgnoreTransparent;
    return CollisionClass::Collision;
}

ViewCollision::CollisionClass ViewCollision::ClassOf(const Collider* collider) const {
    return GetCollisionClass(collider, Tag(config, "IgnoreCollisionTag"), Tag(config, "TransparentCollisionTag"));
}

void ViewCollision::UpdateTransparency(const Collider* collider) {
    if (collider) TransparencyManager::Instance()->UpdateObject(collider->gameObject());
}

// Walks the sorted hits once: the first solid one sets the distance, and the loop still runs on
// for the see-through ones. With distance 5, tolerance 0.5 and a wall at 3 the result is 2.5; an
// offsetBy of -0.5 makes it 2. Without a solid hit it stays 5.
float ViewCollision::Resolve(const std::vector<RaycastHit>& hits, float distance, float tolerance, float offsetBy) const {
    float minDistance = Param(config, "MinDistance", 0.5f);
    const std::string& ignoreTag = Tag(config, "IgnoreCollisionTag");
    const std::string& transparentTag = Tag(config, "TransparentCollisionTag");
    float result = distance;
    bool solid = false;
    for (const RaycastHit& hit : hits) {
        switch (GetCollisionClass(hit.collider(), ignoreTag, transparentTag)) {
            case CollisionClass::Collision:
                if (!solid) {
                    solid = true;
                    result = hit.distance() - tolerance + offsetBy;
                }
                break;
            case CollisionClass::IgnoreTransparent:
                // Every see-through hit along the ray fades, also behind the first obstacle.
                UpdateTransparency(hit.collider());
                break;
            default: break;
        }
    }
    // The upper limit is needed because the casts may reach past the wished distance. The lower
    // limit is applied last and wins: with MinDistance 0.5 a wall at 0.7 gives 0.2 and comes back
    // as 0.5.
    return result < minDistance ? minDistance : Maths::Min(result, distance);
}

// --- the three distance algorithms ---

float SimpleCollision::Process(const Vector3& origin, const Vector3& dir, float distance) {
    float tolerance = Param(config, "RaycastTolerance", 0.5f);
    ray = platform::Ray(origin, -dir);
    // Looks one tolerance further than asked, so a wall just behind the camera still pushes it
    // forward. With distance 5 and tolerance 0.5 a wall at 5.2 gives 4.7.
    Physics::RaycastAll(ray, hits, distance + tolerance);
    SortByDistance(hits);
    return Resolve(hits, distance, tolerance, 0.0f);
}

float SphericalCollision::Process(const Vector3& origin, const Vector3& dir, float distance) {
    float tolerance = Param(config, "SphereCastTolerance", 0.5f);
    float r = Param(config, "SphereCastRadius", 0.1f);
    // Starts one radius ahead of the orbit point, on the side away from the camera, so that the
    // sphere begins its way back from in front of that point.
    Vector3 start = origin + dir * r;
    bool blocked = false;
    for (Collider* c : Physics::OverlapSphere(start, r))
        if (ClassOf(c) == CollisionClass::Collision) blocked = true;
    if (blocked) {
        // Something solid already touches the starting sphere, so a thin ray from another radius
        // ahead replaces the sweep. With r 0.1, distance 5 and tolerance 0.5 it starts 0.2 ahead
        // and is 5.4 long, ending 5.2 behind the orbit point.
        start += dir * r;
        ray = platform::Ray(start, -dir);
        Physics::RaycastAll(ray, hits, tolerance + distance - r);
    } else {
        ray = platform::Ray(start, -dir);
        hits = Physics::SphereCastAll(ray, r, r + distance);
    }
    SortByDistance(hits);
    return Resolve(hits, distance, tolerance, 0.0f);
}

VolumetricCollision::VolumetricCollision(Config* config) : ViewCollision(config) {
    // The zero rays set below matter: Process skips a ray without a direction, so slots that have
    // not been filled cast nothing.
    hits.reserve(std::max<size_t>(40, kViewHitsKept));
    for (auto& r : rays) r = platform::Ray(Vector3::zero(), Vector3::zero());
}

float VolumetricCollision::Process(const Vector3& origin, const Vector3& dir, float distance) {
    float tolerance = Param(config, "RaycastTolerance", 0.5f);
    Vector2 cone = config && config->IsFloat("ConeRadius") ? config->GetVector2("ConeRadius") : Vector2(0.5f, 1.0f);
    float n = Param(config, "ConeSegments", 3.0f);
    Vector3 camera = origin - dir * distance;
    // The cone's radius vector, at right angles to the view. It shrinks to zero when dir points
    // straight up or down, and the cone's start and end points then fall onto its axis.
    Vector3 side = Vector3::Cross(dir, Vector3::up());
    // A world-axis nudge for each of the first four rays, added to their direction to spread them.
    // The table's size is why the loop below tests i < 4.
    static const Vector3 axes[4] = {Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(1, 0, 0), Vector3(0, 0, -1)};
    float length = tolerance;
    for (int i = 0; static_cast<float>(i) < n && i < maxRays; ++i) {
        // Spreads the rays evenly around dir: 3 segments give 0, 120 and 240 degrees. Start and
        // end turn by the same angle, so the spans are equally long and the length kept from the
        // last pass fits the others.
        Quaternion q = Quaternion::AngleAxis(static_cast<float>(i) / n * 360.0f, dir);
        Vector3 a = q * (side * cone.x);
        Vector3 b = q * (side * cone.y);
        Vector3 start = origin + a;
        Vector3 span = (camera + b) - start;
        if (i < 4) rays[static_cast<size_t>(i)] = platform::Ray(start, span + axes[i]);
        else rays[static_cast<size_t>(i)] = platform::Ray(start, rays[static_cast<size_t>(i)].direction);
        length = tolerance + span.magnitude();
    }
    hits.clear();
    for (const platform::Ray& r : rays) {
        // Rays past the fourth keep the direction they were made with; a zero one is never cast.
        if (r.direction.sqrMagnitude() <= Maths::Epsilon) continue;
        // A ray delivers at most the 10 hits currentHits has room for. They are copied out at once
        // because the next ray writes into the same array.
        int count = Physics::RaycastNonAlloc(r, currentHits, length);
        for (int k = 0; k < count; ++k) hits.push_back(currentHits[static_cast<size_t>(k)]);
    }
    SortByDistance(hits);
    return Resolve(hits, distance, tolerance, offset);
}

// Measures the free part of the way and keeps the sphere radius clear of the obstacle. With 2
// units between the points, radius 0.5 and a wall at 1.5 the result is (1.5 - 0.5) / 2 = 0.5; a
// wall nearer than the radius gives 0.
float TargetCollision::CalculateTarget(const Vector3& targetHead, const Vector3& cameraTarget) {
    float r = Param(config, Targetsphereradius, 0.5f);
    Vector3 v = cameraTarget - targetHead;
    float len = v.magnitude();
    // Points that nearly coincide have no usable direction. The zero vector marks this case,
    // avoids the division and makes the whole way count as free.
    Vector3 u = len <= 0.00001f ? Vector3::zero() : v / len;
    hits.clear();
    if (u == Vector3::zero()) return 1.0f;
    // The ray covers the whole way to the orbit point plus the sphere radius, as the fraction below
    // assumes (a fixed r + 1 would miss obstacles near a distant orbit point).
    int count = Physics::RaycastNonAlloc(targetHead, u, currentHits, r + len);
    for (int k = 0; k < count; ++k) hits.push_back(currentHits[static_cast<size_t>(k)]);
    SortByDistance(hits);
    const std::string& ignoreTag = Tag(config, Ignorecollisiontag);
    const std::string& transparentTag = Tag(config, Transparentcollisiontag);
    for (const RaycastHit& hit : hits) {
        // See-through objects are passed over here without being faded; that happens in Resolve.
        if (ViewCollision::GetCollisionClass(hit.collider(), ignoreTag, transparentTag) !=
            ViewCollision::CollisionClass::Collision)
            continue;
        float f = (hit.distance() - r) / len;
        return f < 0.0f ? 0.0f : Maths::Min(f, 1.0f);
    }
    return 1.0f;
}

// --- the component ---

platform::Ref<CameraCollision> CameraCollision::instance;

CameraCollision::~CameraCollision() = default;

CameraCollision* CameraCollision::Instance() {
    if (!instance) instance = platform::FindObjectOfType<CameraCollision>();
    return instance.get();
}

void CameraCollision::Bind() {
    // targetCollision doubles as the mark that everything here is built, so later calls return at
    // once. A copied component has none and builds its own.
    if (targetCollision) return;
    // A CollisionConfig on the same object goes before a plain Config. The algorithms receive the
    // raw pointer found here, so assigning another config later does not reach them.
    config = GetComponent<CollisionConfig>();
    if (!config) config = GetComponent<Config>();
    targetCollision = std::make_unique<TargetCollision>(config.get());
    simpleCollision = std::make_unique<SimpleCollision>(config.get());
    volumetricCollision = std::make_unique<VolumetricCollision>(config.get());
    sphericalCollision = std::make_unique<SphericalCollision>(config.get());
    current_ = simpleCollision.get();
}

void CameraCollision::Awake() {
    instance = this;
    Enabled = true;
    CameraManager* manager = CameraManager::Instance();
    viewCamera = manager && manager->ViewCamera ? manager->ViewCamera.get() : GetComponent<platform::Camera>();
    Bind();
}

void CameraCollision::Start() {
    // A second try for the camera, for the case that neither the manager nor this object had one
    // during Awake.
    if (!viewCamera) {
        CameraManager* manager = CameraManager::Instance();
        viewCamera = manager ? manager->ViewCamera.get() : platform::Camera::main();
    }
    standartNeapClipPlane = Param(config.get(), "NearClipPlane", 0.01f);
    if (viewCamera) viewCamera->set_nearClipPlane(standartNeapClipPlane);
    cameraNearClipPlanes = standartNeapClipPlane;
}

void CameraCollision::OnDestroy() {
    // Clears the registration only if it is this object's, so that destroying a duplicate does not
    // unregister the one in use.
    if (instance.get() == this) instance = nullptr;
}

void CameraCollision::ProcessCollision(const Vector3& cameraTarget, const Vector3& targetHead, const Vector3& dir,
                                       float distance, float& collisionTarget, float& collisionDistance) {
    Bind();
    if (Enabled) {
        collisionTarget = targetCollision->CalculateTarget(targetHead, cameraTarget);
        // A selection outside the three algorithms keeps the one in use.
        if (config) {
            if (auto name = config->GetSelection("CollisionAlgorithm"))
                if (ViewCollision* chosen = GetCollisionAlgorithm(*name)) current_ = chosen;
        }
        // The shortened orbit point. The distance algorithm must start here, or its cast could
        // begin behind the obstacle that CalculateTarget has just found.
        Vector3 origin = targetHead + (cameraTarget - targetHead) * collisionTarget;
        distance = current_->Process(origin, dir, distance);
    } else {
        collisionTarget = 1.0f;
    }
    // While disabled, the wished distance passes through unchanged, but the near clip plane still
    // follows it.
    collisionDistance = distance;
    ControllCameraNearClipPlanes(collisionDistance);
}

float CameraCollision::FreeDistance(const Vector3& origin, const Vector3& dir, float distance) {
    Bind();
    // Uses the algorithm the last ProcessCollision chose, without reading the selection again.
    // Process still fades see-through objects on the way.
    return Enabled ? current_->Process(origin, dir, distance) : distance;
}

void CameraCollision::SetCollisionConfig(const std::string& modeName) {
    if (config) config->SetCameraMode(modeName);
}

ViewCollision* CameraCollision::GetCollisionAlgorithm(const std::string& algorithm) {
    // Lets callers ask before Awake has run; the pointers would still be null otherwise.
    Bind();
    if (algorithm == "Simple") return simpleCollision.get();
    if (algorithm == "Spherical") return sphericalCollision.get();
    if (algorithm == "Volumetric") return volumetricCollision.get();
    return nullptr;
}

float CameraCollision::GetRaycastTolerance() const { return Param(config.get(), "RaycastTolerance", 0.5f); }
float CameraCollision::GetClipSpeed() const { return Param(config.get(), "ClipSpeed", 0.05f); }
float CameraCollision::GetTargetClipSpeed() const { return Param(config.get(), "TargetClipSpeed", 0.1f); }
float CameraCollision::GetReturnSpeed() const { return Param(config.get(), "ReturnSpeed", 0.4f); }
float CameraCollision::GetReturnTargetSpeed() const { return Param(config.get(), "ReturnTargetSpeed", 0.1f); }
float CameraCollision::GetHeadOffset() const { return Param(config.get(), "HeadOffset", 1.6f); }

ViewCollision::CollisionClass CameraCollision::GetCollisionClass(const Collider* collider) const {
    return ViewCollision::GetCollisionClass(collider, Tag(config.get(), "IgnoreCollisionTag"),
                                            Tag(config.get(), "TransparentCollisionTag"));
}

void CameraCollision::ControllCameraNearClipPlanes(float d) {
    // Close up, the near plane moves to 0.07: a distance of 1.9 switches to it, 2.0 returns to the
    // configured value. The camera is written only on a change, and the exact comparison works
    // because the remembered value is a copy of one assigned earlier.
    float wanted = d < DistanceToSwitchNearClipPlanes ? LowDistanceNearClipPlanes : standartNeapClipPlane;
    if (wanted != cameraNearClipPlanes) {
        if (viewCamera) viewCamera->set_nearClipPlane(wanted);
        cameraNearClipPlanes = wanted;
    }
}
