// Vaults onto obstacles and wall climbing, on a generated body in a small scene stepped by hand.
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraManager.h"
#include "camera/CameraRig.h"
#include "camera/Config.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Engine.h"
#include "player/ClimbingSensors.h"
#include "player/ObstacleHelper.h"
#include "tests/camera/CameraTestSupport.h"
#include "weapons/MeleeWeapon.h"
#include "weapons/WeaponController.h"
#include "tests/player/MotorScene.h"
#include "tests/player/PlayerFixture.h"

using namespace motor_scene;
using Game::Character::CharacterController::ClimbingSensors;
using Game::Character::CharacterController::ObstacleHelper;
using Game::Character::CharacterController::ObstacleType;
using platform::GameObject;
using platform::Vector3;

namespace {

// Walls are put on this layer and AddSensors builds its mask from it, 1 << 9, so a Block left on
// the default layer 0 is outside what the sensors look for.
constexpr int kWallLayer = 9;

// A static box standing on the ground with its near face at z = `face`.
GameObject* Block(float height, float face, float depth = 2.0f, float width = 4.0f, int layer = 0) {
    GameObject* g = GameObject::Create("Block");
    g->set_layer(layer);
    // A box collider is centred on its transform, so half the height and half the depth are added:
    // Block(0.9, 0.8) is centred at y = 0.45, z = 1.8 and spans z from 0.8 to 2.8.
    g->transform()->set_position(Vector3(0, height * 0.5f, face + depth * 0.5f));
    g->AddComponent<platform::BoxCollider>()->set_size(Vector3(width, height, depth));
    return g;
}

GameObject* Slab(const Vector3& centre, const Vector3& size) {
    GameObject* g = GameObject::Create("Slab");
    g->transform()->set_position(centre);
    g->AddComponent<platform::BoxCollider>()->set_size(size);
    return g;
}

class ClimbTest : public player_test::PlayerTest {
protected:
    // The checks here are EXPECT because a fatal assertion cannot be used in a function that
    // returns a value. If the rig fails to load, the test is marked failed and a Body with null
    // pointers comes back, hence the guard on the motor below.
    Body Make(const Vector3& at, bool asPlayer) {
        std::string problem;
        Body b = MakeBody(at, asPlayer, &problem);
        EXPECT_NE(b.go, nullptr) << problem;
        // Moving and airborne bodies slide along what they touch, as the player's data sets up.
        auto slippery = std::make_shared<platform::PhysicMaterial>("Zero");
        slippery->set_dynamicFriction(0.0f);
        slippery->set_staticFriction(0.0f);
        // With Minimum the lower friction of a touching pair counts, so the zeros above win
        // against a wall of ordinary friction.
        slippery->set_frictionCombine(platform::PhysicMaterialCombine::Minimum);
        if (b.motor) b.motor->advancedSettings.zeroFrictionMaterial = slippery;
        return b;
    }
    // Sensors at head and waist height looking along the body's forward, against the wall layer.
    ClimbingSensors* AddSensors(Body& b) {
        GameObject* s = GameObject::Create("ClimbingSensors");
        // Passing false keeps the local pose, so the sensors sit at the body's origin and turn
        // with it wherever it was placed.
        s->transform()->SetParent(b.go->transform(), false);
        auto* sensors = s->AddComponent<ClimbingSensors>();
        GameObject* top = GameObject::Create("Top");
        top->transform()->SetParent(s->transform(), false);
        // Heights are measured from the body's origin: with the body at y = 2 the two points lie
        // at 3.6 and 2.8, and a wall top between them is seen by the lower one only.
        top->transform()->set_localPosition(Vector3(0, 1.6f, 0));
        GameObject* bottom = GameObject::Create("Bottom");
        bottom->transform()->SetParent(s->transform(), false);
        bottom->transform()->set_localPosition(Vector3(0, 0.8f, 0));
        sensors->TopPoint = top->transform();
        sensors->BottomPoint = bottom->transform();
        sensors->playerTransform = b.go->transform();
        sensors->HookLayerMask = 1 << kWallLayer;
        b.motor->climbingSensors = sensors;
        return sensors;
    }
    // A player body with climbing sensors, allowed to climb, standing in the air before a 6 m wall.
    Body ClimberBeforeAWall(float height, GameObject** wall = nullptr) {
        Ground();
        // The wall is 8 high and 6 wide with its face at z = 0.6. The capsule at z = 0 has a
        // radius of 0.3, so the body starts 0.3 short of touching it.
        GameObject* w = Block(8.0f, 0.6f, 2.0f, 6.0f, kWallLayer);
        // The out pointer is optional; a test asks for it when it has to destroy the wall later.
        if (wall) *wall = w;
        Body b = Make(Vector3(0, height, 0), true);
        AddSensors(b);
        b.motor->EnableClimbWalls = true;
        return b;
    }
};

TEST_F(ClimbTest, TheProbeClassifiesAnObstacleByItsHeight) {
    struct Case {
        float height;
        ObstacleType expected;
    };
    // The heights sit close to the borders between the classes: 1.49 is still medium, 2.9 still
    // high, and 3.2 is too tall to count as an obstacle.
    const std::vector<Case> cases = {
        {0.9f, ObstacleType::ObstacleLow},     {1.2f, ObstacleType::ObstacleMedium}, {1.49f, ObstacleType::ObstacleMedium},
        {2.0f, ObstacleType::ObstacleHigh},    {2.9f, ObstacleType::ObstacleHigh},   {3.2f, ObstacleType::None},
    };
    for (const Case& k : cases) {
        // A block left over from the previous case would have its face at the same z = 1 and could
        // be found in place of the one under test.
        platform::Engine::Instance().Reset();
        Ground();
        Block(k.height, 1.0f);
        // No physics step runs in this test, so the new poses must be handed to the physics scene
        // before the query can see them.
        platform::Physics::SyncTransforms();
        const auto o = ObstacleHelper::FindObstacle(Vector3(0, 0, 0), Vector3(0, 0, 1), 3.0f, 3.0f, ~0);
        EXPECT_EQ(o.Type, k.expected) << "height " << k.height;
        if (k.expected == ObstacleType::None) continue;
        EXPECT_NEAR(o.WallPoint.y, k.height, 1e-3f) << "height " << k.height;
        // The top is sampled 0.25 behind the face, which stands at z = 1.
        EXPECT_NEAR(o.WallPoint.z, 1.25f, 1e-3f) << "height " << k.height;
        EXPECT_NEAR(o.WallNormal.z, -1.0f, 1e-3f) << "height " << k.height;
        EXPECT_NEAR(o.Distance, 1.0f, 1e-3f) << "height " << k.height;
        // Height is the drop from the probe's start at y = 3.5 down to the top, not the obstacle's
        // own height: a 0.9 block gives 2.6.
        EXPECT_NEAR(o.Height, 3.5f - k.height, 1e-3f) << "height " << k.height;
    }
}

TEST_F(ClimbTest, AFaceOutOfReachARampOrAMissingTopGivesTheEmptyObstacle) {
    Ground();
    platform::Physics::SyncTransforms();
    EXPECT_EQ(ObstacleHelper::FindObstacle(Vector3(0, 0, 0), Vector3(0, 0, 1), 3.0f, 3.0f, ~0).Type, ObstacleType::None);
    // The face at 3.5 lies beyond the reach of 3.
    Block(0.9f, 3.5f);
    platform::Physics::SyncTransforms();
    EXPECT_EQ(ObstacleHelper::FindObstacle(Vector3(0, 0, 0), Vector3(0, 0, 1), 3.0f, 3.0f, ~0).Type, ObstacleType::None);
    // A 30 degree ramp is no wall.
    platform::Engine::Instance().Reset();
    Ground();
    GameObject* ramp = Slab(Vector3(0, 0, 3), Vector3(4, 0.2f, 6));
    // A negative pitch lifts the far end, so the slab rises away from the probe instead of facing
    // it.
    ramp->transform()->set_rotation(platform::Quaternion::Euler(-30, 0, 0));
    platform::Physics::SyncTransforms();
    EXPECT_EQ(ObstacleHelper::FindObstacle(Vector3(0, 0, 0), Vector3(0, 0, 1), 3.0f, 3.0f, ~0).Type, ObstacleType::None);
}

TEST_F(ClimbTest, ALedgeNeedsTwoUnitsOfRoomAboveItsTop) {
    Ground();
    Slab(Vector3(0, 2.6f, 5), Vector3(4, 0.2f, 4));  // underside at 2.5
    platform::Physics::SyncTransforms();
    // The room is measured from the top to the slab's underside: 2.5 - 0.9 = 1.6 is too little,
    // while the lower top on the next line leaves 2.1 and is accepted.
    EXPECT_EQ(ObstacleHelper::GetType(Vector3(0, 0, 0), Vector3(0, 0.9f, 5)), ObstacleType::None);
    EXPECT_EQ(ObstacleHelper::GetType(Vector3(0, 0, 0), Vector3(0, 0.4f, 5)), ObstacleType::ObstacleLow);
    // The slab covers z from 3 to 7, so at z = 9 nothing hangs above the same 0.9 top that was
    // refused before.
    EXPECT_EQ(ObstacleHelper::GetType(Vector3(0, 0, 0), Vector3(0, 0.9f, 9)), ObstacleType::ObstacleLow);
}

TEST_F(ClimbTest, JumpingBeforeALowObstacleVaultsOntoItsTop) {
    Ground();
    Block(0.9f, 0.8f);
    Body b = Make(Vector3(0, 0, 0), false);
    // The body's own layer is left out, so the obstacle probe cannot take his own colliders for an
    // obstacle.
    b.motor->ObstaclesLayerMask = kNotBody;
    // The body has to settle first, since a jump made in the air starts no vault.
    Run(0.5f);
    ASSERT_TRUE(b.motor->AnimOnGround);
    b.driver->in.jump = true;
    Frame();
    b.driver->in.jump = false;
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Obstacle);
    EXPECT_EQ(b.motor->obstacle.Type, ObstacleType::ObstacleLow);
    // The clip's start event lifts the body with gravity and the capsule off.
    bool started = false;
    for (int i = 0; i < 100 && !started; ++i) {
        Frame();
        started = b.motor->startClimbEvent;
    }
    ASSERT_TRUE(started);
    EXPECT_FALSE(b.rb->useGravity());
    EXPECT_FALSE(b.capsule->enabled());
    // The step limit turns a vault that never finishes into a failed check below instead of an
    // endless loop.
    for (int i = 0; i < 150 && b.motor->CurAnimState() == AnimState::Obstacle; ++i) Frame();
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Move);
    EXPECT_FALSE(b.motor->startClimbEvent);
    EXPECT_TRUE(b.rb->useGravity());
    EXPECT_TRUE(b.capsule->enabled());
    Run(0.5f);
    EXPECT_NEAR(b.go->transform()->position().y, 0.9f, 0.15f);
    // Past the near face as well as at its height: he stands on the block and was not merely
    // lifted in front of it.
    EXPECT_GT(b.go->transform()->position().z, 0.8f);
}

TEST_F(ClimbTest, HighObstaclesAndJumpsInTheAirStartNoVault) {
    struct Case {
        const char* name;
        float height;
        float startY;
    };
    // Each case breaks one condition only. A height of 2.0 is classed as high though the body
    // stands on the ground; 1.2 is classed as medium, but the jump comes in mid-air.
    const std::vector<Case> cases = {{"high wall", 2.0f, 0.0f}, {"medium box in the air", 1.2f, 3.0f}};
    for (const Case& k : cases) {
        platform::Engine::Instance().Reset();
        Ground();
        Block(k.height, 0.8f);
        Body b = Make(Vector3(0, k.startY, 0), false);
        b.motor->ObstaclesLayerMask = kNotBody;
        if (k.startY > 0.0f) {
            // Just two steps, so that the body dropped from y = 3 is still falling when the jump
            // comes.
            Frame();
            Frame();
        } else {
            Run(0.5f);
        }
        b.driver->in.jump = true;
        Frame();
        EXPECT_NE(b.motor->CurAnimState(), AnimState::Obstacle) << k.name;
    }
}

TEST_F(ClimbTest, ABodyInTheAirClingsToAWallClimbsItAndJumpsOff) {
    Body b = ClimberBeforeAWall(2.0f);
    // The y of inputMove is the stick's forward axis, which moves the body up once it clings to
    // the wall.
    b.driver->in.inputMove = Vector3(0, 1, 0);
    bool climbing = false;
    for (int i = 0; i < 50 && !climbing; ++i) {
        Frame();
        climbing = b.motor->CurAnimState() == AnimState::WallClimb;
    }
    ASSERT_TRUE(climbing);
    EXPECT_TRUE(b.motor->hasWall);
    EXPECT_TRUE(b.motor->IsWallClimbing());
    EXPECT_FALSE(b.rb->useGravity());
    const float startY = b.go->transform()->position().y;
    Run(0.5f);
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::WallClimb);
    EXPECT_GT(b.go->transform()->position().y, startY + 0.3f);
    // The normal points out of the wall towards the body, against the +z he faces.
    EXPECT_NEAR(b.motor->WallNormal.z, -1.0f, 0.05f);

    b.driver->in.jump = true;
    Frame();
    b.driver->in.jump = false;
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Move);
    EXPECT_TRUE(b.motor->climbingSensors->disabled);
    // The push shows in the velocity one step after the jump was taken, so it is read only then.
    Frame();
    EXPECT_LT(b.rb->velocity().z, -3.0f) << "pushed off along the wall's normal";
    // The sensors stay off for a second, so the body does not cling again at once.
    Run(0.5f);
    EXPECT_TRUE(b.motor->climbingSensors->disabled);
    // Together with the half second above this makes 1.1 seconds, just past the sensors' one
    // second off.
    Run(0.6f);
    EXPECT_FALSE(b.motor->climbingSensors->disabled);
}

// A step whose contacts touched no climbable face leaves no wall normal while the sensors still see
// the wall: Space still jumps him off, away from the wall he faces.
TEST_F(ClimbTest, AClimberWhoseContactsGaveNoWallNormalStillJumpsOff) {
    Body b = ClimberBeforeAWall(2.0f);
    b.driver->in.inputMove = Vector3(0, 1, 0);
    for (int i = 0; i < 50 && b.motor->CurAnimState() != AnimState::WallClimb; ++i) Frame();
    ASSERT_EQ(b.motor->CurAnimState(), AnimState::WallClimb);
    Run(0.3f);
    ASSERT_TRUE(b.motor->hasWall);
    // Stands in for a step without a usable contact by clearing the normal by hand, while the
    // sensors still report the wall.
    b.motor->WallNormal = Vector3::zero();
    b.driver->in.jump = true;
    // With the stick released as well, the body's facing is what remains to give the push its
    // direction: he faces +z, so he must leave towards -z.
    b.driver->in.inputMove = Vector3::zero();
    Frame();
    b.driver->in.jump = false;
    EXPECT_NE(b.motor->CurAnimState(), AnimState::WallClimb) << "off the wall";
    EXPECT_TRUE(b.motor->climbingSensors->disabled);
    Frame();
    EXPECT_LT(b.rb->velocity().z, -3.0f) << "pushed away from the wall he faced";
}

// A jump while climbing up a wall puts whatever is held away and takes up the fists.
TEST_F(ClimbTest, AJumpWhileRisingAlongAWallTakesUpTheFists) {
    Body b = ClimberBeforeAWall(2.0f);
    auto* wc = b.go->AddComponent<WeaponController>();
    const auto weapon = [&](const char* name, WeaponSlotTypes slotType) {
        GameObject* g = GameObject::Create(name);
        g->transform()->SetParent(b.go->transform(), false);
        auto* w = g->AddComponent<MeleeWeapon>();
        WeaponSlot slot;
        slot.WeaponSlotType = slotType;
        slot.WeaponInstance = w;
        // Slots are numbered in the order of these calls, so the fists become slot 0 and the bat
        // slot 1, which ChooseSlot(1) below relies on.
        wc->WeaponSet.Slots.push_back(slot);
        return w;
    };
    MeleeWeapon* fists = weapon("Fists", WeaponSlotTypes::None);
    MeleeWeapon* bat = weapon("Bat", WeaponSlotTypes::Melee);
    wc->ChooseSlot(1);
    ASSERT_EQ(wc->CurrentWeapon(), bat);
    b.motor->weaponController = wc;
    b.driver->in.inputMove = Vector3(0, 1, 0);
    for (int i = 0; i < 50 && b.motor->CurAnimState() != AnimState::WallClimb; ++i) Frame();
    ASSERT_EQ(b.motor->CurAnimState(), AnimState::WallClimb);
    Run(0.3f);
    // Rising is part of the condition under test, so it is confirmed before the jump is pressed.
    ASSERT_GT(b.rb->velocity().y, 0.0f) << "climbing up";
    EXPECT_EQ(wc->CurrentWeapon(), bat) << "climbing alone keeps the weapon";
    b.driver->in.jump = true;
    Frame();
    b.driver->in.jump = false;
    EXPECT_EQ(wc->CurrentWeapon(), fists);
    EXPECT_FALSE(bat->gameObject()->activeSelf());
}

TEST_F(ClimbTest, AClimbEndsOnTheGroundOrWhenTheWallRunsOut) {
    GameObject* wall = nullptr;
    Body b = ClimberBeforeAWall(3.0f, &wall);
    for (int i = 0; i < 50 && b.motor->CurAnimState() != AnimState::WallClimb; ++i) Frame();
    ASSERT_EQ(b.motor->CurAnimState(), AnimState::WallClimb);
    // Without climbing input the body slides no higher; removing the wall leaves it hanging
    // through the grace checks, then drops it to Move.
    platform::Object::Destroy(wall);
    int graceSteps = 0;
    while (b.motor->CurAnimState() == AnimState::WallClimb && graceSteps < 50) {
        Frame();
        ++graceSteps;
    }
    EXPECT_EQ(b.motor->CurAnimState(), AnimState::Move);
    // The sensors bridge ten checks without a wall before they give it up, so the climb must
    // outlast the wall by at least that many steps.
    EXPECT_GE(graceSteps, 10);
    EXPECT_FALSE(b.motor->hasWall);
}

TEST_F(ClimbTest, TheWallSensorsBridgeShortGapsWithTheirGraceCount) {
    Ground();
    GameObject* wall = Block(8.0f, 0.6f, 2.0f, 6.0f, kWallLayer);
    Body b = Make(Vector3(0, 3.0f, 0), true);
    // The motor is kept from running, so the calls to CheckWall below are the only ones that use
    // up the grace count.
    b.driver->drive = false;
    b.rb->set_isKinematic(true);
    ClimbingSensors* s = AddSensors(b);
    platform::Physics::SyncTransforms();
    // Both start as the opposite of what is expected, so the checks pass only if CheckWall really
    // writes them.
    bool has = false, top = true;
    s->CheckWall(has, top);
    EXPECT_TRUE(has);
    EXPECT_FALSE(top);
    // Centred at y = 0.2 the 8 high wall ends at 4.2, between the sensors at 3.8 and 4.6 of a body
    // at y = 3.
    wall->transform()->set_position(Vector3(0, 0.2f, 1.6f));  // now its top is between the sensors
    platform::Physics::SyncTransforms();
    s->CheckWall(has, top);
    EXPECT_TRUE(top);
    // The check just made was the first without the top, so these nine bring the count to ten; the
    // eleventh then reports the wall as gone.
    for (int i = 0; i < 9; ++i) s->CheckWall(has, top);
    EXPECT_TRUE(has) << "ten grace checks";
    s->CheckWall(has, top);
    EXPECT_FALSE(has);
    EXPECT_EQ(s->timer, 0);
    s->DisableSensorsForJumpOffTheWall();
    // The wall spans 0 to 8 again, before both sensors, so the switched-off state is what keeps it
    // from being reported.
    wall->transform()->set_position(Vector3(0, 4.0f, 1.6f));
    platform::Physics::SyncTransforms();
    s->CheckWall(has, top);
    EXPECT_FALSE(has);
}

TEST_F(ClimbTest, TheCameraTakesItsWallClimbParametersWhileAWallIsSensed) {
    // Declared out here because the scene is filled inside the callback, while the steps and
    // checks come after it has been loaded.
    Body b;
    GameObject* wall = nullptr;
    camera_test::LoadBuilt("WallCamera", [&] {
        Ground();
        wall = Block(8.0f, 0.6f, 2.0f, 6.0f, kWallLayer);
        b = Make(Vector3(0, 3.0f, 0), true);
        b.go->set_tag("Player");
        CameraRig::Create(b.go->transform());
    });
    ASSERT_NE(b.go, nullptr);
    AddSensors(b);
    b.motor->EnableClimbWalls = true;
    CameraManager* manager = CameraManager::Instance();
    ASSERT_NE(manager, nullptr);
    for (int i = 0; i < 50 && !b.motor->hasWall; ++i) Frame();
    ASSERT_TRUE(b.motor->hasWall);
    EXPECT_EQ(manager->GetCurrentCameraMode()->Configuration()->GetCurrentMode(), "WallClimb");
    platform::Object::Destroy(wall);
    // The wall stays sensed for the grace checks after its removal, so the camera is looked at
    // only once hasWall has dropped.
    for (int i = 0; i < 50 && b.motor->hasWall; ++i) Frame();
    ASSERT_FALSE(b.motor->hasWall);
    EXPECT_EQ(manager->GetCurrentCameraMode()->Configuration()->GetCurrentMode(), "Default");
}

}  // namespace
