// The hero in the generated city, through the real engine frame, never left without control: a
// blast in front of it, its own rocket's blast at its feet and a high fall each lay it down and it
// stands up again; it swims in the sea and, drowned, comes back upright; killed on a motorbike, it
// comes back on foot; the world's edge holds it.
// Each time it walks off on injected keys and the camera sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "camera/CameraManager.h"
#include "foundation/ObjectRespawner.h"
#include "foundation/PoolManager.h"
#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Resources.h"
#include "platform/scene/Scene.h"
#include "player/AnimationController.h"
#include "player/DontGoThroughThings.h"
#include "player/Player.h"
#include "player/PlayerDieManager.h"
#include "player/PlayerInteractionsManager.h"
#include "player/PlayerManager.h"
#include "platform/scene/Instantiate.h"
#include "weapons/AmmoManager.h"
#include "tests/GamePlaySupport.h"
#include "tests/player/HeroInGamePlay.h"
#include "npc/RagdollStatus.h"
#include "weapons/Explosion.h"
#include "npc/traffic/TrafficDriver.h"
#include "npc/traffic/TrafficManager.h"
#include "vehicles/DrivableVehicle.h"

using platform::GameObject;
using platform::InputEvents;
using platform::KeyCode;
using platform::Vector3;

namespace {

class HeroInCityTest : public player_test::HeroInGamePlayTest {
protected:
    void SetUp() override {
        HeroInGamePlayTest::SetUp();
        testing_support::WithoutHelpOffers();
        if (HasFatalFailure()) return;
        motor = hero->Motor();
        ASSERT_NE(motor, nullptr);
    }
    Vector3 At() const { return hero->transform()->position(); }
    // A key pressed for `held` frames, then `after` frames with it up.
    void Tap(KeyCode key, int held = 2, int after = 1) {
        InputEvents::KeyDown(key);
        for (int i = 0; i < held; ++i) Frame();
        InputEvents::KeyUp(key);
        for (int i = 0; i < after; ++i) Frame();
    }
    // Steps frames until the hero lies as a ragdoll; false after `frames`.
    bool LiesWithin(int frames) {
        int n = 0;
        while (!hero->CurrentRagdoll() && n++ < frames) Frame();
        return hero->CurrentRagdoll() != nullptr;
    }
    // Steps frames until the hero is dead; false after `frames`.
    bool DiesWithin(int frames) {
        int n = 0;
        while (!hero->Dead && n++ < frames) Frame();
        return hero->Dead;
    }
    // Steps through the death screen until the hero lives again; false after 1500 frames.
    bool ComesBack() {
        int frames = 0;
        while (hero->Dead && frames++ < 1500) Frame();
        return !hero->Dead;
    }
    platform::ParticleSystem* FlightTrail() const {
        platform::Transform* t = hero->transform()->Find("FlightTrail");
        return t ? t->gameObject()->GetComponent<platform::ParticleSystem>() : nullptr;
    }
    // The walls of the building nearest the start that are tall enough to climb, and not too tall
    // to climb quickly; the hero stands 0.8 m out from the middle of their south face, facing them.
    platform::Transform* AtAClimbableWall() {
        const Vector3 start = At();
        platform::Transform* walls = nullptr;
        float best = 1e9f;
        for (platform::BoxCollider* box : platform::FindObjectsOfType<platform::BoxCollider>()) {
            GameObject* go = box->gameObject();
            if (go->name() != "Walls" || !go->transform()->parent() || go->transform()->parent()->gameObject()->name() != "Building") continue;
            const Vector3 size = go->transform()->lossyScale();
            if (size.y < 20.0f || size.y > 30.0f) continue;
            const float d = Vector3::Distance(go->transform()->position(), start);
            if (d < best) {
                best = d;
                walls = go->transform();
            }
        }
        if (!walls) return nullptr;
        const Vector3 centre = walls->position();
        hero->rigidbody->set_position(Vector3(centre.x, 0.1f, centre.z - walls->lossyScale().z * 0.5f - 0.8f));
        hero->rigidbody->set_rotation(platform::Quaternion::identity());
        hero->rigidbody->set_velocity(Vector3::zero());
        Run(1.0f);
        return walls;
    }
    // The right-hand lane of the avenue along x = 0, facing up it, clear for 30 m.
    void OnTheAvenue(float height = 0.05f) {
        hero->rigidbody->set_position(Vector3(-3.0f, height, 30.0f));
        hero->rigidbody->set_rotation(platform::Quaternion::identity());
        hero->rigidbody->set_velocity(Vector3::zero());
        Run(1.0f);
    }
    void Blast(const Vector3& at, HitEntity* initiator) {
        GameObject* blast = platform::Resources::LoadTemplate("Weapons/Blast");
        ASSERT_NE(blast, nullptr);
        GameObject* copy = PoolManager::Instance()->GetFromPool(blast, at, platform::Quaternion::identity());
        ASSERT_NE(copy, nullptr);
        auto* explosion = copy->GetComponent<Game::Weapons::Explosion>();
        ASSERT_NE(explosion, nullptr);
        explosion->Init(initiator, {});
    }
    // Waits until the hero stands in control again; false after `seconds`.
    bool StandsUpWithin(float seconds) {
        for (float t = 0.0f; t < seconds; t += 0.02f) {
            Frame();
            if (!hero->CurrentRagdoll() && hero->gameObject()->activeInHierarchy() && !hero->Dead) return true;
        }
        return false;
    }
    // Holds W until the hero has gone `distance` over the ground or `frames` have passed; returns how far.
    float HoldWFor(float distance, int frames) {
        const Vector3 start = At();
        InputEvents::KeyDown(KeyCode::W);
        float gone = 0.0f;
        for (int i = 0; i < frames && gone < distance; ++i) {
            Frame();
            gone = std::hypot(At().x - start.x, At().z - start.z);
        }
        InputEvents::KeyUp(KeyCode::W);
        return gone;
    }
    // The hero walks 5 m on W, on the ground of the city, and the game's camera sees it.
    void WalksAndIsSeen() {
        Run(1.0f);
        ASSERT_GT(At().y, -1.0f) << "the hero stands on the city, not under it";
        ASSERT_LT(At().y, 20.0f);
        const Vector3 start = At();
        const float walked = HoldWFor(5.0f, 300);
        EXPECT_GE(walked, 5.0f) << "the hero walks on W";
        EXPECT_LT(std::fabs(At().y - start.y), 2.0f) << "along the ground";
        Run(0.5f);
        CameraManager* cm = CameraManager::Instance();
        ASSERT_NE(cm, nullptr);
        EXPECT_EQ(cm->CameraTarget.get(), hero->transform()) << "the camera follows the standing hero";
        platform::Camera* cam = cm->ViewCamera.get();
        ASSERT_NE(cam, nullptr);
        const Vector3 chest = At() + Vector3(0.0f, 1.2f, 0.0f);
        const Vector3 onScreen = cam->WorldToViewportPoint(chest);
        EXPECT_GT(onScreen.z, 0.5f) << "the hero is in front of the camera";
        EXPECT_GT(onScreen.x, 0.1f);
        EXPECT_LT(onScreen.x, 0.9f);
        EXPECT_GT(onScreen.y, 0.1f);
        EXPECT_LT(onScreen.y, 0.9f);
        EXPECT_LT(onScreen.z, 15.0f) << "and near it";
        // Nothing but the hero's own colliders and what the camera sees through (lamp posts) stands
        // between the camera and its chest.
        const Vector3 from = cam->transform()->position();
        std::string blocker;
        for (const platform::RaycastHit& h : platform::Physics::RaycastAll(from, (chest - from).normalized(), Vector3::Distance(from, chest), ~0,
                                                                            platform::QueryTriggerInteraction::Ignore)) {
            GameObject* go = h.collider()->gameObject();
            if (h.collider()->transform()->IsChildOf(hero->transform()) || go->CompareTag("CameraTransparent")) continue;
            blocker = go->name();
        }
        EXPECT_TRUE(blocker.empty()) << "the view of the hero is blocked by " << blocker;
        EXPECT_FALSE(hero->Dead);
    }

    // Seats the hero in a driven traffic vehicle of `type` beside him, kills him at its wheel and
    // waits through the death screen.
    void KilledAtTheWheelOf(VehicleType type) {
        Run(2.0f);
        Game::Vehicle::DrivableVehicle* vehicle = nullptr;
        for (const auto& v : Game::Traffic::TrafficManager::Instance().spawnedVehicle)
            if (v && v->GetVehicleType() == type && v->GetComponentInChildren<Game::Traffic::TrafficDriver>()) vehicle = v.get();
        ASSERT_NE(vehicle, nullptr) << "the traffic drives one";
        vehicle->transform()->set_position(At() + Vector3(4.0f, 0.5f, 0.0f));
        vehicle->transform()->set_rotation(platform::Quaternion::identity());
        Run(0.2f);
        PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
        pim->InstantEnterVehicle(vehicle, false);
        Run(1.0f);
        ASSERT_TRUE(pim->IsDrivingAVehicle());
        hero->OnHit(DamageType::Bullet, nullptr, 100000.0f, At(), Vector3::up(), 0.0f);
        ASSERT_TRUE(hero->Dead);
        ASSERT_TRUE(ComesBack()) << "the death screen brings the hero back";
        Run(1.5f);
        EXPECT_FALSE(PlayerManager::Instance()->IsGettingInOrOut()) << "no get-out holds the body";
        EXPECT_FALSE(pim->inVehicle);
        EXPECT_EQ(hero->transform()->parent(), nullptr) << "on foot, not carried by the vehicle";
        EXPECT_TRUE(hero->isActiveAndEnabled());
        EXPECT_TRUE(motor->isActiveAndEnabled()) << "the motor runs";
        EXPECT_EQ(hero->CurrentRagdoll(), nullptr);
        int drawn = 0;
        for (platform::Renderer* r : hero->GetComponentsInChildren<platform::Renderer>())
            if (r->enabled() && r->gameObject()->activeInHierarchy()) ++drawn;
        EXPECT_GT(drawn, 0) << "the body is drawn";
    }

    Game::Character::CharacterController::AnimationController* motor = nullptr;
};

// E swings the fists, R kicks; each hurts a body in reach.
TEST_F(HeroInCityTest, TheJabAndCrossKeysPunchAndKickABodyInReach) {
    OnTheAvenue();
    HitEntity* target = testing_support::GangTarget(At() + hero->transform()->forward() * 0.9f + Vector3(0.0f, 1.0f, 0.0f),
                                                    Vector3(0.8f, 2.0f, 0.8f), 10000.0f);
    platform::Animator* anim = motor->MainAnimator.get();
    ASSERT_NE(anim, nullptr);
    struct Case {
        KeyCode key;
        bool kick;
    } cases[] = {{KeyCode::E, false}, {KeyCode::R, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kick ? "R" : "E");
        const float before = target->Health.Current;
        bool swung = false, kicked = false;
        InputEvents::KeyDown(c.key);
        for (int i = 0; i < 40; ++i) {
            Frame();
            const int melee = anim->GetInteger("Melee");
            swung = swung || melee >= 0;
            kicked = kicked || melee >= 100;
        }
        InputEvents::KeyUp(c.key);
        Run(1.0f);
        EXPECT_TRUE(swung) << "the key starts a swing";
        EXPECT_EQ(kicked, c.kick) << "E punches, R kicks";
        EXPECT_LT(target->Health.Current, before) << "and it hurts the body in reach";
    }
}

TEST_F(HeroInCityTest, ABlastInFrontThrowsTheHeroDownAndHeGetsUpAndWalksOn) {
    OnTheAvenue();
    const Vector3 blastAt = At() + hero->transform()->forward() * 2.0f + Vector3(0.0f, 1.0f, 0.0f);
    Blast(blastAt, nullptr);
    // The scene's blast effect plays where the blast is.
    Game::Weapons::ExplosionSFX* sfx = Game::Weapons::ExplosionSFX::Instance();
    ASSERT_NE(sfx, nullptr) << "the city has a blast effect";
    EXPECT_LT(Vector3::Distance(sfx->transform()->position(), blastAt), 0.01f);
    ASSERT_FALSE(sfx->emmiters.empty());
    Frame();
    int particles = 0;
    for (auto& ps : sfx->emmiters) particles += ps ? ps->particleCount() : 0;
    EXPECT_GT(particles, 20) << "and shows its fire and smoke";
    ASSERT_NE(hero->CurrentRagdoll(), nullptr) << "the blast throws the hero";
    ASSERT_FALSE(hero->Dead);
    // The throw stays a throw: the body lands within the street, not kilometres away.
    Run(1.5f);
    ASSERT_NE(hero->GetRagdollHips(), nullptr);
    EXPECT_LT(Vector3::Distance(hero->GetRagdollHips()->position(), At()), 40.0f);
    auto renderers = hero->CurrentRagdoll()->GetComponentsInChildren<platform::Renderer>();
    EXPECT_FALSE(renderers.empty()) << "the lying body is drawn";
    ASSERT_TRUE(StandsUpWithin(20.0f)) << "the hero gets up";
    WalksAndIsSeen();
}

TEST_F(HeroInCityTest, HisOwnRocketAtHisFeetKnocksHimDownAndHeGetsUp) {
    OnTheAvenue();
    Blast(At() + Vector3(0.0f, 0.1f, 0.0f), hero);
    ASSERT_NE(hero->CurrentRagdoll(), nullptr);
    if (hero->Dead) GTEST_SKIP() << "a blast this close may kill";
    ASSERT_TRUE(StandsUpWithin(20.0f));
    WalksAndIsSeen();
}

TEST_F(HeroInCityTest, AHighFallLaysTheHeroDownAndHeGetsUp) {
    OnTheAvenue(18.0f);
    ASSERT_TRUE(LiesWithin(300)) << "the landing knocks the hero down";
    ASSERT_FALSE(hero->Dead);
    ASSERT_TRUE(StandsUpWithin(20.0f));
    WalksAndIsSeen();
}

// Knocked down by a fall, the hero lies in the view: the camera follows the lying body's hips, and
// the body is neither below the frame nor behind the camera while it lies there.
TEST_F(HeroInCityTest, TheKnockedDownHeroLiesInTheView) {
    OnTheAvenue(18.0f);
    ASSERT_TRUE(LiesWithin(300)) << "the landing knocks the hero down";
    platform::Transform* hips = hero->GetRagdollHips();
    ASSERT_NE(hips, nullptr);
    CameraManager* cm = CameraManager::Instance();
    ASSERT_NE(cm, nullptr);
    platform::Camera* cam = cm->ViewCamera.get();
    ASSERT_NE(cam, nullptr);
    float lying = 0.0f;
    for (float mark : {0.4f, 1.0f, 2.0f}) {
        for (; lying < mark; lying += 0.02f) Frame();
        ASSERT_NE(hero->CurrentRagdoll(), nullptr) << "still lying at " << mark << " s";
        EXPECT_EQ(cm->CameraTarget.get(), hips) << "the camera follows the lying body";
        const Vector3 onScreen = cam->WorldToViewportPoint(hips->position());
        EXPECT_GT(onScreen.z, 0.3f) << mark << " s: in front of the camera";
        EXPECT_LT(onScreen.z, 8.0f) << mark << " s: and near it";
        EXPECT_GT(onScreen.x, 0.1f) << mark << " s";
        EXPECT_LT(onScreen.x, 0.9f) << mark << " s";
        EXPECT_GT(onScreen.y, 0.1f) << mark << " s: not below the frame";
        EXPECT_LT(onScreen.y, 0.9f) << mark << " s";
    }
}

TEST_F(HeroInCityTest, AFatalFallLeavesADeadBodyThatNeverStandsUpBeforeTheRespawn) {
    hero->Health.Current = 5.0f;
    OnTheAvenue(25.0f);
    ASSERT_TRUE(DiesWithin(300));
    ASSERT_NE(hero->CurrentRagdoll(), nullptr);
    EXPECT_EQ(hero->CurrentRagdoll()->GetComponentInChildren<RagdollWakeUper>(), nullptr)
        << "no wake-up is armed on a dead body";
    ASSERT_TRUE(ComesBack()) << "the death screen brings the hero back";
    Run(1.5f);
    EXPECT_NEAR(hero->transform()->up().y, 1.0f, 0.01f) << "upright";
    EXPECT_NE(motor->CurAnimState(), Game::Character::CharacterController::AnimState::Death);
    WalksAndIsSeen();
}

// Killed at the wheel, the hero comes back on foot, seen, and walks: the get-out cut short by the
// death must not keep the body.
TEST_F(HeroInCityTest, KilledOnAMotorbikeHeComesBackOnFootAndWalks) {
    ASSERT_NO_FATAL_FAILURE(KilledAtTheWheelOf(VehicleType::Motorbike));
    WalksAndIsSeen();
}

// In a car the death screen's clearing puts the car, with the hero still inside, back in its pool.
TEST_F(HeroInCityTest, KilledAtTheWheelOfACarHeComesBackOnFootAndWalks) {
    ASSERT_NO_FATAL_FAILURE(KilledAtTheWheelOf(VehicleType::Car));
    WalksAndIsSeen();
}


TEST_F(HeroInCityTest, TheHeroSwimsTenMetresWithTheCameraAboveTheSurface) {
    // Off the quay, in the sea south of the city (its surface is at height 0).
    hero->rigidbody->set_position(Vector3(-150.0f, -1.0f, -470.0f));
    hero->rigidbody->set_rotation(platform::Quaternion::Euler(0.0f, 90.0f, 0.0f));
    Run(2.0f);
    ASSERT_TRUE(hero->IsSwiming) << "the hero swims";
    platform::Animator* anim = motor->MainAnimator.get();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->GetCurrentStateSnapshot(0).IsName("Swimming")) << "in the swimming pose";
    const float swum = HoldWFor(10.0f, 600);
    EXPECT_GE(swum, 10.0f) << "W swims the hero on";
    EXPECT_TRUE(hero->IsSwiming);
    EXPECT_GT(At().y, -2.5f) << "at the surface, not on the sea floor";
    const Vector3 cam = CameraManager::Instance()->ViewCamera->transform()->position();
    EXPECT_GT(cam.y, 0.2f) << "the camera looks from above the water";
}

// The quay's edge stands above a swimmer's reach; beside each pier a slipway leads out of the sea.
// Swimming north to the quay there on W alone, the hero wades out and walks onto the quay.
TEST_F(HeroInCityTest, ASwimmerAtTheQuayBesideAPierWadesOutOnW) {
    for (float x : {-312.0f, -12.0f, 288.0f}) {
        SCOPED_TRACE(x);
        hero->rigidbody->set_position(Vector3(x, -1.0f, -472.0f));
        hero->rigidbody->set_rotation(platform::Quaternion::identity());
        hero->rigidbody->set_velocity(Vector3::zero());
        Run(2.0f);
        ASSERT_TRUE(hero->IsSwiming) << "the hero swims";
        HoldWFor(25.0f, 10 * 50);
        EXPECT_FALSE(hero->IsSwiming) << "out of the sea at " << At().ToString();
        EXPECT_GT(At().z, -453.0f) << "on the quay";
        EXPECT_GT(At().y, -0.2f);
        EXPECT_FALSE(hero->Dead);
    }
}

TEST_F(HeroInCityTest, ADrownedHeroComesBackUprightOnTheGroundAndWalks) {
    hero->rigidbody->set_position(Vector3(-150.0f, -1.0f, -470.0f));
    Run(1.0f);
    ASSERT_TRUE(hero->IsSwiming);
    hero->stats.stamina.Current = 0.0f;
    hero->Health.Current = 2.0f;
    ASSERT_TRUE(DiesWithin(600)) << "an exhausted swimmer drowns";
    EXPECT_EQ(hero->LastDamageType, DamageType::Water);
    ASSERT_TRUE(ComesBack());
    Run(1.5f);
    EXPECT_FALSE(hero->IsSwiming) << "back on land";
    EXPECT_NEAR(hero->transform()->up().y, 1.0f, 0.01f) << "upright";
    platform::Animator* anim = motor->MainAnimator.get();
    ASSERT_NE(anim, nullptr);
    EXPECT_FALSE(anim->GetCurrentStateSnapshot(0).IsName("Death")) << "the new life does not start dead";
    WalksAndIsSeen();
}

// Killed in flight, the hero comes back on foot without the flight's trail.
TEST_F(HeroInCityTest, AHeroKilledInFlightComesBackWithoutTheFlightTrail) {
    Tap(KeyCode::V, 1, 0);
    Run(1.0f);
    ASSERT_TRUE(motor->IsSuperFlying);
    platform::ParticleSystem* trail = FlightTrail();
    ASSERT_NE(trail, nullptr);
    ASSERT_TRUE(trail->isPlaying()) << "the trail shows the flight";
    hero->Health.Current = 1.0f;
    hero->OnHit(DamageType::Instant, nullptr, 100.0f, At(), Vector3::zero(), 0.0f);
    ASSERT_TRUE(DiesWithin(100));
    ASSERT_TRUE(ComesBack());
    Run(1.5f);
    EXPECT_FALSE(motor->IsSuperFlying);
    EXPECT_FALSE(trail->isPlaying()) << "no trail without the flight";
}

// The flight's trail is soft round puffs, not squares.
TEST_F(HeroInCityTest, TheFlightTrailDrawsSoftRoundPuffs) {
    platform::ParticleSystem* trail = FlightTrail();
    ASSERT_NE(trail, nullptr);
    std::shared_ptr<platform::Texture2D> tex = trail->material ? trail->material->mainTexture() : nullptr;
    ASSERT_NE(tex, nullptr) << "a plain square";
    EXPECT_EQ(tex->GetPixel(0, 0).a, 0.0f) << "nothing in the corners";
    EXPECT_GT(tex->GetPixel(tex->width() / 2, tex->height() / 2).a, 0.5f) << "dense in the middle";
}

// Back at the hospital while the death screen still types its message, he takes off and is killed
// in flight again: that death brings him back too, and the trail stops with the flight.
TEST_F(HeroInCityTest, KilledInFlightJustAfterARespawnHeComesBackAgainWithoutTheTrail) {
    platform::ParticleSystem* trail = FlightTrail();
    ASSERT_NE(trail, nullptr);
    hero->OnHit(DamageType::Instant, nullptr, 1000.0f, At(), Vector3::zero(), 0.0f);
    ASSERT_TRUE(DiesWithin(100));
    ASSERT_TRUE(ComesBack());
    ASSERT_TRUE(PlayerDieManager::Instance()->deadEventTriggered) << "the death screen still runs";
    Tap(KeyCode::V, 1, 0);
    Run(0.5f);
    ASSERT_TRUE(trail->isPlaying()) << "he flies";
    hero->OnHit(DamageType::Instant, nullptr, 1000.0f, At(), Vector3::zero(), 0.0f);
    ASSERT_TRUE(DiesWithin(100));
    ASSERT_TRUE(ComesBack()) << "the second death brings him back as well";
    Run(1.5f);
    EXPECT_FALSE(motor->IsSuperFlying);
    EXPECT_FALSE(trail->isPlaying()) << "no trail after the respawn";
    WalksAndIsSeen();
}

// The sea floor is thick enough that a flight diving from the surface meets it within a physics
// step, and the edge walls reach below it: nothing gets under the world or beneath the edge.
TEST_F(HeroInCityTest, TheSeaFloorAndTheEdgeWallsCloseTheWorldBelow) {
    auto bounds = [](const char* name) {
        GameObject* go = GameObject::Find(name);
        EXPECT_NE(go, nullptr) << name;
        platform::Collider* c = go ? go->GetComponent<platform::Collider>() : nullptr;
        EXPECT_NE(c, nullptr) << name;
        return c ? c->bounds() : platform::Bounds();
    };
    const platform::Bounds floor = bounds("SeaFloor");
    // The fastest flight covers well under ten metres in one physics step.
    EXPECT_GT(floor.size().y, 10.0f) << "a flyer diving at full speed cannot pass through it in a step";
    for (const char* edge : {"EdgeWest", "EdgeEast", "EdgeNorth", "EdgeSouth"}) {
        EXPECT_LT(bounds(edge).min().y, floor.min().y) << edge << " leaves a gap under the sea floor";
        // Solid but not drawn: past it the player sees the horizon, not a wall.
        GameObject* go = GameObject::Find(edge);
        EXPECT_TRUE(go && !go->GetComponent<platform::MeshRenderer>()) << edge;
    }
    // North over the sea floor, from just above it up to the ground's underside, the quay is a wall
    // at the shore: nothing on the floor walks under the city's ground and out of the world.
    for (float y : {-2.9f, -2.0f, -1.1f}) {
        platform::RaycastHit hit;
        ASSERT_TRUE(platform::Physics::Raycast(Vector3(-150.0f, y, -460.0f), Vector3::forward(), hit, 10.0f, ~0,
                                               platform::QueryTriggerInteraction::Ignore))
            << "nothing stands at the shore " << -y << " m down";
        EXPECT_NEAR(hit.point().z, -455.0f, 0.05f) << y;
    }
}

// The sea wall is the end of the world, not a building: walking and jumping at it climbs nothing.
TEST_F(HeroInCityTest, TheWorldsEdgeIsNoWallToClimb) {
    hero->rigidbody->set_position(Vector3(-489.0f, 0.2f, 30.0f));
    hero->rigidbody->set_rotation(platform::Quaternion::Euler(0.0f, -90.0f, 0.0f));
    Run(0.5f);
    InputEvents::KeyDown(KeyCode::W);
    bool climbed = false;
    for (int i = 0; i < 150; ++i) {
        if (i % 25 == 0) InputEvents::KeyDown(KeyCode::Space);
        if (i % 25 == 3) InputEvents::KeyUp(KeyCode::Space);
        Frame();
        climbed = climbed || motor->CurAnimState() == Game::Character::CharacterController::AnimState::WallClimb;
    }
    InputEvents::KeyUp(KeyCode::W);
    InputEvents::KeyUp(KeyCode::Space);
    EXPECT_LT(At().x, -490.0f) << "the hero walked up to the wall";
    EXPECT_FALSE(climbed);
    Run(2.0f);
    EXPECT_LT(At().y, 1.0f) << "and stays at its foot " << At().ToString();
}

TEST_F(HeroInCityTest, FlyingAtTheWorldsEdgeMeetsAWallAndAFallBelowTheWorldEnds) {
    // The sea wall on the west edge of the city stands at x = -494; the hero flies at it from 24 m inside.
    hero->rigidbody->set_position(Vector3(-470.0f, 20.0f, 30.0f));
    hero->rigidbody->set_rotation(platform::Quaternion::Euler(0.0f, -90.0f, 0.0f));
    Run(0.5f);
    Tap(KeyCode::V, 1, 0);
    InputEvents::KeyDown(KeyCode::W);
    Run(8.0f);
    InputEvents::KeyUp(KeyCode::W);
    EXPECT_LT(At().x, -490.0f) << "the flight reached the edge";
    EXPECT_GT(At().x, -494.0f) << "the edge holds the hero inside the city";
    // Should anything ever fall out of the world, the fall ends: a death, then the respawn.
    const Vector3 below(-3.0f, PlayerManager::WorldFloorHeight - 5.0f, 30.0f);
    // A fall, not a teleport the anti-tunnelling sweep would undo.
    if (hero->dontGoThroughThings) hero->dontGoThroughThings->previousPosition = below + hero->dontGoThroughThings->offset;
    hero->rigidbody->set_position(below);
    EXPECT_TRUE(DiesWithin(100)) << "a fall below the world ends";
    ASSERT_TRUE(ComesBack());
    WalksAndIsSeen();
}

// The city has ammunition crates at its blocks' corners; the hero walks up to one, the take prompt
// shows, F takes it: the reserve grows by a stack and the crate goes.
TEST_F(HeroInCityTest, WalkingUpToAnAmmunitionCrateAndPressingFTakesIt) {
    int crates = 0;
    for (ObjectRespawner* r : platform::FindObjectsOfType<ObjectRespawner>(true))
        if (r->ObjectPrefab && r->ObjectPrefab->name().rfind("Ammo", 0) == 0) ++crates;
    EXPECT_GE(crates, 10) << "the city places ammunition crates";

    OnTheAvenue();
    AmmoManager* ammo = AmmoManager::Instance();
    ASSERT_NE(ammo, nullptr);
    JointAmmoContainer* rockets = ammo->GetContainer(AmmoTypes::Rocket);
    ASSERT_NE(rockets, nullptr);
    const int before = rockets->AmmoCount();
    GameObject* templ = platform::Resources::LoadTemplate("AmmoRocket");
    ASSERT_NE(templ, nullptr);
    const Vector3 ahead = hero->transform()->forward();
    GameObject* crate = PoolManager::Instance()->GetFromPool(templ, At() + ahead * 12.0f + Vector3(0.0f, 0.8f, 0.0f),
                                                              platform::Quaternion::identity());
    ASSERT_NE(crate, nullptr);
    PlayerInteractionsManager* pim = PlayerInteractionsManager::Instance();
    ASSERT_NE(pim, nullptr);
    ASSERT_NE(pim->GetWeaponButton.get(), nullptr) << "the HUD has a take prompt";
    Run(0.5f);
    EXPECT_FALSE(pim->GetWeaponButton->activeSelf()) << "no prompt far from the crate";
    // F far from it takes nothing.
    Tap(KeyCode::F, 1, 1);
    EXPECT_TRUE(crate->activeSelf());
    InputEvents::KeyDown(KeyCode::W);
    for (int i = 0; i < 400 && !pim->GetWeaponButton->activeSelf(); ++i) Frame();
    InputEvents::KeyUp(KeyCode::W);
    ASSERT_TRUE(pim->GetWeaponButton->activeSelf()) << "walking up to the crate shows the take prompt";
    EXPECT_EQ(rockets->AmmoCount(), before) << "touching alone takes nothing";
    Tap(KeyCode::F, 1, 0);
    Run(0.2f);
    EXPECT_GT(rockets->AmmoCount(), before) << "F took the crate's rockets";
    EXPECT_FALSE(crate->activeSelf()) << "the crate is gone";
    EXPECT_FALSE(pim->GetWeaponButton->activeSelf()) << "and so is its prompt";
}


// Flight lasts until V is pressed again: high above the roofs, with W let go, the hero hovers.
TEST_F(HeroInCityTest, FlightLastsUntilVIsPressedAgain) {
    OnTheAvenue();
    Tap(KeyCode::V);
    Run(0.5f);
    ASSERT_TRUE(hero->IsFlying()) << "V starts the flight";
    hero->rigidbody->set_position(At() + Vector3(0.0f, 60.0f, 0.0f));
    InputEvents::KeyDown(KeyCode::W);
    Run(2.0f);
    InputEvents::KeyUp(KeyCode::W);
    const float high = At().y;
    ASSERT_GT(high, 40.0f);
    for (int i = 0; i < 6 * 50; ++i) {
        Frame();
        ASSERT_TRUE(hero->IsFlying()) << "still flying " << i * 0.02f << " s after W was let go, at " << At().y;
    }
    EXPECT_GT(At().y, high - 5.0f) << "hovering, not falling";
    Tap(KeyCode::V);
    Run(0.5f);
    EXPECT_FALSE(hero->IsFlying()) << "V again ends the flight";
}


// G near something to kick: the prompt shows while the kick would land, G flings the thing, and the
// prompt goes for the cool-down.
TEST_F(HeroInCityTest, TheSuperKickPromptShowsNearACrateAndGFlingsIt) {
    OnTheAvenue();
    GameObject* hud = GameObject::Find("UI/Canvas/Hud/HudPanel");
    ASSERT_NE(hud, nullptr);
    platform::Transform* promptAt = hud->transform()->Find("SuperKick");
    ASSERT_NE(promptAt, nullptr) << "the HUD has the kick prompt";
    GameObject* prompt = promptAt->gameObject();
    Run(0.5f);
    EXPECT_FALSE(prompt->activeSelf()) << "nothing to kick in the open";
    auto* crate = GameObject::Create("Crate");
    crate->transform()->set_position(At() + hero->transform()->forward() * 1.2f + Vector3(0.0f, 0.5f, 0.0f));
    crate->AddComponent<platform::BoxCollider>()->set_size(Vector3(0.8f, 0.8f, 0.8f));
    auto* body = crate->AddComponent<platform::Rigidbody>();
    body->set_mass(40.0f);
    for (int i = 0; i < 60 && !prompt->activeSelf(); ++i) Frame();
    ASSERT_TRUE(prompt->activeSelf()) << "a crate in front: the prompt shows";
    const Vector3 before = crate->transform()->position();
    Tap(KeyCode::G, 2, 0);
    Run(1.5f);
    EXPECT_GT((crate->transform()->position() - before).magnitude(), 2.0f) << "G flings the crate";
    EXPECT_FALSE(prompt->activeSelf()) << "no prompt during the cool-down";
}


// In the air after a jump the hero reads as a person jumping, not as the rig's T-pose: his hands
// hang well below his shoulders all the way up and down.
TEST_F(HeroInCityTest, AJumpingHerosArmsHangBelowHisShoulders) {
    OnTheAvenue();
    platform::Animator* anim = motor->MainAnimator.get();
    ASSERT_NE(anim, nullptr);
    Tap(KeyCode::Space, 2, 0);
    int airborne = 0;
    for (int i = 0; i < 90; ++i) {
        Frame();
        if (!anim->GetCurrentStateSnapshot(0).IsName("Airborne")) continue;
        ++airborne;
        for (auto [hand, shoulder] : {std::pair{platform::HumanBone::LeftHand, platform::HumanBone::LeftUpperArm},
                                      std::pair{platform::HumanBone::RightHand, platform::HumanBone::RightUpperArm}}) {
            platform::Transform* h = anim->GetBoneTransform(hand);
            platform::Transform* s = anim->GetBoneTransform(shoulder);
            ASSERT_TRUE(h && s);
            EXPECT_GT(s->position().y - h->position().y, 0.3f) << "frame " << i << ": arms raised like a T";
        }
    }
    EXPECT_GT(airborne, 5) << "the jump passes through the airborne state";
}


// A flight begun in the sea: leaving the water on the way out must not pull him towards the
// "no surface" depth (a 40 m drop that passed through the sea floor and under the edge wall).
TEST_F(HeroInCityTest, AFlightTakenOffFromTheSeaStaysAboveTheSeaFloorAndInsideTheEdge) {
    hero->rigidbody->set_position(Vector3(-150.0f, -1.0f, -470.0f));
    hero->rigidbody->set_rotation(platform::Quaternion::Euler(0.0f, 180.0f, 0.0f));
    Run(2.0f);
    ASSERT_TRUE(hero->IsSwiming) << "the hero swims";
    Tap(KeyCode::V);
    ASSERT_TRUE(hero->IsFlying());
    InputEvents::KeyDown(KeyCode::LeftShift);
    InputEvents::KeyDown(KeyCode::W);
    // Where he slides along the wall after reaching it depends on every body in the city, so the
    // flight is judged by how far south it came.
    float lowest = At().y, step = 0.0f, southmost = At().z;
    for (int i = 0; i < 3 * 50; ++i) {
        const float before = At().y;
        Frame();
        lowest = std::min(lowest, At().y);
        step = std::max(step, std::fabs(At().y - before));
        southmost = std::min(southmost, At().z);
    }
    InputEvents::KeyUp(KeyCode::W);
    InputEvents::KeyUp(KeyCode::LeftShift);
    EXPECT_GT(lowest, -3.5f) << "never below the sea floor's top";
    EXPECT_LT(step, 2.0f) << "no jump in height within a frame";
    EXPECT_LT(southmost, -480.0f) << "the flight went south";
    EXPECT_GT(southmost, -495.0f) << "pressed into the edge wall, never through it";
    EXPECT_GT(At().z, -494.0f) << "and the edge wall holds it " << At().ToString();
    EXPECT_FALSE(hero->Dead);
}

// Climbing a building's wall ends on its roof: W held at the wall climbs it, and at the top the
// hero gets over the roof's edge instead of climbing on the spot beneath it.
TEST_F(HeroInCityTest, ClimbingABuildingsWallEndsOnItsRoof) {
    platform::Transform* walls = AtAClimbableWall();
    ASSERT_NE(walls, nullptr) << "a climbable building stands in the city";
    const Vector3 size = walls->lossyScale();
    InputEvents::KeyDown(KeyCode::W);
    InputEvents::KeyDown(KeyCode::Space);
    Run(0.1f);
    InputEvents::KeyUp(KeyCode::Space);
    bool climbed = false, knockedDown = false;
    const float full = hero->Health.Current;
    float lowest = full;
    const bool onRoof = [&] {
        for (float t = 0.0f; t < 40.0f; t += 0.02f) {
            Frame();
            climbed = climbed || motor->CurAnimState() == Game::Character::CharacterController::AnimState::WallClimb;
            lowest = std::min(lowest, hero->Health.Current);
            knockedDown = knockedDown || hero->CurrentRagdoll();
            if (At().y > size.y && motor->AnimOnGround) return true;
        }
        return false;
    }();
    InputEvents::KeyUp(KeyCode::W);
    EXPECT_TRUE(climbed) << "the hero climbed the wall";
    EXPECT_TRUE(onRoof) << "and stands on the roof, " << size.y << " m up; he is at " << At().ToString();
    // Pressed against the wall by the climb itself, the hero is not hurt by it, nor thrown at the top.
    EXPECT_GE(lowest, full) << "the climb cost health";
    EXPECT_FALSE(knockedDown);
}

// Knocked down while getting over a roof's edge, the hero's legs are posed into the top of the
// building; the ragdoll's limbs are pushed out of it at once instead of staying stuck in the roof.
TEST_F(HeroInCityTest, AHeroKnockedDownGettingOverARoofsEdgeLeavesNoLimbInTheBuilding) {
    platform::Transform* walls = AtAClimbableWall();
    ASSERT_NE(walls, nullptr) << "a climbable building stands in the city";
    const float top = walls->lossyScale().y;
    InputEvents::KeyDown(KeyCode::W);
    InputEvents::KeyDown(KeyCode::Space);
    Run(0.1f);
    InputEvents::KeyUp(KeyCode::Space);
    for (int i = 0; i < 2000 && At().y < top - 0.5f; ++i) Frame();
    InputEvents::KeyUp(KeyCode::W);
    ASSERT_GE(At().y, top - 0.5f) << "the hero climbed to just under the edge";
    hero->ReplaceOnRagdoll(true, false);
    GameObject* ragdoll = hero->CurrentRagdoll();
    ASSERT_NE(ragdoll, nullptr);
    const int solids = platform::LayerNames::GetMask({"SimpleStaticObject", "ComplexStaticObject"});
    bool posedInside = false;
    float lastInside = -1.0f;
    for (int i = 0; i < 100 && hero->CurrentRagdoll() == ragdoll; ++i) {
        for (platform::Rigidbody* body : ragdoll->GetComponentsInChildren<platform::Rigidbody>())
            if (platform::Physics::CheckSphere(body->position(), 0.02f, solids, platform::QueryTriggerInteraction::Ignore)) {
                posedInside = posedInside || i == 0;
                lastInside = i * 0.02f;
            }
        Frame();
    }
    EXPECT_TRUE(posedInside) << "the knock-down posed a limb inside the building";
    EXPECT_LT(lastInside, 0.5f) << "a limb stayed in the building for " << lastInside << " s";
}


// Flight ended high over the sea: the fall glides under the flight camera, and once the hero swims
// the glide is over, so the swimmer's own camera takes over and stays above the surface.
TEST_F(HeroInCityTest, AGlideThatEndsInTheSeaGivesTheSwimmerHisCameraAboveTheSurface) {
    OnTheAvenue();
    Tap(KeyCode::V);
    Run(0.5f);
    ASSERT_TRUE(hero->IsFlying());
    hero->rigidbody->set_position(Vector3(-150.0f, 15.0f, -475.0f));
    Run(1.0f);
    Tap(KeyCode::V);
    bool glided = false;
    for (int i = 0; i < 2 * 50 && !hero->IsSwiming; ++i) {
        Frame();
        glided = glided || motor->IsGliding();
    }
    ASSERT_TRUE(glided) << "the fall from 15 m glides";
    ASSERT_TRUE(hero->IsSwiming) << "and ends in the sea";
    CameraManager* cm = CameraManager::Instance();
    float lowest = 100.0f;
    for (int i = 0; i < 8 * 50; ++i) {
        Frame();
        lowest = std::min(lowest, cm->ViewCamera->transform()->position().y);
    }
    ASSERT_TRUE(hero->IsSwiming);
    EXPECT_FALSE(motor->IsGliding()) << "a swimmer does not glide";
    EXPECT_EQ(cm->GetCurrentCameraMode()->Type(), Modes::Type::ThirdPerson) << "the swimmer's camera, not the flight's";
    EXPECT_GT(lowest, 0.2f) << "the camera never goes under the surface";
}

}  // namespace

namespace {

// Walking along a shop front with the view turned towards it, the camera swings round against the
// building's wall: it comes in front of the wall, never looking out from inside the building.
TEST_F(HeroInCityTest, TurningTheViewOntoAShopFrontBesideTheHeroNeverLooksFromInsideTheBuilding) {
    OnTheAvenue();
    // Beside the shop front east of the avenue (its wall at x = 11), facing north along it.
    hero->rigidbody->set_position(Vector3(10.5f, 0.05f, 30.0f));
    hero->rigidbody->set_rotation(platform::Quaternion::identity());
    hero->rigidbody->set_velocity(Vector3::zero());
    Run(2.0f);
    CameraManager* cm = CameraManager::Instance();
    ASSERT_LT(cm->ViewCamera->transform()->position().z, At().z - 1.0f) << "the camera stands behind him";
    float deepest = 0.0f, nearest = 100.0f;
    InputEvents::KeyDown(KeyCode::W);
    for (int i = 0; i < 120; ++i) {
        // The mouse turns the view left: the camera swings east, onto the wall.
        if (i > 20 && i < 80) InputEvents::MouseDelta(platform::Vector2(-8.0f, 0.0f));
        Frame();
        const Vector3 camera = cm->ViewCamera->transform()->position();
        const Vector3 head = At() + Vector3(0.0f, 1.6f, 0.0f);
        const float away = Vector3::Distance(head, camera);
        nearest = std::min(nearest, away);
        platform::RaycastHit hit;
        if (away > 1e-3f && platform::Physics::Raycast(head, (camera - head) / away, hit, away, ~0, platform::QueryTriggerInteraction::Ignore) &&
            hit.collider()->gameObject()->name() == "Walls")
            deepest = std::max(deepest, away - hit.distance());
    }
    InputEvents::KeyUp(KeyCode::W);
    EXPECT_LT(nearest, 1.5f) << "the wall pulled the camera in";
    // A step's turn may pass the wall's face before the next collision test sees it.
    EXPECT_LT(deepest, 0.2f) << "the camera stood that far behind the wall";
}

}  // namespace
