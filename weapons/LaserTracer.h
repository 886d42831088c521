#pragma once
// The beam of a laser gun: after each pellet's cast a jittered line of short segments runs from the
// muzzle to where the shot went, and it disappears a moment after the last shot.
#include "platform/render/Renderer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "weapons/RangedWeapon.h"

class LaserTracer : public platform::GameBehaviour {
public:
    platform::Ref<platform::GameObject> LaserPrefab;
    float SegmentLength = 5.0f;
    float LaserScatter = 0.2f;
    float LifeTime = 0.5f;
    platform::Ref<RangedWeapon> currentRangedWeapon;
    platform::Ref<platform::LineRenderer> currentLaser;
    float lastLaserTime = 0.0f;

    void Awake() override;
    void OnDestroy() override;
    void OnDisable() override;
    void Update() override;
    virtual void ShootLaser();
    // Draws the beam from `muzzle` into the line held in `slot` (taken from the pool when empty).
    void LineFromMuzzle(platform::Transform* muzzle, platform::Ref<platform::LineRenderer>& slot);

protected:
    // The beam's length from `muzzle`: to the last hit, or 100 units when the shot met nothing.
    float BeamLength(const platform::Transform* muzzle) const;
    void DrawLine(platform::Transform* muzzle, platform::Ref<platform::LineRenderer>& slot, float length);
    // Hides the line in `slot` and gives it back to the pool.
    void ReleaseLine(platform::Ref<platform::LineRenderer>& slot);
    void ExpireLine(platform::LineRenderer* line) const;

private:
    void OnAfterAttack(Weapon* weapon);
};

// A gun with a second beam from its second muzzle.
class FireEyes : public RangedWeapon {
public:
    platform::Ref<platform::Transform> SecondMuzzle;
};

class FireEyesTracer : public LaserTracer {
public:
    platform::Ref<platform::LineRenderer> secondLaser;

    void OnDisable() override;
    void Update() override;
    void ShootLaser() override;
};
