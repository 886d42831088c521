// The camera framework's sample content: enemies, health bar, ground marker, tweens, camera events
// and the demo scene.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/CameraDemos.h"
#include "camera/CameraManager.h"
#include "camera/CameraMode.h"
#include "camera/Config.h"
#include "camera/EnemyAI.h"
#include "camera/InputWrapper.h"
#include "npc/FactionsManager.h"
#include "platform/nav/Navigation.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/input/Input.h"
#include "platform/render/Projector.h"
#include "platform/render/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Instantiate.h"
#include "player/EntityManager.h"
#include "tests/TestSupport.h"
#include "tests/camera/CameraTestSupport.h"

using platform::GameObject;
using platform::Vector3;

namespace {

// Steps the camera demo's gameplay pieces frame by frame and reads their public state. Players and
// enemies meet through EntityManager: the player is registered there, and an enemy picks him up on
// a later frame. That registry, the corpse counter, the navigation mesh and the touch flag are
// shared across the process, so the fixture resets them around the tests. CameraEventTest adds a
// camera rig and a trigger zone that a hero jumps into and out of, while two other tests load the
// complete demo scene.
class CameraDemosTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Cleared here as well as in TearDown, because a test of another fixture may have left
        // entities registered.
        EntityManager::Instance().Clear();
        EnemyAI::corpseCounter = 0;
        // Stands in the scene before any player or enemy is made, so entities can find it from
        // their first frame.
        GameObject::Create("Managers")->AddComponent<Game::Factions::FactionsManager>();
    }
    // Undoes what single tests change in shared state, such as the mesh the demo scene bakes,
    // before the base class finishes its own teardown.
    void TearDown() override {
        EntityManager::Instance().Clear();
        EnemyAI::corpseCounter = 0;
        platform::NavigationMesh::Clear();
        InputWrapper::Mobile = false;
        EngineTest::TearDown();
    }
    // Health.Max has to be set before Initialization(true), which fills the current health: the
    // first test counts down from 100. Registration comes last, so enemies are given a player who
    // is ready.
    DemoHuman* MakePlayer(const Vector3& at) {
        GameObject* go = GameObject::Create("Player");
        go->set_tag("Player");
        go->transform()->set_position(at);
        auto* h = go->AddComponent<DemoHuman>();
        h->Health.Max = 100.0f;
        h->Initialization(true);
        EntityManager::Instance().RegisterPlayer(h);
        return h;
    }
    // Health.Max is set right after the component is added and before its first frame, and callers
    // step a frame before using the enemy. The collider is there because death is expected to
    // switch it off.
    EnemyAI* MakeEnemy(const Vector3& at) {
        GameObject* go = GameObject::Create("Enemy");
        go->transform()->set_position(at);
        go->AddComponent<platform::CapsuleCollider>();
        auto* e = go->AddComponent<EnemyAI>();
        e->Health.Max = 50.0f;
        return e;
    }
};

TEST_F(CameraDemosTest, AnEnemyInReachHitsThePlayerEveryTimeoutAndStandsIdleOnceHeIsDead) {
    DemoHuman* player = MakePlayer(Vector3(0, 0, 0));
    EnemyAI* enemy = MakeEnemy(Vector3(0, 0, 1.5f));
    Frame();
    ASSERT_EQ(enemy->player.get(), player);
    // The hits fall at about 0, 1 and 2 s. Stopping at 2.5 s, halfway to the next one, keeps a
    // small timing drift from changing the count.
    Run(2.5f);
    EXPECT_EQ(enemy->animState, EnemyAI::AnimationState::Attack);
    // At once, then each second: three hits of 10.
    EXPECT_NEAR(player->Health.Current, 70.0f, 0.01f);
    player->Die();
    ASSERT_TRUE(player->Dead);
    // Read after Die, so the comparison covers only the 2 s that follow, long enough for two more
    // hits if the enemy went on.
    const float left = player->Health.Current;
    Run(2.0f);
    EXPECT_EQ(enemy->animState, EnemyAI::AnimationState::Idle);
    EXPECT_EQ(player->Health.Current, left) << "a dead player is not hit";
}

TEST_F(CameraDemosTest, AHitMakesAnEnemyAggressiveAndDeathLaysItDownWithoutItsCollider) {
    // Thirty units away, the player does not provoke the enemy by himself, so the change below can
    // only come from the hit.
    MakePlayer(Vector3(0, 0, 30));
    EnemyAI* enemy = MakeEnemy(Vector3(0, 0, 0));
    Frame();
    EXPECT_FALSE(enemy->Aggresive);
    // Takes 10 of 50 health, so the enemy survives; the second hit of 100 exceeds the 40 left. No
    // frame runs in between: both reactions happen inside OnHit.
    enemy->OnHit(DamageType::Bullet, nullptr, 10.0f, Vector3::zero(), Vector3::forward(), 0.0f);
    EXPECT_TRUE(enemy->Aggresive);
    enemy->OnHit(DamageType::Bullet, nullptr, 100.0f, Vector3::zero(), Vector3::forward(), 0.0f);
    EXPECT_TRUE(enemy->Dead);
    EXPECT_EQ(enemy->animState, EnemyAI::AnimationState::Dead);
    EXPECT_FALSE(enemy->GetComponent<platform::Collider>()->enabled());
    EXPECT_EQ(EnemyAI::corpseCounter, 1);
}

TEST_F(CameraDemosTest, CorpsesStayUpToTenAndBeyondThatGoFiveSecondsAfterDying) {
    MakePlayer(Vector3(0, 0, 60));
    // A Ref turns false once its object is destroyed, which is how the test sees a corpse go; a
    // raw pointer would dangle instead.
    std::vector<platform::Ref<EnemyAI>> enemies;
    for (int i = 0; i < 10; ++i) enemies.emplace_back(MakeEnemy(Vector3(static_cast<float>(i) * 3.0f, 0, 0)));
    Frame();
    for (auto& e : enemies) e->Die();
    // Longer than the 5 s limit, so ten corpses would already be gone if the limit applied to
    // them.
    Run(6.0f);
    for (auto& e : enemies) EXPECT_TRUE(e) << "ten corpses stay";
    platform::Ref<EnemyAI> eleventh = MakeEnemy(Vector3(40, 0, 0));
    Frame();
    eleventh->Die();
    EXPECT_EQ(EnemyAI::corpseCounter, 11);
    Run(4.0f);
    EXPECT_TRUE(eleventh) << "not before 5 s";
    // Brings the time since the eleventh death to 5.5 s, just past the limit.
    Run(1.5f);
    EXPECT_EQ(EnemyAI::corpseCounter, 10);
    // Counts over all eleven, since the test leaves open which corpse is removed and asks only
    // that exactly one is.
    int gone = 0;
    for (auto& e : enemies) gone += !e;
    gone += !eleventh;
    EXPECT_EQ(gone, 1) << "one corpse goes, the rest stay";
}

TEST_F(CameraDemosTest, TheZombiesPaceFollowsItsStateAndItsDeathCounts) {
    GameObject* kills = GameObject::Create("HUD");
    // The HUD exists before the zombie dies, so there is something to record the kill.
    auto* hud = kills->AddComponent<ZombieHUD>();
    MakePlayer(Vector3(0, 0, 1.0f));
    GameObject* go = GameObject::Create("Zombie");
    go->AddComponent<platform::CapsuleCollider>();
    auto* z = go->AddComponent<Zombie>();
    Run(3.0f);
    ASSERT_EQ(z->animState, EnemyAI::AnimationState::Attack);
    EXPECT_NEAR(z->speed, 0.5f, 0.01f);
    EXPECT_NEAR(z->agentSpeed, 1.0f, 0.02f) << "twice the pace up to a half";
    z->Die();
    Run(2.0f);
    EXPECT_EQ(z->animState, EnemyAI::AnimationState::Dead);
    // Two seconds of frames have passed since the death, so a count of 1 also shows that it is
    // added once, not every frame. The worm count stays at 0 because kills are kept by kind.
    EXPECT_EQ(hud->zombies, 1);
    EXPECT_EQ(hud->worms, 0);
}

TEST_F(CameraDemosTest, TheHealthBarKeepsAPositiveHealthAndCutsTheFullBarFromTheTop) {
    auto* bar = GameObject::Create("Bar")->AddComponent<HealthBar>();
    EXPECT_EQ(HealthBar::Instance(), bar);
    bar->SetHealth(-5.0f);
    EXPECT_FLOAT_EQ(bar->health, 0.1f);
    // Height is not simply twice the health: 100 gives 200, but 50 gives 97.5. The last row shows
    // that a small positive health is kept as it is: 0.05 gives 0.1, whereas raising it to 0.1
    // would give 0.2.
    const struct {
        float health, height;
    } table[] = {{100.0f, 200.0f}, {50.0f, 97.5f}, {0.1f, 0.2f}, {0.05f, 0.1f}};
    for (const auto& row : table) {
        bar->SetHealth(row.health);
        EXPECT_NEAR(bar->FullHeight(), row.height, 1e-3f) << row.health;
    }
}

TEST_F(CameraDemosTest, TheGroundMarkerPulsesTwiceAboveThePointThenRests) {
    GameObject* go = GameObject::Create("Marker");
    auto* p = go->AddComponent<platform::Projector>();
    // Switched off first, so that the check below proves Project turns it on.
    p->set_enabled(false);
    auto* m = go->AddComponent<RTSProjector>();
    m->AnimTimeout = 1.0f;
    m->FovMin = 10.0f;
    m->FovMax = 30.0f;
    m->Distance = 5.0f;
    // Distance lifts the projector above the point: y goes from 0 to 5 while x and z stay.
    m->Project(Vector3(3, 0, 4), platform::Color::red());
    EXPECT_TRUE(p->enabled());
    EXPECT_EQ(go->transform()->position(), Vector3(3, 5, 4));
    EXPECT_FLOAT_EQ(p->fieldOfView, 30.0f);
    // Each pulse shrinks from the widest to the narrowest: halfway through either one the field is
    // halfway between.
    for (float at : {0.75f, 0.25f}) {
        // The timeout counts down from 1, so 0.75 is the middle of the first pulse and 0.25 the
        // middle of the second.
        m->timeout = at;
        Frame();
        // Read again because the frame has used up part of the time; the expected width must come
        // from the value the projector used.
        const float t = m->timeout;
        ASSERT_GT(t, at - 0.1f);
        // At t = 0.75 this is 10 + 0.25 * 2 * 20 = 20, and at t = 0.25 the same, since each half
        // of the countdown runs through the full range of 20.
        EXPECT_NEAR(p->fieldOfView, 10.0f + (t > 0.5f ? t - 0.5f : t) * 2.0f * 20.0f, 1e-3f) << at;
        EXPECT_NEAR(p->fieldOfView, 20.0f, 2.5f) << at;
    }
    // Only about 0.25 s was left, so the animation is over and the field rests at its widest.
    Run(0.5f);
    EXPECT_FLOAT_EQ(p->fieldOfView, 30.0f);
    m->Disable();
    EXPECT_FALSE(p->enabled());
}

TEST_F(CameraDemosTest, TheTweenersMovesAddNothingAndAFinishedTweenCallsBackOnce) {
    // No object here was given a Tweener, so Instance has to supply one itself, and the same one
    // on the next call.
    Tweener* t = Tweener::Instance();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Tweener::Instance(), t);
    int called = 0;
    // All three callbacks raise the same counter, so the final 1 also shows that those given to
    // MoveTo and RotateTo did not run.
    t->MoveTo(t->transform(), Vector3::one(), 1.0f, [&] { ++called; });
    t->RotateTo(t->transform(), Vector3::one(), 1.0f, [&] { ++called; });
    EXPECT_TRUE(t->tweens.empty());
    auto tw = std::make_shared<Tweener::Tween>();
    tw->Timeout = 0.1f;
    tw->callback = [&] { ++called; };
    t->tweens.push_back(tw);
    // Runs well past the 0.1 s timeout: a finished tween left in the list could call back again in
    // the remaining frames.
    Run(0.5f);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(t->tweens.empty());
}

// Adds a hero who carries the CameraTrigger marker and a 4-unit trigger box at the origin. Tests
// fill in the event's fields first and then move the hero.
class CameraEventTest : public CameraDemosTest {
protected:
    void SetUp() override {
        CameraDemosTest::SetUp();
        camera_test::LoadBuilt("CameraEventTest", [this] {
            hero = GameObject::Create("Hero");
            // Kinematic, so the hero stays where the test puts him instead of falling, yet still
            // has a body that can set off the trigger.
            hero->AddComponent<platform::Rigidbody>()->set_isKinematic(true);
            hero->AddComponent<platform::SphereCollider>();
            hero->AddComponent<CameraTrigger>();
            hero->transform()->set_position(Vector3(0, 0, -20));
            CameraRig::Create(hero->transform());
            zone = GameObject::Create("Zone");
            auto* box = zone->AddComponent<platform::BoxCollider>();
            box->set_isTrigger(true);
            box->set_size(Vector3(4, 4, 4));
            event = zone->AddComponent<CameraEvent>();
        });
        // The mode and its configuration are read only after the scene has run a little, since the
        // rig has to be up before the manager can name a current mode.
        Run(0.2f);
        config = CameraManager::Instance()->GetCurrentCameraMode()->Configuration();
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests use config
        // without checking it.
        ASSERT_NE(config, nullptr);
    }
    // The box reaches from -2 to 2, so the jump from z = -20 lands in its middle. The short run
    // gives physics the steps it needs to report the contact.
    void Enter() {
        hero->transform()->set_position(Vector3::zero());
        Run(0.1f);
    }
    void Leave() {
        hero->transform()->set_position(Vector3(0, 0, -20));
        Run(0.1f);
    }
    GameObject* hero = nullptr;
    GameObject* zone = nullptr;
    CameraEvent* event = nullptr;
    Config* config = nullptr;
};

TEST_F(CameraEventTest, AParameterChangesWhileAMarkedBodyIsInsideAndComesBackWhenItLeaves) {
    const std::string set = config->GetCurrentMode();
    const float before = config->GetFloat(set, "Distance");
    event->Type = CameraEvent::EventType::ConfigParam;
    event->StringParam0 = "Distance";
    event->ConfigParamValueType = CameraEvent::ParamType::Float;
    // Set relative to the current value, so the change is visible whatever distance the mode
    // starts with.
    event->ConfigParamFloat = before + 3.0f;
    Enter();
    EXPECT_EQ(event->cameraTrigger->gameObject(), hero);
    EXPECT_FLOAT_EQ(config->GetFloat(set, "Distance"), before + 3.0f);
    Leave();
    EXPECT_FALSE(event->cameraTrigger);
    EXPECT_FLOAT_EQ(config->GetFloat(set, "Distance"), before);
}

TEST_F(CameraEventTest, AnUnmarkedBodySetsNothingOffAndATimedEventUndoesItselfInside) {
    hero->GetComponent<CameraTrigger>()->set_enabled(false);
    platform::Object::DestroyImmediate(hero->GetComponent<CameraTrigger>());
    event->Type = CameraEvent::EventType::ConfigMode;
    event->StringParam0 = "Aim";
    event->RestoreOnTimeout = true;
    // Enter runs 0.1 s, so the first check falls inside the 0.5 s; the further 0.6 s pass it while
    // the hero is still in the box.
    event->RestoreTimeout = 0.5f;
    const std::string before = config->GetCurrentMode();
    Enter();
    EXPECT_EQ(config->GetCurrentMode(), before) << "no marker, no event";
    Leave();
    // Given back while the hero is outside, so the next Enter is a fresh entry with the marker
    // present.
    hero->AddComponent<CameraTrigger>();
    Enter();
    EXPECT_EQ(config->GetCurrentMode(), "Aim");
    Run(0.6f);
    EXPECT_EQ(config->GetCurrentMode(), before) << "undone after the restore time, still inside";
}

TEST_F(CameraDemosTest, TheDemoSceneBakesItsArenaAndItsEnemiesComeForThePlayer) {
    camera_test::LoadBuilt("CameraDemoTest", camera_demo::Build);
    ASSERT_TRUE(platform::NavigationMesh::IsLoaded());
    HitEntity* player = EntityManager::Instance().Player();
    ASSERT_NE(player, nullptr);
    ASSERT_NE(CameraManager::Instance(), nullptr);
    Run(0.5f);
    auto enemies = platform::FindObjectsOfType<EnemyAI>();
    ASSERT_GE(enemies.size(), 6u);
    int zombies = 0, worms = 0;
    for (EnemyAI* e : enemies) {
        zombies += dynamic_cast<Zombie*>(e) != nullptr;
        worms += dynamic_cast<CaveWorm*>(e) != nullptr;
    }
    EXPECT_GT(zombies, 0);
    EXPECT_GT(worms, 0);
    // Looks the enemies up on every call instead of keeping the earlier list, whose pointers could
    // be stale after 4 s of play.
    auto nearest = [&] {
        float best = 1e9f;
        for (EnemyAI* e : platform::FindObjectsOfType<EnemyAI>())
            best = std::min(best, Vector3::Distance(e->transform()->position(), player->transform()->position()));
        return best;
    };
    const float start = nearest();
    Run(4.0f);
    EXPECT_LT(nearest(), start - 3.0f) << "they walk the mesh towards the player";
    // One call has to change both the camera mode and the input preset, and at once: no frame runs
    // before the checks.
    DemoMain::SetupMode(Modes::Type::RTS);
    EXPECT_EQ(CameraManager::Instance()->GetCurrentCameraMode()->Type(), Modes::Type::RTS);
    EXPECT_EQ(InputManager::Instance()->InputPreset, InputPreset::RTS);
}

TEST_F(CameraDemosTest, AClickToMoveTargetChangesOnlyBeyondTheToleranceAndIsMarkedOnTheGround) {
    GameObject* marker = GameObject::Create("Marker");
    auto* p = marker->AddComponent<platform::Projector>();
    p->set_enabled(false);
    marker->AddComponent<RTSProjector>();
    GameObject* go = GameObject::Create("Walker");
    auto* ai = go->AddComponent<AIController>();
    Frame();
    // About 0.71 from the current target at the origin, which is too near to replace it; (6, 0, 2)
    // is more than 6 away.
    ai->SetTarget(Vector3(0.5f, 0, 0.5f));
    EXPECT_EQ(ai->targetPos, Vector3::zero()) << "within the tolerance of the current target";
    EXPECT_FALSE(p->enabled());
    ai->SetTarget(Vector3(6, 0, 2));
    EXPECT_EQ(ai->targetPos, Vector3(6, 0, 2));
    EXPECT_TRUE(p->enabled()) << "a white marker where it goes";
    EXPECT_EQ(marker->transform()->position().x, 6.0f);
    // Switched off by hand, so the next check shows whether the stick move turns it on again.
    p->set_enabled(false);
    ai->stickMove = true;
    ai->SetTarget(Vector3(-6, 0, 2));
    EXPECT_FALSE(p->enabled()) << "a stick move marks nothing";
    ai->Activate(false);
    EXPECT_FALSE(ai->enabled());
    EXPECT_EQ(ai->targetPos, go->transform()->position());
}

TEST_F(CameraDemosTest, InTheDemoTheTouchControlsTurnTheOrbitCameraWithTheMouse) {
    // Fixed before the scene loads, so the drag from x = 300 to x = 500 stays on the screen.
    platform::Screen::SetResolution(800, 600, false);
    camera_test::LoadBuilt("CameraDemoTouch", camera_demo::Build);
    auto* demo = platform::FindObjectOfType<DemoMain>();
    ASSERT_NE(demo, nullptr);
    Run(0.3f);
    DemoMain::SetupMode(Modes::Type::Orbit);
    demo->SetTouchControls(true);
    Run(0.5f);
    platform::Transform* cam = CameraManager::Instance()->ViewCamera->transform();
    const Vector3 before = cam->forward();
    // Moves the pointer a frame before the press, so the drag starts from rest and not with a jump
    // to 300.
    platform::InputEvents::MouseMove(platform::Vector2(300, 300));
    Frame();
    platform::InputEvents::MouseButtonDown(0);
    Frame();
    // Twenty steps of 10 pixels with a frame after each, so the controls see a steady drag of 200
    // pixels.
    for (int i = 1; i <= 20; ++i) {
        platform::InputEvents::MouseMove(platform::Vector2(300.0f + 10.0f * static_cast<float>(i), 300));
        Frame();
    }
    platform::InputEvents::MouseButtonUp(0);
    Frame();
    EXPECT_GT(Vector3::Angle(before, cam->forward()), 10.0f);
    demo->SetTouchControls(false);
    EXPECT_FALSE(InputManager::Instance()->MobileInput);
}

}  // namespace
