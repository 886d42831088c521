// The scene's shot visuals: the muzzle flash and its countdown, the shot sparks by kind, the traces.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "tests/TestSupport.h"
#include "weapons/WeaponManager.h"

using namespace platform;

namespace {

// Checks how a shot drives the visuals: each firing test asks the manager for a shot or a trace at
// the muzzle, then reads back the light, the play counts and the effects' transforms. The muzzle
// stands away from the origin and faces +x, so an effect left at a default place or heading does
// not match it. Run lets time pass where a check depends on it.
class WeaponManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        manager = GameObject::Create("Weapons")->AddComponent<WeaponManager>();
        muzzle = GameObject::Create("Muzzle")->transform();
        muzzle->set_position(Vector3(3, 1, 2));
        muzzle->set_rotation(Quaternion::LookRotation(Vector3(1, 0, 0)));
    }
    WeaponManager* manager = nullptr;
    Transform* muzzle = nullptr;
};

TEST_F(WeaponManagerTest, AFlashLightsAtTheMuzzleForItsDurationThenGoesOut) {
    Light* light = manager->FlashLight.get();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->intensity, 0.0f);
    manager->FlashDuration = 0.1f;
    manager->StartShootSFX(muzzle, ShotSFXType::Gun);
    EXPECT_EQ(light->intensity, 1.0f);
    EXPECT_EQ(light->transform()->parent(), muzzle);
    EXPECT_EQ(light->transform()->position(), muzzle->position());
    Run(0.06f);
    EXPECT_EQ(light->intensity, 1.0f);
    // The two runs make 0.14 in all, past the 0.1 duration, while the check after 0.06 was still
    // inside it; the gap on both sides leaves room for whole frame steps.
    Run(0.08f);
    EXPECT_EQ(light->intensity, 0.0f);
    EXPECT_FALSE(manager->isFlashing);
    manager->ResetShootSFX();
    EXPECT_EQ(light->transform()->parent(), manager->transform());
}

TEST_F(WeaponManagerTest, EachShotKindPlaysItsOwnSparksAlongTheMuzzle) {
    struct Case {
        ShotSFXType type;
        GunSFX* expected;
    };
    const Case cases[] = {{ShotSFXType::Gun, manager->GunShotSfx.get()},
                          {ShotSFXType::None, manager->GunShotSfx.get()},
                          {ShotSFXType::Laser, manager->LaserShotSfx.get()},
                          {ShotSFXType::AlternativeLaser, manager->AlternativeLaserShotSfx.get()}};
    for (const Case& c : cases) {
        ASSERT_NE(c.expected, nullptr);
        ASSERT_FALSE(c.expected->emmiters.empty());
        // Read afresh for each case because Gun and None share one effect: from a count of 0, Gun
        // takes it to 1 and None to 2.
        const int before = c.expected->emmiters[0]->playCount();
        manager->StartShootSFX(muzzle, c.type);
        EXPECT_EQ(manager->GetShotSFX(c.type), c.expected);
        EXPECT_EQ(c.expected->emmiters[0]->playCount(), before + 1);
        EXPECT_EQ(c.expected->transform()->position(), muzzle->position());
        EXPECT_NEAR(Vector3::Dot(c.expected->transform()->forward(), muzzle->forward()), 1.0f, 1e-4f);
    }
}

TEST_F(WeaponManagerTest, ATraceLeavesTheMuzzleAlongThePelletsDirection) {
    TraceSFX* trace = TraceSFX::Instance();
    ASSERT_NE(trace, nullptr);
    const int before = trace->emmiters[0]->playCount();
    // Square to the muzzle's +x forward (their dot product is 0), so a trace that followed the
    // muzzle instead of the given direction would fail below. Normalised, since the dot product
    // with a unit forward must come to 1.
    const Vector3 direction = Vector3(0, 0.2f, 1).normalized();
    manager->StartTraceSfx(muzzle, nullptr, direction, 30.0f);
    EXPECT_EQ(trace->emmiters[0]->playCount(), before + 1);
    EXPECT_EQ(trace->transform()->position(), muzzle->position());
    EXPECT_NEAR(Vector3::Dot(trace->transform()->forward(), direction), 1.0f, 1e-4f);
}

// The effects a scene gets by default wait for a shot: none plays or bursts when they are made.
TEST_F(WeaponManagerTest, TheDefaultEffectsStayStillUntilAShot) {
    std::vector<GunSFX*> effects{manager->GunShotSfx.get(), manager->LaserShotSfx.get(), manager->AlternativeLaserShotSfx.get(),
                                 TraceSFX::Instance()};
    // Gives an effect that starts by itself the time to do so before the counts are read.
    Run(0.1f);
    for (GunSFX* sfx : effects) {
        ASSERT_NE(sfx, nullptr);
        ASSERT_FALSE(sfx->emmiters.empty());
        for (const auto& e : sfx->emmiters) {
            ASSERT_NE(e.get(), nullptr);
            EXPECT_EQ(e->playCount(), 0) << sfx->gameObject()->name();
            EXPECT_EQ(e->particleCount(), 0) << sfx->gameObject()->name();
        }
    }
}

}  // namespace
