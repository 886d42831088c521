// The hero's first knock-down in the generated city, and the get-up after it, take no heap memory:
// what they need (the get-up bound to his ragdoll, its bones' hit receivers, his health bar's
// blink, the motor's timer) was made with the scene. No log capture runs here, as in play, where a
// debug line is kept by nobody.
#include <gtest/gtest.h>

#include "foundation/PoolManager.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "player/DamageType.h"
#include "player/Player.h"
#include "player/PlayerManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/HeapCount.h"

using platform::Vector3;

namespace {

class KnockDownHeapTest : public testing_support::FreshGamePlayTest {
protected:
    void SetUp() override {
        FreshGamePlayTest::SetUp();
        if (HasFatalFailure()) return;
        Run(1.0f);
        // Nobody about to notice him: the count is the hero's own.
        testing_support::ClearPedestrians();
        hero = PlayerManager::Instance() ? PlayerManager::Instance()->Player.get() : nullptr;
        ASSERT_NE(hero, nullptr);
        // The right-hand lane of the avenue along x = 0.
        hero->rigidbody->set_position(Vector3(-3.0f, 0.05f, 30.0f));
        hero->rigidbody->set_velocity(Vector3::zero());
        Run(1.0f);
        testing_support::ClearPeopleNear(hero->transform()->position(), 80.0f);
        Run(0.5f);
    }
    bool Standing() const { return !hero->CurrentRagdoll() && hero->gameObject()->activeInHierarchy() && !hero->Dead; }

    Player* hero = nullptr;
};

TEST_F(KnockDownHeapTest, TheHerosFirstKnockDownAndGetUpTakeNoHeap) {
    if (!testing_support::HeapCount::Exact()) GTEST_SKIP() << "allocations are not counted in this build";
    ASSERT_TRUE(Standing());
    PoolManager* pools = PoolManager::Instance();
    ASSERT_NE(pools, nullptr);
    long knockDown = 0;
    {
        testing_support::HeapCount heap;
        // What a car's knock does: the hit on his health, then the swap for the ragdoll.
        hero->OnHit(DamageType::Collision, nullptr, 12.0f, hero->transform()->position(), Vector3::up(), 0.0f);
        hero->ReplaceOnRagdoll(true, false);
        knockDown = heap.Count();
    }
    ASSERT_NE(hero->CurrentRagdoll(), nullptr) << "the hero lies";
    ASSERT_FALSE(hero->Dead);
    EXPECT_EQ(knockDown, 0) << "allocations made by the knock-down";
    // Frames in which a pool made a copy are left out, as in the game's own count.
    long lyingAndUp = 0;
    for (int i = 0; i < 60 * 20 && !Standing(); ++i) {
        const int copies = pools->TotalItemsCount;
        long frame = 0;
        {
            testing_support::HeapCount heap;
            Frame();
            frame = heap.Count();
        }
        if (pools->TotalItemsCount == copies) lyingAndUp += frame;
    }
    ASSERT_TRUE(Standing()) << "the hero gets up";
    EXPECT_EQ(lyingAndUp, 0) << "allocations made while he lay and got up";
}

}  // namespace
