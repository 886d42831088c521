#pragma once
// Particle systems: emission over time or in bursts, simple motion, camera-facing billboards.
#include <memory>
#include <random>
#include <vector>

#include "platform/math/Color.h"
#include "platform/math/Vector3.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSystem.h"
#include "platform/scene/Component.h"

namespace platform {

enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };

class ParticleSystem : public Component {
public:
    struct Particle {
        Vector3 position;  // in the simulation space
        Vector3 velocity;
        float remainingLifetime;
        float startLifetime;
        float size;
        Color color;
    };

    // Starts emitting (again); a play while playing keeps the live particles.
    void Play(bool withChildren = true);
    // Stops emitting; the live particles stay unless cleared.
    void Stop(bool withChildren = true, bool clear = false);
    void Pause(bool withChildren = true);
    // Adds `count` particles at once, playing or not.
    void Emit(int count);
    // Room for `count` live particles (at most maxParticles), for a system fed by bursts from outside
    // whose peak its own emission rate does not tell.
    void ReserveParticles(int count);
    void Clear(bool withChildren = true);
    // Advances by `t` seconds at once (from the start when restarting).
    void Simulate(float t, bool withChildren = true, bool restart = true);
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    bool isEmitting() const { return playing_; }
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds since the current play began.
    float time() const { return time_; }
    // Times Play was called since creation (diagnostics; also what lets tests see a replay).
    int playCount() const { return playCount_; }
    const std::vector<Particle>& particles() const { return particles_; }

    bool playOnAwake = true;
    bool loop = false;
    int maxParticles = 1000;
    float duration = 5.0f;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor = Color::white();
    float gravityModifier = 0.0f;
    // Particles per second while playing.
    float emissionRate = 10.0f;
    // Cone of emission around the object's forward: half-angle in degrees and base radius.
    float shapeAngle = 25.0f;
    float shapeRadius = 1.0f;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    float simulationSpeed = 1.0f;
    bool useUnscaledTime = false;
    // Null draws with the default particle material.
    std::shared_ptr<Material> material;

    // One step of `dt` seconds; the render system calls it every frame.
    void Advance(float dt);
    // World position of a particle.
    Vector3 WorldPosition(const Particle& p) const;

    RegistrySlot slot_;

protected:
    void Internal_Awake() override;
    void Internal_Enable() override;
    void Internal_Disable() override;

private:
    template <class F>
    void ForTree(bool withChildren, F f);
    void Spawn(int count);
    bool playing_ = false;
    bool paused_ = false;
    int playCount_ = 0;
    float time_ = 0.0f;
    float emitCarry_ = 0.0f;
    std::vector<Particle> particles_;
    std::minstd_rand rng_{12345};
};

}  // namespace platform
