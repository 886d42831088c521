/*
 * Declares two families of hit-particle components: one shares BaseHitEffect, the other stands
 * alone with the same shape. Awake fills a static reference in each, so Instance has nothing to
 * give before that component has woken. Emit moves the component's own object, so callers need no
 * object of their own, only the hit position.
 */
#pragma once
// Blood and spark particles where a hit lands; one scene object of each, reached through Instance.
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/Ref.h"

namespace Game::Character::Extras {

// Leaves Awake to the subclasses because each must register its own static instance. One that
// wants emmiters filled has to call GatherEmitters itself.
class BaseHitEffect : public platform::GameBehaviour {
public:
    std::vector<platform::Ref<platform::ParticleSystem>> emmiters;
    void Awake() override = 0;
    virtual void Emit(const platform::Vector3& pos) = 0;

protected:
    void GatherEmitters();
};

class BloodHitEffect : public BaseHitEffect {
public:
    // Seconds a splash stays out before it goes back to the pool.
    static constexpr float DestructPrefabTime = 5.0f;
    static BloodHitEffect* Instance() { return instance.get(); }

    // Splash templates; one is taken from the pool per hit when any are set.
    std::vector<platform::Ref<platform::GameObject>> BloodSFXPrefabs;

    void Awake() override;
    void Emit(const platform::Vector3& pos) override;

private:
    static platform::Ref<BloodHitEffect> instance;
};

class SparksHitEffect : public BaseHitEffect {
public:
    static SparksHitEffect* Instance() { return instance.get(); }

    // Set these before Awake, which reserves their full capacity; a system added later still
    // emits, but without that reserve.
    std::vector<platform::Ref<platform::ParticleSystem>> m_Particles;
    // Per system, not per hit: four systems at 1 give 4 particles.
    int countEmit = 1;

    void Awake() override;
    void Emit(const platform::Vector3& pos) override;

private:
    static platform::Ref<SparksHitEffect> instance;
};

class BloodSFX : public platform::GameBehaviour {
public:
    static constexpr float DestructPrefabTime = 5.0f;
    static BloodSFX* Instance() { return instance.get(); }
    std::vector<platform::Ref<platform::ParticleSystem>> emmiters;
    std::vector<platform::Ref<platform::GameObject>> BloodSFXPrefabs;
    void Awake() override;
    void Emit(const platform::Vector3& pos);

private:
    static platform::Ref<BloodSFX> instance;
};

// Has no pooled splash, unlike BloodSFX: a hit replays the child systems.
class SparksSFX : public platform::GameBehaviour {
public:
    static SparksSFX* Instance() { return instance.get(); }
    std::vector<platform::Ref<platform::ParticleSystem>> emmiters;
    void Awake() override;
    void Emit(const platform::Vector3& pos);

private:
    static platform::Ref<SparksSFX> instance;
};

}  // namespace Game::Character::Extras
