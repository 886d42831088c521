/*
 * Sets off pooled blasts among simple targets and checks the damage, pushes and effects that
 * result. A test places its targets, takes a copy with Take, sets options on that copy and then
 * calls Init, which does the whole blast and hands the copy back before it returns. Options
 * therefore have to be set between Take and Init. Damage can be checked right after Init, while
 * velocities are read after a further Frame, once physics has applied the force.
 */
#include <algorithm>
// Pooled blasts: falloff, shielding, once per entity, pushes by kind and mass, stored values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/PoolManager.h"
#include "foundation/PseudoDynamicObject.h"
#include "npc/BodyPartDamageReciever.h"
#include "npc/RagdollMark.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "player/HitEntity.h"
#include "player/Human.h"
#include "tests/weapons/BlastScene.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/Explosion.h"

using namespace platform;
using Game::Weapons::Explosion;
using Game::Weapons::ExplosionSFX;

namespace {

// Distances are chosen so that results can be worked out by hand: a box 5 units away in a blast of
// range 10 receives half of the damage and half of the force.
class ExplosionTest : public weapons_test::BlastScene {
protected:
    // A unit box whose nearest face to the origin lies `near` units along +x.
    GameObject* Box(const std::string& name, float near, float y = 0.0f) {
        auto* go = GameObject::Create(name);
        // The default box is one unit wide, so its centre lies half a unit beyond the near face. A
        // `near` of -0.5 puts the centre on the origin and the blast point inside the box.
        go->transform()->set_position(Vector3(near + 0.5f, y, 0));
        go->AddComponent<BoxCollider>();
        return go;
    }

    struct Target {
        HitEntity* entity;
        std::vector<float> damages;
    };
    // Pass null for `damages` when the hits need not be recorded; otherwise the vector must
    // outlive the entity. Health is set after Initialization so that this value stands, and 1000
    // is enough to survive the blasts used here.
    HitEntity* Entity(GameObject* go, std::vector<float>* damages) {
        auto* e = go->AddComponent<HitEntity>();
        e->Initialization(true);
        e->Health.Current = 1000.0f;
        if (damages) e->DamageEvent.Add([damages](float d, HitEntity*) { damages->push_back(d); });
        return e;
    }
    Rigidbody* Body(GameObject* go, float mass) {
        auto* rb = go->AddComponent<Rigidbody>();
        // Without gravity, the velocity read after a frame comes from the blast alone.
        rb->set_useGravity(false);
        rb->set_mass(mass);
        return rb;
    }
};

struct FalloffCase {
    float distance;
    float expectedDamage;
};
class ExplosionFalloff : public ExplosionTest, public ::testing::WithParamInterface<FalloffCase> {};

// Expected damage is 100 x (1 - distance / 10), so 5 units give 50. The hits are summed because at
// exactly the range a target may get either no hit or one of zero, and both count as no damage.
TEST_P(ExplosionFalloff, DamageFallsLinearlyWithTheDistanceToTheNearestPoint) {
    const auto c = GetParam();
    std::vector<float> damages;
    Entity(Box("npc", c.distance), &damages);
    Take()->Init(nullptr, 100.0f, 10.0f, 1000.0f);
    float total = 0.0f;
    for (float d : damages) total += d;
    EXPECT_NEAR(total, c.expectedDamage, 0.01f);
    EXPECT_LE(damages.size(), 1u);
}

// Covers both ends of the falloff and its middle: full damage at distance 0, half at 5 and nothing
// at exactly the range.
INSTANTIATE_TEST_SUITE_P(Cases, ExplosionFalloff,
                         ::testing::Values(FalloffCase{-0.5f, 100.0f},  // the blast point is inside the box
                                           FalloffCase{5.0f, 50.0f}, FalloffCase{10.0f, 0.0f}));

struct MassCase {
    float mass;
    bool pushed;
};
class ExplosionPushByMass : public ExplosionTest, public ::testing::WithParamInterface<MassCase> {};

// The limit is inclusive: 4.5 is pushed and 4.49 is not. A push of 2500 gives a mass of 400 a
// speed of 6.25, while for 4.5 it would be about 556 before the bound of MaxThrowSpeed.
TEST_P(ExplosionPushByMass, LightBodiesAreNeverPushed) {
    const auto c = GetParam();
    auto* part = Box("part", 5.0f);
    // The mark makes the box count as a ragdoll part, which brings in the factor of 5 used in the
    // expected speed.
    part->AddComponent<RagdollMark>();
    Rigidbody* rb = Body(part, c.mass);
    Take()->Init(nullptr, 100.0f, 10.0f, 1000.0f);
    Frame();
    if (c.pushed) {
        // 1000 x half strength x ragdoll factor 5 along +x, the speed it gives bounded like every
        // throw of a body.
        EXPECT_NEAR(rb->velocity().x, std::min(2500.0f / c.mass, Human::MaxThrowSpeed), 0.2f);
    } else {
        EXPECT_EQ(rb->velocity(), Vector3::zero());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExplosionPushByMass,
                         ::testing::Values(MassCase{3.0f, false}, MassCase{4.49f, false}, MassCase{4.5f, true},
                                           MassCase{50.0f, true}, MassCase{400.0f, true}));

// A body that records how it was thrown instead of swapping in a ragdoll.
class ThrownHuman : public Human {
public:
    using Human::ReplaceOnRagdoll;
    // Does not call the base, so the human stays in place and the arguments can be examined after
    // the blast.
    void ReplaceOnRagdoll(bool canWakeUp, const Vector3& forceVector, bool isDrowning) override {
        throws.push_back({canWakeUp, forceVector, isDrowning});
    }
    struct Throw {
        bool canWakeUp;
        Vector3 force;
        bool drowning;
    };
    std::vector<Throw> throws;
};

// The last three cases each turn one condition the wrong way, so a missing check for that
// condition shows up as an unexpected throw.
struct ThrowCase {
    const char* what;
    bool changeOnRagdoll;
    bool dead;
    bool explosionProof;
    bool thrown;
};
class ExplosionThrowsHumans : public ExplosionTest, public ::testing::WithParamInterface<ThrowCase> {};

// A throw needs three things at once: the blast's ChangeHumanOnRagdoll set, a living human, and no
// protection from explosions.
TEST_P(ExplosionThrowsHumans, LivingHumansAreThrownIntoRagdollsThatMayGetUp) {
    const ThrowCase c = GetParam();
    auto* go = Box("human", 5.0f);
    auto* human = go->AddComponent<ThrownHuman>();
    human->Initialization(true);
    human->Health.Current = 1000.0f;
    // Set directly, with health left at 1000, so the dead case tests the flag and not an empty
    // health value.
    human->Dead = c.dead;
    if (c.explosionProof) human->set_RDExpInvul(true);
    Explosion* blast = Take();
    blast->ChangeHumanOnRagdoll = c.changeOnRagdoll;
    blast->Init(nullptr, 100.0f, 10.0f, 1000.0f);
    if (!c.thrown) {
        EXPECT_TRUE(human->throws.empty()) << c.what;
        return;
    }
    // Asserted rather than expected, since the first element is read next.
    ASSERT_EQ(human->throws.size(), 1u) << c.what;
    const auto& t = human->throws[0];
    EXPECT_TRUE(t.canWakeUp);
    EXPECT_FALSE(t.drowning);
    // Half strength 500 x human factor 5 along +x, plus one unit of lift.
    EXPECT_NEAR(t.force.x, 2500.0f, 1.0f);
    EXPECT_NEAR(t.force.y, 1.0f, 1e-3f);
    EXPECT_NEAR(t.force.z, 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExplosionThrowsHumans,
                         ::testing::Values(ThrowCase{"living", true, false, false, true},
                                           ThrowCase{"ragdoll change off", false, false, false, false},
                                           ThrowCase{"dead", true, true, false, false},
                                           ThrowCase{"explosion-proof", true, false, true, false}));

// Velocity times mass gives back the impulse. Half of 1000 is 500, so a car gets 1000 along x and
// a tank 150. The lift lies between 0.3 and 1 times that figure: 300 to 1000 for the car, 45 to
// 150 for the tank.
TEST_F(ExplosionTest, CarsArePushedHarderThanTanks) {
    struct Case {
        bool tank;
        float factor;
    };
    for (Case c : {Case{false, 2.0f}, Case{true, 0.3f}}) {
        auto* bodyGo = GameObject::Create(c.tank ? "tank" : "car");
        bodyGo->transform()->set_position(Vector3(5.5f, 0, 0));
        DrivableVehicle* body = c.tank ? bodyGo->AddComponent<DrivableTank>() : bodyGo->AddComponent<DrivableVehicle>();
        Rigidbody* rb = Body(bodyGo, 1000.0f);
        auto* statusGo = GameObject::Create("status");
        // The status and its collider sit on a child while the Rigidbody is on the parent, so the
        // push has to travel from the object that was hit to the vehicle's root.
        statusGo->transform()->SetParent(bodyGo->transform(), false);
        statusGo->AddComponent<BoxCollider>();
        auto* status = statusGo->AddComponent<Game::Vehicle::VehicleStatus>();
        status->Initialization(true);
        status->rootDrivableVehicle = body;
        Explosion* blast = Take();
        // Vehicles depend on this switch as well as humans; left off, they take damage but are not
        // pushed.
        blast->ChangeHumanOnRagdoll = true;
        blast->Init(nullptr, 100.0f, 10.0f, 1000.0f);
        Frame();
        // The horizontal part is factor x force; the lift is random.
        EXPECT_NEAR(rb->velocity().x * rb->mass(), c.factor * 500.0f, c.factor * 5.0f) << bodyGo->name();
        EXPECT_GE(rb->velocity().y * rb->mass(), c.factor * 500.0f * 0.3f - 1.0f);
        EXPECT_LE(rb->velocity().y * rb->mass(), c.factor * 500.0f + 1.0f);
        // The next vehicle is placed at the same spot, so this one must be gone at once and not at
        // the end of a frame.
        Object::DestroyImmediate(bodyGo);
    }
}

// In range and unshielded, the prop turns dynamic and gains a body of its own, which is then
// pushed. Behind the wall it must stay as it was.
TEST_F(ExplosionTest, APropInRangeBecomesABodyPushedAwayUnlessShielded) {
    for (bool shielded : {false, true}) {
        // The second round is moved 40 units up, beyond the range of 10, so the prop left over
        // from the first round plays no part in it.
        auto* go = Box("bin", 5.0f, 40.0f * shielded);
        auto* prop = go->AddComponent<PseudoDynamicObject>();
        GameObject* wall = nullptr;
        if (shielded) {
            wall = GameObject::Create("wall");
            wall->set_layer(9);
            wall->transform()->set_position(Vector3(2, 40, 0));
            wall->AddComponent<BoxCollider>()->set_size(Vector3(0.2f, 20, 20));
        }
        Explosion* blast = Take(Vector3(0, 40.0f * shielded, 0));
        // Set in both rounds. Without a wall on layer 9 the mask has nothing to find, so the wall
        // is the only real difference.
        blast->ExplosionBlockerLayerMask = 1 << 9;
        blast->Init(nullptr, 100.0f, 10.0f, 1000.0f);
        EXPECT_EQ(prop->IsDynamic(), !shielded);
        if (!shielded) {
            Frame();
            // Half of 1000 times the prop factor 1.5 on a body of 100.
            EXPECT_NEAR(prop->OwnRigidbody()->velocity().x, 7.5f, 0.1f);
        }
    }
}

// The blast carries a force of 1000, yet the body must stay at rest because ChangeHumanOnRagdoll
// was not switched on. At half range the damage is 50, which leaves 50 of health.
TEST_F(ExplosionTest, WithoutRagdollChangeVehiclesTakeDamageOnly) {
    auto* bodyGo = GameObject::Create("car");
    bodyGo->transform()->set_position(Vector3(5.5f, 0, 0));
    Rigidbody* rb = Body(bodyGo, 1000.0f);
    auto* status = bodyGo->AddComponent<Game::Vehicle::VehicleStatus>();
    bodyGo->AddComponent<BoxCollider>();
    status->Initialization(true);
    status->rootDrivableVehicle = bodyGo->AddComponent<DrivableVehicle>();
    Take()->Init(nullptr, 100.0f, 10.0f, 1000.0f);
    Frame();
    EXPECT_EQ(rb->velocity(), Vector3::zero());
    EXPECT_FLOAT_EQ(status->Health.Current, 50.0f);
}

// Three colliders lead to one entity: two on the object itself and one on a limb that reroutes to
// it. Being counted per entity, the blast must hurt it once and not three times.
TEST_F(ExplosionTest, AnEntityWithSeveralCollidersIsDamagedOnceByTheFirstMet) {
    std::vector<float> damages;
    auto* npc = Box("npc", 2.0f);
    auto* second = npc->AddComponent<BoxCollider>();
    // Shifted by 2, this box has its near face at x = 4, so it would give 60 where the first box
    // gives 80.
    second->set_center(Vector3(2, 0, 0));
    HitEntity* e = Entity(npc, &damages);
    // A body part that reroutes to the same owner counts as that owner.
    auto* limb = Box("limb", 1.0f, 3.0f);
    limb->AddComponent<BodyPartDamageReciever>()->RerouteEntity = e;
    Take()->Init(nullptr, 100.0f, 10.0f);
    ASSERT_EQ(damages.size(), 1u);
    // By whichever collider the overlap met first: faces at 2 and 4, the limb's corner at about 2.69.
    const float limbDamage = 100.0f * (1.0f - std::sqrt(1.0f + 2.5f * 2.5f) / 10.0f);
    bool fromOneCollider = false;
    // The order in which an overlap returns colliders is not fixed, so any one of 80, 60 or about
    // 73.1 is accepted. A sum of them, or a value in between, is not.
    for (float expected : {80.0f, 60.0f, limbDamage})
        if (std::fabs(damages[0] - expected) < 0.01f) fromOneCollider = true;
    EXPECT_TRUE(fromOneCollider) << damages[0];
}

// The wall stands at x = 2 and spans 10 units to either side in y and z, so it crosses the line to
// both targets. The part's mass of 10 is above the push limit of 4.5, so its rest is due to the
// wall and not to its weight.
TEST_F(ExplosionTest, AWallOnTheBlockerLayersShieldsFromDamageAndPush) {
    std::vector<float> damages;
    Entity(Box("npc", 5.0f), &damages);
    auto* part = Box("part", 5.0f, 3.0f);
    part->AddComponent<RagdollMark>();
    Rigidbody* rb = Body(part, 10.0f);
    auto* wall = GameObject::Create("wall");
    wall->set_layer(9);
    wall->transform()->set_position(Vector3(2, 0, 0));
    wall->AddComponent<BoxCollider>()->set_size(Vector3(0.2f, 20, 20));
    Explosion* blast = Take();
    blast->ExplosionBlockerLayerMask = 1 << 9;
    blast->Init(nullptr, 100.0f, 10.0f, 1000.0f);
    Frame();
    EXPECT_TRUE(damages.empty());
    EXPECT_EQ(rb->velocity(), Vector3::zero());
}

// Init writes its values into the copy's fields and they survive the trip through the pool. The
// short form reads them back, so the second blast deals 300 again. A user of the short form gets
// whatever the previous user of that copy stored.
TEST_F(ExplosionTest, TheShortInitReusesTheValuesLastStoredOnTheCopy) {
    std::vector<float> damages;
    Entity(Box("npc", -0.5f), &damages);
    Explosion* first = Take();
    first->Init(nullptr, 300.0f, 10.0f, 50.0f);
    Explosion* again = Take();
    ASSERT_EQ(again, first);  // the copy just given back is taken next
    again->Init(nullptr);
    ASSERT_EQ(damages.size(), 2u);
    EXPECT_FLOAT_EQ(damages[1], 300.0f);
    EXPECT_FLOAT_EQ(again->MaxDamage, 300.0f);
    EXPECT_FLOAT_EQ(again->ExplosionRange, 10.0f);
    EXPECT_FLOAT_EQ(again->MaxForce, 50.0f);
}

// The return happens inside Init, with no frame in between. The pool only deactivates the copy, so
// the pointer can still be read here, but a later Take may hand the same object to someone else.
TEST_F(ExplosionTest, TheCopyIsBackInThePoolWhenInitReturns) {
    Explosion* blast = Take();
    EXPECT_EQ(pool->GetConfig(blastTemplate)->ItemsInUse(), 1);
    blast->Init(nullptr, 10.0f, 5.0f);
    EXPECT_EQ(pool->GetConfig(blastTemplate)->ItemsInUse(), 0);
    EXPECT_FALSE(blast->gameObject()->activeSelf());
}

// With a range of zero, distance divided by range cannot be used for the falloff, so contact has
// to give full damage by itself. For the box half a unit away both no hit and a hit of zero are
// accepted.
TEST_F(ExplosionTest, RangeZeroDamagesOnlyWhatTouchesTheBlastPoint) {
    std::vector<float> touching, near;
    Entity(Box("touching", -0.5f), &touching);
    Entity(Box("near", 0.5f), &near);
    Take()->Init(nullptr, 100.0f, 0.0f);
    ASSERT_EQ(touching.size(), 1u);
    EXPECT_FLOAT_EQ(touching[0], 100.0f);
    for (float d : near) EXPECT_FLOAT_EQ(d, 0.0f);
}

// The second blast goes off inside the first one's damage event, while the first is still working
// through its targets. If the two shared their list of hits, `b` could be skipped or struck twice.
TEST_F(ExplosionTest, ABlastSetOffByAnotherDoesNotCutTheFirstShort) {
    std::vector<float> a, b, far;
    HitEntity* first = Entity(Box("a", 1.0f), &a);
    Entity(Box("b", 2.0f, 3.0f), &b);
    Entity(Box("far", 100.0f), &far);
    // Goes off at x = 100 with a range of 5, so it touches the far box at distance 0 for the full
    // 40 and cannot reach `a` again, which would set off blasts without end.
    first->DamageEvent.Add([&](float, HitEntity*) { Take(Vector3(100, 0, 0))->Init(nullptr, 40.0f, 5.0f); });
    Take()->Init(nullptr, 100.0f, 10.0f);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 1u);
    ASSERT_EQ(far.size(), 1u);
    EXPECT_FLOAT_EQ(far[0], 40.0f);
    // Both copies must be back: the nested one, and the outer one that was still in use when the
    // nested one was taken.
    EXPECT_EQ(pool->GetConfig(blastTemplate)->ItemsInUse(), 0);
}

// Only the parent is named as ignored, and the limb is skipped because it hangs below it. The
// other box, also in range, shows that the blast itself did work.
TEST_F(ExplosionTest, IgnoredObjectsAndTheirChildrenAreSkipped) {
    std::vector<float> own, other;
    auto* attacker = GameObject::Create("attacker");
    auto* limb = Box("limb", 1.0f);
    limb->transform()->SetParent(attacker->transform());
    Entity(limb, &own);
    Entity(Box("other", 1.0f, 3.0f), &other);
    GameObject* ignored[] = {attacker};
    Take()->Init(nullptr, 100.0f, 10.0f, ignored);
    EXPECT_TRUE(own.empty());
    EXPECT_EQ(other.size(), 1u);
}

// The attacker has no collider, so the blast cannot hit it although it stands at the blast point.
TEST_F(ExplosionTest, TheBlastCreditsItsInitiator) {
    auto* attacker = GameObject::Create("attacker")->AddComponent<HitEntity>();
    HitEntity* e = Entity(Box("npc", 1.0f), nullptr);
    Take()->Init(attacker, 100.0f, 10.0f);
    EXPECT_EQ(e->LastHitOwner.get(), attacker);
    EXPECT_EQ(e->LastDamageType, DamageType::Explosion);
}

// No effect template is set on the blast, so the scene's ExplosionSFX object is itself moved to
// the blast point and its own particle system played.
TEST_F(ExplosionTest, EffectWithoutTemplatePlaysItsOwnParticlesAtTheBlast) {
    auto* fx = GameObject::Create("fx");
    auto* ps = fx->AddComponent<ParticleSystem>();
    auto* sfx = fx->AddComponent<ExplosionSFX>();
    // Blasts reach the effects through this static instance, so the test first makes sure it is
    // the one created here.
    ASSERT_EQ(ExplosionSFX::Instance(), sfx);
    Take(Vector3(3, 4, 5))->Init(nullptr, 1.0f, 1.0f);
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(fx->transform()->position(), Vector3(3, 4, 5));
}

// PrefabDestructTime sets how long the effect's copy stays out: it is in use right after Init and
// back by 1.2 s, past its life of 1. The blast's own copy does not wait for it.
TEST_F(ExplosionTest, EffectTemplateCopyGoesBackAfterItsLife) {
    GameObject::Create("fx")->AddComponent<ExplosionSFX>()->PrefabDestructTime = 1.0f;
    GameObject* fxTemplate = GameObject::CreateTemplate("Boom");
    Explosion* blast = Take();
    blast->ExplosionFxPrefab = fxTemplate;
    blast->Init(nullptr, 1.0f, 1.0f);
    EXPECT_EQ(pool->GetConfig(fxTemplate)->ItemsInUse(), 1);
    Run(1.2f);
    EXPECT_EQ(pool->GetConfig(fxTemplate)->ItemsInUse(), 0);
}

}  // namespace
