/*
 * Strikes HitEntity with single hits and checks what remains: health, death, the recorded last hit
 * and the events raised. An entity is created, passed through Initialization(true), adjusted where
 * the test needs it, and then hit by OnHit or Die. Listeners go on after Initialization, because
 * that call drops the ones on DiedEvent. The last test works on the Defence record alone, whose
 * per-type values the hit tests rely on.
 */
#include <string>
#include <vector>

#include "tests/player/PlayerFixture.h"
#include "player/HitEntity.h"

using player_test::PlayerTest;
using platform::Vector3;

// Expected health is 100 - damage * (1 - max(0, defence - reduction)), floored at 0. The row {0.3,
// 0, 10} gives 100 - 10 * 0.7 = 93, and {1.0, 0.5, 10} gives 100 - 10 * 0.5 = 95.
struct DefenceCase {
    float defence;
    float reduction;
    float damage;
    float expectedHealth;
};

class HitDefenceTable : public PlayerTest, public ::testing::WithParamInterface<DefenceCase> {};

TEST_P(HitDefenceTable, ReducesDamageByDefenceAboveReduction) {
    const auto c = GetParam();
    auto* e = Make<HitEntity>("npc");
    e->Initialization(true);
    // Defence is kept per damage type, so the hit below must also be Bullet for the row's value to
    // count.
    e->Defence.SetValue(DamageType::Bullet, c.defence);
    e->OnHit(DamageType::Bullet, nullptr, c.damage, Vector3(), Vector3(), c.reduction);
    EXPECT_FLOAT_EQ(e->Health.Current, c.expectedHealth);
}

INSTANTIATE_TEST_SUITE_P(Cases, HitDefenceTable,
                         ::testing::Values(DefenceCase{0.3f, 0.0f, 10.0f, 93.0f},   // 70 % through
                                           DefenceCase{0.3f, 0.3f, 10.0f, 90.0f},   // reduction cancels
                                           DefenceCase{0.3f, 0.5f, 10.0f, 90.0f},   // never more than the full amount
                                           DefenceCase{1.0f, 0.0f, 10.0f, 100.0f},  // all absorbed
                                           DefenceCase{1.0f, 0.5f, 10.0f, 95.0f},
                                           DefenceCase{0.0f, 0.0f, 150.0f, 0.0f}));  // clamps at 0

// Pins what a listener may read at each stage of a lethal hit. In OnHitEvent the health is already
// lowered but IsDead() is still false; DiedEvent follows, and DamageEvent comes last, when
// IsDead() is true.
TEST_F(PlayerTest, HitEventsComeInOrderHitDeathDamage) {
    auto* e = Make<HitEntity>("npc");
    e->Initialization(true);
    // Equal to the damage dealt below, so this one hit brings health to exactly 0.
    e->Health.Current = 10.0f;
    std::vector<std::string> order;
    e->OnHitEvent.Add([&](HitEntity*) {
        order.push_back("hit health=" + std::to_string(int(e->Health.Current)) + (e->IsDead() ? " dead" : " alive"));
    });
    e->DiedEvent.Add([&] { order.push_back("died"); });
    e->DamageEvent.Add([&](float d, HitEntity*) { order.push_back("damage " + std::to_string(int(d)) + (e->IsDead() ? " dead" : " alive")); });
    e->OnHit(DamageType::Bullet, nullptr, 10.0f, Vector3(), Vector3(), 0.0f);
    EXPECT_EQ(order, (std::vector<std::string>{"hit health=0 alive", "died", "damage 10 dead"}));
    EXPECT_TRUE(log.Contains(platform::LogType::Log, "NPC Dead"));
}

// An immortal entity still stores the owner, type and amount of the hit, but its health stays put
// and neither event fires.
TEST_F(PlayerTest, ImmortalRecordsButNothingElse) {
    auto* attacker = Make<HitEntity>("attacker");
    auto* e = Make<HitEntity>("npc");
    e->Initialization(true);
    e->Immortal = true;
    int events = 0;
    e->OnHitEvent.Add([&](HitEntity*) { ++events; });
    e->DamageEvent.Add([&](float, HitEntity*) { ++events; });
    e->OnHit(DamageType::MeleeHit, attacker, 500.0f, Vector3(), Vector3(0, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(e->Health.Current, 100.0f);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(e->LastHitOwner.get(), attacker);
    EXPECT_FLOAT_EQ(e->LastDamage, 500.0f);
    EXPECT_EQ(e->LastDamageType, DamageType::MeleeHit);
    EXPECT_FALSE(e->IsDead());
}

TEST_F(PlayerTest, DeadEntityIgnoresHits) {
    auto* attacker = Make<HitEntity>("attacker");
    auto* e = Make<HitEntity>("npc");
    e->Initialization(true);
    // Die() is itself an Instant hit without an owner. Those two recorded values must survive the
    // later Bullet hit, which shows that a dead entity does not even record.
    e->Die();
    ASSERT_TRUE(e->IsDead());
    e->OnHit(DamageType::Bullet, attacker, 5.0f, Vector3(), Vector3(1, 0, 0), 0.0f);
    EXPECT_EQ(e->LastHitOwner.get(), nullptr);
    EXPECT_EQ(e->LastDamageType, DamageType::Instant);
}

TEST_F(PlayerTest, NegativeOrUndefinedDamageIsRecordedButNeverHeals) {
    auto* attacker = Make<HitEntity>("attacker");
    // NaN needs its own pass because every ordered comparison with it is false, so a plain "less
    // than zero" test would let it through.
    for (float dmg : {-30.0f, std::numeric_limits<float>::quiet_NaN()}) {
        auto* e = Make<HitEntity>("npc");
        e->Initialization(true);
        e->Health.Current = 50.0f;
        int hits = 0;
        // Starts at -1 so that a reported damage of 0 can be told from an event that never fired.
        float damaged = -1.0f;
        e->OnHitEvent.Add([&](HitEntity*) { ++hits; });
        e->DamageEvent.Add([&](float d, HitEntity*) { damaged = d; });
        e->OnHit(DamageType::Bullet, attacker, dmg, Vector3(), Vector3(0, 0, 1), 0.0f);
        EXPECT_FLOAT_EQ(e->Health.Current, 50.0f) << dmg;
        EXPECT_EQ(hits, 1) << dmg;
        EXPECT_FLOAT_EQ(damaged, 0.0f) << dmg;
        EXPECT_EQ(e->LastHitOwner.get(), attacker) << dmg;
        EXPECT_EQ(e->LastHitVector, Vector3(0, 0, 1)) << dmg;
        EXPECT_EQ(e->LastDamageType, DamageType::Bullet) << dmg;
        EXPECT_FLOAT_EQ(e->LastDamage, 0.0f) << dmg;
    }
}

TEST_F(PlayerTest, DefenceOverOneDoesNotHeal) {
    auto* e = Make<HitEntity>("npc");
    e->Initialization(true);
    e->Health.Current = 50.0f;
    // Pushed straight into the list because SetValue would clamp it to 1. Unchecked, 20 * (1 -
    // 1.5) = -10 damage would raise health from 50 to 60.
    e->Defence.defencePrimitives.push_back({DamageType::Bullet, 1.5f});  // designer data is not clamped
    e->OnHit(DamageType::Bullet, nullptr, 20.0f, Vector3(), Vector3(), 0.0f);
    EXPECT_FLOAT_EQ(e->Health.Current, 50.0f);
}

struct DieCase {
    float instantDefence;
    bool dies;
};
class HitDieTable : public PlayerTest, public ::testing::WithParamInterface<DieCase> {};

TEST_P(HitDieTable, DieGoesThroughInstantDefence) {
    auto* e = Make<HitEntity>("npc");
    e->Initialization(true);
    e->Defence.SetValue(DamageType::Instant, GetParam().instantDefence);
    e->Die();
    EXPECT_EQ(e->IsDead(), GetParam().dies);
}
// Defence 0.5 still dies and 0.6 does not. Against 100 health, with no reduction, that places the
// damage of Die() at 200 or more but below 250.
INSTANTIATE_TEST_SUITE_P(Cases, HitDieTable, ::testing::Values(DieCase{0.0f, true}, DieCase{0.5f, true}, DieCase{0.6f, false}));

TEST_F(PlayerTest, InitializationDropsDeathListenersAndRegistersAgain) {
    auto* e = Make<HitEntity>("npc");
    e->Initialization(true);
    int died = 0;
    e->DiedEvent.Add([&] { ++died; });
    e->Die();
    EXPECT_TRUE(EntityManager::Instance().EntityWasKilled(e));
    // A second Initialization revives the entity in the registry: no longer killed, registered
    // again. The second Die() leaves the count at 1 because the listener was dropped.
    e->Initialization(true);
    EXPECT_FALSE(EntityManager::Instance().EntityWasKilled(e));
    EXPECT_TRUE(EntityManager::Instance().IsRegistered(e));
    e->Die();
    EXPECT_EQ(died, 1);
}

TEST_F(PlayerTest, DefenceRecordOperations) {
    Defence d;
    EXPECT_FLOAT_EQ(d.GetValue(DamageType::Water), 0.0f);
    // SetValue clamps to the upper limit, so 1.5 is stored as 1.
    d.SetValue(DamageType::Bullet, 1.5f);
    EXPECT_FLOAT_EQ(d.GetValue(DamageType::Bullet), 1.0f);
    d.defencePrimitives.push_back({DamageType::Bullet, 0.2f});
    EXPECT_FLOAT_EQ(d.GetValue(DamageType::Bullet), 0.2f);  // reads the last

    Defence a, b;
    a.SetValue(DamageType::Energy, 0.4f);
    b.SetValue(DamageType::Bullet, 0.3f);
    a.Set(b);
    EXPECT_FLOAT_EQ(a.GetValue(DamageType::Energy), 0.4f);  // kept: b lacks it
    EXPECT_FLOAT_EQ(a.GetValue(DamageType::Bullet), 0.3f);

    Defence diff = a - b;  // limits summed as written: [0, 2]
    EXPECT_FLOAT_EQ(diff.MaxLimit, 2.0f);
    // Bullet is 0.3 on both sides, so the difference is 0.
    EXPECT_FLOAT_EQ(diff.GetValue(DamageType::Bullet), 0.0f);
    Defence scaled = a * 2.0f;
    EXPECT_FLOAT_EQ(scaled.GetValue(DamageType::Energy), 0.8f);
}
