// The aiming service: the shared cast and its classification, shots through the crosshair, the
// auto-aim search and the crosshair's rest point and setting.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/BaseProfile.h"
#include "npc/BodyPartDamageReciever.h"
#include "npc/FactionsManager.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "player/EntityManager.h"
#include "player/HitEntity.h"
#include "player/Player.h"
#include "tests/TestSupport.h"
#include "vehicles/DrivableTank.h"
#include "vehicles/VehicleStatus.h"
#include "weapons/TargetManager.h"

using namespace platform;

namespace {

// SetUp gives this number its layer name, so the two belong together.
constexpr int kCharacterLayer = 13;

class TargetManagerTest : public testing_support::EngineTest {
protected:
    // The settings live in memory, so a stored auto-aim choice neither reaches the disk nor comes
    // from it. The entity manager is a singleton that outlives a scene, so it is emptied here and
    // again in TearDown; otherwise entities of one test could be found by the next.
    void SetUp() override {
        EngineTest::SetUp();
        SettingsStore::OpenInMemory();
        EntityManager::Instance().Clear();
        LayerNames::SetName(kCharacterLayer, "Character");
        GameObject::Create("Factions")->AddComponent<Game::Factions::FactionsManager>();
        auto* camObject = GameObject::Create("Camera");
        // The camera looks along +z, so the line through the screen centre runs at x = 0 and y =
        // 1. The tests place what should be under the crosshair on that line.
        camObject->transform()->set_position(Vector3(0, 1, -10));
        cam = camObject->AddComponent<Camera>();
        // The tests rely on this number: it is the reach of a cast given no distance, and it fixes
        // the far point aimed at when nothing is under the crosshair.
        cam->set_farClipPlane(200.0f);
        tm = GameObject::Create("Aiming")->AddComponent<TargetManager>();
        tm->Camera = cam;
    }
    void TearDown() override {
        EntityManager::Instance().Clear();
        EngineTest::TearDown();
    }

    // With the default size of one unit the near face is half a unit before the centre, which
    // explains distances such as 4.5 for a box at z = 5.
    GameObject* Box(const std::string& name, const Vector3& at, const Vector3& size = Vector3(1, 1, 1)) {
        auto* go = GameObject::Create(name);
        go->transform()->set_position(at);
        go->AddComponent<BoxCollider>()->set_size(size);
        return go;
    }
    // A box that is also a living target. The faction is set before Initialization runs; a test
    // that needs a dead body sets Dead afterwards.
    HitEntity* Entity(const std::string& name, const Vector3& at, Faction faction = Faction::Civilian) {
        auto* e = Box(name, at)->AddComponent<HitEntity>();
        e->Faction = faction;
        e->Initialization(true);
        return e;
    }
    // A crosshair on an overlay canvas, resting at the screen centre.
    void AddCrosshair() {
        auto* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        auto* start = GameObject::Create("CrosshairStart");
        auto* startRect = start->AddComponent<RectTransform>();
        startRect->SetParent(canvas->transform(), false);
        startRect->set_position(Vector3(640, 360, 0));
        auto* image = GameObject::Create("Crosshair");
        image->AddComponent<RectTransform>()->SetParent(canvas->transform(), false);
        tm->CrosshairImage = image->AddComponent<Image>();
        tm->CrosshairImage->transform()->set_position(Vector3(640, 360, 0));
        tm->CrosshairStart = startRect;
    }

    Camera* cam = nullptr;
    TargetManager* tm = nullptr;
};

// ---- the common cast

struct CastCase {
    const char* what;
    bool wall;          // a plain collider at z = 5
    bool entity;        // an entity at z = 5
    Faction faction;    // the entity's side; the shooter is Police
    bool dead;
    TargetType expectedType;
    // Says whether the entity is reported, which is not the same as being an enemy: a friend and a
    // dead body come back as Default but still carry their entity.
    bool expectEntity;
};

class CastClassification : public TargetManagerTest, public ::testing::WithParamInterface<CastCase> {};

TEST_P(CastClassification, ReportsWhatTheRayMetAndOnlyLivingNonFriendsAsEnemies) {
    const CastCase c = GetParam();
    // Stands behind the ray's origin, so its own collider plays no part in these cases.
    HitEntity* shooter = Entity("shooter", Vector3(0, 0, -20), Faction::Police);
    HitEntity* victim = nullptr;
    if (c.wall) Box("wall", Vector3(0, 0, 5));
    if (c.entity) {
        victim = Entity("victim", Vector3(0, 0, 5), c.faction);
        if (c.dead) victim->Dead = true;
    }
    const CastResult& r = tm->CastWithRay(shooter, Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), 50.0f);
    EXPECT_EQ(r.TargetType, c.expectedType) << c.what;
    EXPECT_EQ(r.HitEntity.get(), c.expectEntity ? victim : nullptr) << c.what;
    if (c.wall || c.entity) {
        // Wall and entity both stand at z = 5 and are one unit deep, so the ray meets them at 4.5.
        EXPECT_NEAR(r.HitPosition.z, 4.5f, 1e-3f) << c.what;
        EXPECT_NEAR(r.RayLength, 4.5f, 1e-3f) << c.what;
        EXPECT_NE(r.TargetObject.get(), nullptr) << c.what;
    } else {
        // A miss still yields a usable point, the end of the ray at its full length, so callers
        // can draw or aim there without a special case.
        EXPECT_NEAR(r.HitPosition.z, 50.0f, 1e-3f) << c.what;
        EXPECT_FLOAT_EQ(r.RayLength, 50.0f) << c.what;
        EXPECT_EQ(r.TargetObject.get(), nullptr) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CastClassification,
    ::testing::Values(CastCase{"nothing", false, false, Faction::Civilian, false, TargetType::None, false},
                      CastCase{"a wall", true, false, Faction::Civilian, false, TargetType::Default, false},
                      CastCase{"a bystander", false, true, Faction::Civilian, false, TargetType::Enemy, true},
                      CastCase{"a friend", false, true, Faction::Police, false, TargetType::Default, true},
                      CastCase{"a dead body", false, true, Faction::Civilian, true, TargetType::Default, true}));

TEST_F(TargetManagerTest, CastLooksThroughTheShootersOwnCollidersToWhatLiesBehind) {
    HitEntity* shooter = Entity("shooter", Vector3(0, 0, -5), Faction::Police);
    // The shooter's arm and a body part of its own stand on the line of fire.
    Box("arm", Vector3(0, 0, 1))->transform()->SetParent(shooter->transform(), true);
    // The part is not a child of the shooter; only RerouteEntity links it to him. The arm is the
    // opposite case, linked by its parent alone, so both kinds of ownership are covered.
    auto* part = Box("part", Vector3(0, 0, 2))->AddComponent<BodyPartDamageReciever>();
    part->RerouteEntity = shooter;
    HitEntity* victim = Entity("victim", Vector3(0, 0, 6));

    const CastResult& r = tm->CastWithRay(shooter, Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), 50.0f);
    EXPECT_EQ(r.TargetType, TargetType::Enemy);
    EXPECT_EQ(r.HitEntity.get(), victim);
    // The victim's near face is at 5.5. The length is measured from the ray's origin, not from the
    // last collider that was skipped.
    EXPECT_NEAR(r.RayLength, 5.5f, 1e-3f);
}

TEST_F(TargetManagerTest, CastWithOnlyTheShooterOnTheLineHitsNothing) {
    // Here the shooter is on the ray itself. Once he is skipped nothing is left, and the result
    // must be that of a plain miss at full length.
    HitEntity* shooter = Entity("shooter", Vector3(0, 0, 2), Faction::Police);
    const CastResult& r = tm->CastWithRay(shooter, Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), 30.0f);
    EXPECT_EQ(r.TargetType, TargetType::None);
    EXPECT_EQ(r.HitEntity.get(), nullptr);
    EXPECT_FLOAT_EQ(r.RayLength, 30.0f);
}

TEST_F(TargetManagerTest, CastNormalisesARayDirectionOfAnyLength) {
    Ray ray;
    ray.origin = Vector3(0, 0, 0);
    // Used as it is, this direction would put the end of a cast of 10 units at z = 70 instead of
    // 10.
    ray.direction = Vector3(0, 0, 7);  // written past the constructor, not of unit length
    const CastResult& r = tm->CastWithRay(nullptr, ray, 10.0f);
    EXPECT_NEAR(r.HitVector.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(r.HitPosition.z, 10.0f, 1e-4f);
}

TEST_F(TargetManagerTest, CastWithoutADistanceReachesTheFarClipPlane) {
    // A distance of zero stands for no limit of its own, and the camera's far clip plane of 200
    // takes its place. The null owner means that no collider is skipped.
    const CastResult& r = tm->ShootFromAt(nullptr, Vector3(0, 0, 0), Vector3(0, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(r.RayLength, 200.0f);
}

TEST_F(TargetManagerTest, ShotThroughAVehicleBodyHitsThePersonInsideWithinFourUnits) {
    // Two units deep, so the body reaches from z = 4 to z = 6.
    auto* car = Box("car", Vector3(0, 0, 5), Vector3(2, 2, 2));
    auto* status = car->AddComponent<Game::Vehicle::VehicleStatus>();
    status->Initialization(true);
    HitEntity* driver = Entity("driver", Vector3(0, 0, 5));
    driver->gameObject()->set_layer(kCharacterLayer);
    // At half size the driver's collider reaches from 4.75 to 5.25, wholly inside the body. The
    // expected 4.75 is therefore his own face; a shot stopped by the body would report 4. He is
    // 0.75 behind the body's front, well within the four units.
    driver->transform()->set_localScale(Vector3(0.5f, 0.5f, 0.5f));
    // The driver's collider sits inside the body, so the first ray meets the body.
    const CastResult& r = tm->CastWithRay(nullptr, Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), 50.0f);
    EXPECT_EQ(r.TargetType, TargetType::Enemy);
    EXPECT_EQ(r.HitEntity.get(), driver);
    EXPECT_NEAR(r.HitPosition.z, 4.75f, 1e-3f);
}

// ---- shots through the crosshair

TEST_F(TargetManagerTest, CrosshairShotWithNothingUnderItAimsAtTheFarPointAndReportsTheWeaponsDistance) {
    HitEntity* shooter = Entity("shooter", Vector3(0, 0, -8), Faction::Police);
    // With the collider off, the shooter cannot be met by either the camera's line or the shot.
    shooter->GetComponent<BoxCollider>()->set_enabled(false);
    auto* muzzle = GameObject::Create("Muzzle");
    muzzle->transform()->SetParent(shooter->transform(), false);
    muzzle->transform()->set_localPosition(Vector3(0.4f, 1.3f, 0.5f));
    Vector3 direction;
    const CastResult& r = tm->ShootFromCamera(shooter, Vector3::zero(), direction, 60.0f, muzzle->transform(), false, true);
    EXPECT_EQ(r.TargetType, TargetType::None);
    EXPECT_FLOAT_EQ(r.RayLength, 60.0f);
    // Humanoid origin: the muzzle's sideways offset at hold height, no forward offset.
    const Vector3 origin = r.HitPosition - r.HitVector * r.RayLength;
    EXPECT_NEAR(origin.x, 0.4f, 1e-3f);
    EXPECT_NEAR(origin.y, 1.0f, 1e-3f);
    EXPECT_NEAR(origin.z, -8.0f, 1e-3f);
    // Towards the far clip point straight ahead of the camera.
    const Vector3 farPoint = Vector3(0, 1, -10) + Vector3(0, 0, 1) * 200.0f;
    EXPECT_NEAR(Vector3::Dot(direction, (farPoint - origin).normalized()), 1.0f, 1e-5f);
}

TEST_F(TargetManagerTest, CrosshairShotGoesFromTheMuzzleTowardsThePointUnderTheCrosshair) {
    Box("wall", Vector3(0, 1, 20), Vector3(10, 10, 1));
    auto* muzzle = GameObject::Create("Muzzle");
    // The muzzle is off the camera's line. A shot parallel to the view would strike the wall at x
    // = 1 and y = 0; one turned towards the crosshair's point strikes at x = 0 and y = 1. With the
    // last argument false the shot starts at the muzzle itself.
    muzzle->transform()->set_position(Vector3(1, 0, 0));
    Vector3 direction;
    const CastResult& r = tm->ShootFromCamera(nullptr, Vector3::zero(), direction, 100.0f, muzzle->transform(), false, false);
    EXPECT_EQ(r.TargetType, TargetType::Default);
    EXPECT_NEAR(r.HitPosition.x, 0.0f, 0.05f);
    EXPECT_NEAR(r.HitPosition.y, 1.0f, 0.05f);
    EXPECT_NEAR(r.HitPosition.z, 19.5f, 0.05f);
}

// From the seat of a vehicle the crosshair looks past the vehicle's own hull and turret, so its gun
// aims at what lies beyond; a vehicle he does not sit in still blocks the aim.
TEST_F(TargetManagerTest, CrosshairFromAVehicleSeatLooksPastTheVehicle) {
    Box("wall", Vector3(0, 1, 20), Vector3(10, 10, 1));
    for (bool seated : {true, false}) {
        SCOPED_TRACE(seated ? "seated" : "beside it");
        GameObject* tank = Box("tank", Vector3(0, 1, 0), Vector3(3, 2, 6));
        tank->AddComponent<Game::Vehicle::DrivableTank>();
        // The turret is a separate box linked to the tank by its parent alone. It stands in front
        // of the hull, so looking past the hull is not enough to see the wall.
        Box("turret", Vector3(0, 1, 4))->transform()->SetParent(tank->transform(), true);
        HitEntity* driver = Entity("driver", Vector3(0, 1, 0), Faction::Police);
        // Switched off so that, in the pass beside the tank, it is the hull that stops the aim and
        // not the driver.
        driver->GetComponent<BoxCollider>()->set_enabled(false);
        // Being a child of the vehicle is the one difference between the two passes.
        if (seated) driver->transform()->SetParent(tank->transform(), true);
        const Vector3 aim = tm->CrosshairAimPoint(driver, nullptr);
        // Seated, the aim reaches the wall's face at 19.5. Beside the tank it ends at the rear of
        // the hull, 0 - 6 / 2 = -3.
        EXPECT_NEAR(aim.z, seated ? 19.5f : -3.0f, 0.05f);
        // The next pass builds its own tank, and this one would still stand in the way. A seated
        // driver is a child and goes with the tank, so he is destroyed separately only when he was
        // not seated; a second destroy would use a dead pointer.
        Object::DestroyImmediate(tank);
        if (!seated) Object::DestroyImmediate(driver->gameObject());
    }
}

TEST_F(TargetManagerTest, ShotPointingBehindTheMuzzleTakesTheCamerasForwardAxis) {
    // The camera looks at the character's front from a little to its right; the muzzle points
    // sideways, away from the aim point.
    cam->transform()->set_position(Vector3(-3, 1, 10));
    // Turned round, the camera looks along -z, and with nothing in view the aim point is (-3, 1,
    // -190). The muzzle at x = 0 faces +x, so that point is slightly behind it: the cosine is
    // about -3 / 190 = -0.016.
    cam->transform()->set_rotation(Quaternion::Euler(0, 180, 0));
    auto* muzzle = GameObject::Create("Muzzle");
    muzzle->transform()->set_position(Vector3(0, 1, 0));
    muzzle->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    Vector3 direction;
    tm->ShootFromCamera(nullptr, Vector3::zero(), direction, 50.0f, muzzle->transform(), false, false);
    // The camera's axis has no sideways part, whereas a shot at the aim point would have x of
    // about -0.016. This tells the two outcomes apart.
    EXPECT_NEAR(direction.x, 0.0f, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(direction, cam->transform()->forward()), 1.0f, 1e-5f);
    // Unless the weapon ignores its muzzle's direction: then it goes to the aim point.
    tm->ShootFromCamera(nullptr, Vector3::zero(), direction, 50.0f, muzzle->transform(), true, false);
    // The same shot with the muzzle's direction ignored. The limit of -0.01 lies between zero and
    // the expected -0.016, so it needs changing if the camera's place or far plane does.
    EXPECT_LT(Vector3::Dot(direction, muzzle->transform()->forward()), -0.01f);
}

TEST_F(TargetManagerTest, ScatteredShotDirectionIsOfUnitLength) {
    auto* muzzle = GameObject::Create("Muzzle");
    muzzle->transform()->set_position(Vector3(0, 1, -9));
    Vector3 direction;
    const CastResult& r =
        tm->ShootFromCamera(nullptr, Vector3(0.3f, -0.2f, 0.0f), direction, 50.0f, muzzle->transform(), false, false);
    EXPECT_NEAR(direction.magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(r.HitVector.magnitude(), 1.0f, 1e-5f);
    // The muzzle is on the camera's line, so any sideways part comes from the scatter. Added to a
    // unit forward vector, 0.3 becomes 0.3 / 1.063 = 0.28 after normalising.
    EXPECT_GT(direction.x, 0.2f);
}

TEST_F(TargetManagerTest, ShootAtStartsAtTheOwnersHoldPoint) {
    HitEntity* shooter = Entity("shooter", Vector3(3, 0, 0), Faction::Police);
    HitEntity* victim = Entity("victim", Vector3(3, 1, 6));
    // The direction is two units long, yet the length reported below is in world units. The
    // shooter's origin is at height 0, where a ray would pass under the victim, whose box starts
    // at 0.5; the hit shows that the shot leaves one unit higher.
    const CastResult& r = tm->ShootAt(shooter, Vector3(0, 0, 2), 20.0f);
    EXPECT_EQ(r.HitEntity.get(), victim);
    EXPECT_NEAR(r.HitPosition.y, 1.0f, 1e-3f);
    EXPECT_NEAR(r.RayLength, 5.5f, 1e-3f);
}

// ---- auto-aim and the crosshair

TEST_F(TargetManagerTest, AutoAimChoosesTheLivingEntityUnderTheCrosshair) {
    AddCrosshair();
    HitEntity* aside = Entity("aside", Vector3(4, 1, 10));
    // Shares the police side used for shooters elsewhere, yet is still chosen: the search asks
    // whether the entity is alive, not whose side it is on.
    HitEntity* under = Entity("under", Vector3(0, 1, 10), Faction::Police);  // no faction test
    under->set_NPCShootVectorOffset(Vector3(0, 0.5f, 0));
    Frame();
    ASSERT_EQ(tm->AutoAimTarget.get(), under->transform());
    EXPECT_NE(tm->AutoAimTarget.get(), aside->transform());
    // The target's own shoot offset is taken over together with the target, so the aim need not be
    // at its origin.
    EXPECT_NEAR(tm->autoAimOffset.y, 0.5f, 1e-5f);

    // Once it is dead the next search finds nothing (the dead body is still under the crosshair).
    under->Dead = true;
    // The search does not have to run in each frame, so the test waits long enough for the next
    // one instead of stepping a single frame.
    Run(0.6f);
    EXPECT_EQ(tm->AutoAimTarget.get(), nullptr);
}

// The player between the camera and what he looks at (a camera close behind him in a narrow
// street): the search looks through him, and with nothing beyond he is no target of his own.
TEST_F(TargetManagerTest, AutoAimLooksThroughThePlayerHimself) {
    AddCrosshair();
    // Three units in front of the camera and on its line, so the player is the first thing the
    // search meets.
    GameObject* body = Box("Hero", Vector3(0, 1, -7));
    auto* hero = body->AddComponent<Player>();
    hero->Initialization(true);
    Frame();
    tm->player = hero;
    Run(0.6f);
    EXPECT_EQ(tm->AutoAimTarget.get(), nullptr) << "not the player himself";
    HitEntity* beyond = Entity("beyond", Vector3(0, 1, 10));
    Run(0.6f);
    // The player has not moved, so finding this entity proves that the search went on behind him
    // and did not simply give up.
    EXPECT_EQ(tm->AutoAimTarget.get(), beyond->transform());
}

TEST_F(TargetManagerTest, AutoAimFindsNothingWhereNoEntityIsUnderTheCrosshair) {
    AddCrosshair();
    // The wall is under the crosshair but is no entity, and the living entity is four units to the
    // side. The search must not fall back on whatever is nearest.
    Box("wall", Vector3(0, 1, 10));
    Entity("aside", Vector3(4, 1, 10));
    Frame();
    EXPECT_EQ(tm->AutoAimTarget.get(), nullptr);
}

TEST_F(TargetManagerTest, CrosshairTurnsRedAndSlidesOntoTheTargetWhileAutoAimIsOn) {
    AddCrosshair();
    Entity("target", Vector3(0, 1, 10))->set_NPCShootVectorOffset(Vector3(0, 0.4f, 0));
    Frame();
    ASSERT_TRUE(tm->UseAutoAim);
    ASSERT_NE(tm->AutoAimTarget.get(), nullptr);
    EXPECT_EQ(tm->CrosshairImage->color(), Color(1, 0, 0, 1));
    // The aim point is the target's centre at height 1 plus its offset of 0.4.
    const Vector3 goal = cam->WorldToScreenPoint(Vector3(0, 1.4f, 10));
    // This is where the crosshair is meant to go, known after the first frame. The image itself
    // gets there gradually, which is why its own position is checked only after a long run.
    EXPECT_NEAR(tm->crosshairImagePosition.y, goal.y, 0.5f);
    Run(10.0f);
    EXPECT_NEAR(tm->CurrCrosshairPosition().y, goal.y, 1.0f);
    // Proves that the image has left its rest height of 360. Screen y grows upwards, so a point
    // above the camera's line lies higher than that.
    EXPECT_GT(tm->CurrCrosshairPosition().y, 361.0f);

    // With the colour switch off (the player attacking) it keeps its own colour.
    tm->ColorCrosshair = false;
    Frame();
    EXPECT_EQ(tm->CrosshairImage->color(), tm->CrosshairColor);
}

TEST_F(TargetManagerTest, ARestingCrosshairIsLeftWhereItIsAndMovesAgainWithATarget) {
    AddCrosshair();
    Frame();
    ASSERT_TRUE(tm->UseAutoAim);
    Transform* t = tm->CrosshairImage->transform();
    // The version tells whether the transform was written at all. Comparing positions would miss a
    // write of the same value, which is what this test is meant to catch.
    const unsigned resting = t->version();
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(t->version(), resting) << "placed where it already was, untouched";
    EXPECT_EQ(t->position(), Vector3(640, 360, 0));
    Entity("target", Vector3(0, 1, 10))->set_NPCShootVectorOffset(Vector3(0, 0.4f, 0));
    Run(1.0f);
    EXPECT_NE(t->version(), resting);
    EXPECT_GT(tm->CurrCrosshairPosition().y, 361.0f) << "it slides onto the target";
}

TEST_F(TargetManagerTest, HiddenCrosshairIsDisabledUntilShownAgain) {
    AddCrosshair();
    tm->HideCrosshair = true;
    Frame();
    EXPECT_FALSE(tm->CrosshairImage->enabled());
    tm->HideCrosshair = false;
    // The image follows the flag when a frame runs, so each change of the flag needs one before it
    // can be seen.
    Frame();
    EXPECT_TRUE(tm->CrosshairImage->enabled());
}

TEST_F(TargetManagerTest, TogglingAutoAimSnapsTheCrosshairBackAndStoresTheSetting) {
    AddCrosshair();
    Frame();
    ASSERT_TRUE(tm->UseAutoAim);
    // Moves the image off its rest point first; otherwise the snap back could not be told from
    // doing nothing. No frame runs after the toggle, so the call itself must place it.
    tm->CrosshairImage->transform()->set_position(Vector3(700, 400, 0));
    tm->ChangeAutoAim();
    EXPECT_FALSE(tm->UseAutoAim);
    EXPECT_NEAR(tm->CurrCrosshairPosition().x, 640.0f, 1e-3f);
    EXPECT_NEAR(tm->CurrCrosshairPosition().y, 360.0f, 1e-3f);
    // The fallback passed here is the opposite of the expected value, so a setting that was never
    // stored fails the check. The second toggle is tested in the same way with false.
    EXPECT_FALSE(BaseProfile::ResolveValue<bool>(TargetManager::AutoAimKey, true));
    tm->ChangeAutoAim();
    EXPECT_TRUE(BaseProfile::ResolveValue<bool>(TargetManager::AutoAimKey, false));
}

TEST_F(TargetManagerTest, StoredSettingIsReadAtStart) {
    // Has to be stored before the first frame, when the manager reads it. The crosshair is needed
    // as well: without an image auto-aim would be switched off anyway and the test would pass for
    // the wrong reason.
    BaseProfile::StoreValue<bool>(false, TargetManager::AutoAimKey);
    AddCrosshair();
    Frame();
    EXPECT_FALSE(tm->UseAutoAim);
}

TEST_F(TargetManagerTest, WithoutACrosshairImageItWarnsAndKeepsAutoAimOff) {
    // Set to true first, so that the false below shows that the manager switched it off at start.
    tm->UseAutoAim = true;
    // Stands where other tests expect a target to be found, so finding none here is due to the
    // missing image.
    Entity("target", Vector3(0, 1, 10));
    Frame();
    EXPECT_TRUE(log.Contains(LogType::Warning, "Crosshair Image is not set!"));
    EXPECT_FALSE(tm->UseAutoAim);
    Run(1.0f);
    EXPECT_EQ(tm->AutoAimTarget.get(), nullptr);
}

}  // namespace
