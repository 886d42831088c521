#pragma once
// Effect visuals on a timer of their own: the base keeps the timer, the kinds play particle
// systems, switch objects or scale particles with an area's radius. Buffs and effect areas start
// and stop them.
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"

class BaseFX : public platform::GameBehaviour {
public:
    bool DebugLog = false;
    float EffectDuration = 5.0f;  // 0: no automatic stop
    bool StackableDuration = false;
    float activationTime = 0.0f;
    bool effectIsActive = false;
    float timeToStop = 0.0f;
    int32_t currStacks = 0;

    bool IsActive() const { return effectIsActive; }
    void FixedUpdate() override;
    // The timer only: the kinds that show something on start say so themselves.
    virtual void StartEffect();
    virtual void StopEffect();
    virtual void ActivateFX() {}
    virtual void DeactivateFX() {}

protected:
    void StartTimer();
    // The automatic stop shared with buffs; true when it stopped the effect.
    bool AutoStop();
};

class BaseParticlesVFX : public BaseFX {
public:
    std::vector<platform::Ref<platform::ParticleSystem>> ParticleEffects;
    void StartEffect() override;
    void StopEffect() override;
    void ActivateFX() override;
    void DeactivateFX() override;
};

class BaseComboVFX : public BaseParticlesVFX {
public:
    std::vector<platform::Ref<platform::ParticleSystem>> OneshotParticles;
    void ActivateFX() override;
};

class TrailedComboVFX : public BaseComboVFX {
public:
    std::vector<platform::Ref<platform::TrailRenderer>> Trails;
    void ActivateFX() override;
    void DeactivateFX() override;
};

class BaseGameObjectsVFX : public BaseFX {
public:
    std::vector<platform::Ref<platform::GameObject>> GameObjects;
    void StartEffect() override;
    void StopEffect() override;
    void ActivateFX() override;
    void DeactivateFX() override;
};

// Scales the particle systems of its objects with a radius: its own growth, or a sphere's.
class AreaVFX : public BaseFX {
public:
    bool DebugLog_AreaVFX = false;
    std::vector<platform::Ref<platform::GameObject>> GameObjects;
    platform::Vector3 ScaleMultiplier = platform::Vector3(1.0f, 1.0f, 1.0f);
    platform::Ref<platform::SphereCollider> SampleCollider;
    float MinRadius = 1.0f;
    float MaxRadius = 1.0f;
    float GrowPerSecond = 0.0f;
    bool StartFromMin = true;

    float CurrRadius() const { return currRadius; }
    void SetAreaRadius(float radius);
    void Start() override;
    void FixedUpdate() override;
    void ActivateFX() override;
    void DeactivateFX() override;
    // Stops and forgets every gathered system.
    void ClearParticles();

private:
    std::vector<platform::Ref<platform::ParticleSystem>> particleSystems;
    float defaultRadius = 0.0f;
    float currRadius = 0.0f;
};
