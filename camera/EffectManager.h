#pragma once
// Camera shakes and kicks played over the pose that the mode and the transition made. One
// component per effect class sits on the effect manager's object.
#include <cstdint>
#include <vector>

#include "platform/math/Vector3.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/render/Camera.h"
#include "platform/scene/Ref.h"

namespace platform {
class Camera;
class Material;
class Shader;
}

struct CameraEffects {
    enum class Type : int32_t { Explosion = 0, Stomp = 1, Earthquake = 2, Yes = 3, No = 4, FireKick = 5, SprintShake = 6 };
};

class CameraEffect : public platform::GameBehaviour {
public:
    enum class FadeState : int32_t { FadeIn = 0, Full = 1, FadeOut = 2 };

    bool Loop = false;
    float Length = 1.0f;
    float FadeIn = 0.5f;
    float FadeOut = 0.5f;

    float timeout = 0.0f;
    float timeoutNormalized = 0.0f;
    float fadeInNormalized = 0.0f;
    float fadeOutNormalized = 0.0f;
    FadeState fadeState = FadeState::Full;
    platform::Ref<platform::Camera> viewCamera;

    bool Playing() const { return playing_; }
    void set_Playing(bool on) { playing_ = on; }

    virtual void Init();
    virtual void OnPlay() {}
    virtual void OnStop() {}
    virtual void OnUpdate() {}

    void Play();
    void Stop();
    void Delete();
    // Fade bookkeeping, then the effect's own update.
    void PostUpdate();
    void Start() override;

protected:
    // The eased fade of a quantity by the current phase.
    float Fade(float x) const;
    platform::Transform* CameraTransform() const;

private:
    bool playing_ = false;
};

class EffectManager : public platform::GameBehaviour {
public:
    static platform::Ref<EffectManager> instance;

    void Awake() override;
    void OnDestroy() override;

    // The component of the type's class; null for values outside the enumeration.
    CameraEffect* Create(CameraEffects::Type type);
    // The one T on this object, added, registered and initialised on first use.
    template <class T>
    T* Create() {
        if (T* existing = GetComponent<T>()) return existing;
        T* e = gameObject()->AddComponent<T>();
        Register(e);
        e->Init();
        return e;
    }
    void Register(CameraEffect* e);
    void Delete(CameraEffect* e);
    void PostUpdate();
    void StopAll();
    const std::vector<platform::Ref<CameraEffect>>& Effects() const { return effects; }

private:
    std::vector<platform::Ref<CameraEffect>> effects;
};

class Spring {
public:
    float mass = 1.0f, distance = 0.0f, springConstant = 0.0f, damping = 0.0f, acceleration = 0.0f, velocity = 0.0f,
          springForce = 0.0f;
    void Setup(float m, float d, float k, float damp) {
        mass = m;
        distance = d;
        springConstant = k;
        damping = damp;
        velocity = 0.0f;
    }
    void AddForce(float f) { velocity += f; }
    // One semi-implicit Euler step; the displacement.
    float Calculate(float dt);
};

class SprintShake : public CameraEffect {
public:
    float Size = 1.0f, Speed = 10.0f;
    platform::Vector3 diff;
    float size = 0.0f;
    // A restart keeps the offset it shows, so the next update takes it out.
    void OnPlay() override {}
    void OnUpdate() override;
};

class Earthquake : public SprintShake {};

class No : public CameraEffect {
public:
    float Angle = 1.0f, Speed = 10.0f;
    float diff = 0.0f, size = 0.0f;
    platform::Vector3 origPos, currPos;
    void OnPlay() override;
    void OnUpdate() override;

protected:
    void Hold();
};

class Yes : public No {
public:
    void OnUpdate() override;
};

class Stomp : public CameraEffect {
public:
    float Mass = 1.0f, Distance = 0.0f, Strength = 0.0f, Damping = 0.0f;
    Spring spring;
    void OnPlay() override { spring.Setup(Mass, Distance, Strength, Damping); }
    void OnUpdate() override;
};

class Fall : public CameraEffect {
public:
    float Mass = 1.0f, Distance = 0.0f, Strength = 200.0f, Damping = 10.0f, Force = 1.0f;
    int32_t ForceFrames = 5;
    float ImpactVelocity = 0.0f;
    Spring spring;
    int32_t frameCounter = 0;
    float DistanceMax = 0.0f;
    void OnPlay() override;
    void OnUpdate() override;
};

class FireKick : public CameraEffect {
public:
    float KickTime = 0.05f, KickAngle = 1.0f;
    float diff = 0.0f, kickTimeout = 0.0f;
    void OnPlay() override;
    void OnUpdate() override;
    void OnStop() override;
};

class ExplosionCFX : public CameraEffect {
public:
    float Mass = 1.0f, Distance = 0.0f, Strength = 0.0f, Damping = 0.0f;
    platform::Vector3 position;
    float Size = 1.0f, Speed = 10.0f, size = 0.0f;
    Spring posSpring;
    platform::Vector3 v0, diff;
    void OnPlay() override;
    void OnUpdate() override;
};
