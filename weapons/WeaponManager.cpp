/*
 * Shows the visuals of a shot: one shared flash light that hangs on the firing transform for a
 * short time, and particle sets that are moved to the muzzle and replayed for each shot. On
 * waking, WeaponManager keeps what the scene assigned and builds what is missing. StartShootSFX
 * lights the flash and sets the countdown, Update runs it down, and StopShootSFX ends it.
 * TraceSFX, WaterSpraySFX and WeaponManager each publish themselves through a static reference in
 * Awake and withdraw it in OnDestroy.
 */
#include "weapons/WeaponManager.h"

#include "frontend/UIGame.h"
#include "platform/math/Quaternion.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderAssets.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

using namespace platform;

Ref<TraceSFX> TraceSFX::instance;
Ref<WaterSpraySFX> WaterSpraySFX::instance;
Ref<WeaponManager> WeaponManager::instance;

namespace {
// A direction shorter than about 0.00001 gives no usable heading, so the transform then keeps its
// current rotation.
void Place(Transform* t, const Vector3& position, const Vector3& direction) {
    t->set_position(position);
    if (direction.sqrMagnitude() > 1e-10f) t->set_rotation(Quaternion::LookRotation(direction));
}
void PlayAll(const std::vector<Ref<ParticleSystem>>& emitters) {
    for (const auto& e : emitters)
        if (ParticleSystem* p = e.get()) p->Play();
}
std::vector<Ref<ParticleSystem>> EmittersBelow(GameObject* go) {
    std::vector<Ref<ParticleSystem>> out;
    for (ParticleSystem* p : go->GetComponentsInChildren<ParticleSystem>(true)) out.emplace_back(p);
    return out;
}
}  // namespace

void GunSFX::Awake() { CollectEmitters(); }

// Replaces the whole list, so a repeated call adds no duplicates. Emitters added below the object
// later stay silent until it runs again.
void GunSFX::CollectEmitters() { emmiters = EmittersBelow(gameObject()); }

void GunSFX::Emit(const Vector3& position, const Vector3& direction) {
    Place(transform(), position, direction);
    PlayAll(emmiters);
}

void TraceSFX::Awake() {
    GunSFX::Awake();
    instance = this;
}
void TraceSFX::OnDestroy() {
    // A newer instance may already have taken the reference; without the check, destroying the
    // older one would drop it.
    if (instance.get() == this) instance = nullptr;
}

void WaterSpraySFX::Awake() {
    emmiters = EmittersBelow(gameObject());
    instance = this;
}
void WaterSpraySFX::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}
// Takes no direction: the spray keeps the rotation its object already has.
void WaterSpraySFX::Emit(const Vector3& position) {
    transform()->set_position(position);
    PlayAll(emmiters);
}

namespace {
// A short cone of bright sparks along the object's forward axis, emitted only when told.
ParticleSystem* Sparks(GameObject* go, const Color& color, float speed, float lifetime, float angle) {
    auto* p = go->AddComponent<ParticleSystem>();
    p->playOnAwake = false;
    p->loop = false;
    // At 400 particles a second, 0.05 seconds give about 20 sparks a burst, under the cap of 64.
    p->duration = 0.05f;
    p->emissionRate = 400.0f;
    p->maxParticles = 64;
    p->startLifetime = lifetime;
    p->startSpeed = speed;
    p->startSize = 0.06f;
    p->startColor = color;
    p->shapeAngle = angle;
    p->shapeRadius = 0.02f;
    // In world space, sparks already in flight stay on their course when the shared object is
    // moved for the next shot.
    p->simulationSpace = ParticleSystemSimulationSpace::World;
    return p;
}
template <class T>
T* EffectChild(Transform* parent, const char* name, const Color& color, float speed, float lifetime, float angle) {
    auto* go = GameObject::Create(name);
    // Built asleep: an emitter woken before it is told not to play on waking would burst at once.
    go->SetActive(false);
    go->transform()->SetParent(parent, false);
    Sparks(go, color, speed, lifetime, angle);
    T* effect = go->AddComponent<T>();
    go->SetActive(true);
    return effect;
}
// A burst of tracer rounds: one glowing round from each of a row of emitters, each a little faster
// than the last, so a shot draws a streak that flies out from the muzzle instead of one dot.
void MakeTracer(Transform* parent) {
    auto* go = GameObject::Create("TraceSfx");
    go->SetActive(false);
    go->transform()->SetParent(parent, false);
    std::string problem;
    std::shared_ptr<Material> glow = RenderAssets::FindMaterial("Tracer", &problem);
    constexpr int kRounds = 12;
    for (int i = 0; i < kRounds; ++i) {
        auto* round = GameObject::Create("Round");
        round->transform()->SetParent(go->transform(), false);
        // Speeds run from 90 for the first round to 145 for the twelfth; within the 0.2 second
        // lifetime they cover 18 to 29 units, which stretches the streak.
        ParticleSystem* p = Sparks(round, Color(0.95f, 0.6f, 0.25f, 1.0f), 90.0f + 5.0f * static_cast<float>(i), 0.2f, 0.15f);
        // One round per shot: the emission stops within the first frame.
        p->duration = 0.005f;
        // 240 a second for 0.005 seconds comes to 1.2, enough for one round.
        p->emissionRate = 240.0f;
        p->maxParticles = 8;
        p->startSize = 0.22f;
        p->shapeRadius = 0.0f;
        p->material = glow;
    }
    // Added after the rounds and while the object is inactive, so that its Awake collects all
    // twelve emitters.
    go->AddComponent<TraceSFX>();
    go->SetActive(true);
}
}  // namespace

void WeaponManager::Awake() {
    instance = this;
    // A scene that places none gets the plain set: a point flash and spark cones for each kind.
    if (!FlashLight) {
        auto* go = GameObject::Create("MuzzleFlash");
        go->transform()->SetParent(transform(), false);
        Light* l = go->AddComponent<Light>();
        l->type = LightType::Point;
        l->color = Color(1.0f, 0.85f, 0.5f, 1.0f);
        l->range = 6.0f;
        FlashLight = l;
    }
    // Applies to a light placed by the scene as well, so it stays dark until the first shot.
    if (Light* l = FlashLight.get()) l->intensity = 0.0f;
    if (!GunShotSfx) GunShotSfx = EffectChild<GunSFX>(transform(), "GunShotSfx", Color(1.0f, 0.8f, 0.35f, 1.0f), 12.0f, 0.06f, 12.0f);
    if (!LaserShotSfx) LaserShotSfx = EffectChild<GunSFX>(transform(), "LaserShotSfx", Color(0.3f, 0.8f, 1.0f, 1.0f), 8.0f, 0.1f, 20.0f);
    if (!AlternativeLaserShotSfx)
        AlternativeLaserShotSfx = EffectChild<GunSFX>(transform(), "AlternativeLaserShotSfx", Color(1.0f, 0.3f, 0.3f, 1.0f), 8.0f, 0.1f, 20.0f);
    // The trace set has no field here: it is reached through its own static reference, which
    // TraceSFX::Awake fills.
    if (!TraceSFX::Instance()) MakeTracer(transform());
}

void WeaponManager::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

GunSFX* WeaponManager::GetShotSFX(ShotSFXType type) const {
    switch (type) {
        case ShotSFXType::AlternativeLaser: return AlternativeLaserShotSfx.get();
        case ShotSFXType::Laser: return LaserShotSfx.get();
        default: return GunShotSfx.get();
    }
}

// The light is attached to the parent and follows it, while the particle set is only placed there
// for this burst. A further shot during a flash sets the countdown back to its full length, so
// rapid fire keeps the light on.
void WeaponManager::StartShootSFX(Transform* parent, ShotSFXType type) {
    if (!parent) return;
    if (Light* l = FlashLight.get()) {
        l->transform()->SetParent(parent, false);
        l->transform()->set_localPosition(Vector3::zero());
        l->intensity = 1.0f;
    }
    isFlashing = true;
    flashTimeout = FlashDuration;
    if (GunSFX* sfx = GetShotSFX(type)) sfx->Emit(parent->position(), parent->forward());
}

void WeaponManager::StopShootSFX() {
    if (Light* l = FlashLight.get()) l->intensity = 0.0f;
    isFlashing = false;
}

void WeaponManager::Update() {
    if (!DoFlash || !isFlashing) return;
    flashTimeout -= Time::deltaTime();
    // With a duration of 0.1 and frames of 0.03 seconds, the remainder goes 0.07, 0.04, 0.01,
    // -0.02, so the flash ends on the fourth frame.
    if (flashTimeout < 0.0f) StopShootSFX();
}

void WeaponManager::ResetShootSFX() {
    StopShootSFX();
    // StartShootSFX left the light under the last shooter; it has to come back before that body is
    // switched.
    if (Light* l = FlashLight.get()) l->transform()->SetParent(transform(), false);
    for (GunSFX* sfx : {GunShotSfx.get(), LaserShotSfx.get(), AlternativeLaserShotSfx.get()})
        if (sfx) sfx->transform()->SetParent(transform(), false);
}

// Shooters share the one trace object, and each call moves and replays it. The trace argument has
// no effect on the result.
void WeaponManager::StartTraceSfx(Transform* parent, GameObject* trace, const Vector3& direction, float length) {
    TraceSFX* sfx = TraceSFX::Instance();
    if (!sfx || !parent) return;
    sfx->Emit(parent->position(), direction);
}

void WeaponManager::CloseWeaponPanel() {
    if (GameObject* panel = chooseWeaponPanel.get()) panel->SetActive(false);
    // Resume is called even when no panel is linked. WeaponPanelLayout::Link fills in the panel
    // reference.
    if (Game::UI::UIGame* ui = Game::UI::UIGame::Instance()) ui->Resume();
}
