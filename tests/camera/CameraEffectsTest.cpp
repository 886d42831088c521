// Camera effects: fade phases, looping, the shared components, the fall dip, the fire kick and the noise.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraManager.h"
#include "camera/EffectManager.h"
#include "camera/SmoothRandom.h"
#include "platform/render/Camera.h"
#include "tests/camera/CameraTestSupport.h"

using platform::GameObject;
using platform::Quaternion;
using platform::Vector3;

namespace {

// Plays camera effects on a camera tagged MainCamera and checks their phases, their limits and
// what they leave on its transform. Effects come from the EffectManager, are set up through their
// fields, started with Play and advanced by Step. The camera's transform is shared state that the
// effects add to, so several tests replay an effect many times and check that the starting
// rotation returns.
class CameraEffectsTest : public testing_support::EngineTest {
protected:
    EffectManager* manager = nullptr;
    platform::Camera* cam = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        auto* camera = GameObject::Create("Camera");
        camera->set_tag("MainCamera");
        cam = camera->AddComponent<platform::Camera>();
        manager = GameObject::Create("CameraEffects")->AddComponent<EffectManager>();
    }
    // Steps the engine and then the effects, as the camera manager does after a frame.
    void Step(float dt) {
        Frame(dt);
        manager->PostUpdate();
    }
};

TEST_F(CameraEffectsTest, OneSecondWithHalfSecondFadesIsAllFading) {
    auto* e = manager->Create<SprintShake>();
    e->Length = 1.0f;
    e->FadeIn = 0.5f;
    e->FadeOut = 0.5f;
    e->Play();
    using S = CameraEffect::FadeState;
    int in = 0, out = 0, full = 0;
    // The timeout counts up in steps of 0.07: seven steps reach 0.49, still fading in, the next
    // seven run from 0.56 to 0.98, fading out, and the fifteenth passes 1 and ends the effect.
    while (e->Playing()) {
        Step(0.07f);
        // The step that ends the effect belongs to no phase and must not be counted.
        if (!e->Playing()) break;
        S s = e->fadeState;
        (s == S::FadeIn ? in : s == S::FadeOut ? out : full)++;
        if (e->timeout < 0.5f) {
            EXPECT_EQ(s, S::FadeIn) << e->timeout;
        } else if (e->timeout > 0.5f) {
            EXPECT_EQ(s, S::FadeOut) << e->timeout;
        }
    }
    EXPECT_EQ(full, 0);
    EXPECT_EQ(in, 7);
    EXPECT_EQ(out, 7);
}

TEST_F(CameraEffectsTest, FadeLongerThanTheEffectIsClampedAtPlay) {
    auto* e = manager->Create<Earthquake>();
    e->Length = 0.4f;
    e->FadeIn = 3.0f;
    e->Play();
    // Checked without a step: Play itself shortens the field from 3 to the length of 0.4.
    EXPECT_FLOAT_EQ(e->FadeIn, 0.4f);
}

TEST_F(CameraEffectsTest, ZeroLengthEffectEndsAtOnce) {
    auto* e = manager->Create<Stomp>();
    e->Length = 0.0f;
    e->Play();
    Step(0.02f);
    EXPECT_FALSE(e->Playing());
    // Dividing by a length of zero could give NaN, and once in the camera's position it would
    // spread to whatever is computed from it.
    EXPECT_FALSE(std::isnan(cam->transform()->position().y));
}

TEST_F(CameraEffectsTest, CreateByTypeReturnsTheOneComponentAndLoopingRestarts) {
    CameraEffect* a = manager->Create(CameraEffects::Type::SprintShake);
    CameraEffect* b = manager->Create(CameraEffects::Type::SprintShake);
    EXPECT_EQ(a, b);
    // 9 names no effect, so callers must expect null from a bad type.
    EXPECT_EQ(manager->Create(static_cast<CameraEffects::Type>(9)), nullptr);
    a->Loop = true;
    a->Length = 0.2f;
    a->Play();
    // Runs 0.6 s, three times the length; the timeout must start over each time rather than keep
    // growing.
    for (int i = 0; i < 30; ++i) Step(0.02f);
    EXPECT_TRUE(a->Playing());
    EXPECT_LT(a->timeout, 0.21f);
    a->Stop();
    EXPECT_FALSE(a->Playing());
}

TEST_F(CameraEffectsTest, FallDipIsCappedAtTwoUnitsFromTenUnitsPerSecond) {
    auto* fall = manager->Create<Fall>();
    for (float v : {20.0f, 10.0f}) {
        fall->ImpactVelocity = v;
        fall->Play();
        Step(0.02f);
        EXPECT_FLOAT_EQ(fall->DistanceMax, 2.0f) << v;
    }
    // Half of the 10 at which the cap is reached gives half the dip: 5 / 10 * 2 = 1.
    fall->ImpactVelocity = 5.0f;
    fall->Play();
    Step(0.02f);
    EXPECT_FLOAT_EQ(fall->DistanceMax, 1.0f);
}

TEST_F(CameraEffectsTest, ManyFireKicksLeaveNoPitchBehind) {
    // A follow camera that keeps whatever pitch the camera has, as a mode reading its forward does.
    cam->transform()->set_rotation(Quaternion::Euler(10, 30, 0));
    auto* kick = manager->Create<FireKick>();
    kick->Length = 0.25f;
    kick->KickTime = 0.05f;
    kick->KickAngle = 3.0f;
    float peak = 0.0f;
    for (int shot = 0; shot < 50; ++shot) {
        kick->Play();
        // Fifteen frames at 60 per second are 0.25 s, the whole length of a kick. Over 50 shots
        // even 0.001 degrees left by each would add up to 0.05, beyond the 0.01 allowed at the
        // end.
        for (int i = 0; i < 15; ++i) {
            Step(1.0f / 60.0f);
            peak = std::max(peak, std::fabs(cam->transform()->eulerAngles().x - 10.0f));
        }
    }
    EXPECT_GT(peak, 1.0f) << "the kick shows";
    EXPECT_NEAR(cam->transform()->eulerAngles().x, 10.0f, 1e-2f);
    EXPECT_NEAR(cam->transform()->eulerAngles().y, 30.0f, 1e-2f);
}

TEST_F(CameraEffectsTest, SprintShakeNeverAddsUpAcrossLoopsAndStopsClean) {
    cam->transform()->set_rotation(Quaternion::Euler(5, 40, 0));
    // A fixed seed gives the shake the same noise in every run.
    SmoothRandom::Seed(7);
    auto* shake = manager->Create<SprintShake>();
    shake->Loop = true;
    shake->Length = 1.0f;
    shake->FadeIn = shake->FadeOut = 0.0f;
    shake->Play();
    // Five seconds, so the one-second effect loops about five times.
    for (int i = 0; i < 300; ++i) Step(1.0f / 60.0f);
    Vector3 e = cam->transform()->eulerAngles();
    Vector3 offset = shake->diff;
    // The camera carries only this frame's noise, not the sum of all frames.
    Quaternion expected = Quaternion::Euler(Vector3(5, 40, 0) + offset);
    EXPECT_LT(Quaternion::Angle(cam->transform()->rotation(), expected), 0.05f) << e.x << " " << e.y;
    // With looping off the effect runs to its end, where it must also take back its last offset.
    shake->Loop = false;
    while (shake->Playing()) Step(1.0f / 60.0f);
    EXPECT_LT(Quaternion::Angle(cam->transform()->rotation(), Quaternion::Euler(5, 40, 0)), 0.01f);
}

TEST_F(CameraEffectsTest, RapidFireKicksLeaveNoPitchBehind) {
    cam->transform()->set_rotation(Quaternion::Euler(10, 30, 0));
    auto* kick = manager->Create<FireKick>();
    kick->Length = 0.25f;
    kick->KickTime = 0.05f;
    kick->KickAngle = 3.0f;
    for (int shot = 0; shot < 40; ++shot) {
        // Only 0.1 of the 0.25 s has passed, so Play starts over while the previous kick is still
        // on the camera; that offset must not become part of the new starting pitch.
        kick->Play();  // a new shot every 0.1 s, mid-kick
        for (int i = 0; i < 6; ++i) Step(1.0f / 60.0f);
    }
    while (kick->Playing()) Step(1.0f / 60.0f);
    EXPECT_NEAR(cam->transform()->eulerAngles().x, 10.0f, 1e-2f);
}

TEST_F(CameraEffectsTest, NoiseRepeatsForTheSameSeed) {
    SmoothRandom::Seed(42);
    // Moves time on before sampling. All samples are then taken in the same frame, so only the
    // seed can make them differ.
    Frame(0.5f);
    Vector3 first = SmoothRandom::GetVector3(10.0f);
    SmoothRandom::Seed(42);
    Vector3 again = SmoothRandom::GetVector3(10.0f);
    EXPECT_EQ(first, again);
    SmoothRandom::Seed(43);
    EXPECT_NE(SmoothRandom::GetVector3(10.0f), first);
}

TEST_F(CameraEffectsTest, SpringStepsSemiImplicitly) {
    Spring s;
    s.Setup(2.0f, 1.0f, 8.0f, 0.0f);
    // The new velocity is used for the position in the same step. With the old velocity, 0, x
    // would still be 1 after this call.
    float x = s.Calculate(0.1f);  // a = -8 / 2 = -4; v = -0.4; x = 1 - 0.04
    EXPECT_FLOAT_EQ(s.velocity, -0.4f);
    EXPECT_FLOAT_EQ(x, 0.96f);
}

}  // namespace
