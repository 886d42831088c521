/*
 * Draws a gun's beam as a jittered line through a pooled LineRenderer. The weapon's
 * AfterAttackEvent leads to ShootLaser, which reads the last hit position and direction from the
 * weapon, and Update blanks the line once LifeTime has passed. The line is borrowed at the first
 * shot, reused by later ones and given back in OnDisable. FireEyesTracer repeats these steps for a
 * second muzzle with its own slot.
 */
#include "weapons/LaserTracer.h"

#include "foundation/PoolManager.h"
#include "platform/math/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

using platform::Vector3;

void LaserTracer::Awake() {
    currentRangedWeapon = GetComponent<RangedWeapon>();
    if (currentRangedWeapon) currentRangedWeapon->AfterAttackEvent.Add(platform::Delegate<void(Weapon*)>::Bind(this, &LaserTracer::OnAfterAttack));
}

void LaserTracer::OnDestroy() {
    // Removal works by binding the same object and method again, so this expression must stay
    // identical to the one in Awake.
    if (currentRangedWeapon) currentRangedWeapon->AfterAttackEvent.Remove(platform::Delegate<void(Weapon*)>::Bind(this, &LaserTracer::OnAfterAttack));
}

void LaserTracer::OnAfterAttack(Weapon*) {
    ShootLaser();
    // Each shot restarts the LifeTime count, so under steady fire the beam stays and is only
    // redrawn.
    lastLaserTime = platform::Time::time();
}

void LaserTracer::ShootLaser() {
    if (!isActiveAndEnabled() || !currentRangedWeapon) return;
    LineFromMuzzle(currentRangedWeapon->Muzzle.get(), currentLaser);
}

float LaserTracer::BeamLength(const platform::Transform* muzzle) const {
    const Vector3 hit = currentRangedWeapon ? currentRangedWeapon->LastHitPosition : Vector3::zero();
    // A shot that met nothing leaves the hit position at zero.
    return hit == Vector3::zero() || !muzzle ? 100.0f : Vector3::Distance(muzzle->position(), hit);
}

void LaserTracer::LineFromMuzzle(platform::Transform* muzzle, platform::Ref<platform::LineRenderer>& slot) {
    if (muzzle) DrawLine(muzzle, slot, BeamLength(muzzle));
}

void LaserTracer::DrawLine(platform::Transform* muzzle, platform::Ref<platform::LineRenderer>& slot, float length) {
    if (!muzzle || !currentRangedWeapon) return;
    const Vector3 d = currentRangedWeapon->LastHitDirectionVector.normalized();
    if (!slot && LaserPrefab) {
        if (PoolManager* pool = PoolManager::InstanceOrNull())
            if (platform::GameObject* made = pool->GetFromPool(LaserPrefab.get())) slot = made->GetComponent<platform::LineRenderer>();
    }
    platform::LineRenderer* line = slot.get();
    if (!line) return;
    const Vector3 from = muzzle->position();
    std::vector<Vector3> points{from};
    // Inner points lie at multiples of SegmentLength strictly short of the end. A length of 12
    // with segments of 5 gives points at 0, 5, 10 and 12; a length of 10 gives 0, 5 and 10,
    // without a doubled end. Only inner points are jittered, so both ends stay exact.
    for (int k = 1; static_cast<float>(k) < length / SegmentLength; ++k) {
        points.push_back(from + d * (static_cast<float>(k) * SegmentLength) + muzzle->right() * platform::Random::Range(-LaserScatter, LaserScatter) +
                         muzzle->up() * platform::Random::Range(-LaserScatter, LaserScatter));
    }
    points.push_back(from + d * length);
    line->useWorldSpace = true;
    line->SetPositions(points);
}

void LaserTracer::ExpireLine(platform::LineRenderer* line) const {
    // Zero positions hide the line but leave it in its slot for the next shot.
    if (line && platform::Time::time() > lastLaserTime + LifeTime) line->set_positionCount(0);
}

void LaserTracer::ReleaseLine(platform::Ref<platform::LineRenderer>& slot) {
    if (platform::LineRenderer* line = slot.get()) {
        line->set_positionCount(0);
        if (PoolManager* pool = PoolManager::InstanceOrNull()) pool->ReturnToPool(line->gameObject());
    }
    // Cleared even without a pool, so the next shot asks for a new line.
    slot = nullptr;
}

void LaserTracer::Update() { ExpireLine(currentLaser.get()); }

void LaserTracer::OnDisable() { ReleaseLine(currentLaser); }

void FireEyesTracer::ShootLaser() {
    LaserTracer::ShootLaser();
    // The base call does not report an early return, so its test is repeated before the weapon is
    // used.
    if (!isActiveAndEnabled() || !currentRangedWeapon) return;
    // The second beam runs beside the first: same direction, same length.
    auto* eyes = dynamic_cast<FireEyes*>(currentRangedWeapon.get());
    if (eyes) DrawLine(eyes->SecondMuzzle.get(), secondLaser, BeamLength(currentRangedWeapon->Muzzle.get()));
}

void FireEyesTracer::Update() {
    LaserTracer::Update();
    if (secondLaser) ExpireLine(secondLaser.get());
}

void FireEyesTracer::OnDisable() {
    LaserTracer::OnDisable();
    if (secondLaser) ReleaseLine(secondLaser);
}
