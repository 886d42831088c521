/*
 * Keeps the crosshair on its auto-aim target and resolves hit-scan shots. A routine started in
 * Start refreshes AutoAimTarget at intervals, while Update eases the crosshair image towards that
 * target every frame. ShootFromCamera aims through the image's current position, so the easing
 * crosshair, not the target itself, decides where a shot goes. The Shoot methods all end in
 * CastWithRay, which returns a reference to the one shared result: copy what you need before the
 * next cast overwrites it.
 */
#include "weapons/TargetManager.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraManager.h"
#include "foundation/BaseProfile.h"
#include "npc/FactionsManager.h"
#include "platform/core/Log.h"
#include "platform/math/Maths.h"
#include "platform/physics/Physics.h"
#include "platform/render/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/HitEntity.h"
#include "player/Player.h"
#include "player/PlayerInteractionsManager.h"
#include "npc/BodyPartDamageReciever.h"
#include "vehicles/DrivableVehicle.h"
#include "vehicles/VehicleStatus.h"

using platform::Physics;
using platform::RaycastHit;
using platform::Transform;
using platform::Vector3;

platform::Ref<TargetManager> TargetManager::instance;
// Stays negative until Awake looks the layer up; CastWithRay skips its look inside vehicles while
// it is negative.
int TargetManager::characterLayer = -1;

TargetManager* TargetManager::Instance() { return instance.get(); }

void TargetManager::Awake() {
    instance = this;
    characterLayer = platform::LayerNames::NameToLayer("Character");
}

void TargetManager::OnDestroy() {
    // An older manager destroyed after a newer one has awoken must not clear the newer one's
    // registration.
    if (instance.get() == this) instance = nullptr;
}

void TargetManager::Start() {
    player = PlayerInteractionsManager::Player();
    castResult = CastResult{};
    if (!Camera) {
        if (CameraManager* cameras = CameraManager::Instance()) Camera = cameras->ViewCamera.get();
    }
    if (!CrosshairImage) platform::Debug::LogWarning("Crosshair Image is not set!");
    if (CrosshairImage && CrosshairStart) {
        crosshairImagePosition = RestPoint();
        // Both positions begin at rest, so the first frames do not slide the crosshair in from the
        // screen's origin.
        ropeAimPosition = crosshairImagePosition;
        StartRoutine(AutoAimSearch());
        LoadAutoAim();
    } else {
        // Switched off in memory only; the stored setting is neither read nor overwritten.
        UseAutoAim = false;
    }
}

platform::Routine TargetManager::AutoAimSearch() {
    for (;;) {
        FindAutoAimTarget();
        co_await platform::WaitForSeconds(aimingUpdateRate);
    }
}

platform::Camera* TargetManager::AimCamera() const {
    if (Camera) return Camera.get();
    return platform::Camera::main();
}

float TargetManager::FarClip() const {
    platform::Camera* cam = AimCamera();
    return cam ? cam->farClipPlane() : 1000.0f;
}

Vector3 TargetManager::RestPoint() const {
    if (CrosshairStart) return CrosshairStart->position();
    return Vector3(platform::Screen::width() * 0.5f, platform::Screen::height() * 0.5f, 0.0f);
}

Vector3 TargetManager::CurrCrosshairPosition() const {
    if (CrosshairImage) return CrosshairImage->transform()->position();
    return RestPoint();
}

// Uses the rest point, not the moving image. Otherwise a crosshair drawn to a target would steer
// the next search, and the target would hold itself.
platform::Ray TargetManager::GetCameraScreenPointToRay() const {
    platform::Camera* cam = AimCamera();
    if (!cam) return platform::Ray(Vector3::zero(), Vector3::forward());
    Vector3 s = RestPoint();
    return cam->ScreenPointToRay(Vector3(s.x, s.y, 0.0f));
}

Vector3 TargetManager::TargetLocalOffset() const {
    Transform* t = AutoAimTarget.get();
    if (!t) return Vector3::zero();
    // The offset turns with the target but is not scaled by it. With an offset of (0, 1.2, 0.5),
    // an upright target facing world +x gives (0.5, 1.2, 0).
    return t->right() * autoAimOffset.x + t->up() * autoAimOffset.y + t->forward() * autoAimOffset.z;
}

void TargetManager::LoadAutoAim() {
    UseAutoAim = BaseProfile::ResolveValue<bool>(AutoAimKey, true);
    // The toggle is set without notifying its listeners, so showing the value cannot come back as
    // a change by the user.
    if (AutoAimToggle) AutoAimToggle->SetIsOnWithoutNotify(UseAutoAim);
}

void TargetManager::SaveAutoAim() const { BaseProfile::StoreValue<bool>(UseAutoAim, AutoAimKey); }

void TargetManager::ChangeAutoAim() {
    UseAutoAim = !UseAutoAim;
    if (AutoAimToggle) AutoAimToggle->SetIsOnWithoutNotify(UseAutoAim);
    // Update stops moving the image once auto-aim is off, so without this it would stay wherever
    // it last followed a target.
    if (CrosshairImage && CrosshairStart) PlaceCrosshairImage(RestPoint());
    SaveAutoAim();
}

void TargetManager::FindAutoAimTarget() {
    // Cleared first, so each early return below leaves no target. Factions play no part here: a
    // living HitEntity of any side can be chosen, and hostility is judged only when a shot is
    // cast.
    AutoAimTarget = nullptr;
    if (!isActiveAndEnabled()) return;
    platform::Camera* cam = AimCamera();
    if (!cam) return;
    RaycastHit hit;
    // The camera looks over the player's shoulder: the player himself, close in front of it in a
    // narrow street, is looked through, never taken as his own target.
    const platform::Ray ray = GetCameraScreenPointToRay();
    if (!NearestNotOwned(ray.origin, ray.direction, cam->farClipPlane(), player.get(), hit, AimingLayerMask)) return;
    Transform* body = hit.transform();
    HitEntity* entity = body ? body->GetComponent<HitEntity>() : nullptr;
    if (!entity || entity->IsDead()) return;
    AutoAimTarget = entity->transform();
    autoAimOffset = entity->NPCShootVectorOffset();
}

// CrosshairImage must be set, as it is used unchecked; the callers test it. The image keeps its
// own z.
void TargetManager::PlaceCrosshairImage(const Vector3& screenPosition) {
    Transform* t = CrosshairImage->transform();
    const Vector3 at = t->position();
    // Resting, it is placed every frame where it already is: its transform (and whoever watches
    // it) is left alone.
    if (at.x == screenPosition.x && at.y == screenPosition.y) return;
    t->set_position(Vector3(screenPosition.x, screenPosition.y, at.z));
}

void TargetManager::Update() {
    // The share of the remaining way covered this frame: speed 1 and a 0.02 second frame give 2
    // percent. Clamping stops a long frame from overshooting, as speed 5 over 0.3 seconds would
    // give 1.5.
    const float k = platform::Maths::Clamp01(autoAimPositioningSpeed * platform::Time::deltaTime());
    // The goal read here is the one UpdateCrosshair set on an earlier frame, since that call comes
    // last.
    ropeAimPosition = Vector3::Lerp(ropeAimPosition, crosshairImagePosition, k);
    if (UseAutoAim && CrosshairImage) PlaceCrosshairImage(ropeAimPosition);
    UpdateCrosshair();
}

void TargetManager::UpdateCrosshair() {
    platform::Image* image = CrosshairImage.get();
    if (!image) return;
    if (HideCrosshair) {
        if (image->enabled()) image->set_enabled(false);
        // Leaving here freezes the goal position too; it is worked out again once the crosshair is
        // shown.
        return;
    }
    if (!image->enabled()) image->set_enabled(true);
    Transform* target = AutoAimTarget.get();
    if (target) {
        platform::Camera* cam = AimCamera();
        if (MoveCrosshair && cam) {
            Vector3 s = cam->WorldToScreenPoint(target->position() + TargetLocalOffset());
            // The z of a screen point is its depth from the camera, which has no use in placing
            // the image.
            crosshairImagePosition = Vector3(s.x, s.y, 0.0f);
        } else {
            crosshairImagePosition = RestPoint();
        }
        // The search runs even with auto-aim off, so a target alone does not justify the red
        // colour.
        image->set_color(ColorCrosshair && UseAutoAim ? platform::Color(1.0f, 0.0f, 0.0f, 1.0f) : CrosshairColor);
    } else {
        crosshairImagePosition = RestPoint();
        image->set_color(CrosshairColor);
    }
}

Vector3 TargetManager::CrosshairAimPoint(HitEntity* owner, Transform* muzzle) {
    platform::Camera* cam = AimCamera();
    const float far = FarClip();
    if (cam) {
        Vector3 s = CurrCrosshairPosition();
        platform::Ray aim = cam->ScreenPointToRay(Vector3(s.x, s.y, 0.0f));
        // The camera looks past the shooter's own body: the aim point lies beyond it.
        RaycastHit hit;
        // When nothing is hit, the aim point is put at the far distance along the ray, so shots at
        // open sky still converge on the crosshair.
        return NearestNotOwned(aim.origin, aim.direction, far, owner, hit, ShootingLayerMask) ? hit.point() : aim.GetPoint(far);
    }
    if (muzzle) return muzzle->position() + muzzle->forward() * far;
    return Vector3::zero();
}

const CastResult& TargetManager::ShootFromCamera(HitEntity* owner, const Vector3& scatter, Vector3& shotDirection,
                                                 float maxShotDistance, Transform* muzzle, bool ignoreMuzzleDirection,
                                                 bool humanoidShoot) {
    return ShootTowards(owner, CrosshairAimPoint(owner, muzzle), scatter, shotDirection, maxShotDistance, muzzle,
                        ignoreMuzzleDirection, humanoidShoot);
}

const CastResult& TargetManager::ShootTowards(HitEntity* owner, const Vector3& aimPoint, const Vector3& scatter,
                                              Vector3& shotDirection, float maxShotDistance, Transform* muzzle,
                                              bool ignoreMuzzleDirection, bool humanoidShoot) {
    if (maxShotDistance <= 0.0f) maxShotDistance = FarClip();
    platform::Camera* cam = AimCamera();
    Vector3 origin = muzzle ? muzzle->position() : Vector3::zero();
    if (humanoidShoot && owner) {
        Transform* o = owner->transform();
        // Keeps only the muzzle's sideways distance from the owner. For an unrotated owner at (0,
        // 0, 0), a muzzle at (0.3, 1.4, 0.8) and a hold height of 1, the shot starts at (0.3, 1,
        // 0). Dropping the forward reach keeps the start beside the body even when the barrel
        // pokes through a wall.
        const float side = muzzle ? Vector3::Dot(muzzle->position() - o->position(), o->right()) : 0.0f;
        origin = o->position() + o->right() * side + o->up() * HumanoidWeaponHoldPosition.y;
    }

    Vector3 toAim = aimPoint - origin;
    Vector3 direction = toAim.magnitude() > 1e-5f ? toAim.normalized() : Vector3::zero();
    // An aim point nearer than the muzzle, such as a wall close to the camera, would send the shot
    // backwards; the camera's forward replaces it. A zero direction has a dot product of 0 and is
    // left as it is.
    if (!ignoreMuzzleDirection && muzzle && Vector3::Dot(direction, muzzle->forward()) < 0.0f && cam)
        direction = cam->transform()->forward();
    // Scatter can leave any length; the cast and the caller both get a unit vector.
    direction = (direction + scatter).normalized();
    shotDirection = direction;
    return CastWithRay(owner, platform::Ray(origin, direction), maxShotDistance);
}

const CastResult& TargetManager::ShootAt(HitEntity* owner, const Vector3& direction, float maxShootDistance) {
    // The hold vector is added along world axes and does not turn with the owner. Without an owner
    // it is itself the starting point.
    const Vector3 from = (owner ? owner->transform()->position() : Vector3::zero()) + HumanoidWeaponHoldPosition;
    return CastWithRay(owner, platform::Ray(from, direction), maxShootDistance);
}

const CastResult& TargetManager::ShootFromAt(HitEntity* owner, const Vector3& from, const Vector3& direction,
                                             float maxShootDistance) {
    return CastWithRay(owner, platform::Ray(from, direction), maxShootDistance);
}

// Without an owner nothing is skipped. The tests go from the owner's own hierarchy to the vehicle
// he is in, then to body parts attached elsewhere.
bool TargetManager::BelongsTo(const platform::Collider* collider, const HitEntity* owner) {
    if (!owner || !collider) return false;
    if (collider->transform()->IsChildOf(owner->transform())) return true;
    // A driver's vehicle counts as his own body: aiming from its seat looks past its hull and turret.
    if (const auto* vehicle = owner->GetComponentInParent<Game::Vehicle::DrivableVehicle>())
        if (collider->transform()->IsChildOf(vehicle->transform())) return true;
    const HitEntity* e = collider->gameObject()->GetComponent<HitEntity>();
    // A body part stands for the entity it reroutes to, so a part outside the owner's hierarchy
    // still counts as his.
    if (const auto* part = dynamic_cast<const BodyPartDamageReciever*>(e)) e = part->RerouteEntity.get();
    return e == owner;
}

bool TargetManager::NearestNotOwned(const Vector3& origin, const Vector3& direction, float maxDistance, const HitEntity* owner,
                                    RaycastHit& best, int mask) {
    // A single ray settles the usual case; the costlier query for all hits runs only when the
    // nearest one belongs to the owner.
    bool found = Physics::Raycast(origin, direction, best, maxDistance, mask);
    if (!found || !BelongsTo(best.collider(), owner)) return found;
    // The nearest hit is the shooter's own: take the nearest of the rest instead.
    found = false;
    const int n = Physics::RaycastNonAlloc(origin, direction, hitBuffer, maxDistance, mask);
    for (int i = 0; i < n; ++i) {
        const RaycastHit& h = hitBuffer[i];
        if (BelongsTo(h.collider(), owner)) continue;
        // The buffer is not sorted by distance. With the owner's arm at 0.5, a wall at 9 and an
        // enemy at 6, the arm is skipped and the hit at 6 wins.
        if (!found || h.distance() < best.distance()) best = h, found = true;
    }
    return found;
}

const CastResult& TargetManager::CastWithRay(HitEntity* owner, const platform::Ray& ray, float maxDistance) {
    if (maxDistance <= 0.0f) maxDistance = FarClip();
    const Vector3 direction = ray.direction.normalized();
    CastResult& r = castResult;
    // Writes a complete miss first, so every early return is consistent. From (0, 1, 0) along +z
    // with a range of 50, the hit position is (0, 1, 50) and the length 50.
    r.TargetObject = nullptr;
    r.HitEntity = nullptr;
    r.TargetType = TargetType::None;
    r.HitVector = direction;
    r.RayLength = maxDistance;
    r.HitPosition = ray.origin + direction * maxDistance;
    // A zero direction (aim point on the origin, no scatter) casts nothing.
    if (direction.sqrMagnitude() < 0.5f) return r;

    RaycastHit best;
    if (!NearestNotOwned(ray.origin, direction, maxDistance, owner, best, ShootingLayerMask)) return r;

    platform::Collider* collider = best.collider();
    r.TargetObject = collider->gameObject();
    r.TargetType = TargetType::Default;
    r.HitPosition = best.point();
    r.RayLength = (best.point() - ray.origin).magnitude();
    HitEntity* entity = collider->gameObject()->GetComponent<HitEntity>();
    if (!entity || entity == owner) return r;
    // Set before the checks below: a dead or friendly entity is still reported here, while its
    // TargetType stays Default.
    r.HitEntity = entity;
    if (entity->IsDead()) return r;
    const Faction ownerFaction = owner ? owner->Faction : Faction::NoneFaction;
    // Only Friendly is spared, so every other relation, neutral ones included, is classed as
    // Enemy. A shot without an owner is judged as NoneFaction.
    if (Game::Factions::FactionsManager::Instance()->GetRelations(ownerFaction, entity->Faction) == Relations::Friendly) return r;
    r.TargetType = TargetType::Enemy;
    if (dynamic_cast<Game::Vehicle::VehicleStatus*>(entity) && characterLayer >= 0) {
        // Through the body to the people inside.
        RaycastHit inside;
        // Starts at the hull's hit point and tests the character layer alone. With the hull at 20
        // and a person 1.5 behind it, HitEntity and HitPosition move to the person, while
        // TargetObject and the RayLength of 20 still describe the vehicle.
        if (Physics::Raycast(best.point(), direction, inside, VehiclePierceRange, 1 << characterLayer)) {
            if (HitEntity* person = inside.collider()->gameObject()->GetComponent<HitEntity>()) {
                r.HitEntity = person;
                r.HitPosition = inside.point();
            }
        }
    }
    return r;
}
