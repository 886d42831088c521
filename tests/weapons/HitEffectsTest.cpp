/*
 * Checks that a hit reported to a HitEntity reaches the hit effect in the scene. Each test builds
 * an effect object with a particle system, calls OnHit with a position, then reads the particle
 * system and the effect's transform, which should have moved to that position. Neither test steps
 * a frame, so the effect has to answer within OnHit itself.
 */
#include <gtest/gtest.h>

#include "platform/scene/GameObject.h"
#include "player/EntityManager.h"
#include "player/HitEntity.h"
#include "tests/TestSupport.h"
#include "weapons/HitEffects.h"

using namespace platform;
using namespace Game::Character::Extras;

class HitEffectsTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        EntityManager::Instance().Clear();
    }
};

TEST_F(HitEffectsTest, BloodWithoutSplashesReplaysEmittersAtEachHit) {
    auto* go = GameObject::Create("blood");
    auto* child = GameObject::Create("drops");
    child->transform()->SetParent(go->transform());
    auto* ps = child->AddComponent<ParticleSystem>();
    auto* blood = go->AddComponent<BloodHitEffect>();
    ASSERT_EQ(BloodHitEffect::Instance(), blood);
    // The system may have played already, so the hits are counted from here.
    int before = ps->playCount();
    auto* e = GameObject::Create("npc")->AddComponent<HitEntity>();
    e->Initialization(true);
    e->OnHit(DamageType::Bullet, nullptr, 1.0f, Vector3(1, 2, 3), Vector3(), 0.0f);
    EXPECT_EQ(ps->playCount(), before + 1);
    e->OnHit(DamageType::Bullet, nullptr, 1.0f, Vector3(4, 0, 0), Vector3(), 0.0f);
    EXPECT_EQ(ps->playCount(), before + 2);
    EXPECT_EQ(go->transform()->position(), Vector3(4, 0, 0));
}

TEST_F(HitEffectsTest, SparksEmitCountPerSystemEvenOnImmortal) {
    auto* go = GameObject::Create("sparks");
    auto* ps = go->AddComponent<ParticleSystem>();
    auto* sparks = go->AddComponent<SparksHitEffect>();
    sparks->m_Particles.emplace_back(ps);
    // One system in m_Particles and a count of 3 give the three particles expected after a single
    // hit.
    sparks->countEmit = 3;
    auto* e = GameObject::Create("car")->AddComponent<HitEntity>();
    e->HitEffect = HitEntity::HitEffectType::Sparks;
    e->Immortal = true;
    e->OnHit(DamageType::Collision, nullptr, 1.0f, Vector3(0, 1, 0), Vector3(), 0.0f);
    EXPECT_EQ(ps->particleCount(), 3);
    EXPECT_EQ(go->transform()->position(), Vector3(0, 1, 0));
}
