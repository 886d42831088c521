/*
 * Draws a beam from the object's position along its forward axis and hurts the entity it touches.
 * Each Update refreshes the texture tiling, casts one ray, places the beam's end and the hit
 * effect, and passes a struck entity to PowerHit, which looks up the owner, deals the damage and
 * runs the aftermath. After DisablePrepare, Update no longer casts or hits, since nothing here
 * clears UpdateSaver.
 */
#include "weapons/EGA_Laser.h"

#include "platform/core/Log.h"
#include "platform/math/Vector2.h"
#include "platform/physics/Physics.h"
#include "platform/scene/GameObject.h"
#include "weapons/PowerHit.h"

using platform::Vector3;

// The three attack calls only write a log line; damage comes from the ray cast in Update.
void EGA_Laser::Attack(HitEntity*) { platform::Debug::Log("owner"); }
void EGA_Laser::Attack(HitEntity*, const Vector3&) { platform::Debug::Log("direction"); }
void EGA_Laser::Attack(HitEntity*, HitEntity*) { platform::Debug::Log("victim"); }

void EGA_Laser::InflictDamageEvent(Weapon* weapon, HitEntity* owner, HitEntity* victim, const Vector3& hitPos, const Vector3& hitVector,
                                   float defenceReduction) {
    if (victim) victim->OnHit(DamageType::Energy, owner, weapon ? weapon->Damage : Damage, hitPos, hitVector, defenceReduction);
}

void EGA_Laser::PowerHit(HitEntity* victim, const Vector3& at) {
    currentOwner = Game::Weapons::PowerOwner(*this, player.get());
    platform::Debug::Log("component");
    InflictDamageEvent(this, currentOwner.get(), victim, at, Vector3::zero(), DefenceIgnorance);
    Game::Weapons::PowerHitAftermath(*this, currentOwner.get(), victim, at);
}

void EGA_Laser::SetUp() {
    Weapon::SetUp();
    Laser = GetComponent<platform::LineRenderer>();
    // Emptied first, so that running the set-up again does not list a system twice.
    Effects.clear();
    for (auto* ps : GetComponentsInChildren<platform::ParticleSystem>(true)) Effects.emplace_back(ps);
    Hit.clear();
    if (HitEffect)
        for (auto* ps : HitEffect->transform()->GetComponentsInChildren<platform::ParticleSystem>(true)) Hit.emplace_back(ps);
}

void EGA_Laser::Update() {
    EnsureSetUp();
    platform::LineRenderer* beam = Laser.get();
    if (beam) {
        if (auto mat = beam->sharedMaterial()) {
            // Length was worked out by the previous Update, so the tiling follows a change in beam
            // length one frame later.
            mat->SetTextureScale("_MainTex", platform::Vector2(Length.x, Length.y));
            mat->SetTextureScale("_Noise", platform::Vector2(Length.z, Length.w));
        }
    }
    if (!beam || UpdateSaver) return;
    platform::Transform* t = transform();
    const Vector3 from = t->position();
    beam->useWorldSpace = true;
    beam->set_positionCount(2);
    beam->SetPosition(0, from);
    platform::RaycastHit hit;
    if (platform::Physics::Raycast(from, t->forward(), hit, MaxLength, layer)) {
        beam->SetPosition(1, hit.point());
        if (HitEffect) {
            HitEffect->transform()->set_position(hit.point() + hit.normal() * HitOffset);
            HitEffect->transform()->set_rotation(platform::Quaternion::identity());
        }
        for (auto& e : Effects)
            if (e && !e->isPlaying()) e->Play();
        const float length = Vector3::Distance(from, hit.point());
        // The tiling grows with the beam, so the texture repeats instead of stretching: a
        // MainTextureLength of 1 on a 25 unit beam gives a scale of 25.
        Length.x = MainTextureLength * length;
        Length.z = NoiseTextureLength * length;
        platform::Collider* c = hit.collider();
        HitEntity* victim = c && c->gameObject() ? c->gameObject()->GetComponent<HitEntity>() : nullptr;
        if (victim) PowerHit(victim, hit.point());
    } else {
        const Vector3 end = from + t->forward() * MaxLength;
        beam->SetPosition(1, end);
        if (HitEffect) HitEffect->transform()->set_position(end);
        for (auto& h : Hit)
            if (h && h->isPlaying()) h->Stop();
        Length.x = MainTextureLength * MaxLength;
        Length.z = NoiseTextureLength * MaxLength;
    }
    // Switched on only after both ends have been placed, so the beam does not appear along an old
    // line. LaserSaver makes this happen once.
    if (!beam->enabled() && !LaserSaver) {
        LaserSaver = true;
        beam->set_enabled(true);
    }
}

void EGA_Laser::DisablePrepare() {
    if (Laser) Laser->set_enabled(false);
    UpdateSaver = true;
    for (auto& e : Effects)
        if (e && e->isPlaying()) e->Stop();
}
