#pragma once
// Particle systems as state: playing or not and the particles alive. Drawing and simulation read
// and advance this when rendering arrives.
#include "platform/scene/Component.h"

namespace platform {

class ParticleSystem : public Component {
public:
    // Starts emitting (again); a play while playing keeps the live particles.
    void Play(bool withChildren = true);
    // Stops emitting; the live particles stay unless cleared.
    void Stop(bool withChildren = true, bool clear = false);
    void Pause(bool withChildren = true);
    // Adds `count` particles at once, playing or not.
    void Emit(int count);
    void Clear(bool withChildren = true);
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    bool isEmitting() const { return playing_; }
    int particleCount() const { return particleCount_; }
    // Times Play was called since creation (diagnostics; also what lets tests see a replay).
    int playCount() const { return playCount_; }

    bool playOnAwake = true;
    bool loop = false;
    int maxParticles = 1000;

protected:
    void Internal_Awake() override;

private:
    template <class F>
    void ForTree(bool withChildren, F f);
    bool playing_ = false;
    bool paused_ = false;
    int particleCount_ = 0;
    int playCount_ = 0;
};

}  // namespace platform
