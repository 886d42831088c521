/*
 * Runs particle emission and motion for one component. Advance does the work: each step turns the
 * emission rate into whole particles through Spawn, moves the live ones and drops those whose time
 * is up. The play controls mostly set two flags that Advance reads, and ForTree carries them down
 * to the child systems. playing_ governs emission alone while paused_ freezes everything, so after
 * Stop the live particles still move until they expire.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Maths.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace platform {

template <class F>
void ParticleSystem::ForTree(bool withChildren, F f) {
    f(*this);
    if (!withChildren || !gameObject()) return;
    for (Transform* child : transform()->children())
        for (ParticleSystem* ps : child->gameObject()->GetComponentsInChildren<ParticleSystem>(true)) f(*ps);
}

// Room for what the system holds while it emits steadily, made as the object is made: pooled effects
// taken again and again then never grow their list in play.
void ParticleSystem::Internal_Awake() {
    if (!gameObject() || gameObject()->isTemplate()) return;
    // With the defaults, 10 per second living 5 seconds each gives 50 + 1 = 51 places, well under
    // the limit of 1000.
    const float steady = std::ceil(std::max(0.0f, emissionRate) * std::max(0.0f, startLifetime)) + 1.0f;
    // The limit is applied while the number is still a float, so a huge rate or lifetime is cut
    // down before the cast.
    particles_.reserve(static_cast<size_t>(std::min(steady, static_cast<float>(std::max(0, maxParticles)))));
}
void ParticleSystem::ReserveParticles(int count) {
    particles_.reserve(static_cast<size_t>(std::max(0, std::min(count, maxParticles))));
}

// A system that plays on awake starts afresh each time its object becomes active, so a pooled effect
// plays again on every take.
void ParticleSystem::Internal_Enable() {
    RenderSystem::Instance().particleSystems.Add(this, slot_);
    if (playOnAwake && gameObject() && !gameObject()->isTemplate()) {
        particles_.clear();
        time_ = 0.0f;
        emitCarry_ = 0.0f;
        playing_ = true;
        paused_ = false;
        ++playCount_;
    }
}
void ParticleSystem::Internal_Disable() {
    RenderSystem::Instance().particleSystems.Remove(slot_, [](ParticleSystem* p) -> RegistrySlot& { return p->slot_; });
}

void ParticleSystem::Play(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) {
        // Only a stopped system rewinds; one resumed from a pause goes on at its old time_.
        // Without the rewind a finished one-shot would still have time_ past duration and stop
        // again on its first step.
        if (!ps.playing_ && !ps.paused_) {
            ps.time_ = 0.0f;
            ps.emitCarry_ = 0.0f;
        }
        ps.playing_ = true;
        ps.paused_ = false;
        ++ps.playCount_;
    });
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
    ForTree(withChildren, [clear](ParticleSystem& ps) {
        ps.playing_ = false;
        ps.paused_ = false;
        if (clear) ps.particles_.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) {
        // A stopped system is left alone, so particles that outlive its emission keep moving.
        if (ps.playing_) {
            ps.playing_ = false;
            ps.paused_ = true;
        }
    });
}

void ParticleSystem::Emit(int count) {
    if (count > 0) Spawn(count);
}

void ParticleSystem::Clear(bool withChildren) {
    ForTree(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart) {
    ForTree(withChildren, [t, restart](ParticleSystem& ps) {
        if (restart) {
            ps.particles_.clear();
            ps.time_ = 0.0f;
            ps.emitCarry_ = 0.0f;
            ps.playing_ = true;
        }
        // Fixed sub-steps so a long simulation moves the same as frames would.
        float left = std::max(0.0f, t);
        while (left > 0.0f) {
            // A t of 0.05 runs as 1/30 and then the remaining 0.0167 or so, which brings left to
            // exactly zero.
            float dt = std::min(left, 1.0f / 30.0f);
            ps.Advance(dt);
            left -= dt;
        }
        // A simulated system is left paused.
        if (ps.playing_) {
            ps.playing_ = false;
            ps.paused_ = true;
        }
    });
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (simulationSpace == ParticleSystemSimulationSpace::World || !transform()) return p.position;
    return transform()->TransformPoint(p.position);
}

void ParticleSystem::Spawn(int count) {
    int room = maxParticles - static_cast<int>(particles_.size());
    count = std::min(count, std::max(0, room));
    if (count <= 0) return;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Transform* t = transform();
    bool world = simulationSpace == ParticleSystemSimulationSpace::World && t;
    const float cosA = std::cos(std::clamp(shapeAngle, 0.0f, 90.0f) * Maths::Deg2Rad);
    for (int i = 0; i < count; ++i) {
        // The square root spreads the start points evenly over the disc's area; a plain u would
        // crowd the centre.
        const float a = unit(rng_) * Maths::PI * 2.0f, u = unit(rng_), r = std::sqrt(u);
        Vector3 base(std::cos(a) * r * shapeRadius, std::sin(a) * r * shapeRadius, 0.0f);
        // Directions spread evenly over the cone's cap, each leaning out the way its start point lies.
        const float cosT = 1.0f - u * (1.0f - cosA), sinT = std::sqrt(std::max(0.0f, 1.0f - cosT * cosT));
        // Sharing u ties place to lean: u = 0 starts at the centre going straight along z, u = 1
        // at the rim leaning by the full shapeAngle.
        Vector3 dir(std::cos(a) * sinT, std::sin(a) * sinT, cosT);
        Vector3 pos = base, vel = dir * startSpeed;
        // Converted once at birth, so world-space particles do not follow the object when it moves
        // later.
        if (world) {
            pos = t->TransformPoint(base);
            vel = t->TransformDirection(vel);
        }
        particles_.push_back({pos, vel, startLifetime, startLifetime, startSize, startColor});
    }
}

void ParticleSystem::Advance(float dt) {
    dt *= simulationSpeed;
    if (dt <= 0.0f || paused_) return;
    if (playing_) {
        time_ += dt;
        emitCarry_ += emissionRate * dt;
        // The fraction is carried over: 100 per second at 0.016 s gives 1.6, so one now with 0.6
        // kept, then 2.2, so two.
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        Spawn(n);
        // Tested after Spawn, so the step that reaches duration still emits.
        if (!loop && time_ >= duration) playing_ = false;
    }
    Vector3 g = Vector3(0.0f, -9.81f, 0.0f) * (gravityModifier * dt);
    // Local velocities need gravity in the object's own axes, or the particles of a turned object
    // would fall sideways.
    if (simulationSpace == ParticleSystemSimulationSpace::Local && transform())
        g = transform()->InverseTransformDirection(g);
    for (Particle& p : particles_) {
        p.velocity += g;
        p.position += p.velocity * dt;
        p.remainingLifetime -= dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.remainingLifetime <= 0.0f; }),
                     particles_.end());
}

}  // namespace platform
