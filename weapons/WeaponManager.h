#pragma once
// The scene-wide shot visuals: the muzzle flash light with its countdown, the shot particle sets by
// kind, the pellet traces, and the weapon choice panel's close.
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"
#include "weapons/RangedWeapon.h"


// Every particle emitter below it, played together at a point along a direction.
class GunSFX : public platform::GameBehaviour {
public:
    std::vector<platform::Ref<platform::ParticleSystem>> emmiters;

    void Awake() override;
    void Emit(const platform::Vector3& position, const platform::Vector3& direction);
    // Looks the emitters up again (after emitters are added in code).
    void CollectEmitters();
};

class TraceSFX : public GunSFX {
public:
    // The last one created.
    static TraceSFX* Instance() { return instance.get(); }
    void Awake() override;
    void OnDestroy() override;

private:
    static platform::Ref<TraceSFX> instance;
};

class WaterSpraySFX : public platform::GameBehaviour {
public:
    static WaterSpraySFX* Instance() { return instance.get(); }
    std::vector<platform::Ref<platform::ParticleSystem>> emmiters;

    void Awake() override;
    void OnDestroy() override;
    void Emit(const platform::Vector3& position);

private:
    static platform::Ref<WaterSpraySFX> instance;
};

class WeaponManager : public platform::GameBehaviour {
public:
    static WeaponManager* Instance() { return instance.get(); }

    platform::Ref<platform::Light> FlashLight;
    platform::Ref<GunSFX> GunShotSfx;
    platform::Ref<GunSFX> LaserShotSfx;
    platform::Ref<GunSFX> AlternativeLaserShotSfx;
    bool DoFlash = true;
    float FlashDuration = 0.1f;
    platform::Ref<platform::GameObject> chooseWeaponPanel;
    float flashTimeout = 0.0f;
    bool isFlashing = false;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void StartShootSFX(platform::Transform* parent, ShotSFXType type);
    void StopShootSFX();
    // Back under the manager (the player's body may be switched or reset).
    void ResetShootSFX();
    GunSFX* GetShotSFX(ShotSFXType type) const;
    // The length is not used: the trace particles carry their own reach.
    void StartTraceSfx(platform::Transform* parent, platform::GameObject* trace, const platform::Vector3& direction, float length);
    void CloseWeaponPanel();

private:
    static platform::Ref<WeaponManager> instance;
};
