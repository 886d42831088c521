/*
 * Runs trigger areas that track what is inside them, in three layers: a base that lists colliders,
 * one whose sphere changes its radius, and one that damages entities at intervals. Activate turns
 * the trigger on, takes in what already overlaps it and starts the effect; trigger events then
 * keep the lists current, and FixedUpdate ends the area when its duration is up. Each override
 * calls the layer below first, so the collider list is filled before entities are drawn from it.
 */
#include "weapons/EffectArea.h"

#include <algorithm>

#include "npc/BodyPartDamageReciever.h"
#include "platform/core/Log.h"
#include "platform/math/Bounds.h"
#include "platform/physics/Physics.h"
#include "platform/render/DebugLines.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"
#include "player/HitEntity.h"

using namespace platform;

namespace {
// An area with a duration below this is switched on and off by OnEnable and OnDisable.
constexpr float kPermanent = 0.001f;
}

// ---- EffectArea ----

void EffectArea::Awake() {
    if (!TriggerCollider) TriggerCollider = GetComponent<platform::Collider>();
    if (platform::Collider* c = TriggerCollider.get()) {
        c->set_isTrigger(true);
        // The trigger stays off until Activate, so an idle area does not list what passes through
        // it.
        c->set_enabled(false);
    }
    if (BaseFX* fx = VisualEffects.get()) {
        fx->EffectDuration = EffectDuration;
        fx->StartEffect();
    }
}

void EffectArea::OnEnable() {
    if (EffectDuration < kPermanent) Activate();
}

void EffectArea::OnDisable() {
    if (EffectDuration < kPermanent) Deactivate();
}

void EffectArea::Activate(HitEntity* initiator) {
    // Stored before the activation, which returns early on an area already running; even then
    // later damage is credited to the new initiator.
    areaInitiator = initiator;
    Activate();
}

void EffectArea::Activate() {
    if (effectIsActive) return;
    effectIsActive = true;
    activationTime = Time::time();
    if (platform::Collider* c = TriggerCollider.get()) c->set_enabled(true);
    // Colliders already inside are gathered by a query rather than left to enter events.
    // AddCollider refuses duplicates, so an enter event for the same collider changes nothing.
    for (platform::Collider* c : CheckTrigger(TriggerCollider.get())) AddCollider(c);
    StartEffect();
    if (BaseFX* fx = VisualEffects.get()) fx->StartEffect();
}

void EffectArea::StartEffect() {
    if (!DebugLog) return;
    for (const auto& c : affectedColliders)
        if (c) Debug::Log(c->gameObject()->name());
}

void EffectArea::Deactivate() {
    if (!effectIsActive) return;
    if (platform::Collider* c = TriggerCollider.get()) c->set_enabled(false);
    // Emptied before StopEffect runs, which therefore finds no colliders listed.
    affectedColliders.clear();
    effectIsActive = false;
    StopEffect();
    if (BaseFX* fx = VisualEffects.get()) fx->StopEffect();
}

void EffectArea::FixedUpdate() {
    // A duration of exactly 0 has no time limit: the area runs until something calls Deactivate,
    // as OnDisable does.
    if (effectIsActive && EffectDuration != 0.0f && Time::time() - activationTime >= EffectDuration) Deactivate();
}

std::vector<platform::Collider*> EffectArea::CheckTrigger(platform::Collider* sensorCollider) {
    Transform* t = transform();
    const int mask = AffectedLayers;
    if (auto* sphere = dynamic_cast<SphereCollider*>(sensorCollider))
        return Physics::OverlapSphere(t->position() + sphere->center(), sphere->radius(), mask);
    if (auto* box = dynamic_cast<BoxCollider*>(sensorCollider))
        return Physics::OverlapBox(t->position() + box->center(), box->bounds().extents, box->transform()->rotation(), mask);
    if (auto* capsule = dynamic_cast<CapsuleCollider*>(sensorCollider)) {
        const Vector3 c = t->position() + capsule->center();
        const Vector3 axis = capsule->direction() == 0 ? Vector3::right() : capsule->direction() == 2 ? Vector3::forward() : Vector3::up();
        // Half the height less one radius is the distance from the middle to the centre of each
        // end sphere: height 2 and radius 0.5 give 0.5.
        const float h = capsule->height() * 0.5f - capsule->radius();
        if (DebugLog) DebugLines::Add(c + axis * h, c - axis * h, Color::red());
        return Physics::OverlapCapsule(c + axis * h, c - axis * h, capsule->radius(), mask);
    }
    // With no sensor, or one of another shape, a sphere of radius 1 around the object is searched
    // instead.
    return Physics::OverlapSphere(t->position(), 1.0f, mask);
}

void EffectArea::SetIgnorable(const std::vector<platform::Collider*>& ignorableObjects) {
    ignoreColliders.assign(ignorableObjects.begin(), ignorableObjects.end());
}

bool EffectArea::Ignored(const platform::Collider* c) const {
    return std::any_of(ignoreColliders.begin(), ignoreColliders.end(), [c](const Ref<platform::Collider>& r) { return r.get() == c; });
}

// Shifting 1 by the layer number gives that layer's bit: layer 3 becomes 8, which a mask of 12 (8
// + 4) lets in.
bool EffectArea::InLayers(const platform::Collider* c) const { return c && ((1 << c->gameObject()->layer()) & AffectedLayers) != 0; }

// Returns true only when the collider is new to the list; a null, ignored or already listed one
// leaves it unchanged.
bool EffectArea::AddCollider(platform::Collider* c) {
    if (!c || Ignored(c)) return false;
    if (std::any_of(affectedColliders.begin(), affectedColliders.end(), [c](const Ref<platform::Collider>& r) { return r.get() == c; })) return false;
    affectedColliders.emplace_back(c);
    return true;
}

void EffectArea::OnTriggerEnter(platform::Collider* other) {
    if (InLayers(other)) AddCollider(other);
}

void EffectArea::OnTriggerExit(platform::Collider* other) {
    if (!InLayers(other)) return;
    std::erase_if(affectedColliders, [other](const Ref<platform::Collider>& r) { return r.get() == other; });
}

// ---- EffectGrowingArea ----

void EffectGrowingArea::Awake() {
    EffectArea::Awake();
    // Needs the base Awake to have found the trigger. If that is not a sphere the cast gives null,
    // and SetAreaRadius then changes only the stored number.
    sphereTriggerCollider = dynamic_cast<SphereCollider*>(TriggerCollider.get());
    defaultRadius = StartFromMin ? MinRadius : MaxRadius;
    currRadius = defaultRadius;
    SetAreaRadius(currRadius);
}

void EffectGrowingArea::SetAreaRadius(float radius) {
    currRadius = radius;
    if (SphereCollider* s = sphereTriggerCollider.get()) s->set_radius(radius);
}

void EffectGrowingArea::Activate() {
    EffectArea::Activate();
    SetAreaRadius(defaultRadius);
}

void EffectGrowingArea::FixedUpdate() {
    // The base goes first, so an area that runs out in this step does not grow any more. With a
    // MaxRadius of 5, a rate of 2 and a step of 0.02 s, a radius of 4.99 becomes 5.03 and stays
    // there.
    EffectArea::FixedUpdate();
    // The bound is tested before the step: the radius may pass it by one step, then it stops.
    if (effectIsActive && GrowPerSecond != 0.0f && MinRadius <= currRadius && currRadius <= MaxRadius)
        SetAreaRadius(currRadius + GrowPerSecond * Time::deltaTime());
}

// ---- DamageOverTimeArea ----

HitEntity* DamageOverTimeArea::EntityOf(platform::Collider* c) {
    if (!c) return nullptr;
    HitEntity* e = c->gameObject()->GetComponent<HitEntity>();
    // A body part passes its hits to its owner.
    if (auto* part = dynamic_cast<BodyPartDamageReciever*>(e)) return part->RerouteEntity.get();
    return e;
}

void DamageOverTimeArea::SetIgnorable(const std::vector<HitEntity*>& ignorableObjects) {
    // Read only when an entity is added, so one that is already listed stays listed.
    ignoreHitEntities.assign(ignorableObjects.begin(), ignorableObjects.end());
}

void DamageOverTimeArea::AddEntity(HitEntity* entity) {
    if (!entity) return;
    auto same = [entity](const Ref<HitEntity>& r) { return r.get() == entity; };
    if (std::any_of(ignoreHitEntities.begin(), ignoreHitEntities.end(), same)) return;
    // Several body parts can lead to the same owner; listing it once keeps one tick from hurting
    // it several times.
    if (std::any_of(affectedHitEntities.begin(), affectedHitEntities.end(), same)) return;
    affectedHitEntities.emplace_back(entity);
}

void DamageOverTimeArea::RemoveEntity(HitEntity* entity) {
    if (!entity) return;
    std::erase_if(affectedHitEntities, [entity](const Ref<HitEntity>& r) { return r.get() == entity; });
}

void DamageOverTimeArea::Activate() {
    EffectGrowingArea::Activate();
    // A collider without an entity yields null here, which AddEntity drops.
    for (const auto& c : affectedColliders) AddEntity(EntityOf(c.get()));
}

void DamageOverTimeArea::Deactivate() {
    EffectGrowingArea::Deactivate();
    affectedHitEntities.clear();
}

void DamageOverTimeArea::OnTriggerEnter(platform::Collider* other) {
    EffectArea::OnTriggerEnter(other);
    AddEntity(EntityOf(other));
}

void DamageOverTimeArea::OnTriggerExit(platform::Collider* other) {
    EffectArea::OnTriggerExit(other);
    RemoveEntity(EntityOf(other));
}

void DamageOverTimeArea::FixedUpdate() {
    EffectGrowingArea::FixedUpdate();
    // Activate does not restart this clock, so the first damage may come at once or up to one
    // TicPeriod later.
    if (Time::time() - lastTicTime < TicPeriod) return;
    lastTicTime = Time::time();
    // Hits may kill, and a death may reach this list: walk a copy, drop the dead afterwards.
    const std::vector<Ref<HitEntity>> listed = affectedHitEntities;
    for (const auto& r : listed) {
        HitEntity* e = r.get();
        // Inactive or disabled entities are passed over but stay listed, so they are hurt again
        // once switched back on. Only empty references and the dead are removed below.
        if (!e || !e->gameObject()->activeInHierarchy() || !e->enabled()) continue;
        e->OnHit(DamageType, areaInitiator.get(), DamagePerTic, Vector3::zero(), Vector3::zero(), 0.0f);
    }
    std::erase_if(affectedHitEntities, [](const Ref<HitEntity>& r) { return !r || r->IsDead(); });
}
