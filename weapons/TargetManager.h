#pragma once
// The gameplay scene's aiming service: the crosshair and its auto-aim target search, the player's
// "AutoAim" setting, and every hit-scan cast of the game (player shots through the crosshair, shots
// from a point along a direction, vehicle and mech guns). All casts fill one shared CastResult.
#include "platform/math/Color.h"
#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Routine.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "player/Player.h"
#include "weapons/CastResult.h"

class HitEntity;

class TargetManager : public platform::GameBehaviour {
public:
    static constexpr float VehiclePierceRange = 4.0f;
    static constexpr const char* AutoAimKey = "AutoAim";
    // Hits looked through when the nearest one belongs to the shooter.
    static constexpr int MaxCastHits = 32;

    static TargetManager* Instance();

    // What the auto-aim ray may hit.
    int AimingLayerMask = ~(1 << 2);
    // What shot casts may hit: all but the raycast-ignoring layer.
    int ShootingLayerMask = ~(1 << 2);
    // Set by the motor while a melee attack runs.
    bool HideCrosshair = false;
    platform::Ref<platform::Image> CrosshairImage;
    platform::Color CrosshairColor = platform::Color::white();
    // The crosshair's rest point; every crosshair ray starts from its screen position.
    platform::Ref<platform::RectTransform> CrosshairStart;
    float autoAimPositioningSpeed = 1.0f;
    float aimingUpdateRate = 0.5f;
    platform::Vector3 crosshairImagePosition;
    // The player's setting; off while no crosshair drives the search.
    bool UseAutoAim = false;
    platform::Ref<platform::Toggle> AutoAimToggle;
    bool MoveCrosshair = true;
    bool ColorCrosshair = true;
    platform::Ref<platform::Transform> AutoAimTarget;
    platform::Ref<platform::Camera> Camera;
    // Owner-relative hold point: crosshair shots use its height, direction shots the whole vector.
    platform::Vector3 HumanoidWeaponHoldPosition{0.0f, 1.0f, 0.0f};
    platform::Vector3 ropeAimPosition;
    platform::Ref<::Player> player;
    platform::Vector3 autoAimOffset;

    // Zero without a target; else the target's aim offset turned into its own frame.
    platform::Vector3 TargetLocalOffset() const;
    // The crosshair image's screen position (the rest point, else the screen centre, without one).
    platform::Vector3 CurrCrosshairPosition() const;
    platform::Vector3 RopeAimPosition() const { return ropeAimPosition; }
    // The camera ray through the crosshair's rest point.
    platform::Ray GetCameraScreenPointToRay() const;
    int CharacterLayer() const { return characterLayer; }

    // A shot through the crosshair from the muzzle (or, humanoid, from the owner's hold height
    // level with the muzzle), towards what the crosshair shows. shotDirection gets the ray's direction.
    const CastResult& ShootFromCamera(HitEntity* owner, const platform::Vector3& scatter, platform::Vector3& shotDirection,
                                      float maxShotDistance, platform::Transform* muzzle, bool ignoreMuzzleDirection,
                                      bool humanoidShoot);
    // Where the crosshair points: the first thing the camera ray through it meets past the owner.
    platform::Vector3 CrosshairAimPoint(HitEntity* owner, platform::Transform* muzzle);
    // The shot of ShootFromCamera towards an aim point found once for all pellets of a shot.
    const CastResult& ShootTowards(HitEntity* owner, const platform::Vector3& aimPoint, const platform::Vector3& scatter,
                                   platform::Vector3& shotDirection, float maxShotDistance, platform::Transform* muzzle,
                                   bool ignoreMuzzleDirection, bool humanoidShoot);
    // From the owner's position + HumanoidWeaponHoldPosition along the direction.
    const CastResult& ShootAt(HitEntity* owner, const platform::Vector3& direction, float maxShootDistance);
    const CastResult& ShootFromAt(HitEntity* owner, const platform::Vector3& from, const platform::Vector3& direction,
                                  float maxShootDistance);
    // The common cast: classifies what the ray hit as enemy, something else, or nothing. The
    // owner's own colliders are looked through.
    const CastResult& CastWithRay(HitEntity* owner, const platform::Ray& ray, float maxDistance);
    const CastResult& LastCast() const { return castResult; }

    void ChangeAutoAim();
    void LoadAutoAim();
    void SaveAutoAim() const;
    // One run of the repeating target search (exposed for the timer and for tests).
    void FindAutoAimTarget();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    platform::Routine AutoAimSearch();
    void UpdateCrosshair();
    void PlaceCrosshairImage(const platform::Vector3& screenPosition);
    platform::Vector3 RestPoint() const;
    float FarClip() const;
    platform::Camera* AimCamera() const;
    // Whether the collider is part of the shooter (its own body, body parts or anything under it).
    static bool BelongsTo(const platform::Collider* collider, const HitEntity* owner);
    // The nearest hit along the ray on the layers of `mask` that is not part of the owner.
    bool NearestNotOwned(const platform::Vector3& origin, const platform::Vector3& direction, float maxDistance,
                         const HitEntity* owner, platform::RaycastHit& best, int mask);

    static platform::Ref<TargetManager> instance;
    static int characterLayer;
    CastResult castResult;
    platform::RaycastHit hitBuffer[MaxCastHits];
};
