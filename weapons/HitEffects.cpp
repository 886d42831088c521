/*
 * Shows particles at a hit point by moving one shared scene object there. Each component registers
 * itself as its class's static instance in Awake, and callers then pass a position to Emit. The
 * two blood classes prefer a random splash from the pool and fall back on their own child systems
 * when no prefab is set. SparksHitEffect instead emits a fixed count from a list it was given, and
 * SparksSFX replays its children.
 */
#include "weapons/HitEffects.h"

#include "foundation/PoolManager.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

using namespace platform;

namespace Game::Character::Extras {

Ref<BloodHitEffect> BloodHitEffect::instance;
Ref<SparksHitEffect> SparksHitEffect::instance;
Ref<BloodSFX> BloodSFX::instance;
Ref<SparksSFX> SparksSFX::instance;

namespace {
std::vector<Ref<ParticleSystem>> SystemsOf(const Component& c) {
    std::vector<Ref<ParticleSystem>> out;
    for (ParticleSystem* ps : c.GetComponentsInChildren<ParticleSystem>(true)) out.emplace_back(ps);
    return out;
}

// Places a pooled splash at the hit and hands it back after its life.
bool SpawnSplash(const std::vector<Ref<GameObject>>& prefabs, const Vector3& pos, float life) {
    if (prefabs.empty()) return false;
    int i = Random::Range(0, static_cast<int>(prefabs.size()));
    GameObject* templ = prefabs[static_cast<size_t>(i)].get();
    // An empty slot still counts as handled, as does a pool that gives nothing: false is kept for
    // the case of no prefabs at all, the only one in which callers play their own systems.
    if (!templ) return true;
    PoolManager* pool = PoolManager::Instance();
    if (GameObject* splash = pool->GetFromPool(templ, pos, Quaternion::identity())) {
        splash->transform()->set_position(pos);
        pool->ReturnToPoolWithDelay(splash, life);
    }
    return true;
}

// An entry whose system is gone is skipped.
void PlayAll(const std::vector<Ref<ParticleSystem>>& systems) {
    for (auto& ps : systems)
        if (ps) ps->Play();
}
}  // namespace

void BaseHitEffect::GatherEmitters() { emmiters = SystemsOf(*this); }

void BloodHitEffect::Awake() {
    // The last component to wake becomes the instance, replacing an earlier one.
    GatherEmitters();
    instance = this;
}

void BloodHitEffect::Emit(const Vector3& pos) {
    transform()->set_position(pos);
    if (!SpawnSplash(BloodSFXPrefabs, pos, DestructPrefabTime)) PlayAll(emmiters);
}

// One shared emitter takes every hit's burst, so hits close together pile up to its cap: room for
// that at once instead of growing in the middle of a fight.
void SparksHitEffect::Awake() {
    // GatherEmitters is not called here, so emmiters stays empty and Emit works from m_Particles
    // alone.
    instance = this;
    for (auto& ps : m_Particles)
        if (ps) ps->ReserveParticles(ps->maxParticles);
}

void SparksHitEffect::Emit(const Vector3& pos) {
    transform()->set_position(pos);
    for (auto& ps : m_Particles)
        if (ps) ps->Emit(countEmit);
}

void BloodSFX::Awake() {
    emmiters = SystemsOf(*this);
    instance = this;
}

void BloodSFX::Emit(const Vector3& pos) {
    transform()->set_position(pos);
    if (!SpawnSplash(BloodSFXPrefabs, pos, DestructPrefabTime)) PlayAll(emmiters);
}

void SparksSFX::Awake() {
    emmiters = SystemsOf(*this);
    instance = this;
}

void SparksSFX::Emit(const Vector3& pos) {
    transform()->set_position(pos);
    PlayAll(emmiters);
}

}  // namespace Game::Character::Extras
