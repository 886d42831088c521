// Pooled projectiles in a small scene stepped by hand: contact blasts, damages kept on the pooled
// copy, homing flight and a lost target, and flights that meet nothing going back to the pool.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "foundation/PoolManager.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/store/SettingsStore.h"
#include "player/EntityManager.h"
#include "player/HitEntity.h"
#include "tests/weapons/BlastScene.h"
#include "weapons/Explosion.h"
#include "weapons/Projectile.h"

using namespace platform;
using Game::Weapons::Explosion;

namespace {

struct Hit {
    DamageType type;
    float damage;
    HitEntity* owner;
};

// Builds on the blast scene, which supplies the pool and the blast template. Both projectile
// templates here point at that blast, and tests reach them only through copies taken from the
// pool.
class ProjectileTest : public weapons_test::BlastScene {
protected:
    void SetUp() override {
        BlastScene::SetUp();
        // Without gravity a projectile keeps the velocity it was given, so the arrival times in
        // the tests are simply distance over speed.
        Physics::set_gravity(Vector3::zero());

        rocketTemplate = GameObject::CreateTemplate("Rocket");
        rocketTemplate->AddComponent<Rigidbody>()->set_useGravity(false);
        rocketTemplate->AddComponent<SphereCollider>()->set_radius(0.2f);
        auto* ballistic = rocketTemplate->AddComponent<BallisticProjectile>();
        ballistic->ExplosionPrefab = blastTemplate;
        ballistic->ExplosionDamage = 100.0f;
        ballistic->ExplosionRange = 5.0f;
        ballistic->ExplosionForce = 500.0f;
        ballistic->ProjectileDamage = 30.0f;
        ballistic->LifeTime = 3.0f;

        homingTemplate = GameObject::CreateTemplate("Homing");
        auto* rb = homingTemplate->AddComponent<Rigidbody>();
        rb->set_useGravity(false);
        // The homing projectile is moved by its own code, so its body is kinematic and its sphere
        // is a trigger: it notices a touch without being pushed off course.
        rb->set_isKinematic(true);
        auto* sphere = homingTemplate->AddComponent<SphereCollider>();
        sphere->set_radius(0.3f);
        sphere->set_isTrigger(true);
        auto* homing = homingTemplate->AddComponent<HomingProjectile>();
        homing->ExplosionPrefab = blastTemplate;
        homing->ExplosionDamage = 80.0f;
        homing->ExplosionRange = 3.0f;
        homing->ProjectileDamage = 20.0f;
        homing->Speed = 10.0f;
        // Five units above the start. At speed 10 the climb takes 0.5 s, and the homing tests time
        // their checks around that moment.
        homing->FirstPoint = Vector3(0, 5, 0);
    }

    // Pass null for hits when the blows don't matter. Otherwise the vector is held by pointer in
    // the event and must outlive the entity's last hit.
    HitEntity* Entity(const std::string& name, const Vector3& at, std::vector<Hit>* hits, Vector3 size = Vector3(1, 1, 1)) {
        auto* go = GameObject::Create(name);
        go->transform()->set_position(at);
        go->AddComponent<BoxCollider>()->set_size(size);
        auto* e = go->AddComponent<HitEntity>();
        e->Initialization(true);
        // Set after Initialization so that it cannot overwrite them. With this much health nobody
        // dies from a blast, and later hits are still recorded.
        e->Health.Max = 10000.0f;
        e->Health.Current = 10000.0f;
        if (hits) {
            auto* self = e;
            // The event carries only damage and owner, so the type is read from the entity at the
            // moment of the call, before a later hit can replace it.
            e->DamageEvent.Add([hits, self](float d, HitEntity* owner) { hits->push_back({self->LastDamageType, d, owner}); });
        }
        return e;
    }

    // Takes a copy from the pool, gives it its speed and then starts it with Init. The velocity
    // must not be zero, since it also sets the facing. A damage of -1 leaves the copy's own value
    // in place.
    BallisticProjectile* Fire(HitEntity* owner, const Vector3& from, const Vector3& velocity, float explosionDamage = -1.0f,
                              float projectileDamage = -1.0f) {
        auto* p = pool->GetFromPool<BallisticProjectile>(rocketTemplate->GetComponent<BallisticProjectile>(), from,
                                                         Quaternion::LookRotation(velocity));
        p->GetComponent<Rigidbody>()->AddForce(velocity, ForceMode::VelocityChange);
        p->Init(owner, explosionDamage, projectileDamage, DamageType::Explosion, 0.0f);
        return p;
    }
    // Only takes the copy. The caller must still call Init with a target or a point, and may
    // change fields such as LifeTime before that.
    HomingProjectile* TakeHoming(const Vector3& from) {
        return pool->GetFromPool<HomingProjectile>(homingTemplate->GetComponent<HomingProjectile>(), from,
                                                   Quaternion::identity());
    }
    // The pool has a config for a template only once it has been used, and the result is not
    // checked for null, so call this after something was taken.
    int InUse(GameObject* templ) { return pool->GetConfig(templ)->ItemsInUse(); }

    GameObject* rocketTemplate = nullptr;
    GameObject* homingTemplate = nullptr;
};

TEST_F(ProjectileTest, BallisticProjectileHitsWhatItTouchesThenExplodesAndGoesBack) {
    std::vector<Hit> victimHits, nearHits;
    // Far outside the blast range of 5, so the shooter plays no part beyond being named as owner.
    HitEntity* owner = Entity("owner", Vector3(0, 0, -30), nullptr);
    HitEntity* victim = Entity("victim", Vector3(0, 0, 6), &victimHits);
    // Its box starts at x = 2, wide of the rocket's path but about two units from the impact near
    // z = 5.5, well inside the range of 5.
    Entity("near", Vector3(2.5f, 0, 5), &nearHits);
    BallisticProjectile* rocket = Fire(owner, Vector3(0, 0, 0), Vector3(0, 0, 20));
    Run(1.0f);
    ASSERT_EQ(victimHits.size(), 2u);
    // The direct hit first, with the template's damage; then the blast at its contact point.
    EXPECT_FLOAT_EQ(victimHits[0].damage, 30.0f);
    EXPECT_EQ(victimHits[0].owner, owner);
    // The blast goes off at the victim's surface, so nearly all of the 100 arrives. The bounds
    // leave room for falloff instead of fixing its formula.
    EXPECT_GT(victimHits[1].damage, 80.0f);
    EXPECT_EQ(victimHits[1].owner, owner);
    // The neighbour only feels the blast, with falloff.
    ASSERT_EQ(nearHits.size(), 1u);
    EXPECT_GT(nearHits[0].damage, 10.0f);
    EXPECT_LT(nearHits[0].damage, 80.0f);
    // The pointer may still be read: the pool switches the copy off and keeps it, and does not
    // destroy it. The owner is cleared so the next user does not inherit it.
    EXPECT_FALSE(rocket->InFlight());
    EXPECT_FALSE(rocket->gameObject()->activeSelf());
    EXPECT_EQ(InUse(rocketTemplate), 0);
    EXPECT_EQ(InUse(blastTemplate), 0);
    EXPECT_EQ(rocket->CurrentOwner(), nullptr);
    (void)victim;
}

TEST_F(ProjectileTest, BallisticProjectileExplodesOnContactWithAPlainWall) {
    std::vector<Hit> hits;
    auto* wall = GameObject::Create("wall");
    wall->transform()->set_position(Vector3(0, 0, 8));
    wall->AddComponent<BoxCollider>()->set_size(Vector3(10, 10, 1));
    // Its box begins at y = 1.5, so the rocket passes underneath. The wall's face is at z = 7.5,
    // about 2.5 units from the box and within the blast range of 5.
    Entity("bystander", Vector3(0, 2, 5), &hits);
    BallisticProjectile* rocket = Fire(nullptr, Vector3(0, 0, 0), Vector3(0, 0, 25));
    Run(1.0f);
    // Exactly one hit: the wall has no HitEntity to take the direct damage, and the bystander
    // feels just the blast. A null owner is accepted too.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].type, DamageType::Explosion);
    EXPECT_GT(hits[0].damage, 0.0f);
    EXPECT_FALSE(rocket->InFlight());
    EXPECT_EQ(InUse(rocketTemplate), 0);
}

TEST_F(ProjectileTest, OwnProjectileDamagesItsShooterToo) {
    std::vector<Hit> hits;
    HitEntity* owner = Entity("owner", Vector3(0, 0, 4), &hits);
    Fire(owner, Vector3(0, 0, 0), Vector3(0, 0, 20));
    // Ten units of flight at speed 20, well past the owner's near face at z = 3.5.
    Run(0.5f);
    ASSERT_FALSE(hits.empty());
    EXPECT_FLOAT_EQ(hits[0].damage, 30.0f);
    EXPECT_EQ(hits[0].owner, owner);
}

TEST_F(ProjectileTest, DamagesOfMinusOneKeepWhatThePooledCopyLastHeld) {
    BallisticProjectile* p = Fire(nullptr, Vector3(0, 0, 0), Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(p->ProjectileDamage, 30.0f);
    EXPECT_FLOAT_EQ(p->FinalExplosionDamage(), 100.0f);
    // Hands the copy back by hand. No frame is run in this test, so nothing but Init and DeInit
    // can change the damages.
    p->DeInit();
    BallisticProjectile* again = Fire(nullptr, Vector3(0, 0, 0), Vector3(0, 0, 1), 300.0f, 45.0f);
    // The pool must return the very same object, or the checks after it would say nothing about
    // values left on a copy.
    ASSERT_EQ(again, p);
    EXPECT_FLOAT_EQ(again->FinalExplosionDamage(), 300.0f);
    again->DeInit();
    BallisticProjectile* third = Fire(nullptr, Vector3(0, 0, 0), Vector3(0, 0, 1));
    ASSERT_EQ(third, p);
    // The third launch asks for -1 and gets 45 and 300 from the second one, not the template's 30
    // and 100. A caller that needs certain damages has to pass them each time.
    EXPECT_FLOAT_EQ(third->ProjectileDamage, 45.0f);
    EXPECT_FLOAT_EQ(third->FinalExplosionDamage(), 300.0f);
}

// The two times bracket the expected return: the projectile must still be flying at the first and
// be back in the pool by the second. A lifeTime or maxDistance of 0 means no such limit.
struct MissCase {
    const char* what;
    float lifeTime;
    float maxDistance;
    float speed;
    float stillFlyingAt;  // seconds
    float backBy;         // seconds
};
// WithParamInterface is used because the fixture already brings its own test base; TestWithParam
// would add a second one.
class ProjectileMiss : public ProjectileTest, public ::testing::WithParamInterface<MissCase> {};

TEST_P(ProjectileMiss, ProjectileThatMeetsNothingGoesBackToThePoolWithoutABlast) {
    const MissCase c = GetParam();
    std::vector<Hit> hits;
    Entity("far", Vector3(0, 50, 0), &hits, Vector3(40, 1, 40));  // in range of a blast anywhere below
    auto* templ = rocketTemplate->GetComponent<BallisticProjectile>();
    // The limits are written to the template before the first copy is taken in this test, so the
    // copy made from it carries them.
    templ->LifeTime = c.lifeTime;
    templ->MaxFlightDistance = c.maxDistance;
    // The path at y = 48 runs 1.5 units below the slab's underside: near enough for any blast to
    // be recorded, too far for the 0.2 sphere to touch.
    BallisticProjectile* p = Fire(nullptr, Vector3(0, 48, 0), Vector3(0, 0, c.speed));
    Run(c.stillFlyingAt);
    EXPECT_TRUE(p->InFlight()) << c.what;
    EXPECT_EQ(InUse(rocketTemplate), 1) << c.what;
    Run(c.backBy - c.stillFlyingAt);
    EXPECT_FALSE(p->InFlight()) << c.what;
    EXPECT_EQ(InUse(rocketTemplate), 0) << c.what;
    EXPECT_TRUE(hits.empty()) << c.what;
}

// The first case ends by time, after 1.0 s. The second ends by distance: 10 units at speed 20 take
// 0.5 s, between its checks at 0.4 and 0.6.
INSTANTIATE_TEST_SUITE_P(Cases, ProjectileMiss,
                         ::testing::Values(MissCase{"life time", 1.0f, 0.0f, 5.0f, 0.9f, 1.1f},
                                           MissCase{"range", 0.0f, 10.0f, 20.0f, 0.4f, 0.6f}));

TEST_F(ProjectileTest, HomingProjectileClimbsToItsFirstPointThenFollowsAMovingTarget) {
    std::vector<Hit> hits;
    HitEntity* target = Entity("target", Vector3(0, 0, 10), &hits);
    target->GetComponent<BoxCollider>()->set_isTrigger(false);
    // A kinematic body so the trigger sphere meets the target's static box.
    target->gameObject()->AddComponent<Rigidbody>()->set_isKinematic(true);
    HomingProjectile* p = TakeHoming(Vector3(0, 0, 0));
    p->Init(target, nullptr, -1.0f, -1.0f, DamageType::Explosion, 0.0f);
    ASSERT_TRUE(p->HaveTarget());
    // Three units up at speed 10, so still climbing, and straight up, as x and z have not moved.
    Run(0.3f);
    EXPECT_TRUE(p->HomingToFirstPos());
    EXPECT_NEAR(p->transform()->position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(p->transform()->position().z, 0.0f, 1e-4f);
    EXPECT_GT(p->transform()->position().y, 2.0f);
    // At 0.52 s in all, just past the 0.5 s climb, so the stage has changed while the height is
    // still close to 5.
    Run(0.22f);
    EXPECT_TRUE(p->HomingToTarget());
    EXPECT_NEAR(p->transform()->position().y, 5.0f, 0.3f);
    // The target moves sideways; the flight turns after it.
    target->transform()->set_position(Vector3(6, 0, 10));
    Run(0.4f);
    EXPECT_GT(p->transform()->position().x, 0.5f);
    // From the first point to the moved target is under 13 units, about 1.3 s at speed 10, so this
    // leaves plenty of time for the hit.
    Run(2.0f);
    ASSERT_FALSE(hits.empty());
    // Init was given -1, so this is the template's ProjectileDamage.
    EXPECT_FLOAT_EQ(hits[0].damage, 20.0f);
    EXPECT_EQ(hits[0].type, DamageType::Explosion);
    EXPECT_FALSE(p->InFlight());
    EXPECT_EQ(InUse(homingTemplate), 0);
    EXPECT_FALSE(p->HaveTarget());
}

TEST_F(ProjectileTest, HomingProjectileLosingADestroyedTargetFinishesAtItsLastAimPointAndGoesBack) {
    HitEntity* target = Entity("target", Vector3(0, 0, 20), nullptr);
    HomingProjectile* p = TakeHoming(Vector3(0, 0, 0));
    // Set on the copy before Init. The flight is 5 units up and about 20.6 across, some 2.6 s, so
    // a life of 5 s leaves a stretch in which it is parked.
    p->LifeTime = 5.0f;
    p->Init(target, nullptr, -1.0f, -1.0f, DamageType::Explosion, 0.0f);
    Run(0.8f);
    ASSERT_TRUE(p->HomingToTarget());
    Object::Destroy(target->gameObject());
    // At 3.8 s in all the projectile has arrived but its life is not over. The next run takes it
    // to 5.8 s, past the limit.
    Run(3.0f);
    // Parked where the target was, still waiting for a touch.
    EXPECT_TRUE(p->InFlight());
    EXPECT_FALSE(p->HaveTarget());
    EXPECT_NEAR((p->transform()->position() - Vector3(0, 0, 20)).magnitude(), 0.0f, 0.05f);
    Run(2.0f);
    EXPECT_FALSE(p->InFlight());
    EXPECT_EQ(InUse(homingTemplate), 0);
}

TEST_F(ProjectileTest, HomingProjectileToAPointParksThereAndExplodesWhenTouched) {
    std::vector<Hit> hits;
    HomingProjectile* p = TakeHoming(Vector3(0, 0, 0));
    p->Init(Vector3(0, 5, 8), nullptr, 60.0f, 15.0f, DamageType::Bullet, 0.0f);
    // Five units up and eight across take 1.3 s, so the projectile has been waiting for a while.
    // On arrival it gives up the position but stays in flight, with its sphere ready for a touch.
    Run(2.0f);
    EXPECT_FALSE(p->HavePosition());
    EXPECT_NEAR((p->transform()->position() - Vector3(0, 5, 8)).magnitude(), 0.0f, 0.02f);
    EXPECT_TRUE(p->InFlight());
    // Something walks into it: the direct hit is always of the explosion type.
    HitEntity* walker = Entity("walker", Vector3(0, 5, 8.2f), &hits);
    walker->gameObject()->AddComponent<Rigidbody>()->set_isKinematic(true);
    Run(0.1f);
    ASSERT_EQ(hits.size(), 2u);
    // Init was given Bullet, which the direct hit does not use.
    EXPECT_EQ(hits[0].type, DamageType::Explosion);
    EXPECT_FLOAT_EQ(hits[0].damage, 15.0f);
    EXPECT_GT(hits[1].damage, 40.0f);
    EXPECT_FALSE(p->InFlight());
}

TEST_F(ProjectileTest, ContactColliderStaysOffUntilTheProjectileIsClearOfTheLauncher) {
    HomingProjectile* p = TakeHoming(Vector3(0, 0, 0));
    p->Init(Vector3(0, 5, 8), nullptr, -1.0f, -1.0f, DamageType::Explosion, 0.0f);
    auto* sphere = p->GetComponent<SphereCollider>();
    EXPECT_FALSE(sphere->enabled());
    // By now the projectile has climbed for 0.5 s and flown about two units towards its point.
    Run(0.7f);
    EXPECT_TRUE(sphere->enabled());
}

TEST_F(ProjectileTest, PowerGuidedMoveClosesInOnItsTargetAndFliesStraightWithout) {
    auto* target = GameObject::Create("target");
    target->transform()->set_position(Vector3(10, 0, 0));
    auto* mover = GameObject::Create("mover")->AddComponent<PowerGuidedMove>();
    mover->speed = 5.0f;
    mover->target = target->transform();
    mover->Offset = Vector3(0, 1, 0);
    // The mover covers the share speed * time = 5 * 0.1 = 0.5 of the way to target plus Offset,
    // (10, 1, 0), and lands on (5, 0.5, 0). The y value shows that the offset counts.
    Frame(0.1f);
    // Half the way in one frame of 0.1 s at speed 5.
    EXPECT_NEAR(mover->transform()->position().x, 5.0f, 1e-3f);
    EXPECT_NEAR(mover->transform()->position().y, 0.5f, 1e-3f);
    Object::Destroy(target);
    // This frame lets the loss of the target take effect, so the step measured next is purely
    // straight flight.
    Frame(0.1f);
    const Vector3 before = mover->transform()->position();
    Frame(0.1f);
    // Speed enters twice in the straight step: 0.1 * 5 * 5 = 2.5 units in the frame.
    EXPECT_NEAR((mover->transform()->position() - before).magnitude(), 0.1f * 5.0f * 5.0f, 1e-3f);
}

}  // namespace
