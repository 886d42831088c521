/*
 * Plays timed shakes, kicks and spring moves on the camera, on top of the pose its transform
 * already has. The manager keeps the list of registered effects, and its PostUpdate passes the
 * frame to those that are playing; the base class then advances the clock, sets the fade phase,
 * loops or stops the effect and calls OnUpdate. Rotation effects remember in diff the offset they
 * last showed and swap it for the new one, so a restart must not clear diff. Spring settings are
 * taken over in OnPlay, so they must be set before Play.
 */
#include "camera/EffectManager.h"

#include <algorithm>
#include <cmath>

#include "camera/CameraManager.h"
#include "camera/SmoothRandom.h"
#include "camera/utils/Interpolation.h"
#include "platform/math/Maths.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameBehaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Transform.h"

using CameraFramework::Interpolation;
using platform::Maths;
using platform::Quaternion;
using platform::Vector3;

namespace {

// Brings the angles into the range from 0 up to 360. fmod keeps the sign, so -10 stays -10 and
// then becomes 350, while 370 becomes 10.
Vector3 Euler360(const Quaternion& q) {
    Vector3 e = q.eulerAngles();
    auto wrap = [](float a) {
        a = std::fmod(a, 360.0f);
        return a < 0.0f ? a + 360.0f : a;
    };
    return Vector3(wrap(e.x), wrap(e.y), wrap(e.z));
}

}  // namespace

// --- the effect base ---

void CameraEffect::Init() {
    playing_ = false;
    CameraManager* manager = CameraManager::Instance();
    viewCamera = manager ? manager->ViewCamera.get() : platform::Camera::main();
}

// A camera that is already set marks an effect that went through Create, so it does not enter the
// list again and get updated twice a frame.
void CameraEffect::Start() {
    // Effects placed on the manager's object by the scene register themselves.
    if (!viewCamera && EffectManager::instance) {
        EffectManager::instance->Register(this);
        Init();
    }
}

// A loop starts over through here too. The fades are cut to Length in the fields themselves: with
// Length 0.3 a FadeIn of 0.5 becomes 0.3 and stays so if Length grows later.
void CameraEffect::Play() {
    timeout = 0.0f;
    FadeIn = Maths::Clamp(FadeIn, 0.0f, Maths::Max(Length, 0.0f));
    FadeOut = Maths::Clamp(FadeOut, 0.0f, Maths::Max(Length, 0.0f));
    playing_ = true;
    OnPlay();
}

void CameraEffect::Stop() {
    playing_ = false;
    OnStop();
}

void CameraEffect::Delete() {
    if (EffectManager::instance) EffectManager::instance->Delete(this);
}

void CameraEffect::PostUpdate() {
    timeout += platform::Time::deltaTime();
    // A zero length ends at once instead of dividing by zero.
    timeoutNormalized = Length > 0.0f ? Maths::Clamp01(timeout / Length) : 1.0f;
    fadeState = FadeState::Full;
    if (FadeIn > 0.0f) {
        if (FadeIn > timeout) {
            fadeInNormalized = timeout / FadeIn;
            fadeState = FadeState::FadeIn;
        } else {
            fadeInNormalized = 1.0f;
        }
    }
    // Tested after the fade-in, so the fade-out wins where they overlap: with Length 1, FadeIn 0.7
    // and FadeOut 0.5, a timeout of 0.6 gives FadeOut.
    if (FadeOut > 0.0f) {
        if (timeout > Length - FadeOut) {
            fadeOutNormalized = (timeout - (Length - FadeOut)) / FadeOut;
            fadeState = FadeState::FadeOut;
        } else {
            fadeOutNormalized = 0.0f;
        }
    }
    // The end is handled before OnUpdate, which therefore runs once more with Playing() false and
    // can take the last offset out. A loop restarts at zero and drops the time past Length.
    if (timeout > Length || Length <= 0.0f) {
        if (Loop && Length > 0.0f) Play();
        else Stop();
    }
    OnUpdate();
}

float CameraEffect::Fade(float x) const {
    switch (fadeState) {
        case FadeState::FadeIn: return Interpolation::LerpS3(0.0f, x, 1.0f - fadeInNormalized);
        // The last frame usually lands past Length, hence the clamp: Length 1, FadeOut 0.5 and
        // timeout 1.02 give 1.04.
        case FadeState::FadeOut: return Interpolation::LerpS2(x, 0.0f, Maths::Clamp01(fadeOutNormalized));
        case FadeState::Full: break;
    }
    return x;
}

platform::Transform* CameraEffect::CameraTransform() const { return viewCamera ? viewCamera->transform() : nullptr; }

// --- the manager ---

platform::Ref<EffectManager> EffectManager::instance;

void EffectManager::Awake() { instance = this; }

void EffectManager::OnDestroy() {
    // Another manager may have taken the place in its Awake; only the current one clears it.
    if (instance.get() == this) instance = nullptr;
}

// Fall has no value in the enumeration, so it is made through the template Create instead.
CameraEffect* EffectManager::Create(CameraEffects::Type type) {
    switch (type) {
        case CameraEffects::Type::Explosion: return Create<ExplosionCFX>();
        case CameraEffects::Type::Stomp: return Create<Stomp>();
        case CameraEffects::Type::Earthquake: return Create<Earthquake>();
        case CameraEffects::Type::Yes: return Create<Yes>();
        case CameraEffects::Type::No: return Create<No>();
        case CameraEffects::Type::FireKick: return Create<FireKick>();
        case CameraEffects::Type::SprintShake: return Create<SprintShake>();
    }
    return nullptr;
}

// Duplicates are not checked: an effect entered twice would have its clock advanced twice a frame.
void EffectManager::Register(CameraEffect* e) {
    if (e) effects.emplace_back(e);
}

// Only the list entry goes. The component stays on its object but no longer gets its frame from
// the manager.
void EffectManager::Delete(CameraEffect* e) {
    auto it = std::find_if(effects.begin(), effects.end(), [&](const platform::Ref<CameraEffect>& r) { return r.get() == e; });
    if (it != effects.end()) effects.erase(it);
}

void EffectManager::PostUpdate() {
    // The count is read each step: an effect may register another while it plays.
    for (size_t i = 0; i < effects.size(); ++i) {
        // An index and a plain pointer stay usable when a registration makes the vector
        // reallocate, which would invalidate an iterator.
        CameraEffect* e = effects[i].get();
        if (e && e->Playing()) e->PostUpdate();
    }
}

// OnStop is called on idle effects too, so it has to cope with having nothing to undo. No last
// OnUpdate follows, unlike when an effect runs out.
void EffectManager::StopAll() {
    for (auto& r : effects)
        if (r) {
            r->set_Playing(false);
            r->OnStop();
        }
}

// --- the effects ---

float Spring::Calculate(float dt) {
    // The new velocity already moves the distance in the same step. With mass 1, constant 200,
    // damping 10, velocity 1, distance 0 and dt 0.02 the force is -10, the velocity becomes 0.8
    // and the distance 0.016. A zero mass gives no acceleration, so the velocity just carries on.
    springForce = -springConstant * distance - velocity * damping;
    acceleration = mass != 0.0f ? springForce / mass : 0.0f;
    velocity += dt * acceleration;
    distance += dt * velocity;
    return distance;
}

void SprintShake::OnUpdate() {
    platform::Transform* cam = CameraTransform();
    if (!cam) return;
    Vector3 e = Euler360(cam->rotation());
    // In the frame it stops the shake only takes its last offset back.
    size = Playing() ? Fade(Size) : 0.0f;
    Vector3 n = SmoothRandom::GetVector3(Speed) * size;
    // The last frame's offset comes out before the new one goes in, so the shake never adds up.
    cam->set_rotation(Quaternion::Euler(e - diff + n));
    diff = n;
}

void No::OnPlay() {
    if (platform::Transform* cam = CameraTransform()) origPos = cam->position();
}

// The caller must have checked the camera, since it is used here without a test. Until the
// fade-out the camera is pinned to where it stood at OnPlay, whatever moved it since.
void No::Hold() {
    platform::Transform* cam = CameraTransform();
    if (fadeState == FadeState::FadeOut) {
        size = Fade(Angle);
        Vector3 now = cam->position();
        // The fade-out blends between the pinned point and where the camera is this frame, so
        // control of the position is handed back gradually.
        currPos = Interpolation::LerpS2(origPos, now, Maths::Clamp01(fadeOutNormalized));
    } else {
        size = fadeState == FadeState::FadeIn ? Fade(Angle) : Angle;
        currPos = origPos;
    }
    cam->set_position(currPos);
}

void No::OnUpdate() {
    platform::Transform* cam = CameraTransform();
    if (!cam) return;
    Hold();
    // Speed is in radians per second: 10 makes a full swing in about 0.63 s. When stopped, d is
    // zero and the line below only removes the old offset.
    float d = Playing() ? size * std::sin(timeout * Speed) : 0.0f;
    Vector3 e = cam->localEulerAngles();
    cam->set_localEulerAngles(Vector3(e.x, e.y - diff + d, e.z));
    diff = d;
}

// The same swing as No, but on the pitch and in world rotation, where No turns the local yaw.
void Yes::OnUpdate() {
    platform::Transform* cam = CameraTransform();
    if (!cam) return;
    Hold();
    float d = Playing() ? size * std::sin(timeout * Speed) : 0.0f;
    Vector3 e = Euler360(cam->rotation());
    cam->set_rotation(Quaternion::Euler(e.x - diff + d, e.y, e.z));
    diff = d;
}

// OnPlay starts the spring at Distance with no velocity. At the default Distance of 0 it rests and
// nothing moves, unless velocity is added to it from outside.
void Stomp::OnUpdate() {
    platform::Transform* cam = CameraTransform();
    if (!cam) return;
    float x = spring.Calculate(platform::Time::deltaTime());
    float w = fadeState == FadeState::FadeIn    ? Interpolation::LerpS3(0.0f, x, 1.0f - fadeInNormalized)
              : fadeState == FadeState::FadeOut ? Interpolation::LerpS2(x, 0.0f, Maths::Clamp01(fadeOutNormalized))
                                                : 1.0f;
    cam->set_position(cam->position() + Vector3::up() * (x * w));
}

void Fall::OnPlay() {
    frameCounter = ForceFrames;
    spring.Setup(Mass, Distance, Strength, Damping);
}

void Fall::OnUpdate() {
    platform::Transform* cam = CameraTransform();
    if (!cam) return;
    // The push is counted in frames, not seconds: the defaults add 1 to the velocity in five
    // updates, with the spring working against it in between.
    if (frameCounter > 0) {
        spring.velocity += Force;
        --frameCounter;
    }
    float x = spring.Calculate(platform::Time::deltaTime());
    float w = fadeState == FadeState::FadeIn    ? Interpolation::LerpS3(0.0f, x, 1.0f - fadeInNormalized)
              : fadeState == FadeState::FadeOut ? Interpolation::LerpS2(x, 0.0f, Maths::Clamp01(fadeOutNormalized))
                                                : 1.0f;
    // A harder landing allows a deeper dip: an impact of 5 gives 1, and 10 or more gives 2. A
    // negative one allows none.
    DistanceMax = ImpactVelocity < 0.0f ? 0.0f : 2.0f * Maths::Min(ImpactVelocity / 10.0f, 1.0f);
    // Only the dip is capped. A spring that swings back below zero passes through and lifts the
    // camera.
    float y = Maths::Min(x, DistanceMax);
    cam->set_position(cam->position() - Vector3::up() * (y * w));
}

void FireKick::OnPlay() {
    // A shot during a kick keeps the offset it shows, so the next update takes it out.
    KickTime = Maths::Clamp(KickTime, 0.0f, Length);
}

void FireKick::OnUpdate() {
    platform::Transform* cam = CameraTransform();
    if (!cam) return;
    Vector3 e = Euler360(cam->rotation());
    float a;
    // A KickTime of zero never gets into this branch, so the division needs no test of its own.
    if (timeout < KickTime) {
        a = Interpolation::LerpS2(0.0f, KickAngle, timeout / KickTime);
    } else {
        // The return phase ends exactly at zero, so no pitch is left behind to add up over many shots.
        float span = Length - KickTime;
        float t = span > 0.0f ? Maths::Clamp01((timeout - KickTime) / span) : 1.0f;
        a = Interpolation::LerpS(KickAngle, 0.0f, t);
    }
    // The offset shown is -a. With a true pitch of 20 and diff -1 the camera reads 19; an a of 0.5
    // then gives 19 + 1 - 0.5 = 19.5.
    cam->set_rotation(Quaternion::Euler(e.x - diff - a, e.y, e.z));
    diff = -a;
}

void FireKick::OnStop() {
    // A kick cut short takes its offset back with it.
    platform::Transform* cam = CameraTransform();
    // With no offset left the rotation is not touched, which covers StopAll reaching an idle kick.
    // At the normal end this runs before the last OnUpdate, which then finds diff and a at zero.
    if (!cam || diff == 0.0f) return;
    Vector3 e = Euler360(cam->rotation());
    cam->set_rotation(Quaternion::Euler(e.x - diff, e.y, e.z));
    diff = 0.0f;
}

// The direction to the blast is fixed here, so position must be set before Play and later camera
// moves do not turn it.
void ExplosionCFX::OnPlay() {
    posSpring.Setup(Mass, Distance, Strength, Damping);
    platform::Transform* cam = CameraTransform();
    Vector3 to = cam ? position - cam->position() : Vector3::zero();
    float len = to.magnitude();
    // A blast right at the camera has no direction; the zero vector leaves just the rotation shake
    // and avoids dividing by almost nothing.
    v0 = len < 0.00001f ? Vector3::zero() : to / len;
}

void ExplosionCFX::OnUpdate() {
    platform::Transform* cam = CameraTransform();
    if (!cam) return;
    Vector3 e = Euler360(cam->rotation());
    size = Size;
    float x = posSpring.Calculate(platform::Time::deltaTime());
    float w = 1.0f;
    if (fadeState == FadeState::FadeIn) {
        w = Interpolation::LerpS3(0.0f, x, 1.0f - fadeInNormalized);
        size = Interpolation::LerpS3(0.0f, Size, 1.0f - fadeInNormalized);
    } else if (fadeState == FadeState::FadeOut) {
        w = Interpolation::LerpS2(x, 0.0f, Maths::Clamp01(fadeOutNormalized));
        size = Interpolation::LerpS2(Size, 0.0f, Maths::Clamp01(fadeOutNormalized));
    }
    // A zero size makes n zero, so the stopping frame only takes the old rotation offset back.
    if (!Playing()) size = 0.0f;
    Vector3 n = SmoothRandom::GetVector3(Speed) * size;
    cam->set_rotation(Quaternion::Euler(e - diff + n));
    diff = n;
    cam->set_position(cam->position() + v0 * (x * w));
}
